// SPDX-License-Identifier: GPL-3.0-or-later
// The suite's side of the e-mail and web download benchmarks as one whole process each, like
// the reference tools beside them; both run the application's own dialog on the headless
// window host with the application's texts:
//   klu_net_tool mail <photo>...            the e-mail dialog converts the photos to JPEG,
//                                           reduces them into 800 x 800 and zips them, then
//                                           hands the archive to xdg-email (found on PATH)
//   klu_net_tool crawl <url> <depth> <dir>  the web download dialog saves the pictures of the
//                                           site below the folder
// The dialogs' timer ticks come as soon as the window host is idle (its clock is virtual), so
// the run measures the work, not the tick's pacing.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "kba/registry.h"
#include "kba/runtime.h"
#include "klu/net/send_email_dialog.h"
#include "klu/net/web_download_dialog.h"
#include "klu/net/web_file_fetch.h"
#include "klu/utils/language_loader.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/host_null.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/user.h"
#include "platform/win/module.h"
#include "platform/win/text.h"

namespace {

namespace null_host = kp::ui::null_host;

// Every message box the run shows (the crawl's end) is answered with OK.
void AnswerWhenIdle() {
  null_host::WhenIdle([] { ::PostMessageW(::GetActiveWindow(), WM_COMMAND, IDOK, 0); });
}

bool Mail(const std::vector<std::wstring>& photos) {
  for (const wchar_t* value : {L"Resize", L"ConvertToJPEG", L"ZIP"}) KbaSaveRegIntW(CSendEmailDlg::kSettingsKey, value, 1, 0);
  KbaSaveRegIntW(CSendEmailDlg::kSettingsKey, L"WarnSize", 0, 0);
  CSendEmailDlg dialog(
      [&](std::vector<std::wstring>& paths, uint64_t& total) {
        paths = photos;
        total = 0;
      },
      nullptr);
  AnswerWhenIdle();
  return dialog.DoModal() == IDOK;
}

bool Crawl(const std::wstring& start, int depth, const std::wstring& folder) {
  KbaSaveRegIntW(CWebdownDlg::kSettingsKey, L"edtLevel", depth, 0);
  KbaSaveRegIntW(CWebdownDlg::kSettingsKey, L"iProxy", 1, 0);  // no proxy of the machine
  CThreadList threads;
  CWebdownDlg* dialog = CWebdownDlg::Open(nullptr, folder, &threads);
  if (!dialog) return false;
  const HWND window = dialog->m_hWnd;
  ::SetDlgItemTextW(window, CWebdownDlg::kUrlId, start.c_str());
  ::SendMessageW(window, WM_COMMAND, MAKEWPARAM(CWebdownDlg::kUrlId, CBN_KILLFOCUS), 0);
  AnswerWhenIdle();
  ::SendMessageW(window, WM_COMMAND, MAKEWPARAM(CWebdownDlg::kStartId, BN_CLICKED), 0);
  // The four workers fetch on threads of their own meanwhile.
  while (::IsWindow(window)) {
    null_host::AdvanceClock(100);
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return true;
}

int Run(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "mail" && argc >= 3) {
    std::vector<std::wstring> photos;
    for (int i = 2; i < argc; ++i) photos.push_back(kp::Utf8ToWide(argv[i]));
    return Mail(photos) ? 0 : 1;
  }
  if (command == "crawl" && argc == 5) {
    return Crawl(kp::Utf8ToWide(argv[2]), std::atoi(argv[3]), kp::Utf8ToWide(argv[4])) ? 0 : 1;
  }
  std::fprintf(stderr, "usage: klu_net_tool mail <photo>... | crawl <url> <depth> <folder>\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  KbaInit();
  KbaSetRegRoot("Software\\KelvoNetBench");
  KbaDeleteRegKeyW(nullptr, nullptr);
  int status = 1;
  {
    const null_host::Scope host;
    HMODULE texts = nullptr;
    if (kp::ui::RegisterStandardControlClasses() && LoadLanguageResourceDll("KLURes", &texts) == S_OK) {
      AfxSetResourceHandle(texts);
      status = Run(argc, argv);
      AfxSetResourceHandle(nullptr);
      FreeLibrary(texts);
    }
  }
  KbaDeleteRegKeyW(nullptr, nullptr);
  KbaDone();
  if (status != 0) std::fprintf(stderr, "klu_net_tool: the run failed\n");
  return status;
}
