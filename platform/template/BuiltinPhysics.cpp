// Template fields of the colliders and the rigid body.
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/template/ComponentRegistry.h"

namespace pf {

namespace {

// Registers C with the fields every collider here shares, then returns the builder so the caller
// can chain its own. The member pointers belong to Collider, which is why one template serves each
// derived type.
template <typename C>
ComponentBuilder<C> collider(ComponentRegistry& registry, const char* name) {
  auto b = registry.add<C>(name);
  b.field("center", &Collider::center).field("isTrigger", &Collider::isTrigger);
  return b;
}

}  // namespace

void registerPhysicsComponents(ComponentRegistry& registry) {
  collider<BoxCollider>(registry, "BoxCollider").field("size", &BoxCollider::size);
  collider<SphereCollider>(registry, "SphereCollider").field("radius", &SphereCollider::radius);
  collider<CapsuleCollider>(registry, "CapsuleCollider")
      .field("radius", &CapsuleCollider::radius)
      .field("height", &CapsuleCollider::height)
      .custom("direction", [](CapsuleCollider& c, const nlohmann::json& v, FieldContext& ctx, std::string& error) {
        // Read into a local so c.direction changes only after both the type and the range have
        // passed. The int codec also takes whole floats: 2.0 gives 2, while 3 is stopped by the
        // range test.
        int d = 1;
        if (!FieldCodec<int>::read(v, d, ctx, error)) return false;
        if (d < 0 || d > 2) {
          error = "expected 0 (x), 1 (y) or 2 (z)";
          return false;
        }
        c.direction = d;
        return true;
      });
  registry.add<Rigidbody>("Rigidbody")
      .field("mass", &Rigidbody::mass)
      .field("drag", &Rigidbody::drag)
      .field("angularDrag", &Rigidbody::angularDrag)
      .field("useGravity", &Rigidbody::useGravity)
      .field("collisionGroup", &Rigidbody::collisionGroup)
      .custom("isKinematic",
              [](Rigidbody& r, const nlohmann::json& v, FieldContext& ctx, std::string& error) {
                // Goes through setKinematic rather than a bound member, so the value is decoded
                // first and the setter is called only when it was a boolean.
                bool k = false;
                if (!FieldCodec<bool>::read(v, k, ctx, error)) return false;
                r.setKinematic(k);
                return true;
              })
      .custom("constraints", [](Rigidbody& r, const nlohmann::json& v, FieldContext& ctx, std::string& error) {
        int c = 0;
        if (!FieldCodec<int>::read(v, c, ctx, error)) return false;
        // The codec yields a signed int, so the cast keeps values from 0 up unchanged.
        r.setConstraints(static_cast<uint32_t>(c));
        return true;
      });
}

}  // namespace pf
