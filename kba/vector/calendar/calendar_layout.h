// SPDX-License-Identifier: GPL-3.0-or-later
// The calendar layout: a calendar layout record (type 80) turned into the rectangles, lines and
// text frames of one group, sent back through the transport side that delivered it, with the
// names, texts and free days of the receiving document's calendar context.
#pragma once

#include <cstdint>

#include "kba/vector/calendar/calendar_context.h"
#include "platform/com/unknown.h"

struct IOrvDocument;

#pragma pack(push, 1)
// A text part of a calendar: colours, face, style and relative size.
struct tagORVDATEFONT_RT {
  int32_t text_color;
  int32_t background_color;  // negative: none
  char16_t face[32];
  uint8_t charset;
  uint8_t padding[3];
  int32_t italic;
  int32_t bold;
  float relative_size;
};

struct tagORVDATEPOINT_RT {
  int32_t x, y;
};

// What one calendar object of a page shows; version 0 records carry up to `second_flags`.
struct tagORVDATELAYOUT_RT {
  int32_t width, height;
  tagORVDATEPOINT_RT corners[4];  // top left, top right, bottom right, bottom left
  uint32_t flags;
  int32_t first_day;
  int32_t grid_color, grid_width;
  int32_t separator_color, separator_width;
  tagORVDATEFONT_RT title, day_names, day_numbers, highlighted;
  int32_t year, month, week;
  uint32_t second_flags;
  tagORVDATEFONT_RT day_texts;
};
#pragma pack(pop)
static_assert(sizeof(tagORVDATEFONT_RT) == 88);
static_assert(sizeof(tagORVDATELAYOUT_RT) == 520);
static_assert(offsetof(tagORVDATELAYOUT_RT, second_flags) == 428);

constexpr uint32_t kCalendarLayoutRecord = 80;
constexpr uint32_t kCalendarDescriptorAt = 36;

// The font size in points at which `text` in the part's font fits a box of the page units
// given; 0 when no font or device context can be made.
float calendarFitFontSize(const tagORVDATEFONT_RT* part, int box_width, int box_height, const wchar_t* text);

// Lays out the record's calendar, sending every style and object to `side` with `context`.
// `flags` are the transport flags the record came with; `document` takes the rotation of a
// calendar whose rectangle is not axis-aligned.
HRESULT calendarLayoutRecord(CalendarContextHolder& holder, const tagORVTRANSPORTHEADER_RT* record, IUnknown* side,
                             void* context, uint32_t flags, IOrvDocument* document);
