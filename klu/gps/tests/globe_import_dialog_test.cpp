// SPDX-License-Identifier: GPL-3.0-or-later
// The globe viewer's window on the headless host, the desktop's opener replaced by a script that
// logs what it is given: the viewer gets the cross in the middle of its view and the view of a
// photo with a position (xmllint reads both), the photo buttons follow the current photo, a
// placemark the viewer copied is written into the current photo (exiftool reads it back), a
// clipboard without one hands the cross over again and writes nothing, and closing tells the
// owner whether a position was written. The picture fits its window.
#include "klu/gps/globe_import_dialog.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "klu/gps/tests/clipboard_text.h"
#include "kba/media_context.h"
#include "klu/tests/owned_dialog_test.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/host_null.h"
#include "platform/win/global_memory.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using kelvo::test::RunProgram;

class GlobeImportTest : public OwnedDialogTest {
 protected:
  GlobeImportTest() : OwnedDialogTest("Software\\KelvoGlobeImportTest", L"GlobeImportOwner") {}
  void SetUp() override {
    OwnedDialogTest::SetUp();
    ASSERT_EQ(KdaInit(), 1);
    context_ = KdaContextCreate_V6W(0, 0);
    fs::remove(log_);
    const fs::path opener = bin_ / "xdg-open";
    kelvo::test::WriteFileBytes(opener, "#!/bin/sh\nprintf '%s|%s\\n' \"$#\" \"$1\" >> \"" + log_.string() + "\"\n");
    chmod(opener.c_str(), 0755);
    setenv("PATH", (bin_.string() + ":" + path_).c_str(), 1);
  }
  void TearDown() override {
    setenv("PATH", path_.c_str(), 1);
    if (context_) KdaContextClose(context_);
    KdaDone();
    OwnedDialogTest::TearDown();
  }
  // The files the opener got so far, once it got at least `count`.
  std::vector<std::string> Opened(size_t count) {
    std::vector<std::string> files;
    for (int tries = 0; tries < 1000; ++tries) {
      files.clear();
      std::istringstream lines(fs::exists(log_) ? kelvo::test::ReadFileBytes(log_) : std::string());
      for (std::string line; std::getline(lines, line);) files.push_back(line);
      if (files.size() >= count) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return files;
  }
  fs::path Photo(const std::string& name, const std::vector<std::string>& tags) {
    const fs::path photo = folder_ / name;
    EXPECT_EQ(RunProgram("/usr/bin/convert", {"-size", "64x48", "xc:gray", photo.string()}).exit_code, 0);
    std::vector<std::string> arguments{"-q", "-overwrite_original"};
    arguments.insert(arguments.end(), tags.begin(), tags.end());
    arguments.push_back(photo.string());
    if (!tags.empty()) {
      EXPECT_EQ(RunProgram("/usr/bin/exiftool", arguments).exit_code, 0);
    }
    return photo;
  }
  std::string Xpath(const fs::path& file, const std::string& xpath) {
    std::string out = RunProgram("/usr/bin/xmllint", {"--xpath", xpath, file.string()}).out;
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
  }
  // Opens the dialog on the photos and shows it.
  void Open(CGEImportGPSDlg& dialog, const std::vector<fs::path>& photos) {
    std::vector<std::wstring> paths;
    for (const fs::path& photo : photos) paths.push_back(photo.wstring());
    std::vector<const wchar_t*> list;
    for (const std::wstring& path : paths) list.push_back(path.c_str());
    dialog.AddFiles(context_, list.data(), static_cast<int>(list.size()));
    ASSERT_TRUE(dialog.Create(CGEImportGPSDlg::kTemplate, nullptr));
    dialog.ShowWindow(SW_SHOW);
  }
  bool Enabled(CGEImportGPSDlg& dialog, int id) { return ::IsWindowEnabled(::GetDlgItem(dialog.m_hWnd, id)) != 0; }
  void Click(CGEImportGPSDlg& dialog, int id) {
    ::SendMessageW(dialog.m_hWnd, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
  }

  tagKdaContext* context_ = nullptr;
  const fs::path folder_ = kelvo::test::MakeTempDir("globe_import");
  const fs::path bin_ = kelvo::test::MakeTempDir("globe_opener");
  const fs::path log_ = folder_ / "opened.txt";
  const std::string path_ = std::getenv("PATH") ? std::getenv("PATH") : "";
};


TEST_F(GlobeImportTest, TheViewerGetsTheCrossAndTheViewOfAPhotoWithAPosition) {
  const fs::path placed = Photo("placed.jpg", {"-GPSLatitude=47.25", "-GPSLatitudeRef=N", "-GPSLongitude=0.5",
                                               "-GPSLongitudeRef=W"});
  const fs::path bare = Photo("bare.jpg", {});
  CGEImportGPSDlg dialog;
  Open(dialog, {placed, bare});
  const std::vector<std::string> opened = Opened(2);
  ASSERT_EQ(opened.size(), 2u);
  // The two openers run side by side: their lines come in either order.
  fs::path overlay, view;
  for (const std::string& line : opened) {
    EXPECT_EQ(line.substr(0, 2), "1|") << line;
    (fs::path(line.substr(2)).filename() == "GlobeOverlay.kml" ? overlay : view) = line.substr(2);
  }
  EXPECT_EQ(overlay.filename(), "GlobeOverlay.kml");
  EXPECT_EQ(RunProgram("/usr/bin/xmllint", {"--noout", overlay.string()}).exit_code, 0);
  const std::string ns = "/*[local-name()='kml' and namespace-uri()='http://www.opengis.net/kml/2.2']";
  EXPECT_EQ(Xpath(overlay, "string(" + ns + "/*[local-name()='ScreenOverlay']/*[local-name()='name'])"),
            "Kelvo Lumiva Overlay");
  for (const char* part : {"overlayXY", "screenXY"}) {
    EXPECT_EQ(Xpath(overlay, "string(//*[local-name()='" + std::string(part) + "']/@x)"), ".5");
    EXPECT_EQ(Xpath(overlay, "string(//*[local-name()='" + std::string(part) + "']/@yunits)"), "fraction");
  }
  EXPECT_EQ(Xpath(overlay, "string(//*[local-name()='size']/@x)"), "0");
  const std::string cross = Xpath(overlay, "string(//*[local-name()='href'])");
  EXPECT_EQ(RunProgram("/usr/bin/identify", {"-format", "%m %wx%h", cross}).out, "PNG 31x31");
  EXPECT_EQ(view.filename(), "GlobeView.kml");
  EXPECT_EQ(Xpath(view, "string(//*[local-name()='LookAt']/*[local-name()='latitude'])"), "47.25");
  EXPECT_EQ(Xpath(view, "string(//*[local-name()='LookAt']/*[local-name()='longitude'])"), "-0.5");
  EXPECT_EQ(Xpath(view, "string(//*[local-name()='LookAt']/*[local-name()='range'])"), "300");
  EXPECT_EQ(Xpath(view, "string(//*[local-name()='LookAt']/*[local-name()='altitudeMode'])"), "relativeToGround");
  // The photo buttons follow the current photo.
  EXPECT_FALSE(Enabled(dialog, CGEImportGPSDlg::kPreviousId));
  EXPECT_TRUE(Enabled(dialog, CGEImportGPSDlg::kNextId));
  Click(dialog, CGEImportGPSDlg::kNextId);
  EXPECT_EQ(dialog.CurrentIndex(), 1);
  EXPECT_TRUE(Enabled(dialog, CGEImportGPSDlg::kPreviousId));
  EXPECT_FALSE(Enabled(dialog, CGEImportGPSDlg::kNextId));
  dialog.DestroyWindow();
}

TEST_F(GlobeImportTest, ACopiedPlacemarkIsWrittenIntoTheCurrentPhotoAndTheOwnerIsTold) {
  const fs::path photo = Photo("one.jpg", {});
  CGEImportGPSDlg dialog;
  dialog.AddItem(context_, nullptr, &ownerWnd_);
  Open(dialog, {photo});
  ASSERT_EQ(Opened(1).size(), 1u);
  EXPECT_FALSE(Enabled(dialog, CGEImportGPSDlg::kPreviousId));
  EXPECT_FALSE(Enabled(dialog, CGEImportGPSDlg::kNextId));
  // No placemark on the clipboard: the cross goes over again and nothing is written.
  PutClipboardText("no placemark here");
  Click(dialog, CGEImportGPSDlg::kTakeId);
  const std::vector<std::string> again = Opened(2);
  ASSERT_EQ(again.size(), 2u);
  EXPECT_EQ(fs::path(again[1].substr(2)).filename(), "GlobeOverlay.kml");
  EXPECT_FALSE(dialog.Changed());
  PutClipboardText(
      "<?xml version=\"1.0\"?><kml xmlns=\"http://www.opengis.net/kml/2.2\"><Placemark><name>here</name><Point>"
      "<coordinates>-0.5,10.25,12.5</coordinates></Point></Placemark></kml>");
  Click(dialog, CGEImportGPSDlg::kTakeId);
  EXPECT_TRUE(dialog.Changed());
  const std::string read = RunProgram("/usr/bin/exiftool", {"-n", "-s3", "-GPSLatitude", "-GPSLongitude",
                                                            "-GPSAltitude", photo.string()})
                               .out;
  EXPECT_EQ(read, "10.25\n-0.5\n12.5\n");
  const std::string raw = RunProgram("/usr/bin/exiftool", {"-s3", "-b", "-GPSLongitudeRef", photo.string()}).out;
  EXPECT_EQ(raw, "W");
  ::PostMessageW(dialog.m_hWnd, WM_COMMAND, IDCANCEL, 0);
  MSG message{};
  bool told = false;
  for (int i = 0; i < 50 && !told; ++i) {
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == CGEImportGPSDlg::kClosedMessage && message.hwnd == window_) told = message.wParam == 1;
      ::DispatchMessageW(&message);
    }
  }
  EXPECT_TRUE(told);
  EXPECT_FALSE(::IsWindow(dialog.m_hWnd));
}

TEST(GlobeImageWindow, APictureFitsItsWindowCentredWithItsAspect) {
  const RECT area{1, 1, 201, 101};
  const struct {
    int width, height;
    RECT placed;
  } rows[] = {
      {100, 50, {51, 26, 151, 76}},    // fits: its own size, centred
      {400, 100, {1, 26, 201, 76}},    // wider: the width fills
      {100, 400, {88, 1, 113, 101}},   // taller: the height fills
      {200, 100, {1, 1, 201, 101}},
  };
  for (const auto& row : rows) {
    const RECT placed = CHIMAGEViewerWnd::FitPicture(area, row.width, row.height);
    EXPECT_EQ(placed.left, row.placed.left) << row.width << "x" << row.height;
    EXPECT_EQ(placed.top, row.placed.top) << row.width << "x" << row.height;
    EXPECT_EQ(placed.right, row.placed.right) << row.width << "x" << row.height;
    EXPECT_EQ(placed.bottom, row.placed.bottom) << row.width << "x" << row.height;
  }
}

}  // namespace
