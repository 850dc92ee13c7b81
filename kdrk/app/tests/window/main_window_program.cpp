// SPDX-License-Identifier: GPL-3.0-or-later
// The converter itself on a real desktop under a window manager (openbox): `kdrk photo.dng`
// with a DNG of the library's writer (kba_dng_maker), in user folders of its own. Its main window
// maps with its title and its menu bar, shows the photos in the film strip as thumbnails (the
// wide one, then the turned one upright) with the first selected, hides the left pane on a
// click in the window's left edge strip and shows it again on a second click, does the same on
// the left pane's hot key F8, hides both panes on a middle click in the preview and shows them
// again on a second one, drops down its View menu on a click in the bar (photographed) and
// closes it on Escape, all through the X server; it is photographed, closes on Alt+F4 and the
// program ends with 0. The photos come in a hand-off file of the main application's kind; the
// focus photo opens at once: the title names it and the preview shows its developed picture
// fitted, with the photo's proportions as exiftool reads them and the colours' order and rise of
// dcraw_emu's render of the same file. A click on the film strip's second thumbnail opens the
// second photo, turned a quarter by its orientation tag, and the preview shows it upright. The
// Queue button and the Queue menu's last item develop it into a JPEG beside it. Shift+Up selects
// both photos without opening another; the strip's context menu on the selection develops both
// (the wide one's JPEG read by ImageMagick) and their thumbnails take their marks (photographed).
// Started again on the first photo alone with the main application's "OpenGlSupport" on, the
// preview draws through OpenGL and shows the picture that GDI showed (ImageMagick's compare
// counts the pixels that differ beyond a small fuzz); the View menu's "Show clipped pixels" shows
// them (the rest without colour) and hides them again, and the Image menu's "Rotate left" turns
// the picture a quarter.
#include <unistd.h>

#include <QColor>
#include <QImage>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "kdrk/app/tests/window/kdrk_desktop.h"
#include "klu/tests/child_program.h"
#include "klu/tests/program_folder.h"
#include "klu/tests/screen_region.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/styles.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"
#include "platform/win/registry.h"
#include "tests/support/window_manager.h"

namespace fs = std::filesystem;

namespace {

using window_program::Child;
using window_program::WaitFor;

constexpr char kTitle[] = "Kelvo RAW Converter";
constexpr auto kPatience = std::chrono::seconds(60);
constexpr int kRebar = kdrk_desktop::kRebarHeight;
// The film strip's part of the client area that every layout keeps: below the menu bar's strip
// and the rebar, and left of the preview.
constexpr RECT kFilmStripArea{14, 30 + kRebar, 156, 420 + kRebar};
// The preview with its frame, in the client area; the picture is fitted into it between black
// bars, and told from them and from the frame's dark grey.
constexpr RECT kPreviewArea{180, 30 + kRebar, 665, 580 + kRebar};
// A part of the side panel's place right of the preview, in the client area.
constexpr RECT kSidePanelArea{690, 40 + kRebar, 770, 300 + kRebar};
// The switch that makes this program write the main application's OpenGL choice into the
// registry of the user folders it runs in, and end.
constexpr char kOpenGlSwitch[] = "--opengl-on";
// How many of the preview's pixels may differ between OpenGL and GDI beyond the fuzz.
constexpr int kDifferingPixels = 50;

std::string Output(const std::vector<std::string>& argv) { return window_program::CommandOutput(argv); }

using window_program::WindowInfo;

// How many pixels of the area are the magenta of the photos' thumbnails and how many the blue
// of a selected cell.
struct AreaColours {
  int thumbnail = 0;
  int selection = 0;
};

// A thumbnail's place in the film strip's area.
struct Thumbnail {
  int left = -1, top = -1, right = -1, bottom = -1;
  POINT Centre() const { return POINT{(left + right) / 2, (top + bottom) / 2}; }
};

bool IsThumbnailPixel(QRgb pixel) { return qRed(pixel) - qGreen(pixel) > 40 && qBlue(pixel) - qGreen(pixel) > 40; }

class MainWindowRun {
 public:
  explicit MainWindowRun(std::string screenshot) : screenshot_(std::move(screenshot)) {}

