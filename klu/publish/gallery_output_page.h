// SPDX-License-Identifier: GPL-3.0-or-later
// The gallery wizard's last page: the gallery saved into a folder of the user's choice, opened
// in the web browser or uploaded by FTP. Each action makes the gallery again only when
// something changed on the earlier pages or the earlier output is gone.
#pragma once

#include <string>
#include <vector>

#include "klu/controls/themed/tip_button.h"
#include "klu/wizards/ext_wizard/ext_property_page.h"

class CHtmlPublishWizard;

class CHtmlPublishFinish : public CExtPropertyPage {
 public:
  static constexpr UINT kTemplate = 3196;
  static constexpr int kUploadId = 21400, kOpenId = 21401, kSaveId = 21402;

  CHtmlPublishFinish();
  void SetWizard(CHtmlPublishWizard* wizard) { m_wizard = wizard; }

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;

  void OnSaveToFolder();
  void OnOpenInBrowser();
  void OnUpload();

  // The folder of the last generation and its main page; empty before the first.
  const std::wstring& OutputFolder() const { return m_folder; }
  const std::wstring& MainPage() const { return m_mainPage; }

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  // Nothing changed since the last generation and its main page is still there.
  bool OutputUsable() const;
  // Runs the template into the folder (ending in '/'); the log stays open while the left Shift
  // key is held.
  std::wstring Generate(const std::wstring& folder);
  // Into the wizard's reserved temporary folder, emptied first; nothing without one.
  void GenerateIntoTemp();
  // The entries of the last generation's folder, as the upload dialog takes them.
  std::vector<std::wstring> OutputEntries() const;

  CTipButton m_buttons[3];
  std::wstring m_folder;
  std::wstring m_mainPage;
  CHtmlPublishWizard* m_wizard = nullptr;
};

// Lets the user pick the gallery's folder, starting from the one picked last, which the pick
// becomes; the folder ending in '/', or an empty text when none was picked.
std::wstring PickGalleryFolder(HWND owner);

// Whether the page path a template returned may be opened: an existing regular ".htm" or
// ".html" file (no link) inside the output folder.
bool IsOpenableGalleryPage(const std::wstring& page, const std::wstring& outputFolder);
