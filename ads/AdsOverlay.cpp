#include "ads/AdsOverlay.h"

#include "ads/AdCreative.h"

#include "ads/AdsSetup.h"
#include "platform/core/Clock.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Instance.h"
#include "platform/scene/Scene.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UICanvas.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIRect.h"
#include "platform/ui/UIText.h"
#include "progression/Language.h"
#include "progression/LanguageKeys.h"

#include <fmt/format.h>

#include <cmath>

namespace {

pf::UIText& label(pf::GameObject& o, const char* text, float size, glm::vec4 color = glm::vec4(1.0f)) {
  auto& t = o.addComponent<pf::UIText>();
  t.text = text;
  t.fontSize = size;
  t.color = color;
  return t;
}

pf::GameObject& child(pf::GameObject& parent, const char* name, glm::vec2 anchor, glm::vec2 pos, glm::vec2 size) {
  return pf::addUIRect(parent, name, anchor, pos, size).gameObject();
}

}  // namespace

void AdsOverlay::awake() {
  if (!pf::claimInstance(Instance, this)) return;
  pf::GameObject& root = gameObject();
  auto& canvas = root.addComponent<pf::UICanvas>();
  canvas.sortOrder = 1000;  // above every game canvas

  // Banner strip across the top, below any notch; its height follows the network's banner size.
  pf::GameObject& banner = child(root, "AdBanner", {0.5f, 1.0f}, {0, 0}, {0, 0});
  auto* br = banner.getComponent<pf::UIRect>();
  br->anchorMin = {0.0f, 1.0f};
  br->anchorMax = {1.0f, 1.0f};
  br->pivot = {0.5f, 1.0f};
  br->raycastTarget = true;
  bannerTexts_ = adcreative::buildBanner(banner);
  banner_ = banner.ref();
  banner.setActive(false);

  // The native ad: placed in its rectangle each frame.
  pf::GameObject& native = child(root, "AdNative", {0.0f, 0.0f}, {0, 0}, {0, 0});
  native.getComponent<pf::UIRect>()->pivot = {0.0f, 0.0f};
  nativeTexts_ = adcreative::buildNative(native);
  native_ = native.ref();
  native.setActive(false);

  // The full-screen ad: blocks the game's input while it is up.
  pf::GameObject& full = child(root, "AdFullScreen", {0.5f, 0.5f}, {0, 0}, {0, 0});
  auto* fr = full.getComponent<pf::UIRect>();
  fr->stretch();
  fr->raycastTarget = true;
  full.addComponent<pf::UIImage>().color = {0.08f, 0.09f, 0.14f, 0.97f};
  pf::GameObject& card = child(full, "Card", {0.5f, 0.5f}, {0, 60}, {900, 1100});
  cardTexts_ = adcreative::buildCard(card);
  card_ = card.ref();
  pf::GameObject& title = child(full, "Title", {0.5f, 1.0f}, {0, -260}, {1000, 100});
  title_ = &label(title, "", 60);
  pf::GameObject& count = child(full, "Countdown", {0.5f, 0.0f}, {0, 300}, {1000, 100});
  countdown_ = &label(count, "", 56);
  pf::GameObject& hint = child(full, "Hint", {0.5f, 0.0f}, {0, 200}, {1000, 80});
  hint_ = &label(hint, "", 40, {0.8f, 0.8f, 0.85f, 1.0f});
  pf::GameObject& close = child(full, "Close", {1.0f, 1.0f}, {-110, -110}, {150, 150});
  {
    auto& img = close.addComponent<pf::UIImage>();
    img.sprite = "UI/Button_Grey";  // the game's own round button
    img.sliceFraction = 48.0f / 128.0f;
    img.sliceCanvasPx = 50.0f;
    img.color = {1.0f, 1.0f, 1.0f, 0.9f};
  }
  auto& button = close.addComponent<pf::UIButton>();
  button.addListener([this] { pressClose(); });
  pf::GameObject& closeText = child(close, "Text", {0.5f, 0.5f}, {0, 0}, {150, 150});
  closeLabel_ = &label(closeText, "\u2715", 72);
  closeLabel_->dropShadow = true;
  closeButton_ = close.ref();
  full_ = full.ref();
  full.setActive(false);
}

float AdsOverlay::dpPx(const pf::Screen& s) {
  // A phone's density does not change when it turns: the short side is the 360 dp one.
  return static_cast<float>(std::min(s.width, s.height)) / DP_ACROSS;
}

float AdsOverlay::standardBannerPx(const pf::Screen& s) { return std::round(STANDARD_BANNER_DP * dpPx(s)); }

void AdsOverlay::onDestroy() { pf::releaseInstance(Instance, this); }

bool AdsOverlay::fullScreenShown() const {
  return networks && const_cast<AdNetworks*>(networks)->showing() != nullptr;
}

float AdsOverlay::countdownLeftSec() const { return std::max(0.0f, -sinceCountdownSec()); }

float AdsOverlay::sinceCountdownSec() const {
  pf::SimAdNetwork* n = networks ? networks->showing() : nullptr;
  if (!n) return 0.0f;
  const auto full = n->screen().full;
  if (!full) return 0.0f;
  const float elapsed = static_cast<float>(pf::clock().nowMs() - full->shownAtMs) / 1000.0f;
  return elapsed - full->adSeconds;
}

