// SPDX-License-Identifier: GPL-3.0-or-later
#include "vexport/model/units.h"

#include <cstdlib>
#include <cstring>

namespace vexport {
namespace {

// Builds, refills, copies and frees unit records from one constant table that holds the text keys,
// the ratio to the inch as a whole-number fraction and the measuring system. A record owns heap
// copies of its two names, so it is refilled through SetUnit and given up through FreeUnit, which
// free them. The functions that take a record accept null and do nothing or return an empty
// result.
struct UnitEntry {
  const char* long_name;
  const char* short_name;
  int32_t numerator;
  int32_t denominator;
  int32_t system;
};

// Indexed by unit index - 1. A millimetre is 127/5 to the inch (25.4), a centimetre 127/50.
constexpr UnitEntry kUnits[] = {
    {"IDS_UN_MM_STRING", "IDS_UN_MM_SHORT", 127, 5, kMetric},
    {"IDS_UN_CM_STRING", "IDS_UN_CM_SHORT", 127, 50, kMetric},
    {"IDS_UN_IN_STRING", "IDS_UN_IN_SHORT", 1, 1, kImperial},
    {"IDS_UN_POINT_STRING", "IDS_UN_POINT_SHORT", 72, 1, kImperial},
    {"IDS_UN_PICA_STRING", "IDS_UN_PICA_SHORT", 6, 1, kImperial},
};

// Null and a failed allocation both give null; the caller owns the copy and releases it with free.
char* CopyText(const char* text) {
  if (text == nullptr) return nullptr;
  const size_t size = std::strlen(text) + 1;
  auto* copy = static_cast<char*>(std::malloc(size));
  if (copy != nullptr) std::memcpy(copy, text, size);
  return copy;
}

void FreeNames(tagUNIT* unit) {
  std::free(unit->long_name);
  std::free(unit->short_name);
  unit->long_name = nullptr;
  unit->short_name = nullptr;
}

}  // namespace

double UnitsPerInch(const tagUNIT* unit) {
  if (unit == nullptr || unit->denominator == 0) return 0.0;
  // The cast comes before the division: 127 / 5 in whole numbers would give 25, not 25.4.
  return static_cast<double>(unit->numerator) / unit->denominator;
}

void UnitSetup(tagUNIT* unit, int32_t index) {
  if (unit == nullptr) return;
  *unit = tagUNIT{index, nullptr, nullptr, 0, 0, 0};
  // Checked before the table is read, since index - 1 would lie outside it.
  if (index < kUnitMillimetre || index > kUnitPica) return;
  const UnitEntry& entry = kUnits[index - 1];
  unit->long_name = CopyText(entry.long_name);
  unit->short_name = CopyText(entry.short_name);
  unit->numerator = entry.numerator;
  unit->denominator = entry.denominator;
  unit->system = entry.system;
}

tagUNIT* NewUnit(int32_t index) {
  auto* unit = static_cast<tagUNIT*>(std::calloc(1, sizeof(tagUNIT)));
  UnitSetup(unit, index);
  return unit;
}

void SetUnit(tagUNIT* unit, int32_t index) {
  if (unit == nullptr) return;
  // The names go first, because UnitSetup overwrites the pointers without freeing them.
  FreeNames(unit);
  UnitSetup(unit, index);
}

tagUNIT* CopyUnit(const tagUNIT* unit) {
  if (unit == nullptr) return nullptr;
  auto* copy = static_cast<tagUNIT*>(std::malloc(sizeof(tagUNIT)));
  if (copy == nullptr) return nullptr;
  *copy = *unit;
  // The assignment copied the pointers; without names of its own, the copy and the source would
  // both free the same text.
  copy->long_name = CopyText(unit->long_name);
  copy->short_name = CopyText(unit->short_name);
  return copy;
}

void FreeUnit(tagUNIT* unit) {
  if (unit == nullptr) return;
  FreeNames(unit);
  std::free(unit);
}

}  // namespace vexport
