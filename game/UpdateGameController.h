#pragma once
// UpdateGameController: the update prompt. A panel over the HUD with the new version's title
// and description (texts of the remote configuration, kept in the store), an update button
// that opens the version's store link and a close button, hidden when the update is required
// (status 2). The remote configuration opens it through the app's links. Main loop only.
#include "platform/scene/Component.h"
#include "platform/scene/ObjectRef.h"

#include <string>

namespace pf {
class GameObject;
}

class UpdateGameController : public pf::Component {
public:
  static inline UpdateGameController* Instance = nullptr;

  pf::ObjectRef panel;         // shown while the prompt is open
  pf::ObjectRef titleText, desText, updateButton, closeButton;

  static constexpr size_t MAX_TITLE = 60;   // remote texts are cut to what the panel can show
  static constexpr size_t MAX_DES = 160;

  void showUpdate(int version, int status, const std::string& gameid, const std::string& link,
                  const std::string& title, const std::string& des);
  void close();
  bool isOpen() const;
  // What the update button opens: the link when it has at least 11 characters and is an https
  // or market link, else the store page of gameid; empty when neither is (the button then does
  // nothing).
  const std::string& updateLink() const { return link_; }
  static std::string safeUpdateLink(const std::string& gameid, const std::string& link);

  void awake() override;
  void start() override;
  void onDestroy() override;

private:
  void openLink();
  std::string link_;
};

// Builds the prompt (hidden) under the safe area; drawn over what was built before it.
UpdateGameController& addUpdatePrompt(pf::GameObject& safe);
