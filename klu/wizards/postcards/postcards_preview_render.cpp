// SPDX-License-Identifier: GPL-3.0-or-later
// The postcard's drawing: the envelope prepared from its source, the card drawn into its
// image, and the outline pictures of the templates.
#include "kba/image_scaling.h"
#include "kba/ipl_arithmetic.h"
#include "kba/kim_fills.h"
#include "kba/kim_ipl_filters.h"
#include "kba/kim_transparency.h"
#include "klu/browser/draw_image_in_rect.h"
#include "klu/shell/shell_helpers.h"
#include "klu/wizards/postcards/postcards_preview.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/region.h"
#include "platform/ui/dialog.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/user.h"

namespace {

constexpr UINT kNoCardImageText = 31078;
constexpr COLORREF kHatchColor = RGB(127, 127, 127);
constexpr int kResampleSmooth = 3;
// Diagonal stripes of the template outlines, one byte per row.
constexpr BYTE kOutlineRows[8] = {0xF0, 0xE1, 0xC3, 0x87, 0x0F, 0x1E, 0x3C, 0x78};

// Rectangles in this code include their right and bottom edges, while FillRect and the region
// calls leave them out. A card 400 wide runs from 0 to 399, and without the added one its last
// column would stay unpainted.
RECT Exclusive(const RECT& r) { return {r.left, r.top, r.right + 1, r.bottom + 1}; }
// A negative amount shrinks the rectangle instead, which is how DrawCard steps inward past the
// card's rim.
RECT Grown(const RECT& r, int by) { return {r.left - by, r.top - by, r.right + by, r.bottom + by}; }

void FillInclusive(HDC dc, const RECT& r, COLORREF color) {
  const RECT area = Exclusive(r);
  const HBRUSH brush = CreateSolidBrush(color);
  FillRect(dc, &area, brush);
  DeleteObject(brush);
}

// A full copy of a mask blurred with a box of the size.
HIMAGE BlurredCopy(HIMAGE mask, int size) {
  const HIMAGE copy = KIMCreateImageFrom(mask, 0);
  // If the blur fails, the half-written copy is dropped and a fresh, sharp one is returned, so the
  // result is 0 only when copying itself fails. The caller owns the result.
  if (copy && !IPLBlurCenter(mask, copy, size)) {
    KIMDeleteImage(copy);
    return KIMCreateImageFrom(mask, 0);
  }
  return copy;
}

// Blurs the picture in place with a box of the size.
void BlurInPlace(HIMAGE picture, int size) {
  // The blur reads from a separate copy because its output goes into the picture itself. If no
  // copy can be made, the picture simply stays sharp.
  const HIMAGE source = KIMCreateImageFrom(picture, 0);
  if (!source) return;
  IPLBlurCenter(source, picture, size);
  KIMDeleteImage(source);
}

}  // namespace

// Rebuilds envelope_ from envelopeSource_, which is left unchanged so that it can be prepared
// again after the blur or the background colour changes. Without a source, or when a copy fails,
// envelope_ can end up 0, and DrawElement then draws the photo alone.
void CPostcardsPreview::PrepareEnvelope() {
  KIMDeleteImage(envelope_);
  envelope_ = 0;
  if (!envelopeSource_) return;
  // The mask belongs to envelopeSource_, so it is only read and copied here and never deleted.
  const HIMAGE mask = KIMGetImageTransparentImageEx(envelopeSource_);
  if (!mask) {
    envelope_ = KIMCreateImageFrom(envelopeSource_, 0);
    return;
  }
  const int blur = settings_.envelopeBlur;
  const bool eightBit = KIMbpp(envelopeSource_) == 8;
  if (blur < 1 && !eightBit) {
    envelope_ = KIMCreateImageFrom(envelopeSource_, 1);
    return;
  }
  // This copy becomes the mask of the prepared envelope. Up to the point where it is attached,
  // each way out has to delete it.
  HIMAGE c = blur >= 1 ? BlurredCopy(mask, blur) : KIMCreateImageFrom(mask, 0);
  HIMAGE prepared = 0;
  if (!eightBit) {
    prepared = KIMCreateImageFrom(envelopeSource_, 0);
    const HIMAGE inverted = KIMCreateImageFrom(mask, 0);
    // The fill works where its mask is set, so the inverted mask sends the background colour to
    // the pixels that the envelope's own mask leaves out.
    if (prepared && inverted && IPLNot(mask, inverted)) KIMImageFillByColor(prepared, inverted, settings_.backgroundColor);
    KIMDeleteImage(inverted);
  } else if (!(prepared = KimMakeTrueColor(envelopeSource_, -1))) {
    // Without the 24-bit form the envelope is drawn as it came.
    KIMDeleteImage(c);
    envelope_ = KIMCreateImageFrom(envelopeSource_, 0);
    return;
  } else {
    // The 8-bit envelope is coloured by the background wherever its mask is set.
    KIMImageFillByColor(prepared, mask, settings_.backgroundColor);
    if (blur >= 1) {
      BlurInPlace(prepared, blur);
      BlurInPlace(c, blur);
    }
  }
  if (!prepared) {
    KIMDeleteImage(c);
    return;
  }
  // After a successful call the mask belongs to the prepared image and must not be deleted here.
  // Only a refused mask is still ours to free.
  if (c && !KIMSetImageTransparentEx(prepared, c)) KIMDeleteImage(c);
  envelope_ = prepared;
}

