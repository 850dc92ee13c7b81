// SPDX-License-Identifier: GPL-3.0-or-later
// "klu /b <folder>" on a folder of 10,000 camera-size JPEGs, on a real desktop: the time from
// the start of the program to its window on the screen, to the first thumbnails painted, and
// to "ready" (every thumbnail of the visible page painted), beside vipsthumbnail making the
// thumbnails of the same visible page, a whole process against a whole process, in the same
// run. The screen is read through the X server while klu starts; a photo's thumbnail shows as
// 8x8 blocks of many colours, which the suite's own drawing never paints. Each round starts klu
// three times with a home of its own: first with empty settings, an empty thumbnail cache and
// the photos' pages dropped from the kernel's cache (cold), ended as a session ends, then again
// on the thumbnail cache the first start filled and the session it kept (warm), then on an
// empty folder, which tells klu's own start from the folder's share. The peer runs on the
// dropped pages too. Run under a virtual X server:
// tools/with-xvfb build-release/bench/browser_open_bench.
#include <stdlib.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_main.h"
#include "bench/browser_photos.h"
#include "tests/support/first_start_done.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const int kRounds = BenchWork(5, 1);
constexpr int kBlock = 8;
constexpr int kPhotoBlockColours = 40;  // of 64 pixels
constexpr int kThumbWidth = 160, kThumbHeight = 120;
constexpr auto kSettled = std::chrono::seconds(3);
constexpr auto kPatience = std::chrono::seconds(180);

double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The screen as 32-bit pixels, read from the root window into memory shared with the server:
// a read through the connection's socket held the single-threaded server for milliseconds, and
// the program under measure waited behind it with its own drawing.
class Screen {
 public:
  Screen() : connection_(xcb_connect(nullptr, nullptr)) {
    if (xcb_connection_has_error(connection_)) return;
    const xcb_query_extension_reply_t* shm = xcb_get_extension_data(connection_, &xcb_shm_id);
    if (!shm || !shm->present) return;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    const size_t bytes = static_cast<size_t>(screen->width_in_pixels) * screen->height_in_pixels * 4;
    const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (id < 0) return;
    void* const memory = shmat(id, nullptr, SHM_RDONLY);
    segment_ = xcb_generate_id(connection_);
    std::unique_ptr<xcb_generic_error_t, decltype(&std::free)> error(
        xcb_request_check(connection_, xcb_shm_attach_checked(connection_, segment_, static_cast<uint32_t>(id), 0)),
        &std::free);
    // The segment ends with its last detach, also when the program is killed.
    shmctl(id, IPC_RMID, nullptr);
    if (memory == reinterpret_cast<void*>(-1)) return;
    memory_ = static_cast<const uint32_t*>(memory);
    if (error) return;
    root_ = screen->root;
    width_ = screen->width_in_pixels;
    height_ = screen->height_in_pixels;
  }
  ~Screen() {
    if (memory_) shmdt(memory_);
    xcb_disconnect(connection_);
  }
  bool Usable() const { return width_ > 0; }
  int width() const { return width_; }
  int height() const { return height_; }

  // The pixels, row by row; empty when the server gave none.
  std::vector<uint32_t> Grab() const {
    const xcb_shm_get_image_cookie_t cookie =
        xcb_shm_get_image(connection_, root_, 0, 0, static_cast<uint16_t>(width_), static_cast<uint16_t>(height_),
                          ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP, segment_, 0);
    std::unique_ptr<xcb_shm_get_image_reply_t, decltype(&std::free)> reply(
        xcb_shm_get_image_reply(connection_, cookie, nullptr), &std::free);
    if (!reply || reply->size < static_cast<uint32_t>(width_) * height_ * 4) return {};
    return std::vector<uint32_t>(memory_, memory_ + static_cast<size_t>(width_) * height_);
  }

 private:
  xcb_connection_t* connection_;
  xcb_shm_seg_t segment_ = 0;
  const uint32_t* memory_ = nullptr;
  xcb_window_t root_ = 0;
  int width_ = 0;
  int height_ = 0;
};

// Which 8x8 blocks of the screen show a photo, row by row of blocks.
std::vector<bool> PhotoBlocks(const std::vector<uint32_t>& pixels, int width, int height) {
  const int columns = width / kBlock, rows = height / kBlock;
  std::vector<bool> photo(static_cast<size_t>(columns) * rows);
  uint32_t block[kBlock * kBlock];
  for (int by = 0; by < rows; ++by) {
    for (int bx = 0; bx < columns; ++bx) {
      for (int y = 0; y < kBlock; ++y) {
        const uint32_t* row = &pixels[static_cast<size_t>(by * kBlock + y) * width + bx * kBlock];
        for (int x = 0; x < kBlock; ++x) block[y * kBlock + x] = row[x] & 0xFFFFFF;
      }
      std::sort(block, block + kBlock * kBlock);
      const auto distinct = std::unique(block, block + kBlock * kBlock) - block;
      photo[static_cast<size_t>(by) * columns + bx] = distinct >= kPhotoBlockColours;
    }
  }
  return photo;
}

