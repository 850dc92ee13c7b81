// SPDX-License-Identifier: GPL-3.0-or-later
// The browser on a real desktop under a window manager (openbox): "klu /b <folder>" on a folder
// of camera-like photos made here (ImageMagick JPEGs tagged by exiftool, one carrying its own
// EXIF thumbnail, a PNG, a TIFF and a damaged JPEG) shows their thumbnails in the Manager's
// browser with the count in the status bar; through the X server the mouse's back button gives
// the browser the keyboard, Backspace (the parent-folder hot key) goes up and the mouse's back
// button returns to the photos, a photo made by another program meanwhile shows, the wheel
// scrolls the thumbnails (to the end: with the corpora, camera makers' JPEGs and camera RAW
// files are there too) and Ctrl+A selects them all, which the status bar counts. Photographed
// with everything selected. Then a click on the arrow of the navigation bar's sort button drops
// the sort menu down below it, and its Descending row turns the thumbnails' order; both
// photographed.
#include <unistd.h>

#include <QImage>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "klu/tests/child_program.h"
#include "klu/tests/program_folder.h"
#include "klu/tests/screen_area.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/tests/screenshot_program.h"
#include "tests/support/corpora.h"
#include "tests/support/window_manager.h"

namespace fs = std::filesystem;

namespace {

using window_program::Child;
using window_program::WaitFor;

constexpr char kTitle[] = "Kelvo Lumiva 13 x64";
constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 1024;
constexpr auto kPatience = std::chrono::seconds(60);
// X key symbol of Backspace; X pointer button of "back".
constexpr unsigned kBackSpace = 0xFF08;
constexpr unsigned kLetterA = 0x61;
constexpr unsigned kControl = 0xFFE3;
constexpr int kBackButton = 8;
constexpr int kWheelDown = 5;
// More camera photos than one screen of thumbnails holds.
constexpr int kCameraPhotos = 40;
// The middle column of the Manager, where the browser stands, down to its status bar.
constexpr RECT kBrowserColumn{kScreenWidth / 2 - 200, 120, kScreenWidth / 2 + 200, kScreenHeight - 4};
// The second thumbnail cell (the photo with its own EXIF thumbnail, after "damaged.jpg"), and
// the browser's status bar.
constexpr RECT kPhotoCell{433, 118, 590, 234};
constexpr RECT kStatusBar{262, kScreenHeight - 29, 1010, kScreenHeight - 8};
// The photos folder's cells in the browser, four to a row ("damaged.jpg" first, then the
// camera photos): the thumbnail part of cell `index`, and how many cells the first five rows hold.
QRect ThumbnailOf(int index) { return QRect(270 + index % 4 * 170, 180 + index / 4 * 147, 140, 90); }
constexpr int kShownCells = 20;
// The arrow of the sort button in the browser's navigation bar, and where its menu drops down.
constexpr POINT kSortArrow{442, 154};
constexpr RECT kBelowSortButton{425, 164, 625, 420};
constexpr unsigned kLetterC = 0x63;

std::string Output(const std::vector<std::string>& argv) { return window_program::CommandOutput(argv); }

bool HasWindowWithTitle() {
  return Output({"xwininfo", "-root", "-tree"}).find("\"" + std::string(kTitle) + "\"") != std::string::npos;
}


class BrowserWindowRun {
 public:
  explicit BrowserWindowRun(std::string screenshot) : screenshot_(std::move(screenshot)) {}

  int Run() {
    root_ = fs::temp_directory_path() / ("klu-browser-window-" + std::to_string(getpid()));
    fs::remove_all(root_);
    const std::map<std::string, std::string> env = window_program::MakeUserFolders(root_);
    const fs::path program = window_program::MakeProgramFolder(root_);
    Steps(program, env);
    // A failed run keeps its folder: the intermediate grabs show what the screen held.
    if (failures_.empty()) fs::remove_all(root_);
    return window_program::ReportFailures("browser_window", failures_);
  }

 private:
  void Fail(const std::string& what) { failures_.push_back(what); }

