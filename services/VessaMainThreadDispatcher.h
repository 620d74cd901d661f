#pragma once
// VessaMainThreadDispatcher: hands work from SDK, network and plug-in threads to the main
// loop. Enqueue may be called from any thread; actions run in the order queued, all in the
// first frame after they were queued (the scene's main-thread queue). Work queued before the
// dispatcher exists is held and handed over when it appears, rather than failing.
#include "platform/scene/Component.h"
#include "platform/scene/Sequence.h"

#include <functional>

class VessaMainThreadDispatcher : public pf::Component {
public:
  // The dispatcher, or nullptr (logged) when there is none in the scene.
  static VessaMainThreadDispatcher* Instance();
  static void Enqueue(std::function<void()> action);
  // Starts the sequence on the dispatcher's object on the main loop.
  static void Enqueue(pf::Sequence sequence);

  void awake() override;
  void onDestroy() override;

private:
  static inline VessaMainThreadDispatcher* _instance = nullptr;
};