  int Run() {
    root_ = fs::temp_directory_path() / ("kdrk-main-window-" + std::to_string(getpid()));
    fs::remove_all(root_);
    const std::map<std::string, std::string> env = window_program::MakeUserFolders(root_);
    fs::create_directories(fs::path(screenshot_).parent_path());
    Steps(env);
    if (failures_.empty()) fs::remove_all(root_);
    return window_program::ReportFailures("kdrk_main_window", failures_);
  }

 private:
  void Fail(const std::string& what) { failures_.push_back(what); }

  // A DNG of the library's writer, beside the user folders.
  fs::path MakePhoto() {
    const fs::path photo = root_ / "photo.dng";
    Child maker({std::string(KELVO_TEST_DIR) + "/kba_dng_maker", photo.string()});
    if (maker.ExitCodeWithin(kPatience) != 0 || !fs::exists(photo)) Fail("no DNG was written to " + photo.string());
    return photo;
  }

  // The same photo with the orientation "turned 90 degrees clockwise", written by exiftool.
  fs::path MakeTurnedPhoto(const fs::path& photo) {
    const fs::path turned = root_ / "turned.dng";
    fs::copy_file(photo, turned, fs::copy_options::overwrite_existing);
    Output({"exiftool", "-q", "-n", "-Orientation=6", "-overwrite_original", turned.string()});
    if (Output({"exiftool", "-s3", "-n", "-Orientation", turned.string()}) != "6\n") Fail("exiftool did not turn the photo");
    return turned;
  }

  // The main application's hand-off of the two photos in its private folder, the first in focus.
  fs::path WriteHandOff(const std::map<std::string, std::string>& env, const fs::path& first, const fs::path& second) {
    const fs::path folder = fs::path(env.at("XDG_RUNTIME_DIR")) / "kelvo" / "raw-converter";
    fs::create_directories(folder);
    fs::permissions(folder.parent_path(), fs::perms::owner_all);
    fs::permissions(folder, fs::perms::owner_all);
    const fs::path hand_off = folder / "kdrktest.tmp";
    std::FILE* file = std::fopen(hand_off.c_str(), "wb");
    if (!file) return Fail("no hand-off file could be written"), hand_off;
    std::fprintf(file, "<klu mainframe=\"\"/>\r\n<files filescount=\"2\" focus=\"%s\"><file path=\"%s\"/><file path=\"%s\"/></files>",
                 first.c_str(), first.c_str(), second.c_str());
    std::fclose(file);
    return hand_off;
  }

  void Steps(const std::map<std::string, std::string>& env) {
    const fs::path photo = MakePhoto();
    if (!failures_.empty()) return;
    const fs::path turned = MakeTurnedPhoto(photo);
    const fs::path hand_off = WriteHandOff(env, photo, turned);
    if (!failures_.empty()) return;
    Child openbox({"openbox", "--sm-disable"}, {.environment = env});
    if (!openbox.Started()) return Fail("openbox did not start");
    if (!WaitFor(kPatience, kelvo::test::WindowManagerRunning)) {
      return Fail("the window manager did not take the screen");
    }
    Child kdrk({std::string(KELVO_BIN_DIR) + "/kdrk", hand_off.string()}, {.environment = env, .folder = root_});
    if (!kdrk.Started()) return Fail("kdrk did not start");
    if (!FindMainWindow(photo)) return;
    CheckFilmStrip();
    if (failures_.empty()) CheckPreview(photo, "kdrk_main_window_preview.png");
    if (failures_.empty() && fs::exists(hand_off)) Fail("the hand-off file was not deleted once read");
    if (failures_.empty()) OpenTheSecondPhoto(turned);
    if (failures_.empty()) DevelopThroughTheQueue(turned);
    if (failures_.empty()) DevelopTheSelection(photo, turned);
    if (failures_.empty()) ToggleLeftPane();
    if (failures_.empty()) ToggleLeftPaneByKey();
    if (failures_.empty()) ToggleBothPanesByMiddleClick();
    if (failures_.empty()) OpenTheViewMenu();
    PhotographScreen(screenshot_, 50, failures_);
    Close(kdrk);
    if (failures_.empty()) CompareWithOpenGl(env, photo);
  }