// How many thumbnails the blocks show: groups of touching photo blocks, each at least a third
// of a thumbnail (the cut-off row at the bottom of the view counts).
int Thumbnails(std::vector<bool> photo, int columns) {
  const int rows = static_cast<int>(photo.size()) / columns;
  const int least = (kThumbWidth / kBlock) * (kThumbHeight / kBlock) / 3;
  int count = 0;
  std::vector<int> stack;
  for (int start = 0; start < static_cast<int>(photo.size()); ++start) {
    if (!photo[static_cast<size_t>(start)]) continue;
    int size = 0;
    stack.assign(1, start);
    photo[static_cast<size_t>(start)] = false;
    while (!stack.empty()) {
      const int at = stack.back();
      stack.pop_back();
      ++size;
      const int x = at % columns, y = at / columns;
      for (const auto& [nx, ny] : {std::pair{x - 1, y}, std::pair{x + 1, y}, std::pair{x, y - 1}, std::pair{x, y + 1}}) {
        const int next = ny * columns + nx;
        if (nx < 0 || ny < 0 || nx >= columns || ny >= rows || !photo[static_cast<size_t>(next)]) continue;
        photo[static_cast<size_t>(next)] = false;
        stack.push_back(next);
      }
    }
    if (size >= least) ++count;
  }
  return count;
}

struct Opening {
  double shownMs = -1;  // the first change of the screen: the window
  double firstMs = -1;  // the first thumbnail painted
  double readyMs = -1;  // the visible page painted
  int thumbnails = 0;   // thumbnails of the visible page
};

// A home of its own for one round: settings, caches and the running-instance files.
void UseNewHome(int round) {
  const fs::path home = BenchFolder() / ("home" + std::to_string(round));
  for (const char* sub : {".config", ".cache", ".local/share", "runtime"}) fs::create_directories(home / sub);
  fs::permissions(home / "runtime", fs::perms::owner_all, fs::perm_options::replace);
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
  setenv("XDG_CACHE_HOME", (home / ".cache").c_str(), 1);
  setenv("XDG_DATA_HOME", (home / ".local/share").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", (home / "runtime").c_str(), 1);
  // The first-run wizard would cover the browser.
  if (!fs::exists(home / ".config/kelvo/registry.db") && !kelvo::test::PlantFirstStartDone(home / ".config")) {
    std::fprintf(stderr, "browser_open_bench: sqlite3 could not write the settings store\n");
  }
}

// Waits until no photo shows on the screen: the window of the round before lingers for a moment
// after its program ended.
void AwaitClearScreen(const Screen& screen) {
  const auto start = Clock::now();
  while (Clock::now() - start < kSettled) {
    const std::vector<uint32_t> pixels = screen.Grab();
    const std::vector<bool> photo = PhotoBlocks(pixels, screen.width(), screen.height());
    if (pixels.empty() || std::none_of(photo.begin(), photo.end(), [](bool block) { return block; })) return;
    usleep(20000);
  }
}

// Starts klu on the folder and reads the screen until it has stayed the same for a while (with
// thumbnails on it when the folder has photos), then ends it as `ending` says.
Opening Open(const Screen& screen, const std::string& klu, const fs::path& folder, bool photos = true,
             ProgramEnding ending = ProgramEnding::kKilled) {
  AwaitClearScreen(screen);
  struct Sample {
    double ms;
    int blocks;
    bool changed;  // the screen differs from the first sample
  };
  std::vector<Sample> samples;
  std::vector<bool> last;
  std::vector<uint32_t> lastPixels;
  const auto start = Clock::now();
  const pid_t child = SpawnProgram({klu, "/b", folder.string()});
  if (child == 0) return {};
  std::vector<uint32_t> firstPixels;
  auto sameSince = Clock::now();
  while (Clock::now() - start < kPatience) {
    std::vector<uint32_t> pixels = screen.Grab();
    const double ms = MsSince(start);
    if (pixels.empty()) break;
    if (firstPixels.empty()) firstPixels = pixels;
    last = PhotoBlocks(pixels, screen.width(), screen.height());
    samples.push_back({ms, static_cast<int>(std::count(last.begin(), last.end(), true)), pixels != firstPixels});
    if (pixels != lastPixels) {
      sameSince = Clock::now();
      lastPixels = std::move(pixels);
    } else if ((photos ? samples.back().blocks > 0 : samples.back().changed) && Clock::now() - sameSince > kSettled) {
      break;
    }
  }
  EndProgram(child, ending);
  Opening result;
  if (samples.empty()) return result;
  const int final = samples.back().blocks;
  result.thumbnails = Thumbnails(last, screen.width() / kBlock);
  const int perThumbnail = (kThumbWidth / kBlock) * (kThumbHeight / kBlock);
  for (const Sample& sample : samples) {
    if (result.shownMs < 0 && sample.changed) result.shownMs = sample.ms;
    if (result.firstMs < 0 && sample.blocks >= perThumbnail / 2) result.firstMs = sample.ms;
    if (result.readyMs < 0 && sample.blocks >= final - perThumbnail / 4) result.readyMs = sample.ms;
  }
  if (final < perThumbnail) result.firstMs = result.readyMs = -1;
  return result;
}

// vipsthumbnail making the thumbnails of the first `files` photos (those of the visible page)
// into a folder of its own, from photos whose pages were dropped: milliseconds, -1 on failure.
double PeerMs(const fs::path& folder, int files) {
  const fs::path out = BenchFolder() / "vips";
  fs::create_directories(out);
  std::vector<std::string> args = {"vipsthumbnail", "-s", std::to_string(kThumbWidth) + "x" + std::to_string(kThumbHeight),
                                   "-o", (out / "%s.jpg").string()};
  for (int i = 0; i < files; ++i) args.push_back(BrowserPhotoPath(folder, i).string());
  ForgetBrowserPhotoPages(folder);
  const auto start = Clock::now();
  if (!RunReference(args)) return -1;
  return MsSince(start);
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? -1 : values[values.size() / 2];
}

// The openings of one kind (cold or warm cache) over the rounds.
struct Openings {
  std::vector<double> shown, first, ready;
  int thumbnails = 0;

  // Notes the opening of the round; false when it painted no thumbnails.
  bool Add(int round, const char* kind, const Opening& opening) {
    if (opening.readyMs < 0) {
      std::fprintf(stderr, "round %d (%s): klu painted no thumbnails\n", round, kind);
      return false;
    }
    shown.push_back(opening.shownMs);
    first.push_back(opening.firstMs);
    ready.push_back(opening.readyMs);
    thumbnails = opening.thumbnails;
    std::printf("round %d, %s: window %.0f ms, first thumbnails %.0f ms, ready %.0f ms (%d thumbnails in view)\n",
                round, kind, opening.shownMs, opening.firstMs, opening.readyMs, opening.thumbnails);
    return true;
  }
  void Print(const char* kind) const {
    if (ready.empty()) return;
    const double shownMs = Median(shown);
    std::printf("  %s: window on the screen    %8.0f ms\n", kind, shownMs);
    std::printf("  %s: first thumbnails painted %7.0f ms (%.0f ms after the window)\n", kind, Median(first),
                Median(first) - shownMs);
    std::printf("  %s: ready (%2d in view)      %8.0f ms (%.0f ms after the window)\n", kind, thumbnails,
                Median(ready), Median(ready) - shownMs);
  }
};

// The machine's load over the last minute.
double Load() {
  double load[1] = {-1};
  getloadavg(load, 1);
  return load[0];
}

}  // namespace

