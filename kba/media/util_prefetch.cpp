// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstddef>

#include "kba/media/util.h"

#if defined(__x86_64__)
#include <cpuid.h>
#endif

namespace {

constexpr size_t kCacheLine = 64;

#if defined(__x86_64__)
// Whether the processor has the prefetch with write intent; one without it is left unasked.
bool HasPrefetchForWrite() {
  static const bool has = [] {
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    return __get_cpuid(0x80000001, &eax, &ebx, &ecx, &edx) && (ecx & bit_PRFCHW) != 0;
  }();
  return has;
}
#endif

}  // namespace

// The instructions are written out: the compiler takes a function of prefetches alone for one
// without effects and drops its calls.
void KdaUtilPrefetchForWrite(const void* at, size_t bytes) {
#if defined(__x86_64__)
  if (!HasPrefetchForWrite()) return KdaUtilPrefetchForRead(at, bytes);
  const char* const start = static_cast<const char*>(at);
  for (size_t offset = 0; offset < bytes; offset += kCacheLine) asm volatile("prefetchw %0" : : "m"(start[offset]));
#else
  KdaUtilPrefetchForRead(at, bytes);
#endif
}

void KdaUtilPrefetchForRead(const void* at, size_t bytes) {
  const char* const start = static_cast<const char*>(at);
  for (size_t offset = 0; offset < bytes; offset += kCacheLine) {
#if defined(__x86_64__)
    asm volatile("prefetcht0 %0" : : "m"(start[offset]));
#else
    __builtin_prefetch(start + offset, 0, 3);
#endif
  }
}
