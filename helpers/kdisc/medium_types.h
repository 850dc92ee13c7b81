// SPDX-License-Identifier: GPL-3.0-or-later
// The kinds of medium the burner tells apart: the disc-writing layer's MMC profile numbers
// mapped onto the burner's medium types, each type's name, class and properties, and the
// speed texts of a class.
#pragma once

#include <cstdint>
#include <string>

enum MediumClass { kNoClass = 0, kCdClass = 1, kDvdClass = 2, kBdClass = 3, kHdDvdClass = 4 };

constexpr int kNoMedium = 14;

struct MediumType {
  const char* name;  // null for "no medium" and unknown types: the caller's texts name those
  int mediumClass;
  bool dvdClass;
  bool writable;
  bool erasable;
};

// The burner's type of an MMC profile (a "stdio:" file drive counts as a DVD+RW: it is
// overwritten in place); kNoMedium without a medium, 0 for a profile it does not know.
int MediumTypeOfProfile(int profile, bool present);
// The properties of a type; a type outside the table has none.
MediumType MediumTypeInfo(int type);
// Whether a medium of the type can take the project: a writable type, blank or erasable; a
// DVD-Video project needs a DVD-class type.
bool MediumIsUsable(const MediumType& type, bool blank, bool dvdVideoProject);
// The speed as a multiple of the class's single speed: long "DVD  2.4× (3324 kB/s)" or short
// " 2.4×".
std::wstring FormatSpeed(int mediumClass, uint32_t kilobytesPerSecond, bool shortForm);
