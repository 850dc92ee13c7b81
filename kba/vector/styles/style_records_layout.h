// SPDX-License-Identifier: GPL-3.0-or-later
// Reading and writing the fields of style records at their offsets (records lie anywhere, so
// fields are copied, never dereferenced in place), shared by the packers and the style kinds.
#pragma once

#include <cstdint>
#include <cstring>

#include "kba/styles.h"

template <typename T>
T RecordGet(const void* record, uint64_t at) {
  T value;
  std::memcpy(&value, static_cast<const uint8_t*>(record) + at, sizeof value);
  return value;
}

template <typename T>
void RecordPut(void* record, uint64_t at, T value) {
  std::memcpy(static_cast<uint8_t*>(record) + at, &value, sizeof value);
}

// The generator's current value, advanced when it is not -1.
uint32_t KvdNextRecordId();

// Runs the two-pass protocol for a record of `size` bytes: `fill` gets the zeroed record.
template <typename Fill>
uint32_t KvdPackRecord(void* buffer, uint32_t room, uint64_t size, Fill fill) {
  if (size > UINT32_MAX) return 0;
  if (!buffer) return static_cast<uint32_t>(size);
  if (room < size) return 0;
  std::memset(buffer, 0, size);
  fill(static_cast<uint8_t*>(buffer));
  return static_cast<uint32_t>(size);
}

// The common header: size, type word, flag, and `count` references whose ids and slot numbers
// lie at the offsets given (both 0 when there are none), with the record id.
void KvdPutRecordHeader(uint8_t* record, uint32_t size, uint32_t type, uint32_t flag, uint32_t count,
                        uint64_t ids_at, uint64_t slots_at, uint32_t id);
// Reference arrays: the ids at `ids_at`, the slots right after them.
void KvdPutReferences(uint8_t* record, uint64_t ids_at, const uint32_t* ids, const uint32_t* slots, uint32_t count);
// The 112-byte font record: parent, fill and outline ids in slots 0, 1 and 2.
void KvdPutFontRecord(uint8_t* record, const char* face, uint32_t flags, float size, uint32_t charset,
                      const uint32_t ids[3], uint32_t id);
