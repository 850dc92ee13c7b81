// SPDX-License-Identifier: GPL-3.0-or-later
// A PDF of 100 photos of 24 megapixels, one per A4 page reduced to 300 pixels per inch, by the
// suite's PDF writer against ImageMagick (which decodes, reduces and encodes each photo like
// ours, one page's picture a run) and img2pdf (which copies each JPEG into the file as it is) on the same files in the
// same run: pages per second and peak memory of each. Ours runs first, in this process, so
// that the process's peak is its own; the peers' peaks are their processes'. Run from the
// optimised build: build-release/bench/pdf_photos_bench.
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_run.h"
#include "bench/bench_spawn.h"
#include "kba/kim_codecs.h"
#include "kba/kim_loading.h"
#include "kba/vector/pdf/export_pdf.h"
#include "platform/win/text.h"

namespace {

const int kWidth = BenchWork(6000, 600);
const int kHeight = BenchWork(4000, 400);
const int kPages = BenchWork(100, 2);
const int kDistinct = BenchWork(10, 2);

struct Run {
  double seconds = 0;
  long peak_kib = 0;
};

// A peer's time and the peak of its process.
Run Peer(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  pid_t child = 0;
  if (posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return {};
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s failed\n", args[0].c_str());
    std::exit(1);
  }
  return {seconds, usage.ru_maxrss};
}

Run Ours(const std::vector<std::string>& photos, const std::filesystem::path& target) {
  CompressionTypes types;
  types.resolution_limit = 300;
  const auto start = std::chrono::steady_clock::now();
  CExportPDF* writer = CExportPDFExporter(kp::Utf8ToWide(target.string()).c_str(), 0, 0, nullptr, 1, &types, L"",
                                          L"", L"", L"", L"");
  const RECT a4{0, 0, 595, 842};
  for (const std::string& photo : photos) {
    const HIMAGE image = KimLoadImageFromFileA(photo.c_str(), 0, 0, KIMLOAD_PIXELS, nullptr, nullptr, nullptr);
    if (!image) {
      std::fprintf(stderr, "%s did not load\n", photo.c_str());
      std::exit(1);
    }
    writer->BeginPage(a4, a4);
    // The photo turned to fit the page's height, as the peers place it.
    writer->PlaceImage(image, {0, 0, 595, 397}, -1);
    KIMDeleteImage(image);
    writer->EndPage();
  }
  const EXPORT_ERROR finished = writer->Finish();
  CExportPDFDeleter(writer);
  if (finished != EXPORT_OK) {
    std::fprintf(stderr, "the PDF was not written (%d)\n", static_cast<int>(finished));
    std::exit(1);
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), usage.ru_maxrss};
}

}  // namespace

int main() {
  const std::filesystem::path folder = BenchFolder();
  std::vector<std::string> distinct;
  for (int i = 0; i < kDistinct; ++i) {
    const std::string photo = (folder / ("photo" + std::to_string(i) + ".jpg")).string();
    if (!RunReference({"convert", "-seed", std::to_string(i + 1), "-size",
                       std::to_string(kWidth / 8) + "x" + std::to_string(kHeight / 8), "plasma:fractal", "-resize",
                       std::to_string(kWidth) + "x" + std::to_string(kHeight) + "!", "-quality", "90", photo})) {
      std::fprintf(stderr, "convert did not make the photos\n");
      return 1;
    }
    distinct.push_back(photo);
  }
  std::vector<std::string> photos;
  for (int i = 0; i < kPages; ++i) photos.push_back(distinct[i % kDistinct]);
  const Run ours = Ours(photos, folder / "ours.pdf");
  // ImageMagick holds every page of one run in memory and its disk cache, which its resource
  // policy caps at 1 GiB, and the system's policy forbids it to write PDF: it makes each page's
  // picture in a run of its own, decoded, reduced to 300 pixels per inch over the photo's place
  // on the page (2479 x 1654 pixels) and encoded as JPEG, the work of a page without its few
  // bytes of PDF around it; the times add up, the peak is the largest.
  Run imagemagick;
  for (int i = 0; i < kPages; ++i) {
    const Run page = Peer({"convert", photos[i], "-resize", "2479x1654", "-quality", "85",
                           (folder / ("magick" + std::to_string(i % kDistinct) + ".jpg")).string()});
    imagemagick.seconds += page.seconds;
    imagemagick.peak_kib = std::max(imagemagick.peak_kib, page.peak_kib);
  }
  std::vector<std::string> copier{"img2pdf", "--pagesize", "A4", "-o", (folder / "img2pdf.pdf").string()};
  copier.insert(copier.end(), photos.begin(), photos.end());
  const Run img2pdf = Peer(copier);
  const auto line = [&](const char* name, const Run& run) {
    std::printf("%-12s %7.2f pages/s  %8.1f MiB peak  (%.2f s)\n", name, kPages / run.seconds, run.peak_kib / 1024.0,
                run.seconds);
  };
  std::printf("%d photos of %d x %d pixels to A4 pages at 300 pixels per inch\n", kPages, kWidth, kHeight);
  line("ours", ours);
  line("ImageMagick", imagemagick);
  line("img2pdf", img2pdf);
  std::printf("ours / ImageMagick pages per second: %.2f; ours / img2pdf: %.2f\n",
              imagemagick.seconds / ours.seconds, img2pdf.seconds / ours.seconds);
  return 0;
}
