/*
 * Rebuilds the cached mesh on request; the flag drops first, so a setVerticesDirty call inside
 * populateMesh survives.
 */
#include "platform/ui/UIMeshGraphic.h"

namespace pf {

const UIMesh& UIMeshGraphic::mesh() {
  if (dirty_) {
    dirty_ = false;
    populateMesh(mesh_);
  }
  return mesh_;
}

}  // namespace pf