  // The photo opens at once: the title names it; the window is mapped and its client area found.
  bool FindMainWindow(const fs::path& photo) {
    const std::string title = std::string(kTitle) + " - " + photo.string();
    std::string id;
    if (!WaitFor(kPatience, [&] { return !(id = window_program::WindowWithTitle(title.c_str())).empty(); }))
      return Fail("no window titled " + title), false;
    std::string info;
    if (!WaitFor(kPatience, [&] {
          info = Output({"xwininfo", "-id", id});
          return info.find("Map State: IsViewable") != std::string::npos;
        })) {
      return Fail("the main window was not mapped: " + info), false;
    }
    RECT frame{0, 0, 0, 0};
    AdjustWindowRectEx(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0);
    client_ = POINT{WindowInfo(info, "Absolute upper-left X") - frame.left,
                    WindowInfo(info, "Absolute upper-left Y") - frame.top};
    height_ = WindowInfo(info, "Height") - (frame.bottom - frame.top);
    return true;
  }

  void Close(Child& kdrk) {
    kp::ui::qt_host::FakeKey(0xFFC1, 0xFFE9);  // Alt+F4: the window manager asks the window to close
    const int code = kdrk.ExitCodeWithin(kPatience);
    if (code != 0) Fail("kdrk ended with " + std::to_string(code) + " after Alt+F4 (-1: it did not end)");
  }

  // The first photo alone with OpenGL on: its settled preview against the one GDI drew.
  void CompareWithOpenGl(const std::map<std::string, std::string>& env, const fs::path& photo) {
    Child setter({fs::read_symlink("/proc/self/exe").string(), kOpenGlSwitch}, {.environment = env});
    if (setter.ExitCodeWithin(kPatience) != 0) return Fail("the OpenGL choice could not be written");
    Child kdrk({std::string(KELVO_BIN_DIR) + "/kdrk", photo.string()}, {.environment = env, .folder = root_});
    if (!kdrk.Started()) return Fail("kdrk did not start again");
    if (FindMainWindow(photo)) CheckPreview(photo, "kdrk_main_window_opengl.png");
    if (failures_.empty()) {
      const fs::path folder = fs::path(screenshot_).parent_path();
      const std::string gdi = (folder / "kdrk_main_window_preview.png").string();
      const std::string gl = (folder / "kdrk_main_window_opengl.png").string();
      std::string differing;
      ::OutputOf({"sh", "-c", "compare -metric AE -fuzz 2% \"$0\" \"$1\" null: 2>&1", gdi, gl}, differing);
      int count = -1;
      if (std::sscanf(differing.c_str(), "%d", &count) != 1 || count < 0 || count > kDifferingPixels) {
        Fail("the OpenGL preview differs from the GDI one in " + differing + " pixels");
      }
    }
    if (failures_.empty()) ShowClippedPixels();
    if (failures_.empty()) RotateLeft(photo);
    Close(kdrk);
  }

  // The colour of the preview at the share of its width along its middle row.
  QRgb PreviewAt(double share) {
    const QImage area = Grab(kPreviewArea);
    return area.pixel(static_cast<int>(area.width() * share), area.height() / 2);
  }

  // A menu of the bar dropped down by a click on its title, and an item of it clicked.
  void ChooseFromMenu(POINT title, POINT item, const char* name) {
    const RECT below{90, 30, 330, 230};
    const QImage closed = Grab(below);
    kp::ui::qt_host::FakeMouse(POINT{client_.x + title.x, client_.y + title.y}, 1, true);
    kp::ui::qt_host::FakeMouse(POINT{client_.x + title.x, client_.y + title.y}, 1, false);
    if (!WaitFor(kPatience, [&] { return Grab(below) != closed; })) return Fail(std::string("the ") + name + " menu did not drop down");
    kp::ui::qt_host::FakeMouse(POINT{client_.x + item.x, client_.y + item.y}, 1, true);
    kp::ui::qt_host::FakeMouse(POINT{client_.x + item.x, client_.y + item.y}, 1, false);
  }

