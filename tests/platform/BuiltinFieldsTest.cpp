// The platform's own components read from templates: what each field sets, on every build of
// the same template (the values are read once and copied), and what a bad value leaves.
#include "platform/fx/ParticleSystem.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/resource/Resources.h"
#include "platform/template/ComponentRegistry.h"
#include "platform/template/Instantiate.h"
#include "ResourceTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Members are built in declaration order, and res is made from tmp.root(), so tmp must stay above
// it. Scene and resources last for a whole test, which puts repeated builds of one template on the
// same pair.
struct BuiltinFields : ::testing::Test {
  testsupport::TempAssets tmp;
  pf::Resources res{tmp.root()};
  pf::Scene scene;
  pf::TemplateReport report;

  // Clears the report before each build, so the errors a test counts come from that build alone,
  // and passes the fixture's own resources and report through the options.
  pf::GameObject* build(const std::string& path) {
    report = {};
    pf::InstantiateOptions o;
    o.resources = &res;
    o.report = &report;
    return pf::instantiate(scene, path, o);
  }
};

TEST_F(BuiltinFields, ParticleValuesReachEveryBuild) {
  tmp.write("Fx/Sparks.json", R"({"name": "Sparks", "components": [{"type": "ParticleSystem", "fields": {
    "startLifetime": [0.5, 1.5], "startSpeed": 3, "startColor": ["#FF0000", "#0000FF"],
    "simulationSpace": "World", "scalingMode": "Shape", "shape": "Cone", "randomSeed": 7,
    "bursts": [{"count": 12}, {"count": 3, "time": 0.5, "cycles": 2, "interval": 0.2}],
    "textureSheet": {"tilesX": 4, "tilesY": 2, "mode": "SingleRow", "rowIndex": 1}}}]})");
  // The second pass is the one that shows whether the first left the stored values intact, since
  // the file is written once and the first object is altered at the end of its pass.
  for (int n = 0; n < 2; ++n) {
    pf::GameObject* root = build("Fx/Sparks");
    ASSERT_NE(root, nullptr);
    // The streamed message is evaluated only when the check fails, so front() is not called on the
    // empty list of a good build.
    EXPECT_TRUE(report.ok()) << report.errors.front();
    auto* ps = root->getComponent<pf::ParticleSystem>();
    ASSERT_NE(ps, nullptr);
    EXPECT_FLOAT_EQ(ps->settings().startLifetime.min, 0.5f) << "build " << n;
    EXPECT_FLOAT_EQ(ps->settings().startLifetime.max, 1.5f);
    // A single number fills both ends of the range: 3 gives min 3 and max 3, where the pair for
    // startLifetime gives 0.5 and 1.5.
    EXPECT_FLOAT_EQ(ps->settings().startSpeed.min, 3.0f);
    EXPECT_FLOAT_EQ(ps->settings().startSpeed.max, 3.0f);
    EXPECT_EQ(ps->settings().startColor.min, glm::vec4(1, 0, 0, 1));
    EXPECT_EQ(ps->settings().startColor.max, glm::vec4(0, 0, 1, 1));
    EXPECT_EQ(ps->settings().simulationSpace, pf::SimulationSpace::World);
    EXPECT_EQ(ps->settings().scalingMode, pf::ScalingMode::Shape);
    EXPECT_EQ(ps->settings().shape, pf::EmitterShape::Cone);
    EXPECT_EQ(ps->settings().randomSeed, 7u);
    // This has to stop the test on a mismatch, because the lines below index bursts[1].
    ASSERT_EQ(ps->settings().bursts.size(), 2u) << "build " << n;
    EXPECT_EQ(ps->settings().bursts[1].count, 3);
    EXPECT_EQ(ps->settings().bursts[1].cycles, 2);
    EXPECT_FLOAT_EQ(ps->settings().bursts[1].intervalSec, 0.2f);
    // The template has no "enabled" key; giving a textureSheet object at all is what turns it on.
    EXPECT_TRUE(ps->settings().textureSheet.enabled);
    EXPECT_EQ(ps->settings().textureSheet.tilesX, 4);
    EXPECT_EQ(ps->settings().textureSheet.mode, pf::TextureSheet::Mode::SingleRow);
    EXPECT_EQ(ps->settings().textureSheet.rowIndex, 1);
    ps->edit().bursts.clear();  // the next build still gets the template's
  }
}

