#include "game/content/ContentComponents.h"

#include "game/level/ItemMapModel.h"
#include "platform/template/ComponentRegistry.h"

void registerGameComponents(pf::ComponentRegistry& registry) {
  registry.add<ItemMapModel>("ItemMapModel")
      .field("type", &ItemMapModel::type)
      .field("idxinList", &ItemMapModel::idxinList)
      .field("length", &ItemMapModel::length)
      .field("isOverBegin", &ItemMapModel::isOverBegin)
      .field("isEmptyEnd", &ItemMapModel::isEmptyEnd)
      .field("isUse4StartLevel", &ItemMapModel::isUse4StartLevel)
      .field("hardlevel", &ItemMapModel::hardlevel)
      .field("posStart", &ItemMapModel::posStart)
      .field("numAlly", &ItemMapModel::numAlly)
      .field("perAllyGetAble", &ItemMapModel::perAllyGetAble)
      .field("perAllyPass", &ItemMapModel::perAllyPass)
      .field("numEnemy", &ItemMapModel::numEnemy)
      .field("pathRes", &ItemMapModel::pathRes)
      .field("itemAnchor", &ItemMapModel::itemAnchor);
}

void registerContentComponents(pf::ComponentRegistry& registry) {
  registerGameComponents(registry);
  // The crowd, obstacles and pickups add their registration call here when they exist.
}

void registerContentComponents() { registerContentComponents(pf::componentRegistry()); }
