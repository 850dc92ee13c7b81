// SPDX-License-Identifier: GPL-3.0-or-later
#include "kmo/app/images_list.h"

#include "kba/media_events.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/utils/path_helpers.h"
#include "kmo/engine/code_names.h"
#include "platform/gdi/dc.h"

namespace {

// Shows the bound slideshow's pictures as rows and reorders the list behind them. A row's item
// data is the address of a std::list entry; since list nodes stay where they are when others are
// added, removed or spliced, these pointers hold until their own entry is erased. Bind has to come
// before any row's picture can be read.
constexpr int kCellWidth = 92, kRowHeight = 69;
constexpr int kTextInset = 4;
constexpr int kThumbnailInset = 3;

}  // namespace

CKmoImagesList::CKmoImagesList() {
  hGap = vGap = 0;
  SetItemSize(kCellWidth, kRowHeight);
  EnableDrag(TRUE);
  SetMultiSelect(TRUE);
  EnableKeyboardFocus(TRUE);
}

SKmoImageFile* CKmoImagesList::GetImageFile(int row) const {
  return m_images ? static_cast<SKmoImageFile*>(GetItemData(row)) : nullptr;
}

// Searches by address, so two entries of the same file stay distinct. A null image matches nothing
// and yields end(); the caller must have checked that a list is bound.
std::list<SKmoImageFile>::iterator CKmoImagesList::Node(const SKmoImageFile* image) {
  auto node = m_images->begin();
  while (node != m_images->end() && &*node != image) ++node;
  return node;
}

// With A B C D, moving row 0 before row 2 gives B A C D. Moving a row before its direct successor
// changes nothing but still returns 1.
int CKmoImagesList::MoveImage(int from, int before) {
  if (from == before || !m_images) return 0;
  const auto moved = Node(GetImageFile(from));
  if (moved == m_images->end()) return 0;
  const auto target = before == -1 ? m_images->end() : Node(GetImageFile(before));
  // The entry itself moves, so every row keeps pointing to its picture.
  m_images->splice(target, *m_images, moved);
  return 1;
}

CString CKmoImagesList::TransitionLine(const SKmoImageFile& image) {
  CString line = GetTransitionName(image.eTransition, L"", TRUE);
  // Code 0 gets no duration; any other code with 1.5 adds " (1.5 s)".
  if (image.eTransition != 0) line.AppendFormat(L" (%.1f s)", image.dTransitionDuration);
  return line;
}

CString CKmoImagesList::FitLine(const SKmoImageFile& image) { return GetFitModeName(image.eImageFitMode); }

CString CKmoImagesList::NameLine(const SKmoImageFile& image) {
  wchar_t name[MAX_PATH]{};
  GetFileNameOfPath(image.cImageFileName.c_str(), name);
  CString line;
  line.Format(L"%s (%.1f s)", name, image.dLength);
  return line;
}

void CKmoImagesList::PaintItem(HDC dc, int row, BOOL selected, BOOL erase) {
  // Thumbnails finished by the media worker arrive before the row is drawn.
  KdaCheckForPreviewEvents(0);
  // The row is checked only after the pending events have run, as their handlers may change the
  // list.
  const SKmoImageFile* entry = row >= 0 && row < GetItemCount() ? GetImageFile(row) : nullptr;
  if (!entry) return;
  const SKmoImageFile image = *entry;
  const RECT rect = GetItemRect(row);
  DrawItem(dc, row, selected, erase);
  const HGDIOBJ font = ::SelectObject(dc, theThemeManager.GetDialogFont());
  const int height = theThemeManager.GetDialogFontHeight();
  // With a cell width of 92 the text starts 96 pixels from the row's left edge. At a font height
  // of 16 the three lines begin 4, 24 and 44 pixels below its top.
  RECT line{rect.left + cellWidth + kTextInset, rect.top + kTextInset, rect.right - kTextInset, 0};
  line.bottom = line.top + height;
  for (const CString& text : {TransitionLine(image), FitLine(image), NameLine(image)}) {
    DrawItemText(dc, text, selected, TRUE, line, FALSE);
    ::OffsetRect(&line, 0, height + kTextInset);
  }
  ::SelectObject(dc, font);
  DrawItemImage(dc, row);
}

RECT CKmoImagesList::GetImageRect(int row) const {
  const RECT rect = GetItemRect(row);
  // A cell of 92 by 69 leaves 86 by 63 for the thumbnail.
  RECT cell{rect.left, rect.top, rect.left + cellWidth, rect.bottom};
  ::InflateRect(&cell, -kThumbnailInset, -kThumbnailInset);
  return cell;
}