// The countdown rule is tested here as well as in the button's interactable flag, because
// lateUpdate calls this directly for the viewer modes.
void AdsOverlay::pressClose() {
  pf::SimAdNetwork* n = networks ? networks->showing() : nullptr;
  if (!n) return;
  const auto full = n->screen().full;
  // An interstitial can be closed once its countdown is over; a rewarded ad at any time.
  if (full && !full->rewarded && countdownLeftSec() > 0.0f) return;
  n->closeAd();
}

void AdsOverlay::lateUpdate() {
  if (!networks) return;
  pf::Scene& s = scene();
  const pf::Screen& screen = s.screen();
  const pf::UICanvas* canvas = gameObject().getComponent<pf::UICanvas>();
  const float canvasPx = canvas->scaleFactor({static_cast<float>(screen.width), static_cast<float>(screen.height)});
  const float dp = dpPx(screen);
  // The creatives' texts follow the language (and the network that shows them).
  const bool newLanguage = languages().revision() != textsRevision_;
  textsRevision_ = languages().revision();
  if (newLanguage)
    if (pf::GameObject* n = s.get(native_)) adcreative::fill(*n, nativeTexts_, networks->admob().name());

  // Full-screen ad.
  pf::SimAdNetwork* showing = networks->showing();
  std::optional<pf::SimAdNetwork::FullScreenAd> full;
  if (showing) full = showing->screen().full;
  if (pf::GameObject* f = s.get(full_)) f->setActive(full.has_value());
  if (full) {
    const float left = countdownLeftSec();
    const int secs = static_cast<int>(std::ceil(left));
    const auto seconds = [secs](const LangText& t) {
      std::string text = langText(t);
      if (const size_t at = text.find("{0}"); at != std::string::npos) text.replace(at, 3, std::to_string(secs));
      return text;
    };
    title_->text = langText(full->rewarded ? LangKeys::rewardedAd : LangKeys::advertisement);
    if (full->rewarded) {
      countdown_->text = left > 0 ? seconds(LangKeys::rewardIn)
                                  : langText(full->rewardPaid ? LangKeys::rewardEarned : LangKeys::adOver);
      hint_->text = langText(left > 0 ? LangKeys::closeEarnsNothing : LangKeys::closeToContinue);
    } else {
      countdown_->text = left > 0 ? seconds(LangKeys::adEndsIn) : langText(LangKeys::adOver);
      hint_->text = left > 0 ? "" : langText(LangKeys::closeToContinue);
    }
    if (pf::GameObject* c = s.get(card_)) adcreative::fill(*c, cardTexts_, showing->name());
    if (pf::GameObject* c = s.get(closeButton_)) {
      const bool canClose = full->rewarded || left <= 0.0f;
      c->getComponent<pf::UIImage>()->color.a = canClose ? 0.9f : 0.3f;
      c->getComponent<pf::UIButton>()->interactable = canClose;
    }
    if (viewer == Viewer::CloseAtOnce) pressClose();
    // A reward that has not come a moment after the countdown will not come: the X, or the
    // viewer (and the automatic player waiting on it) would sit in front of the ad for ever.
    if (viewer == Viewer::WatchToEnd && left <= 0.0f &&
        (!full->rewarded || full->rewardPaid || sinceCountdownSec() >= REWARD_WAIT_SEC))
      pressClose();
  }

  // Banner strip: the first visible top banner of any network.
  topInsetPx_ = 0.0f;
  for (pf::SimAdNetwork* n : {&networks->max(), &networks->admob()}) {
    for (const auto& b : n->screen().banners) {
      if (!b.top || topInsetPx_ > 0.0f) continue;
      topInsetPx_ = std::round(static_cast<float>(b.height) * dp);
      if (newLanguage || bannerNetwork_ != n->name()) {
        bannerNetwork_ = n->name();
        if (pf::GameObject* strip = s.get(banner_)) adcreative::fill(*strip, bannerTexts_, bannerNetwork_);
      }
    }
  }
  if (pf::GameObject* b = s.get(banner_)) {
    b->setActive(topInsetPx_ > 0.0f);
    auto* r = b->getComponent<pf::UIRect>();
    r->sizeDelta = {0.0f, topInsetPx_ / canvasPx};
    // Below the notch, where a phone puts a top banner.
    r->anchoredPosition.y = -static_cast<float>(screen.height - screen.safeY - screen.safeH) / canvasPx;
  }

  // Native ad, in screen pixels from the top left.
  std::optional<pf::AdScreenRect> rect = networks->admob().screen().native;
  if (pf::GameObject* n = s.get(native_)) {
    n->setActive(rect.has_value());
    if (rect) {
      auto* r = n->getComponent<pf::UIRect>();
      r->anchoredPosition = {rect->x / canvasPx, (static_cast<float>(screen.height) - rect->y - rect->height) / canvasPx};
      r->sizeDelta = {rect->width / canvasPx, rect->height / canvasPx};
    }
  }
}
