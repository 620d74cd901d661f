#include "platform/render/UiLayout.h"

#include "platform/scene/Scene.h"

namespace pf {

void buildUiDrawList(const Scene&, UiDrawList& out) { out.clear(); }

bool isPointOverUI(const Scene&, glm::vec2) { return false; }

}  // namespace pf
