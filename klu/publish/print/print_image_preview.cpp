// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/publish/print/print_image_preview.h"

#include <cstdint>

#include "kba/image_scaling.h"
#include "kba/kim_batch_steps.h"
#include "kba/kim_drawing.h"
#include "kba/kim_icm.h"
#include "kba/kim_prepare.h"
#include "klu/utils/control_window.h"
#include "klu/utils/window_placement.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/region.h"
#include "platform/gdi/text.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"
#include "platform/win/mul_div.h"

namespace {

constexpr wchar_t kClassName[] = L"KDA_WND_PRINTIMAGEPREVIEW";
constexpr COLORREF kGrey = RGB(196, 196, 196);
constexpr COLORREF kOverflowHatch = RGB(251, 71, 71);
// A source of this many bytes or more at 8 bits or fewer is drawn down, not resampled.
constexpr uint64_t kLargePaletteSource = 8388608;

// Adds a half and lets the cast cut the fraction, so 2.4 gives 2 and 2.5 gives 3.
int Round(float value) { return static_cast<int>(value + 0.5f); }

// The source drawn into the preview through a memory device context (palette images and
// images kept at their size).
bool DrawInto(HIMAGE source, HIMAGE preview) {
  // A null argument makes the device context compatible with the screen. It draws nowhere useful
  // until the preview's bitmap is selected into it.
  const HDC dc = CreateCompatibleDC(nullptr);
  if (!dc) return false;
  const HGDIOBJ old = SelectObject(dc, KIMGetBitmap(preview));
  KIMSet256PaletteToDC(dc, FALSE);
  RECT whole{0, 0, KIMWidth(preview), KIMHeight(preview)};
  const bool drawn = KIMStretchBlt(dc, &whole, source, nullptr, KIM_DRAW_WHOLE, SRCCOPY, 0) != 0;
  // The preview's bitmap has to leave the device context before the context is deleted, because
  // the image lives on and Paint draws from it later.
  SelectObject(dc, old);
  DeleteDC(dc);
  return drawn;
}

// The source resampled into the preview, through a 24-bit copy when it has another depth.
bool ResampleInto(HIMAGE source, HIMAGE preview) {
  // A 24-bit source is used as it is, so trueColour may be the caller's own handle. The comparison
  // with source below keeps the caller's image from being deleted.
  HIMAGE trueColour = KIMbpp(source) == 24 ? source : KimMakeTrueColor(source, -1);
  if (!trueColour) return false;
  const bool resized = IPLResize(trueColour, preview, KIMWidth(preview), KIMHeight(preview), 2, 0) != 0;
  if (trueColour != source) KIMDeleteImage(trueColour);
  return resized;
}

void FillWith(HDC dc, const RECT& r, COLORREF colour) {
  const HBRUSH brush = CreateSolidBrush(colour);
  FillRect(dc, &r, brush);
  DeleteObject(brush);
}

// The null brush leaves the inside untouched, so a frame can go over a picture already drawn.
// Rectangle leaves out the right and bottom edges: with right at 200 the line runs in column 199.
// Brush and pen are put back first because a selected pen must not be deleted.
void Outline(HDC dc, const RECT& r, COLORREF colour) {
  const HPEN pen = CreatePen(PS_SOLID, 1, colour);
  const HGDIOBJ oldPen = SelectObject(dc, pen);
  const HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  Rectangle(dc, r.left, r.top, r.right, r.bottom);
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(pen);
}

// The light pattern merged under the hatching of the overflow: every other pixel of every
// other row set.
HBRUSH OverflowPatternBrush() {
  // A monochrome bitmap given to CreateBitmap has its rows padded to 16 bits, so each row of eight
  // pixels takes a whole WORD.
  static const WORD rows[8] = {0xAA, 0xFF, 0x55, 0xFF, 0xAA, 0xFF, 0x55, 0xFF};
  const HBITMAP pattern = CreateBitmap(8, 8, 1, 1, rows);
  if (!pattern) return nullptr;
  const HBRUSH brush = CreatePatternBrush(pattern);
  DeleteObject(pattern);
  return brush;
}

// Takes over the brush and deletes it, so callers can pass a freshly created one directly. A null
// brush, from a creation that failed, paints nothing. The region stays the caller's, which lets
// PaintOverflow use the same one twice.
void PaintRegionWith(HDC dc, HRGN region, HBRUSH brush, int rop2) {
  if (!brush) return;
  const HGDIOBJ oldBrush = SelectObject(dc, brush);
  const int oldRop = SetROP2(dc, rop2);
  PaintRgn(dc, region);
  SetROP2(dc, oldRop);
  SelectObject(dc, oldBrush);
  DeleteObject(brush);
}

}  // namespace

