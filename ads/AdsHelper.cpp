/*
 * Chooses which ad network loads and shows each interstitial and rewarded ad, under rules picked
 * by country. Two ordered lists drive each format: a "circle" list whose starting point rotates
 * from show to show, then an "Re" list tried from its beginning. Loading asks one adapter at a
 * time and moves on when it fails, while showing takes the first adapter that is already loaded
 * and starts. Daily allowances, minimum intervals, a level threshold and an ad-free window can
 * refuse a request first. One pending load callback and one pending show report are kept per
 * format, and a newer request replaces the older one. awake() must set the rules before start()
 * builds the lists from them.
 */
#include "ads/AdsHelper.h"

#include "ads/AdsBase.h"
#include "platform/core/Clock.h"
#include "platform/core/Device.h"
#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Instance.h"
#include "platform/scene/Scene.h"
#include "platform/ui/UIButton.h"
#include "progression/GameRes.h"
#include "progression/PlayerPrefsUtil.h"
#include "progression/StoreKeys.h"
#include "services/AdjustHelper.h"
#include "services/FIRhelper.h"

#include <ctime>

namespace {

// Seconds from a successful show call until the watchdog checks whether the network has reported a
// close or a failure.
constexpr float WATCHDOG_SEC = 3.0f;
constexpr int64_t GIFT_CONTINUE_MS = 10'000;

PlayerPrefsUtil& prefs() { return PlayerPrefsUtil::Instance(); }
int64_t nowMs() { return pf::clock().nowMs(); }

struct LocalDate {
  int year, month, day;
};
LocalDate today() {
  const std::time_t t = static_cast<std::time_t>(nowMs() / 1000);
  std::tm tm{};
  localtime_r(&t, &tm);
  // std::tm counts years from 1900 and months from 0, so both are shifted to calendar values
  // before being stored or compared.
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
}

// The list entry at i, wrapping i to 0 past the end first; nullptr for an empty list.
template <typename List>
auto* takeAt(List& list, int& i) {
  // The cast gives this return the same type as the one below, which the deduced return type
  // requires.
  if (list.empty()) return static_cast<AdsBase*>(nullptr);
  // The index is kept between calls while the list can be rebuilt shorter, so it is checked before
  // use.
  if (i >= static_cast<int>(list.size()) || i < 0) i = 0;
  AdsBase* ad = list[static_cast<size_t>(i)].get();
  // The index moves on before the entry is returned: in a list of three, i = 2 yields the last
  // entry and leaves i at 0. The entry itself can be null if its adapter has been destroyed, so
  // callers test for that.
  i = (i + 1) % static_cast<int>(list.size());
  return ad;
}

}  // namespace

// --- creation --------------------------------------------------------------------------------

void AdsHelper::awake() {
  // A second facade destroys its own object and stops here, before it registers adapters or
  // touches the stored counters.
  if (!pf::claimInstance(Instance, this)) {
    scene().destroy(gameObject());
    return;
  }
  // The rules are not set yet on a first run, so registerAdapter() just records these adapters and
  // start() builds the lists later.
  for (auto& [id, ref] : adapterSettings)
    if (AdsBase* ad = ref.get()) registerAdapter(id, ad);
  adsConfigAllRegion.clear();
  adsConfigAllRegion.insert_or_assign("default", ObjectAdsCf("default"));
  currConfig = std::make_unique<ObjectAdsCf>(adsConfigAllRegion.at("default"));
  isAdsShowing = false;
  typeBnShowing = -1;
  // Must follow the creation of currConfig, which supplies the full daily allowances.
  checkDailyCaps();
  changeCfUseVessaMainCB();
}

