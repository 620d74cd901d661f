/*
 * Keeps one table of layer names for the whole program and, in each PhysicsLayers object, a bit
 * matrix of the layers that may touch. The functions that take names turn them into indexes
 * through layerFromName and then work on bits. Renaming a slot therefore changes later lookups,
 * while matrix rows already set keep their bits.
 */
#include "platform/physics/PhysicsLayers.h"

#include "platform/core/Log.h"

namespace pf {

namespace {
// The engine's built-in layers keep their usual slots; the game's layers start
// at 8.
std::array<std::string, PhysicsLayers::kCount> &names() {
  static std::array<std::string, PhysicsLayers::kCount> table = [] {
    std::array<std::string, PhysicsLayers::kCount> t;
    t[0] = "Default";
    t[1] = "TransparentFX";
    t[2] = "Ignore Raycast";
    t[4] = "Water";
    t[5] = "UI";
    t[8] = "Neutral Character";
    t[9] = "Ally Character";
    t[10] = "Obstacle";
    t[11] = "Enemy";
    t[12] = "Boss";
    t[13] = "Terrain";
    t[14] = "Pickup";
    t[15] = "Ragdoll";
    return t;
  }();
  return table;
}
} // namespace

int PhysicsLayers::layerFromName(std::string_view name) {
  if (name.empty())
    return -1;
  const auto &t = names();
  for (int i = 0; i < kCount; ++i)
    if (t[static_cast<size_t>(i)] == name)
      return i;
  return -1;
}

std::string_view PhysicsLayers::layerName(int layer) {
  if (layer < 0 || layer >= kCount)
    return {};
  return names()[static_cast<size_t>(layer)];
}

// Enemy at 11 and Boss at 12 give 0x1800. A list without a known name gives 0, a mask that matches
// no layer.
uint32_t PhysicsLayers::mask(std::initializer_list<std::string_view> list) {
  uint32_t m = 0;
  for (auto n : list)
    if (int i = layerFromName(n); i >= 0)
      m |= 1u << i;
  return m;
}

bool PhysicsLayers::nameLayer(int layer, std::string_view name) {
  if (layer < 0 || layer >= kCount || name.empty())
    return false;
  auto &slot = names()[static_cast<size_t>(layer)];
  if (!slot.empty() && slot != name)
    return false;
  // A name may hold one slot only; with two, layerFromName would return the lower index and hide
  // the other.
  if (int existing = layerFromName(name); existing >= 0 && existing != layer)
    return false;
  slot = std::string(name);
  return true;
}

void PhysicsLayers::unnameLayer(int layer) {
  if (layer < 0 || layer >= kCount)
    return;
  names()[static_cast<size_t>(layer)].clear();
}

PhysicsLayers::PhysicsLayers() { matrix_.fill(~0u); }

void PhysicsLayers::setCollision(int a, int b, bool collide) {
  if (a < 0 || a >= kCount || b < 0 || b >= kCount) {
    log::warn("physics: layer pair ({}, {}) out of range", a, b);
    return;
  }
  // Both rows are written so that the matrix stays symmetric: switching 11 and 12 off clears bit
  // 12 in row 11 and bit 11 in row 12.
  const uint32_t ma = 1u << a, mb = 1u << b;
  if (collide) {
    matrix_[static_cast<size_t>(a)] |= mb;
    matrix_[static_cast<size_t>(b)] |= ma;
  } else {
    matrix_[static_cast<size_t>(a)] &= ~mb;
    matrix_[static_cast<size_t>(b)] &= ~ma;
  }
}

void PhysicsLayers::setCollision(std::string_view a, std::string_view b,
                                 bool collide) {
  const int ia = layerFromName(a), ib = layerFromName(b);
  if (ia < 0 || ib < 0) {
    log::warn("physics: unknown layer in pair '{}' / '{}'", a, b);
    return;
  }
  setCollision(ia, ib, collide);
}

} // namespace pf