  std::string Grab(const std::string& name) {
    const std::string png = (root_ / (name + ".png")).string();
    kp::ui::qt_host::GrabScreenPng(png);
    return png;
  }
  QImage Column(const std::string& name) {
    const RECT& c = kBrowserColumn;
    return QImage(QString::fromStdString(Grab(name))).copy(c.left, c.top, c.right - c.left, c.bottom - c.top);
  }
  // The column once it stands drawn: a later grab finds it as the one before.
  QImage Settled(const std::string& name) {
    const std::string png = (root_ / (name + ".png")).string();
    screen_area::Stands(png, kBrowserColumn, kPatience, [](const QImage&) { return true; });
    return screen_area::Of(png, kBrowserColumn);
  }
  // The column once every photo of the folder's first rows shows its thumbnail and it stands
  // drawn: what the browser shows of the folder when it is done.
  QImage PhotosShown(const std::string& name) {
    const std::string png = (root_ / (name + ".png")).string();
    const auto thumbnailsShown = [&png](const QImage&) {
      const QImage screen(QString::fromStdString(png));
      for (int cell = 1; cell < kShownCells; ++cell) {
        if (screen_area::Colours(screen.copy(ThumbnailOf(cell))) < 1000) return false;
      }
      return true;
    };
    if (!screen_area::Stands(png, kBrowserColumn, kPatience, thumbnailsShown)) {
      Fail("the browser did not show the thumbnails of the folder's first rows");
    }
    return screen_area::Of(png, kBrowserColumn);
  }

  // Sends the input, then waits for its answer; three tries, each with a long patience.
  static bool Retried(const std::function<void()>& send, const std::function<bool()>& answered) {
    for (int attempt = 0; attempt < 3; ++attempt) {
      send();
      if (WaitFor(std::chrono::seconds(20), answered)) return true;
    }
    return false;
  }

  QImage Part(const std::string& name, const RECT& r) {
    return QImage(QString::fromStdString(Grab(name))).copy(r.left, r.top, r.right - r.left, r.bottom - r.top);
  }


  // Camera files of the corpora (makers' JPEGs with their maker notes, RAW files), named to sort
  // after the photos made here; without the corpora the folder has none, and the run fails
  // when the corpora are required.
  void CopyCorpusCameraFiles(const fs::path& photos) {
    const fs::path corpora = kelvo::test::CorporaDir();
    if (corpora.empty()) {
      const kelvo::test::CorporaVerdict verdict = kelvo::test::JudgeCorpora();
      if (verdict.fail) return Fail(verdict.reason);
      std::fprintf(stderr, "browser_window: %s; the folder holds no camera files\n", verdict.reason.c_str());
      return;
    }
    const std::pair<const char*, const char*> files[] = {{"exiftool-images/Canon.jpg", "jpeg-canon.jpg"},
                                                         {"exiftool-images/Nikon.jpg", "jpeg-nikon.jpg"},
                                                         {"exiftool-images/Olympus.jpg", "jpeg-olympus.jpg"},
                                                         {"exiftool-images/Sony.jpg", "jpeg-sony.jpg"},
                                                         {"raw-samples/colorchart.dng", "raw-camera.dng"},
                                                         {"exiftool-images/Nikon.nef", "raw-camera.nef"}};
    for (const auto& [from, to] : files) {
      std::error_code error;
      fs::copy_file(corpora / from, photos / to, error);
      if (!error) fs::permissions(photos / to, fs::perms::owner_write, fs::perm_options::add, error);
    }
  }

