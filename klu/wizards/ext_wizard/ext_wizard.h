// SPDX-License-Identifier: GPL-3.0-or-later
// The sheet of every wizard and of the tabbed customization sheet. By option it adds a header
// band with title, subtitle, icon and two banner pictures; a progress bar beside the Back
// button; a row of preset controls whose loads and saves go to the active page; and a
// resizable frame whose size and maximised state are remembered under the sheet's key. The
// pages keep filling the sheet as it is resized, and the sheet carries the folder, context and
// skip choice the image-selection page works with.
#pragma once

#include <array>
#include <memory>

#include "klu/browser/buttons/bitmap_button.h"
#include "klu/controls/dialogs/resize_stack.h"
#include "klu/controls/ext_image_static.h"
#include "klu/controls/ext_wizard_header.h"
#include "klu/shell/presets/preset_store.h"
#include "klu/wizards/ext_wizard/ext_property_page.h"
#include "platform/ui/afx/afxcombo.h"
#include "platform/ui/afx/afxctl.h"
#include "platform/ui/afx/afxprogress.h"
#include "platform/com/unknown.h"
#include "platform/ui/afx/afxsheet.h"

struct IKdaFolder;
struct tagKdaContext;

// Options of CExtWizard.
constexpr UINT kExtWizardHeader = 0x01;
constexpr UINT kExtWizardResizable = 0x02;
constexpr UINT kExtWizardProgress = 0x04;
constexpr UINT kExtWizardTabbed = 0x08;
constexpr UINT kExtWizardPresets = 0x10;
constexpr UINT kExtWizardMinimizeBox = 0x20;

// Sets the child's text to the numbered text, when the child exists.
void SetDlgItemTextFromResource(CWnd* window, UINT controlId, UINT textId);

// The progress callback that wizard pages hand to long operations, with the page (a
// CPropertyPage) as its data: -1 advances the progress bar of the page's sheet by one step,
// any other value sets its position.
void WizardProgressCallback(void* page, int value);
// The HDR wizard's blend progress is the same function.
inline constexpr void (*HDRBlendProgress)(void*, int) = WizardProgressCallback;

class CExtWizard : public CPropertySheet, public CPresetManager {
 public:
  static constexpr int kHeaderHeight = 50;
  static constexpr int kRightBannerWidth = 125;
  static constexpr int kLeftBannerWidth = 235;
  static constexpr UINT kPresetComboId = 1012;
  static constexpr UINT kPresetDefaultId = 1013;
  static constexpr UINT kPresetDeleteId = 1014;
  static constexpr UINT kPresetSaveId = 1015;

  CExtWizard(UINT caption, CWnd* parent, UINT startPage, const wchar_t* key, UINT options);
  ~CExtWizard() override;

  BOOL OnInitDialog() override;

  // ---- Header band (header option) ----
  void SetHeaderTextIds(UINT titleId, UINT subtitleId);
  void SetHeaderText(const wchar_t* title, const wchar_t* subtitle);
  // A stock icon of the 24-pixel strip at the band's right end; -1 for none.
  void SetHeaderState(int icon);
  // Shows the banner pictures over a blank band, or hides them over the texts.
  void ShowHeader(BOOL banner);

  // ---- Progress bar (progress option) ----
  void SetProgressRange(int lower, int upper, int step);
  void SetProgressPos(int position);
  void StepProgress();
  void ShowProgress(BOOL show);

  // Back (1), Next (2) and Finish (4) show when in either set and are enabled only when in
  // `enabled`: a button in `shown` alone shows greyed, one in neither is hidden.
  void SetWizardButtonsEx(DWORD enabled, DWORD shown);
  void ShowPresetBar(BOOL show);
  // Moves the page to the pages' origin and sizes it to the sheet's size less the margins
  // measured at initialisation; nothing before the layout is ready.
  void PlacePage(CPropertyPage* page);

  CExtPropertyPage* GetActiveExtPage() const;
  // Fills the preset combo for the active page's key, without loading anything.
  void AttachPresets();
  CComboBox& GetPresetCombo() { return *m_pPresetCombo; }
  CExtWizardHeader& GetHeader() { return m_header; }
  CProgressCtrl& GetProgressBar() { return m_progress; }
  CExtImageStatic& GetLeftBanner() { return m_leftBanner; }
  CExtImageStatic& GetRightBanner() { return m_rightBanner; }
  UINT GetOptions() const { return m_nOptions; }

  void LoadSettings(CString key, BOOL useDefaults, BOOL isLastUsed) override;
  void SaveSettings(CString key, BOOL isLastUsed) override;
  void OnPresetApplied() override;

  // The folder whose images the image-selection page lists (null: none) and whether the
  // wizard opened it itself and must close it; the context it opens folders in. A folder the
  // caller handed over is held by the sheet from its opening to its end, so the caller may
  // close its own folder while the sheet runs.
  IKdaFolder* m_pSourceFolder = nullptr;
  BOOL m_bFolderOwned = FALSE;
  tagKdaContext* m_pContext = nullptr;
  // The user chose to skip the image-selection page in later runs.
  BOOL m_bSkipImagePage = FALSE;

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  bool Has(UINT option) const { return (m_nOptions & option) != 0; }
  int HeaderHeight() const { return Has(kExtWizardHeader) ? kHeaderHeight : 0; }
  void SetButtonCaptions();
  SIZE FrameSize() const;
  // The window's size from the key (never below the minimum), maximised when it was closed so.
  SIZE RestoreSize(SIZE minimum);
  void CreateHeader();
  void PlaceFirstPage(SIZE start, SIZE size);
  void PlaceTabAndButtons(SIZE start, SIZE size);
  void CreatePresetControls();
  void CreateProgressBar();
  void AnchorChildren();
  // Label, combo, save, delete and default button.
  std::array<CWnd*, 5> PresetControls() const;
  void OnSize(int cx, int cy);
  void DrawSizeGrip();
  void SaveSize();

  CExtImageStatic m_rightBanner;
  CExtImageStatic m_leftBanner;
  CString m_strKey;
  RECT m_rcGrip{};
  RECT m_rcMinimum{};
  SIZE m_pageMargin{};
  SIZE m_tabMargin{};
  POINT m_pageOrigin{};
  CResizeStack m_resizeStack;
  BOOL m_bLayoutReady = FALSE;
  CExtWizardHeader m_header;
  UINT m_nOptions;
  CProgressCtrl m_progress;
  std::unique_ptr<CStatic> m_pPresetLabel;
  std::unique_ptr<CComboBox> m_pPresetCombo;
  std::unique_ptr<CKBitmapButton> m_pPresetSave;
  std::unique_ptr<CKBitmapButton> m_pPresetDelete;
  std::unique_ptr<CKBitmapButton> m_pPresetDefault;
  BOOL m_bPresetBarCreated = FALSE;
  kp::ComPtr<IKdaFolder> m_callerFolder;
};
