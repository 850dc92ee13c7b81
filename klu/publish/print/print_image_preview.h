// SPDX-License-Identifier: GPL-3.0-or-later
// The page preview of the photo print dialog: the sheet, its printable area, the photo and its
// caption at scale, the part of the photo outside the printable area cross-hatched. It owns
// the placement: the rectangles it computes are the ones the dialog hands to the printing
// command. The source photo is the caller's; the preview bitmap made from it (at most the size
// of the first monitor) is the window's own.
#pragma once

#include "kba/kim.h"
#include "klu/publish/print/photo_placement.h"
#include "klu/publish/print/photo_print_settings.h"
#include "platform/ui/afx/afxwnd.h"

class CPrintImagePreview : public CWnd {
 public:
  CPrintImagePreview() = default;
  ~CPrintImagePreview() override;
  CPrintImagePreview(const CPrintImagePreview&) = delete;
  CPrintImagePreview& operator=(const CPrintImagePreview&) = delete;

  // Keeps the image and creates the shown child over the rectangle (dialog client coordinates).
  BOOL Create(CWnd* dialog, const RECT& rect, HIMAGE image);
  // The settings read at every placement; re-places and repaints when the window exists.
  void SetSettings(PhotoPrintSettings* settings);
  // The printer's metrics in device pixels, kept in micrometres; re-places and repaints.
  void SetPrinterGeometry(const PrinterPageMetrics& metrics);

  // Computes the image and caption rectangles for the settings (nothing without a preview
  // bitmap, which it makes first).
  void PlaceImage();
  // Moves the image by a position button (PhotoMove) and repaints.
  void MoveImage(int kind);

  RECT GetImageRect() const { return imageRect; }
  RECT GetPrintableRect() const { return sheet.printable; }
  RECT GetPaperRect() const { return sheet.paper; }
  RECT GetCaptionRect() const { return captionRect; }
  // The caption band's height in micrometres, 0 while the caption is off.
  int GetCaptionHeight() const;
  HIMAGE GetPreviewBitmap() const { return previewBitmap; }

  // The preview bitmap of an image for a box: fitted with its proportions, never enlarged, 24
  // bits, with the image's resolution, metadata and profile; 0 when it cannot be made.
  static HIMAGE CreatePrintPreviewBitmap(HIMAGE image, SIZE box);

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  bool EnsurePreviewBitmap();
  void Repaint();
  void Paint(HDC dc);
  void PaintOverflow(HDC dc, const RECT& picture, const RECT& printable) const;
  void PaintCaption(HDC dc, const PreviewScale& view) const;

  HIMAGE image = 0;
  HIMAGE previewBitmap = 0;
  bool previewConverted = false;
  PhotoPrintSettings* settings = nullptr;
  int dpiX = 0, dpiY = 0;
  PrintSheet sheet;
  RECT imageRect{};
  RECT captionRect{};
  float scale = 1.0f;
};

// The height of a caption band for the font, in micrometres: the font's text height on the
// screen with a tenth added.
int PhotoCaptionBandHeight(const LOGFONTW& font);
