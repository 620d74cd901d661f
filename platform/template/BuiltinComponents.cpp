// Declares the platform's own components (colliders, mesh renderers, animator, particles,
// audio, screen widgets) to the template registry, each with its serialisable fields.
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/camera/CameraRig.h"
#include "platform/fx/ParticleSystem.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Text3D.h"
#include "platform/scene/AutoDestroy.h"
#include "platform/template/ComponentRegistry.h"
#include "platform/template/MaterialFile.h"

namespace pf {

namespace {

// Fields come in three forms: .field binds a member directly, .value pairs a parser that yields a
// typed value with a setter that stores it, and .custom handles the JSON and the component
// together.
void registerRender(ComponentRegistry& registry) {
  registry.add<MeshRenderer>("MeshRenderer")
      .value<MeshKind>(
          "mesh",
          [](const nlohmann::json& v, Resources&, MeshKind& out, std::string& error) {
            // The is_string test has to come first, because get_ref throws on a JSON value of
            // another type. A name parseMeshKind refuses falls through to the same error as a
            // non-string.
            if (v.is_string() && parseMeshKind(v.get_ref<const std::string&>(), out)) return true;
            error = "expected a mesh kind: Box, Sphere, Capsule, Cylinder, Cone, Plane, Quad or Named";
            return false;
          },
          [](MeshRenderer& r, const MeshKind& mesh) { r.mesh = mesh; })
      .field("meshName", &MeshRenderer::meshName)
      .field("size", &MeshRenderer::size)
      .field("offset", &MeshRenderer::offset)
      .custom(
          "material",
          [](MeshRenderer& r, const nlohmann::json& v, FieldContext& ctx, std::string& error) {
            // An empty name is refused here, so it gets this message and not the "not defined" one
            // below.
            if (!v.is_string() || v.get_ref<const std::string&>().empty()) {
              error = "expected a shared material name";
              return false;
            }
            const std::string& name = v.get_ref<const std::string&>();
            // Must run before the lookup: find() is asked only once the content's materials have
            // been ensured.
            ensureContentMaterials(ctx.resources());
            if (Material* m = MaterialLibrary::global().find(name)) {
              r.material = m;  // what setSharedMaterial would pick, without a second lookup
              return true;
            }
            error = "material '" + name + "' is not defined in Materials/Materials";
            // The one failure that still changes the component: the error is reported through the
            // false return, yet r.material is set.
            r.material = &MaterialLibrary::missing();  // drawn white rather than not at all
            return false;
          },
          // The library never removes a material (a redefinition keeps its address), so one
          // found once stays the one every instance should point at.
          [](const nlohmann::json& v, Resources& res) -> std::function<void(MeshRenderer&)> {
            // Prepares the assignment once, with the same checks as the reader above but no error
            // text. An empty function means nothing could be bound ahead; the message and the
            // white fallback exist only in that reader.
            if (!v.is_string() || v.get_ref<const std::string&>().empty()) return {};
            ensureContentMaterials(res);
            Material* m = MaterialLibrary::global().find(v.get_ref<const std::string&>());
            if (!m) return {};
            // Captures just the material pointer, so the function stays usable after the JSON
            // value is gone.
            return [m](MeshRenderer& r) { r.material = m; };
          })
      .value<glm::vec4>(
          "color",
          [](const nlohmann::json& v, Resources&, glm::vec4& out, std::string& error) {
            // The colour is applied through setColor, not by writing a member as the .field
            // entries do.
            return readColour(v, out, error);
          },
          [](MeshRenderer& r, const glm::vec4& c) { r.setColor(c); })
      .field("castShadow", &MeshRenderer::castShadow)
      .field("shadowRadius", &MeshRenderer::shadowRadius)
      .field("shadowOnly", &MeshRenderer::shadowOnly)
      .field("visible", &MeshRenderer::visible);
  registry.add<Text3D>("Text3D")
      .field("text", &Text3D::text)
      .field("size", &Text3D::size)
      .field("color", &Text3D::color)
      .field("visible", &Text3D::visible);
}

// Nothing here needs its own parser or setter, so each entry is a plain member binding.
void registerSceneAndCamera(ComponentRegistry& registry) {
  registry.add<AutoDestroy>("AutoDestroy").field("delay", &AutoDestroy::delay);
  registry.add<VirtualCamera>("VirtualCamera")
      .field("follow", &VirtualCamera::follow)
      .field("followOffset", &VirtualCamera::followOffset)
      .field("damping", &VirtualCamera::damping)
      .field("lookAt", &VirtualCamera::lookAt)
      .field("fieldOfView", &VirtualCamera::fieldOfView)
      .field("priority", &VirtualCamera::priority);
}

}  // namespace

// Declared by hand because these two are defined in other source files. The signature and the pf
// namespace must match those definitions, or the link fails.
void registerPhysicsComponents(ComponentRegistry& registry);  // BuiltinPhysics.cpp
void registerUiComponents(ComponentRegistry& registry);       // BuiltinUi.cpp

// Passes one registry through each group in turn. A new group of components has to be called from
// here to be part of the built-in set.
void registerBuiltinComponents(ComponentRegistry& registry) {
  registerRender(registry);
  registerPhysicsComponents(registry);
  registerAnimationComponents(registry);
  registerParticleComponents(registry);
  registerAudioComponents(registry);
  registerSceneAndCamera(registry);
  registerUiComponents(registry);
}

}  // namespace pf
