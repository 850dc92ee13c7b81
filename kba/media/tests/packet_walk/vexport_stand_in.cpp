// SPDX-License-Identifier: GPL-3.0-or-later
// A stand-in for the vector pack's translation, for the packet walk's tests: a record of 64
// bytes (the packet's type, its word at offset 8 and its body's length, and the two image
// fields the walk reads) followed by a copy of the stored packet. A bitmap style or preview
// packet whose first body byte is not 0 says that an image follows it. Types from 84 on are
// refused, as the pack refuses them.
#include <cstdint>
#include <cstring>

struct tagORVTRANSPORTHEADER_RT;

namespace {

uint32_t Le32(const uint8_t* bytes) { return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | uint32_t{bytes[3]} << 24; }

}  // namespace

extern "C" __attribute__((visibility("default"))) tagORVTRANSPORTHEADER_RT* TranslateST2RT(const void* stored) {
  const auto* packet = static_cast<const uint8_t*>(stored);
  const uint32_t size = Le32(packet), type = Le32(packet + 4);
  if ((type & 0xFFFF) >= 84) return nullptr;
  auto* record = new uint8_t[64 + size]();
  std::memcpy(record, packet + 4, 8);
  const uint32_t body = size - 28;
  std::memcpy(record + 8, &body, 4);
  const bool image = body > 0 && packet[28] != 0;
  if (type == 14 && image) record[44] = 1;
  if (type == 30 && image) record[36] = 1;
  std::memcpy(record + 64, packet, size);
  return reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(record);
}

extern "C" __attribute__((visibility("default"))) void FreeTranslatedDataRT(tagORVTRANSPORTHEADER_RT* record) {
  delete[] reinterpret_cast<uint8_t*>(record);
}
