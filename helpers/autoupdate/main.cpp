// SPDX-License-Identifier: GPL-3.0-or-later
// The updater program: the command line, the one running updater of the user's desktop (a
// hidden instance window published to the user's other processes; a second forced start asks
// it to show its dialog), the language module and the update dialog. The exit code carries no
// meaning but for a missing language module (-1) or no display (1).
#include <clocale>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "helpers/autoupdate/comm_windows.h"
#include "helpers/autoupdate/update_dialog.h"
#include "klu/utils/language_loader.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/ipc.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/user.h"
#include "platform/win/format.h"
#include "platform/win/module.h"
#include "platform/win/text.h"

namespace {

// The suite's major version names the instance window: updaters of all products share it.
constexpr int kMajorVersion = 13;

LRESULT InstanceWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != kShowUpdaterMessage) return DefWindowProcW(hwnd, message, wParam, lParam);
  if (g_updateDialogWindow) {
    ShowWindow(g_updateDialogWindow, SW_SHOW);
    SetForegroundWindow(g_updateDialogWindow);
    SetFocus(g_updateDialogWindow);
  }
  return 0;
}

std::vector<std::wstring> Arguments(int argc, char** argv) {
  std::vector<std::wstring> arguments;
  for (int i = 1; i < argc; ++i) arguments.push_back(kp::Utf8ToWide(argv[i]));
  return arguments;
}

int Run(const CCmdParams& params) {
  HMODULE resources = nullptr;
  LoadLanguageResourceDll("KLURes", &resources);  // ends the process when there is none
  AfxSetResourceHandle(resources);
  kp::ui::RegisterStandardControlClasses();
  DeclareUpdaterMessages();
  const std::wstring className = kp::FormatW(L"KLU_%d_Autoupdate_WndClass", kMajorVersion);
  const std::wstring title = kp::FormatW(L"KLU_%d_Autoupdate_Wnd", kMajorVersion);
  if (const HWND running = FindWindowDeep(nullptr, className.c_str(), title.c_str())) {
    if (params.IsReason(L"forced")) PostMessageW(running, kShowUpdaterMessage, 0, 0);
    return 0;
  }
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = InstanceWindowProc;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = className.c_str();
  if (!RegisterClassW(&windowClass)) return 0;
  const HWND instance = CreateWindowExW(0, className.c_str(), title.c_str(), 0, 0, 0, 0, 0, nullptr, nullptr,
                                        windowClass.hInstance, nullptr);
  kp::ui::ipc::PublishWindowClass(className.c_str());
  if (!UpdatesDisabled(params) && !NothingToCheck(params)) {
    CKluAutoupdateDlg dialog(params);
    dialog.DoModal();
  }
  if (instance) DestroyWindow(instance);
  UnregisterClassW(className.c_str(), windowClass.hInstance);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  CCmdParams params;
  params.Parse(Arguments(argc, argv));
  try {
    kp::ui::qt_host::ShowsWebPages();
    const kp::ui::qt_host::Scope desktop;
    return Run(params);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "autoupdate: %s\n", error.what());
    return 1;
  }
}
