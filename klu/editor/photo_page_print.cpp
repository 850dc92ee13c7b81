// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/editor/photo_page_print.h"

#include <cmath>

#include "kba/kim_icm.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/text.h"
#include "platform/print/print_job.h"
#include "klu/shell/shell_helpers.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/user.h"
#include "platform/win/files.h"

namespace {

// Prints one photo page as a GDI document and asks for the file that a print can go to.
// PrintPhotoPage opens the document and the page, sets the DC's colour handling and map mode, and
// then draws the image and the caption, whose rectangles SheetRectToHimetric has turned into the
// units of that mode. Once the document is open, a failure to start or end the page or to end the
// document leads to AbortDoc.
int Round(double value) { return static_cast<int>(std::lround(value)); }

// The rectangle's bottom is smaller than its top, so the height passed on is negative; that draws
// upright because y grows upwards in the page's map mode.
void DrawPrintImage(HDC dc, HIMAGE image, const RECT& to) {
  const int width = KIMWidth(image), height = KIMHeight(image);
  if (KIMbpp(image) == 24) {
    // Batched GDI drawing into the bitmap has to be finished before its bits are read directly.
    GdiFlush();
    SetStretchBltMode(dc, COLORONCOLOR);
    StretchDIBits(dc, to.left, to.top, to.right - to.left, to.bottom - to.top, 0, 0, width, height,
                  KIMGetBits(image), reinterpret_cast<BITMAPINFO*>(KIMGetBitmapInfoHeader(image)), DIB_RGB_COLORS,
                  SRCCOPY);
    return;
  }
  const HDC memory = CreateCompatibleDC(dc);
  const HGDIOBJ old = SelectObject(memory, KIMGetBitmap(image));
  StretchBlt(dc, to.left, to.top, to.right - to.left, to.bottom - to.top, memory, 0, 0, width, height, SRCCOPY);
  SelectObject(memory, old);
  DeleteDC(memory);
}

// The caption's font height is in screen pixels: it becomes hundredths of a millimetre.
void DrawCaption(HDC dc, const PhotoPrintSettings& settings, RECT band) {
  LOGFONTW font = settings.captionFont;
  // At 96 dpi a height of -16 becomes -16 * 2540 / 96 = -423. The sign survives, and GDI takes a
  // negative height as the character height.
  font.lfHeight = Round(font.lfHeight * 2540.0 / ScreenDpiY());
  const HFONT handle = CreateFontIndirectW(&font);
  const HGDIOBJ old = SelectObject(dc, handle);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(0, 0, 0));
  // The band's height is negative here, so adding a fifteenth of it moves the text down: a band
  // from -1000 to -2500 starts at -1100.
  if (settings.captionPos == 1) band.top += Round((band.bottom - band.top) / 15.0);
  const UINT align = settings.captionAlign == 1 ? DT_CENTER : settings.captionAlign == 2 ? DT_RIGHT : DT_LEFT;
  DrawTextW(dc, settings.captionText.c_str(), -1, &band, align | DT_NOCLIP);
  SelectObject(dc, old);
  DeleteObject(handle);
}

// In the modes where the device converts, the printer's profile when its file exists.
void SelectPrinterProfile(HDC dc, const PrintColourPlan& plan) {
  // With ICM_DONE_OUTSIDEDC the pixels are already in the printer's colours, so no profile is set
  // for the device to convert with.
  if (!plan.printerColour || plan.icmMode != ICM_ON) return;
  const wchar_t* profile = KimICMGetPrinterProfilePath();
  if (profile && *profile && GetFileAttributesW(profile) != INVALID_FILE_ATTRIBUTES)
    SetICMProfileW(dc, const_cast<LPWSTR>(profile));
}

}  // namespace

// Ten micrometres make one unit: with a printable area starting at 5000, a left of 20000 becomes
// 1500 and a top of 20000 becomes -1500.
RECT SheetRectToHimetric(const RECT& r, const RECT& printable) {
  return RECT{Round((r.left - printable.left) / 10.0), -Round((r.top - printable.top) / 10.0),
              Round((r.right - printable.left) / 10.0), -Round((r.bottom - printable.top) / 10.0)};
}

bool PrintPhotoPage(HDC dc, const PhotoPageJob& job) {
  DOCINFOW info{};
  info.cbSize = sizeof info;
  info.lpszDocName = job.title.c_str();
  info.lpszOutput = job.output.empty() ? nullptr : job.output.c_str();
  if (StartDocW(dc, &info) <= 0) return false;
  if (StartPage(dc) <= 0) {
    AbortDoc(dc);
    return false;
  }
  if (job.plan.printerColour) SetICMMode(dc, job.plan.icmMode);
  SelectPrinterProfile(dc, job.plan);
  SetMapMode(dc, MM_HIMETRIC);
  DrawPrintImage(dc, job.image, SheetRectToHimetric(job.imageRect, job.printableRect));
  if (job.settings && job.settings->caption)
    DrawCaption(dc, *job.settings, SheetRectToHimetric(job.captionRect, job.printableRect));
  if (EndPage(dc) > 0 && EndDoc(dc) > 0) return true;
  AbortDoc(dc);
  return false;
}

std::wstring AskPrintOutputFile(HWND owner) {
  constexpr UINT kCaption = 30002, kFilter = 30003;
  // The dialog expects pairs of zero-ended strings closed by one more zero, which is the one that
  // c_str() supplies.
  std::wstring filter = LoadText(kFilter);
  filter += L'\0';
  filter += L"*.pdf";
  filter += L'\0';
  const std::wstring caption = LoadText(kCaption);
  wchar_t file[4096] = L"output.pdf";
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner;
  ofn.lpstrFilter = filter.c_str();
  ofn.lpstrFile = file;
  ofn.nMaxFile = 4096;
  ofn.lpstrTitle = caption.c_str();
  ofn.lpstrDefExt = L"pdf";
  ofn.Flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
  return GetSaveFileNameW(&ofn) ? std::wstring(file) : std::wstring();
}
