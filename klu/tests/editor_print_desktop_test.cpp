// SPDX-License-Identifier: GPL-3.0-or-later
// Printing from the editor on a real desktop under a window manager: "klu /e" opens a portrait
// photo; through the X server (xdotool) Ctrl+P opens the photo print dialog, Alt+U picks the
// custom size, the width field gets 100 mm (the height follows the photo to 150 mm), the
// alignment stays centred, Alt+I turns the caption on, and Enter prints to the queue of a
// private print server. The PDF that arrives is read with Poppler's tools: one page of the
// queue's paper, the photo 100 x 150 mm in the middle of the sheet, the caption's text in the band below it. The
// dialog is photographed.
#include <gtest/gtest.h>

#include <QImage>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "klu/browser/communication_window.h"
#include "klu/tests/child_program.h"
#include "klu/tests/editor_screen.h"
#include "klu/tests/screen_area.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"
#include "tests/support/pdf_pages.h"
#include "tests/support/print_server.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using std::chrono::seconds;
using namespace editor_screen;
using window_program::Child;
using window_program::WaitFor;
using kelvo::test::DarkBox;
using kelvo::test::GreyPage;
using kelvo::test::PdfInfoValue;
using kelvo::test::RasteriseFirstPage;

constexpr int kRasterDpi = 150;
// The dialog's template, in dialog units: its size and the width field's middle.
constexpr int kTemplateWidth = 470, kTemplateHeight = 300;
constexpr POINT kWidthField{348, 90};

struct Geometry {
  int x = 0, y = 0, width = 0, height = 0;
};

// The window of that title as xdotool tells it.
Geometry WindowGeometry(const std::string& title, const fs::path& folder) {
  Child probe({"xdotool", "search", "--onlyvisible", "--name", "^" + title + "$", "getwindowgeometry", "--shell"},
              {.folder = folder, .keepOutput = true});
  probe.ExitCodeWithin(seconds(30));
  Geometry g;
  std::istringstream lines(probe.Output());
  for (std::string line; std::getline(lines, line);) {
    const size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    const std::string key = line.substr(0, equals);
    const int value = std::atoi(line.c_str() + equals + 1);
    if (key == "X") g.x = value;
    if (key == "Y") g.y = value;
    if (key == "WIDTH") g.width = value;
    if (key == "HEIGHT") g.height = value;
  }
  return g;
}

int Raster(double millimetres) { return static_cast<int>(millimetres * kRasterDpi / 25.4 + 0.5); }

