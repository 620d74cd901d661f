/*
 * Turns a finished run into a file of JSON lines and back, and decides whether a record fits this
 * game and its assets. writeRecord and readRecord are mirror images: the head's keys, the store's
 * type names and the one-letter event codes have to change on both sides together. The event count
 * in the head tells the reader how many lines lie before the end line, so a file cut short is
 * noticed.
 */
#include "app/Replay.h"

#include <fmt/format.h>

#include <algorithm>
#include <fstream>
#include <system_error>

#ifndef STAMPEDE_VERSION
#define STAMPEDE_VERSION "unversioned"
#endif

namespace app {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace {

// Stored in the head and compared by readRecord, which turns away any other number; raise it when
// the layout of the lines changes.
constexpr int kRecordFormat = 1;

const char* kindCode(pf::PointerEvent::Kind k) {
  switch (k) {
    case pf::PointerEvent::Kind::Press: return "p";
    case pf::PointerEvent::Kind::Release: return "r";
    case pf::PointerEvent::Kind::Move: return "m";
  }
  return "m";
}

std::optional<pf::PointerEvent::Kind> kindOf(const std::string& code) {
  if (code == "p") return pf::PointerEvent::Kind::Press;
  if (code == "r") return pf::PointerEvent::Kind::Release;
  if (code == "m") return pf::PointerEvent::Kind::Move;
  return std::nullopt;
}

// The type name travels with the value because JSON has one kind of number, and storeValue needs
// the name to tell an Int from a Float.
Json storeEntry(const std::string& key, const pf::Value& v) {
  Json e = Json::array({key, pf::typeName(pf::typeOf(v))});
  std::visit([&](const auto& x) { e.push_back(x); }, v);
  return e;
}

std::optional<pf::Value> storeValue(const Json& type, const Json& v) {
  if (!type.is_string()) return std::nullopt;
  const std::string t = type.get<std::string>();
  if (t == pf::typeName(pf::ValueType::Int) && v.is_number_integer()) return pf::Value{v.get<int32_t>()};
  // is_number also takes whole numbers, so a Float written as 2 is read as 2.0f, while an Int
  // entry holding 2.5 matches no line here and gives nullopt.
  if (t == pf::typeName(pf::ValueType::Float) && v.is_number()) return pf::Value{static_cast<float>(v.get<double>())};
  if (t == pf::typeName(pf::ValueType::String) && v.is_string()) return pf::Value{v.get<std::string>()};
  return std::nullopt;
}

}  // namespace

const char* gameVersion() { return STAMPEDE_VERSION; }

// Any change to the file order, the constants or the bytes mixed gives unchanged assets another
// fingerprint, and replayRefusal then turns away the records made before.
std::string contentFingerprint(const fs::path& assetsRoot) {
  std::vector<fs::path> files;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(assetsRoot, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec))
    if (it->is_regular_file(ec)) files.push_back(fs::relative(it->path(), assetsRoot, ec));
  // Directory iteration has no fixed order, so without the sort the same assets could hash
  // differently from one machine to the next.
  std::sort(files.begin(), files.end());
  uint64_t h = 1469598103934665603ull;
  const auto mix = [&h](const char* p, size_t n) {
    for (size_t i = 0; i < n; ++i) {
      h ^= static_cast<unsigned char>(p[i]);
      h *= 1099511628211ull;
    }
  };
  std::vector<char> buf(1 << 16);
  for (const fs::path& rel : files) {
    const std::string name = rel.generic_string();
    mix(name.c_str(), name.size() + 1);  // the terminator keeps "ab"+"c" apart from "a"+"bc"
    std::ifstream in(assetsRoot / rel, std::ios::binary);
    // A short last block sets the fail state but still has a count, so the second test lets it in:
    // 70000 bytes come as 65536 and then 4464, and the next read counts 0 and ends the loop.
    while (in.read(buf.data(), static_cast<std::streamsize>(buf.size())) || in.gcount() > 0)
      mix(buf.data(), static_cast<size_t>(in.gcount()));
  }
  return fmt::format("{:016x}", h);
}