  // The View menu's "Show clipped pixels": the picture's middle, where channels are clipped,
  // shows a pure signal colour of the clipped channels, its dark left end loses its colour, and
  // choosing the item again gives the picture back.
  void ShowClippedPixels() {
    const auto grey = [](QRgb pixel) {
      return std::abs(qRed(pixel) - qGreen(pixel)) < 8 && std::abs(qGreen(pixel) - qBlue(pixel)) < 8;
    };
    const auto signal = [](QRgb pixel) {
      const auto full_or_none = [](int channel) { return channel < 8 || channel > 247; };
      return full_or_none(qRed(pixel)) && full_or_none(qGreen(pixel)) && full_or_none(qBlue(pixel)) &&
             qRed(pixel) + qGreen(pixel) + qBlue(pixel) > 200;
    };
    const QRgb before = PreviewAt(0.5);
    if (signal(before) || grey(PreviewAt(0.1))) return Fail("the picture looks clipped before its clipped pixels are shown");
    const POINT view{105, 12}, clipped{150, 162};
    ChooseFromMenu(view, clipped, "View");
    if (!WaitFor(kPatience, [&] { return signal(PreviewAt(0.5)) && grey(PreviewAt(0.1)); })) {
      return Fail("the clipped pixels were not shown: the middle is " + QColor(PreviewAt(0.5)).name().toStdString());
    }
    Grab(kPreviewArea).save(QString::fromStdString(fs::path(screenshot_).replace_filename("kdrk_main_window_clipped.png").string()));
    ChooseFromMenu(view, clipped, "View");
    if (!WaitFor(kPatience, [&] { return PreviewAt(0.5) == before; })) Fail("choosing it again did not show the picture");
  }

  // The Image menu's first item turns the picture a quarter: the preview shows it upright in
  // the proportions turned.
  void RotateLeft(const fs::path& photo) {
    ChooseFromMenu(POINT{158, 12}, POINT{190, 47}, "Image");
    if (!failures_.empty()) return;
    CheckPreview(photo, "kdrk_main_window_rotated.png", true);
    if (!failures_.empty()) return;
    // Turned anticlockwise, the picture's bright right end is on top and its dark left end at
    // the bottom.
    const QImage area = Grab(kPreviewArea);
    const auto brightness = [&](double share) {
      const QRgb pixel = area.pixel(area.width() / 2, static_cast<int>(area.height() * share));
      return qRed(pixel) + qGreen(pixel) + qBlue(pixel);
    };
    if (brightness(0.1) < brightness(0.9) + 60) Fail("the picture was not turned anticlockwise");
  }

  AreaColours FilmStripColours() {
    const std::string png = (root_ / "grab.png").string();
    kp::ui::qt_host::GrabScreenPng(png);
    const QImage image(QString::fromStdString(png));
    AreaColours colours;
    for (int y = kFilmStripArea.top; y < kFilmStripArea.bottom; ++y) {
      for (int x = kFilmStripArea.left; x < kFilmStripArea.right; ++x) {
        const QRgb pixel = image.pixel(client_.x + x, client_.y + y);
        if (IsThumbnailPixel(pixel)) ++colours.thumbnail;
        if (qBlue(pixel) - qRed(pixel) > 60 && qBlue(pixel) - qGreen(pixel) > 30) ++colours.selection;
      }
    }
    return colours;
  }

  // The photos handed over are the film strip's thumbnails, in their order, the first one
  // selected: the first selection comes after the window shows, the thumbnails from the media
  // layer after that. The wide photo's comes first, the turned one's stands upright below it.
  void CheckFilmStrip() {
    AreaColours colours;
    std::vector<Thumbnail> found;
    if (!WaitFor(kPatience, [&] {
          colours = FilmStripColours();
          found = Thumbnails();
          return colours.thumbnail > 5000 && colours.selection > 100 && found.size() == 2;
        })) {
      return Fail("the film strip does not show two thumbnails, the first selected: " + std::to_string(found.size()) +
                  " thumbnails, " + std::to_string(colours.thumbnail) + " thumbnail and " +
                  std::to_string(colours.selection) + " selected pixels");
    }
    const int wide = found[0].right - found[0].left, tall = found[1].bottom - found[1].top;
    if (wide < 100 || tall < 60 || found[1].right - found[1].left >= tall) {
      Fail("the thumbnails are not the wide photo then the upright one: " + std::to_string(wide) + " wide, then " +
           std::to_string(found[1].right - found[1].left) + " by " + std::to_string(tall));
    }
    thumbnails_ = found;
  }

