// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's metadata repair commands on the headless host over real photos, each file read
// back by exiftool (and its pixels by ImageMagick) before and after: only the intended blocks
// change, a question answered No changes nothing, a read-only photo refused stays as it was, the
// file times follow the capture time as stat reads them, a cancelled block removal stops after
// the file in hand, and a file that could not be changed is named to the user.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "klu/browser/frame/tests/photo_folder.h"
#include "klu/browser/tests/browser_window_test.h"
#include "klu/dialogs/assign/tests/dialog_steps.h"
#include "klu/dialogs/warning/warning_dialog.h"
#include "klu/dialogs/file_operations/overwrite_read_only_dialog.h"
#include "klu/tests/warning_dialog_reading.h"
#include "platform/ui/hooks.h"
#include "platform/ui/host_null.h"
#include "platform/ui/list_view.h"
#include "platform/win/process.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;
using kelvo::test::RunProgram;

namespace {

constexpr UINT kRebuildPreview = 10034, kDropPreview = 10036, kRemoveExif = 10037, kFixExifPosition = 10048,
               kRemoveBlocks = 10057, kFileTimes = 10095;

// The file's metadata as exiftool lists it, one "[group] tag: value" line each, the file
// system's and exiftool's own entries left out.
std::vector<std::string> Blocks(const fs::path& photo) {
  // The options make listings comparable as text: -a keeps duplicate tags, -G1 names the exact
  // directory (IFD0 apart from IFD1), -s prints tag names, and -sort makes the order independent
  // of where a tag lies in the file. The excluded groups hold entries such as size and times that
  // change with any rewrite.
  const auto run = RunProgram("/usr/bin/exiftool", {"-a", "-G1", "-s", "-sort", "-x", "System:all", "-x", "File:all",
                                                    "-x", "Composite:all", "-x", "ExifTool:all", photo.string()});
  std::vector<std::string> lines;
  std::istringstream in(run.out);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Needs a line that starts with a bracketed group. In "[IFD0] Make : Kelvo" the closing bracket is
// at 5, so four characters from position 1 give "IFD0".
std::string GroupOf(const std::string& line) { return line.substr(1, line.find(']') - 1); }

// "group:tag" of a listed line.
std::string KeyOf(const std::string& line) {
  // Extraction skips the blanks after the bracket and stops at the next one, so "[ExifIFD]
  // ColorSpace : sRGB" becomes "ExifIFD:ColorSpace" whatever padding or value follows.
  std::istringstream in(line.substr(line.find(']') + 1));
  std::string tag;
  in >> tag;
  return GroupOf(line) + ":" + tag;
}

// Keeps the order of the remaining lines, so the result can be compared directly with a fresh
// listing of the changed file.
std::vector<std::string> Without(const std::vector<std::string>& lines, const std::set<std::string>& groups) {
  std::vector<std::string> kept;
  for (const std::string& line : lines) {
    if (!groups.contains(GroupOf(line))) kept.push_back(line);
  }
  return kept;
}

std::set<std::string> GroupsOf(const std::vector<std::string>& lines) {
  std::set<std::string> groups;
  for (const std::string& line : lines) groups.insert(GroupOf(line));
  return groups;
}

// The directories of an EXIF block under their -G1 names; IFD1 is the one that holds the preview.
// Removing the EXIF data must empty all five, while the preview commands concern IFD1.
const std::set<std::string> kExifGroups = {"IFD0", "ExifIFD", "IFD1", "GPS", "InteropIFD"};

std::string Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The stream is a temporary that closes at the end of the statement, so the bytes are on disk
// before an outside program or the browser reads the file.
void WriteBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// ImageMagick's signature of the decoded pixels.
std::string Pixels(const fs::path& photo) {
  return RunProgram("/usr/bin/env", {"identify", "-format", "%#", photo.string()}).out;
}

// Without -overwrite_original exiftool would leave a backup copy in the photos folder, and the
// exact item count that Show waits for would be wrong. The assertion ends only this helper; the
// calling test goes on with its failure recorded.
void Tag(const fs::path& photo, std::vector<std::string> args) {
  args.insert(args.begin(), {"-q", "-overwrite_original"});
  args.push_back(photo.string());
  const auto run = RunProgram("/usr/bin/exiftool", args);
  ASSERT_EQ(run.exit_code, 0) << run.err;
}

// Spreads tags over EXIF, GPS, IPTC and XMP, so a test can see one block go while the others stay.
// AllDates also sets the capture time that the file-time test expects.
const std::vector<std::string> kTags = {"-Make=Kelvo", "-Model=Kelvo Test", "-ExposureTime=1/100",
                                        "-AllDates=2021:06:15 10:20:30", "-GPSLatitude=48.5", "-GPSLatitudeRef=N",
                                        "-IPTC:Keywords=harbour", "-XMP-dc:Title=Quay"};

// The JPEG's marker names in file order, as exiftool's verbose listing gives them.
std::vector<std::string> Markers(const fs::path& photo) {
  const auto run = RunProgram("/usr/bin/exiftool", {"-v1", photo.string()});
  std::vector<std::string> markers;
  std::istringstream in(run.out);
  for (std::string line; std::getline(in, line);) {
    // A line such as "JPEG APP0 (16 bytes):" yields "APP0": the name starts at 5 and ends before
    // the next blank. A marker without a size has no further blank, and the rest of the line is
    // taken.
    if (line.rfind("JPEG ", 0) == 0) markers.push_back(line.substr(5, line.find(' ', 5) - 5));
  }
  return markers;
}

// Reads the first column, since the zeroed request leaves the subitem at 0; longer text is cut to
// 63 characters and the terminator.
std::wstring RowText(HWND list, int row) {
  wchar_t text[64] = {};
  LVITEMW request{};
  request.pszText = text;
  request.cchTextMax = 64;
  ::SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&request));
  return text;
}

