#pragma once
// What the UI layer draws this frame, in screen pixels with the origin bottom-left, back to
// front. Built from the scene's widgets by buildUiDrawList (UiLayout.h) or by hand; the backend only
// turns these into quads.
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <limits>
#include <string>
#include <vector>

namespace pf {

enum class TextAlign { Left, Center, Right };
enum class TextVertical { Top, Middle, Bottom };

struct UiMeshVertex {
  glm::vec2 position{0.0f};  // screen pixels
  glm::vec4 color{1.0f};     // alpha already multiplied by canvas groups
  glm::vec2 uv{0.0f};        // v = 0 at the bottom of the picture
};

struct UiElement {
  enum class Kind { Rect, Sprite, Text, Mesh } kind = Kind::Rect;
  glm::vec2 min{0.0f};  // rectangle, pixels, bottom-left origin
  glm::vec2 max{0.0f};
  glm::vec4 color{1.0f};  // tint, alpha already multiplied by canvas groups
  float fill = 1.0f;      // horizontal fill from the left edge (images)
  std::string sprite;     // Sprite, Mesh: resource path (Mesh: empty = untextured)
  std::string text;       // Text: UTF-8
  float fontPx = 16.0f;   // Text: pixel size
  TextAlign align = TextAlign::Left;
  TextVertical vertical = TextVertical::Middle;
  bool shadow = false;       // Text: dark copy offset down-right
  bool shrinkToFit = false;  // Text: a smaller size when the text is wider or taller than the box
  // Sprite: nine-slice when border > 0: corners of `border` screen pixels show the picture's
  // outer `uvBorder` fraction unscaled; the edges and the middle stretch (rounded buttons).
  float border = 0.0f;
  float uvBorder = 0.0f;
  // Nothing is drawn outside the clip rectangle (masks); unbounded unless a mask is above.
  glm::vec2 clipMin{-std::numeric_limits<float>::max()};
  glm::vec2 clipMax{std::numeric_limits<float>::max()};
  std::vector<UiMeshVertex> mesh;  // Mesh: quads, four corners each
  bool isClipped() const { return clipMin.x > -1e30f || clipMax.x < 1e30f; }
};

using UiDrawList = std::vector<UiElement>;

}  // namespace pf
