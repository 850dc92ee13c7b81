// SPDX-License-Identifier: GPL-3.0-or-later
// 500 photos added to the slideshow maker's pictures page until every row in the list's view
// has its thumbnail, beside the browser's thumbnail listing of the same folder, both in this
// process on the headless window host, in alternating rounds of the same run.
// - The pictures page: the slideshow maker's wizard shows its pictures page with an empty
//   slideshow; the clock starts as the 500 files are dropped on the picture list together (as
//   a file manager hands them over) and stops when every photo is a row of the slideshow and
//   every row in the list's view has its thumbnail from the media worker (the page adding the
//   pictures to the project, making their rows, laying the list out, painting it and asking for
//   the thumbnails of the rows it paints).
// - The browser: the folder opened and listed as the browser lists it, then the browser's
//   thumbnail control, as large as the picture list, attached to it until every item in its
//   view has its thumbnail.
// The counter "page_added_ms" is the part of the page's time that the drop itself took.
// Both wait in the same loop (the media context's calls and events, the window messages, the
// view painted) and every round starts on a new media context without a disk cache, so both
// decode each thumbnail from its file; the files themselves are in the kernel's cache after
// the first, uncounted round. The medians of both sides and their ratio end the run.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_main.h"
#include "bench/thumbnail_rows.h"
#include "kmo/app/images_page.h"
#include "kmo/app/main_wizard.h"
#include "platform/ui/host_null.h"
#include "platform/ui/ole.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/user.h"

namespace {

namespace host = kp::ui::null_host;
using namespace thumbnail_rows;

const int kPhotos = BenchWork(500, 12);
const int kRounds = BenchWork(9, 1);
constexpr WPARAM kPicturesPage = 1;
constexpr char kPage[] = "pictures page", kAdded[] = "pictures added";

// The page's side, with the time the drop itself took (the pictures in the project with their
// sizes read from their files, and their rows made).
struct PicturesSide : Side {
  double added = -1;
};

// The folder's photos as one drop of files, in the order of their names.
kp::ComPtr<IDataObject> DroppedPhotos(const fs::path& photos) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(photos)) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  std::wstring names;
  for (const fs::path& file : files) names += file.wstring() + L'\0';
  names += L'\0';
  std::vector<uint8_t> bytes(sizeof(DROPFILES) + names.size() * sizeof(wchar_t));
  const DROPFILES header{sizeof(DROPFILES), {0, 0}, FALSE, TRUE};
  std::memcpy(bytes.data(), &header, sizeof header);
  std::memcpy(bytes.data() + sizeof header, names.data(), names.size() * sizeof(wchar_t));
  return kp::ui::MakeItemsDataObject({{CF_HDROP, {}, bytes}});
}

// Drops the files on the middle of the list, as the window layer hands a drop over.
void Drop(CKmoImagesList& list, IDataObject* files) {
  RECT client{};
  ::GetClientRect(list.m_hWnd, &client);
  POINT centre{client.right / 2, client.bottom / 2};
  ::ClientToScreen(list.m_hWnd, &centre);
  const POINTL at{centre.x, centre.y};
  IDropTarget* target = &list;
  DWORD effect = DROPEFFECT_COPY;
  target->DragEnter(files, 0, at, &effect);
  effect = DROPEFFECT_COPY;
  target->Drop(files, 0, at, &effect);
}

// Every photo is a picture of the slideshow and a row, and every row in the list's view has its
// thumbnail.
bool PicturesRowsReady(const SKmoSlideshow& slideshow, CKmoImagesList& list, int* rows) {
  return static_cast<int>(slideshow.images.size()) == kPhotos && ListRowsReady(list, kPhotos, rows);
}

PicturesSide PicturesRows(const fs::path& photos) {
  PicturesSide side;
  NewContext context;
  const kp::ComPtr<IDataObject> files = DroppedPhotos(photos);
  CKmoMainWizard wizard;
  wizard.Project().appContext = context.Get();
  host::WhenIdle([&] { ::SendMessageW(wizard.m_hWnd, PSM_SETCURSEL, kPicturesPage, 0); });
  host::WhenIdle([&] {
    CKmoImagesList& list = wizard.ImagesPage().List();
    const SKmoSlideshow& slideshow = wizard.Project().slideshows[wizard.Project().iCurrentSlideshow];
    const Clock::time_point start = Clock::now();
    Drop(list, files.Get());
    side.added = std::chrono::duration<double>(Clock::now() - start).count();
    if (WaitUntil(list.m_hWnd, [&] { return PicturesRowsReady(slideshow, list, &side.rows); })) {
      side.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    }
    RECT client{};
    ::GetClientRect(list.m_hWnd, &client);
    side.view = SIZE{client.right, client.bottom};
    wizard.Project().bModified = 0;  // closes without asking to save
    ::PostMessageW(wizard.m_hWnd, WM_COMMAND, IDCANCEL, 0);
  });
  wizard.DoModal();
  return side;
}

// The counted rounds' drops are kept under kAdded.
void PhotosAddedUntilTheirRowsShowThumbnails(benchmark::State& state) {
  RunBesideTheBrowser(state, "Software\\KelvoKmoPicturesRowsBench", kPhotos, kRounds, kPage,
                      [](const fs::path& photos, bool counted) {
                        const PicturesSide side = PicturesRows(photos);
                        if (counted && side.seconds >= 0) SideTimes(kAdded).push_back(side.added);
                        return Side(side);
                      });
  state.counters["page_added_ms"] = MedianMs(kAdded);
}
BENCHMARK(PhotosAddedUntilTheirRowsShowThumbnails)->Iterations(1)->Unit(benchmark::kMillisecond);

void PrintRatio() {
  PrintMedianRatio("photos added until the rows in view show their thumbnails", kPage, kBrowserSide);
}

}  // namespace

int main(int argc, char** argv) { return RunLibraryBenchmarks(argc, argv, nullptr, &PrintRatio); }
