// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's GPS commands on the headless host over real photos: the removal of positions
// after its two questions, read back by exiftool, with a file that fails named in a question;
// the export into the temporary KMZ file handed to the desktop's opener as its one argument,
// and the export through the dialog into a file of the user's choosing, read by gpsbabel; the
// GPS import dialog opened on the chosen photos, and a word when only folders are chosen.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "kba/registry.h"
#include "klu/gps/kml_export.h"
#include "klu/gps/kml_export_dialog.h"
#include "klu/utils/tests/recording_opener.h"
#include "klu/browser/frame/tests/photo_folder.h"
#include "klu/browser/tests/browser_window_test.h"
#include "klu/dialogs/assign/tests/dialog_steps.h"
#include "klu/dialogs/file_operations/overwrite_read_only_dialog.h"
#include "klu/gps/gps_import_dialog.h"
#include "platform/ui/host_null.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;
using kelvo::test::RunProgram;

namespace {

// Sends the browser's GPS commands by id and checks the outcome in the files themselves, using
// separate command-line tools. SetUp prepares one photo with a position, one picture without, and
// one file that is no picture, and selects all three. Answers to the expected windows are queued
// first, then the command is sent, then the remaining messages are pumped; this order holds for
// each command here. What the windows said and what the tools read afterwards are compared with
// exact text.
constexpr UINT kRemoveGps = 10433, kExportWithDialog = 10043, kExportTemporary = 10440, kImportGps = 10436;

// Prints the bare decimal value, so a tagged photo gives "50.5\n" with its line end and a photo
// without the tag gives an empty string.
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
    // The artist tag is a witness: it has to survive when the position is removed.
    const auto tagged = RunProgram("/usr/bin/exiftool", {"-q", "-overwrite_original", "-GPSLatitude=50.5",
                                                         "-GPSLatitudeRef=N", "-GPSLongitude=14.25",
                                                         "-GPSLongitudeRef=E", "-Artist=Kim", placed_.string()});
    ASSERT_EQ(tagged.exit_code, 0) << tagged.err;
    browser_.SetWindowPos(nullptr, 0, 0, 800, 600, SWP_NOZORDER);
    browser_.BrowseToPath(kp::Utf8ToWide(photos.string()).c_str());
    // Selecting by name needs the entries to be there, so the listing must be complete first.
    ASSERT_TRUE(browser_test::WaitUntil([&] { return browser_.Folder().GetCounts().items == 3; }, true));
    Select({"placed.jpg", "plain.png", "broken.jpg"});
  }
  // Runs the command, answering each window it opens in turn; what each window said.
  std::vector<std::wstring> Run(const std::vector<int>& answers, UINT command = kRemoveGps) {
    std::vector<std::wstring> said;
    std::vector<std::function<void()>> steps;
    for (int answer : answers) {
      // The answer is captured by value since the loop variable is gone when the step runs; the
      // result list is captured by reference and is filled before Run returns.
      steps.push_back([&said, answer] {
        // Caption and text are read before the click, which may close the window.
        said.push_back(ActiveCaption() + L": " + ActiveMessage());
        ClickInActive(answer);
      });
    }
    Steps(steps);
    ::SendMessageW(browser_.GetSafeHwnd(), WM_COMMAND, command, 0);
    kp::ui::null_host::PumpMessages();
    return said;
  }

  fs::path placed_, broken_;
};

}  // namespace

