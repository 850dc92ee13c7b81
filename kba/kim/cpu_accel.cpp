// SPDX-License-Identifier: GPL-3.0-or-later
// Processor acceleration flags, the memory copy and fill of the image code, and the OpenMP
// switch.
#include <omp.h>

#if defined(__i386__)
#include <cpuid.h>
#endif

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>

#include "kba/kim/fast_memory.h"
#include "kba/kim_settings.h"

namespace {

constexpr int kAccelOff = 0;
// The flags are determined from the processor on the next use.
constexpr int kAccelUndetermined = 2;

// Read from any thread; the first reader resolves it. Every reader resolves the same value,
// so a relaxed store is enough.
std::atomic<int> g_cpu_accel{kAccelUndetermined};

// The only capability the image code asks for is SSE2. Every 64-bit x86 processor has it; a
// 32-bit one is asked through its feature leaf. Each question to the processor is a costly trap
// under a hypervisor, and the compiler's feature test would link the run-time library's probe,
// which asks for every leaf at load in every process.
int DetectCpuAccel() {
#if defined(__x86_64__)
  return kKimCpuAccelSse2;
#elif defined(__i386__)
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  return __get_cpuid(1, &eax, &ebx, &ecx, &edx) && (edx & bit_SSE2) ? kKimCpuAccelSse2 : kAccelOff;
#else
  return kAccelOff;
#endif
}

}  // namespace

int KimGetCpuAccel() {
  int flags = g_cpu_accel.load(std::memory_order_relaxed);
  if (flags != kAccelUndetermined) return flags;
  flags = DetectCpuAccel();
  g_cpu_accel.store(flags, std::memory_order_relaxed);
  return flags;
}

void KimEnableCpuAccel(int on) {
  if (!on) {
    g_cpu_accel.store(kAccelOff, std::memory_order_relaxed);
    return;
  }
  int expected = kAccelOff;
  g_cpu_accel.compare_exchange_strong(expected, kAccelUndetermined, std::memory_order_relaxed);
}

void KimAIPSuperSamplingScale_sse(HIMAGE, HIMAGE, int, RECT*) {}

void KimKillOpenMPThreads() { omp_set_dynamic(omp_get_max_threads()); }

namespace {

// Blocks from this size on are shared out among the processors in pieces of kPiece bytes: a
// new block's first touch (the kernel handing out its pages) and the copy itself then run side
// by side. Smaller ones are not worth waking the threads for.
constexpr size_t kSharedFrom = size_t{8} << 20;
constexpr size_t kPiece = size_t{1} << 20;

// Calls work(offset, length) for consecutive pieces covering count bytes.
template <typename Work>
void ForEachPiece(size_t count, Work work) {
  const auto pieces = static_cast<int64_t>((count + kPiece - 1) / kPiece);
#pragma omp parallel for schedule(static)
  for (int64_t i = 0; i < pieces; ++i) {
    const size_t offset = static_cast<size_t>(i) * kPiece;
    work(offset, std::min(kPiece, count - offset));
  }
}

}  // namespace

// No block path is faster than the run-time library's, so both always take it, large blocks
// a piece per processor. An empty block may come with null pointers, which memcpy and memset
// must never see.
void* KimFastMemCopy(void* destination, const void* source, size_t count) {
  if (count >= kSharedFrom) {
    auto* to = static_cast<unsigned char*>(destination);
    const auto* from = static_cast<const unsigned char*>(source);
    ForEachPiece(count, [&](size_t offset, size_t length) { std::memcpy(to + offset, from + offset, length); });
  } else if (count) {
    std::memcpy(destination, source, count);
  }
  return destination;
}

void* KimFastMemSet(void* destination, int value, size_t count) {
  if (count >= kSharedFrom) {
    auto* to = static_cast<unsigned char*>(destination);
    ForEachPiece(count, [&](size_t offset, size_t length) { std::memset(to + offset, value, length); });
  } else if (count) {
    std::memset(destination, value, count);
  }
  return destination;
}
