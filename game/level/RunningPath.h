#pragma once
// RunningPath: a track piece with alternative surface objects; when enabled it shows the
// variant chosen for this build ("running_path_type") and hides the others.
#include "platform/scene/Component.h"
#include "platform/scene/ObjectRef.h"

#include <vector>

class RunningPath : public pf::Component {
public:
  std::vector<pf::ObjectRef> runningPath;  // at least two

  void onEnable() override;
};
