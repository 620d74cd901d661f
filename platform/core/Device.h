#pragma once
// What the game may ask about the phone it runs on. The desktop build answers for a simulated
// mid-range phone so that its ad and banner rules behave as on a device; tests install the
// phone they need. Main thread only.
#include <string>

namespace pf {

struct DeviceInfo {
  int systemMemoryMb = 4096;
  int graphicsMemoryMb = 1024;
  int androidApiLevel = 33;   // -1: unreadable
  bool networkReachable = true;
  std::string countryCode;    // lower case; empty until known
};

// The device the game reads. set(nullptr) restores the simulated default. Not owned.
const DeviceInfo& device();
void setDevice(const DeviceInfo* info);

}  // namespace pf
