// SPDX-License-Identifier: GPL-3.0-or-later
// The one check every transport record passes before anything reads its payload: a loader of
// records (an object's ApplyRecord, the receiving side of a transfer) calls it first.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kba/styles.h"

// Where a record comes from. Records of this process may carry raw handles of this process
// (preview images, metafiles); a record from a file, a plug-in or the clipboard never does, and
// one that claims to is refused.
enum class RecordOrigin { kThisProcess, kOutside };

// S_OK when the `available` bytes at `record` hold one sound record:
// - its size is at least the 36-byte header and at most `available`;
// - with style references, the id and role arrays (offset + 4 x count, in 64-bit arithmetic)
//   lie inside the record and behind its header;
// - the payload of a type the model builds has the size its type gives, and its strings end
//   with their terminator inside the record;
// - every packed outline the record carries lies inside it and passes the packed poly-polyline
//   check (its bytes are checked on an aligned copy and left as they are).
// E_INVALIDARG otherwise; E_ACCESSDENIED for a sound record of type 30 or 57 from outside.
// A record handed over inside the process with no length of its own beside it (an ApplyRecord
// call) is checked against its own size word: `available` is then record->size. Whoever reads
// records from a file, a plug-in or the clipboard passes the bytes it holds and kOutside.
HRESULT CheckTransportRecord(const tagORVTRANSPORTHEADER_RT* record, size_t available, RecordOrigin origin);

// Whether `count` entries of `width` bytes at byte `at` lie inside a record of `size` bytes and
// behind its header, in 64-bit arithmetic that no count or offset can wrap.
bool RecordArrayInside(uint64_t at, uint64_t count, uint64_t width, uint64_t size);
