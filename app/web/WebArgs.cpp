/*
 * Turns the tab's argument list into a play session description with browser defaults, vetting
 * service addresses on the way. One pass reads the flags; an address that fails its check is noted
 * in the refused list and its field keeps its earlier value, so parsing goes on. Canvas size and
 * player are copied into the session only after the pass, once their final values are known.
 */
#include "app/web/WebArgs.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

namespace app {

namespace {

std::string lower(std::string s) {
  // tolower is undefined for negative values, which a plain char can hold for non-ASCII bytes,
  // hence the unsigned parameter.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// The host of scheme://host[:port][/...], lower-cased; empty when the address has user info
// (user@host hides the real host from a quick look) or no host at all.
std::string hostOf(const std::string& url, size_t from) {
  const size_t end = url.find_first_of("/?#", from);
  const std::string authority = url.substr(from, end == std::string::npos ? std::string::npos : end - from);
  if (authority.empty() || authority.find('@') != std::string::npos) return {};
  // An IPv6 host has colons of its own, so it is cut at the bracket: [::1]:8080 gives [::1], where
  // the port cut below would leave just the bracket.
  if (authority.front() == '[') {
    const size_t close = authority.find(']');
    return close == std::string::npos ? std::string() : lower(authority.substr(0, close + 1));
  }
  return lower(authority.substr(0, authority.find(':')));
}

}  // namespace

bool isAcceptableServiceAddress(const std::string& url) {
  // Browsers read a backslash as a slash and drop tabs and newlines, so with these the host found
  // here could differ from the one contacted.
  for (const char c : url)
    if (static_cast<unsigned char>(c) <= ' ' || c == '\\' || c == 0x7f) return false;
  const std::string l = lower(url);
  if (l.rfind("https://", 0) == 0) return !hostOf(url, 8).empty();
  if (l.rfind("http://", 0) != 0) return false;
  // Lower-casing keeps the length, so the prefix lengths 8 and 7 also fit the original url.
  const std::string host = hostOf(url, 7);
  return host == "127.0.0.1" || host == "localhost" || host == "[::1]";
}

WebArgs parseWebArgs(int argc, const char* const* argv) {
  WebArgs a;
  PlaySessionDef& s = a.session;
  s.store = StoreSource::Browser;
  s.dataDir = "/data";  // the persistent folder the page mounted
  s.clock.fixedStepSec = 0.0f;
  // Moves i onto the value so the loop skips it; a flag at the end of the list gets an empty
  // string.
  const auto value = [&](int& i) -> const char* { return i + 1 < argc ? argv[++i] : ""; };
  const auto address = [&](std::string& out, const char* name, const char* text) {
    if (isAcceptableServiceAddress(text))
      out = text;
    else
      a.refused.push_back(std::string(name) + " " + text + ": https, or http to this machine only");
  };
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (std::strcmp(arg, "--width") == 0) a.width = std::atoi(value(i));
    else if (std::strcmp(arg, "--height") == 0) a.height = std::atoi(value(i));
    else if (std::strcmp(arg, "--seed") == 0) s.clock.seed = static_cast<uint32_t>(std::strtoul(value(i), nullptr, 10));
    else if (std::strcmp(arg, "--fixed-step") == 0) s.clock.fixedStepSec = 1.0f / 60.0f;
    else if (std::strcmp(arg, "--bot") == 0) a.bot = true;
    else if (std::strcmp(arg, "--fps") == 0) a.fps = true;
    else if (std::strcmp(arg, "--backend") == 0) address(s.network.backend, "backend", value(i));
    else if (std::strcmp(arg, "--otlp") == 0) address(s.network.otlp, "otlp", value(i));
    else if (std::strcmp(arg, "--remote-config-url") == 0) {
      // The remote document writes the player's store: https only, as on the desktop.
      const char* url = value(i);
      // The prefix test shuts out the plain http to this machine that the shared check would let
      // through.
      if (std::strncmp(url, "https://", 8) == 0 && isAcceptableServiceAddress(url))
        s.network.remoteConfigUrl = url;
      else
        a.refused.push_back(std::string("remote-config-url ") + url + ": https only");
    }
  }
  // atoi gives 0 for text that is no number, so a width of abc, -5 or nothing ends as 540.
  if (a.width <= 0) a.width = 540;
  if (a.height <= 0) a.height = 960;
  s.player = a.bot ? Player::Automatic : Player::Person;
  s.screenWidth = a.width;
  s.screenHeight = a.height;
  return a;
}

}  // namespace app
