// Scene objects and components come from per-size free lists: a freed one's block serves the
// next of its size, and a component deleted through its base goes back under its own size.
#include "platform/scene/GameObject.h"
#include "platform/scene/ObjectPool.h"
#include "platform/scene/Scene.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <set>

namespace {

struct Small : pf::Component {
  int value = 1;
};
struct Large : pf::Component {
  std::array<char, 600> payload{};
};
struct Huge : pf::Component {
  std::array<char, 4096> payload{};  // past the pooled sizes: the general heap
};

// Under AddressSanitizer the pool hands everything to the heap (so a use after free is caught).
bool pooled() {
  void* a = pf::objectpool::allocate(48);
  pf::objectpool::release(a, 48);
  void* b = pf::objectpool::allocate(48);
  pf::objectpool::release(b, 48);
  return a == b && pf::objectpool::heldBlocks() > 0;
}

TEST(ObjectPool, AComponentFreedThroughItsBaseServesTheNextOfItsOwnSize) {
  if (!pooled()) GTEST_SKIP() << "the pool is off in this build";
  std::unique_ptr<pf::Component> large = std::make_unique<Large>();
  const void* was = large.get();
  const size_t bytes = pf::objectpool::heldBytes();
  large.reset();  // the virtual destructor passes Large's size
  EXPECT_GE(pf::objectpool::heldBytes(), bytes + sizeof(Large));
  // A small one must not land in the large block's list, nor the large one in a small block.
  auto small = std::make_unique<Small>();
  EXPECT_NE(static_cast<const void*>(small.get()), was);
  auto again = std::make_unique<Large>();
  EXPECT_EQ(static_cast<const void*>(again.get()), was);
  again->payload.fill('x');  // the whole block is the object's

  const size_t held = pf::objectpool::heldBlocks();
  std::unique_ptr<pf::Component> huge = std::make_unique<Huge>();
  huge.reset();
  EXPECT_EQ(pf::objectpool::heldBlocks(), held);  // not kept
}

TEST(ObjectPool, ARebuiltTreeReusesTheBlocksOfTheOneItReplaces) {
  if (!pooled()) GTEST_SKIP() << "the pool is off in this build";
  pf::Scene scene;
  auto build = [&] {
    std::set<const void*> blocks;
    pf::GameObject& root = scene.createObject("Track");
    blocks.insert(&root);
    for (int i = 0; i < 50; ++i) {
      pf::GameObject& piece = scene.createObject("Piece", &root);
      blocks.insert(&piece);
      blocks.insert(&piece.addComponent<Small>());
      blocks.insert(&piece.addComponent<Large>());
    }
    return std::pair{&root, blocks};
  };
  auto [first, firstBlocks] = build();
  scene.destroy(*first);
  scene.frame(0.0f);
  auto [second, secondBlocks] = build();
  EXPECT_EQ(firstBlocks, secondBlocks);
  EXPECT_EQ(second->childCount(), 50u);
  EXPECT_EQ(second->child(49)->getComponent<Small>()->value, 1);
}

}  // namespace
