// SPDX-License-Identifier: GPL-3.0-or-later
// Processor acceleration flags, the memory copy and fill of the image code, and the OpenMP
// switch.
#include <omp.h>

#include <atomic>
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

// The only capability the image code asks for is SSE2.
int DetectCpuAccel() {
#if defined(__x86_64__) || defined(__i386__)
  return __builtin_cpu_supports("sse2") ? kKimCpuAccelSse2 : kAccelOff;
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

// No block path is faster than the run-time library's, so both always take it. An empty
// block may come with null pointers, which memcpy and memset must never see.
void* KimFastMemCopy(void* destination, const void* source, size_t count) {
  if (count) std::memcpy(destination, source, count);
  return destination;
}

void* KimFastMemSet(void* destination, int value, size_t count) {
  if (count) std::memset(destination, value, count);
  return destination;
}
