// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/browser/fileops/web_site_names.h"

#include <cwchar>

#include "klu/browser/safe_file_names.h"
#include "klu/browser/web/bad_name_dialogs.h"
#include "platform/ui/dialog.h"

namespace {

// Settles the names files take in an album published as a web site. WebSiteDestinations cuts each
// source path to its name, ChooseWebSiteName checks that name, and AskWebSafeName puts the
// question when a different safe form exists. One cancel ends the whole walk.
constexpr size_t kNameChars = MAX_PATH;

}  // namespace

int AskWebSafeName(HWND owner, const wchar_t* name, const wchar_t* suggestion) {
  CHtmlSiteBadNameDlg dialog(CWnd::FromHandle(owner));
  dialog.m_strName = name;
  dialog.m_strSafeName = suggestion;
  return static_cast<int>(dialog.DoModal());
}

bool ChooseWebSiteName(HWND owner, const std::wstring& folder, std::wstring* name) {
  if (folder.empty() || !IsInWebSiteAlbum(folder)) return true;
  wchar_t safe[kNameChars] = {};
  // An empty suggestion leaves nothing to offer, so the typed name stays without a question.
  if (MakeSafeFileName(name->c_str(), safe, kNameChars) || !safe[0]) return true;
  const int answer = AskWebSafeName(owner, name->c_str(), safe);
  if (answer == IDCANCEL) return false;
  if (answer == IDYES) *name = safe;
  return true;
}

bool WebSiteDestinations(HWND owner, const wchar_t* files, const std::wstring& target, std::wstring* list) {
  list->clear();
  if (target.empty() || !IsInWebSiteAlbum(target)) return true;
  std::wstring folder = target;
  if (folder.back() != L'/') folder += L'/';
  for (const wchar_t* path = files; *path; path += wcslen(path) + 1) {
    std::wstring name = path;
    while (name.size() > 1 && name.back() == L'/') name.pop_back();
    // /pics/trip/ has become /pics/trip by now and yields trip. Without a slash, npos + 1 wraps to
    // 0 and the whole text stays.
    name = name.substr(name.find_last_of(L'/') + 1);
    if (!ChooseWebSiteName(owner, target, &name)) return false;
    list->append(folder + name);
    list->push_back(L'\0');
  }
  // Closes the list with its second zero.
  list->push_back(L'\0');
  return true;
}
