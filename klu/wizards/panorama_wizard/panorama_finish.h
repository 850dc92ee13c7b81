// SPDX-License-Identifier: GPL-3.0-or-later
// The panorama wizard's last page: the full-size panorama is saved to a file in a format the
// user chooses, or handed to the editor; either ends the wizard.
#pragma once

#include <string>

#include "kba/kim.h"

#include "kba/kim_formats.h"
#include "klu/wizards/ext_wizard/ext_property_page.h"
#include "klu/wizards/panorama/panorama_data.h"

class CExtWizard;

// "The photo could not be written:" and the path.
constexpr UINT kPanoramaSaveFailedText = 30564;

// The first photo's drive, folder and name with "_panorama" and ".tif" (deeper than 24 bits,
// or a TIFF source) or ".jpg"; empty without photos.
std::wstring SuggestedPanoramaName(const CPanoramaData& project);

// The saved output settings under the wizard's key.
struct PanoramaSaveSettings {
  int format = 0, compressionType = 0, compressionQuality = 0, colorConfig = 0, flags = 0, specFlags = 0;
  int bitDepth = 24, palette = 0, dithering = 0;
};
PanoramaSaveSettings LoadPanoramaSaveSettings(const wchar_t* key, int bitDepth);
void StorePanoramaSaveSettings(const wchar_t* key, const PanoramaSaveSettings& settings);

// The output-format dialog over the settings, its format both the current and the proposed
// one; the settings take the dialog's choice when it ends with OK (true).
bool ChooseSaveFormat(CWnd* parent, PanoramaSaveSettings* settings);

// Writes a copy of the panorama at the settings' depth to the path, the extension made the
// format's own, with the first photo's metadata; the path written into written. 1 on success.
int SavePanoramaAs(HIMAGE panorama, const wchar_t* path, const PanoramaSaveSettings& settings, std::wstring* written);

// The bit depth stored under the wizard's key, 24 when none is, as the save's proposed depth.
constexpr int kStoredBitDepth = 0;

enum class ResultSave { kCancelled, kSaved, kFailed };

// The save command of the combining wizards' finish pages: the save dialog (of those flags) over
// the proposed path, the output-format dialog preset from the settings under the key with the
// chosen name's format and the bit depth, the choice stored and the result written; the path
// written into written.
ResultSave SaveWizardResult(CWnd* page, HIMAGE result, const std::wstring& proposed, UINT dialogFlags,
                            const wchar_t* key, int bitDepth, std::wstring* written);

// Hands the result to the editor under the name (none when empty), its save format TIFF for a
// name ending in ".tif", else JPEG; true when the editor took it (and owns it now).
bool OpenWizardResultInEditor(HIMAGE result, const std::wstring& name);

class CPanoramaFinish : public CExtPropertyPage {
 public:
  static constexpr UINT kTemplate = 3242;
  CPanoramaFinish();
  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  // The save command: the save dialog, the output-format dialog, the file; ends the wizard.
  void Save();
  // Hands the panorama to the editor; ends the wizard when the editor takes it.
  void OpenInEditor();

  CExtWizard* sheet = nullptr;
  CPanoramaData* project = nullptr;
  CString registryKey;

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
};
