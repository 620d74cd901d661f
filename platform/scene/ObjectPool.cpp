#include "platform/scene/ObjectPool.h"

#include <array>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define PF_OBJECTPOOL_OFF 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PF_OBJECTPOOL_OFF 1
#endif
#endif

namespace pf::objectpool {

namespace {

// Class c holds blocks of 16c + 8 bytes: with the heap's 8-byte header each is a whole number
// of its 16-byte steps, so a pooled block takes no more memory than the heap would give the
// object directly.
constexpr size_t kStep = 16;
constexpr size_t kHeader = 8;
constexpr size_t kClasses = (kPooledBytesMax + kHeader - 1) / kStep + 1;

struct FreeBlock {
  FreeBlock* next;
};

// Set once the thread's lists are gone (a static object freed at exit, after them, goes
// straight back to the heap).
thread_local bool listsGone = false;

struct Lists {
  std::array<FreeBlock*, kClasses> heads{};
  size_t held = 0, heldBytes = 0;
  ~Lists() {
    listsGone = true;
    for (FreeBlock* head : heads)
      while (head) {
        FreeBlock* next = head->next;
        ::operator delete(head);
        head = next;
      }
  }
};

thread_local Lists lists;

[[maybe_unused]] size_t classOf(size_t bytes) { return (bytes + kHeader - 1) / kStep; }
[[maybe_unused]] size_t blockBytes(size_t c) { return c * kStep + kHeader; }

}  // namespace

void* allocate(size_t bytes) {
#ifndef PF_OBJECTPOOL_OFF
  if (bytes != 0 && bytes <= kPooledBytesMax && !listsGone) {
    const size_t c = classOf(bytes);
    if (FreeBlock* b = lists.heads[c]) {
      lists.heads[c] = b->next;
      --lists.held;
      lists.heldBytes -= blockBytes(c);
      return b;
    }
    return ::operator new(blockBytes(c));
  }
#endif
  return ::operator new(bytes);
}

void release(void* p, [[maybe_unused]] size_t bytes) noexcept {
  if (!p) return;
#ifndef PF_OBJECTPOOL_OFF
  if (bytes != 0 && bytes <= kPooledBytesMax && !listsGone) {
    const size_t c = classOf(bytes);
    auto* b = static_cast<FreeBlock*>(p);
    b->next = lists.heads[c];
    lists.heads[c] = b;
    ++lists.held;
    lists.heldBytes += blockBytes(c);
    return;
  }
#endif
  ::operator delete(p);
}

size_t heldBlocks() { return lists.held; }
size_t heldBytes() { return lists.heldBytes; }

}  // namespace pf::objectpool
