#pragma once
// LogEventApi: the backend event log. Each event is posted once; an event the backend did not
// confirm is kept in the keep file and resent, oldest first, one at a time, after the next
// confirmed send and at start-up. The in-memory list always holds what the file holds once its
// marks are applied, so an event kept earlier in this launch is never lost when the file is
// compacted. Events still on the wire when the logger goes (the game exits) are kept too: they
// may reach the backend twice, never zero times. Main loop only.
#include "services/KeepLog.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

enum class MyEventLog { login = 0, logLevel = 1, logResource = 3, logSessionMode = 4, logAd = 5 };
enum class LevelPassStatus { Play = 0, PlayBonus = 1, PlayAgain = 2, Skip = 3, Win = 4, Lose = 5, EndBonus = 6 };
enum class TypeDif { Easy = 0, Normal = 1, Hard = 2 };
enum class AdsTypeLog { Interstitial = 0, Reward = 1 };

const char* name(MyEventLog v);
const char* name(LevelPassStatus v);
const char* name(TypeDif v);
const char* name(AdsTypeLog v);

// A confirmed answer carries "status":1 as a whole member: "status":10 or "status": 1 do not.
bool backendConfirmed(const std::string& responseText);

class LogEventApi {
public:
  static LogEventApi& Instance();  // created, and filled from the keep file, on first use
  static void resetForNextLaunch();  // forgets the instance (a new launch reads the file anew)
  ~LogEventApi();  // keeps the events whose first send is unanswered

  const std::string platform = "ANDROID";

  void logLogin();
  void logLevel(int lv, TypeDif typeDif, LevelPassStatus passLevelStatus, const std::string& where);
  void logResource(int lv, const std::string& flowtype, const std::string& itemtype, int itemid,
                   const std::string& currency, int amount, int64_t vaB, int64_t vaA, const std::string& des);
  void logSessionMode(int lv, const std::string& mode, int64_t startTime, int64_t endTime, int64_t duration);
  void LogAds(AdsTypeLog typeLog, const std::string& where);
  void pushMemLog();

  // The request URL of an event kind: base + kind + the common query.
  std::string getbaseParam(MyEventLog kind) const;

  const std::vector<ObjectLog>& listQueueLog() const { return list_; }
  bool resendInFlight() const { return resendInFlight_; }
  std::filesystem::path keepFile() const;
  // Lines in the keep file now (events and marks), for the compaction rule and its tests.
  size_t keepFileLines() const { return fileLines_; }

private:
  struct Sending {
    uint64_t serial;
    std::string url;
    std::string json;
  };
  LogEventApi();
  void readLog();
  void LogEvent(MyEventLog kind, const std::string& json);
  void keep(std::string url, std::string json);
  void append(const std::string& line, bool durable);
  void rewrite();
  void compactIfWorthIt();

  std::vector<ObjectLog> list_;
  std::vector<Sending> sending_;  // first sends not yet answered
  uint64_t nextSerial_ = 1;
  int64_t maxLogId_ = INT64_MIN;  // never lowered: a bound on every logId in the list
  size_t fileLines_ = 0;  // event and mark lines in the file since its last rewrite
  bool resendInFlight_ = false;
  bool backlogFullLogged_ = false;  // the full backlog is said once a launch
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
