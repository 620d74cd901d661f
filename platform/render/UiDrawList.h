#pragma once
// What the UI layer draws this frame, in screen pixels with the origin bottom-left, back to
// front. Built from the scene's widgets by buildUiDrawList (UiLayout.h) or by hand; the backend only
// turns these into quads.
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <string>
#include <vector>

namespace pf {

enum class TextAlign { Left, Center, Right };
enum class TextVertical { Top, Middle, Bottom };

struct UiElement {
  enum class Kind { Rect, Sprite, Text } kind = Kind::Rect;
  glm::vec2 min{0.0f};  // rectangle, pixels, bottom-left origin
  glm::vec2 max{0.0f};
  glm::vec4 color{1.0f};  // tint, alpha already multiplied by canvas groups
  float fill = 1.0f;      // horizontal fill from the left edge (images)
  std::string sprite;     // Sprite: resource path
  std::string text;       // Text: UTF-8
  float fontPx = 16.0f;   // Text: pixel size
  TextAlign align = TextAlign::Left;
  TextVertical vertical = TextVertical::Middle;
  bool shadow = false;    // Text: dark copy offset down-right
};

using UiDrawList = std::vector<UiElement>;

}  // namespace pf
