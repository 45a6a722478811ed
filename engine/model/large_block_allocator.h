// An allocator for the large arrays of a structure in memory. A fresh block of many
// megabytes is otherwise faulted in 4 KiB page by 4 KiB page as a reader fills it,
// which on a virtual machine costs more than the reading itself (16 MB: about 55 ms,
// against 2-3 ms in 2 MiB pages). Blocks of 1 MiB and more are mapped on their own,
// aligned to 2 MiB and offered to the system for large pages where it has them; smaller
// ones come from the ordinary heap.
#pragma once

#include <cstddef>

namespace torix {

// Raises std::bad_alloc when no memory is left.
void* AllocateLargeBlock(std::size_t bytes);
void FreeLargeBlock(void* block, std::size_t bytes) noexcept;

template <typename T>
class LargeBlockAllocator {
 public:
  using value_type = T;
  LargeBlockAllocator() = default;
  template <typename U>
  LargeBlockAllocator(const LargeBlockAllocator<U>&) noexcept {}

  T* allocate(std::size_t count) { return static_cast<T*>(AllocateLargeBlock(count * sizeof(T))); }
  void deallocate(T* block, std::size_t count) noexcept {
    FreeLargeBlock(block, count * sizeof(T));
  }
  friend bool operator==(const LargeBlockAllocator&, const LargeBlockAllocator&) { return true; }
};

}  // namespace torix
