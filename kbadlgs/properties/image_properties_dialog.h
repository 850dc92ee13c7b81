// SPDX-License-Identifier: GPL-3.0-or-later
// The image properties dialog: the metadata of one photo, or of several one after another,
// shown and edited page by page. The pages sit in a sizeable sheet under a page selector; in
// multi-photo mode the photo strip runs along the left edge and OK moves on to the next photo.
// Every value goes through the current photo's item; the dialog never opens a file itself.
#pragma once

#include <string>

#include "kba/folder_items.h"
#include "kba/kim.h"
#include "kbadlgs/properties/custom_info_page.h"
#include "kbadlgs/properties/image_button.h"
#include "kbadlgs/properties/information_page.h"
#include "kbadlgs/properties/keyword_page.h"
#include "kbadlgs/properties/origin_page.h"
#include "kbadlgs/properties/properties_page.h"
#include "kbadlgs/properties/sizeable_property_sheet.h"
#include "kbadlgs/properties/strip_window.h"
#include "kbadlgs/properties/text_page.h"
#include "kbadlgs/voice/audio_page.h"
#include "klu/browser/buttons/bitmap_button.h"
#include "klu/controls/dialogs/resize_stack.h"
#include "platform/ui/afx/afxcombo.h"
#include "platform/ui/afx/afxdlg.h"

struct tagKdaContext;

class CImagePropertiesDlg : public CDialog, public CPropertiesPageHost {
 public:
  static constexpr int kMaxPages = 8;
  static constexpr int kJumpButtons = 6;
  static constexpr int kStripWidth = 112;

  // The caller's items stay the caller's (the strip takes references of its own). A nonzero
  // readOnly makes every page read-only; startPage -1 asks for the remembered page.
  CImagePropertiesDlg(CWnd* parent, tagKdaContext* context, IKdaItem** items, int itemCount,
                      const wchar_t* audioEditor, const wchar_t* keywordFolder, const wchar_t* gpsLink,
                      int startPage, int readOnly);
  ~CImagePropertiesDlg() override;
  CImagePropertiesDlg(const CImagePropertiesDlg&) = delete;
  CImagePropertiesDlg& operator=(const CImagePropertiesDlg&) = delete;

  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

  // 1 once an OK command has written changes.
  UINT ChangesWritten() const { return changesWritten; }
  IKdaItem* CurrentItem() const override { return currentItem; }
  // The selector follows the sheet, also when Ctrl+Tab or a tab changed the page.
  void PageShown(CPropertiesPP* page) override;
  BOOL IsReadOnly() const { return bReadOnly; }
  BOOL IsMultiPhoto() const { return bMultiPhoto; }
  int PageCount() const { return static_cast<int>(pageCount); }
  CPropertiesPP* Page(int index) const { return index >= 0 && index < PageCount() ? pages[index] : nullptr; }
  CKbaDlgsMassFileWnd& Strip() { return strip; }
  CBmpButton& PreviewButton() { return previewButton; }
  CKbaDlgsSizeablePropertySheet& Sheet() { return sheet; }
  CTextPP& TextPage() { return textPage; }
  CKeywordPP& KeywordPage() { return keywordPage; }
  COriginPP& OriginPage() { return originPage; }
  CAudioPP& AudioPage() { return audioPage; }
  CCustomInfoPP& CustomInfoPage() { return customInfoPage; }

 protected:
  // Puts the pages into the page table in display order, each with the jump button that
  // selects it (-1: none).
  virtual void FillPageTable();
  void AddPage(CPropertiesPP* page, int jumpButton);

  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void LoadButtonImages();
  void WidenForStrip();
  void CreateStrip();
  void CreateSheet();
  void AnchorControls();
  void RestoreSize();
  void FillSelector();
  void ShowPage(int index);
  void JumpToPage(int button);

  LRESULT OnStripMessage(WPARAM code, LPARAM record);
  BOOL MayLeavePhoto();
  void LoadPhoto(const CExtBitmapView::MediaItem& record);
  BOOL ComputeReadOnly(IKdaItem* item) const;
  BOOL ApplyChanges();
  BOOL IsModified();
  BOOL RefusesWhileBusy();
  void Close(int result);

  void OnPaint();
  void OnSize(int cx, int cy);
  BOOL OnSetCursor();
  void OnLButtonDown(POINT point);
  void OnMouseMove(POINT point);

  HIMAGE overlayImage = 0;
  HIMAGE greyOverlayImage = 0;
  tagKdaContext* context;
  CKbaDlgsMassFileWnd strip;
  IKdaItem** items;
  int itemCount;
  BOOL bMultiPhoto;
  CBmpButton previewButton;
  CKBitmapButton mapButton;
  CPropertiesPP* pages[kMaxPages] = {};
  unsigned pageCount = 0;
  CKbaDlgsSizeablePropertySheet sheet;
  CTextPP textPage;
  CInformationPP informationPage;
  CKeywordPP keywordPage;
  COriginPP originPage;
  CAudioPP audioPage;
  CCustomInfoPP customInfoPage;
  const std::wstring keywordFolder;
  const std::wstring gpsLink;
  std::wstring audioEditor;
  IKdaItem* currentItem = nullptr;
  CResizeStack resizeStack;
  RECT initialWindow{};
  BOOL bSkipNextModifiedCheck = FALSE;
  const std::wstring registryKey = L"Dialogs\\Properties";
  int stripWidth;
  BOOL bRememberSize = TRUE;
  BOOL bReadOnly = FALSE;
  BOOL bGripDrag = FALSE;
  int gripOffsetX = 0, gripOffsetY = 0;
  RECT gripRect{};
  CKBitmapButton jumpButtons[kJumpButtons];
  CPropertiesPP* jumpPages[kJumpButtons] = {};
  UINT changesWritten = 0;
  int startPage;
  UINT callerReadOnly;
  CComboBox selector;
};
