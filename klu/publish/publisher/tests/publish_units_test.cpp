// SPDX-License-Identifier: GPL-3.0-or-later
// The display units of the publisher's lengths: micrometres shown in millimetres or inches and
// stored back as value x factor + 0.5, truncated, with each unit's step and format.
#include "klu/publish/publisher/publish_units.h"

#include <gtest/gtest.h>

#include "klu/publish/publisher/tests/application_texts.h"

namespace {

TEST(PublishUnits, ConvertShownValuesToMicrometresRoundingHalfUp) {
  const ApplicationTexts texts;
  struct Case {
    int units;
    float shown;
    int stored;
  };
  const Case cases[] = {
      {0, 210.0f, 210000}, {0, 215.9f, 215900}, {0, 0.35f, 350},  {0, 0.0004f, 0},   {0, 0.0006f, 1},
      {0, 2500.0f, 2500000}, {1, 8.5f, 215900}, {1, 0.013f, 330}, {1, 11.69f, 296926}, {1, 0.00001f, 0},
      {1, 0.00003f, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.units << " " << c.shown);
    EXPECT_EQ(ToMicrometres(c.shown, PublishUnitOf(c.units)), c.stored);
  }
  EXPECT_FLOAT_EQ(FromMicrometres(215900, PublishUnitOf(1)), 8.5f);
  EXPECT_FLOAT_EQ(FromMicrometres(297000, PublishUnitOf(0)), 297.0f);
}

TEST(PublishUnits, EachUnitHasItsStepAndFormat) {
  const ApplicationTexts texts;
  const PublishUnit millimetres = PublishUnitOf(0);
  const PublishUnit inches = PublishUnitOf(1);
  EXPECT_EQ(millimetres.factor, 1000);
  EXPECT_FLOAT_EQ(millimetres.step, 1.0f);
  EXPECT_EQ(millimetres.format, L"%3.2f mm");
  EXPECT_EQ(inches.factor, 25400);
  EXPECT_FLOAT_EQ(inches.step, 0.1f);
  EXPECT_EQ(inches.format, L"%3.3f in");
}

}  // namespace