// Measures the font on the screen and turns pixels into micrometres, 25400 to the inch. A text
// height of 16 pixels at 96 dpi is 4233 micrometres, and with the tenth added 4656. The resolution
// is checked only after the font and the device context are released, so the early return leaks
// nothing.
int PhotoCaptionBandHeight(const LOGFONTW& font) {
  const HDC screen = GetDC(nullptr);
  if (!screen) return 0;
  const HFONT handle = CreateFontIndirectW(&font);
  const HGDIOBJ old = SelectObject(screen, handle);
  TEXTMETRICW metrics{};
  GetTextMetricsW(screen, &metrics);
  const int dpiY = GetDeviceCaps(screen, LOGPIXELSY);
  SelectObject(screen, old);
  DeleteObject(handle);
  ReleaseDC(nullptr, screen);
  if (dpiY <= 0) return 0;
  return Round(MulDiv(metrics.tmHeight, 25400, dpiY) * 1.1f);
}

// The window goes first, while this class's WindowProc and the preview bitmap still exist for
// messages sent during destruction. The source image belongs to the caller and is not deleted
// here.
CPrintImagePreview::~CPrintImagePreview() {
  DestroyWindow();
  if (previewBitmap && previewBitmap != image) KIMDeleteImage(previewBitmap);
}

// Only the handle of the image is kept, and PlaceImage reads its size at each placement, so the
// image has to outlive this window's use. The preview bitmap is made later, by the first placement
// that has settings.
BOOL CPrintImagePreview::Create(CWnd* dialog, const RECT& rect, HIMAGE source) {
  image = source;
  if (!RegisterControlClass(kClassName, CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_BYTEALIGNWINDOW)) return FALSE;
  if (!CreateEx(0, kClassName, L"PrintImagePreview", WS_CHILD | WS_BORDER, rect.left, rect.top,
                rect.right - rect.left, rect.bottom - rect.top, dialog ? dialog->m_hWnd : nullptr, nullptr))
    return FALSE;
  ShowWindow(SW_SHOW);
  return TRUE;
}

// Keeps the pointer, not a copy: the record must stay alive, and a change made in it shows only
// after the next PlaceImage. Before the window exists nothing is placed.
void CPrintImagePreview::SetSettings(PhotoPrintSettings* record) {
  settings = record;
  if (!m_hWnd) return;
  PlaceImage();
  Repaint();
}

// Places the photo even without a window, so the rectangles can be read before anything is shown.
// Only the repaint needs the window.
void CPrintImagePreview::SetPrinterGeometry(const PrinterPageMetrics& metrics) {
  dpiX = metrics.dpiX;
  dpiY = metrics.dpiY;
  sheet = PrintSheetFromMetrics(metrics);
  PlaceImage();
  if (m_hWnd) Repaint();
}

int CPrintImagePreview::GetCaptionHeight() const {
  if (!settings || !settings->caption) return 0;
  return PhotoCaptionBandHeight(settings->captionFont);
}

