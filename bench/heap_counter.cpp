/*
 * Replaces every form of global operator new and delete so that benchmarks can report heap use.
 * Each block is counted by malloc_usable_size, which includes allocator rounding; release
 * subtracts the same figure. Callers read HeapInUse, call ResetHeapPeak, run, and subtract the
 * first reading from HeapPeak.
 */
#include "heap_counter.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace huemill::bench {
namespace {

std::atomic<std::size_t> inUse{0};
std::atomic<std::size_t> peak{0};

void* Counted(void* block) {
  if (block == nullptr) return nullptr;
  // fetch_add returns the old total; adding the block's size gives this allocation's new total.
  const std::size_t now =
      inUse.fetch_add(::malloc_usable_size(block)) + ::malloc_usable_size(block);
  std::size_t seen = peak.load(std::memory_order_relaxed);
  // Raises peak only while now exceeds it; a failed exchange reloads seen, so racing threads keep
  // the maximum.
  while (now > seen && !peak.compare_exchange_weak(seen, now)) {
  }
  return block;
}

void* Allocate(std::size_t size, std::size_t alignment) {
  // A zero-byte request still has to return a distinct block, so it asks for 1 byte.
  if (size == 0) size = 1;
  void* block = alignment <= alignof(std::max_align_t)
                    ? std::malloc(size)
                    : std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
  return Counted(block);
}

void Release(void* block) noexcept {
  if (block == nullptr) return;
  inUse.fetch_sub(::malloc_usable_size(block));
  std::free(block);
}

}  // namespace

std::size_t HeapInUse() {
  return inUse.load();
}

void ResetHeapPeak() {
  peak.store(inUse.load());
}

std::size_t HeapPeak() {
  return peak.load();
}

}  // namespace huemill::bench

using huemill::bench::Allocate;
using huemill::bench::Release;

void* operator new(std::size_t size) {
  // Throwing forms turn null into bad_alloc; the nothrow forms below return null.
  if (void* block = Allocate(size, 0)) return block;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  return operator new(size);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
  if (void* block = Allocate(size, static_cast<std::size_t>(alignment))) return block;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
  return operator new(size, alignment);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return Allocate(size, 0);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return Allocate(size, 0);
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return Allocate(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return Allocate(size, static_cast<std::size_t>(alignment));
}
// Every delete form ignores the size and alignment hints, since Release measures the block itself.
void operator delete(void* block) noexcept {
  Release(block);
}
void operator delete[](void* block) noexcept {
  Release(block);
}
void operator delete(void* block, std::size_t) noexcept {
  Release(block);
}
void operator delete[](void* block, std::size_t) noexcept {
  Release(block);
}
void operator delete(void* block, std::align_val_t) noexcept {
  Release(block);
}
void operator delete[](void* block, std::align_val_t) noexcept {
  Release(block);
}
void operator delete(void* block, std::size_t, std::align_val_t) noexcept {
  Release(block);
}
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept {
  Release(block);
}
