// SPDX-License-Identifier: GPL-3.0-or-later
// The data disc wizard on the headless host: the summary's counts, the burn that cannot start
// the burning program (said, no project left), the viewer's staging read back by python's
// configparser and iconv, the temporary folders made private and removed without following a
// planted link, and the copy into a folder checked by diff -r.
#include "klu/acquire/disc/burn_data_cd_wizard.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "kba/strings.h"
#include "klu/acquire/disc/burn_data_cd_save_dialog.h"
#include "klu/shell/shell_helpers.h"
#include "klu/tests/owned_dialog_test.h"
#include "platform/ui/tests/dialog_items.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;
namespace null_host = kp::ui::null_host;

namespace {

std::wstring Wide(const fs::path& path) { return kp::Utf8ToWide(path.string()); }
fs::path Native(const std::wstring& path) { return kp::WideToUtf8(path); }

// Every test starts from the same tree: the folders Trip and Trip/Day 2 and three files of 1000,
// 2500 and 5 bytes. The tests count on these figures (five entries, 3505 bytes in all), so a
// change to the tree changes their expected values too.
class BurnDataCDWizardTest : public OwnedDialogTest {
 protected:
  BurnDataCDWizardTest() : OwnedDialogTest("Software\\KelvoDataDiscTest", L"DataDiscOwner") {}

  void SetUp() override {
    OwnedDialogTest::SetUp();
    fs::create_directories(photos_ / "Trip" / "Day 2");
    kelvo::test::WriteFileBytes(photos_ / "Trip" / "a.jpg", std::string(1000, 'a'));
    kelvo::test::WriteFileBytes(photos_ / "Trip" / "Day 2" / "b.png", std::string(2500, 'b'));
    kelvo::test::WriteFileBytes(photos_ / "Trip" / "Day 2" / "notes.txt", "notes");
    // The base is the parent of Trip, so names on the disc start with "/Trip". That is what lets a
    // copy of the disc be compared with photos_ itself.
    AddDataDiscEntry(nullptr, list_, Wide(photos_ / "Trip").c_str(), Wide(photos_).c_str());
  }

  // The project files of the burning program in the temporary folder.
  static int Projects() {
    int count = 0;
    for (const auto& entry : fs::directory_iterator(fs::temp_directory_path())) {
      // rfind with position 0 matches at the start of the name only, and the comparison adds 0 or
      // 1. The temporary folder is shared with other programs, so callers compare a count before
      // with one after and don't expect zero.
      count += entry.path().filename().string().rfind("KRE", 0) == 0;
    }
    return count;
  }

  const fs::path photos_ = kelvo::test::MakeTempDir("disc-photos");
  CDataDiscList list_;
};

TEST_F(BurnDataCDWizardTest, TheSummaryCountsTheDiscAndABurnWithoutTheBurningProgramIsSaid) {
  CBurnDataCDWizard wizard(30131, list_, Wide(photos_).c_str(), L"Holiday", &ownerWnd_, 0, 1);
  ASSERT_TRUE(wizard.Create(&ownerWnd_));
  // No disc viewer here: the option is off and cannot be turned on.
  HWND viewer = wizard.GetActivePage()->m_hWnd;
  EXPECT_EQ(BST_UNCHECKED, IsDlgButtonChecked(viewer, CBurnDataCDCDViewer::kAddViewerId));
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(viewer, CBurnDataCDCDViewer::kAddViewerId)));
  // The list does hold folders here, so this control is not disabled for want of a folder to
  // choose.
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(viewer, CBurnDataCDCDViewer::kStartFolderId)));
  ASSERT_TRUE(wizard.PressButton(PSBTN_NEXT));
  null_host::PumpMessages();
  // The handle is fetched again because Next has made another page the active one; the earlier
  // handle belongs to the viewer page.
  const HWND summary = wizard.GetActivePage()->m_hWnd;
  ASSERT_EQ(1, wizard.GetActiveIndex());
  wchar_t size[64] = {};
  // 3505 is 1000 + 2500 + 5. The summary's text takes the three files, the two folders and this
  // size, in that order.
  Kba::GenerateFileSizeTextW(3505, size, 64, 1, Kba::FileSizeAutomatic, 0, nullptr);
  EXPECT_EQ(TextFilled(Text(CBurnDataCDSummary::kSummaryText), {L"3", L"2", size}),
            ItemText(summary, CBurnDataCDSummary::kSummaryId));

  const int before = Projects();
  std::wstring message;
  // Queued before the click, because the message box runs its own loop inside SendMessageW: the
  // call returns only once the box is answered, so nothing after it could press the button.
  null_host::WhenIdle([&] {
    const HWND box = ActiveMessageBox();
    message = ItemText(box, 0xFFFF);
    Press(box, IDOK);
  });
  SendMessageW(summary, WM_COMMAND, MAKEWPARAM(CBurnDataCDSummary::kImageId, BN_CLICKED), 0);
  EXPECT_EQ(Text(CBurnDataCDWizard::kBurnFailedText), message);
  // If the text resource were missing, both sides of the comparison above could be empty and still
  // match; this line rules that out.
  EXPECT_FALSE(message.empty());
  EXPECT_EQ(before, Projects()) << "the project of a burn that did not start is deleted";
  EXPECT_TRUE(IsWindow(wizard.m_hWnd)) << "the wizard stays open";
  wizard.DestroyWindow();
}

