// SPDX-License-Identifier: GPL-3.0-or-later
// The open dialog's first paint in a folder of 10,000 files on the headless host: from the
// call until the dialog, listed and painted, first waits for input; the common dialog with one
// file type, and the suite's open dialog with a row per raster and vector format led by every
// supported format's. Beside them, in the same run, "ls -l" of the same folder (its output
// thrown away) as the anchor.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_main.h"
#include "bench/bench_spawn.h"
#include "kba/registry.h"
#include "kbadlgs/open_save_dialogs.h"
#include "platform/ui/button.h"
#include "platform/ui/dialog.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/host_null.h"
#include "platform/ui/list_view.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace {

constexpr int kFiles = 10000;

const std::filesystem::path& PhotoFolder() {
  static const std::filesystem::path folder = [] {
    const std::filesystem::path made = BenchFolder() / "photos";
    std::filesystem::create_directories(made);
    for (int i = 0; i < kFiles; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "IMG_%05d.jpg", i);
      std::FILE* file = std::fopen((made / name).c_str(), "w");
      std::fputs("jpeg", file);
      std::fclose(file);
    }
    return made;
  }();
  return folder;
}

using Clock = std::chrono::steady_clock;
Clock::time_point g_first_idle;
int g_listed = 0;
bool g_painted = false;
int g_idles = 0;

// At the dialog's first wait for input with nothing left to paint (it shows itself at its
// first idle and paints before the next): the time and what it lists; then Cancel.
LRESULT OwnerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_ENTERIDLE) return DefWindowProcW(hwnd, message, wParam, lParam);
  const auto dialog = reinterpret_cast<HWND>(lParam);
  const HWND list = GetDlgItem(dialog, kFileListId);
  g_painted = IsWindowVisible(dialog) && !GetUpdateRect(list, nullptr, FALSE) && !GetUpdateRect(dialog, nullptr, FALSE);
  if (!g_painted && ++g_idles < 10) return 0;
  g_first_idle = Clock::now();
  g_listed = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
  SendDlgItemMessageW(dialog, IDCANCEL, BM_CLICK, 0, 0);
  return 0;
}

void OpenDialogFirstPaint(benchmark::State& state) {
  kp::ui::null_host::Scope host;
  WNDCLASSW owner_class{};
  owner_class.lpfnWndProc = OwnerProc;
  owner_class.lpszClassName = L"KelvoBenchFileDialogOwner";
  RegisterClassW(&owner_class);
  const HWND owner = CreateWindowExW(0, owner_class.lpszClassName, L"Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                     800, 600, nullptr, nullptr, nullptr, nullptr);
  const std::wstring folder = kp::Utf8ToWide(PhotoFolder().string());
  std::vector<wchar_t> buffer(MAX_PATH, L'\0');
  for (auto _ : state) {
    OPENFILENAMEW request{};
    request.lStructSize = sizeof request;
    request.hwndOwner = owner;
    request.lpstrFilter = L"Photos\0*.jpg;*.png\0";
    request.lpstrFile = buffer.data();
    request.nMaxFile = MAX_PATH;
    request.lpstrInitialDir = folder.c_str();
    request.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST;
    g_idles = 0;
    const Clock::time_point start = Clock::now();
    GetOpenFileNameW(&request);
    state.SetIterationTime(std::chrono::duration<double>(g_first_idle - start).count());
    if (g_listed != kFiles || !g_painted) state.SkipWithError("the dialog was not listed and painted at its first idle");
  }
  DestroyWindow(owner);
}
BENCHMARK(OpenDialogFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(BenchMinTime(2));

// The suite's dialog has no owner to tell its idle: a thread timer of the shortest period fires
// at its first wait for input. Once the dialog is shown with nothing left to paint: the time and
// what it lists; then Cancel.
void AtSuiteDialogIdle(HWND, UINT, UINT_PTR timer, DWORD) {
  const HWND dialog = GetActiveWindow();
  const HWND list = dialog ? GetDlgItem(dialog, kFileListId) : nullptr;
  if (!list || !IsWindowVisible(dialog) || GetUpdateRect(list, nullptr, FALSE) || GetUpdateRect(dialog, nullptr, FALSE)) {
    return;
  }
  g_painted = true;
  g_first_idle = Clock::now();
  g_listed = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
  KillTimer(nullptr, timer);
  SendDlgItemMessageW(dialog, IDCANCEL, BM_CLICK, 0, 0);
}

void SuiteOpenDialogFirstPaint(benchmark::State& state) {
  kp::ui::null_host::Scope host;
  constexpr wchar_t kKey[] = L"OpenSaveDlgs\\Bench";
  KbaSetRegRoot("Software\\Kelvo\\FileDialogBench");
  KbaSaveRegStringW(kKey, L"InitPath", (kp::Utf8ToWide(PhotoFolder().string()) + L"/").c_str(), 0);
  std::vector<wchar_t> buffer(MAX_PATH, L'\0');
  for (auto _ : state) {
    g_painted = false;
    SetTimer(nullptr, 0, 1, AtSuiteDialogIdle);
    const Clock::time_point start = Clock::now();
    OsdDoOpenDialogW(OSD_RASTER_FORMATS | OSD_VECTOR_FORMATS, kKey, nullptr, nullptr, buffer.data(), MAX_PATH);
    state.SetIterationTime(std::chrono::duration<double>(g_first_idle - start).count());
    if (g_listed != kFiles || !g_painted) state.SkipWithError("the dialog was not listed and painted at its first idle");
  }
  KbaDeleteRegKeyW(nullptr, kKey);
}
BENCHMARK(SuiteOpenDialogFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(BenchMinTime(2));

void LsLongListing(benchmark::State& state) {
  const std::string folder = PhotoFolder().string();
  for (auto _ : state) {
    if (SpawnAndWait({"ls", "-l", folder}, true) != 0) state.SkipWithError("ls failed");
  }
}
BENCHMARK(LsLongListing)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(BenchMinTime(2));

}  // namespace

int main(int argc, char** argv) { return RunLibraryBenchmarks(argc, argv); }