TEST_F(BrowserGpsCommandsTest, PositionsGoAfterBothQuestionsAndAFailingFileIsNamed) {
  ASSERT_EQ(Latitude(placed_), "50.5\n");
  // Cancelling the first question has to end the command: the latitude is read again to show that
  // nothing was written.
  const std::vector<std::wstring> declined = Run({IDCANCEL});
  ASSERT_EQ(declined.size(), 1u);
  EXPECT_NE(declined[0].find(L"Change the original file"), std::wstring::npos) << kp::WideToUtf8(declined[0]);
  EXPECT_EQ(Latitude(placed_), "50.5\n") << "declined at the shown-once question";

  // With this value set the first question is skipped, so the single answer of the next run meets
  // the removal question instead.
  KbaSaveRegBOOLW(L"Dialogs\\ShowOnce", L"HideChangeOrigFileWarning", TRUE, 0);
  const std::vector<std::wstring> no = Run({IDNO});
  ASSERT_EQ(no.size(), 1u);
  // Searching backwards from position 0 can only match at the start, so this tests for a prefix.
  EXPECT_EQ(no[0].rfind(L"Remove GPS positions: ", 0), 0u) << kp::WideToUtf8(no[0]);
  EXPECT_EQ(Latitude(placed_), "50.5\n") << "declined at the question";

  // Yes starts the removal and Ignore passes over broken.jpg, after which the run must still clear
  // placed.jpg. The picture without a position opens no window, hence exactly two entries.
  const std::vector<std::wstring> yes = Run({IDYES, IDIGNORE});
  ASSERT_EQ(yes.size(), 2u);
  EXPECT_NE(yes[1].find(kp::Utf8ToWide(broken_.string())), std::wstring::npos)
      << "the file that failed is named: " << kp::WideToUtf8(yes[1]);
  EXPECT_EQ(Latitude(placed_), "") << "the position is gone";
  EXPECT_EQ(RunProgram("/usr/bin/exiftool", {"-s3", "-Artist", placed_.string()}).out, "Kim\n");
}

namespace {

// Name and position of every waypoint gpsbabel reads from the KML file.
std::string Placemarks(const fs::path& kml) {
  return RunProgram("/usr/bin/gpsbabel", {"-i", "kml", "-f", kml.string(), "-o", "unicsv", "-F", "-"}).out;
}

}  // namespace

TEST_F(BrowserGpsCommandsTest, TheQuickExportOpensTheTemporaryArchive) {
  kelvo::test::RecordingOpener opener;
  EXPECT_TRUE(Run({}, kExportTemporary).empty()) << "nothing is asked";
  const fs::path kmz = kp::WideToUtf8(GpsListTemporaryPath(true));
  // The recorded text is the argument count, a bar and the argument, so a path split into pieces
  // would not match.
  EXPECT_EQ(opener.Opened(), "1|" + kmz.string()) << "the archive is the opener's one argument";
  const std::string listing = RunProgram("/usr/bin/unzip", {"-Z1", kmz.string()}).out;
  EXPECT_NE(listing.find("doc.kml"), std::string::npos) << listing;
  const fs::path doc = root_ / "doc.kml";
  // The document is unpacked to a file of its own because gpsbabel is given plain KML. Only
  // placed.jpg has a position, so there is one waypoint. Its "No" of 1 is gpsbabel's row count,
  // while "1.jpg" is the photo's zero-based place in the folder: broken 0, placed 1, plain 2.
  kelvo::test::WriteFileBytes(doc, RunProgram("/usr/bin/unzip", {"-p", kmz.string(), "doc.kml"}).out);
  // The photos in the folder's order: broken.jpg, placed.jpg, plain.png; the picture keeps index 1.
  EXPECT_EQ(Placemarks(doc), "No,Latitude,Longitude,Name,Description\r\n"
                             "1,50.500000,14.250000,\"placed.jpg\",\"<table><tr><td>,<img src=\"\"1.jpg\"\"></td>"
                             "<td></td></tr></table>\"\r\n");
}

