#pragma once
// Physics layers: a fixed table of 32 named layers (shared by every scene, like
// the project's tag list) and, per world, the matrix of which layer pairs may
// touch. The matrix is authored content: the game's scene set-up switches pairs
// off, everything collides by default.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace pf {

class PhysicsLayers {
public:
  static constexpr int kCount = 32;

  // Index of a named layer, or -1 when no layer has that name (exact,
  // case-sensitive).
  static int layerFromName(std::string_view name);
  // Name of a layer index; empty for an unnamed or out-of-range index.
  static std::string_view layerName(int layer);
  // Bit mask of the named layers (unknown names are skipped), for query layer
  // masks.
  static uint32_t mask(std::initializer_list<std::string_view> names);
  // Names a free slot at start-up (authored content may add layers). False if
  // the index is out of range or the slot already carries another name.
  static bool nameLayer(int layer, std::string_view name);
  // Frees a slot named with nameLayer (content unloaded, a test done with its layer); the
  // layers the engine and the game name at start-up are not to be freed.
  static void unnameLayer(int layer);

  PhysicsLayers(); // every pair collides

  void setCollision(int a, int b, bool collide);
  // By name; logs and changes nothing when a name is unknown.
  void setCollision(std::string_view a, std::string_view b, bool collide);
  bool collides(int a, int b) const {
    return (matrix_[a & 31] >> (b & 31)) & 1u;
  }
  uint32_t collisionMask(int layer) const { return matrix_[layer & 31]; }

private:
  std::array<uint32_t, kCount> matrix_;
};

} // namespace pf
