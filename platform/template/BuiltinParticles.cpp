// Template fields of the particle effect component.
#include "platform/fx/ParticleSystem.h"
#include "platform/template/ComponentRegistry.h"

#include <algorithm>

namespace pf {

namespace {

using nlohmann::json;

// A number, or [min, max] for a random pick per particle.
bool readMinMax(const json& v, MinMaxFloat& out, std::string& error) {
  if (v.is_number()) {
    out = MinMaxFloat(v.get<float>());
    return true;
  }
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
  if (v.is_array() && v.size() == 2 && !v[0].is_number()) {
    if (!readColour(v[0], a, error) || !readColour(v[1], b, error)) return false;
    out = MinMaxColor(a, b);
    return true;
  }
  if (!readColour(v, a, error)) return false;
  out = MinMaxColor(a);
  return true;
}

bool readBursts(const json& v, std::vector<ParticleBurst>& out, std::string& error) {
  if (!v.is_array()) {
    error = "expected an array of bursts";
    return false;
  }
  std::vector<ParticleBurst> bursts;
  for (size_t i = 0; i < v.size(); ++i) {
    const json& b = v[i];
    ParticleBurst burst;
    bool ok = b.is_object() && b.contains("count") && b["count"].is_number_integer();
    if (ok) {
      burst.count = b["count"].get<int>();
      burst.timeSec = b.value("time", 0.0f);
      burst.cycles = b.value("cycles", 1);
      burst.intervalSec = b.value("interval", 0.0f);
    }
    if (!ok || burst.count < 0 || burst.cycles < 1) {
      error = "[" + std::to_string(i) + "]: expected {\"count\": n, \"time\", \"cycles\", \"interval\"}";
      return false;
    }
    bursts.push_back(burst);
  }
  out = std::move(bursts);
  return true;
}

template <typename E, size_t N>
bool readNamed(const json& v, E& out, const std::pair<const char*, E> (&names)[N], std::string& error) {
  if (v.is_string())
    for (auto& [name, value] : names)
      if (v.get<std::string>() == name) {
        out = value;
        return true;
      }
  error = "expected one of";
  for (auto& [name, value] : names) error += std::string(" ") + name;
  return false;
}

}  // namespace

void registerParticleComponents(ComponentRegistry& registry) {
  using PS = ParticleSystem;
  using Set = ParticleSettings;
  // Every field writes the system's own settings (shared with its like once it wakes).
  auto plain = []<typename F>(F Set::*m) {
    return [m](PS& p, const json& v, FieldContext& ctx, std::string& e) { return FieldCodec<F>::read(v, p.edit().*m, ctx, e); };
  };
  auto minMax = [](MinMaxFloat Set::*m) {
    return [m](PS& p, const json& v, FieldContext&, std::string& e) { return readMinMax(v, p.edit().*m, e); };
  };
  registry.add<PS>("ParticleSystem")
      .custom("durationSec", plain(&Set::durationSec))
      .custom("looping", plain(&Set::looping))
      .custom("playOnAwake", plain(&Set::playOnAwake))
      .custom("startLifetime", minMax(&Set::startLifetime))
      .custom("startSpeed", minMax(&Set::startSpeed))
      .custom("startSize", minMax(&Set::startSize))
      .custom("startRotation", minMax(&Set::startRotation))
      .custom("angularVelocity", minMax(&Set::angularVelocity))
      .custom("startColor",
              [](PS& p, const json& v, FieldContext&, std::string& e) { return readMinMaxColor(v, p.edit().startColor, e); })
      .custom("gravityModifier", plain(&Set::gravityModifier))
      .custom("simulationSpace",
              [](PS& p, const json& v, FieldContext&, std::string& e) {
                static const std::pair<const char*, SimulationSpace> names[] = {{"Local", SimulationSpace::Local},
                                                                                 {"World", SimulationSpace::World}};
                return readNamed(v, p.edit().simulationSpace, names, e);
              })
      .custom("scalingMode",
              [](PS& p, const json& v, FieldContext&, std::string& e) {
                static const std::pair<const char*, ScalingMode> names[] = {
                    {"Hierarchy", ScalingMode::Hierarchy}, {"Local", ScalingMode::Local}, {"Shape", ScalingMode::Shape}};
                return readNamed(v, p.edit().scalingMode, names, e);
              })
      .custom("useUnscaledTime", plain(&Set::useUnscaledTime))
      .custom("maxParticles", plain(&Set::maxParticles))
      .custom("endSizeFactor", plain(&Set::endSizeFactor))
      .custom("endAlphaFactor", plain(&Set::endAlphaFactor))
      .custom("rateOverTime", plain(&Set::rateOverTime))
      .custom("bursts", [](PS& p, const json& v, FieldContext&, std::string& e) { return readBursts(v, p.edit().bursts, e); })
      .custom("shape",
              [](PS& p, const json& v, FieldContext&, std::string& e) {
                static const std::pair<const char*, EmitterShape> names[] = {
                    {"Sphere", EmitterShape::Sphere}, {"Cone", EmitterShape::Cone}, {"Box", EmitterShape::Box}};
                return readNamed(v, p.edit().shape, names, e);
              })
      .custom("radius", plain(&Set::radius))
      .custom("coneAngleDeg", plain(&Set::coneAngleDeg))
      .custom("boxSize", plain(&Set::boxSize))
      .custom("material", plain(&Set::material))
      .custom("randomSeed", [](PS& p, const json& v, FieldContext&, std::string& e) {
        if (!v.is_number_unsigned()) {
          e = "expected a whole number of 0 or more";
          return false;
        }
        p.edit().randomSeed = v.get<uint32_t>();
        return true;
      })
      .custom("manualSimulation", plain(&Set::manualSimulation))
      .custom("textureSheet", [](PS& p, const json& v, FieldContext&, std::string& e) {
        // {"tilesX": 4, "tilesY": 2, "mode": "WholeSheet" | "SingleRow", "rowIndex", "cycleCount"}
        if (!v.is_object() || !v.value("tilesX", 0) || !v.value("tilesY", 0)) {
          e = "expected {\"tilesX\": n, \"tilesY\": n, \"mode\", \"rowIndex\", \"cycleCount\"}";
          return false;
        }
        const std::string mode = v.value("mode", std::string("WholeSheet"));
        if (mode != "WholeSheet" && mode != "SingleRow") {
          e = "mode: expected WholeSheet or SingleRow";
          return false;
        }
        p.edit().textureSheet = {.enabled = true,
                          .tilesX = std::max(1, v.value("tilesX", 1)),
                          .tilesY = std::max(1, v.value("tilesY", 1)),
                          .mode = mode == "SingleRow" ? TextureSheet::Mode::SingleRow : TextureSheet::Mode::WholeSheet,
                          .rowIndex = v.value("rowIndex", 0),
                          .cycleCount = v.value("cycleCount", 1.0f)};
        return true;
      });
}

}  // namespace pf