TEST(EditorPrintDesktop, APhotoPrintsFromTheEditorAtItsSizeInTheMiddleOfTheSheetWithItsCaption) {
  const fs::path root = window_program::TakeOwnUserFolders("kelvo-editor-print");
  ASSERT_FALSE(root.empty());
  const fs::path files = root / "files";
  fs::create_directories(files);
  // A dark portrait photo, so that every pixel of it shows on the white sheet.
  ASSERT_TRUE(RunTool({"convert", "-size", "400x600", "gradient:navy-maroon", "-quality", "92", "portrait.jpg"},
                      files));
  kelvo::test::PrintServer server(root / "cups");
  ASSERT_TRUE(server.Running());
  const std::string screenshot = (fs::path(KELVO_BIN_DIR).parent_path() / "screenshots" / "editor_print_dialog.png").string();
  fs::create_directories(fs::path(screenshot).parent_path());
  const std::string shot = fs::path(screenshot).replace_filename("editor_print_step.png").string();
  std::vector<std::string> failures;
  {
    Child manager({"openbox"}, {.folder = root});
    const kp::ui::qt_host::Scope desktop;
    Child editor({(fs::path(KELVO_BIN_DIR) / "klu").string(), "/e", (files / "portrait.jpg").string()},
                 {.folder = files});
    ASSERT_TRUE(WaitFor(seconds(120), [] { return FindWindowW(kCommWindowClass, nullptr) != nullptr; }));
    kp::ui::qt_host::GrabScreenPng(shot);
    const QImage screen(QString::fromStdString(shot));
    ASSERT_TRUE(screen_area::Drawn(shot, RECT{0, 0, screen.width(), screen.height()}, 32, kPatience))
        << "the photo was not drawn";

    ASSERT_TRUE(Keys({"ctrl+p"}, files));
    ASSERT_TRUE(WaitFor(kPatience, [&] { return WindowActive("Print Photo", files); })) << "Ctrl+P showed no dialog";
    ASSERT_TRUE(Keys({"alt+u"}, files));
    const Geometry dialog = WindowGeometry("Print Photo", files);
    ASSERT_GT(dialog.width, 0);
    // The dialog draws its own frame and caption: the template's units spread over the rest.
    const int frameX = GetSystemMetrics(SM_CXDLGFRAME), frameY = GetSystemMetrics(SM_CYDLGFRAME);
    const int caption = GetSystemMetrics(SM_CYCAPTION);
    const int clientWidth = dialog.width - 2 * frameX, clientHeight = dialog.height - 2 * frameY - caption;
    const int x = dialog.x + frameX + kWidthField.x * clientWidth / kTemplateWidth;
    const int y = dialog.y + frameY + caption + kWidthField.y * clientHeight / kTemplateHeight;
    // The field's text is emptied from its end and 100 typed in.
    ASSERT_TRUE(RunTool({"xdotool", "mousemove", std::to_string(x), std::to_string(y), "click", "1"}, files));
    std::vector<std::string> emptying{"End"};
    emptying.insert(emptying.end(), 16, "BackSpace");
    ASSERT_TRUE(Keys(emptying, files));
    ASSERT_TRUE(RunTool({"xdotool", "type", "--delay", "60", "100"}, files));
    ASSERT_TRUE(Keys({"Tab", "alt+i"}, files));
    ASSERT_TRUE(WaitFor(kPatience, [&] {
      kp::ui::qt_host::GrabScreenPng(shot);
      return true;
    }));
    const RECT area{dialog.x, dialog.y, dialog.x + dialog.width, dialog.y + dialog.height};
    ASSERT_TRUE(screen_area::Drawn(shot, area, 32, kPatience));
    PhotographScreen(screenshot, 32, failures);
    ASSERT_TRUE(Keys({"Return"}, files));
    ASSERT_TRUE(WaitFor(kPatience, [&] { return !WindowShown("Print Photo", files); })) << "Enter did not print";
    ASSERT_TRUE(server.WaitUntilIdle());
    EXPECT_TRUE(editor.Stop(seconds(10)));
    manager.Stop(seconds(10));
  }
  for (const std::string& failure : failures) ADD_FAILURE() << failure;

  const fs::path pdf = server.OutputPath();
  ASSERT_TRUE(fs::exists(pdf)) << server.ErrorLog();
  double width = 0, height = 0;
  std::sscanf(PdfInfoValue(pdf, "Page size").c_str(), "%lf x %lf", &width, &height);
  EXPECT_EQ("1", PdfInfoValue(pdf, "Pages"));
  // The queue's own paper, Letter, portrait as the photo is.
  EXPECT_NEAR(612, width, 1.0);
  EXPECT_NEAR(792, height, 1.0);
  EXPECT_NE(std::string::npos, server.PageLog().find("portrait")) << "the job's title: " << server.PageLog();

  const GreyPage page = RasteriseFirstPage(pdf, kRasterDpi);
  // 100 x 150 mm in the middle of the sheet.
  const int left = (page.width - Raster(100)) / 2, top = (page.height - Raster(150)) / 2;
  const RECT want{left, top, left + Raster(100), top + Raster(150)};
  const RECT photo = DarkBox(page, 200, 0, want.bottom - 1);
  EXPECT_NEAR(want.left, photo.left, 1);
  EXPECT_NEAR(want.top, photo.top, 1);
  EXPECT_NEAR(want.right, photo.right, 1);
  EXPECT_NEAR(want.bottom - 1, photo.bottom, 1);
  const RECT caption = DarkBox(page, 128, want.bottom + 1, page.height);
  ASSERT_LT(caption.left, caption.right) << "no caption text below the photo";
  EXPECT_NEAR((want.left + want.right) / 2, (caption.left + caption.right) / 2, 4) << "a centred caption";
  EXPECT_LT(caption.bottom, want.bottom + Raster(15)) << "in the band under the photo";
  std::error_code ignored;
  fs::remove_all(root, ignored);
}

}  // namespace
