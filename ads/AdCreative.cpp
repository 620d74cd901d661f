/*
 * Builds three ad layouts as trees of child UI objects under a root the caller supplies, then
 * fills in their wording as a separate step. Each builder places an icon, title, tagline,
 * call-to-action button and small print by fractions of the root, and returns references to the
 * four text objects. The builders write no wording, so the texts stay unset until fill() is
 * called. Because fill() resolves the references anew on each call, it can run again after a
 * language or network change without rebuilding the layout.
 */
#include "ads/AdCreative.h"

#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIRect.h"
#include "platform/ui/UIText.h"
#include "progression/LanguageKeys.h"

namespace adcreative {

namespace {

constexpr glm::vec4 kInk{0.16f, 0.12f, 0.1f, 1.0f};
constexpr glm::vec4 kOrange{0.95f, 0.5f, 0.1f, 1.0f};
// The game's sliced pictures are 128 px squares whose corners end 48 px in.
constexpr float kSliceFraction = 48.0f / 128.0f;

// A child laid out by fractions of its parent, so the creative keeps its design at any size.
pf::GameObject& part(pf::GameObject& parent, const char* name, glm::vec2 lo, glm::vec2 hi) {
  pf::GameObject& o = parent.scene().createObject(name, &parent);
  auto& r = o.addComponent<pf::UIRect>();
  // The two anchors are opposite corners in parent fractions, with y growing upwards: {0.02, 0.1}
  // to {0.15, 0.9} covers 13% of the width and 80% of the height.
  r.anchorMin = lo;
  r.anchorMax = hi;
  // With no size added, the rectangle is exactly its anchor box and follows the parent when that
  // is resized.
  r.sizeDelta = {0.0f, 0.0f};
  return o;
}

pf::UIImage& picture(pf::GameObject& o, const char* sprite, float sliceCanvasPx = 0.0f) {
  auto& img = o.addComponent<pf::UIImage>();
  img.sprite = sprite;
  // Without a positive corner size the picture is left unsliced. Otherwise the corner is 48/128 =
  // 0.375 of the source picture, drawn sliceCanvasPx wide on the canvas.
  if (sliceCanvasPx > 0.0f) {
    img.sliceFraction = kSliceFraction;
    img.sliceCanvasPx = sliceCanvasPx;
  }
  return img;
}

pf::UIText& words(pf::GameObject& o, float size, glm::vec4 colour, bool shadow = false) {
  auto& t = o.addComponent<pf::UIText>();
  t.fontSize = size;
  t.color = colour;
  t.dropShadow = shadow;
  return t;
}

// The call to action: the game's green button with its label.
pf::ObjectRef action(pf::GameObject& parent, glm::vec2 lo, glm::vec2 hi, float font, float corner) {
  pf::GameObject& b = part(parent, "Action", lo, hi);
  picture(b, "UI/Button_Green", corner);
  pf::GameObject& label = part(b, "Label", {0.06f, 0.12f}, {0.94f, 0.9f});
  words(label, font, glm::vec4(1.0f), true);
  // The label is returned, not the button, because fill() looks for the UIText on the referenced
  // object itself.
  return label.ref();
}

// Resolves the reference at the moment of use. The result is null when the object is gone or
// carries no text component, so callers must test it.
pf::UIText* textOf(pf::Scene& s, pf::ObjectRef r) {
  pf::GameObject* o = s.get(r);
  return o ? o->getComponent<pf::UIText>() : nullptr;
}

}  // namespace

Texts buildBanner(pf::GameObject& strip) {
  Texts t;
  picture(strip, "").color = {0.1f, 0.13f, 0.3f, 1.0f};
  // The bar takes the bottom 8% of the strip. The icon starts at 10% and the tagline and button at
  // 12%, so nothing overlaps it.
  pf::GameObject& glow = part(strip, "Glow", {0.0f, 0.0f}, {1.0f, 0.08f});
  picture(glow, "").color = {0.98f, 0.7f, 0.2f, 1.0f};
  picture(part(strip, "Icon", {0.02f, 0.1f}, {0.15f, 0.9f}), "UI/Chest");
  pf::GameObject& title = part(strip, "Title", {0.17f, 0.5f}, {0.66f, 0.94f});
  words(title, 52, {1.0f, 0.82f, 0.25f, 1.0f}, true).align = pf::UITextAlign::Left;
  t.title = title.ref();
  pf::GameObject& tagline = part(strip, "Tagline", {0.17f, 0.12f}, {0.66f, 0.5f});
  words(tagline, 34, {0.9f, 0.92f, 1.0f, 1.0f}).align = pf::UITextAlign::Left;
  t.tagline = tagline.ref();
  // The small print sits over the call to action, as wide as it: "Anuncio · max" is twice
  // "Ad · max", and a narrow phone leaves no room beside the button.
  t.action = action(strip, {0.68f, 0.12f}, {0.985f, 0.78f}, 40, 30);
  pf::GameObject& small = part(strip, "SmallPrint", {0.68f, 0.79f}, {0.985f, 0.99f});
  words(small, 20, {0.7f, 0.74f, 0.85f, 1.0f}).align = pf::UITextAlign::Right;
  t.smallPrint = small.ref();
  return t;
}

Texts buildCard(pf::GameObject& card) {
  Texts t;
  picture(card, "UI/Panel", 90.0f);
  picture(part(card, "Icon", {0.25f, 0.45f}, {0.75f, 0.92f}), "UI/Chest");
  pf::GameObject& title = part(card, "Title", {0.06f, 0.33f}, {0.94f, 0.46f});
  words(title, 96, kOrange, true);
  t.title = title.ref();
  pf::GameObject& tagline = part(card, "Tagline", {0.06f, 0.24f}, {0.94f, 0.33f});
  words(tagline, 48, kInk);
  t.tagline = tagline.ref();
  t.action = action(card, {0.18f, 0.06f}, {0.82f, 0.21f}, 72, 60);
  // The print ends at 5% of the card's height, just under the button, which starts at 6%.
  pf::GameObject& small = part(card, "SmallPrint", {0.5f, 0.0f}, {0.98f, 0.05f});
  words(small, 26, {0.45f, 0.4f, 0.35f, 1.0f}).align = pf::UITextAlign::Right;
  t.smallPrint = small.ref();
  return t;
}

Texts buildNative(pf::GameObject& box) {
  Texts t;
  picture(box, "UI/Panel", 50.0f);
  // The icon keeps the picture's shape whatever the rectangle's.
  pf::GameObject& icon = part(box, "Icon", {0.14f, 0.5f}, {0.14f, 0.5f});
  // Both anchors are the same point, which alone gives a rectangle of zero size. This replaces the
  // zero sizeDelta set by part(), so the icon measures 200 by 175 however the box is stretched.
  icon.getComponent<pf::UIRect>()->sizeDelta = {200.0f, 175.0f};
  picture(icon, "UI/Chest");
  pf::GameObject& title = part(box, "Title", {0.28f, 0.52f}, {0.7f, 0.9f});
  words(title, 56, kOrange).align = pf::UITextAlign::Left;
  t.title = title.ref();
  pf::GameObject& tagline = part(box, "Tagline", {0.28f, 0.14f}, {0.7f, 0.5f});
  words(tagline, 40, kInk).align = pf::UITextAlign::Left;
  t.tagline = tagline.ref();
  t.action = action(box, {0.72f, 0.3f}, {0.97f, 0.7f}, 44, 36);
  pf::GameObject& small = part(box, "SmallPrint", {0.72f, 0.82f}, {0.97f, 0.98f});
  words(small, 22, {0.45f, 0.4f, 0.35f, 1.0f}).align = pf::UITextAlign::Right;
  t.smallPrint = small.ref();
  return t;
}

// Each text is looked up on its own, so one that has been destroyed is skipped and the others are
// still written. The references must come from a creative in the same scene as root.
void fill(pf::GameObject& root, const Texts& t, const std::string& network) {
  pf::Scene& s = root.scene();
  // The title is the same in every language; the tagline, the action and the ad label come from
  // the language table.
  if (pf::UIText* x = textOf(s, t.title)) x->text = "STAMPEDE";
  if (pf::UIText* x = textOf(s, t.tagline)) x->text = langText(LangKeys::adTagline);
  if (pf::UIText* x = textOf(s, t.action)) x->text = langText(LangKeys::adPlay);
  // The escaped bytes are the UTF-8 form of the middle dot, giving for example "Ad · max".
  if (pf::UIText* x = textOf(s, t.smallPrint)) x->text = langText(LangKeys::adLabel) + " \xC2\xB7 " + network;
}

}  // namespace adcreative
