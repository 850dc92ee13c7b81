// SPDX-License-Identifier: GPL-3.0-or-later
// Printing a photo: a 24-megapixel photo printed from memory as large as an A4 sheet at 300 dots
// per inch allows, into a PDF file through a printer DC, beside ImageMagick making the page
// (resized to the same size, 300 dots per inch) from the same pixels and img2pdf wrapping it
// on A4. Then the photo print dialog's preview: the preview bitmap of a 24-megapixel photo for a 1920x1080
// monitor, made from the photo in memory as the dialog holds it, beside vipsthumbnail reducing
// the same pixels into the same box from its own uncompressed format (mapped, so reading costs
// it next to nothing) in a process of its own; then one re-placement after a settings change
// (placing the photo and its caption, then repainting) beside the repaint alone, on the
// headless host. Best of several rounds.
//
// One run; prints the milliseconds and the ratios. Run from the optimised build:
// build-rel/bench/photo_print_bench.
#include <cstdio>
#include <filesystem>
#include <string>

#include "bench/bench_images.h"
#include "bench/bench_run.h"
#include "kba/kim_codecs.h"
#include "kba/kim_loading.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/editor/photo_page_print.h"
#include "klu/publish/print/photo_placement.h"
#include "klu/publish/print/print_image_preview.h"
#include "platform/print/print_job.h"
#include "platform/ui/host_null.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;  // 24 megapixels
const int kRounds = BenchWork(5, 1);
const int kPlacements = BenchWork(200, 2);

// A4 at 300 dots per inch with 5 mm margins.
const PrinterPageMetrics kA4{300, 300, 2480, 3508, {59, 59, 2421, 3449}};

// The photo printed on landscape A4 of a 300-dpi printer, as large as the printable area
// allows, into `pdf`; the printed size in printer pixels.
SIZE PrintToPdf(HIMAGE photo, const fs::path& pdf) {
  DEVMODEW devmode{};
  devmode.dmFields = DM_ORIENTATION;
  devmode.dmOrientation = DMORIENT_LANDSCAPE;
  const HDC dc = CreateDCW(L"WINSPOOL", L"Bench", nullptr, &devmode);
  if (!dc) return SIZE{};
  const PrinterPageMetrics metrics = ReadPrinterPageMetrics(dc);
  const PrintSheet sheet = PrintSheetFromMetrics(metrics);
  PhotoPrintSettings settings;
  settings.sizeType = kPrintSizeFit;
  PhotoPageJob job;
  job.image = photo;
  job.imageRect = PlacePhoto(settings, PhotoPixels{KIMWidth(photo), KIMHeight(photo), 0, 0}, 0, sheet);
  job.printableRect = sheet.printable;
  job.settings = &settings;
  job.title = L"Bench";
  job.output = pdf.wstring();
  const bool printed = PrintPhotoPage(dc, job);
  DeleteDC(dc);
  if (!printed) return SIZE{};
  return SIZE{static_cast<LONG>((job.imageRect.right - job.imageRect.left) * 300.0 / 25400 + 0.5),
              static_cast<LONG>((job.imageRect.bottom - job.imageRect.top) * 300.0 / 25400 + 0.5)};
}

}  // namespace

