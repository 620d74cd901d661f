#include "services/LogEventApi.h"

#include "platform/core/Clock.h"
#include "platform/core/FileRead.h"
#include "platform/core/Log.h"
#include "platform/net/HttpClient.h"
#include "platform/store/KeyValueStore.h"
#include "progression/GameRes.h"
#include "progression/StoreKeys.h"
#include "services/ApiManager.h"
#include "services/ServiceSettings.h"
#include "services/Sha256.h"

#include <nlohmann/json.hpp>

#include <algorithm>

using ojson = nlohmann::ordered_json;

// The text becomes the last part of the request address in getbaseParam(), so changing it changes
// where the event goes.
const char* name(MyEventLog v) {
  switch (v) {
    case MyEventLog::login: return "login";
    case MyEventLog::logLevel: return "logLevel";
    case MyEventLog::logResource: return "logResource";
    case MyEventLog::logSessionMode: return "logSessionMode";
    case MyEventLog::logAd: return "logAd";
  }
  return "";
}
const char* name(LevelPassStatus v) {
  // Looked up by the enum's number, so the table has to keep the enum's order. A number outside it
  // gives empty text.
  static const char* names[] = {"Play", "PlayBonus", "PlayAgain", "Skip", "Win", "Lose", "EndBonus"};
  const int i = static_cast<int>(v);
  return i >= 0 && i < 7 ? names[i] : "";
}
const char* name(TypeDif v) {
  static const char* names[] = {"Easy", "Normal", "Hard"};
  const int i = static_cast<int>(v);
  return i >= 0 && i < 3 ? names[i] : "";
}
const char* name(AdsTypeLog v) { return v == AdsTypeLog::Interstitial ? "Interstitial" : "Reward"; }

// Searches the text instead of parsing it. The character after the 1 must end the number:
// {"status":1} is confirmed, {"status":10} is not, and the search then goes on to any later match.
// A space after the colon does not match.
bool backendConfirmed(const std::string& text) {
  static const std::string member = "\"status\":1";
  for (size_t at = text.find(member); at != std::string::npos; at = text.find(member, at + 1)) {
    const size_t next = at + member.size();
    if (next == text.size()) return true;
    const char c = text[next];
    if (c == ',' || c == '}' || c == ' ' || c == '\n' || c == '\r' || c == '\t') return true;
  }
  return false;
}

namespace {

std::unique_ptr<LogEventApi>& slot() {
  static std::unique_ptr<LogEventApi> s;
  return s;
}

std::string call(const std::function<std::string()>& f) { return f ? f() : std::string(); }

}  // namespace

LogEventApi& LogEventApi::Instance() {
  auto& s = slot();
  if (!s) s.reset(new LogEventApi());
  return *s;
}

// The next Instance() call builds a new object, which reads log.dat again. Requests still under
// way find their alive token expired and do nothing.
void LogEventApi::resetForNextLaunch() { slot().reset(); }

LogEventApi::LogEventApi() { readLog(); }

LogEventApi::~LogEventApi() {
  // Whatever was still being sent for the first time goes to the file for the next launch.
  std::vector<Sending> unanswered;
  unanswered.swap(sending_);
  for (auto& s : unanswered) keep(std::move(s.url), std::move(s.json));
}

std::filesystem::path LogEventApi::keepFile() const {
  const auto& dir = serviceSettings().dataDir;
  return dir.empty() ? std::filesystem::path() : dir / "log.dat";
}

void LogEventApi::readLog() {
  const auto file = keepFile();
  if (file.empty()) return;
  const pf::FileText in = pf::readRegularFile(file, keeplog::kMaxFileBytes);
  if (!in.ok()) {
    if (in.missing) return;
    pf::log::warn("mysdk: log.dat ignored: {}; a new one replaces it", in.why);
    rewrite();  // the path becomes a regular file again (a rename, never a write through it)
    return;
  }
  auto read = keeplog::parse(*in.text, pf::clock().nowMs());
  list_ = std::move(read.records);
  for (auto& r : list_) {
    r.serial = nextSerial_++;
    maxLogId_ = std::max(maxLogId_, r.logId);
  }
  const auto lines = static_cast<size_t>(std::count(in.text->begin(), in.text->end(), '\n'));
  if (read.malformed || read.expired) {
    pf::log::info("mysdk: log.dat kept={} malformed={} expired={}", list_.size(), read.malformed, read.expired);
  }
  // The file mirrors the list from here on; a file of the game's own marks is compacted only
  // when they outweigh the events, as during the launch.
  if (read.malformed || read.expired || read.renumbered || list_.size() > keeplog::kMaxKept) {
    if (list_.size() > keeplog::kMaxKept) list_.erase(list_.begin(), list_.end() - keeplog::kMaxKept);
    rewrite();
  } else {
    fileLines_ = lines;
    compactIfWorthIt();
  }
}

