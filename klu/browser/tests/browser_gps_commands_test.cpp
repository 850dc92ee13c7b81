// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's GPS commands on the headless host over real photos: the removal of positions
// after its two questions, read back by exiftool, with a file that fails named in a question.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "kba/registry.h"
#include "klu/browser/frame/tests/photo_folder.h"
#include "klu/browser/tests/browser_window_test.h"
#include "klu/dialogs/assign/tests/dialog_steps.h"
#include "platform/ui/host_null.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;
using kelvo::test::RunProgram;

namespace {

constexpr UINT kRemoveGps = 10433;

std::string Latitude(const fs::path& photo) {
  return RunProgram("/usr/bin/exiftool", {"-n", "-s3", "-GPSLatitude", photo.string()}).out;
}

class BrowserGpsCommandsTest : public BrowserWindowTest {
 protected:
  BrowserGpsCommandsTest()
      : BrowserWindowTest("Software\\KelvoBrowserGpsCommandsTest", L"BrowserGpsCommandsTestMain", "gps_commands") {}
  void SetUp() override {
    BrowserWindowTest::SetUp();
    const fs::path photos = root_ / "photos";
    fs::create_directories(photos);
    placed_ = photos / "placed.jpg";
    broken_ = photos / "broken.jpg";
    browser_test::MakePhoto(placed_, "64x48");
    browser_test::MakePhoto(photos / "plain.png", "64x48");
    kelvo::test::WriteFileBytes(broken_, "not a picture at all");
    const auto tagged = RunProgram("/usr/bin/exiftool", {"-q", "-overwrite_original", "-GPSLatitude=50.5",
                                                         "-GPSLatitudeRef=N", "-GPSLongitude=14.25",
                                                         "-GPSLongitudeRef=E", "-Artist=Kim", placed_.string()});
    ASSERT_EQ(tagged.exit_code, 0) << tagged.err;
    browser_.SetWindowPos(nullptr, 0, 0, 800, 600, SWP_NOZORDER);
    browser_.BrowseToPath(kp::Utf8ToWide(photos.string()).c_str());
    ASSERT_TRUE(browser_test::WaitUntil([&] { return browser_.Folder().GetCounts().items == 3; }, true));
    Select({"placed.jpg", "plain.png", "broken.jpg"});
  }
  // Runs the command, answering each window it opens in turn; what each window said.
  std::vector<std::wstring> Run(const std::vector<int>& answers) {
    std::vector<std::wstring> said;
    std::vector<std::function<void()>> steps;
    for (int answer : answers) {
      steps.push_back([&said, answer] {
        said.push_back(ActiveCaption() + L": " + ActiveMessage());
        ClickInActive(answer);
      });
    }
    Steps(steps);
    ::SendMessageW(browser_.GetSafeHwnd(), WM_COMMAND, kRemoveGps, 0);
    kp::ui::null_host::PumpMessages();
    return said;
  }

  fs::path placed_, broken_;
};

}  // namespace

TEST_F(BrowserGpsCommandsTest, PositionsGoAfterBothQuestionsAndAFailingFileIsNamed) {
  ASSERT_EQ(Latitude(placed_), "50.5\n");
  const std::vector<std::wstring> declined = Run({IDCANCEL});
  ASSERT_EQ(declined.size(), 1u);
  EXPECT_NE(declined[0].find(L"Change the original file"), std::wstring::npos) << kp::WideToUtf8(declined[0]);
  EXPECT_EQ(Latitude(placed_), "50.5\n") << "declined at the shown-once question";

  KbaSaveRegBOOLW(L"Dialogs\\ShowOnce", L"HideChangeOrigFileWarning", TRUE, 0);
  const std::vector<std::wstring> no = Run({IDNO});
  ASSERT_EQ(no.size(), 1u);
  EXPECT_EQ(no[0].rfind(L"Remove GPS positions: ", 0), 0u) << kp::WideToUtf8(no[0]);
  EXPECT_EQ(Latitude(placed_), "50.5\n") << "declined at the question";

  const std::vector<std::wstring> yes = Run({IDYES, IDIGNORE});
  ASSERT_EQ(yes.size(), 2u);
  EXPECT_NE(yes[1].find(kp::Utf8ToWide(broken_.string())), std::wstring::npos)
      << "the file that failed is named: " << kp::WideToUtf8(yes[1]);
  EXPECT_EQ(Latitude(placed_), "") << "the position is gone";
  EXPECT_EQ(RunProgram("/usr/bin/exiftool", {"-s3", "-Artist", placed_.string()}).out, "Kim\n");
}
