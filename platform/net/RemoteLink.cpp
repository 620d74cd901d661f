// Which links from outside (remote configuration, promotions) the game opens. Shared by the
// desktop and browser builds; each brings its own URL parser behind url::scheme.
#include "platform/net/HttpClient.h"

namespace pf::url {

bool isSafeRemoteLink(const std::string& text) {
  if (text.find_first_of(" \t\r\n\"'`\\") != std::string::npos) return false;
  const std::string s = scheme(text);
  if (s == "https") return true;
  // market://details?id=pkg has no host part that the URL parser accepts everywhere.
  return text.rfind("market://", 0) == 0 && text.size() > 9;
}

}  // namespace pf::url
