// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's commands that send photos out or fetch pictures in: the web image download into
// the current folder (the user's pictures folder when there is none), and sending the selected
// files by e-mail.
#include <sys/stat.h>

#include <string>
#include <vector>

#include "klu/browser/browser_frame.h"
#include "klu/browser/plugins/item_paths.h"
#include "klu/net/send_email_dialog.h"
#include "klu/net/web_download_dialog.h"
#include "platform/shell/special_folders.h"
#include "platform/win/text.h"

namespace {

constexpr UINT kWebDownloadCommand = 10012;
constexpr UINT kSendEmailCommand = 10094;

}  // namespace

void CKluBrowser::GetSelectedFiles(std::vector<std::wstring>& files, DWORD /*switches*/, uint64_t& totalSize) {
  ItemPathCriteria criteria;
  criteria.anyFile = true;
  criteria.needSelection = true;
  criteria.totalSize = &totalSize;
  CollectItemPaths(files, true, criteria);
}

BOOL CKluBrowser::OnWebCommand(UINT id) {
  if (id == kWebDownloadCommand) {
    wchar_t folder[MAX_PATH] = {};
    GetCurrentFolderText(folder, MAX_PATH);
    struct stat facts{};
    if (!folder[0] || stat(kp::WideToUtf8(folder).c_str(), &facts) != 0 || !S_ISDIR(facts.st_mode)) {
      SHGetFolderPathW(nullptr, CSIDL_MYPICTURES, nullptr, 0, folder);
    }
    CWebdownDlg::Open(nullptr, folder, CThreadList::Application());
    return TRUE;
  }
  if (id == kSendEmailCommand) {
    CSendEmailDlg dialog(
        [this](std::vector<std::wstring>& files, uint64_t& totalSize) { GetSelectedFiles(files, 0, totalSize); },
        this);
    dialog.DoModal();
    return TRUE;
  }
  return FALSE;
}
