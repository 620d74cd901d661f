#pragma once
// Storage for scene objects and components: a free list per size (in the heap's 16-byte steps,
// up to kPooledBytesMax) per thread, so that a level rebuild, which frees a few thousand objects and
// components and then makes as many again, takes them back from the list instead of from the
// general heap (where, past its small per-size caches, each costs a search of its bins).
// Freed blocks stay in the list for the next build; a thread's list is freed when it ends.
// Under AddressSanitizer the heap is used directly, so a use after free is still caught.
#include <cstddef>

namespace pf::objectpool {

inline constexpr size_t kPooledBytesMax = 1024;

// Never null (throws std::bad_alloc as operator new does). bytes as given to operator new.
void* allocate(size_t bytes);
// p from allocate(bytes), with the same bytes (a sized delete passes the dynamic type's size).
void release(void* p, size_t bytes) noexcept;

// Blocks held in the calling thread's lists, and their bytes: the heap counts them in use, so
// a measure of the heap in use takes them off.
size_t heldBlocks();
size_t heldBytes();

}  // namespace pf::objectpool
