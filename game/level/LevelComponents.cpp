/*
 * Ties field names in templates to members of the three level components, so that a template can
 * fill them. The names are matched as text and templates depend on them, so renaming a string here
 * also means changing the templates that use it. A member without a field line stays out of the
 * registry.
 */
#include "game/level/LevelComponents.h"

#include "game/level/ItemMapModel.h"
#include "game/level/LevelController.h"
#include "game/level/RunningPath.h"
#include "platform/template/ComponentRegistry.h"

namespace {

// The record's values are declared on the record's base; the registry wants the component's.
template <typename F>
F ItemMapModel::*member(F ItemMapRecord::*m) {
  // C++ gives a pointer to an inherited member the type of the base class, even when it is named
  // through the derived one. The conversion is valid because ItemMapRecord is a plain, non-virtual
  // base of ItemMapModel.
  return static_cast<F ItemMapModel::*>(m);
}

}  // namespace

void registerLevelComponents(pf::ComponentRegistry& registry) {
  registry.add<ItemMapModel>("ItemMapModel")
      .field("type", member(&ItemMapRecord::type))
      .field("idxinList", member(&ItemMapRecord::idxinList))
      .field("length", member(&ItemMapRecord::length))
      .field("isOverBegin", member(&ItemMapRecord::isOverBegin))
      .field("isEmptyEnd", member(&ItemMapRecord::isEmptyEnd))
      .field("isUse4StartLevel", member(&ItemMapRecord::isUse4StartLevel))
      .field("hardlevel", member(&ItemMapRecord::hardlevel))
      .field("posStart", member(&ItemMapRecord::posStart))
      .field("numAlly", member(&ItemMapRecord::numAlly))
      .field("perAllyGetAble", member(&ItemMapRecord::perAllyGetAble))
      .field("perAllyPass", member(&ItemMapRecord::perAllyPass))
      .field("numEnemy", member(&ItemMapRecord::numEnemy))
      .field("pathRes", member(&ItemMapRecord::pathRes))
      .field("itemAnchor", member(&ItemMapRecord::itemAnchor));

  registry.add<RunningPath>("RunningPath").field("runningPath", &RunningPath::runningPath);

  // Only the inputs are listed. The catalog and testingRecords are derived from them by
  // buildCatalog in awake, so a list or boxLength changed later has no effect on the catalog until
  // it is built again.
  registry.add<LevelController>("LevelController")
      .field("testing", &LevelController::testing)
      .field("testingModules", &LevelController::testingModules)
      .field("statusTestLevel", &LevelController::statusTestLevel)
      .field("levelTest", &LevelController::levelTest)
      .field("startPieceTemplate", &LevelController::startPieceTemplate)
      .field("mapStart", &LevelController::mapStart)
      .field("mapItemJump", &LevelController::mapItemJump)
      .field("mapItemModule", &LevelController::mapItemModule)
      .field("mapItemSpeed", &LevelController::mapItemSpeed)
      .field("mapItemBonus", &LevelController::mapItemBonus)
      .field("mapItemFinalBonus", &LevelController::mapItemFinalBonus)
      .field("keyItemTemplate", &LevelController::keyItemTemplate)
      .field("giftItemTemplate", &LevelController::giftItemTemplate)
      .field("boxLength", &LevelController::boxLength);
}
