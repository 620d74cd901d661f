#pragma once
// A fresh in-memory store and a chosen phone for each ads test, both restored afterwards.
#include "platform/core/Device.h"
#include "platform/store/KeyValueStore.h"
#include "platform/store/MemoryStore.h"

namespace adstest {

struct FreshStore {
  FreshStore() { pf::setStore(&store); }
  ~FreshStore() { pf::setStore(nullptr); }
  FreshStore(const FreshStore&) = delete;
  FreshStore& operator=(const FreshStore&) = delete;
  pf::MemoryStore store;
};

struct Phone {
  explicit Phone(pf::DeviceInfo d = {}) : info(std::move(d)) { pf::setDevice(&info); }
  ~Phone() { pf::setDevice(nullptr); }
  Phone(const Phone&) = delete;
  Phone& operator=(const Phone&) = delete;
  pf::DeviceInfo info;
};

}  // namespace adstest