  // The film strip's thumbnails from the top: runs of their magenta down the strip's middle no
  // taller than a cell (the preview's picture, where the pane is hidden, is taller), each
  // measured across its middle row.
  std::vector<Thumbnail> Thumbnails() {
    const QImage area = Grab(kFilmStripArea);
    const int middle = area.width() / 2;
    std::vector<Thumbnail> found;
    for (int y = 0; y < area.height(); ++y) {
      if (!IsThumbnailPixel(area.pixel(middle, y))) continue;
      if (found.empty() || found.back().bottom != y - 1) found.push_back(Thumbnail{-1, y, -1, y});
      found.back().bottom = y;
    }
    std::erase_if(found, [](const Thumbnail& t) { return t.bottom - t.top < 20 || t.bottom - t.top > 93; });
    for (Thumbnail& t : found) {
      const int row = (t.top + t.bottom) / 2;
      for (int x = 0; x < area.width(); ++x) {
        if (!IsThumbnailPixel(area.pixel(x, row))) continue;
        if (t.left < 0) t.left = x;
        t.right = x;
      }
      t.left += kFilmStripArea.left, t.right += kFilmStripArea.left;
      t.top += kFilmStripArea.top, t.bottom += kFilmStripArea.top;
    }
    return found;
  }

  // The picture in the preview once it stopped changing (the quarter-scale preview comes first,
  // the full one after it): the rows and columns of its non-black run.
  void CheckPreview(const fs::path& photo, const char* picture_name, bool turned_by_hand = false) {
    const auto isPicture = [](QRgb pixel) {
      const int r = qRed(pixel), g = qGreen(pixel), b = qBlue(pixel);
      const bool frame_grey = std::abs(r - g) < 6 && std::abs(g - b) < 6 && r < 140;
      return r + g + b > 30 && !frame_grey;
    };
    const QImage area = window_program::SettledRegion(
        kPatience, std::chrono::milliseconds(1500), [&] { return Grab(kPreviewArea); },
        [&](const QImage& image) { return isPicture(image.pixel(image.width() / 2, image.height() / 2)); });
    if (area.isNull()) return Fail("the preview shows no picture");
    area.save(QString::fromStdString(fs::path(screenshot_).replace_filename(picture_name).string()));
    // The picture's extent along the middle column and along a row near its bright bottom.
    int top = -1, bottom = -1;
    for (int y = 0; y < area.height(); ++y) {
      if (!isPicture(area.pixel(area.width() / 2, y))) continue;
      if (top < 0) top = y;
      bottom = y;
    }
    const int row = bottom - 5;
    int left = -1, right = -1;
    for (int x = 0; row > 0 && x < area.width(); ++x) {
      if (!isPicture(area.pixel(x, row))) continue;
      if (left < 0) left = x;
      right = x;
    }
    const double width = right - left + 1, height = bottom - top + 1;
    double exif_width = std::stod(Output({"exiftool", "-s3", "-ImageWidth", photo.string()}));
    double exif_height = std::stod(Output({"exiftool", "-s3", "-ImageHeight", photo.string()}));
    // Orientations 5 to 8 turn the picture a quarter.
    const bool upright_turned = std::stoi(Output({"exiftool", "-s3", "-n", "-Orientation", photo.string()})) >= 5;
    if (upright_turned != turned_by_hand) std::swap(exif_width, exif_height);
    if (std::abs(width / height - exif_width / exif_height) > 0.02) {
      return Fail("the preview's picture is " + std::to_string(width) + " by " + std::to_string(height) +
                  ", not in the photo's proportions " + std::to_string(exif_width) + " by " + std::to_string(exif_height));
    }
    if (picture_name != std::string("kdrk_main_window_preview.png")) return;  // the colours once
    const fs::path render = root_ / "render.png";
    Output({"dcraw_emu", "-w", "-T", "-Z", (root_ / "render.tiff").string(), photo.string()});
    Output({"convert", (root_ / "render.tiff").string(), render.string()});
    const QImage reference(QString::fromStdString(render.string()));
    if (reference.isNull()) return Fail("dcraw_emu gave no render of the photo");
    // Along the diagonal both pictures rise in brightness, with green the weakest channel.
    int last_ours = -1, last_theirs = -1;
    for (const double at : {0.25, 0.5, 0.75}) {
      const QRgb ours = area.pixel(left + static_cast<int>(at * width), top + static_cast<int>(at * height));
      const QRgb theirs = reference.pixel(static_cast<int>(at * reference.width()), static_cast<int>(at * reference.height()));
      const int sum_ours = qRed(ours) + qGreen(ours) + qBlue(ours), sum_theirs = qRed(theirs) + qGreen(theirs) + qBlue(theirs);
      const bool green_weakest = qGreen(ours) < qRed(ours) && qGreen(ours) < qBlue(ours) && qGreen(theirs) < qRed(theirs) &&
                                 qGreen(theirs) < qBlue(theirs);
      if (!green_weakest || sum_ours <= last_ours || sum_theirs <= last_theirs) {
        return Fail("at " + std::to_string(at) + " of the diagonal the preview shows " + QColor(ours).name().toStdString() +
                    " where dcraw_emu renders " + QColor(theirs).name().toStdString());
      }
      last_ours = sum_ours;
      last_theirs = sum_theirs;
    }
  }

