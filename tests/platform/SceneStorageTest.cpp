// How the scene stores what thousands of crowd members repeat: shared name and tag texts and
// effect settings shared between systems set up alike.
#include "platform/fx/ParticleSystem.h"
#include "platform/resource/Resources.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SharedText.h"
#include "platform/template/ComponentRegistry.h"
#include "platform/template/Instantiate.h"
#include "ResourceTestSupport.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <sstream>
#include <thread>
#include <vector>

namespace {

// Equal texts are told by address alone, which works only if one copy exists per text, whichever
// thread asks first.
TEST(SharedText, EqualTextsShareOneCopyFromEveryThread) {
  const std::string* mine = pf::sharedText("Shared text test: Hips");
  std::vector<const std::string*> theirs(4);
  std::vector<std::thread> threads;
  // The vector has its full size before the threads start, so each writes its own element and
  // nothing is reallocated. The index is captured by value because the loop goes on changing it.
  // Joining the text at run time keeps a shared literal from explaining equal addresses.
  for (size_t i = 0; i < theirs.size(); ++i)
    threads.emplace_back([&theirs, i] { theirs[i] = pf::sharedText(std::string("Shared text test: ") + "Hips"); });
  for (auto& t : threads) t.join();
  for (const std::string* p : theirs) EXPECT_EQ(p, mine);
  EXPECT_EQ(*mine, "Shared text test: Hips");
  EXPECT_NE(pf::sharedText("Shared text test: Head"), mine);
  EXPECT_EQ(pf::sharedText(""), pf::sharedText(std::string()));
}

TEST(SharedText, NamesAndTagsReadWriteAndPrintAsTheirText) {
  pf::Scene scene;
  pf::GameObject& a = scene.createObject("StandardCollider-long-enough-for-the-heap");
  // Put together from two parts, so the name equals a's without coming from the same literal.
  pf::GameObject& b = scene.createObject(std::string("StandardCollider-long-enough-for-") + "the-heap");
  EXPECT_EQ(a.name, b.name);
  EXPECT_EQ(a.name.str(), "StandardCollider-long-enough-for-the-heap");
  // Has to point b at another text; writing into the shared copy would rename a too.
  b.name = "Other";
  EXPECT_EQ(b.name, "Other");
  EXPECT_EQ(a.name, "StandardCollider-long-enough-for-the-heap");  // a's name is its own
  EXPECT_EQ(a.name + "/x", "StandardCollider-long-enough-for-the-heap/x");
  EXPECT_EQ(fmt::format("{}|{}", b.name, b.tag), "Other|Untagged");
  std::ostringstream os;
  os << b.name << ' ' << b.tag;
  EXPECT_EQ(os.str(), "Other Untagged");

  // The tag finds its owner for the scene's index without a pointer of its own.
  b.tag = "NeutralStandardCollider";
  // Copies the text only: a must enter the index as itself, not as a second entry for b.
  a.tag = b.tag;
  ASSERT_EQ(scene.findObjectsWithTag("NeutralStandardCollider").size(), 2u);
  // Slot order decides: a was created first and so comes first, though b got the tag before it.
  EXPECT_EQ(scene.findObjectsWithTag("NeutralStandardCollider")[0], &a);
  b.tag = "Untagged";
  EXPECT_EQ(scene.findObjectsWithTag("NeutralStandardCollider"), std::vector<pf::GameObject*>{&a});
}

// Effects set up alike share one copy of their settings; a change made to one afterwards is
// its own and reaches neither its like nor later instances.
TEST(EffectSettings, SystemsSetUpAlikeShareUntilOneIsChanged) {
  testsupport::TempAssets tmp;
  pf::Resources res{tmp.root()};
  pf::ComponentRegistry reg;
  pf::registerParticleComponents(reg);
  pf::Scene scene;
  // A and B have equal fields; C differs in its rate alone, 4 against 3, which is enough to need
  // settings of its own.
  tmp.write("Fx.json", R"({"name": "Fx", "children": [
      {"name": "A", "components": [{"type": "ParticleSystem", "fields": {"rateOverTime": 3, "material": "Spark"}}]},
      {"name": "B", "components": [{"type": "ParticleSystem", "fields": {"rateOverTime": 3, "material": "Spark"}}]},
      {"name": "C", "components": [{"type": "ParticleSystem", "fields": {"rateOverTime": 4, "material": "Spark"}}]}]})");
  pf::InstantiateOptions o;
  // The options hold plain pointers, so res and reg must outlive each call to make().
  o.resources = &res;
  o.registry = &reg;
  auto make = [&] { return pf::instantiate(scene, "Fx", o); };
  auto fx = [](pf::GameObject* root, const char* name) { return root->find(name)->getComponent<pf::ParticleSystem>(); };
  pf::GameObject* first = make();
  pf::GameObject* second = make();
  ASSERT_TRUE(first && second);
  pf::ParticleSystem* a = fx(first, "A");
  EXPECT_EQ(a->settings().rateOverTime, 3.0f);
  EXPECT_EQ(a->settings().material, "Spark");
  // Addresses again: sharing holds within one instance and, in the next line, between two
  // instances of the template.
  EXPECT_EQ(&a->settings(), &fx(first, "B")->settings());
  EXPECT_EQ(&a->settings(), &fx(second, "A")->settings());
  EXPECT_NE(&a->settings(), &fx(first, "C")->settings());
  EXPECT_EQ(fx(first, "C")->settings().rateOverTime, 4.0f);

  // edit() has to give this system its own copy before the write; otherwise B, which shares the
  // settings, would read 9 as well.
  a->edit().rateOverTime = 9.0f;
  EXPECT_EQ(a->settings().rateOverTime, 9.0f);
  EXPECT_EQ(fx(first, "B")->settings().rateOverTime, 3.0f);
  // Made after the edit, to show that neither the template nor the copy new instances share took
  // the 9.
  pf::GameObject* third = make();
  ASSERT_TRUE(third);
  EXPECT_EQ(fx(third, "A")->settings().rateOverTime, 3.0f);
  EXPECT_EQ(&fx(third, "A")->settings(), &fx(first, "B")->settings());
}

}  // namespace
