// SPDX-License-Identifier: GPL-3.0-or-later
// The caption, effects and music pages of the slide show settings dialog. Like the dialog's
// other pages they write every change straight into the dialog's settings record and mark the
// record as no longer a stored preset; the dialog has them reload from the record after it
// applied a preset or the defaults.
#pragma once

#include <string>
#include <vector>

#include "kba/folder_items.h"
#include "klu/browser/buttons/bitmap_button.h"
#include "klu/controls/color_buttons.h"
#include "klu/controls/ext_check_list_box.h"
#include "klu/controls/lists/ext_list_ctrl.h"
#include "klu/viewer/slide_show_settings.h"
#include "platform/com/unknown.h"
#include "platform/ui/afx/afxsheet.h"
#include "platform/ui/button.h"
#include "platform/ui/user.h"

// A page's check boxes and radio buttons as the pages read and set them.
inline BOOL IsPageButtonChecked(CWnd* page, int id) { return ::IsDlgButtonChecked(page->m_hWnd, id) == BST_CHECKED; }
inline void CheckPageButton(CWnd* page, int id, BOOL on) {
  ::CheckDlgButton(page->m_hWnd, id, on ? BST_CHECKED : BST_UNCHECKED);
}

// The header and footer captions: shown or not, their token templates, where the bar and its
// text stand, their background, font and text colour.
class CSlideshowHeaderPage : public CPropertyPage {
 public:
  static constexpr UINT kTemplate = 3345;
  static constexpr int kHeaderTokenId = 22548, kFooterTokenId = 22541;
  static constexpr int kFooterVisibleId = 22537, kHeaderVisibleId = 22544;
  static constexpr int kFooterTextAlignId = 22542, kFooterWindowAlignId = 22543;
  static constexpr int kFooterTemplateId = 22539, kHeaderTemplateId = 22546;
  static constexpr int kHeaderTextAlignId = 22549, kHeaderWindowAlignId = 22550;
  static constexpr int kHeaderBackgroundId = 22545, kFooterBackgroundId = 22538;
  static constexpr int kHeaderFontId = 22547, kFooterFontId = 22540;
  static constexpr UINT kTokenBitmap = 4045;

  CSlideshowHeaderPage() : CPropertyPage(kTemplate) {}

  // The item the template editor shows (one reference held; may be null).
  void SetSampleItem(IKdaItem* item) { sampleItem = kp::ComPtr<IKdaItem>(item); }
  BOOL OnInitDialog() override;
  // Every control rewritten from the record.
  void Reload();

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  void ToControls();
  void FromControls();
  void Enable();
  void Store();
  void ChooseCaptionFont(LOGFONTW& font, COLORREF& color);
  // Opens the token template dialog on the edit with the sample item; nothing without one.
  void EditTemplate(int editId);

  CKBitmapButton headerTokenButton, footerTokenButton;
  BOOL footerVisible = FALSE;
  BOOL headerVisible = FALSE;
  int footerTextAlign = -1;
  int footerWindowAlign = -1;
  std::wstring footerTemplate;
  std::wstring headerTemplate;
  int headerTextAlign = -1;
  int headerWindowAlign = -1;
  CButtonColor headerBackgroundButton, footerBackgroundButton;
  COLORREF headerBackground = 0;
  COLORREF footerBackground = 0;
  kp::ComPtr<IKdaItem> sampleItem;
  BOOL loading = FALSE;
  LOGFONTW headerFont{};
  LOGFONTW footerFont{};
  COLORREF headerTextColor = 0;
  COLORREF footerTextColor = 0;
};

// The transition effects: whether the show uses them and which ones.
class CSlideshowEffectsPage : public CPropertyPage {
 public:
  static constexpr UINT kTemplate = 3343;
  static constexpr int kListId = 22534, kAllOnId = 22535, kAllOffId = 22536, kUseEffectsId = 22576;

  CSlideshowEffectsPage() : CPropertyPage(kTemplate) {}

  BOOL OnInitDialog() override;
  void Reload();
  // The depth the page takes its screen to have; 0 (the default) reads the screen's own.
  void SetScreenDepth(int bitsPerPixel) { screenDepth = bitsPerPixel; }

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  void Enable();
  void Store();
  int ScreenDepth();

  CExtCheckListBox effectsList;
  BOOL useEffects = FALSE;
  int screenDepth = 0;
};

// The background music: whether it plays and the files it plays, in order.
class CSlideshowMusicPage : public CPropertyPage {
 public:
  static constexpr UINT kTemplate = 3346;
  static constexpr int kListId = 22557, kPlayMusicId = 22560, kAddId = 22556, kRemoveId = 22558,
                       kRemoveAllId = 22559;
  static constexpr UINT kFilterText = 31451;

  CSlideshowMusicPage() : CPropertyPage(kTemplate) {}

  BOOL OnInitDialog() override;
  void Reload();
  // Appends the files as the open dialog gives them, each made the current item, then stores.
  void AddFiles(const std::vector<std::wstring>& paths);
  CExtListCtrl& List() { return musicList; }

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void Enable();
  void Store();
  void ChooseFiles();

  CExtListCtrl musicList;
  BOOL playMusic = FALSE;
  CButton addButton, removeButton, removeAllButton;
};

// A drive root as a multiple selection reports it ("C:\\name") written with one backslash.
std::wstring MusicPathFromSelection(std::wstring path);