  // A click on the film strip's second thumbnail opens it: the title names it and the preview
  // shows it upright.
  void OpenTheSecondPhoto(const fs::path& turned) {
    const POINT centre = thumbnails_[1].Centre();
    const POINT line{client_.x + centre.x, client_.y + centre.y};
    kp::ui::qt_host::FakeMouse(line, 1, true);
    kp::ui::qt_host::FakeMouse(line, 1, false);
    const std::string title = std::string(kTitle) + " - " + turned.string();
    if (!WaitFor(kPatience, [&] { return !window_program::WindowWithTitle(title.c_str()).empty(); })) {
      return Fail("a click on the second line did not open it: no window titled " + title);
    }
    CheckPreview(turned, "kdrk_main_window_turned.png");
  }

  // The Queue button queues the open photo; the Queue menu's "Run the queue" develops it into
  // a JPEG beside it, of the photo's size turned upright, as ImageMagick reads it.
  void DevelopThroughTheQueue(const fs::path& turned) {
    const POINT button{client_.x + 775, client_.y + 560 + kRebar};
    kp::ui::qt_host::FakeMouse(button, 1, true);
    kp::ui::qt_host::FakeMouse(button, 1, false);
    const RECT below{180, 20, 420, 200};
    const QImage closed = Grab(below);
    const POINT queue{client_.x + 197, client_.y + 12};
    kp::ui::qt_host::FakeMouse(queue, 1, true);
    kp::ui::qt_host::FakeMouse(queue, 1, false);
    if (!WaitFor(kPatience, [&] { return Grab(below) != closed; })) return Fail("the Queue menu did not drop down");
    const std::string open = (root_ / "queue.png").string();
    kp::ui::qt_host::GrabScreenPng(open);
    fs::copy_file(open, fs::path(screenshot_).replace_filename("kdrk_main_window_queue.png"),
                  fs::copy_options::overwrite_existing);
    const POINT run{client_.x + 248, client_.y + 131};  // "Run the queue", the menu's last item
    kp::ui::qt_host::FakeMouse(run, 1, true);
    kp::ui::qt_host::FakeMouse(run, 1, false);
    const fs::path developed = fs::path(turned).replace_extension(".jpg");
    std::string seen;
    // The file is whole once ImageMagick reads its size.
    if (!WaitFor(kPatience, [&] {
          seen = fs::exists(developed) ? Output({"identify", "-format", "%m %w %h", developed.string()}) : "";
          return !seen.empty() && seen.find("JPEG") == 0;
        })) {
      return Fail("running the queue wrote no JPEG " + developed.string());
    }
    if (seen != "JPEG 400 600") Fail("the developed file is " + seen + ", not the photo upright at 400 by 600");
  }

  void SaveScreen(const char* name) {
    const std::string png = (root_ / "shot.png").string();
    kp::ui::qt_host::GrabScreenPng(png);
    fs::copy_file(png, fs::path(screenshot_).replace_filename(name), fs::copy_options::overwrite_existing);
  }

  // The band of the film strip across a thumbnail's top, where its develop marks go.
  QImage MarkBand(const Thumbnail& thumbnail) {
    return Grab(RECT{kFilmStripArea.left, thumbnail.top - 2, kFilmStripArea.right, thumbnail.top + 18});
  }

