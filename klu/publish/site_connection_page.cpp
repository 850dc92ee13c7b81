// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/publish/site_connection_page.h"

#include <wchar.h>

#include <fstream>
#include <iterator>

#include "kba/resource_language.h"
#include "klu/publish/publish_wizards.h"
#include "klu/publish/site_state_file.h"
#include "klu/shell/shell_helpers.h"
#include "platform/ui/listbox.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/user.h"
#include "platform/win/module.h"
#include "platform/win/text.h"

namespace {

// Fills the wizard page from the stored connections and the site's saved choice, and keeps the
// summary text and the wizard's Finish button in step with the list. OnSetActive reads the saved
// id and attaches the list, so it has to run before a selection means anything. OnCommand passes
// selection changes and button clicks to the connection manager and then calls OnConnectionChange,
// which refreshes the summary and the button. OnWizardFinish writes the selected id back under the
// key OnSetActive reads.
constexpr UINT kNoteText = 30607, kSubtitleText = 30716, kTitleText = 30717, kFinishText = 31348;
constexpr int kFinishButtonId = 0x3025;
constexpr wchar_t kModulePathMark[] = L"%MODULEPATH%";

std::wstring ProgramFolder() {
  wchar_t program[MAX_PATH] = {};
  ::GetModuleFileNameW(nullptr, program, MAX_PATH);
  std::wstring folder = program;
  const size_t slash = folder.find_last_of(L"/\\");
  // The folder comes back without its last separator, so "/opt/app/prog" gives "/opt/app"; a path
  // with no separator gives an empty text.
  return slash == std::wstring::npos ? std::wstring() : folder.substr(0, slash);
}

std::wstring SelectedIdText(const CFtpConnMan& connections) { return std::to_wstring(connections.GetSelectedId()); }

}  // namespace

std::wstring SiteConnectionNote(const std::wstring& programFolder) {
  // What counts is whether the file opens, not what it holds: an empty file gives an empty note
  // rather than the resource text.
  std::ifstream file(kp::WideToUtf8(programFolder + L"/" + CHtmlPublishSiteConfig::kNoteFile), std::ios::binary);
  std::wstring note = file ? kp::Utf8ToWide(std::string(std::istreambuf_iterator<char>(file), {})) : LoadText(kNoteText);
  // The search resumes behind the inserted folder, so a folder whose own name holds the mark
  // cannot make the loop endless. With a mark at 5 and a folder of 8 characters, it goes on from
  // 13.
  for (size_t at = note.find(kModulePathMark); at != std::wstring::npos;
       at = note.find(kModulePathMark, at + programFolder.size())) {
    note.replace(at, wcslen(kModulePathMark), programFolder);
  }
  return note;
}

bool ShowsSiteConnectionNote(const wchar_t* languageExtension) {
  return languageExtension != nullptr &&
         (wcscasecmp(languageExtension, L".CZ") == 0 || wcscasecmp(languageExtension, L".SK") == 0);
}

CHtmlPublishSiteConfig::CHtmlPublishSiteConfig() : CExtPropertyPage(kTemplate) {
  SetHeaderTextIds(kTitleText, kSubtitleText);
}

BOOL CHtmlPublishSiteConfig::OnInitDialog() {
  CExtPropertyPage::OnInitDialog();
  m_description.SubclassDlgItem(kDescriptionId, this);
  m_note.SubclassDlgItem(kNoteId, this);
  // The list stretches with the page, while the two texts under it are tied to the bottom edge at
  // both ends and so keep their height.
  m_resizeStack.AddDlgItem(m_hWnd, kConnectionsId, RS_LEFT, RS_TOP, RS_RIGHT, RS_BOTTOM);
  m_resizeStack.AddDlgItem(m_hWnd, kDescriptionId, RS_LEFT, RS_BOTTOM, RS_RIGHT, RS_BOTTOM);
  m_resizeStack.AddDlgItem(m_hWnd, kNoteId, RS_LEFT, RS_BOTTOM, RS_RIGHT, RS_BOTTOM);
  for (const int id : {kNewId, kCopyId, kEditId, kDeleteId}) {
    m_resizeStack.AddDlgItem(m_hWnd, id, RS_RIGHT, RS_TOP, RS_RIGHT, RS_TOP);
  }
  m_note.SetWindowText(SiteConnectionNote(ProgramFolder()).c_str());
  m_note.ShowWindow(ShowsSiteConnectionNote(KvdGetResourceLngExtW()) ? SW_SHOW : SW_HIDE);
  return TRUE;
}

