// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/publish/gallery_output_page.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>

#include "kba/registry.h"
#include "klu/net/ftp_upload_dialog.h"
#include "klu/publish/html/publish_file_utils.h"
#include "klu/publish/publish_wizards.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/wait_cursor.h"
#include "platform/shell/shell_execute.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace {

// Saves, opens or uploads the finished gallery, one button for each. OnCommand leads to the three
// handlers, which first ask OutputUsable whether the last output can serve again and otherwise run
// Generate, into the picked folder when saving and into the wizard's temporary folder when opening
// or uploading. They share m_folder and m_mainPage, which describe the last run, and the wizard's
// m_outputPreviewOutdated flag, which a successful run clears.
constexpr UINT kTitleText = 30705, kSubtitleText = 30704, kFolderTitleText = 30703;
constexpr wchar_t kLastPathValue[] = L"cLastPath";
constexpr int kDescriptionFirst = 21403, kDescriptionLast = 21407;
// OnInitDialog pairs these rows with m_buttons by index, so a further row needs a larger array
// there too.
constexpr struct {
  int id;
  int icon;
} kButtons[] = {{CHtmlPublishFinish::kSaveId, 17}, {CHtmlPublishFinish::kOpenId, 96}, {CHtmlPublishFinish::kUploadId, 113}};

std::wstring WithSlash(std::wstring folder) {
  if (!folder.empty() && folder.back() != L'/') folder += L'/';
  return folder;
}

bool HasPageExtension(const std::wstring& path) {
  const std::wstring extension = std::filesystem::path(path).extension().wstring();
  return wcscasecmp(extension.c_str(), L".htm") == 0 || wcscasecmp(extension.c_str(), L".html") == 0;
}

