// SPDX-License-Identifier: GPL-3.0-or-later
// Splitting a multipage TIFF file through the dialog on the headless host: the names from
// prefix, start, step and digits, the pages compared by ImageMagick with the pages tiffsplit
// writes, the overwrite question's No and Cancel, and a file that does not load.
#include "klu/acquire/tiff/tiff_split_dialog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "kba/registry.h"
#include "kba/runtime.h"
#include "klu/acquire/tiff/tests/tiff_files.h"
#include "klu/acquire/tiff/tiff_page_files.h"
#include "klu/tests/owned_dialog_test.h"
#include "platform/ui/tests/dialog_items.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;
namespace null_host = kp::ui::null_host;
using kelvo::test::tiff::Wide;

namespace {

// Drives CDlgTiffSplit on a three-page scan.tif and compares the pages it writes with those of
// tiffsplit. The reference pages lie in a folder of their own, so Written sees only what is in the
// dialog's folder. Run queues the typed values and then the answers before DoModal, so they are
// played in that order. The tests with a taken name rely on the pages being written from the last
// to the first.
class TiffSplit : public OwnedDialogTest {
 protected:
  TiffSplit() : OwnedDialogTest("Software\\KelvoTiffSplitTest", L"TiffSplitOwner") {}

  void SetUp() override {
    KbaInit();
    OwnedDialogTest::SetUp();
    kelvo::test::tiff::MakeThreePages(folder_ / "scan.tif");
    const auto run = kelvo::test::RunProgram("/usr/bin/tiffsplit", {(folder_ / "scan.tif").string(),
                                                                     (reference_ / "page").string()});
    ASSERT_EQ(0, run.exit_code) << run.err;
  }

  // Runs the dialog on the file with the values typed, OK pressed and the questions answered
  // in turn; their texts.
  std::vector<std::wstring> Run(const std::wstring& prefix, int start, int step, int digits, std::vector<int> answers,
                                const fs::path& file = {}) {
    std::vector<std::wstring> messages;
    null_host::WhenIdle([&] {
      const HWND dialog = GetActiveWindow();
      SetDlgItemTextW(dialog, CDlgTiffSplit::kPrefixId, prefix.c_str());
      SetDlgItemTextW(dialog, CDlgTiffSplit::kStartId, std::to_wstring(start).c_str());
      SetDlgItemTextW(dialog, CDlgTiffSplit::kStepId, std::to_wstring(step).c_str());
      SetDlgItemTextW(dialog, CDlgTiffSplit::kDigitsId, std::to_wstring(digits).c_str());
      Press(dialog, IDOK);
    });
    kelvo::test::tiff::AnswerMessages(answers, messages);
    const fs::path source = file.empty() ? folder_ / "scan.tif" : file;
    CDlgTiffSplit dialog(&ownerWnd_, Wide(source).c_str());
    // IDOK is expected of every run, including those where the question is cancelled or the file
    // does not load.
    EXPECT_EQ(IDOK, dialog.DoModal());
    return messages;
  }

  // Leaves out names ending in .tif, which hides the sources scan.tif and broken.tif. This works
  // as long as the pages are written in another format, here PNG.
  std::set<std::string> Written() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_)) {
      if (entry.path().extension() != ".tif") names.insert(entry.path().filename().string());
    }
    return names;
  }

  // The page file holds the pixels of tiffsplit's page (from 0).
  void ExpectPage(const std::string& name, int page) const {
    // tiffsplit adds three letters to the prefix, counting from aaa, so page 1 is pageaab.tif.
    // Changing only the last letter covers pages 0 to 25.
    const std::string reference = (reference_ / ("pageaa" + std::string(1, static_cast<char>('a' + page)) + ".tif")).string();
    EXPECT_EQ("0", kelvo::test::tiff::PixelsApart((folder_ / name).string(), reference)) << name;
  }

  const fs::path folder_ = kelvo::test::MakeTempDir("tiff-split");
  const fs::path reference_ = kelvo::test::MakeTempDir("tiff-split-reference");
};

