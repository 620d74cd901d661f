// Template fields of the particle effect component.
#include "platform/fx/ParticleSystem.h"
#include "platform/template/ComponentRegistry.h"

#include <algorithm>

namespace pf {

namespace {

using nlohmann::json;

// A number, or [min, max] for a random pick per particle.
bool readMinMax(const json& v, MinMaxFloat& out, std::string& error) {
  // Integers count as numbers too: 2 becomes MinMaxFloat(2.0f), while [1, 3] becomes
  // MinMaxFloat(1.0f, 3.0f).
  if (v.is_number()) {
    out = MinMaxFloat(v.get<float>());
    return true;
  }
  // The size is tested before the elements, since indexing a const JSON array past its end is not
  // checked.
  if (v.is_array() && v.size() == 2 && v[0].is_number() && v[1].is_number()) {
    out = MinMaxFloat(v[0].get<float>(), v[1].get<float>());
    return true;
  }
  error = "expected a number or [min, max]";
  return false;
}

// A colour, or [colour, colour] for a random pick between two.
bool readMinMaxColor(const json& v, MinMaxColor& out, std::string& error) {
  glm::vec4 a, b;
  // A single colour may itself be an array, so the first element decides: [[1,0,0,1], [0,0,1,1]]
  // is a pair, whereas [1, 0, 0, 1] starts with a number and goes to readColour whole.
  if (v.is_array() && v.size() == 2 && !v[0].is_number()) {
    // Both ends are read into locals, so a bad second colour leaves out untouched. The error text
    // is the one readColour gave.
    if (!readColour(v[0], a, error) || !readColour(v[1], b, error)) return false;
    out = MinMaxColor(a, b);
    return true;
  }
  if (!readColour(v, a, error)) return false;
  out = MinMaxColor(a);
  return true;
}

// Reads the whole list or nothing: one bad entry rejects the array. An empty array is valid and
// gives no bursts.
bool readBursts(const json& v, std::vector<ParticleBurst>& out, std::string& error) {
  if (!v.is_array()) {
    error = "expected an array of bursts";
    return false;
  }
  // Collected apart from out, so a failure halfway does not leave a partial list behind.
  std::vector<ParticleBurst> bursts;
  for (size_t i = 0; i < v.size(); ++i) {
    const json& b = v[i];
    ParticleBurst burst;
    // The order of the tests matters: contains() needs to pass before b["count"], because a const
    // JSON object must not be indexed with a missing key. A count of 2.0 is a float and is
    // refused.
    bool ok = b.is_object() && b.contains("count") && b["count"].is_number_integer();
    if (ok) {
      burst.count = b["count"].get<int>();
      // Only count is required. {"count": 20} gives 20 particles at time 0, one cycle, interval 0.
      burst.timeSec = b.value("time", 0.0f);
      burst.cycles = b.value("cycles", 1);
      burst.intervalSec = b.value("interval", 0.0f);
    }
    // A count of 0 is accepted, but there must be at least one cycle.
    if (!ok || burst.count < 0 || burst.cycles < 1) {
      // The index is zero-based, so a fault in the second burst is reported as "[1]: expected
      // ...".
      error = "[" + std::to_string(i) + "]: expected {\"count\": n, \"time\", \"cycles\", \"interval\"}";
      return false;
    }
    bursts.push_back(burst);
  }
  out = std::move(bursts);
  return true;
}

// Looks a name up in a table by exact, case-sensitive match. N is deduced from the array, so a
// table can grow without a count to keep in step.
template <typename E, size_t N>
bool readNamed(const json& v, E& out, const std::pair<const char*, E> (&names)[N], std::string& error) {
  if (v.is_string())
    for (auto& [name, value] : names)
      if (v.get<std::string>() == name) {
        out = value;
        return true;
      }
  // The message is built from the table itself and follows its order: for the simulation spaces it
  // reads "expected one of Local World". Values that are not strings end here too.
  error = "expected one of";
  for (auto& [name, value] : names) error += std::string(" ") + name;
  return false;
}

// A value its type's codec reads (numbers, flags, vectors, names), once per template.
template <typename F>
bool readPlain(const json& v, Resources& res, F& out, std::string& error) {
  // Adapts FieldCodec, which wants a FieldContext, to the parser signature .value takes, which
  // passes only Resources.
  FieldContext ctx(res);
  return FieldCodec<F>::read(v, out, ctx, error);
}

}  // namespace

// Each entry joins a JSON key, a parser that fills a typed value, and a setter made by set() that
// writes it into the settings.
void registerParticleComponents(ComponentRegistry& registry) {
  using PS = ParticleSystem;
  // Every value is read once per template (ComponentBuilder::value) and copied into each effect
  // built from it: a track lays hundreds of effects.
  using MinMaxParse = std::function<bool(const json&, Resources&, MinMaxFloat&, std::string&)>;
  // Drops the unused Resources argument so that readMinMax fits .value; the five number-or-range
  // fields share it.
  const MinMaxParse minMax = [](const json& v, Resources&, MinMaxFloat& out, std::string& e) {
    return readMinMax(v, out, e);
  };
  using Set = ParticleSettings;
  // Every value goes into the effect's own settings (shared with its like once it wakes).
  auto set = []<typename F>(F Set::*m) {
    // F is deduced from the member pointer, and m is captured by copy because the setter outlives
    // this call. set(&Set::radius) yields a setter taking a float, which has to agree with the
    // type given to .value.
    return [m](PS& p, const F& value) { p.edit().*m = value; };
  };
  // These tables are static because the parsers below use them without a capture and run after
  // this function has returned; a plain local array would be gone by then.
  static const std::pair<const char*, SimulationSpace> spaces[] = {{"Local", SimulationSpace::Local},
                                                                  {"World", SimulationSpace::World}};
  static const std::pair<const char*, ScalingMode> scalings[] = {
      {"Hierarchy", ScalingMode::Hierarchy}, {"Local", ScalingMode::Local}, {"Shape", ScalingMode::Shape}};
  static const std::pair<const char*, EmitterShape> shapes[] = {
      {"Sphere", EmitterShape::Sphere}, {"Cone", EmitterShape::Cone}, {"Box", EmitterShape::Box}};
  // Plain types go through readPlain, ranges through minMax, and enums through readNamed with
  // their table. The remaining entries carry a parser of their own.
  registry.add<PS>("ParticleSystem")
      .value<float>("durationSec", readPlain<float>, set(&Set::durationSec))
      .value<bool>("looping", readPlain<bool>, set(&Set::looping))
      .value<bool>("playOnAwake", readPlain<bool>, set(&Set::playOnAwake))
      .value<MinMaxFloat>("startLifetime", minMax, set(&Set::startLifetime))
      .value<MinMaxFloat>("startSpeed", minMax, set(&Set::startSpeed))
      .value<MinMaxFloat>("startSize", minMax, set(&Set::startSize))
      .value<MinMaxFloat>("startRotation", minMax, set(&Set::startRotation))
      .value<MinMaxFloat>("angularVelocity", minMax, set(&Set::angularVelocity))
      .value<MinMaxColor>(
          "startColor",
          [](const json& v, Resources&, MinMaxColor& out, std::string& e) { return readMinMaxColor(v, out, e); },
          set(&Set::startColor))
      .value<float>("gravityModifier", readPlain<float>, set(&Set::gravityModifier))
      .value<SimulationSpace>(
          "simulationSpace",
          [](const json& v, Resources&, SimulationSpace& out, std::string& e) { return readNamed(v, out, spaces, e); },
          set(&Set::simulationSpace))
      .value<ScalingMode>(
          "scalingMode",
          [](const json& v, Resources&, ScalingMode& out, std::string& e) { return readNamed(v, out, scalings, e); },
          set(&Set::scalingMode))
      .value<bool>("useUnscaledTime", readPlain<bool>, set(&Set::useUnscaledTime))
      .value<int>("maxParticles", readPlain<int>, set(&Set::maxParticles))
      .value<float>("endSizeFactor", readPlain<float>, set(&Set::endSizeFactor))
      .value<float>("endAlphaFactor", readPlain<float>, set(&Set::endAlphaFactor))
      .value<float>("rateOverTime", readPlain<float>, set(&Set::rateOverTime))
      .value<std::vector<ParticleBurst>>(
          "bursts",
          [](const json& v, Resources&, std::vector<ParticleBurst>& out, std::string& e) { return readBursts(v, out, e); },
          set(&Set::bursts))
      .value<EmitterShape>(
          "shape",
          [](const json& v, Resources&, EmitterShape& out, std::string& e) { return readNamed(v, out, shapes, e); },
          set(&Set::shape))
      .value<float>("radius", readPlain<float>, set(&Set::radius))
      .value<float>("coneAngleDeg", readPlain<float>, set(&Set::coneAngleDeg))
      .value<glm::vec3>("boxSize", readPlain<glm::vec3>, set(&Set::boxSize))
      .value<std::string>("material", readPlain<std::string>, set(&Set::material))
      .value<uint32_t>(
          "randomSeed",
          [](const json& v, Resources&, uint32_t& out, std::string& e) {
            // The JSON parser stores whole numbers without a minus sign as unsigned, so 7 passes,
            // while -1 (signed) and 7.0 (float) are refused.
            if (!v.is_number_unsigned()) {
              e = "expected a whole number of 0 or more";
              return false;
            }
            out = v.get<uint32_t>();
            return true;
          },
          set(&Set::randomSeed))
      .value<bool>("manualSimulation", readPlain<bool>, set(&Set::manualSimulation))
      .value<TextureSheet>(
          "textureSheet",
          [](const json& v, Resources&, TextureSheet& out, std::string& e) {
            // {"tilesX": 4, "tilesY": 2, "mode": "WholeSheet" | "SingleRow", "rowIndex", "cycleCount"}
            if (!v.is_object() || !v.value("tilesX", 0) || !v.value("tilesY", 0)) {
              // Reached for a non-object, and for a tile count that is missing or 0, since value()
              // then yields 0. The object test comes first because value() throws on other types.
              e = "expected {\"tilesX\": n, \"tilesY\": n, \"mode\", \"rowIndex\", \"cycleCount\"}";
              return false;
            }
            // An absent mode means WholeSheet. Checking the name here lets the conditional below
            // treat everything but SingleRow as WholeSheet.
            const std::string mode = v.value("mode", std::string("WholeSheet"));
            if (mode != "WholeSheet" && mode != "SingleRow") {
              e = "mode: expected WholeSheet or SingleRow";
              return false;
            }
            // Naming a sheet is what enables it. Zero counts were refused above, so max() only
            // acts on negative ones: -3 becomes 1. {"tilesX": 4, "tilesY": 2} gives a 4 by 2
            // WholeSheet with row 0 and one cycle.
            out = {.enabled = true,
                   .tilesX = std::max(1, v.value("tilesX", 1)),
                   .tilesY = std::max(1, v.value("tilesY", 1)),
                   .mode = mode == "SingleRow" ? TextureSheet::Mode::SingleRow : TextureSheet::Mode::WholeSheet,
                   .rowIndex = v.value("rowIndex", 0),
                   .cycleCount = v.value("cycleCount", 1.0f)};
            return true;
          },
          set(&Set::textureSheet));
}

}  // namespace pf
