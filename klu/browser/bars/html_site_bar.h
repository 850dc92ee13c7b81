// SPDX-License-Identifier: GPL-3.0-or-later
// The bar of a web site album at the bottom of the browser's view. Its gallery is the single
// folder selected in the browser, else the open folder; the bar names the gallery (the site's
// home page for the site's root), edits the gallery's title and description in the album data
// and makes a new gallery in the open folder. The generated pages' folders cannot be edited.
#pragma once

#include <string>

#include "klu/controls/dialogs/resize_stack.h"
#include "platform/ui/afx/afxdlg.h"

class CKluBrowser;

class CKluBrowserHtmlSiteBar : public CDialog {
 public:
  static constexpr UINT kTemplate = 3208;
  static constexpr int kDividerId = 21451;
  static constexpr int kDescriptionId = 21452;
  static constexpr int kTitleId = 21453;
  static constexpr int kNameId = 21454;
  static constexpr int kNewGalleryId = 21447;

  // What the bar works on; `valid` only inside a site, the paths end in '/'.
  struct Context {
    bool valid = false;
    bool root = false;
    bool editable = false;
    std::wstring current;
    std::wstring parent;
    std::wstring display;
  };

  CKluBrowserHtmlSiteBar();
  ~CKluBrowserHtmlSiteBar() override;

  // Makes the bar from its template as a hidden child of the browser; FALSE when it cannot be made.
  BOOL CreateBar(CKluBrowser* browser);
  // The bar's height; 0 without its window.
  int GetBarHeight() const;
  // Code 1 reads the gallery again and fills the controls; other codes do nothing.
  void Refresh(int code);
  const Context& GetContext() const { return m_context; }

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override {}
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void ResolveContext();
  // The edit's text as the gallery's "HtmlSite" value; the gallery and its parent are made again
  // at the next publishing.
  void StoreText(int id, const wchar_t* key, int limit);

  CKluBrowser* m_pBrowser = nullptr;
  Context m_context;
  CResizeStack m_resize;
  HBRUSH m_hFaceBrush = nullptr;
  bool m_bUpdating = false;
};