  // Shift+Up in the film strip selects both photos and opens neither; a right click on a
  // selected thumbnail shows the strip's menu for the selection, whose "Develop" queues both.
  // The queue runs (the step before started it): both photos are developed into JPEGs beside
  // them, and the thumbnails show their marks.
  void DevelopTheSelection(const fs::path& photo, const fs::path& turned) {
    // The pointer goes over the preview: a thumbnail under it shows its hover, not its selection.
    kp::ui::qt_host::FakeMouse(POINT{client_.x + 400, client_.y + 300}, 0, false);
    // The first cell's edges around its wide thumbnail show whether it is selected.
    const Thumbnail& first = thumbnails_[0];
    const RECT cell{first.left - 4, first.top - 6, first.right + 4, first.bottom + 6};
    const auto selected_pixels = [&] {
      const QImage area = Grab(cell);
      int count = 0;
      for (int y = 0; y < area.height(); ++y) {
        for (int x = 0; x < area.width(); ++x) {
          const QRgb pixel = area.pixel(x, y);
          count += qBlue(pixel) - qRed(pixel) > 60 && qBlue(pixel) - qGreen(pixel) > 30;
        }
      }
      return count;
    };
    const int before = selected_pixels();
    kp::ui::qt_host::FakeKey(0xFF52, 0xFFE1);  // Shift+Up
    int after = 0;
    if (!WaitFor(kPatience, [&] { return (after = selected_pixels()) > before + 100; })) {
      return Fail("Shift+Up did not select the first photo beside the second: " + std::to_string(before) + " then " +
                  std::to_string(after) + " selected pixels around it");
    }
    SaveScreen("kdrk_main_window_selection.png");
    const std::string title = std::string(kTitle) + " - " + turned.string();
    if (window_program::WindowWithTitle(title.c_str()).empty()) return Fail("selecting both opened another photo");
    const QImage first_before = MarkBand(thumbnails_[0]);
    // The turned photo was developed once already: its second JPEG takes a number, or the first
    // one is written again.
    const fs::path turned_jpeg = fs::path(turned).replace_extension(".jpg");
    const fs::path numbered = turned.parent_path() / (turned.stem().string() + " (1).jpg");
    const auto turned_written = fs::last_write_time(turned_jpeg);
    const POINT centre = thumbnails_[0].Centre();
    const RECT below{centre.x, centre.y, centre.x + 200, centre.y + 200};
    const QImage closed = Grab(below);
    const POINT at{client_.x + centre.x, client_.y + centre.y};
    kp::ui::qt_host::FakeMouse(at, 3, true);
    kp::ui::qt_host::FakeMouse(at, 3, false);
    if (!WaitFor(kPatience, [&] { return Grab(below) != closed; })) return Fail("the film strip's menu did not show");
    SaveScreen("kdrk_main_window_strip_menu.png");
    const POINT develop{at.x + 40, at.y + 11};  // "Develop", the menu's first entry
    kp::ui::qt_host::FakeMouse(develop, 1, true);
    kp::ui::qt_host::FakeMouse(develop, 1, false);
    const fs::path developed = fs::path(photo).replace_extension(".jpg");
    std::string seen;
    if (!WaitFor(kPatience, [&] {
          seen = fs::exists(developed) ? Output({"identify", "-format", "%m %w %h", developed.string()}) : "";
          return seen.find("JPEG") == 0;
        })) {
      return Fail("developing the selection wrote no JPEG " + developed.string());
    }
    if (seen != "JPEG 600 400") Fail("the selection's wide photo developed to " + seen + ", not 600 by 400");
    const auto turned_again = [&] { return fs::exists(numbered) || fs::last_write_time(turned_jpeg) != turned_written; };
    if (!WaitFor(kPatience, turned_again)) {
      Fail("developing the selection did not develop the turned photo again");
    }
    // The wide photo's thumbnail had no mark; the turned one's shows its develop done as before.
    if (!WaitFor(kPatience, [&] { return MarkBand(thumbnails_[0]) != first_before; })) {
      Fail("the wide photo's thumbnail does not show its develop mark");
    }
    SaveScreen("kdrk_main_window_developed.png");
  }

  QImage Grab(const RECT& area) {
    const std::string png = (root_ / "grab.png").string();
    kp::ui::qt_host::GrabScreenPng(png);
    return QImage(QString::fromStdString(png))
        .copy(client_.x + area.left, client_.y + area.top, area.right - area.left, area.bottom - area.top);
  }

