// SPDX-License-Identifier: GPL-3.0-or-later
// Units of measure of the older document: the unit the document shows values in, the mapper
// converts with and the page setup names. A unit knows how many of it make an inch and carries
// the text keys of its long and short names (the short one follows values in status texts).
#pragma once

#include <cstdint>

namespace vexport {

enum UnitIndex : int32_t {
  kUnitMillimetre = 1,
  kUnitCentimetre = 2,
  kUnitInch = 3,
  kUnitPoint = 4,
  kUnitPica = 5,
};

enum MeasuringSystem : int32_t {
  kMetric = 1,
  kImperial = 2,
};

struct tagUNIT {
  int32_t index;
  char* long_name;   // a NUL-terminated copy of a text key, or null
  char* short_name;
  int32_t denominator;
  int32_t numerator;
  int32_t system;
};

// Units per inch: numerator / denominator (0 for a unit without values).
double UnitsPerInch(const tagUNIT* unit);

// Fills the record for the index; an index outside 1 to 5 leaves no names and zero values.
// The record's old names are not freed (see SetUnit).
void UnitSetup(tagUNIT* unit, int32_t index);
// A new record for the index; null when memory runs out.
tagUNIT* NewUnit(int32_t index);
// Frees the record's names, then refills it for another index.
void SetUnit(tagUNIT* unit, int32_t index);
// An independent copy; null for null.
tagUNIT* CopyUnit(const tagUNIT* unit);
// Frees the names and the record; null is accepted.
void FreeUnit(tagUNIT* unit);

}  // namespace vexport
