// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ipp/src/vector_targets.h"

#include <cpuid.h>
#include <hwy/targets.h>

namespace kp::ipp {

namespace {

// The feature flags that Highway's x86 targets need, one bit each.
enum Feature : uint64_t {
  // These positions are this file's own numbering, unrelated to the bit positions CPUID reports;
  // Features() translates between the two.
  kSse = 1 << 0,
  kSse2 = 1 << 1,
  kSse3 = 1 << 2,
  kSsse3 = 1 << 3,
  kSse41 = 1 << 4,
  kSse42 = 1 << 5,
  kClmul = 1 << 6,
  kAes = 1 << 7,
  kAvx = 1 << 8,
  kAvx2 = 1 << 9,
  kF16c = 1 << 10,
  kFma = 1 << 11,
  kLzcnt = 1 << 12,
  kBmi = 1 << 13,
  kBmi2 = 1 << 14,
  kAvx512F = 1 << 15,
  kAvx512Vl = 1 << 16,
  kAvx512Dq = 1 << 17,
  kAvx512Bw = 1 << 18,
  kVnni = 1 << 19,
  kVpclmulqdq = 1 << 20,
  kVbmi = 1 << 21,
  kVbmi2 = 1 << 22,
  kVaes = 1 << 23,
  kPopcntdq = 1 << 24,
  kBitalg = 1 << 25,
};

// Each target with the features it needs, each including the one before.
constexpr uint64_t kSsse3Group = kSse | kSse2 | kSse3 | kSsse3;
// Carry-less multiply and AES count here too, so a processor with SSE4.2 but without AES stays at
// the SSSE3 target.
constexpr uint64_t kSse4Group = kSsse3Group | kSse41 | kSse42 | kClmul | kAes;
constexpr uint64_t kAvx2Group = kSse4Group | kAvx | kAvx2 | kF16c | kFma | kLzcnt | kBmi | kBmi2;
constexpr uint64_t kAvx3Group = kAvx2Group | kAvx512F | kAvx512Vl | kAvx512Dq | kAvx512Bw;
constexpr uint64_t kAvx3DlGroup = kAvx3Group | kVnni | kVpclmulqdq | kVbmi | kVbmi2 | kVaes | kPopcntdq | kBitalg;

struct Registers {
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
};

// The subleaf is fixed at 0, which matters for leaf 7, whose answer depends on ecx as well as eax.
Registers Cpuid(unsigned leaf) {
  Registers r;
  __cpuid_count(leaf, 0, r.eax, r.ebx, r.ecx, r.edx);
  return r;
}

// Moves one CPUID bit to its place in the feature mask: with bit 26 of edx set, If(edx, 26, kSse2)
// gives 2; with it clear, 0.
uint64_t If(unsigned word, int bit, Feature feature) { return (word >> bit) & 1 ? uint64_t{feature} : 0; }

// The first extended control register: which register states the operating system saves.
uint64_t SavedRegisterStates() {
  // xgetbv raises an invalid-opcode fault unless the operating system has enabled it, so call this
  // only after Features() has reported os_saves_registers.
  unsigned low = 0, high = 0;
  __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
  return (static_cast<uint64_t>(high) << 32) | low;
}

uint64_t Features(bool& os_saves_registers) {
  const unsigned max_leaf = Cpuid(0).eax;
  const Registers one = Cpuid(1);
  uint64_t features = If(one.edx, 25, kSse) | If(one.edx, 26, kSse2) | If(one.ecx, 0, kSse3) |
                      If(one.ecx, 1, kClmul) | If(one.ecx, 9, kSsse3) | If(one.ecx, 12, kFma) |
                      If(one.ecx, 19, kSse41) | If(one.ecx, 20, kSse42) | If(one.ecx, 25, kAes) |
                      If(one.ecx, 28, kAvx) | If(one.ecx, 29, kF16c);
  os_saves_registers = (one.ecx >> 27) & 1;
  // Extended leaves have a maximum of their own, read from leaf 0x80000000, so max_leaf says
  // nothing about them.
  if (Cpuid(0x80000000U).eax >= 0x80000001U) features |= If(Cpuid(0x80000001U).ecx, 5, kLzcnt);
  // Some processors answer a leaf above their maximum with another leaf's data, which would be
  // misread here as feature flags.
  if (max_leaf >= 7) {
    const Registers seven = Cpuid(7);
    features |= If(seven.ebx, 3, kBmi) | If(seven.ebx, 5, kAvx2) | If(seven.ebx, 8, kBmi2) |
                If(seven.ebx, 16, kAvx512F) | If(seven.ebx, 17, kAvx512Dq) | If(seven.ebx, 30, kAvx512Bw) |
                If(seven.ebx, 31, kAvx512Vl) | If(seven.ecx, 1, kVbmi) | If(seven.ecx, 6, kVbmi2) |
                If(seven.ecx, 9, kVaes) | If(seven.ecx, 10, kVpclmulqdq) | If(seven.ecx, 11, kVnni) |
                If(seven.ecx, 12, kBitalg) | If(seven.ecx, 14, kPopcntdq);
  }
  return features;
}

// Every bit of the group must be present; a single missing feature rules the target out.
bool Has(uint64_t features, uint64_t group) { return (features & group) == group; }

}  // namespace

int64_t ProcessorVectorTargets() {
  bool os_saves_registers = false;
  const uint64_t features = Features(os_saves_registers);
  int64_t targets = HWY_SCALAR | HWY_EMU128;
  if (Has(features, kSsse3Group)) targets |= HWY_SSSE3;
  if (Has(features, kSse4Group)) targets |= HWY_SSE4;
  // The wide registers are usable only when the operating system saves them on a switch: the
  // 256-bit halves (state bits 1 and 2), and for 512 bits the mask and upper registers (5 to 7).
  const uint64_t states = os_saves_registers ? SavedRegisterStates() : 0;
  // States 0x7 pass this test but not the next, allowing AVX2 alone; 0xE7 passes both.
  const bool saves_256 = (states & 0x6) == 0x6;
  const bool saves_512 = saves_256 && (states & 0xE0) == 0xE0;
  if (saves_256 && Has(features, kAvx2Group)) targets |= HWY_AVX2;
  if (saves_512 && Has(features, kAvx3Group)) targets |= HWY_AVX3;
  // Targets accumulate: since the groups nest, a processor that gets this bit also has those of
  // all the lesser targets.
  if (saves_512 && Has(features, kAvx3DlGroup)) targets |= HWY_AVX3_DL;
  return targets;
}

}  // namespace kp::ipp
