/*
 * Each overridden action appends a text line to one list, in call order, and returns at once; the
 * getters for language and device id return plain fields and leave no line. A test sets the
 * fields, runs the code under test, then compares the list and runs the stored answers itself.
 */
#pragma once
// A plug-in for tests: records every call as a line ("vibrate 100 200") and keeps the
// asynchronous requests so a test answers them when and from where it likes.
#include "platform/native/NativePlugin.h"

#include <mutex>
#include <string>
#include <vector>

namespace pf {

class RecordingPlugin : public NativePlugin {
public:
  std::vector<std::string> calls;
  // Read at call time, so a test can flip it between calls; the call is recorded either way.
  bool reviewFails = false;
  std::string language = "en";
  // One entry per request, in request order; an Answer stays here uncalled until the test runs it.
  std::vector<Answer> countryRequests, adsIdRequests;

  void vibrate(int amplitude, int ms) override { calls.push_back("vibrate " + std::to_string(amplitude) + " " + std::to_string(ms)); }
  bool appReview() override {
    calls.push_back("appReview");
    return !reviewFails;
  }
  void configAppOpenAd(int type, int showAt, int first, int delta) override {
    calls.push_back("configAppOpenAd " + std::to_string(type) + " " + std::to_string(showAt) + " " +
                    std::to_string(first) + " " + std::to_string(delta));
  }
  void showAppOpenAd() override { calls.push_back("showAppOpenAd"); }
  void getCountryCode(bool permission, Answer a) override {
    calls.push_back(std::string("getCountryCode ") + (permission ? "1" : "0"));
    countryRequests.push_back(std::move(a));
  }
  void getAdsIdentify(Answer a) override {
    calls.push_back("getAdsIdentify");
    adsIdRequests.push_back(std::move(a));
  }
  std::string getLanguageCode() override { return language; }
  std::string deviceId = "00000000-0000-4000-8000-000000000001";
  std::string deviceUniqueId() override { return deviceId; }
  bool openUrl(const std::string& url) override {
    calls.push_back("openUrl " + url);
    return true;
  }
};

}  // namespace pf
