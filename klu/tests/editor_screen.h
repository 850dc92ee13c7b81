// SPDX-License-Identifier: GPL-3.0-or-later
// What the real-window programs that drive the running editor through the X server share: the
// camera photo they open (scikit-image's coffee picture made a JPEG with EXIF by ImageMagick and
// exiftool, with djpeg's pixels beside it), the photo's box on a screenshot found by the view's
// background around it, the screen's photo compared with djpeg's pixels, and xdotool's wheel
// turns, keys and window searches.
#pragma once

#include <QImage>
#include <QString>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "klu/browser/communication_window.h"
#include "klu/tests/child_program.h"
#include "klu/tests/program_folder.h"
#include "klu/tests/screen_area.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/user.h"

namespace editor_screen {

constexpr auto kPatience = std::chrono::seconds(60);
constexpr int kPhotoWidth = 600, kPhotoHeight = 400;

inline bool RunTool(const std::vector<std::string>& argv, const std::filesystem::path& folder) {
  return window_program::Child(argv, {.folder = folder}).ExitCodeWithin(std::chrono::seconds(60)) == 0;
}

// The camera photo "<name>.jpg" in the folder, of the coffee picture at its own size or scaled by
// ImageMagick to `size` ("6000x4000!"), quality 92, with a maker, a model and a date written by
// exiftool; at its own size djpeg's pixels of it beside it as "<name>.ppm".
inline bool MakeCameraPhoto(const std::filesystem::path& folder, const std::string& name,
                            const std::string& size = "") {
  const std::string jpeg = name + ".jpg";
  std::vector<std::string> convert{"convert", "/usr/lib/python3/dist-packages/skimage/data/coffee.png"};
  if (!size.empty()) convert.insert(convert.end(), {"-resize", size});
  convert.insert(convert.end(), {"-quality", "92", jpeg});
  return RunTool(convert, folder) &&
         RunTool({"exiftool", "-q", "-overwrite_original", "-Make=Kelvo", "-Model=Test camera",
                  "-DateTimeOriginal=2026:12:29 08:00:00", jpeg},
                 folder) &&
         (!size.empty() || RunTool({"djpeg", "-pnm", "-outfile", name + ".ppm", jpeg}, folder));
}

// The photo's box on a screenshot: the run of the screen's middle row and the run of its middle
// column through the middle pixel that differ from the view's background (three background
// pixels in a row end a run, so a grey pixel of the photo does not).
struct Box {
  int left = -1, top = -1, right = -1, bottom = -1;
  int Width() const { return right - left + 1; }
  int Height() const { return bottom - top + 1; }
  bool operator==(const Box&) const = default;
};

// The run through `from` along one axis of the positions that answer `inside`: its first and
// last position (three outside in a row end it).
template <typename Inside>
std::pair<int, int> Run(int from, int limit, Inside inside) {
  auto end = [&](int step) {
    int last = from, gap = 0;
    for (int i = from; i >= 0 && i < limit && gap < 3; i += step) {
      if (inside(i)) {
        last = i;
        gap = 0;
      } else {
        ++gap;
      }
    }
    return last;
  };
  return {end(-1), end(1)};
}

inline Box PhotoBox(const QImage& screen, QRgb background) {
  const int cx = screen.width() / 2, cy = screen.height() / 2;
  const auto [left, right] = Run(cx, screen.width(), [&](int x) { return screen.pixel(x, cy) != background; });
  const auto [top, bottom] = Run(cy, screen.height(), [&](int y) { return screen.pixel(cx, y) != background; });
  return Box{left, top, right, bottom};
}

// The screen's photo against djpeg's pixels of the file: the largest difference of a channel
// over the photo's box.
inline int LargestDifference(const QImage& screen, const Box& box, const QImage& decoded) {
  int largest = 0;
  for (int y = 0; y < decoded.height(); ++y) {
    for (int x = 0; x < decoded.width(); ++x) {
      const QRgb a = screen.pixel(box.left + x, box.top + y), b = decoded.pixel(x, y);
      largest = std::max({largest, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                          std::abs(qBlue(a) - qBlue(b))});
    }
  }
  return largest;
}

// xdotool's pointer move to the point and a wheel turn with the keys held (button 4 up, 5 down).
inline bool Wheel(POINT at, const char* keys, int button, const std::filesystem::path& folder) {
  return RunTool({"xdotool", "mousemove", std::to_string(at.x), std::to_string(at.y), "keydown", keys, "click",
                  std::to_string(button), "keyup", keys},
                 folder);
}

// xdotool's right click at the point, and the context menu seen opening below and right of it
// on the screenshot.
inline bool OpensContextMenu(POINT at, const std::string& shot, const std::filesystem::path& folder) {
  const RECT menu{at.x + 10, at.y + 10, at.x + 60, at.y + 30};
  const QImage before = screen_area::Now(shot, menu);
  return RunTool({"xdotool", "mousemove", std::to_string(at.x), std::to_string(at.y), "click", "3"}, folder) &&
         screen_area::Changes(shot, menu, before, kPatience);
}

// xdotool presses the keys (each a combination such as "ctrl+n").
inline bool Keys(const std::vector<std::string>& keys, const std::filesystem::path& folder) {
  std::vector<std::string> argv{"xdotool", "key"};
  argv.insert(argv.end(), keys.begin(), keys.end());
  return RunTool(argv, folder);
}

// Does the act (a key, a click) and waits until the screen has answered it: it changed and
// stands again. On a busy machine a key or a click sent before the answer to the one before
// lands on what was there before. False when the act failed or nothing changed in half a minute.
inline bool Answered(const std::function<bool()>& act, const std::filesystem::path& folder) {
  const std::string shot = (folder / "keys.png").string();
  const QImage before = screen_area::Now(shot, screen_area::kWholeScreen);
  return act() && screen_area::Changes(shot, screen_area::kWholeScreen, before, std::chrono::seconds(30));
}

// Presses the keys, and again every five seconds while what they open has not shown: on a busy
// machine a key that reaches a window before it is ready for it is lost. False when the keys
// could not be sent or nothing showed within kPatience.
inline bool KeysUntil(const std::vector<std::string>& keys, const std::function<bool()>& shown,
                      const std::filesystem::path& folder) {
  constexpr auto kEvery = std::chrono::seconds(5);
  for (std::chrono::seconds waited{0}; waited < kPatience; waited += kEvery) {
    if (!Keys(keys, folder)) return false;
    if (window_program::WaitFor(kEvery, shown)) return true;
  }
  return false;
}

// Presses each key in turn, each once the screen has answered the one before.
inline bool KeysEachAnswered(const std::vector<std::string>& keys, const std::filesystem::path& folder) {
  return std::all_of(keys.begin(), keys.end(),
                     [&](const std::string& key) { return Answered([&] { return Keys({key}, folder); }, folder); });
}

// Types the text (letters, digits and spaces) key by key, each once the screen has answered
// the one before.
inline bool TypeEachAnswered(const std::string& text, const std::filesystem::path& folder) {
  std::vector<std::string> keys;
  for (const char c : text) keys.push_back(c == ' ' ? "space" : std::string(1, c));
  return KeysEachAnswered(keys, folder);
}

// xdotool's click of the button at the point, once the screen has answered it.
inline bool ClickAnswered(POINT at, int button, const std::filesystem::path& folder) {
  return Answered(
      [&] {
        return RunTool({"xdotool", "mousemove", std::to_string(at.x), std::to_string(at.y), "click", std::to_string(button)},
                       folder);
      },
      folder);
}

// Whether a window whose whole title is the text is shown (xdotool finds one).
inline bool WindowShown(const std::string& title, const std::filesystem::path& folder) {
  return RunTool({"xdotool", "search", "--onlyvisible", "--name", "^" + title + "$"}, folder);
}

// Whether the window that has the keyboard is the one of that exact title. Keys meant for a
// window just opened wait for this: on a busy machine a window shows before it takes the keys.
inline bool WindowActive(const std::string& title, const std::filesystem::path& folder) {
  return RunTool({"sh", "-c", "xdotool getactivewindow getwindowname | grep -qxF -- \"$0\"", title}, folder);
}

// The value exiftool reads for the tag (such as "XMP-dc:Title") from the file, without its line end.
inline std::string ExifTag(const std::filesystem::path& file, const std::string& tag) {
  std::string value = window_program::CommandOutput({"exiftool", "-s3", "-" + tag, file.string()});
  while (!value.empty() && (value.back() == '\n' || value.back() == '\r')) value.pop_back();
  return value;
}

// The whole screen photographed into the PNG (its folder made); a failure is noted.
inline void Photograph(const std::string& png, std::vector<std::string>& failures) {
  std::error_code ignored;
  std::filesystem::create_directories(std::filesystem::path(png).parent_path(), ignored);
  if (!kp::ui::qt_host::GrabScreenPng(png)) failures.push_back("the screen could not be photographed into " + png);
}

// Whether the window that has the keyboard has a title that starts with the text.
inline bool ActiveTitleStarts(const std::string& start, const std::filesystem::path& folder) {
  return RunTool({"sh", "-c", "xdotool getactivewindow getwindowname | grep -q -- \"^$0\"", start}, folder);
}

// Whether ImageMagick finds no pixel that differs between the two pictures.
inline bool SamePixels(const std::filesystem::path& a, const std::filesystem::path& b,
                       const std::filesystem::path& folder) {
  window_program::Child compare({"compare", "-metric", "AE", a.string(), b.string(), "null:"}, {.folder = folder});
  return compare.ExitCodeWithin(std::chrono::seconds(60)) == 0;
}

// Notes the title of the window that has the keyboard (the editor's frame) before Save As.
inline bool NoteFrameTitle(const std::filesystem::path& folder) {
  return RunTool({"sh", "-c", "xdotool getactivewindow getwindowname > \"$0\"", (folder / "frame-title.txt").string()},
                 folder);
}

// Once the save dialog has gone, Save As shows the filter dialog's Format page (a window that is
// neither the save dialog nor the frame noted before): Return takes the format it shows, by its
// default button.
inline bool TakeShownFormat(const std::filesystem::path& folder) {
  const auto formatPage = [&] {
    return RunTool({"sh", "-c",
                    "n=$(xdotool getactivewindow getwindowname) && [ -n \"$n\" ] && [ \"$n\" != 'Save As' ] && "
                    "[ \"$n\" != \"$(cat \"$0\")\" ]",
                    (folder / "frame-title.txt").string()},
                   folder);
  };
  return window_program::WaitFor(kPatience, formatPage) && Keys({"Return"}, folder);
}

// Save As through the running editor's file dialog (Ctrl+Shift+S) under the path, then Return on
// the Format page it shows: empty once the dialogs have gone and `written` holds, else what went
// wrong.
inline std::string SaveAs(const std::filesystem::path& png, const std::filesystem::path& folder,
                          const std::function<bool()>& written) {
  const auto shown = [&] { return WindowShown("Save As", folder); };
  if (!NoteFrameTitle(folder) || !Keys({"ctrl+shift+s"}, folder) ||
      !window_program::WaitFor(kPatience, [&] { return WindowActive("Save As", folder); })) {
    return "Ctrl+Shift+S did not open the save dialog for " + png.string();
  }
  if (!RunTool({"xdotool", "type", "--delay", "10", png.string()}, folder) || !Keys({"Return"}, folder)) {
    return "xdotool did not type the name " + png.string();
  }
  if (!TakeShownFormat(folder)) return "Save As showed no Format page to take for " + png.string();
  if (!window_program::WaitFor(kPatience, [&] { return !shown() && written(); })) {
    return "Save As did not write " + png.string();
  }
  return {};
}

// Save As as above; true once the written file holds the pixels of `expected`.
inline bool SaveAsEquals(const std::filesystem::path& png, const std::filesystem::path& expected,
                         const std::filesystem::path& folder) {
  return SaveAs(png, folder, [&] { return SamePixels(png, expected, folder); }).empty();
}

// Waits until the photo's box on the screen answers the test and stands; answers the box.
inline bool BoxBecomes(const std::string& png, QRgb background, const std::function<bool(const Box&)>& ok,
                       Box& box) {
  Box last;
  return window_program::WaitFor(kPatience, [&] {
    kp::ui::qt_host::GrabScreenPng(png);
    const Box now = PhotoBox(QImage(QString::fromStdString(png)), background);
    const bool stands = ok(now) && now == last;
    last = now;
    box = now;
    return stands;
  });
}

inline std::string BoxText(const Box& box) {
  return std::to_string(box.Width()) + " x " + std::to_string(box.Height()) + " at " + std::to_string(box.left) +
         "," + std::to_string(box.top);
}

// A screenshot, a part of one, and a file beside it.
inline QImage Grab(const std::string& png) {
  kp::ui::qt_host::GrabScreenPng(png);
  return QImage(QString::fromStdString(png));
}

inline QImage Area(const QImage& screen, const RECT& area) {
  return screen.copy(area.left, area.top, area.right - area.left, area.bottom - area.top);
}

inline std::string Sibling(const std::string& screenshot, const std::string& name) {
  return std::filesystem::path(screenshot).replace_filename(name).string();
}

// The view's client area on a screenshot with the photo inside it: the run of background pixels
// on the row just above the photo and on the column just left of it.
inline RECT ViewArea(const QImage& screen, const Box& photo, QRgb background) {
  const int y = photo.top - 4, x = photo.left - 4;
  const auto [left, right] = Run(photo.left - 4, screen.width(), [&](int i) { return screen.pixel(i, y) == background; });
  const auto [top, bottom] = Run(photo.top - 4, screen.height(), [&](int i) { return screen.pixel(x, i) == background; });
  return RECT{left, top, right + 1, bottom + 1};
}

// The photo drawn at 100 %: the view's background beside it and the photo's box; a failure is
// added otherwise.
inline bool PhotoShownAt100(const std::string& shot, QRgb* background, Box* photo, std::vector<std::string>& failures) {
  if (!screen_area::Drawn(shot, screen_area::kWholeScreen, 64, kPatience)) {
    failures.push_back("the photo was not drawn");
    return false;
  }
  const QImage first(QString::fromStdString(shot));
  *background = first.pixel(first.width() - 60, first.height() * 3 / 4 + 40);
  const auto at100 = [](const Box& b) { return b.Width() == kPhotoWidth && b.Height() == kPhotoHeight; };
  if (!BoxBecomes(shot, *background, at100, *photo)) {
    failures.push_back("the photo is not shown at 100 %: its box is " + BoxText(*photo));
    return false;
  }
  return true;
}

// ImageMagick's command that lays the picture, warped by the perspective that takes its pixel
// corners to the layer's corners (x, y of corners 0 to 3, pixel centres at .5), over the base
// picture of the given size and writes the result: the layer as an applied paste makes it.
inline std::vector<std::string> PerspectiveCompositeCommand(const std::string& base, const std::string& picture,
                                                            int pictureWidth, int pictureHeight,
                                                            const double corners[4][2], int baseWidth, int baseHeight,
                                                            const std::string& out) {
  const double source[4][2] = {{0.5, 0.5}, {pictureWidth - 0.5, 0.5}, {pictureWidth - 0.5, pictureHeight - 0.5},
                               {0.5, pictureHeight - 0.5}};
  std::string points;
  for (int i = 0; i < 4; ++i) {
    points += std::to_string(source[i][0]) + "," + std::to_string(source[i][1]) + " " +
              std::to_string(corners[i][0] + 0.5) + "," + std::to_string(corners[i][1] + 0.5) + " ";
  }
  const std::string viewport = std::to_string(baseWidth) + "x" + std::to_string(baseHeight) + "+0+0";
  return {"convert", base, "(", picture, "-alpha", "set", "-virtual-pixel", "transparent", "-define",
          "distort:viewport=" + viewport, "-filter", "point", "-interpolate", "catrom", "-distort", "Perspective",
          points, ")", "-composite", out};
}

// A left drag on the screen with a stop half way. The steps are a pause apart, so that under
// load the program takes the press, each move and the release one by one instead of finding
// them queued together.
inline bool DragOnScreen(POINT a, POINT b, const std::filesystem::path& folder) {
  const std::string pause = "0.2";
  return RunTool({"xdotool", "mousemove", std::to_string(a.x), std::to_string(a.y), "sleep", pause, "mousedown", "1",
                  "sleep", pause, "mousemove", std::to_string((a.x + b.x) / 2), std::to_string((a.y + b.y) / 2),
                  "sleep", pause, "mousemove", std::to_string(b.x), std::to_string(b.y), "sleep", pause, "mouseup",
                  "1"},
                 folder);
}

// What a session on the photo keeps: the screenshot's path, the program's folder, the failures
// so far, the view's background and the photo's box; `step` names the working screenshot.
struct PhotoDesk {
  std::string screenshot;
  std::filesystem::path files;
  std::vector<std::string>& failures;
  std::string step;
  QRgb background = 0;
  Box photo;