std::string writeRecord(const fs::path& file, const RunRecord& r) {
  Json head;
  head["stampede_record"] = kRecordFormat;
  head["version"] = r.version;
  head["content"] = r.content;
  head["mode"] = r.mode;
  head["options"] = r.options;
  head["clock_start_ms"] = r.clockStartMs;
  head["screen"] = {r.screenWidth, r.screenHeight};
  Json store = Json::array();
  for (const auto& [key, v] : r.store) store.push_back(storeEntry(key, v));
  head["store"] = std::move(store);
  head["ad_settings"] = r.adSettings;
  head["remote_config"] = r.remoteConfig;
  head["events"] = r.events.size();

  // The temporary name sits beside the target, so the rename stays inside one folder and an
  // earlier record is replaced only after the new one is written in full.
  const fs::path tmp = file.string() + ".part";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) return "cannot write " + tmp.string();
    out << head.dump() << "\n";
    for (const pf::PointerEvent& e : r.events)
      out << Json::array({e.frame, kindCode(e.kind), e.position.x, e.position.y}).dump() << "\n";
    Json end;
    end["end"] = {{"frames", r.frames}, {"state_hash", fmt::format("{:016x}", r.stateHash)}, {"lines", r.lines}};
    out << end.dump() << "\n";
    // Flushing here makes a late write error, such as a full disk, show in the stream's state;
    // left to the destructor it would go unreported and the rename would follow.
    out.flush();
    if (!out) return "cannot write " + tmp.string();
  }
  std::error_code ec;
  fs::rename(tmp, file, ec);
  return ec ? "cannot write " + file.string() + ": " + ec.message() : "";
}

std::optional<RunRecord> readRecord(const fs::path& file, std::string* error) {
  const auto fail = [&](const std::string& why) -> std::optional<RunRecord> {
    if (error) *error = file.string() + ": " + why;
    return std::nullopt;
  };
  std::ifstream in(file, std::ios::binary);
  if (!in) return fail("cannot be read");
  std::string line;
  if (!std::getline(in, line)) return fail("empty");
  const Json head = Json::parse(line, nullptr, false);
  if (!head.is_object() || head.value("stampede_record", 0) != kRecordFormat) return fail("not a stampede record");
  RunRecord r;
  // Missing keys and wrong types throw from at() and get(), and the catch below turns them into a
  // "damaged" message, so the fields read here need no tests of their own.
  try {
    r.version = head.at("version").get<std::string>();
    r.content = head.at("content").get<std::string>();
    r.mode = head.at("mode").get<std::string>();
    r.options = nlohmann::json(head.at("options"));
    r.clockStartMs = head.at("clock_start_ms").get<int64_t>();
    r.screenWidth = head.at("screen").at(0).get<int>();
    r.screenHeight = head.at("screen").at(1).get<int>();
    for (const Json& e : head.at("store")) {
      const auto v = storeValue(e.at(1), e.at(2));
      if (!v) return fail("a store value of an unknown type");
      r.store.emplace_back(e.at(0).get<std::string>(), *v);
    }
    r.adSettings = head.at("ad_settings").get<std::string>();
    r.remoteConfig = head.at("remote_config").get<std::string>();
    const size_t events = head.at("events").get<size_t>();
    r.events.reserve(events);
    for (size_t i = 0; i < events; ++i) {
      if (!std::getline(in, line)) return fail("ends after " + std::to_string(i) + " of its events");
      const Json e = Json::parse(line, nullptr, false);
      const auto kind = e.is_array() && e.size() == 4 && e[1].is_string() ? kindOf(e[1].get<std::string>()) : std::nullopt;
      if (!kind) return fail("event " + std::to_string(i + 1) + " is damaged");
      // The line holds frame, kind, x, y, while PointerEvent takes kind, position, frame.
      r.events.push_back({*kind, {e[2].get<float>(), e[3].get<float>()}, e[0].get<int64_t>()});
    }
    if (!std::getline(in, line)) return fail("has no end (the run did not finish)");
    const Json end = Json::parse(line, nullptr, false);
    if (!end.is_object() || !end.contains("end")) return fail("has no end (the run did not finish)");
    r.frames = end["end"].at("frames").get<int64_t>();
    r.stateHash = std::stoull(end["end"].at("state_hash").get<std::string>(), nullptr, 16);
    r.lines = end["end"].at("lines").get<std::vector<std::string>>();
  } catch (const std::exception& e) {
    return fail(std::string("damaged: ") + e.what());
  }
  return r;
}

// The version is compared first because that costs next to nothing, while the fingerprint has to
// read the files under the assets folder.
std::string replayRefusal(const RunRecord& r, const fs::path& assetsRoot) {
  if (r.version != gameVersion())
    return fmt::format("the record was made by game version {}, this is {}", r.version, gameVersion());
  const std::string here = contentFingerprint(assetsRoot);
  if (r.content != here)
    return fmt::format("the record was made on other content (fingerprint {}, these assets {} in {})", r.content, here,
                       assetsRoot.string());
  return "";
}

}  // namespace app