BOOL CHtmlPublishSiteConfig::OnSetActive() {
  if (m_wizard != nullptr) {
    m_wizard->SendMessage(PSM_SETFINISHTEXTW, 0, reinterpret_cast<LPARAM>(LoadText(kFinishText).c_str()));
    m_wizard->SetWizardButtonsEx(PSWIZB_BACK | PSWIZB_FINISH, 0);
  }
  // Without a wizard or a stored value the id becomes -1, which OnConnectionChange treats as no
  // connection.
  const std::wstring stored =
      m_wizard != nullptr ? ReadSiteValue(m_wizard->m_albumSettingsPath, kSiteSection, L"FtpConnID", L"-1") : L"-1";
  const int storedId = static_cast<int>(wcstol(stored.c_str(), nullptr, 10));
  const HWND list = ::GetDlgItem(m_hWnd, kConnectionsId);
  m_connections.Attach(list, ::GetDlgItem(m_hWnd, kEditId), ::GetDlgItem(m_hWnd, kDeleteId), storedId);
  // A connection that is no longer stored leaves the list without a selection.
  if (m_connections.GetSelectedId() != storedId) {
    ::SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    // LB_SETCURSEL sends no LBN_SELCHANGE, so the buttons have to be updated here by hand, and the
    // summary by the call below.
    m_connections.UpdateButtons();
  }
  OnConnectionChange();
  return CExtPropertyPage::OnSetActive();
}

void CHtmlPublishSiteConfig::OnConnectionChange() {
  SFtpConnection connection;
  connection.ID = m_connections.GetSelectedId();
  // A negative id skips the lookup; otherwise FindById searches by the ID set above, and its
  // result decides both the summary and the Finish button.
  const bool found = connection.ID >= 0 && m_connections.FindById(connection);
  m_description.SetWindowText(
      found ? (L"<alb>" + EscapeHtmlText(CFtpConnMan::FormatSummary(connection)) + L"</alb>").c_str() : L"");
  if (m_wizard != nullptr && m_wizard->m_hWnd != nullptr) {
    ::EnableWindow(::GetDlgItem(m_wizard->m_hWnd, kFinishButtonId), found ? TRUE : FALSE);
  }
}

BOOL CHtmlPublishSiteConfig::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  const int code = HIWORD(wParam);
  if (id == kConnectionsId && (code == LBN_SELCHANGE || code == LBN_DBLCLK)) {
    // Editing comes first, so that the refresh below shows the changed connection.
    if (code == LBN_DBLCLK) m_connections.EditConnection();
    m_connections.UpdateButtons();
    OnConnectionChange();
    return TRUE;
  }
  if (code == BN_CLICKED) {
    switch (id) {
      case kNewId: m_connections.AddConnection(); break;
      case kCopyId: m_connections.CopyConnection(); break;
      case kEditId: m_connections.EditConnection(); break;
      case kDeleteId: m_connections.DeleteConnection(); break;
      // BN_CLICKED is 0, the code menu commands carry too, so unknown ids must still reach the
      // base class.
      default: return CExtPropertyPage::OnCommand(wParam, lParam);
    }
    OnConnectionChange();
    return TRUE;
  }
  return CExtPropertyPage::OnCommand(wParam, lParam);
}

BOOL CHtmlPublishSiteConfig::OnWizardFinish() {
  if (m_wizard != nullptr) {
    WriteSiteValue(m_wizard->m_albumSettingsPath, kSiteSection, L"FtpConnID", SelectedIdText(m_connections).c_str());
  }
  return CExtPropertyPage::OnWizardFinish();
}
