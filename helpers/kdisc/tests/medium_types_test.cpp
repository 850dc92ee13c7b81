// SPDX-License-Identifier: GPL-3.0-or-later
// The medium types: MMC profiles mapped onto them, which media can take a project, and the
// speed texts of each class.
#include "helpers/kdisc/medium_types.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(MediumTypes, ProfilesMapOntoTheTypes) {
  const struct {
    int profile;
    bool present;
    int type;
  } table[] = {{0x09, true, 2},   {0x0A, true, 3},  {0x11, true, 5},  {0x14, true, 8},  {0x1A, true, 9},
               {0x1B, true, 13},  {0x2B, true, 15}, {0x15, true, 16}, {0x41, true, 18}, {0x43, true, 19},
               {0xFFFF, true, 9}, {0x09, false, kNoMedium},           {0x7777, true, 0}};
  for (const auto& row : table) EXPECT_EQ(row.type, MediumTypeOfProfile(row.profile, row.present)) << row.profile;
  EXPECT_STREQ("DVD+R DL", MediumTypeInfo(15).name);
  EXPECT_EQ(nullptr, MediumTypeInfo(kNoMedium).name);
  EXPECT_EQ(kNoClass, MediumTypeInfo(99).mediumClass);
}

TEST(MediumTypes, OnlyAWritableMediumThatCanBeFilledIsUsable) {
  const struct {
    int type;
    bool blank, dvdVideo, usable;
  } table[] = {
      {5, true, true, true},     // a blank DVD-R takes a DVD-Video project
      {2, true, true, false},    // a blank CD-R does not
      {18, true, false, true},   // a blank BD-R takes a data project
      {3, false, false, true},   // a written CD-RW is erased first
      {2, false, false, false},  // a written CD-R cannot be used
      {1, true, false, false},   // a CD-ROM cannot be written
      {0, true, false, false},   // nor an unknown medium
  };
  for (const auto& row : table) {
    EXPECT_EQ(row.usable, MediumIsUsable(MediumTypeInfo(row.type), row.blank, row.dvdVideo)) << row.type;
  }
}

TEST(MediumTypes, SpeedsAreMultiplesOfTheClasssSingleSpeed) {
  const struct {
    int mediumClass;
    uint32_t speed;
    std::wstring shortForm, longForm;
  } table[] = {
      {kDvdClass, 3324, L" 2.4\u00D7", L"DVD  2.4\u00D7 (3324 kB/s)"},
      {kDvdClass, 2770, L" 2\u00D7", L"DVD  2\u00D7 (2770 kB/s)"},
      {kCdClass, 8448, L"48\u00D7", L"CD 48\u00D7 (8448 kB/s)"},
      {kBdClass, 8991, L" 2\u00D7", L"BD  2\u00D7 (8991 kB/s)"},
      {kNoClass, 5, L" 5\u00D7", L"  5\u00D7 (5 kB/s)"},
  };
  for (const auto& row : table) {
    EXPECT_EQ(row.shortForm, FormatSpeed(row.mediumClass, row.speed, true));
    EXPECT_EQ(row.longForm, FormatSpeed(row.mediumClass, row.speed, false));
  }
}

}  // namespace
