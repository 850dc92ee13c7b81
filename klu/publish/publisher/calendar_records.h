// SPDX-License-Identifier: GPL-3.0-or-later
// The calendar records of the print publisher: one text style of a calendar and the settings of
// a calendar object of the page engine. Both are the engine's own record layouts (they travel
// whole inside its calendar object record), so their face names are UTF-16 fields.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/win/types.h"

#pragma pack(push, 1)
struct CalendarTextStyle {
  int32_t colour;      // 0x00BBGGRR; negative: no colour
  int32_t background;  // low 24 bits the colour; bit 31 set: no background
  char16_t face[32];
  uint8_t charset;
  uint8_t padding[3];
  int32_t italic;
  int32_t bold;
  float relSize;
};

struct PublishCalendarSettings {
  int32_t width;
  int32_t height;
  int32_t corners[8];  // top left, top right, bottom right, bottom left
  uint32_t flags;      // CalendarFlags
  int32_t firstDayOfWeek;  // 0 Monday .. 6 Sunday
  int32_t clrDayFrameColor;
  int32_t nDayFrameWidth;
  int32_t clrWeekLineColor;
  int32_t nWeekLineWidth;
  CalendarTextStyle monthStyle;
  CalendarTextStyle weekDayStyle;
  CalendarTextStyle dayStyle;
  CalendarTextStyle specialDayStyle;
  int32_t year;
  int32_t month;
  int32_t week;
  uint32_t flagsEx;  // CalendarFlagsEx
  CalendarTextStyle extraTextStyle;
};
#pragma pack(pop)
static_assert(sizeof(CalendarTextStyle) == 88);
static_assert(sizeof(PublishCalendarSettings) == 520);
static_assert(offsetof(PublishCalendarSettings, flags) == 40);
static_assert(offsetof(PublishCalendarSettings, monthStyle) == 64);
static_assert(offsetof(PublishCalendarSettings, year) == 416);
static_assert(offsetof(PublishCalendarSettings, flagsEx) == 428);
static_assert(offsetof(PublishCalendarSettings, extraTextStyle) == 432);

// The five text kinds, in the order of the settings' styles.
enum CalendarTextKind { kCalendarMonthText, kCalendarWeekDayText, kCalendarDayText, kCalendarSpecialText,
                        kCalendarExtraText, kCalendarTextKinds };

// CalendarFlags.
constexpr uint32_t kCalendarKindMask = 0x0000000F;
constexpr uint32_t kCalendarSpecialDaysMask = 0x000007F0;  // Monday 0x10 .. Sunday 0x400
constexpr uint32_t kCalendarMonday = 0x10;
constexpr uint32_t kCalendarAxisRotated = 0x00000800;
constexpr uint32_t kCalendarWeekDayLabelMask = 0x0000F000;
constexpr uint32_t kCalendarMonthLabelMask = 0x000F0000;
constexpr uint32_t kCalendarDayFrameVisible = 0x00100000;
constexpr uint32_t kCalendarWeekLineVisible = 0x00200000;
constexpr uint32_t kCalendarFromDescriptor = 0x00400000;
constexpr uint32_t kCalendarDayVAlignMask = 0x03000000;
constexpr uint32_t kCalendarDayHAlignMask = 0x0C000000;
constexpr uint32_t kCalendarMonthAlignMask = 0x30000000;
constexpr uint32_t kCalendarFreeDaysSpecial = 0x40000000;
constexpr uint32_t kCalendarNeighbourMonths = 0x80000000;
// CalendarFlagsEx.
constexpr uint32_t kCalendarExtraVAlignMask = 0x03;
constexpr uint32_t kCalendarExtraHAlignMask = 0x0C;
constexpr uint32_t kCalendarNameDays = 0x10;
constexpr uint32_t kCalendarHolidays = 0x20;
constexpr uint32_t kCalendarWeekOrientationMask = 0xC0;
constexpr uint32_t kCalendarWeekDayVAlignMask = 0x300;
constexpr uint32_t kCalendarWeekDayHAlignMask = 0xC00;

constexpr int32_t kNoColour = static_cast<int32_t>(0x80000000u);

// The face as a wide string, up to its terminator.
std::wstring CalendarStyleFace(const CalendarTextStyle& style);
// Keeps at most 31 characters and the terminator.
void SetCalendarStyleFace(CalendarTextStyle& style, std::wstring_view face);