// The wizard lives in an inner block, so that its destructor has run when the folders are checked
// for removal. The paths are kept outside the block because the wizard can't be asked for them
// afterwards.
TEST_F(BurnDataCDWizardTest, TheViewerIsStagedIntoAPrivateFolderRemovedWithoutFollowingLinks) {
  const fs::path outside = kelvo::test::MakeTempDir("disc-outside");
  kelvo::test::WriteFileBytes(outside / "keep.jpg", "keep");
  fs::path working, staging;
  {
    CBurnDataCDWizard wizard(30131, list_, Wide(photos_).c_str(), L"Holiday", &ownerWnd_, 0, 7);
    working = Native(wizard.WorkingFolder());
    ASSERT_TRUE(fs::is_directory(working));
    // Only exif and interval differ from the defaults. The other values in the expected
    // viewer.ini, such as Loop=1 and Toolbar=1, are the defaults of DiscViewerOptions.
    DiscViewerOptions options;
    options.exif = 1;
    options.interval = 12;
    ASSERT_TRUE(wizard.StageDiscViewer(options));
    // With the separator left on, parent_path in the loop below would give the staging folder
    // itself and not the temporary folder.
    staging = Native(wizard.StagingFolder()).parent_path();  // without its trailing separator
    for (const fs::path& folder : {working, staging}) {
      struct stat status {};
      // lstat describes the path itself, so a link in place of the folder would not pass with its
      // target's mode. The mask 0777 drops the file type bits and leaves the permissions to
      // compare.
      ASSERT_EQ(0, lstat(folder.c_str(), &status));
      EXPECT_EQ(0700u, status.st_mode & 0777) << folder;
      EXPECT_EQ(fs::temp_directory_path(), folder.parent_path());
    }
    // The script prints one line for each file in argument order, as section:key=value lists.
    // optionxform=str keeps the case of the keys, which configparser would otherwise lower. A file
    // that can't be opened is skipped without an error and gives an empty line, so it shows in the
    // comparison and not in the exit code.
    const auto ini = kelvo::test::RunProgram(
        "/usr/bin/python3",
        {"-c",
         "import configparser,sys\n"
         "for f in sys.argv[1:]:\n"
         "  c=configparser.ConfigParser(); c.optionxform=str; c.read(f)\n"
         "  print(';'.join(s+':'+','.join(k+'='+v for k,v in c[s].items()) for s in c.sections()))\n",
         (staging / "viewer.ini").string(), (staging / "autorun.inf").string(),
         (staging / "_@KdaAlbumData.kda").string()});
    ASSERT_EQ(0, ini.exit_code) << ini.err;
    EXPECT_EQ(
        "Slideshow:Auto=0,Interval=12,Loop=1;Windows:Info=1,Exif=1,Thumbnails=1,Toolbar=1;Options:ForceINI=1;"
        "Misc:SortOrder=7\n"
        "autorun:open=start.exe,icon=start.exe,0\n"
        "Attributes:ForceHide=1\n",
        ini.out)
        << "without a start folder there is no Folder section";
    const auto files = kelvo::test::RunProgram("/usr/bin/iconv", {"-f", "UTF-16LE", "-t", "UTF-8", (staging / "filelist.ini").string()});
    ASSERT_EQ(0, files.exit_code) << files.err;
    // The count covers all five entries, but only the three files get a line: "5", CR LF, then
    // three sources each ended by a bare LF.
    std::string expected = std::to_string(list_.Count()) + "\r\n";
    for (const SCDFile& entry : list_.Entries()) {
      if (!IsFolderEntry(entry)) expected += kp::WideToUtf8(entry.source) + "\n";
    }
    EXPECT_EQ(expected, files.out) << "folders are counted, files listed";
    // In UTF-16LE the low byte comes first, so a file that starts with the digit 5 starts with
    // that character's own byte; a byte-order mark would put 0xFF there.
    EXPECT_EQ('5', kelvo::test::ReadFileBytes(staging / "filelist.ini")[0]) << "no byte-order mark";
    const std::deque<SCDFile>& viewerFiles = wizard.ViewerFiles().Entries();
    // The entries are checked by position below, so too short a list has to end the test here,
    // before it is indexed.
    ASSERT_GE(viewerFiles.size(), 9u);
    EXPECT_STREQ(L"/autorun.inf", viewerFiles[0].name);
    EXPECT_STREQ(L"/KCDViewer/Program/CDKLUCache.dat/data.kelvo-rawdata-cache", viewerFiles[7].name);
    EXPECT_EQ(fs::file_size(staging / "autorun.inf"), viewerFiles[0].size);
    // Staged files stay out of the outputs while the viewer is not added.
    EXPECT_EQ(list_.Count(), wizard.OutputList().size());
    wizard.SetAddViewer(TRUE);
    EXPECT_EQ(list_.Count() + viewerFiles.size(), wizard.OutputList().size());
    // One link to a folder and one to a file, one in each temporary folder. A removal that
    // followed either of them would delete keep.jpg, which is read back after the block.
    fs::create_symlink(outside, staging / "planted");
    fs::create_symlink(outside / "keep.jpg", working / "planted.jpg");
  }
  EXPECT_FALSE(fs::exists(working));
  EXPECT_FALSE(fs::exists(staging));
  EXPECT_EQ("keep", kelvo::test::ReadFileBytes(outside / "keep.jpg"));
}

