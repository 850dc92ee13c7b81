// SPDX-License-Identifier: GPL-3.0-or-later
// Printing one image with its caption as a fixed-layout document sent straight to a printer
// (print mode 5). This platform has no such print path: the print libraries never load, so a
// print in that mode ends silently and the mode is not offered (XpsPrintAvailable).
#pragma once

#include "kba/kim.h"
#include "platform/gdi/font.h"
#include "platform/win/types.h"

struct DEVMODEW;

// The print libraries and their entry points, all null while not loaded.
struct SXpsPrintApi {
  HMODULE xpsPrint = nullptr;
  HMODULE printTicket = nullptr;
  void* startXpsPrintJob = nullptr;
  void* openProvider = nullptr;
  void* closeProvider = nullptr;
  void* convertDevModeToPrintTicket = nullptr;
};

// FALSE with the record cleared: the libraries are not there.
BOOL LoadXpsPrintApi(SXpsPrintApi* api);
void FreeXpsPrintApi(SXpsPrintApi* api);
// Whether print mode 5 can be offered: never here.
bool XpsPrintAvailable();

// Ends at once without a message when there is no image, no printer settings or no print
// libraries (here always). Rectangles in micrometres; alignment 0 left, 1 centred, 2 right.
void PrintImageXps(HWND owner, HMODULE resources, const DEVMODEW* devMode, const RECT* printable, HIMAGE image,
                   const RECT* imageRect, const wchar_t* caption, const RECT* captionRect, const LOGFONTW* font,
                   BOOL reserved, int alignment);