// Draws into the image held by the slot, reusing it while its size matches the settings and
// replacing it otherwise. When no image can be created the slot is left at 0, so callers must be
// ready for an empty slot.
void CPostcardsPreview::RenderCard(HIMAGE* slot) {
  const int width = settings_.width, height = settings_.height;
  if (*slot && (KIMWidth(*slot) != width || KIMHeight(*slot) != height)) {
    KIMDeleteImage(*slot);
    *slot = 0;
  }
  if (!*slot) *slot = KIMCreateImage(width, height, 24);
  if (!*slot) {
    AppMessageBoxId(m_hWnd, kNoCardImageText, MB_OK, -1);
    if (ShowsProgress()) progress_->SetProgressPos(0);
    return;
  }
  const HDC dc = CreateCompatibleDC(nullptr);
  const HGDIOBJ old = SelectObject(dc, KIMGetBitmap(*slot));
  SetViewportOrgEx(dc, 0, 0, nullptr);
  if (settings_.renderMode == kRenderOutline) {
    DrawTemplateOutline(dc);
  } else {
    DrawCard(dc);
  }
  // The image's bitmap has to leave the device context before that is deleted, because GDI lets a
  // bitmap be selected into only one context at a time.
  SelectObject(dc, old);
  DeleteDC(dc);
}

// Paints from the outside in, each layer covering the middle of the one before. With a card of 400
// by 300 and a rim of 10, the rim colour fills 0 to 399 across, then the element rim colour fills
// 10 to 389.
void CPostcardsPreview::DrawCard(HDC dc) {
  const PostcardCardSettings& s = settings_;
  const RECT card{0, 0, s.width - 1, s.height - 1};
  FillInclusive(dc, card, RGB(255, 255, 255));
  if (template_) {
    if (s.cardRimWidth > 0) FillInclusive(dc, card, s.cardRimColor);
    FillInclusive(dc, Grown(card, -s.cardRimWidth), s.elementRimColor);
    const bool progress = ShowsProgress();
    // Elements are painted in list order, so a later one covers an earlier one where they overlap.
    // ElementFromPoint and ComputeSelectionRegion rely on this order.
    for (const PostcardElement& element : elements_) {
      DrawElement(dc, element);
      if (progress) progress_->StepProgress();
    }
  }
  if (ShowsProgress()) progress_->SetProgressPos(0);
}