// The copy dialog run on the list into the folder, the message boxes it shows answered in
// turn; their texts.
std::vector<std::wstring> CopyThroughDialog(CWnd* owner, const CDataDiscList& list, const fs::path& target,
                                            std::vector<int> answers) {
  std::vector<std::wstring> messages;
  // Queued before DoModal, which does not return until the dialog ends. This first handler fills
  // in the folder and presses OK; the ones queued after it answer the message boxes that follow.
  null_host::WhenIdle([&] {
    const HWND dialog = GetActiveWindow();
    SetDlgItemTextW(dialog, CBurnDataCDSaveDialog::kFolderId, Wide(target).c_str());
    Press(dialog, IDOK);
  });
  for (const int answer : answers) {
    // answer is captured by value because the loop variable is gone when the handler runs.
    // messages is captured by reference and outlives the handlers, as DoModal finishes before this
    // function returns.
    null_host::WhenIdle([&messages, answer] {
      const HWND box = ActiveMessageBox();
      messages.push_back(ItemText(box, 0xFFFF));
      Press(box, answer);
    });
  }
  CBurnDataCDSaveDialog dialog(owner, {list.Entries().begin(), list.Entries().end()});
  EXPECT_EQ(IDOK, dialog.DoModal());
  return messages;
}

TEST_F(BurnDataCDWizardTest, TheCopyIntoAFolderHoldsTheDiscAsListed) {
  // Only the parent is made here. The folder "disc" does not exist yet, so the first copy has to
  // create it and shows a single box, the one that says the copy is done.
  const fs::path target = kelvo::test::MakeTempDir("disc-copy") / "disc";
  EXPECT_EQ(std::vector<std::wstring>{Text(CBurnDataCDSaveDialog::kCopiedText)},
            CopyThroughDialog(&ownerWnd_, list_, target, {IDOK}));
  ASSERT_TRUE(fs::is_directory(target));
  // diff -r exits with 0 only when both trees hold the same names and contents, so a file missing
  // from the copy and one too many both fail.
  const auto diff = kelvo::test::RunProgram("/usr/bin/diff", {"-r", photos_.string(), target.string()});
  EXPECT_EQ(0, diff.exit_code) << diff.out << diff.err;

  // Into the folder again: asked first, then the files of the same name are replaced.
  kelvo::test::WriteFileBytes(target / "Trip" / "a.jpg", "older");
  EXPECT_EQ((std::vector<std::wstring>{Text(CBurnDataCDSaveDialog::kNotEmptyText), Text(CBurnDataCDSaveDialog::kCopiedText)}),
            CopyThroughDialog(&ownerWnd_, list_, target, {IDYES, IDOK}));
  EXPECT_EQ(0, kelvo::test::RunProgram("/usr/bin/diff", {"-r", photos_.string(), target.string()}).exit_code);
}

}  // namespace
