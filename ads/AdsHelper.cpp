#include "ads/AdsHelper.h"

#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Instance.h"
#include "platform/scene/Scene.h"

void AdsHelper::awake() {
  if (!pf::claimInstance(Instance, this)) {
    scene().destroy(gameObject());
    return;
  }
}

void AdsHelper::onDestroy() { pf::releaseInstance(Instance, this); }

void AdsHelper::loadFull4ThisTurn(bool /*isSplash*/, int level, bool /*ischecknumover*/,
                                  AdCallBack cb) {
  pf::log::debug("mysdk: ads load full level={}: no ad network available", level);
  if (cb) cb(AD_LOAD_FAIL);
}

void AdsHelper::loadGift4ThisTurn(AdCallBack cb) {
  pf::log::debug("mysdk: ads load gift: no ad network available");
  if (cb) cb(AD_LOAD_FAIL);
}

bool AdsHelper::showFull(bool /*isSplash*/, int level, const std::string& showWhere,
                         bool /*ischecknumover*/, AdCallBack /*cb*/) {
  pf::log::debug("mysdk: ads show full where={} level={}: nothing shown", showWhere, level);
  return false;
}

int AdsHelper::showGift(const std::string& showWhere, AdCallBack /*cb*/) {
  pf::log::debug("mysdk: ads show gift where={}: no adapter had an ad", showWhere);
  return -2;
}
