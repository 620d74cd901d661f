#pragma once
// ApiManager: the requests of the backend client. Requests go out through the platform HTTP
// client (worker thread) and results come back on the main loop. Main loop only.
#include "platform/net/HttpClient.h"

#include <functional>
#include <string>

class ApiManager {
public:
  using Result = std::function<void(bool ok, const std::string& text)>;

  static inline ApiManager* Instance = nullptr;
  static constexpr const char* API_GIFT_CODE = "checkgiftcode?";

  explicit ApiManager(pf::HttpClient& client);
  ~ApiManager();
  ApiManager(const ApiManager&) = delete;
  ApiManager& operator=(const ApiManager&) = delete;

  static std::string urlLogEvent();  // backend address + "api/"
  static std::string baseAppUrl();   // backend address

  void getRequest(const std::string& url, Result result);
  void postRequest(const std::string& url, Result result);  // empty form body
  // The text is URL-encoded and sent as application/x-www-form-urlencoded.
  void postRequest(const std::string& url, const std::string& data, Result result);
  // Raw bytes with "Content-Type: application/json".
  void postBytes(const std::string& url, const std::string& bytes, Result result);

  pf::HttpClient& client() { return client_; }

private:
  void send(pf::HttpRequest req, Result result);
  pf::HttpClient& client_;
};
