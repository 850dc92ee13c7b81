// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's map commands on a picture whose position exiftool wrote, the desktop's opener
// replaced by a script that logs what it is given: the map dialog shows the picture's position,
// the KML file handed to the opener holds it (xmllint reads it), and the globe viewer's window
// writes a copied placemark into the document as one undo step when it closes, with the pan
// tool current meanwhile and the document kept open.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "kba/media_context.h"
#include "klu/editor/editor_command_ids.h"
#include "klu/editor/editor_view.h"
#include "klu/editor/tests/editor_view_fixture.h"
#include "klu/gps/globe_import_dialog.h"
#include "klu/gps/show_gps_dialog.h"
#include "klu/gps/tests/clipboard_text.h"
#include "klu/shell/shell_helpers.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
namespace null_host = kp::ui::null_host;
using kelvo::test::RunProgram;

constexpr int kRectangleTool = 12, kPanTool = 2;

class EditorGpsTest : public editor_view_test::EditorViewFixture {
 protected:
  void SetUp() override {
    EditorViewFixture::SetUp();
    // The media layer with a context registered for the application, as the KML writer needs.
    ASSERT_EQ(KdaInit(), 1);
    context_ = KdaContextCreate_V6W(0, 0);
    SetAppMediaContext(context_);
    const fs::path opener = bin_ / "xdg-open";
    kelvo::test::WriteFileBytes(opener, "#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"" + log_.string() + "\"\n");
    chmod(opener.c_str(), 0755);
    setenv("PATH", (bin_.string() + ":" + path_).c_str(), 1);
  }
  void TearDown() override {
    view_.reset();
    SetAppMediaContext(nullptr);
    if (context_ != nullptr) KdaContextClose(context_);
    KdaDone();
    setenv("PATH", path_.c_str(), 1);
    fs::remove_all(bin_);
    EditorViewFixture::TearDown();
  }
  // A JPEG of ImageMagick's making with the position exiftool writes (none without tags), opened.
  void OpenPhoto(const std::vector<std::string>& tags) {
    const fs::path photo = folder_ / ("photo" + std::to_string(++photos_) + ".jpg");
    ASSERT_EQ(RunProgram("/usr/bin/convert", {"-size", "96x64", "xc:#446688", photo.string()}).exit_code, 0);
    if (!tags.empty()) {
      std::vector<std::string> arguments{"-q", "-overwrite_original"};
      arguments.insert(arguments.end(), tags.begin(), tags.end());
      arguments.push_back(photo.string());
      ASSERT_EQ(RunProgram("/usr/bin/exiftool", arguments).exit_code, 0);
    }
    ASSERT_EQ(view_->OpenFile(photo.wstring().c_str()), S_OK);
    null_host::PumpMessages();
  }
  void Command(UINT id) {
    ::SendMessageW(view_->GetSafeHwnd(), WM_COMMAND, id, 0);
    null_host::PumpMessages();
  }
  // The first file the opener got, once it got one.
  fs::path Opened() {
    for (int tries = 0; tries < 1000 && !fs::exists(log_); ++tries) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::string line = fs::exists(log_) ? kelvo::test::ReadFileBytes(log_) : std::string();
    return line.substr(0, line.find('\n'));
  }
  // What exiftool reads from the document saved as a JPEG.
  std::string SavedPosition() {
    const fs::path file = folder_ / ("saved" + std::to_string(++saves_) + ".jpg");
    EXPECT_EQ(SaveWithShownFormat(file.wstring()), 1);
    return RunProgram("/usr/bin/exiftool", {"-n", "-s3", "-GPSLatitude", "-GPSLongitude", file.string()}).out;
  }

  tagKdaContext* context_ = nullptr;
  int photos_ = 0, saves_ = 0;
  const fs::path bin_ = kelvo::test::MakeTempDir("editor_gps_opener");
  const fs::path log_ = bin_ / "opened.txt";
  const std::string path_ = std::getenv("PATH") ? std::getenv("PATH") : "";
};

const std::vector<std::string> kPlaced{"-GPSLatitude=47.5", "-GPSLatitudeRef=S", "-GPSLongitude=12.25",
                                       "-GPSLongitudeRef=E"};