void AdsHelper::start() {
  idxFullLoad = stepFullLoad = countFullLoad = 0;
  idxGiftLoad = stepGiftLoad = countGiftLoad = 0;
  idxBNLoad = stepBNLoad = countBNLoad = 0;
  idxBNShowCircle = idxFullShowCircle = idxGiftShowCircle = 0;
  typeBn = typeBnShowing = -1;
  // Every adapter known by now enters the lists here; one registered later triggers its own
  // rebuild.
  reinit();
  invoke("startPreload", 1.0f, [this] {
    loadAppOpenAdFull();
    // Passing a level two higher opens the level gate early: with fullLevelStart at 5, a player at
    // level 3 already gets a preload. The false argument leaves out the check on skipped show
    // calls.
    if (isFullLoadStart) loadFull4ThisTurn(false, GameRes::Level() + 2, false, nullptr);
    if (isGiftLoadStart) loadGift4ThisTurn(nullptr);
  });
}

void AdsHelper::onDestroy() { pf::releaseInstance(Instance, this); }

// Registering an id again replaces its adapter. Once rules exist the lists are rebuilt at once, so
// a late adapter joins the rotation without a restart.
void AdsHelper::registerAdapter(int id, AdsBase* adapter) {
  if (!adapter) return;
  listAds[id] = adapter;
  adapter->advhelper = this;
  if (currConfig) reinit();
}

void AdsHelper::changeCfUseVessaMainCB() {
  const int v = prefs().getInt(StoreKeys::cf_use_vessa_main_cb, 1);
  if (v != 1)
    pf::log::warn("mysdk: cf_use_vessa_main_cb={} ignored: ad callbacks always reach the main loop", v);
  isUseVessaMainThreadinCb = 1;
}

// The two counters hold the shows left today, not the shows made. They are read first and then
// refilled from the rules if the stored day lies before today. With nothing stored the day reads
// as 0/0/0, so a first run also gets full allowances.
void AdsHelper::checkDailyCaps() {
  countFullShowOfDay = prefs().getInt(StoreKeys::mem_ads_count_showFull, currConfig->fullTotalOfday);
  countGiftShowOfDay = prefs().getInt(StoreKeys::mem_ads_count_showGift, currConfig->giftTotalOfday);
  const int y = prefs().getInt(StoreKeys::mem_ads_year_showGift, 0);
  const int m = prefs().getInt(StoreKeys::mem_ads_month_showGift, 0);
  const int d = prefs().getInt(StoreKeys::mem_ads_day_showGift, 0);
  const LocalDate t = today();
  // Year, month and day are compared in that order, each deciding only when the ones before are
  // equal. Month 4 day 30 therefore counts as earlier than month 5 day 1, although 30 is greater
  // than 1.
  const bool earlier = y < t.year || (y == t.year && (m < t.month || (m == t.month && d < t.day)));
  if (!earlier) return;
  countFullShowOfDay = currConfig->fullTotalOfday;
  countGiftShowOfDay = currConfig->giftTotalOfday;
  prefs().setInt(StoreKeys::mem_ads_count_showFull, countFullShowOfDay);
  prefs().setInt(StoreKeys::mem_ads_count_showGift, countGiftShowOfDay);
  // Both formats share this one stored day, so their allowances must be refilled together.
  prefs().setInt(StoreKeys::mem_ads_day_showGift, t.day);
  prefs().setInt(StoreKeys::mem_ads_month_showGift, t.month);
  prefs().setInt(StoreKeys::mem_ads_year_showGift, t.year);
}

// --- waterfalls and regions --------------------------------------------------------------------

void AdsHelper::fillList(AdList& out, const std::vector<int>& ids) const {
  // Keeps the order of the ids and drops those with no registered or living adapter. It appends,
  // so callers clear the list first.
  for (int id : ids)
    if (auto it = listAds.find(id); it != listAds.end() && it->second) out.push_back(it->second);
}

void AdsHelper::initListBN() {
  listStepShowBNCircle.clear();
  listStepShowBNRe.clear();
  fillList(listStepShowBNCircle, currConfig->bnStepShowCircle);
  fillList(listStepShowBNRe, currConfig->bnStepShowRe);
  // The rotation survives a rebuild and goes back to the start only if the new list is too short
  // for it.
  if (idxBNShowCircle >= static_cast<int>(listStepShowBNCircle.size())) idxBNShowCircle = 0;
  initMyBanner();
}

