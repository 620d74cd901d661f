#pragma once
// Fetch-and-activate of the remote configuration: the document comes from a local file
// (`--remote-config FILE`) or from an https address, with a timeout and a size cap, and is
// applied by parserConfig on the main loop. Any failure leaves the store as it was, so the
// game runs on the values of the last successful pass (or the store's defaults).
#include "platform/net/HttpClient.h"

#include <functional>
#include <string>

struct RemoteConfigSource {
  std::string file;  // wins when set
  std::string url;   // https only
  long timeoutMs = 10000;
  size_t maxBytes = 512 * 1024;
  bool allowLoopbackHttp = false;  // tests and the local tools: http://127.0.0.1 only
};

// done(applied) runs on the main loop: at once for a file, when the answer arrives otherwise.
void fetchAndActivate(pf::HttpClient* http, const RemoteConfigSource& source, std::function<void(bool)> done = {});

// Applies one document text (parse + parserConfig). False, logged, when it did not apply.
bool activateRemoteDocument(const std::string& text);
