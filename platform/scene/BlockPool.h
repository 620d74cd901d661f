#pragma once
// Fixed-size blocks carved from large chunks, for the scene's objects: thousands of equal-sized
// objects then cost no allocator header each and sit next to each other in memory, so a pass
// over a crowd's parts touches fewer cache lines and pages. A freed block is reused by the next
// allocation; chunks are returned only when the pool dies. Single-threaded, like its scene.
//
// Under AddressSanitizer every block is a heap allocation of its own, so a dangling object
// is still caught on use rather than reading whatever object took its block.
#include <cstddef>
#include <memory>
#include <new>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define PF_BLOCK_POOL_PASSTHROUGH 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PF_BLOCK_POOL_PASSTHROUGH 1
#endif
#endif

namespace pf {

template <size_t BlockSize, size_t BlockAlign, size_t BlocksPerChunk = 128>
class BlockPool {
  static_assert(BlockAlign >= alignof(void*) && BlockAlign <= alignof(std::max_align_t));
  static constexpr size_t kStride = (BlockSize + BlockAlign - 1) / BlockAlign * BlockAlign;

public:
  BlockPool() = default;
  BlockPool(const BlockPool&) = delete;
  BlockPool& operator=(const BlockPool&) = delete;

  // Uninitialised storage for one block; never null (throws std::bad_alloc like new).
  void* allocate() {
#ifdef PF_BLOCK_POOL_PASSTHROUGH
    return ::operator new(kStride);
#else
    if (!free_) grow();
    FreeBlock* b = free_;
    free_ = b->next;
    return b;
#endif
  }
  // Returns a block whose object has been destroyed.
  void release(void* p) {
#ifdef PF_BLOCK_POOL_PASSTHROUGH
    ::operator delete(p);
#else
    auto* b = static_cast<FreeBlock*>(p);
    b->next = free_;
    free_ = b;
#endif
  }

private:
  struct FreeBlock {
    FreeBlock* next;
  };
  void grow() {
    chunks_.push_back(std::unique_ptr<std::byte[]>(new std::byte[kStride * BlocksPerChunk]));
    std::byte* base = chunks_.back().get();
    // Threaded so that blocks are handed out in address order.
    for (size_t i = BlocksPerChunk; i-- > 0;) {
      auto* b = ::new (base + i * kStride) FreeBlock{free_};
      free_ = b;
    }
  }

  std::vector<std::unique_ptr<std::byte[]>> chunks_;
  FreeBlock* free_ = nullptr;
};

}  // namespace pf
