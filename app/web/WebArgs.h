#pragma once
// The browser tab's arguments (the page's query: ?bot&seed=3&backend=... becomes --bot --seed 3
// --backend ...) read into the play session's description. Plain C++, so the native tests
// build the tab's session from the same description.
#include "app/PlaySession.h"

#include <string>
#include <vector>

namespace app {

struct WebArgs {
  PlaySessionDef session;
  int width = 540;   // the canvas in CSS pixels
  int height = 960;
  bool bot = false;  // the automatic player takes over at once
  bool fps = false;  // the frame-time overlay
  std::vector<std::string> refused;  // addresses not taken, each with why (logged by the tab)
};

// Anyone can hand out a link to the page, so an address in it is taken only when it cannot
// send the player's events somewhere unexpected in the clear: https anywhere, plain http to
// this machine only (a local backend or collector).
bool isAcceptableServiceAddress(const std::string& url);

WebArgs parseWebArgs(int argc, const char* const* argv);

}  // namespace app
