// SPDX-License-Identifier: GPL-3.0-or-later
// The camera's focus points over the photo in the running editor, driven through the X server
// (xdotool): "klu /e" with the camera photo that carries the maker note of the corpus's Canon
// photo with 45 focus points (copied by exiftool), Ctrl+Shift+O shows the points, and the frame
// of the one in focus is drawn where its record places it. Each state is photographed. The
// program runs with user folders of its own.
#include <QImage>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "klu/tests/child_program.h"
#include "klu/tests/editor_screen.h"
#include "klu/tests/screen_area.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"
#include "tests/support/corpora.h"

namespace {

namespace fs = std::filesystem;
using namespace editor_screen;
using window_program::Child;

constexpr int kMinColours = 64;
// The point in focus (number 13 of the 3888 x 2592 record: 112 x 168 units, its centre 311 right
// of and 277 below the image's centre) on the 600 x 400 photo, in photo pixels, inclusive.
constexpr RECT kInFocus{339, 229, 356, 255};

// The maker note and the camera's make of the corpus photo, copied onto the camera photo (whose
// EXIF block exiftool wrote in the other byte order than the note's).
bool CarriesTheCanonNote(const fs::path& files) {
  const fs::path corpora = kelvo::test::CorporaDir();
  if (corpora.empty()) return false;
  const fs::path canon = corpora / "exiftool-images" / "Canon1DmkIII.jpg";
  return RunTool({"exiftool", "-q", "-overwrite_original", "-TagsFromFile", canon.string(), "-Make", "-Model",
                  "-MakerNotes", (files / "coffee.jpg").string()},
                 files);
}

bool ShowsTheFocusPoints(PhotoDesk& s, const std::string& screenshot) {
  if (!PhotoShownAt100(s.Shot(), &s.background, &s.photo, s.failures)) return false;
  PhotographScreen(screenshot, kMinColours, s.failures);
  const RECT photo{s.photo.left, s.photo.top, s.photo.left + kPhotoWidth, s.photo.top + kPhotoHeight};
  const QImage before = screen_area::Now(s.Shot(), photo);
  if (!Keys({"ctrl+shift+o"}, s.files)) return s.Fail("xdotool did not press Ctrl+Shift+O");
  if (!screen_area::Changes(s.Shot(), photo, before, kPatience)) return s.Fail("Ctrl+Shift+O drew no focus points");
  PhotographScreen(Sibling(screenshot, "editor_focus_points_shown.png"), kMinColours, s.failures);
  // The frame of the point in focus: every pixel of its top and left edges is drawn anew.
  const QImage after = screen_area::Of(s.Shot(), photo);
  int kept = 0;
  for (int x = kInFocus.left; x <= kInFocus.right; ++x) kept += after.pixel(x, kInFocus.top) == before.pixel(x, kInFocus.top);
  for (int y = kInFocus.top; y <= kInFocus.bottom; ++y) kept += after.pixel(kInFocus.left, y) == before.pixel(kInFocus.left, y);
  if (kept > 2) return s.Fail(std::to_string(kept) + " pixels of the in-focus point's frame were not drawn");
  // Ctrl+Shift+O again takes the points away.
  if (!Keys({"ctrl+shift+o"}, s.files) ||
      !screen_area::Stands(s.Shot(), photo, kPatience, [&](const QImage& now) { return now == before; })) {
    return s.Fail("Ctrl+Shift+O did not take the focus points away");
  }
  return true;
}

std::vector<std::string> Session(const std::string& screenshot) {
  const kelvo::test::CorporaVerdict verdict = kelvo::test::JudgeCorpora();
  if (verdict.fail) return {verdict.reason};
  if (!verdict.reason.empty()) {
    std::printf("editor_focus_points_window: skipped, %s\n", verdict.reason.c_str());
    return {};
  }
  return RunEditorOnPhoto("editor_focus_points_window", "kelvo-editor-focus-points", screenshot, CarriesTheCanonNote,
                          [&](const fs::path& files, Child&, std::vector<std::string>& failures) {
                            PhotoDesk s{screenshot, files, failures, "editor_focus_points_step.png"};
                            ShowsTheFocusPoints(s, screenshot);
                          });
}

int Main(const std::string& screenshot) {
  return window_program::ReportFailures("editor_focus_points_window", Session(screenshot));
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "editor_focus_points_window", Main); }
