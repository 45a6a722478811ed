/*
 * Serves requests below 1 MiB from the heap and larger ones from an anonymous mapping trimmed to a
 * 2 MiB boundary. Nothing is recorded about a block, so freeing repeats the size test and the page
 * rounding to find how it was obtained. The byte count given back must therefore be the one it was
 * allocated with.
 */
#include "engine/model/large_block_allocator.h"

#include <sys/mman.h>

#include <cstdint>
#include <new>

namespace torix {
namespace {

constexpr std::size_t kLargeFrom = std::size_t{1} << 20;
constexpr std::size_t kLargePage = std::size_t{2} << 20;
constexpr std::size_t kPage = 4096;

std::size_t MappedSize(std::size_t bytes) { return (bytes + kPage - 1) / kPage * kPage; }

}  // namespace

void* AllocateLargeBlock(std::size_t bytes) {
  if (bytes < kLargeFrom) return ::operator new(bytes);
  const std::size_t size = MappedSize(bytes);
  // Keeps the sum passed to mmap from wrapping round to a small mapping.
  if (size > SIZE_MAX - kLargePage) throw std::bad_alloc();
  // Map room for a 2 MiB boundary, then give back the slack on both sides of it.
  void* const mapped = ::mmap(nullptr, size + kLargePage, PROT_READ | PROT_WRITE,
                              MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) throw std::bad_alloc();
  const auto start = reinterpret_cast<std::uintptr_t>(mapped);
  // A start of 0x201000 rounds up to 0x400000: 0x1FF000 bytes are given back in front and 0x1000
  // behind.
  const std::uintptr_t aligned = (start + kLargePage - 1) & ~std::uintptr_t{kLargePage - 1};
  if (aligned > start) ::munmap(mapped, aligned - start);
  const std::uintptr_t end = start + size + kLargePage;
  if (end > aligned + size) ::munmap(reinterpret_cast<void*>(aligned + size), end - aligned - size);
  void* const block = reinterpret_cast<void*>(aligned);
#ifdef MADV_HUGEPAGE
  ::madvise(block, size, MADV_HUGEPAGE);  // a hint: without large pages all still works
#endif
  return block;
}

void FreeLargeBlock(void* block, std::size_t bytes) noexcept {
  if (block == nullptr) return;
  if (bytes < kLargeFrom) {
    ::operator delete(block);
    return;
  }
  ::munmap(block, MappedSize(bytes));
}

}  // namespace torix
