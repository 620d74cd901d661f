/*
 * Supplies the fallback plug-in, the switch between it and an installed one, and the relay for
 * plug-in messages. Calls that have a hook try it first; without one they write a log line or work
 * the answer out here. Language and country both come from locale(), which passes environment text
 * through parseLocale. Both identifiers take 16 bytes from drawIdBytes and become text in
 * formatUuid. The message handler is shared between threads under a mutex.
 */
#include "platform/native/DesktopPlugin.h"

#include "platform/core/Log.h"
#include "platform/core/Random.h"

#ifdef __EMSCRIPTEN__
#include <unistd.h>  // getentropy: the browser's crypto.getRandomValues
#else
#include <uuid/uuid.h>
#endif

#include <cctype>
#include <cstdlib>
#include <mutex>

namespace pf {

namespace {
DesktopPlugin& defaultPlugin() {
  static DesktopPlugin p;
  return p;
}
NativePlugin* current = nullptr;

// Empty text fails too, so parseLocale rejects "_US", whose language part is empty. The unsigned
// char matters: isalpha is undefined for negative values.
bool allAlpha(const std::string& s) {
  for (unsigned char c : s)
    if (!std::isalpha(c)) return false;
  return !s.empty();
}
}  // namespace

namespace {
std::mutex& messageLock() {
  static std::mutex m;
  return m;
}
NativeMessageHandler& messageHandler() {  // guarded by messageLock()
  static NativeMessageHandler h;
  return h;
}
}  // namespace

void setNativeMessageHandler(NativeMessageHandler handler) {
  std::lock_guard g(messageLock());
  messageHandler() = std::move(handler);
}

void postNativeMessage(const std::string& method, const std::string& text) {
  NativeMessageHandler h;
  {
    std::lock_guard g(messageLock());
    // Copied under the lock and called after it is released, so a handler may post or replace the
    // handler without deadlocking. A replaced handler can therefore still be running after the
    // setter returns.
    h = messageHandler();
  }
  if (h) h(method, text);
}

NativePlugin& nativePlugin() { return current ? *current : defaultPlugin(); }
void setNativePlugin(NativePlugin* plugin) { current = plugin; }

std::optional<LocaleCodes> parseLocale(const std::string& text) {
  std::string s = text.substr(0, text.find_first_of(".@"));
  if (s.empty() || s == "C" || s == "POSIX") return std::nullopt;
  const auto sep = s.find_first_of("_-");
  LocaleCodes out;
  out.language = s.substr(0, sep);
  if (sep != std::string::npos) out.country = s.substr(sep + 1);
  if (!allAlpha(out.language) || out.language.size() > 3) return std::nullopt;
  // A bad country loses only itself: "zh-Hans-CN" splits at the first separator into "zh" and
  // "Hans-CN", and the latter is cleared.
  if (!out.country.empty() && (!allAlpha(out.country) || out.country.size() != 2)) out.country.clear();
  for (auto& c : out.language) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (auto& c : out.country) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

std::string formatUuid(const unsigned char in[16]) {
  unsigned char b[16];
  for (int i = 0; i < 16; ++i) b[i] = in[i];
  // Only the high nibble is replaced: 0xff becomes 0x4f.
  b[6] = static_cast<unsigned char>((b[6] & 0x0f) | 0x40);  // version 4
  b[8] = static_cast<unsigned char>((b[8] & 0x3f) | 0x80);  // RFC 4122 variant
  static const char* hex = "0123456789abcdef";
  std::string out;
  for (int i = 0; i < 16; ++i) {
    // Hyphens before these bytes give the 8-4-4-4-12 digit grouping.
    if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
    out += hex[b[i] >> 4];
    out += hex[b[i] & 15];
  }
  return out;
}

LocaleCodes DesktopPlugin::locale() const {
  if (preferredLocale)
    if (auto l = preferredLocale()) return *l;
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = std::getenv(var);
    // An unset, empty or unparsable variable falls through to the next, so LC_ALL=C still lets
    // LANG decide.
    if (v && *v)
      if (auto l = parseLocale(v)) return *l;
  }
  return {};
}

void DesktopPlugin::vibrate(int amplitude, int milliseconds) {
  if (haptics && haptics(amplitude, milliseconds)) return;
  log::info("native: vibrate amplitude={} ms={}", amplitude, milliseconds);
}

bool DesktopPlugin::appReview() {
  log::info("native: in-app review requested");
  return true;
}

void DesktopPlugin::configAppOpenAd(int type, int showAt, int showOnFirstOpen, int minSecondsBetween) {
  log::info("native: configAppOpenAd type={} showAt={} firstOpen={} delta={}", type, showAt, showOnFirstOpen,
            minSecondsBetween);
}

void DesktopPlugin::showAppOpenAd() { log::info("native: showAppOpenAd"); }

void DesktopPlugin::getCountryCode(bool, Answer onCountry) {
  // Answers before returning; the country is empty when the locale has none.
  if (onCountry) onCountry(locale().country);
}

namespace {
// 16 bytes for an identifier: from the seeded generator in repeatable runs, else from the
// system's random source.
void drawIdBytes(unsigned char (&bytes)[16], bool repeatable) {
  auto fromGenerator = [&](Rng& rng) {
    for (int i = 0; i < 16; i += 4) {
      const uint32_t r = rng.nextU32();
      // Lowest byte first by shifting, so a seed gives the same identifier whatever the host's
      // byte order: 0x11223344 is stored as 44 33 22 11.
      for (int k = 0; k < 4; ++k) bytes[i + k] = static_cast<unsigned char>(r >> (8 * k));
    }
  };
  if (repeatable) {
    fromGenerator(serviceRandom());
    return;
  }
#ifdef __EMSCRIPTEN__
  if (getentropy(bytes, sizeof bytes) != 0) {
    log::warn("native: no random source for an identifier; using the shared generator");
    fromGenerator(sharedRandom());
  }
#else
  uuid_t u;
  uuid_generate_random(u);
  for (int i = 0; i < 16; ++i) bytes[i] = u[i];
#endif
}
}  // namespace

void DesktopPlugin::getAdsIdentify(Answer onAdsId) {
  unsigned char bytes[16];
  // Drawn even without a callback, so the seeded generator advances equally either way.
  drawIdBytes(bytes, repeatableIds);
  if (onAdsId) onAdsId(formatUuid(bytes));
}

// Nothing is cached: each call draws afresh.
std::string DesktopPlugin::deviceUniqueId() {
  unsigned char bytes[16];
  drawIdBytes(bytes, repeatableIds);
  return formatUuid(bytes);
}

std::string DesktopPlugin::getLanguageCode() { return locale().language; }

bool DesktopPlugin::openUrl(const std::string& url) {
  if (urlOpener) return urlOpener(url);
  log::info("native: open url {}", url);
  return true;
}

}  // namespace pf
