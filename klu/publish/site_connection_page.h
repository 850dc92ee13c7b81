// SPDX-License-Identifier: GPL-3.0-or-later
// The last page of the gallery wizard when it sets up a web site: the stored FTP connection
// the site is published to, chosen from the connections the user keeps (which the page adds,
// copies, edits and deletes), written into the site root's album data file on Finish.
#pragma once

#include <string>

#include "klu/dialogs/warning/html_text_static.h"
#include "klu/net/ftp_connections.h"
#include "klu/wizards/ext_wizard/ext_property_page.h"

class CHtmlPublishWizard;

class CHtmlPublishSiteConfig : public CExtPropertyPage {
 public:
  static constexpr UINT kTemplate = 3205;
  enum : int {
    kNewId = 21423,
    kDeleteId = 21424,
    kCopyId = 21425,
    kEditId = 21426,
    kConnectionsId = 21427,
    kNoteId = 21428,
    kDescriptionId = 21429,
  };
  // The file beside the program whose text replaces the note's.
  static constexpr wchar_t kNoteFile[] = L"ftpadvert.dat";

  CHtmlPublishSiteConfig();
  void SetWizard(CHtmlPublishWizard* wizard) { m_wizard = wizard; }

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnWizardFinish() override;

  void OnConnectionChange();
  CFtpConnMan& Connections() { return m_connections; }

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  CHtmlPublishWizard* m_wizard = nullptr;
  CFtpConnMan m_connections;
  CHtmlTextStatic m_description;
  CHtmlTextStatic m_note;
};

// The note under the connections: the file's text read as UTF-8 when the program's folder
// holds it, else the language module's, with every "%MODULEPATH%" made the program's folder
// (without a trailing '/'). Shown only with a language module of extension ".CZ" or ".SK".
std::wstring SiteConnectionNote(const std::wstring& programFolder);
bool ShowsSiteConnectionNote(const wchar_t* languageExtension);
