// SPDX-License-Identifier: GPL-3.0-or-later
// The frame of the GPS import dialog: the strip of the photos to work on (shown for more than
// one photo) with the current one named in the caption and shown in a preview, and named
// presets of the dialog's settings kept below the dialog's registry key. The derived dialog
// supplies the settings and what happens when another photo becomes current.
#pragma once

#include <string>
#include <vector>

#include "klu/controls/batch/mass_file_wnd.h"
#include "klu/controls/preview_windows.h"
#include "klu/gps/map_host.h"
#include "klu/shell/presets/preset_store.h"
#include "platform/ui/afx/afxcombo.h"

struct tagKdaContext;

class CImportGPSDlgBase : public CGPSExtDialog, public CPresetManager {
 public:
  static constexpr int kPresetComboId = 21140, kDeletePresetId = 21141, kSavePresetId = 21142;
  static constexpr int kDefaultsId = 20958, kApplyToAllId = 20860, kSummaryId = 21145, kPreviewId = 21144;
  // The strip's width with several photos.
  static constexpr int kStripWidth = 112;

  CImportGPSDlgBase(UINT templateId, CWnd* parent);
  ~CImportGPSDlgBase() override;

  // The media context of the calling folder (may be null) and the photos; call before the window.
  virtual void SetItems(tagKdaContext* context, const wchar_t* const* paths, int count);
  // Makes the photo of the path the current one.
  virtual void SetCurrentPhoto(const std::wstring& path) = 0;

  BOOL OnInitDialog() override;

  // The photos left to work on, the current one first counted from the strip's start.
  int PhotoCount();
  int CurrentPhotoIndex();
  std::wstring PhotoPath(int index);
  // Takes the current photo out of the strip; the next one becomes current (silently).
  void RemoveCurrentPhoto();
  // Makes the strip's photo at the index current, silently, and the dialog's current photo.
  void SelectPhoto(int index);
  // The preview shows the image (borrowed; 0: none).
  void ShowPreviewImage(HIMAGE image);
  // Ends the dialog with the result.
  void Close(int result);

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnCancel() override;
  // After a preset was applied: the controls show the settings.
  void OnPresetApplied() override;
  // Refreshes the controls from the settings and runs what follows a change of them.
  virtual void SettingsShown() = 0;

  tagKdaContext* m_context = nullptr;
  BOOL m_bSeveral = FALSE;
  CString m_strTitle;

 private:
  void PlaceStrip();
  void SetResizeRules();
  void OnStripCurrent(LPARAM fileItem);

  std::vector<std::wstring> m_paths;
  CMassFileWnd m_strip;
  CSinglePreview m_preview;
  CComboBox m_presetCombo;
  CWnd m_deleteButton;
};