  // "View" is the menu bar's third item; its menu drops below it over the preview's corner.
  void OpenTheViewMenu() {
    const RECT below{90, 30, 330, 230};
    const QImage closed = Grab(below);
    const POINT view{client_.x + 105, client_.y + 12};
    kp::ui::qt_host::FakeMouse(view, 1, true);
    kp::ui::qt_host::FakeMouse(view, 1, false);
    if (!WaitFor(kPatience, [&] { return Grab(below) != closed; })) return Fail("the View menu did not drop down");
    const std::string open = (root_ / "menu.png").string();
    kp::ui::qt_host::GrabScreenPng(open);
    fs::copy_file(open, fs::path(screenshot_).replace_filename("kdrk_main_window_menu.png"),
                  fs::copy_options::overwrite_existing);
    kp::ui::qt_host::FakeKey(0xFF1B);  // Escape
    if (!WaitFor(kPatience, [&] { return Grab(below) == closed; })) Fail("the View menu did not close on Escape");
  }

  // A press in the left edge strip hides the film strip (the preview takes its room), a second
  // press brings it back.
  void ToggleLeftPane() {
    const POINT strip{client_.x + 3, client_.y + height_ / 2};
    const auto click = [strip] {
      kp::ui::qt_host::FakeMouse(strip, 1, true);
      kp::ui::qt_host::FakeMouse(strip, 1, false);
    };
    click();
    if (!WaitFor(kPatience, [&] { return Thumbnails().empty(); })) return Fail("the left pane did not hide");
    const std::string hidden = (root_ / "hidden.png").string();
    kp::ui::qt_host::GrabScreenPng(hidden);
    fs::copy_file(hidden, fs::path(screenshot_).replace_filename("kdrk_main_window_hidden.png"),
                  fs::copy_options::overwrite_existing);
    click();
    if (!WaitFor(kPatience, [&] { return Thumbnails().size() == 2; })) Fail("the left pane did not come back");
  }

  // F8, the left pane's hot key in the converter's context, hides and shows it.
  void ToggleLeftPaneByKey() {
    kp::ui::qt_host::FakeKey(0xFFC5);
    if (!WaitFor(kPatience, [&] { return Thumbnails().empty(); })) return Fail("F8 did not hide the left pane");
    kp::ui::qt_host::FakeKey(0xFFC5);
    if (!WaitFor(kPatience, [&] { return Thumbnails().size() == 2; })) Fail("F8 did not bring the left pane back");
  }

  // A middle click in the preview (xdotool's button 2) hides both panes: the film strip's
  // thumbnails go and the side panel's place changes; a second one brings both back.
  void ToggleBothPanesByMiddleClick() {
    const QImage side = Grab(kSidePanelArea);
    const auto middle_click = [&] {
      Output({"xdotool", "mousemove", std::to_string(client_.x + (kPreviewArea.left + kPreviewArea.right) / 2),
              std::to_string(client_.y + (kPreviewArea.top + kPreviewArea.bottom) / 2), "click", "2"});
    };
    middle_click();
    if (!WaitFor(kPatience, [&] { return Thumbnails().empty() && Grab(kSidePanelArea) != side; })) {
      return Fail("a middle click in the preview did not hide both panes");
    }
    SaveScreen("kdrk_main_window_no_panes.png");
    middle_click();
    if (!WaitFor(kPatience, [&] { return Thumbnails().size() == 2 && Grab(kSidePanelArea) == side; })) {
      Fail("a second middle click did not bring both panes back");
    }
  }

  const std::string screenshot_;
  fs::path root_;
  std::vector<std::string> failures_;
  POINT client_{};
  int height_ = 0;
  std::vector<Thumbnail> thumbnails_;
};

int Run(const std::string& screenshot) {
  const kp::ui::qt_host::Scope host;
  return MainWindowRun(screenshot).Run();
}

}  // namespace

// The main application's "OpenGlSupport" on in the registry of this process's user folders.
int WriteOpenGlChoice() {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\KELVO\\Kelvo Lumiva 13\\Preferences\\General", 0, nullptr, 0,
                      KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS) {
    return 1;
  }
  const DWORD on = 1;
  const LSTATUS status = RegSetValueExW(key, L"OpenGlSupport", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&on), sizeof on);
  RegCloseKey(key);
  return status == ERROR_SUCCESS ? 0 : 1;
}

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == kOpenGlSwitch) return WriteOpenGlChoice();
  return RunScreenshotProgram(argc, argv, "kdrk_main_window", Run);
}
