// SPDX-License-Identifier: GPL-3.0-or-later
#include "helpers/kdisc/medium_types.h"

#include <cmath>
#include <cstdio>
#include <iterator>

#include "platform/win/text.h"

namespace {

// Translates a drive's profile number into a medium type, and the type into its name, class and
// abilities. A type is a row number in kTypes, and kProfiles stores such numbers, so inserting or
// moving a row shifts the meaning of the others: 0x1B leads to 13, "DVD+R". The speed class in a
// row in turn selects the divisor and the word that FormatSpeed uses.
constexpr MediumType kTypes[] = {
    {nullptr, kNoClass, false, false, false},          {"CD-ROM", kCdClass, false, false, false},
    {"CD-R", kCdClass, false, true, false},            {"CD-RW", kCdClass, false, true, true},
    {"DVD-ROM", kDvdClass, true, false, false},        {"DVD-R", kDvdClass, true, true, false},
    {"DVD-RAM", kDvdClass, true, true, true},          {"DVD-RW (RO)", kDvdClass, true, true, true},
    {"DVD-RW (SR)", kDvdClass, true, true, true},      {"DVD+RW", kDvdClass, true, true, true},
    {"DD CD-ROM", kCdClass, false, false, false},      {"DD CD-R", kCdClass, false, true, false},
    {"DD CD-RW", kCdClass, false, true, true},         {"DVD+R", kDvdClass, true, true, false},
    {nullptr, kNoClass, false, false, false},          {"DVD+R DL", kDvdClass, true, true, false},
    {"DVD-R DL", kDvdClass, true, true, false},        {"BD-ROM", kBdClass, false, false, false},
    {"BD-R", kBdClass, false, true, false},            {"BD-RE", kBdClass, false, true, true},
    {"HD-DVD-ROM", kHdDvdClass, false, false, false},  {"HD-DVD-R", kHdDvdClass, false, true, false},
    {"HD-DVD-RW", kHdDvdClass, false, true, true},
};

struct ProfileType {
  int profile;
  int type;
};

constexpr ProfileType kProfiles[] = {
    {0x08, 1},  {0x09, 2},  {0x0A, 3},  {0x10, 4},  {0x11, 5},  {0x12, 6},  {0x13, 7},  {0x14, 8},
    {0x15, 16}, {0x16, 16}, {0x1A, 9},  {0x1B, 13}, {0x2B, 15}, {0x40, 17}, {0x41, 18}, {0x42, 18},
    {0x43, 19}, {0x50, 20}, {0x51, 21}, {0x52, 22}, {0xFFFF, 9},
};

// The single speed of each class in kB/s and its word.
constexpr double kSingleSpeed[] = {1.0, 176.0, 1385.0, 4495.5, 4568.5};
constexpr const char* kClassWord[] = {"", "CD", "DVD", "BD", "HDDVD"};

}  // namespace

int MediumTypeOfProfile(int profile, bool present) {
  // No disc is kept apart from an unknown profile, which gives 0, the nameless first row; the
  // dialog shows both as no medium.
  if (!present) return kNoMedium;
  for (const ProfileType& entry : kProfiles) {
    if (entry.profile == profile) return entry.type;
  }
  return 0;
}

MediumType MediumTypeInfo(int type) {
  if (type < 0 || type >= static_cast<int>(std::size(kTypes))) return kTypes[0];
  return kTypes[type];
}

bool MediumIsUsable(const MediumType& type, bool blank, bool dvdVideoProject) {
  // A blank CD-R suits a data project but not a video one, as its dvdClass is false; a written
  // DVD-R fails either way, while a written DVD+RW passes because it can be erased.
  return type.writable && (blank || type.erasable) && (type.dvdClass || !dvdVideoProject);
}

std::wstring FormatSpeed(int mediumClass, uint32_t kilobytesPerSecond, bool shortForm) {
  if (mediumClass < kNoClass || mediumClass > kHdDvdClass) mediumClass = kNoClass;
  const double times = kilobytesPerSecond / kSingleSpeed[mediumClass];
  // Only DVD speeds near 2.4 get a decimal: 3324 / 1385 = 2.4 would otherwise be shown as 2,
  // whereas 5540 / 1385 = 4 needs none.
  const bool decimal = mediumClass == kDvdClass && times > 2.3 && times < 2.5;
  char text[96];
  if (shortForm) {
    std::snprintf(text, sizeof text, decimal ? "%4.1f\u00D7" : "%2.0f\u00D7", times);
  } else {
    std::snprintf(text, sizeof text, decimal ? "%s %4.1f\u00D7 (%u kB/s)" : "%s %2.0f\u00D7 (%u kB/s)",
                  kClassWord[mediumClass], times, kilobytesPerSecond);
  }
  return kp::Utf8ToWide(text);
}
