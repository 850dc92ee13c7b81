// SPDX-License-Identifier: GPL-3.0-or-later
// The first rows of a folder of 1,000 small photos, ready to look at: the wizards' image-
// selection page beside the browser's thumbnail listing of the same folder, both in this
// process on the headless window host, in alternating rounds of the same run.
// - The page: the folder opened and listed as the browser hands it to a wizard, then a wizard
//   holding the image-selection page runs until every row in the page's view has its
//   thumbnail (the page making its window, filling its list with the folder's photos, laying
//   it out, painting it and asking for the thumbnails of the rows it paints).
// - The browser: the same folder opened and listed the same way, then the browser's thumbnail
//   control, as large as the page's list, attached to it until every item in its view has its
//   thumbnail.
// Both wait in the same loop (the media context's calls and events, the window messages, the
// view painted) and every round starts on a new media context without a disk cache, so both
// decode each thumbnail from its file; the files themselves are in the kernel's cache after
// the first, uncounted round. The medians of both sides and their ratio end the run.
#include <chrono>
#include <string>

#include "bench/bench_main.h"
#include "bench/thumbnail_rows.h"
#include "klu/wizards/ext_wizard/ext_wizard.h"
#include "klu/wizards/image_selection/image_select_page.h"
#include "platform/ui/host_null.h"
#include "platform/ui/user.h"

namespace {

namespace host = kp::ui::null_host;
using namespace thumbnail_rows;

const int kPhotos = BenchWork(1000, 12);
const int kRounds = BenchWork(9, 1);
constexpr wchar_t kWizardKey[] = L"Dialogs\\ImagePageRowsBench";
constexpr UINT kWizardCaption = 31099;
constexpr UINT kWizardOptions = 0x07;
constexpr char kPage[] = "image page";

// ---- The image-selection page ----

class BenchImagePage : public CExtImageSelectPage {
 public:
  BenchImagePage() {
    m_strHistoryName = L"ImagePageRowsBenchFolder";
    SetRegistryKey(kWizardKey);
  }
};

class BenchWizard : public CExtWizard {
 public:
  BenchWizard(tagKdaContext* context, IKdaFolder* folder)
      : CExtWizard(kWizardCaption, nullptr, 0, kWizardKey, kWizardOptions) {
    m_pContext = context;
    m_pSourceFolder = folder;
    AddPage(&page);
  }
  BenchImagePage page;
};

Side PageRows(const fs::path& photos) {
  Side side;
  NewContext context;
  const Clock::time_point start = Clock::now();
  ListedFolder folder(context.Get(), photos);
  if (folder.Get() == nullptr) return side;
  BenchWizard wizard(context.Get(), folder.Get());
  host::WhenIdle([&] {
    CImageSelectListCtrl& list = wizard.page.List();
    if (WaitUntil(list.m_hWnd, [&] { return ListRowsReady(list, kPhotos, &side.rows); })) {
      side.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    }
    RECT client{};
    ::GetClientRect(list.m_hWnd, &client);
    side.view = SIZE{client.right, client.bottom};
    wizard.PostMessage(WM_COMMAND, IDCANCEL, 0);
  });
  wizard.DoModal();
  return side;
}

// ---- The run ----

void FirstRowsOfThePhotos(benchmark::State& state) {
  RunBesideTheBrowser(state, "Software\\KelvoImagePageRowsBench", kPhotos, kRounds, kPage,
                      [](const fs::path& photos, bool) { return PageRows(photos); });
}
BENCHMARK(FirstRowsOfThePhotos)->Iterations(1)->Unit(benchmark::kMillisecond);

void PrintRatio() {
  PrintMedianRatio("first rows of the photos with their thumbnails", kPage, kBrowserSide);
}

}  // namespace

int main(int argc, char** argv) { return RunLibraryBenchmarks(argc, argv, nullptr, &PrintRatio); }