void CPostcardsPreview::DrawElement(HDC dc, const PostcardElement& element) {
  const RECT& cell = element.cell;
  const RECT& image = element.image;
  // Edges are inclusive, so equal left and right still mean one column, and only inverted
  // rectangles are skipped. The image rectangle is checked even for an element without a photo.
  if (cell.right < cell.left || cell.bottom < cell.top || image.right < image.left || image.bottom < image.top) return;
  FillInclusive(dc, Grown(cell, settings_.innerRimWidth), settings_.innerRimColor);
  if (!element.display) {
    FillInclusive(dc, cell, RGB(255, 255, 255));
    const RECT area = Exclusive(cell);
    const HBRUSH hatch = CreateHatchBrush(HS_BDIAGONAL, kHatchColor);
    // Transparent mode keeps the white fill between the hatch lines. The old mode is put back
    // because the same device context goes on to draw the other elements.
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    FillRect(dc, &area, hatch);
    SetBkMode(dc, oldMode);
    DeleteObject(hatch);
    return;
  }
  const HBRUSH background = CreateSolidBrush(settings_.backgroundColor);
  // The image rectangle places the photo and the cell bounds what is drawn, so a photo larger than
  // its cell is cropped and one that is smaller shows the background brush around it.
  DrawImageInRect(dc, element.display, 0, background, &image, &cell, &photoCache_, nullptr, TRUE, kResampleSmooth, 0,
                  0, FALSE, kDrawOverBrush);
  if (envelope_) {
    // The envelope is stretched over the whole cell through its own mask, on top of what the
    // device already holds, so it has to follow the photo.
    DrawImageInRect(dc, envelope_, KIMGetImageTransparentImageEx(envelope_), background, &cell, &cell,
                    &envelopeCache_, &envelopeMaskCache_, TRUE, kResampleSmooth, 0, 0, FALSE, kDrawOverDevice);
  }
  DeleteObject(background);
}

// The brush is made on first use and kept for later outlines; the destructor deletes it together
// with its pattern bitmap.
HBRUSH CPostcardsPreview::GetOutlineBrush() {
  if (outlineBrush_) return outlineBrush_;
  // Monochrome rows are word-aligned: each byte of the pattern is followed by a padding byte.
  BYTE rows[16] = {};
  for (int i = 0; i < 8; ++i) rows[2 * i] = kOutlineRows[i];
  outlinePattern_ = CreateBitmap(8, 8, 1, 1, rows);
  outlineBrush_ = outlinePattern_ ? CreatePatternBrush(outlinePattern_) : nullptr;
  return outlineBrush_;
}

void CPostcardsPreview::DrawTemplateOutline(HDC dc) {
  const RECT card{0, 0, settings_.width - 1, settings_.height - 1};
  const bool disabled = m_hWnd && !::IsWindowEnabled(m_hWnd);
  FillInclusive(dc, Grown(card, 1), ::GetSysColor(disabled ? COLOR_BTNFACE : COLOR_WINDOW));
  // Leaving here when there are no elements also guarantees that the region below exists by the
  // time it is filled.
  if (!template_ || elements_.empty()) return;
  HRGN outline = nullptr;
  for (const PostcardElement& element : elements_) {
    // The ring lies just outside the element's inner rim. For a cell from 10 to 19 and a rim of 2,
    // the inner region spans 8 to 22 and the outer 7 to 23, with the right edge excluded, which
    // leaves a line one pixel wide.
    const RECT inner = Exclusive(Grown(element.cell, settings_.innerRimWidth));
    const RECT outer = Grown(inner, 1);
    const HRGN innerRegion = CreateRectRgnIndirect(&inner), outerRegion = CreateRectRgnIndirect(&outer);
    if (!outline) {
      // The first outer region is taken over as the running outline, so it is not deleted in the
      // loop as the later ones are.
      outline = outerRegion;
      CombineRgn(outline, outline, innerRegion, RGN_DIFF);
    } else {
      CombineRgn(outline, outline, outerRegion, RGN_OR);
      // The outer region was just added and contains the inner one, so the XOR clears the whole
      // inner area. Lines of earlier elements that run beneath this one disappear with it.
      CombineRgn(outline, outline, innerRegion, RGN_XOR);
      DeleteObject(outerRegion);
    }
    DeleteObject(innerRegion);
  }
  if (const HBRUSH brush = GetOutlineBrush()) FillRgn(dc, outline, brush);
  DeleteObject(outline);
}

CPostcardsPreview::~CPostcardsPreview() {
  CancelPhotoDrag();
  ReleaseElements(elements_);
  ReleaseElements(backup_);
  for (HIMAGE image : {card_, envelopeSource_, envelope_, photoCache_, envelopeCache_, envelopeMaskCache_, viewCache_}) {
    KIMDeleteImage(image);
  }
  if (outlineBrush_) DeleteObject(outlineBrush_);
  if (outlinePattern_) DeleteObject(outlinePattern_);
  if (selectionRegion_) DeleteObject(selectionRegion_);
}