  std::string Shot() const { return Sibling(screenshot, step); }
  bool Fail(std::string failure) const {
    failures.push_back(std::move(failure));
    return false;
  }
  POINT At(LONG x, LONG y) const { return POINT{photo.left + x, photo.top + y}; }
  bool Run(const std::vector<std::string>& argv) const { return RunTool(argv, files); }
  // A left drag between two photo points (DragOnScreen).
  bool Drag(POINT from, POINT to) const { return DragOnScreen(At(from.x, from.y), At(to.x, to.y), files); }
};

// Save As as above under the path; true once `written` holds, else the failure naming `what` is
// added.
inline bool SaveAsPng(const std::filesystem::path& png, const std::function<bool()>& written, const std::string& what,
                      const std::filesystem::path& folder, std::vector<std::string>& failures) {
  const std::string failure = SaveAs(png, folder, written);
  if (!failure.empty()) failures.push_back(failure + " (" + what + ")");
  return failure.empty();
}

// The running editor ("klu /e") on the camera photo "coffee.jpg" under a window manager, with
// user folders of its own (the scratch folder `folder`): the photo and what `more` makes
// beside it first, then `steps` once the program's communication window is there, then the
// program ended. The failures, each a sentence naming the program.
using EditorSteps = std::function<void(const std::filesystem::path& files, window_program::Child& editor,
                                       std::vector<std::string>& failures)>;
inline std::vector<std::string> RunEditorOnPhoto(const char* program, const std::string& folder,
                                                 const std::string& screenshot,
                                                 const std::function<bool(const std::filesystem::path&)>& more,
                                                 const EditorSteps& steps) {
  namespace fs = std::filesystem;
  const fs::path root = window_program::TakeOwnUserFolders(folder);
  if (root.empty()) return {"no scratch folder"};
  const fs::path files = root / "files";
  fs::create_directories(files);
  std::error_code ignored;  // a missing folder shows as a grab that fails
  fs::create_directories(fs::path(screenshot).parent_path(), ignored);
  if (!MakeCameraPhoto(files, "coffee") || (more && !more(files))) {
    return {"ImageMagick, exiftool or djpeg did not make the photos"};
  }
  std::vector<std::string> failures;
  window_program::Child manager({"openbox"}, {.folder = root});
  const kp::ui::qt_host::Scope desktop;
  {
    window_program::Child editor({(fs::path(KELVO_BIN_DIR) / "klu").string(), "/e", (files / "coffee.jpg").string()},
                                 {.folder = files});
    if (!window_program::WaitFor(std::chrono::seconds(120),
                                 [] { return FindWindowW(kCommWindowClass, nullptr) != nullptr; })) {
      failures.push_back("the program's communication window was not found");
    } else {
      steps(files, editor, failures);
    }
    if (!editor.Stop(std::chrono::seconds(10))) std::fprintf(stderr, "%s: the program did not end\n", program);
  }
  manager.Stop(std::chrono::seconds(10));
  fs::remove_all(root, ignored);
  return failures;
}

}  // namespace editor_screen