TEST_F(BrowserGpsCommandsTest, TheExportDialogWritesTheChosenFileWithoutOpeningIt) {
  kelvo::test::RecordingOpener opener;
  // The dialog is filled in and confirmed from a queued step; its OK is posted, not sent, so the
  // step returns before the dialog handles it.
  Steps({[] {
    const HWND dialog = ::GetActiveWindow();
    ::SendDlgItemMessageW(dialog, CGPSExportToKMLDlg::kFileId, BM_CLICK, 0, 0);
    ::SetDlgItemTextW(dialog, CGPSExportToKMLDlg::kFileNameId, L"positions.kml");
    ::SetDlgItemTextW(dialog, CGPSExportToKMLDlg::kNameId, L"{NAME}");
    ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  }});
  ::SendMessageW(browser_.GetSafeHwnd(), WM_COMMAND, kExportWithDialog, 0);
  kp::ui::null_host::PumpMessages();
  // The name typed in the dialog has no directory, and the file is expected beside the photos.
  const fs::path kml = root_ / "photos" / "positions.kml";
  ASSERT_TRUE(fs::exists(kml));
  EXPECT_EQ(RunProgram("/usr/bin/xmllint", {"--noout", kml.string()}).exit_code, 0);
  // The {NAME} pattern gives "placed" without the extension, unlike the quick export's
  // "placed.jpg", and there is no description column.
  EXPECT_EQ(Placemarks(kml), "No,Latitude,Longitude,Name\r\n1,50.500000,14.250000,\"placed\"\r\n");
  EXPECT_FALSE(opener.AnythingOpened()) << "a chosen file is not opened";
}

TEST_F(BrowserGpsCommandsTest, AReadOnlyPhotoIsChangedOnlyWhenAllowed) {
  KbaSaveRegBOOLW(L"Dialogs\\ShowOnce", L"HideChangeOrigFileWarning", TRUE, 0);
  fs::permissions(placed_, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  // The third answer belongs to the read-only question for placed.jpg, which comes after the
  // failure of broken.jpg because that file is handled first.
  const std::vector<std::wstring> kept = Run({IDYES, IDIGNORE, COverwriteReadonlyFileDlg::kNoId});
  ASSERT_EQ(kept.size(), 3u);
  EXPECT_NE(kept[2].find(L"placed.jpg"), std::wstring::npos) << "the read-only question: " << kp::WideToUtf8(kept[2]);
  EXPECT_EQ(Latitude(placed_), "50.5\n") << "the read-only photo is kept";
  // The refusal left the position in place, so the same three windows appear again and only the
  // last answer differs.
  const std::vector<std::wstring> allowed = Run({IDYES, IDIGNORE, COverwriteReadonlyFileDlg::kYesId});
  ASSERT_EQ(allowed.size(), 3u);
  EXPECT_EQ(Latitude(placed_), "") << "allowed, the read-only photo loses its position";
}

TEST_F(BrowserGpsCommandsTest, ImportOpensOnThePhotosAndFoldersAloneAreTold) {
  // A file that cannot be read at all stops the readying of the whole list, so it is left out.
  Select({"placed.jpg", "plain.png"});
  std::wstring caption;
  bool writeAllShown = false;
  // The step writes to locals of the test, so caption and writeAllShown are checked only after the
  // command has returned and the messages are pumped.
  Steps({[&] {
    caption = ActiveCaption();
    writeAllShown = ::IsWindowVisible(::GetDlgItem(::GetActiveWindow(), CImportGPSDlgBase::kApplyToAllId));
    ClickInActive(IDCANCEL);
  }});
  ::SendMessageW(browser_.GetSafeHwnd(), WM_COMMAND, kImportGps, 0);
  kp::ui::null_host::PumpMessages();
  EXPECT_EQ(caption, L"GPS Positions - placed.jpg") << "the first photo in the folder's order is current";
  EXPECT_TRUE(writeAllShown) << "several photos are in the strip";

  // Going up one level makes the photos folder itself an item that can be selected, with no photo
  // in the selection.
  browser_.BrowseToPath(kp::Utf8ToWide(root_.string()).c_str());
  ASSERT_TRUE(browser_test::WaitUntil([&] { return browser_.Folder().FindItemByFileName(L"photos") != nullptr; }, true));
  Select({"photos"});
  const std::vector<std::wstring> said = Run({IDOK}, kImportGps);
  ASSERT_EQ(said.size(), 1u);
  EXPECT_NE(said[0].find(L"None of the chosen items"), std::wstring::npos) << kp::WideToUtf8(said[0]);
}
