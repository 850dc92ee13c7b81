// SPDX-License-Identifier: GPL-3.0-or-later
// The dialog that arranges a PDF slide show: one page per photo, each with its transition and
// display time, a common transition time and an optional music file, kept with presets under
// "Dialogs\PDFSlideshow". The dialog is resizable; OK refuses a music file that cannot be read
// and stores the settings as the last used ones. The caller reads the pages afterwards.
#pragma once

#include <string>
#include <vector>

#include "klu/browser/buttons/bitmap_button.h"
#include "klu/controls/dialogs/ext_dialog.h"
#include "klu/controls/lists/pdf_slideshow_list.h"
#include "klu/controls/values/spin_edit.h"
#include "klu/shell/presets/preset_store.h"
#include "platform/ui/afx/afxcombo.h"

class CPDFSlideshowDlg : public CExtDialog, public CPresetManager {
 public:
  static constexpr UINT kTemplate = 3250;
  static constexpr int kListId = 21667, kEffectId = 21660, kDurationId = 21673, kApplyToAllId = 21656;
  static constexpr int kMusicId = 21666, kMusicPathId = 21665, kBrowseMusicId = 21657, kEffectTimeId = 21661;
  static constexpr int kPresetsId = 21668, kDeletePresetId = 21670, kSavePresetId = 21671, kDefaultsId = 21669;
  static constexpr UINT kMusicMissingText = 30995, kMusicFilter = 30996;
  static constexpr const wchar_t* kSettingsKey = L"Dialogs\\PDFSlideshow";

  // One page of the show: its photo, its effect index (0 to 23) and its display time.
  struct Page {
    std::wstring path;
    int effect = 0;
    float duration = 0.0f;
  };

  // One page per path, in order.
  CPDFSlideshowDlg(CWnd* parent, const std::vector<std::wstring>& paths);
  ~CPDFSlideshowDlg() override;

  BOOL OnInitDialog() override;
  void LoadSettings(CString key, BOOL useDefaults, BOOL isLastUsed) override;
  void SaveSettings(CString key, BOOL isLastUsed) override;
  void OnPresetApplied() override;

  // The pages as the dialog left them (after OK: as confirmed).
  const std::vector<Page>& Pages() const { return pages_; }
  BOOL Music() const { return music_; }
  const std::wstring& MusicPath() const { return musicPath_; }
  int EffectTime() const { return effectTime_; }

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnOK() override;
  void OnCancel() override;

 private:
  void MakeControls();
  void AnchorControls();
  void ShowPagesInList();
  void TakePagesFromList();
  void ShowSelectedPage();
  void EnableMusicControls();
  void ReadMusicControls();
  void BrowseMusic();
  void OnListNotify(WPARAM wParam, LPARAM lParam);
  int ChosenEffect() const;

  std::vector<Page> pages_;
  BOOL music_ = FALSE;
  std::wstring musicPath_;
  int effectTime_ = 1;
  CPDFSlideshowList list_;
  CComboBox presets_;
  CKBitmapButton browse_, deletePreset_, savePreset_, defaults_;
  CExtSpinEdit durationEdit_, transitionEdit_;
};
