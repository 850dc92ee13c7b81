// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/controls/puzzle_combo.h"

#include "kba/image_scaling.h"
#include "kba/kim_fills.h"
#include "platform/gdi/bitmap_dc.h"
#include "platform/gdi/blit.h"
#include "platform/ui/combobox.h"
#include "platform/ui/sysmetrics.h"

namespace {

// Draws each combo item as a small picture of a puzzle shape. DrawItem picks the colours and has
// MakeSample build a bitmap as wide as the dropped list, which is copied into a list row or
// resized for the closed box. The first sample creates the piece layout in cells, and later ones
// reuse it until the destructor frees it.
constexpr int kPiecesAcross = 2;
constexpr int kOutlineWidth = 1;
constexpr int kSupersampling = 3;

// Skips the first fromX columns: a 120 wide image with fromX 1 copies 119 columns, starting at
// column 1.
void Blit(HDC dc, int x, int y, HIMAGE image, int fromX) {
  const kp::gdi::BitmapDC source(KIMGetBitmap(image));
  if (source.Get()) BitBlt(dc, x, y, KIMWidth(image) - fromX, KIMHeight(image), source.Get(), fromX, 0, SRCCOPY);
}

}  // namespace

CPuzzleComboBox::~CPuzzleComboBox() { delete[] cells; }

HIMAGE CPuzzleComboBox::MakeSample(int shape, int width, int height, COLORREF text, COLORREF back) {
  HIMAGE blank = KIMCreateImage(width, height, 24);
  if (!blank) return 0;
  KIMFillImageByRGBColor(blank, back);
  HIMAGE sample = 0;
  // Stays 1 until a call has filled cells, so a first failure that leaves it null is tried again.
  const int fresh = cells == nullptr ? 1 : 0;  // one layout for the life of the combo
  if (!KimCreatePuzzleImage(shape, blank, sample, text, kPiecesAcross, kOutlineWidth, 0, fresh, 0, fresh, &cells,
                            nullptr, nullptr)) {
    sample = 0;
  }
  KIMDeleteImage(blank);
  return sample;
}

void CPuzzleComboBox::DrawItem(LPDRAWITEMSTRUCT draw) {
  const int shape = static_cast<int>(draw->itemID);
  // An item id of -1 means there is no item, as in an empty combo.
  if (shape == -1) return;
  const bool inBox = (draw->itemState & ODS_COMBOBOXEDIT) != 0;
  // The closed box keeps the plain window colours even when its item is selected.
  const bool highlighted = (draw->itemState & ODS_SELECTED) && !inBox;
  const COLORREF text = GetSysColor(highlighted ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT);
  const COLORREF back = GetSysColor(highlighted ? COLOR_HIGHLIGHT : COLOR_WINDOW);
  RECT dropped{};
  GetDroppedControlRect(&dropped);
  const RECT& item = draw->rcItem;
  HIMAGE sample = MakeSample(shape, dropped.right - dropped.left, item.bottom - item.top, text, back);
  if (!sample) return;
  if (!inBox) {
    Blit(draw->hDC, item.left, item.top, sample, 1);
  } else {
    const int width = item.right - item.left;
    HIMAGE scaled = width > 0 ? KIMCreateImage(width, KIMHeight(sample), 24) : 0;
    if (scaled && IPLResize(sample, scaled, width, KIMHeight(sample), kSupersampling, 1)) {
      Blit(draw->hDC, item.left, item.top, scaled, 0);
    }
    if (scaled) KIMDeleteImage(scaled);
  }
  KIMDeleteImage(sample);
}
