#pragma once
// Wraps a store and calls a hook after every write the inner store acknowledged. The web
// build copies its file system to the browser's persistent storage from that hook, so a
// write the game saw succeed is not lost when the tab closes. A failed write calls nothing.
#include "platform/store/KeyValueStore.h"

#include <functional>
#include <memory>

namespace pf {

class CommitNotifyingStore final : public KeyValueStore {
public:
  CommitNotifyingStore(std::unique_ptr<KeyValueStore> inner, std::function<void()> onCommitted)
      : inner_(std::move(inner)), onCommitted_(std::move(onCommitted)) {}

  std::optional<Value> get(std::string_view key) const override { return inner_->get(key); }
  bool set(std::string_view key, const Value& value) override;
  bool hasKey(std::string_view key) const override { return inner_->hasKey(key); }
  void forEach(const Visitor& visit) const override { inner_->forEach(visit); }

  KeyValueStore& inner() { return *inner_; }

private:
  std::unique_ptr<KeyValueStore> inner_;
  std::function<void()> onCommitted_;
};

}  // namespace pf