// A value that does not read is reported on every build and leaves the default (a material that
// is not defined leaves the stand-in that is drawn white).
TEST_F(BuiltinFields, BadValuesAreReportedOnEveryBuildAndKeepTheirDefaults) {
  struct Case {
    const char* component;
    const char* fields;
    const char* error;
  };
  // Each row holds one bad value, because the loop expects exactly one error per build. The text
  // is matched as a part of the message, and "[0]" in the bursts row is the index of the bad
  // entry.
  const Case cases[] = {
      {"ParticleSystem", R"({"startSize": [1, "x"]})", "ParticleSystem.startSize: expected a number or [min, max]"},
      {"ParticleSystem", R"({"shape": "Star"})", "ParticleSystem.shape: expected one of Sphere Cone Box"},
      {"ParticleSystem", R"({"bursts": [{"count": -1}]})", "ParticleSystem.bursts: [0]: expected"},
      {"ParticleSystem", R"({"randomSeed": -3})", "ParticleSystem.randomSeed: expected a whole number"},
      {"MeshRenderer", R"({"mesh": "Torus"})", "MeshRenderer.mesh: expected a mesh kind"},
      {"MeshRenderer", R"({"color": "#12"})", "MeshRenderer.color: expected a colour"},
      {"MeshRenderer", R"({"material": "Builtin Fields Test Nothing"})",
       "material 'Builtin Fields Test Nothing' is not defined"},
  };
  int i = 0;
  for (const Case& c : cases) {
    // Every case gets its own name, Bad0, Bad1 and so on, so no row can be served values already
    // read for an earlier one.
    const std::string name = "Bad" + std::to_string(i++);
    // Splices the row into a whole template; the first becomes {"name": "X", "components":
    // [{"type": "ParticleSystem", "fields": {"startSize": [1, "x"]}}]}.
    tmp.write(name + ".json", std::string(R"({"name": "X", "components": [{"type": ")") + c.component +
                                  R"(", "fields": )" + c.fields + "}]}");
    for (int n = 0; n < 2; ++n) {
      pf::GameObject* root = build(name);
      ASSERT_NE(root, nullptr);
      // The report starts empty on each build, so an error told only at the first reading would
      // show up here as 0 on build 1. Stopping on a mismatch also protects errors[0] below.
      ASSERT_EQ(report.errors.size(), 1u) << c.fields << " build " << n;
      EXPECT_NE(report.errors[0].find(c.error), std::string::npos) << report.errors[0];
      // An object carries just the component its row names, so one of these two blocks is skipped
      // on each build.
      if (auto* ps = root->getComponent<pf::ParticleSystem>()) {
        const pf::ParticleSystem fresh;
        EXPECT_EQ(ps->settings().startSize.max, fresh.settings().startSize.max);
        EXPECT_EQ(ps->settings().shape, fresh.settings().shape);
        EXPECT_TRUE(ps->settings().bursts.empty());
        EXPECT_EQ(ps->settings().randomSeed, fresh.settings().randomSeed);
      }
      if (auto* r = root->getComponent<pf::MeshRenderer>()) {
        EXPECT_EQ(r->mesh, pf::MeshRenderer().mesh);
        EXPECT_EQ(r->color(), glm::vec4(1.0f)) << c.fields;
        if (std::string(c.fields).find("material") != std::string::npos)
          EXPECT_EQ(r->material, &pf::MaterialLibrary::missing());
        else
          EXPECT_EQ(r->material, nullptr);
      }
    }
  }
}

TEST_F(BuiltinFields, MeshKindAndColourReachEveryBuild) {
  tmp.write("Box.json", R"({"name": "Box", "components": [{"type": "MeshRenderer", "fields": {
    "mesh": "Capsule", "size": [1, 2, 3], "color": "#00FF00"}}]})");
  for (int n = 0; n < 2; ++n) {
    pf::GameObject* root = build("Box");
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(report.ok());
    auto* r = root->getComponent<pf::MeshRenderer>();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->mesh, pf::MeshKind::Capsule) << "build " << n;
    EXPECT_EQ(r->size, glm::vec3(1, 2, 3));
    EXPECT_EQ(r->color(), glm::vec4(0, 1, 0, 1));
    // Recolours this object only; if instances shared the value, build 1 would come out grey
    // instead of green.
    r->setColor(glm::vec4(0.5f));
  }
}

}  // namespace
