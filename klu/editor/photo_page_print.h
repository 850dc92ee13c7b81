// SPDX-License-Identifier: GPL-3.0-or-later
// One printed page of a photo: the prepared image stretched into its rectangle and the caption
// in its band, drawn in hundredths of a millimetre from the printable area's corner on a
// printer DC, as one document sent to the printer or written to a file.
#pragma once

#include <string>

#include "kba/kim.h"
#include "klu/editor/print_colour_paths.h"
#include "klu/publish/print/photo_print_settings.h"
#include "platform/win/types.h"

struct PhotoPageJob {
  HIMAGE image = 0;       // the prepared image (24 bits drawn as a DIB, others through a DC)
  RECT imageRect{};       // micrometres on the physical sheet
  RECT printableRect{};
  RECT captionRect{};
  const PhotoPrintSettings* settings = nullptr;  // the caption and its font, place and alignment
  PrintColourPlan plan;
  std::wstring title;   // the job's document name
  std::wstring output;  // print to this file; empty: the printer
};

// A rectangle of the sheet in hundredths of a millimetre from the printable area's corner,
// y growing upwards.
RECT SheetRectToHimetric(const RECT& micrometres, const RECT& printable);

// The file a print goes to instead of the printer, asked with the save dialog; empty when the
// user cancels.
std::wstring AskPrintOutputFile(HWND owner);

// Prints the page; false when the printer or the file refused the job, which then leaves
// nothing behind.
bool PrintPhotoPage(HDC dc, const PhotoPageJob& job);
