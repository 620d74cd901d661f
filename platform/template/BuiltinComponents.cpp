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

// Simple values are bound by member pointer. The custom readers are for JSON that must be parsed,
// looked up or passed to a setter before it can reach the component.
void registerRender(ComponentRegistry& registry) {
  registry.add<MeshRenderer>("MeshRenderer")
      .custom("mesh",
              [](MeshRenderer& r, const nlohmann::json& v, FieldContext&, std::string& error) {
                // The is_string test must stay first: get_ref throws on a value of another type.
                // When the kind is refused, the message lists the accepted names.
                if (v.is_string() && parseMeshKind(v.get_ref<const std::string&>(), r.mesh)) return true;
                error = "expected a mesh kind: Box, Sphere, Capsule, Cylinder, Cone, Plane, Quad or Named";
                return false;
              })
      .field("meshName", &MeshRenderer::meshName)
      .field("size", &MeshRenderer::size)
      .field("offset", &MeshRenderer::offset)
      .custom("material",
              [](MeshRenderer& r, const nlohmann::json& v, FieldContext& ctx, std::string& error) {
                // A wrong type and an empty name share one refusal, and both leave r.material as
                // it was, unlike an unknown name further down.
                if (!v.is_string() || v.get_ref<const std::string&>().empty()) {
                  error = "expected a shared material name";
                  return false;
                }
                const std::string& name = v.get_ref<const std::string&>();
                // Runs before the lookup so that materials defined by the content can be found by
                // name.
                ensureContentMaterials(ctx.resources());
                if (Material* m = MaterialLibrary::global().find(name)) {
                  r.material = m;  // what setSharedMaterial would pick, without a second lookup
                  return true;
                }
                error = "material '" + name + "' is not defined in Materials/Materials";
                // The fallback is assigned even though the reader reports failure, so r.material
                // points at a real material after an unknown name.
                r.material = &MaterialLibrary::missing();  // drawn white rather than not at all
                return false;
              })
      .custom("color",
              [](MeshRenderer& r, const nlohmann::json& v, FieldContext&, std::string& error) {
                glm::vec4 c;
                // c has no value until readColour succeeds, so a failure has to return before
                // setColor uses it.
                if (!readColour(v, c, error)) return false;
                r.setColor(c);
                return true;
              })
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

// Declared here by hand, so a definition whose parameters change shows up as a link error rather
// than at the call below.
void registerPhysicsComponents(ComponentRegistry& registry);  // BuiltinPhysics.cpp
void registerUiComponents(ComponentRegistry& registry);       // BuiltinUi.cpp

// Works only on the registry it is given. It runs while componentRegistry() is still building its
// static, so calling that function from any of these helpers would re-enter the unfinished
// initialisation. A new group of components needs its call added here.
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
