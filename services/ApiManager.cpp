/*
 * Builds backend addresses and sends GET and POST requests through the shared HTTP client. The
 * public request methods fill in a request and pass it to send, which sets the retry and time
 * limits and turns the response into one Result call: the body on success, the error text on
 * failure.
 */
#include "services/ApiManager.h"

#include "platform/core/Log.h"
#include "platform/scene/Instance.h"
#include "services/ServiceSettings.h"

ServiceSettings& serviceSettings() {
  static ServiceSettings s;
  return s;
}

ApiManager::ApiManager(pf::HttpClient& client) : client_(client) {
  // The first object keeps the Instance slot. A later one still works through its own reference,
  // and its destructor leaves the slot alone.
  if (!Instance) Instance = this;
}

ApiManager::~ApiManager() {
  if (Instance == this) Instance = nullptr;
}

std::string ApiManager::baseAppUrl() {
  std::string a = serviceSettings().backendAddress;
  // Adds the slash only when it is missing, so callers can append a path directly. An empty
  // address stays empty.
  if (!a.empty() && a.back() != '/') a += '/';
  return a;
}

std::string ApiManager::urlLogEvent() { return baseAppUrl() + "api/"; }

void ApiManager::send(pf::HttpRequest req, Result result) {
  // One retry on a dropped connection; events that still fail are kept by the caller.
  req.maxAttempts = 2;
  req.connectTimeoutMs = 5000;
  req.totalTimeoutMs = 15000;
  // The callback owns the result and does not capture this, so it does not depend on the manager
  // still existing when the response arrives. An empty result is allowed.
  client_.send(std::move(req), [result = std::move(result)](const pf::HttpResponse& r) {
    if (!r.ok) {
      pf::log::info("mysdk: request error={}", r.error);
      if (result) result(false, r.error);
      return;
    }
    pf::log::info("mysdk: Form upload complete!");
    if (result) result(true, r.body);
  });
}

void ApiManager::getRequest(const std::string& url, Result result) {
  pf::log::info("mysdk: get request={}", url);
  pf::HttpRequest req;
  req.url = url;
  send(std::move(req), std::move(result));
}

void ApiManager::postRequest(const std::string& url, Result result) { postRequest(url, std::string(), std::move(result)); }

void ApiManager::postRequest(const std::string& url, const std::string& data, Result result) {
  pf::log::info("mysdk: postRequest={}", url);
  pf::HttpRequest req;
  req.method = "POST";
  req.url = url;
  req.body = pf::url::escape(data);
  req.contentType = "application/x-www-form-urlencoded";
  send(std::move(req), std::move(result));
}

void ApiManager::postBytes(const std::string& url, const std::string& bytes, Result result) {
  pf::HttpRequest req;
  req.method = "POST";
  req.url = url;
  req.body = bytes;
  req.contentType = "application/json";
  send(std::move(req), std::move(result));
}
