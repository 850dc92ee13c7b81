// SPDX-License-Identifier: GPL-3.0-or-later
// Where a photo and its caption lie on the sheet: the rules the print preview draws and the
// printing command prints by, so both show the same geometry. Rectangles are micrometres on
// the physical sheet, its top-left corner the origin.
#pragma once

#include "klu/publish/print/photo_print_settings.h"
#include "platform/win/types.h"

// The sheet of the chosen printer: the paper (0, 0, width, height) and its printable area.
struct PrintSheet {
  RECT paper{};
  RECT printable{};
};

// A printer's page metrics as its device context gives them, in device pixels.
struct PrinterPageMetrics {
  int dpiX = 0, dpiY = 0;
  int physicalWidth = 0, physicalHeight = 0;
  RECT printable{};  // physical offset, offset plus the printable extent
};

// The photo being placed: its size in pixels and its stored resolution (0 when none).
struct PhotoPixels {
  int width = 0, height = 0;
  double dpiX = 0, dpiY = 0;
};

// The page metrics of a printer DC.
PrinterPageMetrics ReadPrinterPageMetrics(HDC dc);

// Printer pixels in micrometres: each horizontal value by the horizontal resolution, each
// vertical one by the vertical resolution, rounded. Zero resolutions give an empty sheet.
PrintSheet PrintSheetFromMetrics(const PrinterPageMetrics& metrics);

// The image rectangle for the settings: fitted into the printable area (less the caption band
// of height `captionHeight`, 0 without a caption), at the photo's own resolution (72 dots per
// inch when it has none) or at the custom size, then aligned or placed explicitly. An unknown
// size type gives an empty rectangle at the alignment's corner; fitting a photo without pixels,
// or into an area with nothing left, gives an empty rectangle.
RECT PlacePhoto(const PhotoPrintSettings& settings, const PhotoPixels& photo, int captionHeight,
                const PrintSheet& sheet);
// The caption band over the image's width, above or below it; empty without a caption.
RECT PhotoCaptionRect(const PhotoPrintSettings& settings, const RECT& image, int captionHeight);

// How a position button moves the image (its size is kept).
enum PhotoMove : int {
  kMoveLeftEdge = 0,
  kMoveHorizontalCentre = 1,
  kMoveRightEdge = 2,
  kMoveTopEdge = 3,
  kMoveVerticalCentre = 4,
  kMoveBottomEdge = 5,
  kMoveCentre = 6,
};
RECT MovePhoto(const RECT& image, int kind, const PhotoPrintSettings& settings, int captionHeight,
               const PrintSheet& sheet);

// Whether the paper must be turned for the photo: its upright state (height at least width,
// so a square counts as upright) differs from the photo's.
bool PaperNeedsTurn(int paperWidth, int paperHeight, int photoWidth, int photoHeight);

// The sheet shown in a box of the preview: micrometres per pixel and the paper's origin.
struct PreviewScale {
  float scale = 1.0f;
  POINT origin{};
};
// The paper fitted into the box with its proportions, centred across the other direction.
PreviewScale FitPaperIntoBox(const RECT& paper, const RECT& box);
// A micrometre rectangle in preview pixels.
RECT PreviewRect(const PreviewScale& view, const RECT& micrometres);