HIMAGE CPrintImagePreview::CreatePrintPreviewBitmap(HIMAGE source, SIZE box) {
  const int width = KIMWidth(source), height = KIMHeight(source);
  if (width <= 0 || height <= 0) return 0;
  // The box goes in through these two variables and the fitted size comes back in them.
  uint32_t fitWidth = static_cast<uint32_t>(box.cx), fitHeight = static_cast<uint32_t>(box.cy);
  KimConvertResize(source, 0, fitWidth, fitHeight, 1, 2, 0, 0);
  // A fit of zero, or one larger than the source in either direction, is replaced by the source's
  // own size. An 800 x 600 photo fitted to 1440 x 1080 therefore gets an 800 x 600 preview.
  if (fitWidth == 0 || fitHeight == 0 || fitWidth > static_cast<uint32_t>(width) ||
      fitHeight > static_cast<uint32_t>(height)) {
    fitWidth = static_cast<uint32_t>(width);
    fitHeight = static_cast<uint32_t>(height);
  }
  const HIMAGE preview = KIMCreateImage(static_cast<int>(fitWidth), static_cast<int>(fitHeight), 24);
  if (!preview) return 0;
  const int depth = KIMbpp(source);
  const bool sameSize = fitWidth == static_cast<uint32_t>(width) && fitHeight == static_cast<uint32_t>(height);
  // Three bytes a pixel is the size of the 24-bit copy ResampleInto would need. 1700 x 1700
  // palette pixels come to 8670000 bytes and are drawn, 1600 x 1600 to 7680000 and may be
  // resampled. The 64-bit factor stands first so that the whole product is computed in 64 bits.
  const bool largePalette = depth <= 8 && uint64_t{3} * width * height > kLargePaletteSource;
  const bool drawn = (largePalette || (sameSize && depth != 16 && depth != 48)) ? DrawInto(source, preview)
                                                                               : ResampleInto(source, preview);
  if (!drawn) {
    KIMDeleteImage(preview);
    return 0;
  }
  // PlaceImage reads the resolution from the preview, not from the source, so it has to be carried
  // over here.
  KimTransferExtendedData(source, preview, 0, 0, 0, 0, 0);
  return preview;
}

// Makes the bitmap once and keeps it. After a failure the handle stays 0, so the next placement
// tries again.
bool CPrintImagePreview::EnsurePreviewBitmap() {
  if (previewBitmap) return true;
  if (!image) return false;
  RECT monitor{};
  GetMonitorRectByIndex(&monitor, 0, FALSE);
  previewBitmap = CreatePrintPreviewBitmap(image, SIZE{monitor.right - monitor.left, monitor.bottom - monitor.top});
  if (!previewBitmap) return false;
  const wchar_t* monitorProfile = KimICMGetMonitorProfilePath();
  // The colours are converted here once rather than at each paint. If the conversion fails the
  // flag stays false and Paint leaves the work to the device context.
  if (KimICMGetUseICM() && monitorProfile && *monitorProfile)
    previewConverted = KimICMConvertImageToSpace(previewBitmap, KIM_ICM_TARGET_MONITOR) != 0;
  return true;
}

void CPrintImagePreview::PlaceImage() {
  if (!settings || !EnsurePreviewBitmap()) return;
  // The pixel counts come from the source because the preview may be smaller: 3000 pixels at 300
  // dpi are ten inches, while a preview 1000 pixels wide would count as a third of that.
  PhotoPixels photo{KIMWidth(image), KIMHeight(image), 0, 0};
  KimGetImageResolution(previewBitmap, photo.dpiX, photo.dpiY);
  const int band = GetCaptionHeight();
  imageRect = PlacePhoto(*settings, photo, band, sheet);
  captionRect = PhotoCaptionRect(*settings, imageRect, band);
}

// Starts from the current rectangle, not from a new placement. The next PlaceImage overwrites the
// result with one worked out from the settings, so a move lasts only if the settings carry it.
void CPrintImagePreview::MoveImage(int kind) {
  if (!settings) return;
  const int band = GetCaptionHeight();
  imageRect = MovePhoto(imageRect, kind, *settings, band, sheet);
  captionRect = PhotoCaptionRect(*settings, imageRect, band);
  if (m_hWnd) Repaint();
}

void CPrintImagePreview::Repaint() {
  Invalidate(FALSE);
  UpdateWindow();
}

LRESULT CPrintImagePreview::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Paint fills the whole client area itself, so erasing it first would only add flicker.
  if (message == WM_ERASEBKGND) return 0;
  if (message == WM_SIZE) PlaceImage();
  if (PaintControlMessage(m_hWnd, message, wParam, [this](HDC dc) {
        RECT client{};
        GetClientRect(&client);
        const HDC memory = CreateCompatibleDC(dc);
        // The bitmap is made for the window's device context, not for the memory one: a new memory
        // context holds a monochrome bitmap, and one compatible with it would have no colours.
        const HBITMAP bitmap = CreateCompatibleBitmap(dc, client.right, client.bottom);
        const HGDIOBJ old = SelectObject(memory, bitmap);
        Paint(memory);
        BitBlt(dc, 0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY);
        SelectObject(memory, old);
        DeleteObject(bitmap);
        DeleteDC(memory);
      }))
    return 0;
  return CWnd::WindowProc(message, wParam, lParam);
}

