// SPDX-License-Identifier: GPL-3.0-or-later
// Poly-polylines: sets of polylines whose points carry kind codes (a line, a cubic or a
// quadratic starts there, or the polyline ends), with integer or float points, their copies,
// comparison and freeing, and the packed block in which one travels whole: a 24-byte header,
// the line records, then every line's points and kinds back to back. Arrays are made with array
// new, records with scalar new.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kba/kim_morph.h"
#include "platform/win/types.h"

constexpr int32_t kKindLine = 1;
constexpr int32_t kKindCubic = 2;
constexpr int32_t kKindCubicControl1 = 3;
constexpr int32_t kKindCubicControl2 = 4;
constexpr int32_t kKindQuadratic = 5;
constexpr int32_t kKindQuadraticControl = 6;
constexpr int32_t kKindEnd = 100;

struct tagMEGAPLINE_RT {
  POINT* points;
  int32_t* kinds;
  int32_t count;
  uint32_t flags;  // 0 open, else closed
};
struct tagMEGAPPLINE_RT {
  tagMEGAPLINE_RT* lines;
  int32_t count;
};
struct tagFMEGAPLINE_RT {
  tagFPOINT* points;
  int32_t* kinds;
  int32_t count;
  uint32_t flags;
};
struct tagFMEGAPPLINE_RT {
  tagFMEGAPLINE_RT* lines;
  int32_t count;
};
static_assert(sizeof(tagMEGAPLINE_RT) == 24 && sizeof(tagFMEGAPLINE_RT) == 24);

// Null does nothing; otherwise every line's arrays, the line array and the record are freed.
void Delete(tagMEGAPPLINE_RT* mppl);
void Delete(tagFMEGAPPLINE_RT* mppl);
void DestroyMegaPPLine(tagMEGAPPLINE_RT* mppl);
// A record held by value: its lines' arrays and its line array are freed, and it is left empty.
void Delete(tagMEGAPPLINE_RT& mppl);
void Delete(tagFMEGAPPLINE_RT& mppl);
// One polyline made by scalar new, with its arrays; null does nothing.
void Delete(tagMEGAPLINE_RT* line);
void Delete(tagFMEGAPLINE_RT* line);
// A polyline held by value: its arrays are freed and it is left empty.
void Delete(tagMEGAPLINE_RT& line);

// Deep copies that keep only polylines of at least 2 points; null for null.
tagMEGAPPLINE_RT* DuplicateMEGAPPLINE(const tagMEGAPPLINE_RT* mppl);
tagFMEGAPPLINE_RT* DuplicateFMEGAPPLINE(const tagFMEGAPPLINE_RT* mppl);
// A deep copy of one polyline into the caller's record.
void DuplicateMEGAPLINE(tagMEGAPLINE_RT* target, const tagMEGAPLINE_RT* line);
// The total of the lines' points; 0 for null.
int32_t GetMPPLinePointCount(const tagMEGAPPLINE_RT* mppl);
// 1 when both have the same lines, closures and kinds and every coordinate matches (exactly for
// tolerance 0, else each difference below the tolerance), else 0.
int ComparePPLines(const tagMEGAPPLINE_RT* a, const tagMEGAPPLINE_RT* b, int tolerance);
int ComparePPLines(const tagFMEGAPPLINE_RT* a, const tagFMEGAPPLINE_RT* b, float tolerance);

// Copies between the point forms, keeping polylines of at least 2 points; to integers each
// coordinate plus 0.5, toward zero. Null for null.
tagFMEGAPPLINE_RT* MegaPPLineToFMegaPPLine(const tagMEGAPPLINE_RT* mppl);
tagMEGAPPLINE_RT* FMegaPPLineToMegaPPLine(const tagFMEGAPPLINE_RT* mppl);
// One polyline of the points (at least 1): kinds 1, the last 100, closed when the first and last
// points are equal.
tagFMEGAPPLINE_RT* CreateFMegaPPLineFromPoints(const POINT* points, int32_t count);
tagFMEGAPPLINE_RT* CreateFMegaPPLineFromFPoints(const tagFPOINT* points, int32_t count);
// One polyline per count, each taking the next points of the array in turn.
tagFMEGAPPLINE_RT* CreateFMegaPPLineFromPointCounts(const POINT* points, const int32_t* counts, int32_t lines);
tagFMEGAPPLINE_RT* CreateFMegaPPLineFromFPointCounts(const tagFPOINT* points, const int32_t* counts, int32_t lines);

// ---- The packed block (the float form shares the layout: both point forms take 8 bytes) ----

constexpr size_t kMegaPackHeaderSize = 24;
constexpr size_t kMegaPackLineSize = 24;
constexpr size_t kMegaPackPointSize = 12;  // the point and its kind

