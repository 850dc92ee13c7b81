// SPDX-License-Identifier: GPL-3.0-or-later
// Transport records in their two forms. The run-time form, which senders build in memory, has
// pointer-sized (8-byte) offsets; the stored form, which vector packages hold, has the same
// fields with 4-byte offsets. The conversions list the pointer-sized fields of a record's type,
// rewrite each in the other width and correct every length and offset by the bytes gained or
// lost in front of what it counts or points to.
//
// A record is trusted for nothing: a size below its header, a field, a counted range or a
// walked array reaching outside the record, or fields that overlap, give no conversion.
#pragma once

#include <cstddef>
#include <cstdint>

struct tagORVTRANSPORTHEADER_RT;

namespace vexport {

enum class RecordForm { kStored, kRunTime };

// The record of `available` bytes (its size field must not claim more) in the other form, in a
// buffer for FreeTranslatedRecord; null when it has no stored form or does not hold together.
// Converting a run-time record rewrites its packed blocks in place: their base fields become 0
// and their internal pointers offsets from the block's start.
uint8_t* TranslateRecord(uint8_t* source, size_t available, RecordForm from);
void FreeTranslatedRecord(void* translated);

}  // namespace vexport

// The exported conversions, which read the record's size from the record itself.
extern "C" {
__attribute__((visibility("default"))) tagORVTRANSPORTHEADER_RT* TranslateST2RT(const void* stored);
__attribute__((visibility("default"))) void* TranslateRT2ST(tagORVTRANSPORTHEADER_RT* record);
__attribute__((visibility("default"))) void FreeTranslatedDataRT(tagORVTRANSPORTHEADER_RT* translated);
__attribute__((visibility("default"))) void FreeTranslatedDataST(void* translated);
}
