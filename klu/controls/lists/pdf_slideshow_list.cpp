// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/controls/lists/pdf_slideshow_list.h"

#include <cwchar>

#include "klu/acquire/pdf_slideshow_effects.h"
#include "klu/controls/lists/compare_images_list.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/utils/path_helpers.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/afx/afxstr.h"

namespace {

// Each list item carries a heap-allocated SPdfSlidePage in its user data pointer, and the row's
// text lines are built from it at paint time. AddFiles creates the pages, the destructor deletes
// them, and the code between reaches them through PageOf, which yields null for an item that is
// missing or has no page. Changes made through ChangeChosen end in a repaint, while SetAll leaves
// that to its caller's flag.
constexpr UINT kDurationFormat = 30993;  // one floating-point conversion: the seconds
constexpr UINT kTransitionCaption = 30994;
constexpr int kTextInset = 4;
constexpr int kLineStep = 23;

CString TransitionLine(int transition) {
  CString line;
  line.LoadStringW(AfxGetResourceHandle(), kTransitionCaption);
  wchar_t name[128]{};
  GetPDFSlideshowEffect(transition, name, 128);
  return line + L" " + name;
}

CString DurationLine(float seconds) {
  CString format, line;
  format.LoadStringW(AfxGetResourceHandle(), kDurationFormat);
  // The resource text is itself the format, so a translation has to keep exactly one
  // floating-point conversion to match the single argument.
  line.Format(format, static_cast<double>(seconds));
  return line;
}

}  // namespace

CPDFSlideshowList::CPDFSlideshowList() {
  SetItemSize(92, 69);
  EnableDrag(TRUE);
  SetMultiSelect(TRUE);
  EnableKeyboardFocus(TRUE);
}

CPDFSlideshowList::~CPDFSlideshowList() {
  for (int i = 0; i < GetItemCount(); ++i) {
    delete PageOf(i);
    // The base class is destroyed after this body and still holds the items, so none may keep a
    // pointer to a deleted page.
    GetItem(i)->data = nullptr;
  }
}

SPdfSlidePage* CPDFSlideshowList::PageOf(int index) const {
  const ExtListItem* item = GetItem(index);
  return item ? static_cast<SPdfSlidePage*>(item->data) : nullptr;
}

void CPDFSlideshowList::AddFiles(const std::vector<std::wstring>& paths) {
  // The count before the append marks the first new item. Starting the loop at 0 would replace the
  // pages of earlier items and leak them.
  const int first = GetItemCount();
  AddFilePaths(this, paths);
  for (int i = first; i < GetItemCount(); ++i) GetItem(i)->data = new SPdfSlidePage{};
}

template <typename Change>
void CPDFSlideshowList::ChangeChosen(Change change) {
  if (IsMultiSelect()) {
    for (int i = 0; i < GetItemCount(); ++i) {
      if (GetItem(i)->selected && PageOf(i)) change(*PageOf(i));
    }
  } else if (SPdfSlidePage* page = PageOf(GetCurSel())) {
    change(*page);
  }
  RedrawWnd(this);
}

void CPDFSlideshowList::SetTransition(int type) {
  ChangeChosen([type](SPdfSlidePage& page) { page.transition = type; });
}

void CPDFSlideshowList::SetDuration(float seconds) {
  ChangeChosen([seconds](SPdfSlidePage& page) { page.duration = seconds; });
}

void CPDFSlideshowList::SetAll(int type, float seconds, BOOL redraw) {
  for (int i = 0; i < GetItemCount(); ++i) {
    SPdfSlidePage* page = PageOf(i);
    if (!page) continue;
    page->duration = seconds;
    // SetAll(-1, 5.0f, TRUE) therefore gives each page five seconds and leaves the transitions as
    // they were.
    if (type != -1) page->transition = type;
  }
  if (redraw) RedrawWnd(this);
}

void CPDFSlideshowList::SetItemSettings(int index, int type, float seconds) {
  // The page is replaced whole and without a repaint; unlike in SetAll, a type of -1 is stored as
  // it is.
  if (SPdfSlidePage* page = PageOf(index)) *page = SPdfSlidePage{type, seconds};
}

void CPDFSlideshowList::GetItemInfo(int index, int* type, float* seconds, wchar_t* path) const {
  const SPdfSlidePage* page = PageOf(index);
  // Without a page the outputs stay untouched, so callers should initialise them.
  if (!page) return;
  if (type) *type = page->transition;
  if (seconds) *seconds = page->duration;
  if (path) std::wcscpy(path, GetItem(index)->text);
}

void CPDFSlideshowList::PaintItem(HDC dc, int index, BOOL selected, BOOL erase) {
  const ExtListItem* item = GetItem(index);
  if (!item) return;
  DrawItem(dc, index, selected, erase);
  if (checkBoxes) DrawCheckBox(dc, index);
  const RECT row = GetItemRect(index);
  // In a row whose top is 0 the three lines start at 4, 27 and 50.
  RECT line{row.left + cellWidth + kTextInset, row.top + kTextInset, row.right - kTextInset, 0};
  line.bottom = line.top + theThemeManager.GetDialogFontHeight();
  wchar_t name[MAX_PATH]{};
  GetFileNameOfPath(item->text, name);
  DrawItemText(dc, name, selected, TRUE, line, FALSE);
  if (const SPdfSlidePage* page = PageOf(index)) {
    ::OffsetRect(&line, 0, kLineStep);
    DrawItemText(dc, TransitionLine(page->transition), selected, FALSE, line, FALSE);
    ::OffsetRect(&line, 0, kLineStep);
    DrawItemText(dc, DurationLine(page->duration), selected, FALSE, line, FALSE);
  }
  DrawItemImage(dc, index);
}

RECT CPDFSlideshowList::GetImageRect(int index) const {
  const RECT row = GetItemRect(index);
  // The inset of 3 on each side turns a cell of 92 by 69 into a picture area of 86 by 63.
  RECT cell{row.left, row.top, row.left + cellWidth, row.bottom};
  ::InflateRect(&cell, -3, -3);
  return cell;
}
