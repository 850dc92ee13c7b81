// SPDX-License-Identifier: GPL-3.0-or-later
// The two preferences pages of the browser's thumbnails. The first edits the information drawn
// with each thumbnail (the token templates under a thumbnail and in the tile view, whether they
// and the file name show, the tile view's separator) and keeps named presets of those five
// values; the second edits the thumbnail size and skin, the kinds of previews and the template
// of the thumbnail's tool tip.
#pragma once

#include <set>
#include <string>

#include "klu/browser/buttons/bitmap_button.h"
#include "klu/controls/values/slider_ctrl.h"
#include "klu/controls/values/spin_edit.h"
#include "klu/dialogs/preferences/setup_page.h"
#include "klu/shell/presets/preset_store.h"
#include "platform/ui/afx/afxcombo.h"
#include "platform/ui/afx/afxsheet.h"

// The caller kind of the token template dialog for thumbnail templates.
constexpr int kThumbnailTemplateKind = 7;

// The preset list keeps track of the key names the preset store attaches to its entries and
// frees those still attached when it goes: its entries are gone before any window of the page
// hears that it is destroyed, so the store cannot free them itself.
class CThumbnailPresetList : public CComboBox {
 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  std::set<std::wstring*> keyNames;
};

class CSetupThumbnailsPage : public CPropertyPage, public CPresetManager {
 public:
  static constexpr UINT kTemplate = 3337;
  static constexpr int kShowInfoId = 22486, kShowFileNameId = 22485, kInfoTemplateId = 22479, kInfoTokenId = 22480;
  static constexpr int kTilesTemplateId = 22488, kTilesTokenId = 22489, kSeparatorId = 22490;
  static constexpr int kPresetListId = 22481, kDeletePresetId = 22483, kSavePresetId = 22484, kDefaultPresetId = 22482;
  static constexpr wchar_t kPresetKey[] = L"Dialogs\\Preferences\\Thumbnails";

  struct Values {
    std::wstring info, tiles;
    BOOL separator = TRUE;
    BOOL showInfo = FALSE;
    BOOL showFileName = TRUE;
    bool operator==(const Values& other) const = default;
  };
  // The built-in default preset.
  static Values Defaults();

  CSetupThumbnailsPage() : CPropertyPage(kTemplate) {}

  BOOL OnInitDialog() override;
  void OnOK() override;

  void LoadSettings(CString key, BOOL useDefaults, BOOL isLastUsed) override;
  void SaveSettings(CString key, BOOL isLastUsed) override;
  void OnPresetApplied() override;

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  Values FromControls() const;
  void ToControls(const Values& values);
  void EnableInfoTemplate(BOOL showInfo);
  void UpdateModified();
  void EditTemplate(int editId);

  CThumbnailPresetList presetList;
  Values committed, preset;
  bool ready = false;
};

struct Thumbnails2Values {
  int skin = 0;
  int width = 160, height = 120;
  BOOL exifPreviews = TRUE;
  BOOL fileIcon = TRUE;
  BOOL folderPreviews = TRUE;
  int depth = 1;
  BOOL videoPreviews = FALSE;
  BOOL dragPreview = TRUE;
  BOOL prefetching = TRUE;
  std::wstring toolTip;
  bool operator==(const Thumbnails2Values& other) const = default;
};

// Without an options record the page shows the defaults and commits nothing.
class CSetupThumbnails2Page : public CSetupValuesPage<Thumbnails2Values> {
 public:
  static constexpr UINT kTemplate = 3338;
  static constexpr int kSkinId = 22487, kSizeListId = 22472, kWidthId = 22477, kHeightId = 22478;
  static constexpr int kWidthCaptionId = 22473, kHeightCaptionId = 22474;
  static constexpr int kExifPreviewsId = 22475, kFileIconId = 22471, kFolderPreviewsId = 22469;
  static constexpr int kDepthId = 22470, kDepthCaptionId = 22646, kVideoPreviewsId = 22476;
  static constexpr int kDragPreviewId = 22468, kPrefetchingId = 22467, kToolTipId = 22491, kToolTipTokenId = 22492;
  static constexpr int kCustomSize = 5;
  // The sliders' and the depth field's ranges.
  static constexpr int kMinimumSize = 48, kMaximumSize = 320, kMaximumDepth = 5;

  // The size list's entry for a size: one of the five sizes, else the custom entry.
  static int SizeEntry(int width, int height);

  CSetupThumbnails2Page() : CSetupValuesPage(kTemplate) {}

 protected:
  void PrepareControls() override;
  // The stored values as the controls can show them: a size, depth or skin beyond their range
  // starts at its bound and counts as no change until the user makes one.
  Thumbnails2Values FromRecord() override;
  Thumbnails2Values FromControls() override;
  void Show(const Thumbnails2Values& values) override;
  Thumbnails2Values Defaults() override;
  void Store(const Thumbnails2Values& now, const Thumbnails2Values& start) override;
  void OnControl(UINT id, UINT code) override;

 private:
  void Enable();
  void ShowSize(int width, int height);

  CKBitmapButton tokenButton;
  CExtSliderCtrl widthSlider, heightSlider;
  CExtSpinEdit depthEdit;
};