void AdsHelper::initListFull() {
  listStepShowFullCircle.clear();
  listStepShowFullRe.clear();
  fillList(listStepShowFullCircle, currConfig->fullStepShowCircle);
  fillList(listStepShowFullRe, currConfig->fullStepShowRe);
  if (idxFullShowCircle >= static_cast<int>(listStepShowFullCircle.size())) idxFullShowCircle = 0;
}

void AdsHelper::initListGift() {
  listStepShowGiftCircle.clear();
  listStepShowGiftRe.clear();
  fillList(listStepShowGiftCircle, currConfig->giftStepShowCircle);
  fillList(listStepShowGiftRe, currConfig->giftStepShowRe);
  if (idxGiftShowCircle >= static_cast<int>(listStepShowGiftCircle.size())) idxGiftShowCircle = 0;
}

void AdsHelper::initListNative() {
  // The native ad comes from the direct network alone, whatever the native steps say.
  listStepShowNative.clear();
  fillList(listStepShowNative, {0});
}

void AdsHelper::reinit() {
  // Without rules there are no step lists to read, so the existing lists are left as they are.
  if (!currConfig) return;
  initListBN();
  initListFull();
  initListGift();
  initListNative();
}

void AdsHelper::configWithRegion(const std::string& countryCode) {
  // Remembered, so that later calls without an argument keep using this country instead of the
  // device's own.
  deviceCountry_ = countryCode;
  configWithRegion();
}

void AdsHelper::configWithRegion() {
  std::string key = deviceCountry_.empty() ? pf::device().countryCode : deviceCountry_;
  if (!adsConfigAllRegion.count(key)) key = "default";
  auto it = adsConfigAllRegion.find(key);
  if (it == adsConfigAllRegion.end()) return;  // neither: the current rules stay
  // A copy is taken, so replacing the region map later does not disturb the rules in force. The
  // lists are rebuilt last because they are derived from these rules.
  currConfig = std::make_unique<ObjectAdsCf>(it->second);
  currConfig->saveAllConfig();
  reinit();
}

void AdsHelper::setRegionConfigs(std::map<std::string, ObjectAdsCf> regions) {
  // The whole map is replaced, including the "default" entry made in awake(). The new map needs
  // its own "default" if countries it does not list are to get new rules.
  adsConfigAllRegion = std::move(regions);
  configWithRegion();
}

// --- ad-free window ---------------------------------------------------------------------------