// In the block-choice dialog, ticks the rows of that marker code alone.
void TickRowsOf(const wchar_t* code) {
  // Works on whichever window is active, so it must run as a step while the block choice is open.
  // The list is found by its window class among the dialog's direct children, without relying on a
  // control id.
  const HWND dialog = ::GetActiveWindow();
  HWND list = nullptr;
  for (HWND child = ::GetWindow(dialog, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) {
    wchar_t name[64] = {};
    ::GetClassNameW(child, name, 64);
    if (std::wstring(name) == WC_LISTVIEWW) list = child;
  }
  ASSERT_NE(list, nullptr);
  const int rows = static_cast<int>(::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
  for (int row = 0; row < rows; ++row) {
    LVITEMW check{};
    check.stateMask = LVIS_STATEIMAGEMASK;
    // State image 2 is a ticked box and 1 an empty one, and the mask confines the change to those
    // bits. Every row is written, so boxes ticked by default are cleared too.
    check.state = INDEXTOSTATEIMAGEMASK(RowText(list, row) == code ? 2 : 1);
    ::SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&check));
  }
}

class BrowserRepairCommandsTest : public BrowserWindowTest {
 protected:
  BrowserRepairCommandsTest()
      : BrowserWindowTest("Software\\KelvoBrowserRepairTest", L"BrowserRepairTestMain", "repair_commands") {}
  // Creates the folder but does not show it: each test first puts its photos there and then calls
  // Show with their exact number.
  void SetUp() override {
    BrowserWindowTest::SetUp();
    photos_ = root_ / "photos";
    fs::create_directories(photos_);
    browser_.SetWindowPos(nullptr, 0, 0, 800, 600, SWP_NOZORDER);
  }
  // Makes tagged JPEG photos of those names and shows their folder.
  void MakeTagged(const std::vector<std::string>& names) {
    for (const std::string& name : names) {
      browser_test::MakePhoto(photos_ / name, "64x48");
      Tag(photos_ / name, kTags);
    }
  }
  // The count has to match exactly, damaged and non-JPEG files included; a stray file in the
  // folder makes the wait fail here and not in a later check.
  void Show(size_t items) {
    browser_.BrowseToPath(kp::Utf8ToWide(photos_.string()).c_str());
    ASSERT_TRUE(browser_test::WaitUntil([&] { return browser_.Folder().GetCounts().items == int(items); }, true));
  }
  // Runs the command with the steps that answer its windows, each in a window no earlier step
  // answered; a window none of them expected is a failure, closed so that the command ends.
  // Steps the command never came to are dropped when it returns.
  void Run(UINT command, std::vector<std::function<void()>> steps = {}) {
    // Shared ownership, because the queued callbacks hold the list as well and may still be
    // waiting when this function returns.
    auto unexpected = std::make_shared<std::vector<std::wstring>>();
    // The last step is a catch-all. It does nothing when only the main window, the browser or no
    // window is active. Otherwise it notes the caption and message and tries two buttons, so that
    // a modal window cannot hold the command for ever.
    steps.push_back([this, unexpected] {
      const HWND active = ::GetActiveWindow();
      if (active == main_ || active == browser_.GetSafeHwnd() || active == nullptr) return;
      unexpected->push_back(ActiveCaption() + L": " + ActiveMessage());
      ClickInActive(IDABORT);
      ClickInActive(IDCANCEL);
    });
    // Handles from an earlier run are forgotten: the system may reuse a handle value, and a new
    // window would then be taken for one already answered.
    answered_.clear();
    auto running = std::make_shared<bool>(true);
    // The first step must be queued before the command is sent, since a modal window keeps
    // SendMessageW from returning and the steps run inside that window's message loop.
    Chain(std::make_shared<std::vector<std::function<void()>>>(std::move(steps)), 0, kWaits, running);
    ::SendMessageW(browser_.GetSafeHwnd(), WM_COMMAND, command, 0);
    // Pumped while running is still true, so windows that the command opens through posted
    // messages are answered too. After the flag falls, callbacks left in the queue return without
    // acting.
    kp::ui::null_host::PumpMessages();
    *running = false;
    for (const std::wstring& window : *unexpected) ADD_FAILURE() << "unexpected window: " << kp::WideToUtf8(window);
  }
  // A modal window ended by a step's click closes only once its loop takes another message: the
  // next step nudges it and waits.
  void Chain(std::shared_ptr<std::vector<std::function<void()>>> steps, size_t index, int waits,
             std::shared_ptr<bool> running) {
    kp::ui::null_host::WhenIdle([this, steps, index, waits, running] {
      if (!*running) return;
      const HWND active = ::GetActiveWindow();
      // An answered window that is still active gets an empty message to wake its loop, and the
      // same step is queued again with one wait less. After kWaits tries the step runs anyway, so
      // a window that never closes cannot keep the chain circling.
      if (answered_.contains(active) && waits > 0) {
        ::PostMessageW(active, WM_NULL, 0, 0);
        return Chain(steps, index, waits - 1, running);
      }
      answered_.insert(active);
      // The following step is queued before this one acts: a click may lead into another modal
      // loop before it returns, and that loop needs the next answer already waiting.
      if (index + 1 < steps->size()) Chain(steps, index + 1, kWaits, running);
      (*steps)[index]();
    });
  }
  // The caption is read before the click, which may close the window. The pointer is written
  // during Run, so the string has to outlive that call.
  static std::function<void()> Answer(int button, std::wstring* caption = nullptr) {
    return [button, caption] {
      if (caption) *caption = ActiveCaption();
      ClickInActive(button);
    };
  }

