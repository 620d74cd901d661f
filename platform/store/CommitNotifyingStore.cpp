/*
 * Forwards a write to the wrapped store, then runs the hook, if set, before returning.
 */
#include "platform/store/CommitNotifyingStore.h"

namespace pf {

bool CommitNotifyingStore::set(std::string_view key, const Value& value) {
  const bool ok = inner_->set(key, value);
  if (ok && onCommitted_) onCommitted_();
  return ok;
}

}  // namespace pf
