// SPDX-License-Identifier: GPL-3.0-or-later
// The bar of a web site album at the bottom of the browser's view. Every folder of the site is
// one gallery; the bar's gallery is the single folder selected in the browser, else the open
// folder. The bar names the gallery (the site's home page for the site's root), edits its
// title, description and preview picture in the album data, switches it between the site's
// settings and its own, shows the address of the site's FTP connection as a link, and makes a
// new gallery in the open folder. The generated pages' folders cannot be edited. Every change
// marks the gallery and its parent for generating again at the next publishing.
#pragma once

#include <string>

#include "kba/folder_items.h"
#include "klu/controls/dialogs/resize_stack.h"
#include "klu/controls/hyperlink.h"
#include "klu/controls/pictures/ext_image_preview.h"
#include "klu/controls/themed/theme_button.h"
#include "klu/controls/themed/theme_check_box.h"
#include "klu/controls/themed/theme_edit.h"
#include "klu/controls/themed/theme_static.h"
#include "platform/com/unknown.h"
#include "platform/ui/afx/afxctl.h"
#include "platform/ui/afx/afxdlg.h"

class CKluBrowser;

class CKluBrowserHtmlSiteBar : public CDialog {
 public:
  static constexpr UINT kTemplate = 3208;
  static constexpr int kRemovePictureId = 21444;
  static constexpr int kChoosePictureId = 21445;
  static constexpr int kGallerySettingsId = 21446;
  static constexpr int kNewGalleryId = 21447;
  static constexpr int kSiteSettingsId = 21448;
  static constexpr int kPublishId = 21449;
  static constexpr int kOwnSettingsId = 21450;
  static constexpr int kDividerId = 21451;
  static constexpr int kDescriptionId = 21452;
  static constexpr int kTitleId = 21453;
  static constexpr int kNameId = 21454;
  static constexpr int kPreviewId = 21456;
  static constexpr int kSiteLinkId = 21457;

  // What the bar works on; `valid` only inside a site. The paths end in '/'.
  struct Context {
    bool valid = false;
    bool root = false;
    bool ownSettings = false;
    bool outputFolder = false;
    bool editable = false;
    std::wstring current;
    std::wstring rootPath;
    std::wstring rootSettingsFile;
    // Below the root; empty for the root.
    std::wstring relative;
    std::wstring display;
    // The folder above the gallery; the root itself for the root.
    std::wstring parent;
    // The gallery with its own settings, else the root, and its album data file.
    std::wstring settingsFolder;
    std::wstring settingsFile;
    // The browser's folder and the selected sub-folder's item there; empty when the gallery is
    // the open folder.
    kp::ComPtr<IKdaFolder> folder;
    KDAITEM itemId = nullptr;
    kp::ComPtr<IKdaItem> item;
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
  const CExtImagePreview& Preview() const { return m_preview; }
  const CHyperLink& SiteLink() const { return m_link; }

  // The site's (which 0) or the gallery's own (which 1) settings in the gallery wizard.
  void OpenSettings(int which);
  // Makes the site's pages and publishes them through the gallery wizard.
  void OnPublish();

  BOOL DestroyWindow() override;
  BOOL PreTranslateMessage(MSG* msg) override;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override {}
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void MakeControls();
  void AddToolTips();
  void ResolveContext();
  void UpdateControlStates();
  void ShowPreview();
  // Shows the link to the address of the connection the site is published to; hides it when
  // the site names none, or one that is not stored or has no address.
  void UpdateSiteLink();
  // The edit's text as the gallery's "HtmlSite" value.
  void StoreText(int id, const wchar_t* key, int limit);
  // The gallery's preview picture: the file, or none for an empty one.
  void SetPicture(const std::wstring& picture);
  void ChoosePicture();
  void TakeDrop(HGLOBAL drop);
  void SwitchOwnSettings();
  // The gallery and its parent are made again at the next publishing.
  void MarkForGenerating();
  HBRUSH FaceBrush();
  void DeleteBrushes();

  CKluBrowser* m_pBrowser = nullptr;
  CExtImagePreview m_preview;
  CToolTipCtrl m_toolTip;
  HBRUSH m_hFaceBrush = nullptr;
  bool m_bUpdating = false;
  Context m_context;
  CThemeStaticDiv m_divider;
  CHyperLink m_link;
  CThemeEdit m_title;
  CThemeEdit m_description;
  CThemeButton m_choose;
  CThemeButton m_remove;
  CThemeCheckBox m_ownSettings;
  CThemeButton m_gallerySettings;
  CThemeButton m_siteSettings;
  CThemeButton m_publish;
  CThemeButton m_newGallery;
  CResizeStack m_resize;
};
