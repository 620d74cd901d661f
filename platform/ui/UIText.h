#pragma once
// A line of text in its object's rectangle, drawn with the UI font (DejaVu Sans).
#include "platform/scene/Component.h"

#include <glm/vec4.hpp>

#include <string>

namespace pf {

enum class UITextAlign { Left, Center, Right };
enum class UITextVertical { Top, Middle, Bottom };

class UIText : public Component {
public:
  std::string text;
  float fontSize = 40.0f;  // canvas pixels
  glm::vec4 color{1.0f};
  UITextAlign align = UITextAlign::Center;
  UITextVertical vertical = UITextVertical::Middle;
  bool visible = true;
  bool dropShadow = false;  // a soft dark copy under the text, for text over bright scenery
  // Drawn smaller when the text at fontSize is wider (or taller) than its rectangle, so a
  // long translation or a narrow screen never spills out of its button.
  bool shrinkToFit = true;
};

}  // namespace pf
