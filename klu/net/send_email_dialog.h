// SPDX-License-Identifier: GPL-3.0-or-later
// Sending photos by e-mail: the selected files as they are, or converted to JPEG, reduced into
// a box (resampled and sharpened) and packed into one ZIP archive, with a warning when the result
// is large; then handed to the user's mail program (xdg-email), which opens a new message with
// them attached, or puts them on the clipboard as files. The prepared files are made in a private
// folder of the run; what the mail program or the clipboard is given stays until the application
// exits, since it may be read late.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "klu/controls/float_spin.h"
#include "klu/net/mail_preparation.h"
#include "platform/ui/afx/afxdlg.h"

class CSendEmailDlg : public CDialog {
 public:
  static constexpr UINT kTemplate = 3307;
  enum : int {
    kClipboardId = 22275,
    kConvertId = 22276,
    kSrgbId = 22277,
    kDefaultsId = 22278,
    kHeightId = 22279,
    kQualityId = 22280,
    kProgressId = 22281,
    kResizeId = 22282,
    kWarnId = 22283,
    kWarnSizeId = 22284,
    kWidthId = 22285,
    kCompressionId = 22286,
    kArchiveNameId = 22287,
    kZipId = 22288,
  };
  static constexpr wchar_t kSettingsKey[] = L"Dialogs\\SendEmail";

  // The selected files' full paths and their total size in bytes.
  using FileSource = std::function<void(std::vector<std::wstring>& files, uint64_t& totalSize)>;

  CSendEmailDlg(FileSource source, CWnd* parent) : CDialog(kTemplate, parent), m_source(std::move(source)) {}

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnOK() override;

 private:
  struct Settings;
  void ApplyEnablingRule();
  void SetDefaults();
  Settings TakeSettings();
  // The run: converts, reduces and packs as set, warns, and hands the files to the mail program
  // or puts them on the clipboard.
  void SendImagesByEmail(bool toClipboard);
  // The run's folder made when an option writes files; false when there is no room and the
  // user stops (no room and going on sends the files as they are).
  bool ReserveRunFolder(Settings& s, const std::vector<std::wstring>& paths, std::wstring& folder);
  void ShowProgress(size_t done, size_t count);

  FileSource m_source;
  CSpinEdit m_quality, m_width, m_height, m_warnSize;
};