TEST_F(EditorGpsTest, TheMapCommandsNeedAPositionAndTheMapDialogShowsIt) {
  OpenPhoto({});
  EXPECT_EQ(view_->QueryCommandState(IDM_GLOBAL_SHOWGPS), 0);
  EXPECT_EQ(view_->QueryCommandState(IDM_GLOBAL_SHOWGPS_GOOGLEARTH), 0);
  OpenPhoto(kPlaced);
  EXPECT_NE(view_->QueryCommandState(IDM_GLOBAL_SHOWGPS), 0);
  EXPECT_NE(view_->QueryCommandState(IDM_GLOBAL_SHOWGPS_GOOGLEARTH), 0);
  std::wstring position;
  HWND dialog = nullptr;
  null_host::WhenIdle([&] {
    dialog = ::GetActiveWindow();
    wchar_t text[256] = {};
    ::GetDlgItemTextW(dialog, CShowGPSDlg::kPositionTextId, text, 256);
    position = text;
    ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
  });
  Command(IDM_GLOBAL_SHOWGPS);
  ASSERT_NE(dialog, nullptr) << "no dialog came up";
  EXPECT_NE(dialog, view_->GetSafeHwnd());
  EXPECT_NE(position.find(L"47"), std::wstring::npos) << kp::WideToUtf8(position);
  EXPECT_NE(position.find(L"12"), std::wstring::npos) << kp::WideToUtf8(position);
}

TEST_F(EditorGpsTest, TheKmlFileOfThePictureGoesToTheDesktopsOpener) {
  OpenPhoto(kPlaced);
  Command(IDM_GLOBAL_SHOWGPS_GOOGLEARTH);
  const fs::path kml = Opened();
  EXPECT_EQ(kml.filename(), "GPSList.kml");
  EXPECT_EQ(RunProgram("/usr/bin/xmllint", {"--noout", kml.string()}).exit_code, 0);
  const std::string coordinates =
      RunProgram("/usr/bin/xmllint", {"--xpath", "string(//*[local-name()='coordinates'])", kml.string()}).out;
  // Longitude, a comma, latitude.
  const size_t comma = coordinates.find(',');
  ASSERT_NE(comma, std::string::npos) << coordinates;
  EXPECT_DOUBLE_EQ(std::stod(coordinates.substr(0, comma)), 12.25);
  EXPECT_DOUBLE_EQ(std::stod(coordinates.substr(comma + 1)), -47.5);
}

TEST_F(EditorGpsTest, TheGlobeWindowsPositionIsOneStepOnceItCloses) {
  OpenPhoto({});
  ASSERT_EQ(view_->SelectTool(kRectangleTool, kSelectNormal), 1);
  Command(IDM_GLOBAL_SETGPS_GOOGLEEARTH);
  CGEImportGPSDlg* const window = view_->GlobeWindow();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(::IsWindowVisible(window->GetSafeHwnd()));
  EXPECT_TRUE(view_->IsGlobeWindowOpen());
  EXPECT_EQ(view_->GetCurrentToolId(), kPanTool);
  Command(IDM_GLOBAL_SETGPS_GOOGLEEARTH);
  EXPECT_EQ(view_->GlobeWindow(), window) << "one window at a time";
  EXPECT_FALSE(view_->CanCloseDocument()) << "the window works on the document";
  EXPECT_EQ(Opened().filename(), "GlobeOverlay.kml");

  PutClipboardText(
      "<?xml version=\"1.0\"?><kml xmlns=\"http://www.opengis.net/kml/2.2\"><Placemark><Point>"
      "<coordinates>-0.5,10.25,0</coordinates></Point></Placemark></kml>");
  ::SendMessageW(window->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(CGEImportGPSDlg::kTakeId, BN_CLICKED), 0);
  EXPECT_EQ(Steps(), 0) << "nothing is kept while the window is open";
  ::SendMessageW(window->GetSafeHwnd(), WM_COMMAND, IDCANCEL, 0);
  null_host::PumpMessages();
  EXPECT_FALSE(view_->IsGlobeWindowOpen());
  EXPECT_EQ(view_->GetCurrentToolId(), kRectangleTool);
  EXPECT_EQ(Steps(), 1);
  EXPECT_EQ(NewestStep(), LoadText(31618));
  EXPECT_EQ(SavedPosition(), "10.25\n-0.5\n");

  // Closed without a take: nothing is kept, and the window goes with its object.
  Command(IDM_GLOBAL_SETGPS_GOOGLEEARTH);
  ASSERT_NE(view_->GlobeWindow(), nullptr);
  ::SendMessageW(view_->GlobeWindow()->GetSafeHwnd(), WM_COMMAND, IDCANCEL, 0);
  null_host::PumpMessages();
  EXPECT_EQ(Steps(), 1);
  Command(IDM_GLOBAL_SETGPS_GOOGLEEARTH);
  EXPECT_TRUE(view_->IsGlobeWindowOpen()) << "a new window after the last one closed";
}

}  // namespace
