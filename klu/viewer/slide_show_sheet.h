// SPDX-License-Identifier: GPL-3.0-or-later
// The slide show settings dialog: five pages over one settings record (what the show shows
// and how it advances, its options, captions, transition effects and music), with named
// presets of the whole record. Every page writes each change straight into the record, so the
// record always holds what the dialog shows; the caller owns it and decides what OK and
// Cancel mean. OK also remembers the record as the last used settings of its key. A form with
// the caption page only serves the viewer's captions in the preferences.
#pragma once

#include "klu/browser/buttons/bitmap_button.h"
#include "klu/controls/color_buttons.h"
#include "klu/controls/dialogs/modeless_property_sheet.h"
#include "klu/controls/float_spin.h"
#include "klu/shell/presets/preset_store.h"
#include "klu/viewer/slide_show_pages.h"
#include "klu/viewer/slide_show_settings.h"
#include "platform/ui/afx/afxdlg.h"

// What the show shows (the kind of show and the kinds of files), how it advances, on which
// monitor and on which background.
class CSlideshowGeneralPage : public CPropertyPage {
 public:
  static constexpr UINT kTemplate = 3344;
  static constexpr int kMonitorId = 22555, kIntervalId = 22575;
  static constexpr int kShowBitmapsId = 22531, kShowVectorsId = 22577, kShowVideoId = 22578, kShowAudioId = 22573;
  // The kind of show: selected files, the whole folder, the folder with its sub-folders.
  static constexpr int kTypeIds[] = {22571, 22528, 22574};
  // Advance by hand, advance every interval.
  static constexpr int kAdvanceIds[] = {22554, 22529};
  static constexpr int kBackgroundId = 22530;
  // The controls a running show does not let change.
  static constexpr int kContentIds[] = {22613, 22571, 22528, 22574, 22646, 22531,
                                        22577, 22578, 22573, 22657, 22555};
  static constexpr UINT kPrimaryMonitorText = 30909, kMonitorText = 30908;

  CSlideshowGeneralPage() : CPropertyPage(kTemplate) {}

  BOOL OnInitDialog() override;
  void Reload();

  BOOL restrictContent = FALSE;

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  void FillMonitors();
  void ToControls();
  void FromControls();
  void EnableInterval();
  void Store();

  CComboBox monitorCombo;
  CSpinEdit intervalEdit;
  int showBitmaps = 0, showVectors = 0, showVideo = 0, showAudio = 0;
  int monitorIndex = -1;
  int typeChoice = -1;
  int advanceChoice = -1;
  CButtonColor backgroundButton;
  BOOL loading = FALSE;
  COLORREF backgroundColor = 0;
  float interval = 0;
};

// Eleven switches of the show's behaviour, each a check box.
class CSlideshowOptionsPage : public CPropertyPage {
 public:
  static constexpr UINT kTemplate = 3347;
  // hide cursor, histogram, loop, random order, image audio, preview pane, right button,
  // no screen saver, mouse zoom, no media bar, information input panel.
  static constexpr int kCheckIds[] = {22532, 22551, 22553, 22568, 22561, 22567,
                                      22569, 22570, 22579, 22533, 22552};

  CSlideshowOptionsPage() : CPropertyPage(kTemplate) {}

  BOOL OnInitDialog() override;
  void Reload();

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  void Store();

  int checks[std::size(kCheckIds)] = {};
};

class CSlideshowSheet : public CDialog, public CPresetManager {
 public:
  static constexpr UINT kTemplate = 3342;
  static constexpr int kPresetComboId = 22562, kDefaultsId = 22563, kDeleteId = 22564, kSaveId = 22565;
  static constexpr int kPlaceholderId = 22572;
  static constexpr UINT kCaptionsTitle = 31750;
  static constexpr int kSaveIcon = 17, kDeleteIcon = 36, kDefaultsIcon = 34;
  static constexpr wchar_t kSlideShowKey[] = L"Dialogs\\Slideshow";
  static constexpr wchar_t kViewerKey[] = L"Dialogs\\Viewer";
  static constexpr wchar_t kActivePageValue[] = L"activePage";

  // The record stays the caller's; the sample item (one reference held) is what the caption
  // page's template editor shows. restrictContent: a running show, whose files, kinds and
  // monitor cannot change. captionsOnly: the caption page alone, under the viewer's key.
  CSlideshowSheet(CWnd* parent, IKdaItem* sampleItem, SlideShowSettings* settings, BOOL restrictContent,
                  BOOL captionsOnly);

  void LoadSettings(CString key, BOOL useDefaults, BOOL isLastUsed) override;
  void SaveSettings(CString key, BOOL isLastUsed) override;
  void OnPresetApplied() override;

  // The record of the dialog whose property sheet is `sheetWindow` (a page's parent); null
  // outside such a dialog.
  static SlideShowSettings* GetSettings(CWnd* sheetWindow);
  // After a page stored a change: no preset stays chosen.
  static void MarkCustom(CWnd* sheetWindow);

  BOOL OnInitDialog() override;
  CPropertySheet& PropertySheet() { return sheet; }

 protected:
  void OnOK() override;
  void OnCancel() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  static CSlideshowSheet* FromSheetWindow(CWnd* sheetWindow);

  SlideShowSettings* settings;
  BOOL restrictContent;
  BOOL captionsOnly;
  CModelessPropertySheet sheet;
  CSlideshowGeneralPage generalPage;
  CSlideshowOptionsPage optionsPage;
  CSlideshowHeaderPage headerPage;
  CSlideshowEffectsPage effectsPage;
  CSlideshowMusicPage musicPage;
  CKBitmapButton deleteButton, saveButton, defaultsButton;
  CComboBox presetCombo;
  CString key;
};
