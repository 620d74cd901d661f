/*
 * Registers Animator with the template registry, so a template can set its controller path, speed,
 * update mode and pose switch. Two fields need parsers of their own, which reject a bad value by
 * filling error and returning false, leaving the member unchanged.
 */
#include "platform/anim/Animator.h"
#include "platform/template/ComponentRegistry.h"

namespace pf {

void registerAnimationComponents(ComponentRegistry& registry) {
  registry.add<Animator>("Animator")
      .custom("controller",
              [](Animator& a, const nlohmann::json& v, FieldContext&, std::string& error) {
                // The type test comes first because get<std::string>() throws on a value that is
                // not a string.
                if (!v.is_string() || v.get<std::string>().empty()) {
                  error = "expected a controller resource path";
                  return false;
                }
                a.controllerPath = v.get<std::string>();  // loaded when the animator wakes
                return true;
              })
      .field("speed", &Animator::speed)
      .custom("updateMode",
              [](Animator& a, const nlohmann::json& v, FieldContext&, std::string& error) {
                if (v == "Normal") a.updateMode = AnimatorUpdateMode::Normal;
                else if (v == "Unscaled") a.updateMode = AnimatorUpdateMode::Unscaled;
                else {
                  error = "expected Normal or Unscaled";
                  return false;
                }
                return true;
              })
      .field("applyPose", &Animator::applyPose);
}

}  // namespace pf