std::string LogEventApi::getbaseParam(MyEventLog kind) const {
  const auto& s = serviceSettings();
  // The advertising identifier never travels in the clear: the backend gets a stable digest
  // of it, which still tells devices apart.
  const std::string adId = call(s.advertisingId);
  // An identifier of 2 characters or fewer counts as missing, and the device's own id is sent as
  // it stands.
  const std::string device = adId.size() > 2 ? svc::sha256Hex(adId) : call(s.deviceId);
  // createTime becomes part of the URL. A resend posts the stored URL, so the backend still sees
  // when the event was first built.
  return pf::url::withQuery(ApiManager::urlLogEvent() + name(kind),
                            {{"gameid", std::to_string(s.gameId)},
                             {"deviceid", device},
                             {"version", std::to_string(s.verapp)},
                             {"platform", platform},
                             {"country", call(s.countryCode)},
                             {"createTime", std::to_string(pf::clock().nowMs())}});
}

void LogEventApi::logLogin() {
  ojson j;
  j["country"] = call(serviceSettings().countryCode);
  LogEvent(MyEventLog::login, j.dump());
}

void LogEventApi::logLevel(int lv, TypeDif typeDif, LevelPassStatus passLevelStatus, const std::string& where) {
  ojson j;
  j["level"] = lv;
  j["levelDifficulty"] = name(typeDif);
  const float d = GameRes::duarationPlayLv;
  // Sent as text in whole seconds: 12.9 gives "12". Negative, NaN and huge values fail the range
  // test and give "0", because casting them could be undefined.
  j["duration"] = std::to_string(d >= 0.0f && d < 1e12f ? static_cast<int64_t>(d) : 0);
  j["passLevelStatus"] = name(passLevelStatus);
  j["where"] = where;
  LogEvent(MyEventLog::logLevel, j.dump());
}

void LogEventApi::logResource(int lv, const std::string& flowtype, const std::string& itemtype, int itemid,
                              const std::string& currency, int amount, int64_t vaB, int64_t vaA,
                              const std::string& des) {
  ojson j;
  j["level"] = lv;
  j["flowType"] = flowtype;
  j["itemType"] = itemtype;
  j["itemId"] = itemid;
  j["currency"] = currency;
  j["amount"] = amount;
  j["valueBefore"] = vaB;
  j["valueAfter"] = vaA;
  // The detail text is sent as one string; even if it holds JSON, it is escaped and not nested.
  j["dictionaryDetail"] = des;
  LogEvent(MyEventLog::logResource, j.dump());
}

void LogEventApi::logSessionMode(int lv, const std::string& mode, int64_t startTime, int64_t endTime,
                                 int64_t duration) {
  ojson j;
  j["level"] = lv;
  j["mode"] = mode;
  j["startTime"] = startTime;
  j["endTime"] = endTime;
  j["duration"] = duration;
  LogEvent(MyEventLog::logSessionMode, j.dump());
}

void LogEventApi::LogAds(AdsTypeLog typeLog, const std::string& where) {
  const int count = pf::store().getInt(StoreKeys::gameResCountAds, 1);
  ojson j;
  j["level"] = GameRes::Level();
  j["typeAd"] = name(typeLog);
  j["where"] = where;
  j["count"] = count;
  // The event carries the number before the increase: the first ad reports 1 and stores 2. The
  // counter moves on whether or not the event is delivered.
  pf::store().setInt(StoreKeys::gameResCountAds, count < INT32_MAX ? count + 1 : count);
  LogEvent(MyEventLog::logAd, j.dump());
}

