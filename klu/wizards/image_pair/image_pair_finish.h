// SPDX-License-Identifier: GPL-3.0-or-later
// The image-pair wizard's last page: the output folder, the two output names and the save
// format; saving writes both photos of the full-size pair once at full size and once reduced to
// fit 640 by 480 pixels with a name suffix, and a good save ends the wizard. The format settings
// live under the wizard's key.
#pragma once

#include <string>

#include "kba/kim.h"
#include "kba/kim_formats.h"
#include "klu/browser/buttons/bitmap_button.h"
#include "klu/controls/values/history_combo_box.h"
#include "klu/wizards/ext_wizard/ext_wizard.h"
#include "klu/wizards/image_pair/pair_data.h"

// The message of a photo that could not be saved.
constexpr UINT kPairSaveFailedText = 30330;

// The file-name part of the path (after its last slash) without its extension, the suffix and
// the extension text.
std::wstring PairOutputName(const std::wstring& path, const std::wstring& suffix, const std::wstring& extension);
// The name with its extension (from the dot after the last slash) replaced by the text, or the
// text appended when it has none.
std::wstring ReplaceExtension(const std::wstring& name, const std::wstring& extension);
// The text put before the path's extension; the path unchanged when it has none.
std::wstring InsertBeforeExtension(const std::wstring& path, const std::wstring& text);
// The folder text with a slash appended when it is not empty and does not end with one.
std::wstring PairOutputFolder(const std::wstring& text);
// The size a picture is reduced to so that it fits 640 by 480; false when it fits already.
bool ReducedPairSize(int width, int height, int* reducedWidth, int* reducedHeight);

class CRQDFinish : public CExtPropertyPage {
 public:
  static constexpr UINT kTemplate = 3222;
  static constexpr UINT kBrowseId = 21512, kFormatNameId = 21514, kFolderComboId = 21511;
  static constexpr UINT kFirstNameId = 21517, kSecondNameId = 21519, kDividerId = 21510;
  static constexpr UINT kFormatId = 21515, kSaveId = 21521;

  CRQDFinish() : CExtPropertyPage(kTemplate) { SetHeaderTextIds(30855, 30856); }
  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  // The full-size pass, then the reduced one.
  void Save();
  // Writes both photos once; false when the pass failed or ended early.
  bool SavePair(bool reduced);
  void ChooseFolder();
  void ChooseFormat();

  CExtWizard* sheet = nullptr;
  PairData* data = nullptr;
  CString registryKey;
  CKBitmapButton browseButton;
  std::wstring formatName;
  CHistoryComboBox folderCombo;
  tagKbaFormatInfo formatInfo{};
  int bitDepth = 24, dithering = 0, palette = 0;
  std::wstring firstName, secondName;

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  void LoadSettings();
  void StoreSettings() const;
  void ShowNames();
  std::wstring FormatExtension() const;
  // One photo written under the folder; false, after message 30330 where the save failed, when
  // it was not (a failed reduction ends silently and sets `ended`).
  bool SaveOne(const std::wstring& folder, const std::wstring& name, HIMAGE image, bool reduced, bool* ended);
};