int main() {
  const fs::path folder = BrowserPhotoFolder();
  if (folder.empty()) {
    std::fprintf(stderr, "ImageMagick or exiftool could not make the photos\n");
    return 1;
  }
  const Screen screen;
  if (!screen.Usable()) {
    std::fprintf(stderr, "no X server with shared memory: run under tools/with-xvfb\n");
    return 1;
  }
  const std::string klu = (fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "bin/klu").string();
  const fs::path empty = BenchFolder() / "empty";
  fs::create_directories(empty);
  // A window manager places and sizes the main window as on a desktop.
  UseNewHome(0);
  const pid_t manager = SpawnProgram({"openbox", "--sm-disable"});
  sleep(2);

  const double loadBefore = Load();
  Openings cold, warm;
  std::vector<double> emptyShown, peer;
  bool dropped = true;
  for (int round = 1; round <= kRounds; ++round) {
    UseNewHome(round);
    dropped = ForgetBrowserPhotoPages(folder) && dropped;
    // The cold start ends as a session ends, so that the warm one is a returning user's, with
    // the layout and folders klu keeps.
    if (!cold.Add(round, "cold", Open(screen, klu, folder, true, ProgramEnding::kAsASessionEnds))) continue;
    warm.Add(round, "warm", Open(screen, klu, folder));
    emptyShown.push_back(Open(screen, klu, empty, false).shownMs);
    peer.push_back(PeerMs(folder, cold.thumbnails));
    std::printf("round %d: empty folder's window %.0f ms, vipsthumbnail of the %d visible photos %.0f ms\n", round,
                emptyShown.back(), cold.thumbnails, peer.back());
  }
  if (manager != 0) EndProgram(manager, ProgramEnding::kKilled);
  std::error_code ignored;
  fs::remove_all(BenchFolder(), ignored);
  if (cold.ready.empty() || Median(peer) <= 0) return 1;

  std::printf("klu /b on %d JPEGs of %dx%d, screen %dx%d, median of %zu rounds, load %.1f to %.1f\n", kBrowserPhotos,
              kBrowserPhotoWidth, kBrowserPhotoHeight, screen.width(), screen.height(), cold.ready.size(), loadBefore,
              Load());
  if (!dropped) std::printf("  (the photos' pages could not all be dropped: the cold figures read some from memory)\n");
  std::printf("  empty folder: window on the screen  %6.0f ms\n", Median(emptyShown));
  cold.Print("cold cache");
  warm.Print("warm cache");
  std::printf("  vipsthumbnail, %d files, cold      %6.0f ms\n", cold.thumbnails, Median(peer));
  std::printf("  ours/peer (cold ready / vipsthumbnail of the visible page)  %.2f\n", Median(cold.ready) / Median(peer));
  return 0;
}