// Every function on a block exists under two names with one body: `mppl...` for integer and
// `fmppl...` for float poly-polylines.

// 24 + 24·lines + 12·points.
uint64_t mpplMegaPackCalcSize(uint32_t lines, uint32_t points);
uint64_t fmpplFMegaPackCalcSize(uint32_t lines, uint32_t points);
// The size a block of the poly-polyline takes; 0 for null.
uint64_t mpplMegaPackCalcSizeFromMPPL(const tagMEGAPPLINE_RT* mppl);
uint64_t fmpplFMegaPackCalcSizeFromFMPPL(const tagFMEGAPPLINE_RT* mppl);
// A block with its header set up for the counts (null when either is 0), line 0 placed.
uint8_t* mpplMegaPackAlloc(uint32_t lines, uint32_t points);
uint8_t* fmpplFMegaPackAlloc(uint32_t lines, uint32_t points);
// The same set-up on the caller's block; null does nothing.
void mpplMegaPackInit(uint8_t* block, uint32_t lines, uint32_t points);
void fmpplFMegaPackInit(uint8_t* block, uint32_t lines, uint32_t points);
// Gives line `index` its count and places the next line right behind it; in order 0, 1, ...
void mpplMegaPackAlloc_AssignPline(uint8_t* block, int32_t index, int32_t count);
void fmpplFMegaPackAlloc_AssignPline(uint8_t* block, int32_t index, int32_t count);
// The same with a polyline's count, then copies its points and kinds and takes its flags, which
// it answers; a null block does nothing.
uint32_t mpplMegaPackAlloc_AssignPlineFromMPL(uint8_t* block, int32_t index, const tagMEGAPLINE_RT* line);
uint32_t fmpplFMegaPackAlloc_AssignPlineFromFMPL(uint8_t* block, int32_t index, const tagFMEGAPLINE_RT* line);
// Packs the poly-polyline into the caller's block, which must be large enough; null block or
// input does nothing. The copy flag changes nothing in the result.
void mpplMegaPackInitFromMPPL(uint8_t* block, const tagMEGAPPLINE_RT* mppl, int copy);
void fmpplFMegaPackInitFromFMPPL(uint8_t* block, const tagFMEGAPPLINE_RT* mppl, int copy);
// A new block holding the poly-polyline; null for null or for no line or point.
uint8_t* mpplMegaPackAllocFromMPPL(const tagMEGAPPLINE_RT* mppl);
uint8_t* fmpplFMegaPackAllocFromFMPPL(const tagFMEGAPPLINE_RT* mppl);
// The poly-polyline inside a block, as a record by value: the header's own copy of it (offset
// 12) is unaligned, while the line records it points to (offset 24) are aligned.
tagMEGAPPLINE_RT mpplMegaPackRecord(uint8_t* block);
tagFMEGAPPLINE_RT fmpplFMegaPackRecord(uint8_t* block);
// Sets every address of a block made by this process anew from its layout, for the block where
// it lies now (after a copy).
void mpplMegaPackValidate(uint8_t* block);
void fmpplFMegaPackValidate(uint8_t* block);
// A byte copy of a block at `copy` (which may lie unaligned inside a record) gets the addresses
// of its new place, moved by how far it lies from `source`; every address is read and written
// through memory copies.
void mpplMegaPackRebaseCopy(uint8_t* copy, const uint8_t* source);
// A copy of the stored size, validated; null for null.
uint8_t* mpplMegaPackDuplicate(const uint8_t* block);
uint8_t* fmpplFMegaPackDuplicate(const uint8_t* block);

// The one entry for blocks from outside (a file, a plug-in, the clipboard): `size` bytes that
// claim to be a block. They are one only when the stored size is `size` and equals
// 24 + 24·L + 12·P (in 64-bit arithmetic) for L ≥ 0 lines whose counts, each ≥ 0, sum to P, and
// every non-empty line's kinds read as whole segments: 1 before a further point, 2 then 3 and 4
// before a further point, 5 then 6 before a further point, 100 on the last point only. Then
// every address is computed from the layout (no stored address is used) and true answered;
// otherwise the bytes stay as they were and false is answered. A block must start on an 8-byte
// boundary, as blocks of array new do, so that its line records are aligned.
bool mpplMegaPackCheck(uint8_t* block, size_t size);
bool fmpplFMegaPackCheck(uint8_t* block, size_t size);

// A new block of a checked or validated one in which every quadratic became a cubic, or null
// when it holds no point. The input is validated in place and stays the caller's.
uint8_t* mpplMegaPackReconvert(uint8_t* block);