void AdsHelper::setStartTimeNoAds() {
  // Stored in minutes because epoch milliseconds do not fit a 32-bit int.
  prefs().setInt(StoreKeys::time_start_noads_fi, static_cast<int>(nowMs() / 60'000));
}

bool AdsHelper::isNoAdsTime() const {
  const int64_t start = prefs().getInt(StoreKeys::time_start_noads_fi, 0);
  // The window lasts 240 minutes, with minute 240 still inside and minute 241 outside. If no start
  // was ever stored, the difference is the whole time since the epoch and the window is closed.
  return nowMs() / 60'000 - start <= 240;
}

// --- pending callbacks ------------------------------------------------------------------------

void AdsHelper::forgetLoad(AdCallBack& pending) {
  // The slot is emptied before the callback runs, so a load started from inside that callback is
  // not wiped out afterwards.
  AdCallBack old = std::move(pending);
  pending = nullptr;
  if (old) old(AD_LOAD_FAIL);  // the replaced caller hears that its load is over
}

// Ends the pending show from the caller's point of view. A caller that has not yet heard a final
// state gets AD_SHOW_FAIL; one that already heard a close, a failure or the watchdog hears nothing
// more.
void AdsHelper::forgetShow(std::shared_ptr<ShowReport>& pending) {
  std::shared_ptr<ShowReport> old = std::move(pending);
  pending.reset();
  if (!old) return;
  AdCallBack cb = std::move(old->cb);
  old->cb = nullptr;  // detached: the old show's later states reach nobody
  if (!old->over && cb) {
    old->over = true;
    cb(AD_SHOW_FAIL);
  }
}

void AdsHelper::forwardShow(const std::shared_ptr<ShowReport>& report, AD_State s) {
  // These three states end a show for its caller, which keeps forgetShow() from adding a failure
  // later. They do not block forwarding: a close that arrives after AD_SHOW_MISS_CB is still
  // passed on.
  if (s == AD_SHOW_FAIL || s == AD_SHOW_MISS_CB || s == AD_CLOSE) report->over = true;
  // A reward is counted only while a caller is attached to receive it; one from a replaced show
  // adds nothing.
  if (s == AD_REWARD_OK && report->cb) ++rewardsPaid_;
  if (report->cb) {
    AdCallBack cb = report->cb;  // the callback may start the next request
    cb(s);
  }
}

// --- interstitial -----------------------------------------------------------------------------

void AdsHelper::loadFull4ThisTurn(bool isSplash, int level, bool ischecknumover, AdCallBack cb) {
  // The earlier caller is told of failure before any check, so it loses its load even if this
  // request is then refused.
  forgetLoad(_cbFullLoad);
  auto fail = [&] {
    if (cb) cb(AD_LOAD_FAIL);
  };
  if (isNoAdsTime()) return fail();
  // The 1 stands for the increment showFull() makes before its own comparison. If numOver() gives
  // 3, a count of 1 is refused here (2 < 3) and a count of 2 is let through, so the ad loads just
  // before the call that may show it.
  if (!isSplash && ischecknumover && deltaloverCountFull + 1 < numOver(level)) return fail();
  // A splash request skips the level and count checks, but the ad-free window and the daily
  // allowance still apply to it.
  if ((level < currConfig->fullLevelStart && !isSplash) || countFullShowOfDay <= 0) return fail();
  _cbFullLoad = std::move(cb);
  if (listStepShowFullCircle.empty() && listStepShowFullRe.empty()) initListFull();
  if (idxFullShowCircle >= static_cast<int>(listStepShowFullCircle.size())) idxFullShowCircle = 0;
  if (!listStepShowFullCircle.empty()) {
    stepFullLoad = 0;
    // Loading begins at the adapter the next show will try first, so the ad most likely to be used
    // is fetched first.
    idxFullLoad = idxFullShowCircle;
    countFullLoad = static_cast<int>(listStepShowFullCircle.size());
  } else {
    stepFullLoad = 1;
    idxFullLoad = 0;
    countFullLoad = static_cast<int>(listStepShowFullRe.size());
  }
  loadFullCircle(isSplash);
}

void AdsHelper::loadFullCircle(bool isSplash) {
  // Asks one adapter and returns; a failure report calls this method again, and the step, index
  // and remaining count in the members say where to resume. With two circle entries and one Re
  // entry, up to three adapters are asked before the caller hears AD_LOAD_FAIL.
  while (countFullLoad > 0) {
    AdList& list = stepFullLoad == 0 ? listStepShowFullCircle : listStepShowFullRe;
    AdsBase* ad = takeAt(list, idxFullLoad);
    --countFullLoad;
    // The switch to the Re list is made before the last circle adapter is asked. Should that
    // adapter report failure from within loadFull(), the nested call already finds the right list
    // and count.
    if (stepFullLoad == 0 && countFullLoad <= 0) {
      stepFullLoad = 1;
      idxFullLoad = 0;
      countFullLoad = static_cast<int>(listStepShowFullRe.size());
    }
    if (!ad) continue;  // an adapter that is gone is passed over
    // The report can arrive after this facade is destroyed, so the callback holds a checked
    // reference instead of a bare pointer.
    pf::Ref<AdsHelper> self(this);
    ad->loadFull(isSplash, [self, isSplash](AD_State s) {
      AdsHelper* h = self.get();
      if (!h) return;
      if (s == AD_LOAD_OK) {
        // Moved out before the call, because the callback may start the next load and store its
        // own callback here.
        AdCallBack cb = std::move(h->_cbFullLoad);
        h->_cbFullLoad = nullptr;
        if (cb) cb(AD_LOAD_OK);
      } else {
        h->loadFullCircle(isSplash);
      }
    });
    return;
  }
  // Both lists are used up, or were empty from the start, so the pending caller is told of
  // failure.
  AdCallBack cb = std::move(_cbFullLoad);
  _cbFullLoad = nullptr;
  if (cb) cb(AD_LOAD_FAIL);
}

// Returns 1 when a show is allowed, 0 below the starting level, -1 when today's allowance is spent
// and 2 when the last interstitial was too recent. A splash show passes without any of these
// tests. The interval is compared in milliseconds.
int AdsHelper::checkShowFull(bool isSplash, int level) const {
  if (isSplash) return 1;
  if (level < currConfig->fullLevelStart) return 0;
  if (countFullShowOfDay <= 0) return -1;
  if (nowMs() - tFullShow < currConfig->fullDeltatime) return 2;
  return 1;
}

bool AdsHelper::showFull(bool isSplash, int level, const std::string& showWhere, bool ischecknumover,
                         AdCallBack cb) {
  // This flag is false from a successful start until the network reports a close or failure, or
  // the watchdog gives up. While it is false, a new request is turned away and leaves the running
  // show untouched.
  if (!isFullCallMissCB) {
    // One interstitial at a time: the one on screen keeps its caller.
    pf::log::info("mysdk: showFull where={} refused: an interstitial is on screen", showWhere);
    return false;
  }
  forgetShow(_cbFullShow);
  if (isNoAdsTime()) return false;
  if (ischecknumover && !isSplash) {
    // Counts calls, not shows. If numOver() gives 3, the first two calls return false and the
    // third goes on. The count returns to 0 only once a show starts, so a third call that finds no
    // ad leaves the next one free to try at once.
    ++deltaloverCountFull;
    if (deltaloverCountFull < numOver(level)) return false;
  }
  if (idxFullShowCircle >= static_cast<int>(listStepShowFullCircle.size())) idxFullShowCircle = 0;
  const int check = checkShowFull(isSplash, level);
  // Too early to show, but the wait is used to have an ad ready for a later call.
  if (check == 2) {
    loadFull4ThisTurn(isSplash, level, ischecknumover, nullptr);
    return false;
  }
  if (check != 1) return false;

  FIRhelper::logEvent("show_ads_full_call");
  if (isSplash) FIRhelper::logEvent("show_ads_full_open_call");
  // Lets the walk below start a load on each unready circle adapter it passes over.
  fullIsloadWhenErr = true;
  auto report = std::make_shared<ShowReport>();
  report->cb = std::move(cb);
  // Stored before the walk because a network may report during its show call, and the state
  // handler compares its report with this one.
  _cbFullShow = report;
  if (!showFullCircle(isSplash, report)) {
    // The caller learns of this from the false return value, so the report is dropped without
    // sending a state.
    _cbFullShow.reset();
    loadFull4ThisTurn(isSplash, level, ischecknumover, nullptr);
    return false;
  }
  isFullCallMissCB = false;
  deltaloverCountFull = 0;
  const int fullShows = prefs().getInt(StoreKeys::count_full_4_point, 0) + 1;
  // A running total kept across sessions; checkValuePoints() reads it back from storage, so it
  // must be saved first.
  prefs().setInt(StoreKeys::count_full_4_point, fullShows);
  AnalyticCommonParam::countShowAdsFull(fullShows);
  checkValuePoints();
  AdjustHelper::LogEvent(AdjustEventName::Show_ads);
  pf::log::info("mysdk: ads log Interstitial where={}", showWhere);
  if (hooks.logAds) hooks.logAds(false, showWhere);
  cancelInvoke("waitCheckCbFullErr");  // a watchdog belongs to one show
  invoke("waitCheckCbFullErr", WATCHDOG_SEC, [this] { waitCheckCbFullErr(); });
  return true;
}

bool AdsHelper::showFullCircle(bool isSplash, const std::shared_ptr<ShowReport>& report) {
  isAdsShowing = false;
  pf::Ref<AdsHelper> self(this);
  auto use = [&](AdsBase& ad) {
    // The report travels with the callback. A late close from an older show no longer matches the
    // pending report, so it cannot clear the flags of a newer show.
    const bool started = ad.showFull(isSplash, [self, report](AD_State s) {
      AdsHelper* h = self.get();
      if (!h) return;
      if ((s == AD_CLOSE || s == AD_SHOW_FAIL) && h->_cbFullShow == report) {
        h->isAdsShowing = false;
        h->isFullCallMissCB = true;
      }
      h->forwardShow(report, s);
    });
    // A show that does not start costs nothing: the allowance, the interval clock and the shown
    // count change only below this line.
    if (!started) return false;
    subCountShowFull();
    isAdsShowing = true;
    setTimeShowFull();
    ++adsShown_;
    FIRhelper::logEvent("show_ads_full");
    if (isSplash) FIRhelper::logEvent("show_ads_full_open");
    FIRhelper::logEvent("show_ads_full_" + std::to_string(ad.adsType));
    return true;
  };
  // At most one turn round the list. The index stays where the walk stopped, which is what rotates
  // the networks: if the first of three is not ready and the second shows, the next show begins
  // with the third.
  for (size_t n = 0; n < listStepShowFullCircle.size(); ++n) {
    AdsBase* ad = takeAt(listStepShowFullCircle, idxFullShowCircle);
    if (!ad) continue;
    if (ad->getFullLoaded(isSplash)) {
      if (use(*ad)) return true;
    } else if (fullIsloadWhenErr) {
      ad->loadFull(isSplash, nullptr);
    }
  }
  // The Re list is walked from its start without rotation, and its unready adapters are passed
  // over without asking them to load.
  for (auto& ref : listStepShowFullRe)
    if (AdsBase* ad = ref.get(); ad && ad->getFullLoaded(isSplash) && use(*ad)) return true;
  return false;
}

void AdsHelper::setTimeShowFull() { tFullShow = nowMs(); }

void AdsHelper::subCountShowFull() {
  // A splash show can start with nothing left of the allowance, so the counter is held at zero.
  if (countFullShowOfDay <= 0) return;
  --countFullShowOfDay;
  // Saved at once, so restarting the app does not give back a show already used.
  prefs().setInt(StoreKeys::mem_ads_count_showFull, countFullShowOfDay);
}

void AdsHelper::waitCheckCbFullErr() {
  // A close or failure has already been reported, so there is nothing to do. Otherwise new shows
  // are allowed again and the caller gets AD_SHOW_MISS_CB; the report stays pending, so later
  // states from the network still reach that caller.
  if (isFullCallMissCB) return;
  isFullCallMissCB = true;
  if (_cbFullShow) forwardShow(_cbFullShow, AD_SHOW_MISS_CB);
}

bool AdsHelper::isFull4Show(bool isOpenAds, bool isAll) const {
  for (auto& ref : listStepShowFullCircle)
    if (AdsBase* ad = ref.get(); ad && ad->getFullLoaded(isOpenAds)) return true;
  // The Re list counts only on request or when the circle list is empty. A false result without
  // isAll can therefore hide an ad that showFull() would find there.
  if (listStepShowFullCircle.empty() || isAll)
    for (auto& ref : listStepShowFullRe)
      if (AdsBase* ad = ref.get(); ad && ad->getFullLoaded(isOpenAds)) return true;
  return false;
}

// --- rewarded ---------------------------------------------------------------------------------

void AdsHelper::loadGift4ThisTurn(AdCallBack cb) {
  forgetLoad(_cbGiftLoad);
  if (countGiftShowOfDay <= 0) return;
  _cbGiftLoad = std::move(cb);
  if (listStepShowGiftCircle.empty() && listStepShowGiftRe.empty()) initListGift();
  if (idxGiftShowCircle >= static_cast<int>(listStepShowGiftCircle.size())) idxGiftShowCircle = 0;
  if (!listStepShowGiftCircle.empty()) {
    stepGiftLoad = 0;
    // As with interstitials, loading starts where the next show will start.
    idxGiftLoad = idxGiftShowCircle;
    countGiftLoad = static_cast<int>(listStepShowGiftCircle.size());
  } else {
    stepGiftLoad = 1;
    idxGiftLoad = 0;
    countGiftLoad = static_cast<int>(listStepShowGiftRe.size());
  }
  loadGiftCircle();
}

void AdsHelper::loadGiftCircle() {
  while (countGiftLoad > 0) {
    AdList& list = stepGiftLoad == 0 ? listStepShowGiftCircle : listStepShowGiftRe;
    AdsBase* ad = takeAt(list, idxGiftLoad);
    --countGiftLoad;
    // The list changes before the adapter is asked, so a failure reported at once resumes in the
    // right place.
    if (stepGiftLoad == 0 && countGiftLoad <= 0) {
      stepGiftLoad = 1;
      idxGiftLoad = 0;
      countGiftLoad = static_cast<int>(listStepShowGiftRe.size());
    }
    if (!ad) continue;
    pf::Ref<AdsHelper> self(this);
    ad->loadGift([self](AD_State s) {
      if (AdsHelper* h = self.get(); h && s == AD_LOAD_FAIL) h->loadGiftCircle();
    });
    return;
  }
  AdCallBack cb = std::move(_cbGiftLoad);
  _cbGiftLoad = nullptr;
  if (cb) cb(AD_LOAD_FAIL);
}

// Returns -1 when today's rewarded allowance is spent, 2 when the last rewarded ad was too recent
// and 1 when a show is allowed. There is no level condition.
int AdsHelper::checkShowGift() const {
  if (countGiftShowOfDay <= 0) return -1;
  if (nowMs() - tGiftShow < currConfig->giftDeltatime) return 2;
  return 1;
}

int AdsHelper::showGift(const std::string& showWhere, AdCallBack cb) {
  if (isAdsShowing && nowMs() - tShowGift4CheckContinue >= GIFT_CONTINUE_MS) return -3;
  forgetShow(_cbGiftShow);
  if (idxGiftShowCircle >= static_cast<int>(listStepShowGiftCircle.size())) idxGiftShowCircle = 0;
  const int check = checkShowGift();
  // Both refusals give the caller -1, but only the too-recent case prepares an ad, since a spent
  // allowance leaves nothing to show today.
  if (check != 1) {
    if (check == 2) loadGift4ThisTurn(nullptr);
    return -1;
  }
  FIRhelper::logEvent("show_ads_reward_call");
  giftIsloadWhenErr = true;
  auto report = std::make_shared<ShowReport>();
  report->cb = std::move(cb);
  report->isGift = true;
  // Must be pending before the walk, so that a state reported during the show call is matched to
  // this request.
  _cbGiftShow = report;
  if (!showGiftCircle(report)) {
    _cbGiftShow.reset();
    loadGift4ThisTurn(nullptr);
    // Tells the caller that the rules allowed a show but no adapter had one that started. A result
    // of 0 below means an ad has started, not that the reward was earned; that arrives later as
    // AD_REWARD_OK.
    return -2;
  }
  isGiftCallMissCB = false;
  const int giftShows = prefs().getInt(StoreKeys::count_gift_4_point, 0) + 1;
  prefs().setInt(StoreKeys::count_gift_4_point, giftShows);
  AnalyticCommonParam::countShowAdsGift(giftShows);
  checkValuePoints();
  AdjustHelper::LogEvent(AdjustEventName::Watch_ads);
  pf::log::info("mysdk: ads log Reward where={}", showWhere);
  if (hooks.logAds) hooks.logAds(true, showWhere);
  cancelInvoke("waitCheckCbGiftErr");
  invoke("waitCheckCbGiftErr", WATCHDOG_SEC, [this] { waitCheckCbGiftErr(); });
  return 0;
}

bool AdsHelper::showGiftCircle(const std::shared_ptr<ShowReport>& report) {
  isAdsShowing = false;
  pf::Ref<AdsHelper> self(this);
  auto use = [&](AdsBase& ad) {
    const bool started = ad.showGift([self, report](AD_State s) {
      AdsHelper* h = self.get();
      if (!h) return;
      // Only the report still pending may clear the flags, so the late end of a replaced show
      // changes nothing here.
      if ((s == AD_CLOSE || s == AD_SHOW_FAIL) && h->_cbGiftShow == report) {
        h->isAdsShowing = false;
        h->isGiftCallMissCB = true;
      }
      h->forwardShow(report, s);
    });
    // The allowance and the interval are charged only for an ad that really started.
    if (!started) return false;
    subCountShowGift();
    isAdsShowing = true;
    tGiftShow = tShowGift4CheckContinue = nowMs();
    ++adsShown_;
    FIRhelper::logEvent("show_ads_reward");
    FIRhelper::logEvent("show_ads_reward_" + std::to_string(ad.adsType));
    return true;
  };
  // One turn at most, carrying on from where the last rewarded show stopped. Unready adapters are
  // told to load, so they may be ready for a later call.
  for (size_t n = 0; n < listStepShowGiftCircle.size(); ++n) {
    AdsBase* ad = takeAt(listStepShowGiftCircle, idxGiftShowCircle);
    if (!ad) continue;
    if (ad->getGiftLoaded()) {
      if (use(*ad)) return true;
    } else if (giftIsloadWhenErr) {
      ad->loadGift(nullptr);
    }
  }
  for (auto& ref : listStepShowGiftRe)
    if (AdsBase* ad = ref.get(); ad && ad->getGiftLoaded() && use(*ad)) return true;
  return false;
}

void AdsHelper::subCountShowGift() {
  if (countGiftShowOfDay <= 0) return;
  --countGiftShowOfDay;
  // Written straight away, so the count left for today survives a restart.
  prefs().setInt(StoreKeys::mem_ads_count_showGift, countGiftShowOfDay);
}

void AdsHelper::waitCheckCbGiftErr() {
  if (isGiftCallMissCB) return;
  isGiftCallMissCB = true;
  // The report is kept after this state, so a reward or close that comes later is still forwarded.
  if (_cbGiftShow) forwardShow(_cbGiftShow, AD_SHOW_MISS_CB);
}

bool AdsHelper::isGift4Show(bool isAll) const {
  for (auto& ref : listStepShowGiftCircle)
    if (AdsBase* ad = ref.get(); ad && ad->getGiftLoaded()) return true;
  // Same rule as isFull4Show(): the Re list is looked at when the circle list is empty or isAll is
  // set.
  if (listStepShowGiftCircle.empty() || isAll)
    for (auto& ref : listStepShowGiftRe)
      if (AdsBase* ad = ref.get(); ad && ad->getGiftLoaded()) return true;
  return false;
}

// --- value points -----------------------------------------------------------------------------

void AdsHelper::checkValuePoints() {
  // An interstitial is worth 2 points and a rewarded ad 3, over all sessions: 4 interstitials and
  // 5 rewarded ads make 8 + 15 = 23.
  const int p = 2 * prefs().getInt(StoreKeys::count_full_4_point, 0) +
                3 * prefs().getInt(StoreKeys::count_gift_4_point, 0);
  if (p <= LowPoint4LogVipAds) return;
  // Rounds down to a multiple of the step: with a step of 10, 23 points become 20. A step of 0
  // gives 0 instead of dividing by zero.
  const int v = StepPoint4LogVipAds != 0 ? (p / StepPoint4LogVipAds) * StepPoint4LogVipAds : 0;
  // A level already logged is not logged again, so 23 and 26 points in a row send one event
  // between them.
  if (v == prefs().getInt(StoreKeys::point_last_log_vipads, 0)) return;
  prefs().setInt(StoreKeys::point_last_log_vipads, v);
  // The level is padded to three digits, so 20 is logged as "SR_020".
  FIRhelper::logEvent(fmt::format("SR_{:03d}", v));
}