  bool MakePhotos(const fs::path& photos) {
    fs::create_directories(photos);
    // One ImageMagick run makes the photos (each plasma differs) and one exiftool run tags them
    // all: two processes for each photo took half the program's time.
    std::vector<std::string> make = {"convert", "-size", "640x480"};
    std::vector<std::string> tag = {"exiftool", "-q", "-overwrite_original", "-Make=Kelvo Test", "-Model=K1",
                                    "-ExposureTime=1/125", "-FNumber=5.6", "-ISO=200",
                                    "-DateTimeOriginal=2026:12:19 10:00:00"};
    for (int i = 0; i < kCameraPhotos; ++i) {
      make.push_back("plasma:");
      tag.push_back((photos / ("IMG_" + std::to_string(1000 + i) + ".jpg")).string());
    }
    make.insert(make.end(), {"-quality", "85", "-scene", "1000", "+adjoin", (photos / "IMG_%d.jpg").string()});
    Output(make);
    Output(tag);
    // The first photo carries a thumbnail of its own in its EXIF block.
    const std::string thumb = (root_ / "thumb.jpg").string();
    Output({"convert", (photos / "IMG_1000.jpg").string(), "-resize", "160x120", thumb});
    Output({"exiftool", "-q", "-overwrite_original", "-ThumbnailImage<=" + thumb, (photos / "IMG_1000.jpg").string()});
    CopyCorpusCameraFiles(photos);
    Output({"convert", "rose:", (photos / "rose.png").string()});
    Output({"convert", "-size", "300x200", "gradient:red-blue", (photos / "scan.tif").string()});
    // A JPEG cut off after its first kilobytes.
    const std::string whole = (root_ / "whole.jpg").string();
    Output({"convert", "-size", "800x600", "plasma:", whole});
    fs::resize_file(whole, 3000);
    fs::rename(whole, photos / "damaged.jpg");
    return fs::exists(photos / "scan.tif") && fs::exists(photos / "rose.png") &&
           Output({"exiftool", "-s3", "-ThumbnailLength", (photos / "IMG_1000.jpg").string()}).size() > 1;
  }

  void Steps(const fs::path& program, const std::map<std::string, std::string>& env) {
    const fs::path photos = root_ / "shoot" / "photos";
    if (!MakePhotos(photos)) return Fail("ImageMagick made no photos");
    Child openbox({"openbox", "--sm-disable"}, {.environment = env});
    if (!openbox.Started()) return Fail("openbox did not start");
    if (!WaitFor(kPatience, kelvo::test::WindowManagerRunning)) {
      return Fail("the window manager did not take the screen");
    }
    Child klu({(program / "klu").string(), "/b", photos.string()}, {.environment = env});
    if (!klu.Started()) return Fail("klu did not start");
    if (!WaitFor(kPatience, HasWindowWithTitle)) return Fail("no window titled " + std::string(kTitle));
    // The photos are compared with the pointer away from them: a thumbnail under the pointer
    // shows its hover, which the picture taken with the pointer elsewhere lacks.
    const POINT aside{kScreenWidth - 130, kScreenHeight / 2};
    kp::ui::qt_host::FakeMouse(aside, 0, false);
    const QImage atPhotos = PhotosShown("photos");
    fs::copy_file(Grab("thumbnails"), fs::path(screenshot_).replace_filename("browser_window_thumbnails.png"),
                  fs::copy_options::overwrite_existing);
    const int colours = screen_area::Colours(Part("photo-cell", kPhotoCell));
    if (colours < 1000) Fail("the first photo shows no thumbnail (" + std::to_string(colours) + " colours)");

    // The mouse's back button (with nothing to go back to yet) gives the browser the keyboard;
    // Backspace goes up. Under a loaded machine an input may come before the window is ready
    // for it: what has not answered is sent again, late.
    const POINT inside{kScreenWidth / 2, kScreenHeight / 2};
    const bool up = Retried([&] {
      kp::ui::qt_host::FakeMouse(inside, kBackButton, true);
      kp::ui::qt_host::FakeMouse(inside, kBackButton, false);
      kp::ui::qt_host::FakeKey(kBackSpace);
    }, [&] { return Column("up") != atPhotos; });
    if (!up) {
      fs::copy_file(Grab("no-up"), screenshot_, fs::copy_options::overwrite_existing);
      return Fail("Backspace did not take the browser to the parent folder");
    }
    Settled("up-settled");
    fs::copy_file(Grab("up-shot"), fs::path(screenshot_).replace_filename("browser_window_up.png"),
                  fs::copy_options::overwrite_existing);
    // The mouse's back button returns to the photos, which look as before.
    const bool back = Retried([&] {
      kp::ui::qt_host::FakeMouse(inside, kBackButton, true);
      kp::ui::qt_host::FakeMouse(inside, kBackButton, false);
      kp::ui::qt_host::FakeMouse(aside, 0, false);
    }, [&] { return Column("back") == atPhotos; });
    fs::copy_file(Grab("back-shot"), screenshot_, fs::copy_options::overwrite_existing);
    if (!back) return Fail("the mouse's back button did not return to the photos");
    // A photo made by another program changes the count.
    Output({"convert", "-size", "800x600", "plasma:", (photos / "e.jpg").string()});
    if (!WaitFor(kPatience, [&] { return Column("added") != atPhotos; })) Fail("a new photo did not show");

    // The wheel scrolls the thumbnails down.
    const QImage beforeWheel = Settled("before-wheel");
    const bool scrolled = Retried([&] {
      kp::ui::qt_host::FakeMouse(inside, kWheelDown, true);
      kp::ui::qt_host::FakeMouse(inside, kWheelDown, false);
    }, [&] { return Column("wheel") != beforeWheel; });
    if (!scrolled) Fail("the wheel did not scroll the thumbnails");
    // On to the end of the folder, one notch at a time while the view still moves.
    QImage last = Column("wheel-start");
    for (int notch = 0; scrolled && notch < 400; ++notch) {
      kp::ui::qt_host::FakeMouse(inside, kWheelDown, true);
      kp::ui::qt_host::FakeMouse(inside, kWheelDown, false);
      if (!WaitFor(std::chrono::seconds(5), [&] { return Column("wheel-more") != last; })) break;
      last = Column("wheel-moved");
    }
    fs::copy_file(Grab("end-shot"), fs::path(screenshot_).replace_filename("browser_window_end.png"),
                  fs::copy_options::overwrite_existing);
    // Ctrl+A selects every item: the cells turn and the status bar counts the selection.
    Settled("before-all");
    const QImage unselected = Part("unselected", kStatusBar);
    const bool all = Retried([&] { kp::ui::qt_host::FakeKey(kLetterA, kControl); },
                             [&] { return Part("all", kStatusBar) != unselected; });
    Settled("all-settled");
    fs::copy_file(Grab("all-shot"), screenshot_, fs::copy_options::overwrite_existing);
    if (!all) Fail("Ctrl+A did not change the status bar's selection count");
    SortStep();
    Close(klu);
  }