  static constexpr int kWaits = 20;
  std::set<HWND> answered_;
  fs::path photos_;
};

// Counts the windows made while a command runs.
int g_windowsMade = 0;

// A hook procedure is a plain function without captures, hence the global counter. The
// notification comes before a window is created, and the next hook's result is passed on because a
// nonzero one would prevent the creation.
LRESULT CountWindowsMade(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_CREATEWND) ++g_windowsMade;
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace

TEST_F(BrowserRepairCommandsTest, QuestionsAnsweredNoChangeNothing) {
  MakeTagged({"a.jpg"});
  Show(1);
  Select({"a.jpg"});
  const std::string before = Bytes(photos_ / "a.jpg");
  struct Case {
    UINT command;
    const wchar_t* caption;
  };
  for (const Case& c : {Case{kRemoveExif, L"Remove EXIF data"}, Case{kFixExifPosition, L"Repair EXIF position"},
                        Case{kRebuildPreview, L"Rebuild EXIF previews"}, Case{kDropPreview, L"Remove EXIF previews"}}) {
    // The caption proves that the question was asked. Unchanged bytes alone would also result from
    // a command that did nothing at all.
    std::wstring caption;
    Run(c.command, {Answer(IDNO, &caption)});
    EXPECT_EQ(caption, c.caption) << c.command;
    EXPECT_EQ(Bytes(photos_ / "a.jpg"), before) << c.command;
  }
}

