// SPDX-License-Identifier: GPL-3.0-or-later
// Units of measure: each unit's names, system and size against the inch, a value in document
// units (1/25400 inch) converted with it against plain arithmetic, and records refilled, copied
// and freed.
#include "vexport/model/units.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace vexport;

TEST(UnitsTest, EachUnitKnowsItsSizeNamesAndSystem) {
  struct Case {
    int32_t index;
    const char* long_name;
    const char* short_name;
    // How many of the unit make one inch, so a smaller unit has the larger number: 25.4 for
    // millimetres against 2.54 for centimetres.
    double per_inch;  // worked out by hand
    int32_t system;
  };
  const Case cases[] = {
      {kUnitMillimetre, "IDS_UN_MM_STRING", "IDS_UN_MM_SHORT", 25.4, kMetric},
      {kUnitCentimetre, "IDS_UN_CM_STRING", "IDS_UN_CM_SHORT", 2.54, kMetric},
      {kUnitInch, "IDS_UN_IN_STRING", "IDS_UN_IN_SHORT", 1.0, kImperial},
      {kUnitPoint, "IDS_UN_POINT_STRING", "IDS_UN_POINT_SHORT", 72.0, kImperial},
      {kUnitPica, "IDS_UN_PICA_STRING", "IDS_UN_PICA_SHORT", 6.0, kImperial},
  };
  // 3 inches and a half in document units.
  const int32_t value = 88900;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    tagUNIT* unit = NewUnit(c.index);
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->index, c.index);
    EXPECT_STREQ(unit->long_name, c.long_name);
    EXPECT_STREQ(unit->short_name, c.short_name);
    EXPECT_EQ(unit->system, c.system);
    EXPECT_DOUBLE_EQ(UnitsPerInch(unit), c.per_inch);
    // 88900 / 25400 is 3.5 inches, so the results are 88.9 mm, 252 points or 21 picas; the
    // tolerance absorbs floating-point rounding.
    EXPECT_NEAR(value / 25400.0 * UnitsPerInch(unit), 3.5 * c.per_inch, 1e-9);
    FreeUnit(unit);
  }
}

TEST(UnitsTest, AnIndexOutsideTheTableGivesNoNamesAndNoValues) {
  for (int32_t index : {0, 6, -1}) {
    SCOPED_TRACE(index);
    tagUNIT* unit = NewUnit(index);
    // A bad index still yields a record, which the caller has to free like any other.
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->long_name, nullptr);
    EXPECT_EQ(unit->short_name, nullptr);
    EXPECT_EQ(unit->numerator, 0);
    EXPECT_EQ(unit->denominator, 0);
    EXPECT_EQ(unit->system, 0);
    // Both terms of the ratio are zero here; a plain floating-point division would give NaN, which
    // fails this comparison.
    EXPECT_EQ(UnitsPerInch(unit), 0.0);
    FreeUnit(unit);
  }
}

TEST(UnitsTest, RecordsAreRefilledAndCopiedIndependently) {
  tagUNIT* unit = NewUnit(kUnitMillimetre);
  SetUnit(unit, kUnitPoint);
  EXPECT_STREQ(unit->short_name, "IDS_UN_POINT_SHORT");
  EXPECT_DOUBLE_EQ(UnitsPerInch(unit), 72.0);

  tagUNIT* copy = CopyUnit(unit);
  ASSERT_NE(copy, nullptr);
  // This compares addresses, not text: the copy must hold its own strings.
  EXPECT_NE(copy->long_name, unit->long_name);
  // The original is refilled and then freed before the copy is read, so a name shared between them
  // would show up as changed or released.
  SetUnit(unit, kUnitCentimetre);
  FreeUnit(unit);
  EXPECT_STREQ(copy->long_name, "IDS_UN_POINT_STRING");
  EXPECT_EQ(copy->index, kUnitPoint);
  FreeUnit(copy);

  // Null is accepted by both calls: copying it gives null and freeing it must simply return.
  EXPECT_EQ(CopyUnit(nullptr), nullptr);
  FreeUnit(nullptr);
}

}  // namespace