void LogEventApi::LogEvent(MyEventLog kind, const std::string& json) {
  if (serviceSettings().backendAddress.empty()) return;  // nowhere to send it, now or later
  std::string url = getbaseParam(kind);
  if (!ApiManager::Instance) {
    keep(std::move(url), json);
    return;
  }
  const uint64_t serial = nextSerial_++;
  sending_.push_back({serial, url, json});
  std::weak_ptr<bool> alive = alive_;
  ApiManager::Instance->postRequest(url, json, [this, alive, serial](bool ok, const std::string& text) {
    if (alive.expired()) return;
    const auto it = std::find_if(sending_.begin(), sending_.end(), [serial](const Sending& s) { return s.serial == serial; });
    if (it == sending_.end()) return;
    Sending sent = std::move(*it);
    sending_.erase(it);
    if (ok && backendConfirmed(text)) pushMemLog();
    else keep(std::move(sent.url), std::move(sent.json));
  });
}

void LogEventApi::keep(std::string url, std::string json) {
  ObjectLog rec;
  // Marks name an event by its logId, so no two kept events share one: an event kept in the
  // same millisecond as the one before it (or while the clock stands behind the file's events)
  // takes the next free millisecond after every logId in the list.
  const int64_t now = pf::clock().nowMs();
  rec.logId = now > maxLogId_ || maxLogId_ == INT64_MAX ? now : maxLogId_ + 1;
  rec.url = std::move(url);
  rec.jsonData = std::move(json);
  rec.serial = nextSerial_++;
  maxLogId_ = std::max(maxLogId_, rec.logId);
  if (list_.size() >= keeplog::kMaxKept && !resendInFlight_) {
    if (!backlogFullLogged_) pf::log::warn("mysdk: log.dat holds {} events; the oldest give way to new ones", list_.size());
    backlogFullLogged_ = true;
    const int64_t oldest = list_.front().logId;
    list_.erase(list_.begin());
    append(keeplog::formatSent(oldest), false);
  }
  const std::string line = keeplog::formatLine(rec);
  list_.push_back(std::move(rec));
  // An event kept is the one copy there is: on the disk before the call returns.
  append(line, true);
}

void LogEventApi::append(const std::string& line, bool durable) {
  const auto file = keepFile();
  if (file.empty()) return;
  if (keeplog::appendLines(file, {line}, durable)) {
    ++fileLines_;
    compactIfWorthIt();
  } else {
    rewrite();  // a path that refuses appends (not a regular file) is replaced by one that takes them
  }
}

void LogEventApi::compactIfWorthIt() {
  // Marks and finished events are rewritten away once they are as many as the events kept (and
  // a few dozen, or the backlog is gone): each line is written a bounded number of times,
  // whatever the backlog, and a drained file ends empty.
  const size_t dead = fileLines_ > list_.size() ? fileLines_ - list_.size() : 0;
  if (dead > 0 && dead >= list_.size() && (dead >= 32 || list_.empty())) rewrite();
}

void LogEventApi::rewrite() {
  const auto file = keepFile();
  if (file.empty()) return;
  if (keeplog::writeAtomic(file, list_)) fileLines_ = list_.size();
}

void LogEventApi::pushMemLog() {
  if (list_.empty() || resendInFlight_ || !ApiManager::Instance) return;
  ObjectLog& first = list_.front();
  first.tryCount += 1;
  append(keeplog::formatTried(first.logId, first.tryCount), false);
  resendInFlight_ = true;
  const uint64_t serial = list_.front().serial;
  std::weak_ptr<bool> alive = alive_;
  ApiManager::Instance->postRequest(list_.front().url, list_.front().jsonData,
                                    [this, alive, serial](bool ok, const std::string& text) {
    if (alive.expired()) return;
    resendInFlight_ = false;
    if (!ok || !backendConfirmed(text)) return;  // stays first, with its higher try count
    const auto it = std::find_if(list_.begin(), list_.end(), [serial](const ObjectLog& r) { return r.serial == serial; });
    if (it != list_.end()) {
      const int64_t id = it->logId;
      list_.erase(it);
      append(keeplog::formatSent(id), false);
    }
    pushMemLog();
  });
}