TEST_F(BrowserRepairCommandsTest, ExifRemovalLeavesEveryOtherBlockAndThePixels) {
  MakeTagged({"a.jpg", "b.jpg", "c.jpg"});
  // All three write bits are taken away and the others kept, which makes b.jpg and c.jpg
  // read-only; a.jpg stays writable, so one run covers both the change and the refusal.
  fs::permissions(photos_ / "b.jpg", fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  fs::permissions(photos_ / "c.jpg", fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  Show(3);
  Select({"a.jpg", "b.jpg", "c.jpg"});
  const std::vector<std::string> before = Blocks(photos_ / "a.jpg");
  ASSERT_TRUE(GroupsOf(before).contains("IFD0") && GroupsOf(before).contains("GPS")) << "the photo has EXIF to lose";
  const std::string pixels = Pixels(photos_ / "a.jpg"), readOnly = Bytes(photos_ / "b.jpg");
  int readOnlyQuestions = 0;
  // No to the first read-only photo, for all of them: the second is not asked about.
  Run(kRemoveExif, {Answer(IDYES), [&] {
                      ++readOnlyQuestions;
                      const HWND question = ::GetActiveWindow();
                      ::CheckDlgButton(question, COverwriteReadonlyFileDlg::kApplyToAllId, BST_CHECKED);
                      ClickInActive(COverwriteReadonlyFileDlg::kNoId);
                    },
                    [&] {
                      const HWND question = ::GetActiveWindow();
                      // This step also runs when no second question comes, at whatever window is
                      // active then. Only a window with the apply-to-all box counts as a read-only
                      // question, so a total of 2 would mean that the first answer was not applied
                      // to c.jpg.
                      if (::GetDlgItem(question, COverwriteReadonlyFileDlg::kApplyToAllId) == nullptr) return;
                      ++readOnlyQuestions;
                      ClickInActive(COverwriteReadonlyFileDlg::kNoId);
                    }});
  EXPECT_EQ(readOnlyQuestions, 1);
  const std::vector<std::string> after = Blocks(photos_ / "a.jpg");
  for (const std::string& group : kExifGroups) EXPECT_FALSE(GroupsOf(after).contains(group)) << group;
  EXPECT_EQ(after, Without(before, kExifGroups)) << "IPTC, XMP and JFIF stay as they were";
  EXPECT_EQ(Pixels(photos_ / "a.jpg"), pixels);
  EXPECT_EQ(Bytes(photos_ / "b.jpg"), readOnly);
  EXPECT_EQ(Blocks(photos_ / "c.jpg"), before) << "the later read-only photo is left too";
}

TEST_F(BrowserRepairCommandsTest, AFileThatCannotBeRewrittenIsNamedAndLeftAsItWas) {
  MakeTagged({"a.jpg", "c.jpg"});
  // Segments that run past the file's end: the file cannot be read as a JPEG.
  WriteBytes(photos_ / "b.jpg", Bytes(photos_ / "a.jpg").substr(0, 40));
  const std::string damaged = Bytes(photos_ / "b.jpg");
  Show(3);
  Select({"a.jpg", "b.jpg", "c.jpg"});
  std::wstring failure;
  // The failure is answered with Ignore, so the run continues. c.jpg comes after the damaged file
  // in the selection, and its missing EXIF shows that one failure does not end the work.
  Run(kRemoveExif, {Answer(IDYES), [&] {
                      failure = ActiveMessage();
                      ClickInActive(IDIGNORE);
                    }});
  EXPECT_NE(failure.find(kp::Utf8ToWide((photos_ / "b.jpg").string())), std::wstring::npos) << failure;
  EXPECT_EQ(Bytes(photos_ / "b.jpg"), damaged);
  for (const char* name : {"a.jpg", "c.jpg"}) {
    EXPECT_FALSE(GroupsOf(Blocks(photos_ / name)).contains("IFD0")) << name << ": the others are done";
  }
}

TEST_F(BrowserRepairCommandsTest, ExifBlockMovesToItsPlaceAndTiffFilesStay) {
  MakeTagged({"a.jpg"});
  browser_test::MakePhoto(photos_ / "b.tif", "64x48");
  Tag(photos_ / "b.tif", {"-Make=Kelvo"});
  // A comment segment put between the JFIF and the EXIF segment.
  std::string bytes = Bytes(photos_ / "a.jpg");
  ASSERT_EQ(bytes.substr(2, 2), "\xFF\xE0");
  // The two length bytes at 4 and 5 are big-endian and count themselves but not the marker, so the
  // segment ends at 4 plus the length: for 0x0010 that is offset 20, where the next marker starts.
  const size_t jfifEnd = 4 + ((static_cast<unsigned char>(bytes[4]) << 8) | static_cast<unsigned char>(bytes[5]));
  // The segment is nine bytes: the marker FF FE, the length 7 (two length bytes and the five
  // letters) and the text. The count is passed explicitly because the literal contains a zero byte
  // at which it would otherwise end.
  bytes.insert(jfifEnd, std::string("\xFF\xFE\x00\x07moved", 9));
  WriteBytes(photos_ / "a.jpg", bytes);
  const std::vector<std::string> markers = Markers(photos_ / "a.jpg");
  ASSERT_GE(markers.size(), 3u);
  // Confirms through exiftool that the comment really separates the two blocks; without this the
  // check after the repair could pass on a file that was never out of order.
  ASSERT_EQ(std::vector<std::string>(markers.begin(), markers.begin() + 3),
            (std::vector<std::string>{"APP0", "COM", "APP1"}));
  const std::vector<std::string> before = Blocks(photos_ / "a.jpg");
  const std::string tiff = Bytes(photos_ / "b.tif"), pixels = Pixels(photos_ / "a.jpg");
  Show(2);
  Select({"a.jpg", "b.tif"});

  Run(kFixExifPosition, {Answer(IDYES)});
  const std::vector<std::string> fixed = Markers(photos_ / "a.jpg");
  ASSERT_GE(fixed.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(fixed.begin(), fixed.begin() + 3),
            (std::vector<std::string>{"APP0", "APP1", "COM"}));
  EXPECT_EQ(Blocks(photos_ / "a.jpg"), before) << "every entry stays";
  EXPECT_EQ(Pixels(photos_ / "a.jpg"), pixels);
  EXPECT_EQ(Bytes(photos_ / "b.tif"), tiff) << "a TIFF file is passed over";
}

TEST_F(BrowserRepairCommandsTest, PreviewIsRebuiltFromThePictureAndDropped) {
  // Larger than the other photos, so that the preview is a real reduction: 640x480 is expected to
  // become 320x240, with the proportions kept.
  browser_test::MakePhoto(photos_ / "a.jpg", "640x480");
  Tag(photos_ / "a.jpg", kTags);
  const std::vector<std::string> before = Blocks(photos_ / "a.jpg");
  ASSERT_FALSE(GroupsOf(before).contains("IFD1")) << "no preview yet";
  const std::string pixels = Pixels(photos_ / "a.jpg");
  Show(1);
  Select({"a.jpg"});

  Run(kRebuildPreview, {Answer(IDYES)});
  const fs::path preview = root_ / "preview.jpg";
  // A shell is used for its redirection, which writes the binary preview straight to a file. That
  // file lies outside the photos folder and so does not become an item of the browser.
  const auto extracted = RunProgram("/usr/bin/env", {"sh", "-c", "exiftool -b -ThumbnailImage '" +
                                                                     (photos_ / "a.jpg").string() + "' > '" +
                                                                     preview.string() + "'"});
  ASSERT_EQ(extracted.exit_code, 0);
  EXPECT_EQ(RunProgram("/usr/bin/env", {"identify", "-format", "%m %wx%h", preview.string()}).out, "JPEG 320x240");
  const std::vector<std::string> rebuilt = Blocks(photos_ / "a.jpg");
  EXPECT_TRUE(GroupsOf(rebuilt).contains("IFD1"));
  // Beyond the preview, the block may gain the picture's size, colour space and components.
  const std::set<std::string> allowed = {"ExifIFD:ExifImageWidth", "ExifIFD:ExifImageHeight", "ExifIFD:ColorSpace",
                                         "ExifIFD:ComponentsConfiguration"};
  std::vector<std::string> unexpected;
  // The comparison runs both ways: first, no line may be new unless its key is allowed, then every
  // earlier line must still be there. A changed value fails both, because whole lines are
  // compared.
  for (const std::string& line : Without(rebuilt, {"IFD1"})) {
    if (std::find(before.begin(), before.end(), line) == before.end() && !allowed.contains(KeyOf(line))) {
      unexpected.push_back(line);
    }
  }
  EXPECT_TRUE(unexpected.empty()) << (unexpected.empty() ? "" : unexpected.front());
  for (const std::string& line : before) {
    EXPECT_NE(std::find(rebuilt.begin(), rebuilt.end(), line), rebuilt.end()) << line;
  }
  EXPECT_EQ(Pixels(photos_ / "a.jpg"), pixels);

  Run(kDropPreview, {Answer(IDYES)});
  // Compared with the listing after the rebuild and not with the first one, since entries the
  // rebuild added outside IFD1 are expected to stay.
  EXPECT_EQ(Blocks(photos_ / "a.jpg"), Without(rebuilt, {"IFD1"}));
  EXPECT_EQ(Pixels(photos_ / "a.jpg"), pixels);
}

TEST_F(BrowserRepairCommandsTest, FileTimesFollowTheCaptureTime) {
  MakeTagged({"a.jpg"});
  browser_test::MakePhoto(photos_ / "b.png", "64x48");
  const std::vector<std::string> before = Blocks(photos_ / "a.jpg");
  const std::string bytes = Bytes(photos_ / "a.jpg");
  // Gives the modification time in seconds since the epoch. Its output and that of date both end
  // in a newline, so the two can be compared as text.
  const auto stat = [](const fs::path& path) {
    return RunProgram("/usr/bin/env", {"stat", "-c", "%Y", path.string()}).out;
  };
  const std::string untagged = stat(photos_ / "b.png");
  Show(2);
  Select({"a.jpg", "b.png"});

  std::wstring heading;
  Run(kFileTimes, {[&] {
        heading = warning_reading::Heading(::GetActiveWindow());
        warning_reading::Press(::GetActiveWindow(), IDCANCEL);
      }});
  EXPECT_EQ(heading, L"Change file dates");
  // Also the precondition of the next run: the time is not yet the capture time, so the later
  // match must come from the command. date reads the given time in the local time zone.
  EXPECT_NE(stat(photos_ / "a.jpg"), RunProgram("/usr/bin/env", {"date", "-d", "2021-06-15 10:20:30", "+%s"}).out);

  Run(kFileTimes, {[] { warning_reading::Press(::GetActiveWindow(), IDOK); }});
  EXPECT_EQ(stat(photos_ / "a.jpg"), RunProgram("/usr/bin/env", {"date", "-d", "2021-06-15 10:20:30", "+%s"}).out)
      << "the camera's local time";
  EXPECT_EQ(stat(photos_ / "b.png"), untagged) << "a photo without a capture time keeps its times";
  EXPECT_EQ(Bytes(photos_ / "a.jpg"), bytes) << "the content stays";
  EXPECT_EQ(Blocks(photos_ / "a.jpg"), before);

  // Once the warning is silenced, the command asks nothing (an unanswered window fails Run).
  ASSERT_EQ(RunProgram("/usr/bin/env", {"touch", (photos_ / "a.jpg").string()}).exit_code, 0);
  // The photo was touched just before, which moves its time away from the capture time; the final
  // match therefore shows that the silenced command still did its work.
  KbaSaveRegIntW(kShowOnceKey, L"HideSetFileTimeWarning", 1, 0);
  Run(kFileTimes);
  EXPECT_EQ(stat(photos_ / "a.jpg"), RunProgram("/usr/bin/env", {"date", "-d", "2021-06-15 10:20:30", "+%s"}).out);
}

TEST_F(BrowserRepairCommandsTest, ChosenBlocksLeaveEveryJpegAndAFailedFileIsNamed) {
  MakeTagged({"a.jpg", "b.jpg"});
  // A JPEG whose segments run past its end cannot be rewritten.
  WriteBytes(photos_ / "c.jpg", Bytes(photos_ / "a.jpg").substr(0, 40));
  browser_test::MakePhoto(photos_ / "d.png", "64x48");
  const std::string damaged = Bytes(photos_ / "c.jpg"), png = Bytes(photos_ / "d.png");
  const std::vector<std::string> before = Blocks(photos_ / "a.jpg");
  ASSERT_TRUE(GroupsOf(before).contains("IPTC"));
  Show(4);
  Select({"a.jpg", "b.jpg", "c.jpg", "d.png"});

  std::wstring failure;
  // FFED is the JPEG marker APP13, the segment that carries the IPTC data. The first step removes
  // only that kind, the second reads the report naming the file that failed.
  Run(kRemoveBlocks, {[] {
                        TickRowsOf(L"FFED");
                        ClickInActive(IDOK);
                      },
                      [&] {
                        failure = ActiveMessage();
                        ClickInActive(IDOK);
                      }});
  // exiftool lists the content of this one segment under two groups, so both leave the listing
  // together while the EXIF and XMP lines must remain.
  const std::set<std::string> iptc = {"IPTC", "Photoshop"};
  for (const char* name : {"a.jpg", "b.jpg"}) {
    const std::vector<std::string> after = Blocks(photos_ / name);
    EXPECT_FALSE(GroupsOf(after).contains("IPTC")) << name;
    EXPECT_EQ(after, Without(before, iptc)) << name;
  }
  EXPECT_EQ(Bytes(photos_ / "c.jpg"), damaged);
  EXPECT_EQ(Bytes(photos_ / "d.png"), png);
  EXPECT_NE(failure.find(kp::Utf8ToWide((photos_ / "c.jpg").string())), std::wstring::npos) << failure;
  EXPECT_EQ(failure.find(L"a.jpg"), std::wstring::npos) << "only the failed file is named";
}

TEST_F(BrowserRepairCommandsTest, CancelledBlockRemovalStopsAfterTheFileInHand) {
  MakeTagged({"a.jpg", "b.jpg", "c.jpg"});
  const std::vector<std::string> before = Blocks(photos_ / "a.jpg");
  Show(3);
  Select({"a.jpg", "b.jpg", "c.jpg"});

  bool progressShown = false;
  Run(kRemoveBlocks, {[&] {
        TickRowsOf(L"FFED");
        // The progress window already exists while the block choice is open, so its handle can be
        // taken here. The cancel is posted after OK and not sent: it waits in the queue until the
        // command next takes messages, by which time a.jpg is done and b.jpg is not begun.
        const HWND progress = ::FindWindowW(nullptr, L"Remove JPEG blocks");
        progressShown = progress != nullptr;
        ClickInActive(IDOK);
        ::PostMessageW(progress, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
      }});
  EXPECT_TRUE(progressShown);
  EXPECT_EQ(Blocks(photos_ / "a.jpg"), Without(before, {"IPTC", "Photoshop"}));
  EXPECT_EQ(Blocks(photos_ / "b.jpg"), before);
  EXPECT_EQ(Blocks(photos_ / "c.jpg"), before);
  EXPECT_EQ(::FindWindowW(nullptr, L"Remove JPEG blocks"), nullptr) << "the progress window is gone";
}

TEST_F(BrowserRepairCommandsTest, BlockRemovalWithoutJpegsShowsNoWindow) {
  browser_test::MakePhoto(photos_ / "a.png", "64x48");
  const std::string png = Bytes(photos_ / "a.png");
  Show(1);
  Select({"a.png"});
  // The browser's own posted start work runs first: only the command's windows are counted.
  kp::ui::null_host::PumpMessages();
  g_windowsMade = 0;
  // Limited to this thread and set only after the pending messages have run, so the count covers
  // nothing but the windows made during the command. Run gets no steps, and its catch-all would
  // report a window that stayed open.
  const HHOOK hook = SetWindowsHookExW(WH_CBT, CountWindowsMade, nullptr, GetCurrentThreadId());
  ASSERT_NE(hook, nullptr);
  Run(kRemoveBlocks);
  UnhookWindowsHookEx(hook);
  EXPECT_EQ(g_windowsMade, 0) << "neither the block choice nor a progress window";
  EXPECT_EQ(Bytes(photos_ / "a.png"), png);
}
