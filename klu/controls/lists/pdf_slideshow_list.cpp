// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/controls/lists/pdf_slideshow_list.h"

#include <cwchar>

#include "klu/controls/lists/compare_images_list.h"

CPDFSlideshowList::CPDFSlideshowList() {
  SetItemSize(92, 69);
  EnableDrag(TRUE);
  SetMultiSelect(TRUE);
  EnableKeyboardFocus(TRUE);
}

CPDFSlideshowList::~CPDFSlideshowList() {
  for (int i = 0; i < GetItemCount(); ++i) {
    delete PageOf(i);
    GetItem(i)->data = nullptr;
  }
}

SPdfSlidePage* CPDFSlideshowList::PageOf(int index) const {
  const ExtListItem* item = GetItem(index);
  return item ? static_cast<SPdfSlidePage*>(item->data) : nullptr;
}

void CPDFSlideshowList::AddFiles(const std::vector<std::wstring>& paths) {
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
    if (type != -1) page->transition = type;
  }
  if (redraw) RedrawWnd(this);
}

void CPDFSlideshowList::SetItemSettings(int index, int type, float seconds) {
  if (SPdfSlidePage* page = PageOf(index)) *page = SPdfSlidePage{type, seconds};
}

void CPDFSlideshowList::GetItemInfo(int index, int* type, float* seconds, wchar_t* path) const {
  const SPdfSlidePage* page = PageOf(index);
  if (!page) return;
  if (type) *type = page->transition;
  if (seconds) *seconds = page->duration;
  if (path) std::wcscpy(path, GetItem(index)->text);
}
