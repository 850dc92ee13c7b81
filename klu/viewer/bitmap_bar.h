// SPDX-License-Identifier: GPL-3.0-or-later
// The thin bar under a previewed photo: its file size and pixel dimensions on the left, its two
// file times on the right, as plain text in two lines. A small button at its right edge
// collapses it to that button and expands it again; the choice lasts across runs.
#pragma once

#include <string>

#include "klu/controls/themed/theme_tool_bar_button.h"
#include "klu/viewer/preview_image_cache.h"
#include "platform/ui/afx/afxwnd.h"

class CKluPreviewRenderingBase;

class CKluBitmapBar : public CWnd {
 public:
  static constexpr UINT kToggleId = 1000;
  static constexpr int kCollapsedSize = 12;

  CKluBitmapBar();
  ~CKluBitmapBar() override;

  // The bar has a window and the entry is a still image that has finished loading.
  BOOL CanShow(const CKluPreviewImageCache::Entry* entry) const;
  // The height the bar wants: 0 while collapsed, else two message-font lines and 4. The outs,
  // when asked, receive the collapsed bar's size.
  int GetHeight(int* width, int* height) const;
  // Rebuilds the four texts from the entry's item; null empties them.
  void SetEntry(const CKluPreviewImageCache::Entry* entry);
  void OnToggle();

  std::wstring firstTimeText;
  std::wstring secondTimeText;
  std::wstring sizeText;
  std::wstring dimensionsText;
  CKluPreviewRenderingBase* owner = nullptr;
  CThemeToolBarButton toggleButton;
  BOOL collapsed;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void Paint(HDC dc);
  void PlaceButton();
  WCHAR Glyph() const { return collapsed ? 0x74 : 0x75; }
};