void CPrintImagePreview::Paint(HDC dc) {
  RECT client{};
  GetClientRect(&client);
  FillWith(dc, client, RGB(255, 255, 255));
  const RECT box{client.left + 10, client.top + 10, client.right - 10, client.bottom - 10};
  const PreviewScale view = FitPaperIntoBox(sheet.paper, box);
  scale = view.scale;
  const RECT paper = PreviewRect(view, sheet.paper);
  const RECT printable = PreviewRect(view, sheet.printable);
  Outline(dc, printable, kGrey);
  // Two grey strips, four pixels thick and starting three pixels in from the corner, give the
  // sheet a shadow below and to the right.
  FillWith(dc, RECT{paper.left + 3, paper.bottom, paper.right + 4, paper.bottom + 4}, kGrey);
  FillWith(dc, RECT{paper.right, paper.top + 3, paper.right + 4, paper.bottom + 4}, kGrey);
  RECT picture = PreviewRect(view, imageRect);
  picture.right -= 1;
  picture.bottom -= 1;
  // A preview already in the monitor's colours is not converted again by the DC.
  if (KimICMGetUseICM()) SetICMMode(dc, previewConverted ? ICM_DONE_OUTSIDEDC : ICM_ON);
  if (previewBitmap) KIMStretchBlt(dc, &picture, previewBitmap, nullptr, KIM_DRAW_WHOLE, SRCCOPY, 0);
  // Drawn after the photo, so that the sheet's edge stays visible where the photo reaches or
  // crosses it.
  Outline(dc, paper, RGB(0, 0, 0));
  PaintOverflow(dc, picture, printable);
  PaintCaption(dc, view);
}

void CPrintImagePreview::PaintOverflow(HDC dc, const RECT& picture, const RECT& printable) const {
  if (picture.left >= printable.left && picture.top >= printable.top && picture.right <= printable.right &&
      picture.bottom <= printable.bottom)
    return;
  const HRGN outside = CreateRectRgn(picture.left, picture.top, picture.right, picture.bottom);
  const HRGN inside = CreateRectRgn(printable.left, printable.top, printable.right, printable.bottom);
  // Leaves in `outside` just the part of the photo beyond the printable area. A photo from 0 to
  // 100 over a printable width of 10 to 90 leaves the strips 0 to 10 and 90 to 100.
  CombineRgn(outside, outside, inside, RGN_DIFF);
  const HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
  // R2_MERGEPEN combines the pattern with the pixels by OR, so it lightens the photo without
  // hiding it. The hatching has to follow, or it would be lightened too.
  PaintRegionWith(dc, outside, OverflowPatternBrush(), R2_MERGEPEN);
  // With a transparent background the gaps between the hatch lines keep the lightened photo.
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  PaintRegionWith(dc, outside, CreateHatchBrush(HS_DIAGCROSS, kOverflowHatch), R2_COPYPEN);
  SetBkMode(dc, oldMode);
  SelectObject(dc, oldPen);
  DeleteObject(inside);
  DeleteObject(outside);
}

void CPrintImagePreview::PaintCaption(HDC dc, const PreviewScale& view) const {
  if (!settings || !settings->caption) return;
  RECT band = PreviewRect(view, captionRect);
  LOGFONTW font = settings->captionFont;
  // Turns the font's height from screen pixels into preview pixels, the scale being micrometres
  // per preview pixel. At a scale of 1000 the preview has 25.4 pixels to the inch, so at 96 dpi a
  // height of 40 becomes 10.58, rounded to 11.
  font.lfHeight = Round(font.lfHeight / (ScreenDpiY() / (25400 / view.scale)));
  const HFONT handle = CreateFontIndirectW(&font);
  const HGDIOBJ old = SelectObject(dc, handle);
  SetTextColor(dc, RGB(0, 0, 0));
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  // Moves the text down by a fifteenth of the band, two pixels in a band of 30.
  if (settings->captionPos == 1) band.top += Round((band.bottom - band.top) / 15.0f);
  const UINT align = settings->captionAlign == 1 ? DT_CENTER : settings->captionAlign == 2 ? DT_RIGHT : 0;
  DrawTextW(dc, settings->captionText.c_str(), -1, &band, DT_NOCLIP | align);
  SetBkMode(dc, oldMode);
  SelectObject(dc, old);
  DeleteObject(handle);
}
