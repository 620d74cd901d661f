// Declares the screen widgets to the template registry, so panels can be authored as
// templates: rectangles, images, texts, buttons, sliders, canvas groups, layout groups, masks.
#include "platform/template/ComponentRegistry.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UICanvas.h"
#include "platform/ui/UICanvasGroup.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UILayoutGroup.h"
#include "platform/ui/UIRect.h"
#include "platform/ui/UIScrollRect.h"
#include "platform/ui/UISlider.h"
#include "platform/ui/UIText.h"

namespace pf {

namespace {

// {"left": l, "right": r, "top": t, "bottom": b}; missing sides stay 0.
template <typename G>
auto paddingReader() {
  // The two layout groups are separate types with their own padding member, so the reader is a
  // template made once for each. It captures nothing and may be kept as long as the registry needs
  // it. Anything but an object is refused, and an empty object is accepted and sets all four sides
  // to 0.
  return [](G& g, const nlohmann::json& v, FieldContext&, std::string& error) {
    if (!v.is_object()) {
      error = "expected {left, right, top, bottom}";
      return false;
    }
    // The braces fill padding by position, so the order left, right, top, bottom must match its
    // declaration. {"left": 8, "top": 4} gives {8, 0, 4, 0}: the other sides become 0 even if the
    // group had other values before.
    g.padding = {v.value("left", 0.0f), v.value("right", 0.0f), v.value("top", 0.0f), v.value("bottom", 0.0f)};
    return true;
  };
}

}  // namespace

// The strings are the names that template files use, so renaming one here breaks the templates
// that mention it, while renaming a C++ member only needs its pointer updated. Most widgets bind
// their members directly; custom readers appear only for fillAmount, which goes through a setter,
// and for padding, which is built from an object.
void registerUiComponents(ComponentRegistry& registry) {
  registry.add<UICanvas>("UICanvas")
      .field("referenceResolution", &UICanvas::referenceResolution)
      .field("screenMatchMode", &UICanvas::screenMatchMode)
      .field("match", &UICanvas::match)
      .field("sortOrder", &UICanvas::sortOrder);
  registry.add<UIRect>("UIRect")
      .field("anchorMin", &UIRect::anchorMin)
      .field("anchorMax", &UIRect::anchorMax)
      .field("pivot", &UIRect::pivot)
      .field("anchoredPosition", &UIRect::anchoredPosition)
      .field("sizeDelta", &UIRect::sizeDelta)
      .field("fitSafeArea", &UIRect::fitSafeArea)
      .field("raycastTarget", &UIRect::raycastTarget);
  registry.add<UIImage>("UIImage")
      .field("sprite", &UIImage::sprite)
      .field("color", &UIImage::color)
      .field("visible", &UIImage::visible)
      .field("sliceFraction", &UIImage::sliceFraction)
      .field("sliceCanvasPx", &UIImage::sliceCanvasPx)
      .custom("fillAmount", [](UIImage& img, const nlohmann::json& v, FieldContext&, std::string& error) {
        // Only the type is tested here. A number such as 0.25 is handed to setFillAmount as it is.
        if (!v.is_number()) {
          error = "expected a number from 0 to 1";
          return false;
        }
        img.setFillAmount(v.get<float>());
        return true;
      });
  registry.add<UIText>("UIText")
      .field("text", &UIText::text)
      .field("fontSize", &UIText::fontSize)
      .field("color", &UIText::color)
      .field("align", &UIText::align)
      .field("vertical", &UIText::vertical)
      .field("visible", &UIText::visible)
      .field("dropShadow", &UIText::dropShadow)
      .field("shrinkToFit", &UIText::shrinkToFit);
  registry.add<UIButton>("UIButton")
      .field("interactable", &UIButton::interactable)
      .field("pressedScale", &UIButton::pressedScale);
  registry.add<UICanvasGroup>("UICanvasGroup")
      .field("alpha", &UICanvasGroup::alpha)
      .field("interactable", &UICanvasGroup::interactable)
      .field("blocksRaycasts", &UICanvasGroup::blocksRaycasts);
  registry.add<UISlider>("UISlider")
      .field("minValue", &UISlider::minValue)
      .field("maxValue", &UISlider::maxValue)
      .field("wholeNumbers", &UISlider::wholeNumbers)
      .field("interactable", &UISlider::interactable)
      .field("fill", &UISlider::fill)
      .field("handle", &UISlider::handle);
  // Both layout groups repeat the shared keys because each type is registered by itself. A field
  // added to one does not appear on the other, so a new common key has to be written in both
  // chains, with paddingReader instantiated for the matching type.
  registry.add<UIHorizontalLayoutGroup>("UIHorizontalLayoutGroup")
      .custom("padding", paddingReader<UIHorizontalLayoutGroup>())
      .field("spacing", &UIHorizontalLayoutGroup::spacing)
      .field("childAlignment", &UIHorizontalLayoutGroup::childAlignment);
  registry.add<UIGridLayoutGroup>("UIGridLayoutGroup")
      .custom("padding", paddingReader<UIGridLayoutGroup>())
      .field("cellSize", &UIGridLayoutGroup::cellSize)
      .field("spacing", &UIGridLayoutGroup::spacing)
      .field("constraintCount", &UIGridLayoutGroup::constraintCount)
      .field("childAlignment", &UIGridLayoutGroup::childAlignment);
  registry.add<UIMask>("UIMask").field("showMaskGraphic", &UIMask::showMaskGraphic);
  registry.add<UIScrollRect>("UIScrollRect")
      .field("content", &UIScrollRect::content)
      .field("horizontal", &UIScrollRect::horizontal)
      .field("vertical", &UIScrollRect::vertical);
}

}  // namespace pf
