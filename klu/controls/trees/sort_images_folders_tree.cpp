// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/controls/trees/sort_images_folders_tree.h"

#include <utility>

#include "klu/controls/trees/folder_colors.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/text.h"

// Shows the included folders, counts their images and draws partly chosen branches in italics.
// SetData makes the italic font from the tree's current font before filling, so a later font
// change shows only after the next SetData. During drawing, the font selected before an item is
// painted is put back once it is done, with previousFont carrying the old one between the two
// stages.
CSortImagesFoldersTreeCtrl::~CSortImagesFoldersTreeCtrl() {
  if (italicFont) DeleteObject(italicFont);
}

void CSortImagesFoldersTreeCtrl::MakeItalicFont() {
  if (italicFont) DeleteObject(std::exchange(italicFont, nullptr));
  auto font = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT));
  // A window that was never given a font answers null.
  if (!font) font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  LOGFONTW logFont{};
  // Without the font's description italicFont stays null, and the tree is drawn without italics.
  if (!GetObjectW(font, sizeof logFont, &logFont)) return;
  logFont.lfWeight = FW_NORMAL;
  logFont.lfItalic = TRUE;
  logFont.lfUnderline = FALSE;
  logFont.lfStrikeOut = FALSE;
  italicFont = CreateFontIndirectW(&logFont);
}

void CSortImagesFoldersTreeCtrl::SetData(FolderTreeData* treeData) {
  MakeItalicFont();
  Fill(treeData, FALSE);
}

// All images, checked images, folders with images and those of them that take part.
void CSortImagesFoldersTreeCtrl::CountFolder(const FolderRecord& record) {
  counts[0] += record.fileCount;
  if (record.checked) counts[1] += record.fileCount;
  if (record.fileCount > 0) {
    counts[2] += 1;
    if (record.included) counts[3] += 1;
  }
}

// The folder or one of its direct sub-folders takes no part, holds no images or is not checked.
BOOL CSortImagesFoldersTreeCtrl::IsPartlyChosen(const FolderRecord& record) const {
  const auto short_of_full = [](const FolderRecord& folder) {
    return !folder.included || folder.fileCount == 0 || !folder.checked;
  };
  // Looks one level down only: a checked folder with 3 images and a sub-folder with none counts as
  // partly chosen, whatever lies deeper.
  if (short_of_full(record)) return TRUE;
  for (int i = 0; i < record.childCount; ++i) {
    if (short_of_full(record.children[i])) return TRUE;
  }
  return FALSE;
}

LRESULT CSortImagesFoldersTreeCtrl::OnCustomDraw(NMTVCUSTOMDRAW& draw) {
  switch (draw.nmcd.dwDrawStage) {
    case CDDS_PREPAINT: return CDRF_NOTIFYITEMDRAW;
    case CDDS_ITEMPREPAINT: {
      auto* const item = reinterpret_cast<HTREEITEM>(draw.nmcd.dwItemSpec);
      const FolderRecord* const record = RecordOf(item);
      if (record && record->included) {
        draw.clrText = IncludedFolderColor(IsHighlighted(item) && ::GetFocus() == m_hWnd);
        if (!filesOnly && italicFont && IsPartlyChosen(*record)) {
          previousFont = static_cast<HFONT>(SelectObject(draw.nmcd.hdc, italicFont));
        }
      }
      // The first flag tells the tree that the font may have changed; the second brings the stage
      // that restores it.
      return CDRF_NEWFONT | CDRF_NOTIFYPOSTPAINT;
    }
    case CDDS_ITEMPOSTPAINT:
      // Emptying previousFont keeps the next upright item from restoring a stale font.
      if (previousFont) SelectObject(draw.nmcd.hdc, std::exchange(previousFont, nullptr));
      return CDRF_DODEFAULT;
    default: return CDRF_DODEFAULT;
  }
}

LRESULT CSortImagesFoldersTreeCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Nulling the handle keeps the destructor from deleting the font again.
  if (message == WM_DESTROY && italicFont) DeleteObject(std::exchange(italicFont, nullptr));
  return CFolderCheckTreeCtrl::WindowProc(message, wParam, lParam);
}
