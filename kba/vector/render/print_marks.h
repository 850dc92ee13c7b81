// SPDX-License-Identifier: GPL-3.0-or-later
// The prepress marks around a page, in the sheet's margin: registration marks, crop marks, a
// line with the page's name and number, a date line and colour bars with the name of the plate
// a separation prints. Positions are in document units.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

#include "platform/gdi/dc.h"

struct IOrvMapper;
struct tagDEVICETYPE;

// What the page information line tells; the name may be null.
struct tagPAGEINFO {
  const char* name;
  int32_t page;
  int32_t count;
};

// The marks the draw-state bits select: 0x20 registration marks, 0x40 crop marks, 0x80 the page
// information (when given), 0x100 the date and time, 0x2000 colour bars. The colour bars show
// their colours as the device's colour model prints them, and name its plate.
void DrawPrintMarks(HDC dc, IOrvMapper* mapper, const tagDEVICETYPE* device, uint32_t draw_state, const RECT* page,
                    const tagPAGEINFO* info);
// A cross 6 mm long with circles of 4 and 2 mm across, centred on the point.
void DrawRegistrationMark(HDC dc, IOrvMapper* mapper, POINT centre);
// Two 6 mm lines pointing away from the corner, starting 3 mm from it.
void DrawCropMark(HDC dc, IOrvMapper* mapper, POINT corner, int leftward, int upward);
// The date line's text: day/month/year, hour:minute with two digits.
std::string PrintMarkDate(const std::tm& local);
