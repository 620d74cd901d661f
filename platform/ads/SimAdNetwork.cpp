/*
 * Answers ad requests later, in order of due time, from a queue moved on by a clock the caller
 * sets. A request takes mutex_, draws its chances from the seeded generator at once, and queues a
 * closure in pending_; the closures make no draws, so outcomes follow the order of calls and not
 * thread timing. When advanceTo() reaches a due time, fireDue() runs the closure under mutex_,
 * which updates the shared ad state, and then passes the resulting event to the listener with
 * mutex_ released. The worker's run() loop drives fireDue() in threaded mode, drainDue() on the
 * calling thread otherwise.
 */
#include "platform/ads/SimAdNetwork.h"

#include "platform/core/Log.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>

namespace pf {

namespace {
AdEvent makeEvent(AdFormat f, AdEventKind k, std::string unit, int banner = 0, std::string error = {}) {
  AdEvent e;
  e.format = f;
  e.kind = k;
  e.unitId = std::move(unit);
  e.banner = banner;
  e.error = std::move(error);
  return e;
}
// A function-local static is built on first use, so registration does not depend on static
// initialisation order. std::less<> lets find() take a string_view without building a string.
std::map<std::string, AdNetwork*, std::less<>>& networks() {
  static std::map<std::string, AdNetwork*, std::less<>> m;
  return m;
}
}  // namespace

AdNetwork* adNetwork(std::string_view name) {
  auto it = networks().find(name);
  return it == networks().end() ? nullptr : it->second;
}

// A null network removes the name; removing an unknown name does nothing.
void setAdNetwork(std::string_view name, AdNetwork* network) {
  if (network)
    networks().insert_or_assign(std::string(name), network);
  else if (auto it = networks().find(name); it != networks().end())
    networks().erase(it);
}

AdNetworkBehaviour parseAdNetworkBehaviour(const std::string& json, std::string_view network) {
  AdNetworkBehaviour b;
  // With exceptions turned off by the last argument, malformed text comes back as a discarded
  // value, which the next check catches.
  const auto doc = nlohmann::json::parse(json, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    log::warn("mysdk: ad network settings are not a JSON object; {} stays healthy", network);
    return b;
  }
  const auto it = doc.find(std::string(network));
  if (it == doc.end()) return b;
  if (!it->is_object()) {
    log::warn("mysdk: ad network settings for {} are not an object; it stays healthy", network);
    return b;
  }
  const nlohmann::json& n = *it;
  // The range is checked on the double before the cast, so the value fits the field; integer
  // fields drop the fraction, so 320.9 becomes 320.
  auto num = [&](const char* key, auto& field, double lo, double hi) {
    const auto v = n.find(key);
    if (v == n.end()) return;
    if (!v->is_number() || v->get<double>() < lo || v->get<double>() > hi) {
      log::warn("mysdk: ad network {}: {} is not a number in [{}, {}]; default kept", network, key, lo, hi);
      return;
    }
    field = static_cast<std::remove_reference_t<decltype(field)>>(v->get<double>());
  };
  num("fill_rate", b.fillRate, 0, 1);
  num("load_latency_min_ms", b.loadLatencyMinMs, 0, 600'000);
  num("load_latency_max_ms", b.loadLatencyMaxMs, 0, 600'000);
  num("display_fail_rate", b.displayFailRate, 0, 1);
  num("lost_callback_rate", b.lostCallbackRate, 0, 1);
  num("reward_completion", b.rewardCompletion, 0, 1);
  num("ad_seconds", b.adSeconds, 0, 600);
  num("banner_width", b.bannerWidth, 1, 2000);
  num("banner_height", b.bannerHeight, 1, 2000);
  num("mrec_width", b.mrecWidth, 1, 2000);
  num("mrec_height", b.mrecHeight, 1, 2000);
  // Keeps the latency range from being inverted: a document that sets only the minimum, to 1000,
  // would otherwise leave the default maximum of 900 below it and give latency() a negative span.
  b.loadLatencyMaxMs = std::max(b.loadLatencyMaxMs, b.loadLatencyMinMs);
  return b;
}

// The seed is read from def_ because def has already been moved from; this relies on def_ being
// declared before rng_. The worker starts in the body, once the members it uses exist.
SimAdNetwork::SimAdNetwork(SimAdNetworkDef def) : def_(std::move(def)), rng_(def_.seed) {
  if (def_.threaded) worker_ = std::thread([this] { run(); });
}

// stop_ is set under the lock so the worker cannot miss it between testing its condition and going
// to sleep. Answers still queued are dropped, and the join comes before the members the worker
// uses are destroyed.
SimAdNetwork::~SimAdNetwork() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  if (worker_.joinable()) worker_.join();
}

void SimAdNetwork::run() {
  std::unique_lock lock(mutex_);
  while (true) {
    wake_.wait(lock, [&] { return stop_ || (!pending_.empty() && pending_.begin()->first.first <= now_); });
    if (stop_) break;
    fireDue(lock);
  }
}

bool SimAdNetwork::fireDue(std::unique_lock<std::mutex>& lock) {
  if (stop_ || pending_.empty() || pending_.begin()->first.first > now_) return false;
  Fire fire = std::move(pending_.begin()->second);
  pending_.erase(pending_.begin());
  // The entry has already left pending_, so busy_ is what tells settle() that an answer is still
  // on its way.
  busy_ = true;
  std::optional<AdEvent> event = fire();
  // Released so that the listener can make new requests from inside its call without deadlocking
  // on mutex_. It must not call setListener() there, because listenerMutex_ is held and is not
  // recursive.
  lock.unlock();
  if (event) {
    std::lock_guard l(listenerMutex_);
    if (listener_) listener_->onAdEvent(*event);
  }
  lock.lock();
  if (event) ++sent_;
  busy_ = false;
  idle_.notify_all();
  return true;
}

void SimAdNetwork::drainDue() {
  std::unique_lock lock(mutex_);
  while (fireDue(lock)) {
  }
}

void SimAdNetwork::schedule(int64_t delayMs, Fire fire) {
  // seq_ keeps the keys unique and sends answers with equal due times in the order they were
  // requested.
  pending_.emplace(std::make_pair(now_ + delayMs, seq_++), std::move(fire));
  // The worker sleeps until an answer is due: one due later is woken for by advanceTo().
  if (delayMs <= 0) wake_.notify_all();
}

int SimAdNetwork::latency() {
  const AdNetworkBehaviour& b = def_.behaviour;
  return b.loadLatencyMinMs + rng_.rangeInt(0, b.loadLatencyMaxMs - b.loadLatencyMinMs + 1);
}

// Certain outcomes use no draw, so moving a rate from 0 to 0.1 adds draws and shifts the later
// results of the same seed.
bool SimAdNetwork::roll(float chance) {
  if (chance >= 1.0f) return true;
  if (chance <= 0.0f) return false;
  return rng_.value() < chance;
}

void SimAdNetwork::setListener(AdNetworkListener* listener) {
  // Waits for a listener call in progress to end, so the old listener may be destroyed once this
  // returns.
  std::lock_guard l(listenerMutex_);
  listener_ = listener;
}

void SimAdNetwork::initialise(std::string_view /*appKey*/) {
  std::lock_guard lock(mutex_);
  schedule(0, [] { return makeEvent(AdFormat::Interstitial, AdEventKind::Initialised, {}); });
}

void SimAdNetwork::loadSlot(std::map<std::string, bool, std::less<>>& ready, AdFormat f, std::string unit) {
  std::lock_guard lock(mutex_);
  // A new load gives up an ad already held for the unit until the answer is due.
  ready[unit] = false;
  const bool lost = roll(def_.behaviour.lostCallbackRate);
  const bool filled = roll(def_.behaviour.fillRate);
  // Capturing ready by reference is sound because both maps are members and the worker is joined
  // before they go.
  schedule(latency(), [&ready, f, unit, lost, filled]() -> std::optional<AdEvent> {
    if (filled) ready[unit] = true;  // a lost answer still leaves the ad ready, as SDKs do
    if (lost) return std::nullopt;
    return makeEvent(f, filled ? AdEventKind::Loaded : AdEventKind::LoadFailed, unit, 0, filled ? "" : "no fill");
  });
}

void SimAdNetwork::loadInterstitial(std::string_view unit) {
  loadSlot(interstitialReady_, AdFormat::Interstitial, std::string(unit));
}
void SimAdNetwork::loadRewarded(std::string_view unit) {
  loadSlot(rewardedReady_, AdFormat::Rewarded, std::string(unit));
}

bool SimAdNetwork::isInterstitialReady(std::string_view unit) const {
  std::lock_guard lock(mutex_);
  auto it = interstitialReady_.find(unit);
  return it != interstitialReady_.end() && it->second;
}
bool SimAdNetwork::isRewardedReady(std::string_view unit) const {
  std::lock_guard lock(mutex_);
  auto it = rewardedReady_.find(unit);
  return it != rewardedReady_.end() && it->second;
}

void SimAdNetwork::show(AdFormat f, std::string unit) {
  std::lock_guard lock(mutex_);
  auto& ready = f == AdFormat::Rewarded ? rewardedReady_ : interstitialReady_;
  auto it = ready.find(unit);
  // One full-screen ad at a time: a show refused because another is up leaves the ad ready, while
  // one that fails the display roll below has used it up and needs a new load.
  const bool held = it != ready.end() && it->second && !full_;
  if (held) it->second = false;
  if (!held || roll(def_.behaviour.displayFailRate)) {
    schedule(50, [f, unit] {
      return makeEvent(f, AdEventKind::DisplayFailed, unit, 0, "display failed");
    });
    return;
  }
  full_ = FullScreenAd{};
  full_->unit = unit;
  full_->rewarded = f == AdFormat::Rewarded;
  full_->shownAtMs = now_;
  full_->adSeconds = def_.behaviour.adSeconds;
  // Ties the queued reward to this showing. If an ad shown at 1000 ms with a 5 s countdown is
  // closed at 3000 and another opens at 4000, the first reward comes due at 6000, finds a newer
  // serial and pays nothing; the second is due at 9000.
  const uint64_t serial = ++showSerial_;
  schedule(0, [f, unit] { return makeEvent(f, AdEventKind::Displayed, unit); });
  if (f == AdFormat::Rewarded) {
    const bool pays = roll(def_.behaviour.rewardCompletion);
    schedule(static_cast<int64_t>(def_.behaviour.adSeconds * 1000.0f),
             [this, serial, pays, unit]() -> std::optional<AdEvent> {
               if (!full_ || showSerial_ != serial || !pays) return std::nullopt;  // closed early
               full_->rewardPaid = true;
               return makeEvent(AdFormat::Rewarded, AdEventKind::RewardReceived, unit);
             });
  }
}

void SimAdNetwork::showInterstitial(std::string_view unit) { show(AdFormat::Interstitial, std::string(unit)); }
void SimAdNetwork::showRewarded(std::string_view unit) { show(AdFormat::Rewarded, std::string(unit)); }

void SimAdNetwork::closeAd() {
  std::lock_guard lock(mutex_);
  if (!full_) return;
  const AdFormat f = full_->rewarded ? AdFormat::Rewarded : AdFormat::Interstitial;
  const std::string unit = full_->unit;
  full_.reset();
  // The ad is already off the screen here, so a lost callback withholds only the Hidden event.
  if (roll(def_.behaviour.lostCallbackRate)) return;
  schedule(0, [f, unit] { return makeEvent(f, AdEventKind::Hidden, unit); });
}

void SimAdNetwork::clickAd() {
  std::lock_guard lock(mutex_);
  if (!full_) return;
  const AdFormat f = full_->rewarded ? AdFormat::Rewarded : AdFormat::Interstitial;
  const std::string unit = full_->unit;
  schedule(0, [f, unit] { return makeEvent(f, AdEventKind::Clicked, unit); });
}

// The handle is returned before the load is answered. A new banner starts hidden, and showBanner()
// may come before or after the load, since screen() lists it only once it is both loaded and
// visible.
int SimAdNetwork::createBanner(std::string_view unit, BannerSize size, bool top) {
  std::lock_guard lock(mutex_);
  const int h = nextBanner_++;
  Banner& b = banners_[h];
  b.unit = std::string(unit);
  b.size = size;
  b.top = top;
  const bool lost = roll(def_.behaviour.lostCallbackRate);
  const bool filled = roll(def_.behaviour.fillRate);
  // Captures the handle and looks the banner up again when due, as a reference would dangle after
  // destroyBanner().
  schedule(latency(), [this, h, lost, filled]() -> std::optional<AdEvent> {
    auto it = banners_.find(h);
    if (it == banners_.end()) return std::nullopt;  // destroyed while loading
    it->second.loaded = filled;
    if (lost) return std::nullopt;
    return makeEvent(AdFormat::Banner, filled ? AdEventKind::Loaded : AdEventKind::LoadFailed, it->second.unit,
                     h, filled ? "" : "no fill");
  });
  return h;
}

void SimAdNetwork::showBanner(int banner) {
  std::lock_guard lock(mutex_);
  if (auto it = banners_.find(banner); it != banners_.end()) it->second.visible = true;
}
void SimAdNetwork::hideBanner(int banner) {
  std::lock_guard lock(mutex_);
  if (auto it = banners_.find(banner); it != banners_.end()) it->second.visible = false;
}
void SimAdNetwork::destroyBanner(int banner) {
  std::lock_guard lock(mutex_);
  banners_.erase(banner);
}

void SimAdNetwork::showNative(std::string_view unit, const AdScreenRect& rect) {
  std::lock_guard lock(mutex_);
  // No lost-callback roll is made for native ads, and an unfilled load leaves the rectangle
  // already showing in place.
  const bool filled = roll(def_.behaviour.fillRate);
  schedule(latency(), [this, rect, filled, u = std::string(unit)] {
    if (filled) native_ = rect;
    return makeEvent(AdFormat::Native, filled ? AdEventKind::Loaded : AdEventKind::LoadFailed, u, 0,
                     filled ? "" : "no fill");
  });
}

void SimAdNetwork::hideNative() {
  std::lock_guard lock(mutex_);
  native_.reset();
}

// Returns a copy taken under the lock, so the caller can read it while the worker goes on changing
// state.
SimAdNetwork::Screen SimAdNetwork::screen() const {
  std::lock_guard lock(mutex_);
  Screen s;
  s.full = full_;
  for (const auto& [h, b] : banners_) {
    if (!b.loaded || !b.visible) continue;
    const bool std = b.size == BannerSize::Standard;
    BannerView v;
    v.handle = h;
    v.size = b.size;
    v.top = b.top;
    v.width = std ? def_.behaviour.bannerWidth : def_.behaviour.mrecWidth;
    v.height = std ? def_.behaviour.bannerHeight : def_.behaviour.mrecHeight;
    s.banners.push_back(v);
  }
  s.native = native_;
  return s;
}

void SimAdNetwork::advanceTo(int64_t nowMs) {
  bool due = false;
  {
    std::lock_guard lock(mutex_);
    // The clock never runs backwards. Repeating the same time sends nothing, so in single-thread
    // mode a zero-delay answer then waits for settle() or a later time.
    if (nowMs <= now_) return;
    now_ = nowMs;
    due = !pending_.empty() && pending_.begin()->first.first <= now_;
  }
  // Most frames nothing falls due: waking the worker then would only put it back to sleep.
  if (!due) return;
  if (def_.threaded)
    wake_.notify_all();
  else
    drainDue();
}

void SimAdNetwork::settle() {
  if (!def_.threaded) {
    drainDue();
    return;
  }
  std::unique_lock lock(mutex_);
  // An empty queue is not enough, since the last answer may still be inside the listener. For the
  // same reason a listener must not call this in threaded mode: it would wait for its own call to
  // end.
  idle_.wait(lock, [&] { return stop_ || (!busy_ && (pending_.empty() || pending_.begin()->first.first > now_)); });
}

int64_t SimAdNetwork::nowMs() const {
  std::lock_guard lock(mutex_);
  return now_;
}

int SimAdNetwork::eventsSent() const {
  std::lock_guard lock(mutex_);
  return sent_;
}

}  // namespace pf