TEST_F(TiffSplit, EveryPageAsAPngOfItsOwnNumberedFromStartByStep) {
  EXPECT_TRUE(Run(L"scan", 1, 1, 3, {}).empty());
  EXPECT_EQ((std::set<std::string>{"scan001.png", "scan002.png", "scan003.png"}), Written());
  for (int page = 0; page < 3; ++page) ExpectPage("scan00" + std::to_string(page + 1) + ".png", page);

  // Start 10 and step 5 give 10, 15 and 20, so p15 is page 1. The files of the first run are still
  // in the folder, so the new names are looked up one by one instead of comparing the whole set.
  EXPECT_TRUE(Run(L"p", 10, 5, 1, {}).empty());
  for (const char* name : {"p10.png", "p15.png", "p20.png"}) EXPECT_TRUE(Written().count(name)) << name;
  ExpectPage("p15.png", 1);
  wchar_t* prefix = KbaLoadRegStringW(CDlgTiffSplit::kSettingsKey, L"Prefix", L"", 0);
  EXPECT_EQ(std::wstring(L"p"), prefix);
  // The loaded string has to be released with its own function, after its last use.
  KbaFreeLoadedStringW(prefix);
  EXPECT_EQ(10, KbaLoadRegIntW(CDlgTiffSplit::kSettingsKey, L"Start", -1, -9, 999, 0));
  EXPECT_EQ(5, KbaLoadRegIntW(CDlgTiffSplit::kSettingsKey, L"Step", -1, -9, 999, 0));
}

// The digit count is a minimum: 1 with three digits is padded to 001, while 12 with one digit
// keeps both. The prefix is cut before the number is added, so 300 letters become 260 and the 7
// still follows.
TEST_F(TiffSplit, NamesKeepAtLeastTheDigits) {
  EXPECT_EQ(L"scan001", SplitPageName(L"scan", 1, 3));
  EXPECT_EQ(L"scan12", SplitPageName(L"scan", 12, 1));
  EXPECT_EQ(L"x000012", SplitPageName(L"x", 12, 6));
  EXPECT_EQ(std::wstring(260, L'a') + L"7", SplitPageName(std::wstring(300, L'a'), 7, 1));
}

// Page 2 comes first and wants scan003; No lowers its number to 2. The shift stays for the pages
// before it, so page 1 goes to scan001 and page 0 to scan000. The lower names are free, so one
// answer is enough.
TEST_F(TiffSplit, NoTriesTheSamePageWithTheNextLowerNumber) {
  kelvo::test::WriteFileBytes(folder_ / "scan003.png", "older");
  const auto messages = Run(L"scan", 1, 1, 3, {IDNO});
  ASSERT_EQ(1u, messages.size());
  EXPECT_NE(std::wstring::npos, messages[0].find(Wide(folder_ / "scan003.png")));
  EXPECT_EQ("older", kelvo::test::ReadFileBytes(folder_ / "scan003.png"));
  ExpectPage("scan002.png", 2);
  ExpectPage("scan001.png", 1);
  ExpectPage("scan000.png", 0);
}

// The taken name belongs to the last page, which is tried first, so Cancel comes before any page
// is written although scan001 and scan002 are free.
TEST_F(TiffSplit, CancelAtTheFirstQuestionWritesNothingAndKeepsTheSettings) {
  kelvo::test::WriteFileBytes(folder_ / "scan003.png", "older");
  EXPECT_EQ(1u, Run(L"scan", 1, 1, 3, {IDCANCEL}).size());
  EXPECT_EQ((std::set<std::string>{"scan003.png"}), Written());
  EXPECT_EQ("older", kelvo::test::ReadFileBytes(folder_ / "scan003.png"));
  EXPECT_EQ(1, KbaLoadRegIntW(CDlgTiffSplit::kSettingsKey, L"Start", -1, -9, 999, 0));
  // 100 is the id a PageOutputFormat starts with; it is stored although the format dialog was not
  // opened.
  EXPECT_EQ(100, KbaLoadRegIntW(CDlgTiffSplit::kSettingsKey, L"Format", -1, -9, 999, 0));
}

TEST_F(TiffSplit, AFileThatDoesNotLoadIsSaidAndNothingWritten) {
  kelvo::test::WriteFileBytes(folder_ / "broken.tif", "II*\0 not really");
  const auto messages = Run(L"scan", 1, 1, 3, {IDOK}, folder_ / "broken.tif");
  ASSERT_EQ(1u, messages.size());
  EXPECT_NE(std::wstring::npos, messages[0].find(Wide(folder_ / "broken.tif")));
  EXPECT_TRUE(Written().empty());
  // The typed values are stored even though the source gave no pages.
  EXPECT_EQ(3, KbaLoadRegIntW(CDlgTiffSplit::kSettingsKey, L"Digits", -1, -9, 999, 0));
}

}  // namespace
