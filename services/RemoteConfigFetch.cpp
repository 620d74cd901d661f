/*
 * Turns a remote configuration source into applied values. The text comes from a file or an HTTP
 * answer, and both paths meet in activateRemoteDocument, which parses it and hands the values to
 * parserConfig. Each way out reports through the caller's callback, with false when no document
 * was obtained or applied. A configured file rules out the address, even when that file is
 * refused.
 */
#include "services/RemoteConfigFetch.h"

#include "platform/core/FileRead.h"
#include "platform/core/Log.h"
#include "services/RemoteConfig.h"

#include <algorithm>

bool activateRemoteDocument(const std::string& text) {
  std::string why;
  auto values = parseRemoteDocument(text, &why);
  if (!values) {
    pf::log::info("mysdk: remote config not applied: document {}", why);
    return false;
  }
  return parserConfig(*values);
}

void fetchAndActivate(pf::HttpClient* http, const RemoteConfigSource& source, std::function<void(bool)> done) {
  auto finish = [done](bool ok) {
    if (done) done(ok);
  };
  if (!source.file.empty()) {
    const pf::FileText in = pf::readRegularFile(source.file, source.maxBytes);
    if (!in.ok()) {
      pf::log::info("mysdk: remote config file {} refused: {}", source.file, in.why);
      return finish(false);
    }
    return finish(activateRemoteDocument(*in.text));
  }
  // With no address or no client, done(false) runs before this function returns.
  if (source.url.empty() || !http) return finish(false);
  const std::string scheme = pf::url::scheme(source.url);
  const bool loopback = source.allowLoopbackHttp && scheme == "http" && source.url.rfind("http://127.0.0.1:", 0) == 0;
  if (scheme != "https" && !loopback) {
    pf::log::info("mysdk: remote config address refused: https only");
    return finish(false);
  }
  pf::HttpRequest req;
  req.url = source.url;
  req.totalTimeoutMs = source.timeoutMs;
  // Connecting gets at most 5 s of the total: 10000 ms gives 5000, while 3000 ms stays 3000.
  req.connectTimeoutMs = std::min<long>(source.timeoutMs, 5000);
  req.maxResponseBytes = source.maxBytes;
  http->send(std::move(req), [finish](const pf::HttpResponse& r) {
    if (!r.ok) {
      pf::log::info("mysdk: remote config fetch failed: {}", r.error);
      return finish(false);
    }
    finish(activateRemoteDocument(r.body));
  });
}
