/*
 * Holds the pointer behind device(), which starts at a default-built DeviceInfo; null brings that
 * back.
 */
#include "platform/core/Device.h"

namespace pf {

namespace {
const DeviceInfo gDefaultDevice{};
const DeviceInfo* gDevice = &gDefaultDevice;
}  // namespace

const DeviceInfo& device() { return *gDevice; }
void setDevice(const DeviceInfo* info) { gDevice = info ? info : &gDefaultDevice; }

}  // namespace pf