  // The sort button's arrow drops its menu down; "Descending" (its key c) turns the order.
  void SortStep() {
    const QImage beforeMenu = Part("before-menu", kBelowSortButton);
    const QImage beforeSort = Settled("before-sort");
    const bool dropped = Retried([&] {
      kp::ui::qt_host::FakeMouse(kSortArrow, 1, true);
      kp::ui::qt_host::FakeMouse(kSortArrow, 1, false);
    }, [&] { return Part("menu", kBelowSortButton) != beforeMenu; });
    const QImage withMenu = Settled("with-menu");
    fs::copy_file(Grab("menu-shot"), fs::path(screenshot_).replace_filename("browser_window_sort_menu.png"),
                  fs::copy_options::overwrite_existing);
    if (!dropped) return Fail("a click on the sort button's arrow dropped no menu down");
    // The menu closes on its row and the thumbnails take the new order: the column shows
    // neither the menu nor the old order.
    const bool chosen = Retried([&] { kp::ui::qt_host::FakeKey(kLetterC); },
                                [&] { return Column("choice") != withMenu; });
    const QImage sorted = Settled("sorted");
    fs::copy_file(Grab("sorted-shot"), fs::path(screenshot_).replace_filename("browser_window_sorted.png"),
                  fs::copy_options::overwrite_existing);
    if (!chosen || sorted == withMenu) return Fail("the sort menu did not close on its Descending row");
    if (sorted == beforeSort) Fail("choosing Descending in the sort menu did not change the thumbnails' order");
  }

  void Close(Child& klu) {
    // Alt+F4: the window manager asks the window to close.
    kp::ui::qt_host::FakeKey(0xFFC1, 0xFFE9);
    const int code = klu.ExitCodeWithin(kPatience);
    if (code != 0) Fail("klu ended with " + std::to_string(code) + " after Alt+F4 (-1: it did not end)");
  }

  const std::string screenshot_;
  fs::path root_;
  std::vector<std::string> failures_;
};

int Run(const std::string& screenshot) {
  const kp::ui::qt_host::Scope host;
  std::error_code ignored;
  fs::create_directories(fs::path(screenshot).parent_path(), ignored);
  return BrowserWindowRun(screenshot).Run();
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "browser_window", Run); }