// lstat looks at the entry itself and does not follow it, so a symbolic link is refused even when
// its target is a regular file.
bool IsRegularFile(const std::wstring& path) {
  struct stat info {};
  return ::lstat(kp::WideToUtf8(path).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

bool IsOpenableGalleryPage(const std::wstring& page, const std::wstring& outputFolder) {
  if (page.empty() || outputFolder.empty() || !HasPageExtension(page) || !IsRegularFile(page)) return false;
  std::error_code error;
  const std::filesystem::path real = std::filesystem::canonical(kp::WideToUtf8(page), error);
  if (error) return false;
  const std::filesystem::path root = std::filesystem::canonical(kp::WideToUtf8(outputFolder), error);
  if (error) return false;
  // Both paths are canonical here, so links and ".." in the folders are already resolved.
  // Comparing whole path elements also tells similar names apart: for the root "/t/g",
  // "/t/g/index.htm" becomes "index.htm" and passes, while "/t/g2/x.htm" becomes "../g2/x.htm" and
  // is refused.
  const std::filesystem::path inside = real.lexically_relative(root);
  return !inside.empty() && *inside.begin() != "..";
}

CHtmlPublishFinish::CHtmlPublishFinish() : CExtPropertyPage(kTemplate) { SetHeaderTextIds(kTitleText, kSubtitleText); }

BOOL CHtmlPublishFinish::OnInitDialog() {
  CExtPropertyPage::OnInitDialog();
  for (size_t i = 0; i < std::size(kButtons); ++i) {
    m_buttons[i].SubclassDlgItem(kButtons[i].id, this);
    m_buttons[i].SetIcon(kButtons[i].icon);
    m_resizeStack.AddDlgItem(m_hWnd, kButtons[i].id, RS_LEFT, RS_TOP, RS_LEFT, RS_TOP);
  }
  for (int id = kDescriptionFirst; id <= kDescriptionLast; ++id) {
    m_resizeStack.AddDlgItem(m_hWnd, id, RS_LEFT, RS_TOP, RS_LEFT, RS_TOP);
  }
  return TRUE;
}

BOOL CHtmlPublishFinish::OnSetActive() {
  // The buttons belong to the sheet and not to this page, so they are set each time the page
  // becomes active.
  if (m_wizard != nullptr) m_wizard->SetWizardButtonsEx(PSWIZB_BACK | PSWIZB_FINISH, 0);
  return CExtPropertyPage::OnSetActive();
}

// The file is looked up again at each call, so a main page deleted in the meantime leads to a new
// run even though no setting changed.
bool CHtmlPublishFinish::OutputUsable() const {
  return m_wizard != nullptr && !m_wizard->m_outputPreviewOutdated && !m_mainPage.empty() && IsRegularFile(m_mainPage);
}

// The wizard owns the progress window, so that the whole sheet (Back, Finish and Cancel too) is
// disabled while the gallery is made.
std::wstring CHtmlPublishFinish::Generate(const std::wstring& folder) {
  const BOOL showLog = (::GetKeyState(VK_LSHIFT) & 0x8000) != 0;
  return m_wizard->m_scriptHost.Generate(m_wizard->m_chosenPaths, m_wizard->m_settingsText, folder,
                                         m_wizard->m_outputCodePage, m_wizard->m_hWnd, showLog,
                                         m_wizard->m_gpsLinkText);
}

void CHtmlPublishFinish::GenerateIntoTemp() {
  const std::wstring& reserved = m_wizard->m_reservedTempName;
  if (reserved.empty()) return;
  m_wizard->DeleteTempPaths();
  CreateFolderTree(reserved);
  // Listed before the run, so that the folder is among the wizard's temporary paths even if the
  // template returns no page.
  m_wizard->m_tempPaths.push_back(reserved);
  m_mainPage = Generate(reserved);
  m_folder = reserved;
}

std::wstring PickGalleryFolder(HWND owner) {
  wchar_t path[MAX_PATH] = {};
  if (wchar_t* stored = KbaLoadRegStringW(kHtmlPublishKey, kLastPathValue, L"", 0)) {
    // One character less than the buffer holds: the zeroed last element then ends the text even
    // when the stored path is longer.
    wcsncpy(path, stored, MAX_PATH - 1);
    KbaFreeLoadedStringW(stored);
  }
  if (!BrowseForFolder(owner, kFolderTitleText, path) || path[0] == 0) return {};
  // Stored as picked, before the slash is added. The slash matters to OutputEntries, which joins
  // folder and file name directly.
  KbaSaveRegStringW(kHtmlPublishKey, kLastPathValue, path, 0);
  return WithSlash(path);
}

void CHtmlPublishFinish::OnSaveToFolder() {
  const WaitCursor wait;
  const std::wstring chosen = PickGalleryFolder(m_hWnd);
  if (chosen.empty()) return;
  if (OutputUsable()) {
    // After a copy m_folder still names the source. Output made in "/tmp/g/" and saved to
    // "/home/u/web/" is copied there, and later actions go on using "/tmp/g/". Picking the
    // output's own folder copies nothing.
    if (chosen != m_folder) CopyFolderTree(m_folder, chosen);
  } else {
    m_mainPage = Generate(chosen);
    m_folder = chosen;
  }
  // A run without a page leaves the flag alone; the empty m_mainPage is enough to make the next
  // action generate again.
  if (!m_mainPage.empty()) m_wizard->m_outputPreviewOutdated = 0;
}

// Only a page of the gallery itself is handed to the desktop's opener.
void CHtmlPublishFinish::OnOpenInBrowser() {
  const WaitCursor wait;
  if (!OutputUsable()) GenerateIntoTemp();
  if (m_mainPage.empty()) return;
  m_wizard->m_outputPreviewOutdated = 0;
  if (IsOpenableGalleryPage(m_mainPage, m_folder)) {
    ShellExecuteW(m_hWnd, L"open", m_mainPage.c_str(), nullptr, m_folder.c_str(), SW_SHOWNORMAL);
  }
}

std::vector<std::wstring> CHtmlPublishFinish::OutputEntries() const {
  std::vector<std::wstring> entries;
  std::error_code error;
  if (m_folder.empty()) return entries;
  // Not recursive: a subfolder is one entry. With the error argument, a folder that cannot be
  // opened gives an empty list instead of an exception.
  for (const auto& entry : std::filesystem::directory_iterator(kp::WideToUtf8(m_folder), error)) {
    entries.push_back(m_folder + kp::Utf8ToWide(entry.path().filename().string()));
  }
  return entries;
}

void CHtmlPublishFinish::OnUpload() {
  const WaitCursor wait;
  // Usable output is uploaded from wherever it lies: if the last run was a save straight into a
  // picked folder, the entries come from that folder.
  if (!OutputUsable()) {
    GenerateIntoTemp();
    if (!m_mainPage.empty()) m_wizard->m_outputPreviewOutdated = 0;
  }
  CFTPDlg dialog(this, OutputEntries(), m_folder, TRUE);
  dialog.DoModal();
}

BOOL CHtmlPublishFinish::OnCommand(WPARAM wParam, LPARAM lParam) {
  // The handlers use m_wizard without testing it, so this check has to come before them; without a
  // wizard the click goes to the base class.
  if (HIWORD(wParam) == BN_CLICKED && m_wizard != nullptr) {
    switch (LOWORD(wParam)) {
      case kSaveId:
        OnSaveToFolder();
        return TRUE;
      case kOpenId:
        OnOpenInBrowser();
        return TRUE;
      case kUploadId:
        OnUpload();
        return TRUE;
      default:
        break;
    }
  }
  return CExtPropertyPage::OnCommand(wParam, lParam);
}