int main() {
  const fs::path& folder = BenchFolder();
  const fs::path ppm = folder / "photo.ppm", native = folder / "photo.v", thumbnail = folder / "thumbnail.v";
  WritePhotoPpm(ppm, kWidth, kHeight);
  if (!RunReference({"vips", "copy", ppm.string(), native.string()})) {
    std::fprintf(stderr, "cannot make the peer's source\n");
    return 1;
  }
  const HIMAGE photo = KimLoadImageFromFileW(ppm.wstring().c_str(), 0, 0, KIMLOAD_PIXELS, nullptr, nullptr, nullptr);
  if (!photo) {
    std::fprintf(stderr, "cannot load the photo\n");
    return 1;
  }

  {
    const kp::ui::null_host::Scope host;
    kp::print::Destination printer;
    printer.name = "Bench";
    printer.is_default = true;
    printer.media = {{"iso_a4_210x297mm", 21000, 29700, 300, 500, 300, 500}};
    printer.default_media = "iso_a4_210x297mm";
    printer.output_path = (folder / "unused.pdf").string();
    kp::print::UseFakeDestinations({printer});
    SIZE printed{};
    const fs::path pdf = folder / "ours.pdf", page = folder / "page.png", theirs = folder / "theirs.pdf";
    const double ours = BestOfMs(kRounds, [&] { printed = PrintToPdf(photo, pdf); });
    if (printed.cx == 0) {
      std::fprintf(stderr, "the photo did not print\n");
      return 1;
    }
    const std::string size = std::to_string(printed.cx) + "x" + std::to_string(printed.cy) + "!";
    const double peer = BestOfMs(kRounds, [&] {
      RunReference({"convert", ppm.string(), "-resize", size, "-units", "PixelsPerInch", "-density", "300",
                    page.string()});
      RunReference({"img2pdf", "--pagesize", "A4^T", "-o", theirs.string(), page.string()});
    });
    std::printf("%dx%d photo on A4 at 300 dpi into a PDF (%ldx%ld printed): %.0f ms, ImageMagick + img2pdf %.0f ms, "
                "ratio %.2f; files %.1f MB and %.1f MB\n",
                kWidth, kHeight, static_cast<long>(printed.cx), static_cast<long>(printed.cy), ours, peer, ours / peer,
                fs::file_size(pdf) / 1e6, fs::file_size(theirs) / 1e6);
    kp::print::UseCupsDestinations();
  }

  SIZE made{};
  const double ours = BestOfMs(kRounds, [&] {
    const HIMAGE preview = CPrintImagePreview::CreatePrintPreviewBitmap(photo, SIZE{1920, 1080});
    made = SIZE{KIMWidth(preview), KIMHeight(preview)};
    KIMDeleteImage(preview);
  });
  const double peer = BestOfMs(kRounds, [&] {
    RunReference({"vipsthumbnail", native.string(), "--size", "1920x1080", "-o", thumbnail.string()});
  });
  std::printf("preview bitmap of %dx%d for 1920x1080 (%ldx%ld): %.1f ms, vipsthumbnail %.1f ms, ratio %.2f\n", kWidth,
              kHeight, static_cast<long>(made.cx), static_cast<long>(made.cy), ours, peer, ours / peer);

  {
    const kp::ui::null_host::Scope host;
    kp::ui::RegisterStandardControlClasses();
    theThemeManager.Initialize(0, 0, 100, 0);
    const HWND owner = CreateWindowExW(0, L"Static", nullptr, WS_POPUP | WS_VISIBLE, 0, 0, 700, 600, nullptr, nullptr,
                                       nullptr, nullptr);
    CWnd ownerWnd;
    ownerWnd.Attach(owner);
    PhotoPrintSettings settings;
    ResetPhotoPrintSettings(settings);
    settings.caption = TRUE;
    settings.captionText = L"photo.jpg";
    settings.sizeType = kPrintSizeCustom;
    CPrintImagePreview preview;
    preview.SetSettings(&settings);
    preview.SetPrinterGeometry(kA4);
    preview.Create(&ownerWnd, RECT{10, 10, 610, 560}, photo);
    preview.SetSettings(&settings);
    const double placing = BestOfMs(kRounds, [&] {
      for (int i = 0; i < kPlacements; ++i) {
        settings.posAlign = i % 9;
        preview.SetSettings(&settings);
      }
    }) / kPlacements;
    const double repaint = BestOfMs(kRounds, [&] {
      for (int i = 0; i < kPlacements; ++i) {
        preview.Invalidate(FALSE);
        preview.UpdateWindow();
      }
    }) / kPlacements;
    std::printf("re-placement and repaint: %.3f ms, repaint alone %.3f ms, ratio %.2f\n", placing, repaint,
                placing / repaint);
    preview.DestroyWindow();
    ownerWnd.Detach();
    DestroyWindow(owner);
    theThemeManager.Release();
  }
  KIMDeleteImage(photo);
  return 0;
}
