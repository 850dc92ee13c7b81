// SPDX-License-Identifier: GPL-3.0-or-later
// The folder a browser starts on: the location of the command line with its file focused,
// else the start-up folder of the options, else the location kept from the last run (or the
// nearest folder above it that still opens), else the default folder.
#include <filesystem>
#include <system_error>

#include "kba/folder_api.h"
#include "kba/media_util.h"
#include "klu/browser/browser_frame.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"
#include "platform/win/text.h"

namespace {

// Open flags: the first browser of the process, or one with the keyboard, tells the
// coordinator; a browser opening behind another opens quietly.
constexpr uint32_t kStartFlags = kOpenMustExist;
constexpr uint32_t kBackgroundStartFlags = kOpenMustExist | kOpenQuiet;

bool g_firstStart = true;

// The path text without its last component; empty when none remains.
std::wstring ParentText(std::wstring path) {
  while (path.size() > 1 && (path.back() == L'/' || path.back() == L'\\')) path.pop_back();
  const size_t cut = path.find_last_of(L"/\\");
  if (cut == std::wstring::npos || path.size() <= 1) return L"";
  return cut == 0 ? L"/" : path.substr(0, cut);
}

// Draws the window and its children now, before a folder keeps the thread busy.
void RepaintNow(CWnd* window) {
  if (window == nullptr || !::IsWindow(window->GetSafeHwnd())) return;
  ::RedrawWindow(window->GetSafeHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

// The first start folder of the process: the navigator and the coordinator's other windows are
// drawn before it loads, so that the main window does not wait for the folder to show itself.
void RepaintShellWindows() {
  CKluCoordinator* coordinator = GetCoordinator();
  if (coordinator == nullptr) return;
  RepaintNow(coordinator->GetNavigator());
  CKluCoordinator::WindowList& windows = coordinator->VectorEditors();
  windows.BeginWalk();
  for (auto* node = windows.First(); node != nullptr; node = windows.Next(node)) RepaintNow(node->value);
  windows.EndWalk();
}

}  // namespace

void CKluBrowser::ScheduleStartFolder(const wchar_t* commandLinePath, IKluPath* kept) {
  m_pStartPath = kp::ComPtr<IKluPath>(kept);
  m_pCmdLinePath.Reset();
  m_strCmdLineSelect.clear();
  if (commandLinePath != nullptr && *commandLinePath != L'\0') {
    std::error_code error;
    const std::filesystem::path file(kp::WideToUtf8(commandLinePath));
    std::wstring location = commandLinePath;
    if (std::filesystem::is_regular_file(file, error)) {
      location = kp::Utf8ToWide(file.parent_path().string());
      m_strCmdLineSelect = kp::Utf8ToWide(file.filename().string());
    }
    KluCreateShellPathFromPath(location.c_str(), m_pCmdLinePath.Put());
  }
  m_folder.ClearFolderOpened();
  if (GetSafeHwnd() != nullptr && !m_bStartFolderPosted) {
    m_bStartFolderPosted = true;
    ::PostMessageW(GetSafeHwnd(), WM_COMMAND, kStartFolderCommand, 0);
  }
}

void CKluBrowser::OpenStartFolder() {
  m_bStartFolderPosted = false;
  if (g_firstStart) RepaintShellWindows();
  Invalidate(FALSE);
  m_folder.History().Clear();
  if (m_folder.FolderOpenedSinceStart()) {
    DropStartPaths();
    m_folder.ClearFolderOpened();
    return;
  }
  m_folder.SetOpeningStartFolder(true);
  const bool focused = ::GetFocus() != nullptr && (::GetFocus() == m_hWnd || ::IsChild(m_hWnd, ::GetFocus()));
  const uint32_t flags = g_firstStart || focused ? kStartFlags : kBackgroundStartFlags;
  g_firstStart = false;
  if (!OpenCommandLineLocation(flags) && !OpenStartupOption(flags)) OpenKeptLocation(flags);
  DropStartPaths();
  RunStartVolumeImport();
  m_folder.SetOpeningStartFolder(false);
}

bool CKluBrowser::OpenCommandLineLocation(uint32_t flags) {
  if (!m_pCmdLinePath) return false;
  return m_folder.OpenPath(flags, m_pCmdLinePath.Get(), m_strCmdLineSelect.empty() ? nullptr : m_strCmdLineSelect.c_str());
}

bool CKluBrowser::OpenStartupOption(uint32_t flags) {
  const CKluCoordinator* coordinator = GetCoordinator();
  if (coordinator == nullptr || !KdaUtilFolderExistsW(coordinator->GetBrowserStartupFolder(), FALSE)) return false;
  return m_folder.OpenPathText(flags, coordinator->GetBrowserStartupFolder(), nullptr);
}

void CKluBrowser::OpenKeptLocation(uint32_t flags) {
  if (!m_pStartPath) return OpenDefaultFolder(flags);
  if (m_folder.OpenPath(flags, m_pStartPath.Get(), nullptr)) return;
  // The kept location is gone: the nearest folder above it that opens, silently.
  wchar_t text[MAX_PATH] = {};
  if (SUCCEEDED(KluGetPathStringFromShellPathObjHack(m_pStartPath.Get(), text, MAX_PATH))) {
    for (std::wstring parent = ParentText(text); !parent.empty(); parent = ParentText(parent)) {
      if (KdaUtilFolderExistsW(parent.c_str(), FALSE) && m_folder.OpenPathText(flags, parent.c_str(), nullptr)) return;
      if (parent == L"/") break;
    }
  }
  OpenDefaultFolder(flags);
}

void CKluBrowser::DropStartPaths() {
  m_pStartPath.Reset();
  m_pCmdLinePath.Reset();
  m_strCmdLineSelect.clear();
}
