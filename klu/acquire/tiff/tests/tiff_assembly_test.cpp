// SPDX-License-Identifier: GPL-3.0-or-later
// Joining photos into a multipage TIFF file through the dialog on the headless host: pages and
// compression read back by tiffinfo, pages compared by ImageMagick with the pages tiffsplit
// takes out of the sources; unreadable files named, the overwrite question, and a write that
// fails leaving the file it was to replace as it was.
#include "klu/acquire/tiff/tiff_assembly_dialog.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "kba/registry.h"
#include "kba/runtime.h"
#include "klu/acquire/tiff/tiff_page_files.h"
#include "klu/acquire/tiff/tests/tiff_files.h"
#include "klu/tests/owned_dialog_test.h"
#include "platform/ui/combobox.h"
#include "platform/ui/tests/dialog_items.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;
namespace null_host = kp::ui::null_host;
using kelvo::test::tiff::Wide;

namespace {

// Drives CDlgTiffAssembly through its controls and checks the files and settings it leaves. SetUp
// puts a one-page a.jpg, a three-page b.tif and an unreadable broken.jpg into the test's folder.
// Run queues its steps with WhenIdle before it calls DoModal, which does not return until the
// dialog closes; the steps then play the user in the order they were queued. A test that expects a
// message box has to queue exactly one answer for it.
class TiffAssembly : public OwnedDialogTest {
 protected:
  TiffAssembly() : OwnedDialogTest("Software\\KelvoTiffAssemblyTest", L"TiffAssemblyOwner") {}

  void SetUp() override {
    KbaInit();
    OwnedDialogTest::SetUp();
    kelvo::test::tiff::MakePhoto(folder_ / "a.jpg", "gradient:yellow-purple");
    kelvo::test::tiff::MakeThreePages(folder_ / "b.tif");
    kelvo::test::WriteFileBytes(folder_ / "broken.jpg", "not a photo at all");
  }

  // Runs the dialog on the files: the name typed, the compression chosen, OK pressed, and the
  // message boxes answered in turn; their texts.
  std::vector<std::wstring> Run(const std::vector<std::wstring>& files, const std::wstring& name, int compression,
                                std::vector<int> answers, const wchar_t* focused = nullptr) {
    std::vector<std::wstring> messages;
    // The step holds name, compression and, through AnswerMessages, messages by reference, so it
    // has to run before Run returns; DoModal below keeps them alive that long.
    null_host::WhenIdle([&] {
      const HWND dialog = GetActiveWindow();
      SetDlgItemTextW(dialog, CDlgTiffAssembly::kNameId, name.c_str());
      SendDlgItemMessageW(dialog, CDlgTiffAssembly::kCompressionId, CB_SETCURSEL, compression, 0);
      // CB_SETCURSEL does not make a combo box notify its parent, so the notification a user's
      // choice would cause is sent by hand. The dialog enables or disables the quality slider on
      // it.
      SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(CDlgTiffAssembly::kCompressionId, CBN_SELCHANGE), 0);
      Press(dialog, IDOK);
    });
    // Queued after the step that presses OK, so the first answer finds the message box that OK
    // brings up.
    kelvo::test::tiff::AnswerMessages(answers, messages);
    // The focused path decides the output folder, so a.jpg sends the joined file to folder_
    // whatever the list holds. The default name made from it is replaced by the typed one.
    const std::wstring path = focused != nullptr ? focused : Wide(folder_ / "a.jpg");
    CDlgTiffAssembly dialog(&ownerWnd_, path.c_str(), files);
    dialog.DoModal();
    return messages;
  }

  std::wstring Path(const char* name) const { return Wide(folder_ / name); }

  const fs::path folder_ = kelvo::test::MakeTempDir("tiff-assembly");
};

TEST_F(TiffAssembly, EveryPageOfEveryFileInOrderWithTheChosenCompression) {
  const struct {
    // The row of the compression combo box, which is also the value the dialog stores.
    int index;
    const char* scheme;
  } cases[] = {{0, "None"}, {1, "PackBits"}, {2, "LZW"}, {3, "AdobeDeflate"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scheme);
    // Each compression gets a file name of its own, because a second run on the same name would
    // bring up the overwrite question and no answer is queued for it.
    const std::wstring name = L"joined" + std::to_wstring(c.index);
    EXPECT_TRUE(Run({Path("a.jpg"), Path("b.tif")}, name, c.index, {}).empty());
    const fs::path joined = folder_ / (kp::WideToUtf8(name) + ".tif");
    // a.jpg gives one page and b.tif three, so there are four directories, and each of them
    // reports the chosen scheme.
    EXPECT_EQ(4, kelvo::test::tiff::DirectoryCount(joined));
    EXPECT_EQ(4, kelvo::test::tiff::CountOf(joined, std::string("Compression Scheme: ") + c.scheme + "\n"));
    EXPECT_EQ("0", kelvo::test::tiff::PixelsApart(joined.string() + "[0]", (folder_ / "a.jpg").string()));
    for (int page = 1; page <= 3; ++page) {
      // Page 0 of the joined file is a.jpg, so the pages of b.tif are shifted by one: joined page
      // 1 is compared with its page 0, and joined page 3 with its page 2.
      EXPECT_EQ("0", kelvo::test::tiff::PixelsApart(joined.string() + "[" + std::to_string(page) + "]",
                                                    (folder_ / "b.tif").string() + "[" + std::to_string(page - 1) + "]"));
    }
  }
}

TEST_F(TiffAssembly, JpegCompressionWritesJpegPagesAtTheQuality) {
  // Stored before the dialog opens, because Run does not touch the slider: OnInitDialog loads the
  // 92, and closing saves it again, which is checked below.
  KbaSaveRegIntW(CDlgTiffAssembly::kSettingsKey, L"TAJpegQuality", 92, 0);
  EXPECT_TRUE(Run({Path("b.tif")}, L"jpeg", kTiffJpegChoice, {}).empty());
  const fs::path joined = folder_ / "jpeg.tif";
  EXPECT_EQ(3, kelvo::test::tiff::CountOf(joined, "Compression Scheme: JPEG\n"));
  // JPEG is lossy, so the last page is held to a signal-to-noise ratio above 30 dB instead of an
  // exact pixel count.
  EXPECT_GT(kelvo::test::tiff::PeakSignalToNoise(joined.string() + "[2]", (folder_ / "b.tif").string() + "[2]"), 30);
  EXPECT_EQ(92, KbaLoadRegIntW(CDlgTiffAssembly::kSettingsKey, L"TAJpegQuality", -1, -9, 999, 0));
  EXPECT_EQ(kTiffJpegChoice, KbaLoadRegIntW(CDlgTiffAssembly::kSettingsKey, L"TACompression", -1, -9, 999, 0));
}

TEST_F(TiffAssembly, AFileThatDoesNotLoadIsLeftOutAndNamed) {
  // The single answer closes the box that names the unreadable file. The joining goes on with
  // b.tif, so its three pages are still written.
  const auto messages = Run({Path("broken.jpg"), Path("b.tif")}, L"some", 2, {IDOK});
  ASSERT_EQ(1u, messages.size());
  EXPECT_NE(std::wstring::npos, messages[0].find(Path("broken.jpg"))) << kp::WideToUtf8(messages[0]);
  EXPECT_EQ(3, kelvo::test::tiff::DirectoryCount(folder_ / "some.tif"));

  // Nothing readable: said, and no file.
  EXPECT_EQ(1u, Run({Path("broken.jpg")}, L"none", 2, {IDOK}).size());
  EXPECT_FALSE(fs::exists(folder_ / "none.tif"));
}

TEST_F(TiffAssembly, TheDefaultNameIsTheFocusedPhotosWithMpInItsFolder) {
  // No photo.jpg is made: the name and the folder come from the path's text alone. The folder
  // keeps its trailing slash because TargetPath appends the file name directly.
  CDlgTiffAssembly dialog(&ownerWnd_, Path("photo.jpg").c_str(), {});
  EXPECT_EQ(L"photo_mp", dialog.GetDefaultName());
  EXPECT_EQ(Wide(folder_) + L"/", dialog.GetOutputFolder());
  // Without a focused path, from the first file.
  const std::vector<std::wstring> files = {Path("b.tif")};
  CDlgTiffAssembly fromList(&ownerWnd_, L"", files);
  EXPECT_EQ(L"b_mp", fromList.GetDefaultName());

  std::wstring shown;
  null_host::WhenIdle([&] {
    shown = ItemText(GetActiveWindow(), CDlgTiffAssembly::kNameId);
    Press(GetActiveWindow(), IDOK);
  });
  // With both given, the focused path supplies the name and the list supplies the pages, so
  // photo_mp.tif holds the three pages of b.tif. OK is pressed without typing, which shows that
  // the default name is used as it stands.
  CDlgTiffAssembly run(&ownerWnd_, Path("photo.jpg").c_str(), files);
  run.DoModal();
  EXPECT_EQ(L"photo_mp", shown);
  EXPECT_EQ(3, kelvo::test::tiff::DirectoryCount(folder_ / "photo_mp.tif"));
}

// The three steps follow one dialog: OK with a taken name, No to the question, then OK with a free
// name. They must be queued in that order, since each acts on the window the one before it left
// active.
TEST_F(TiffAssembly, NoToTheOverwriteQuestionKeepsTheDialogForAnotherName) {
  kelvo::test::WriteFileBytes(folder_ / "taken.tif", "older");
  std::vector<std::wstring> messages;
  bool stillOpen = false;
  null_host::WhenIdle([&] {
    SetDlgItemTextW(GetActiveWindow(), CDlgTiffAssembly::kNameId, L"taken");
    Press(GetActiveWindow(), IDOK);
  });
  null_host::WhenIdle([&] {
    messages.push_back(ItemText(ActiveMessageBox(), 0xFFFF));
    Press(ActiveMessageBox(), IDNO);
  });
  null_host::WhenIdle([&] {
    // Both halves are needed: the question has to be gone, and the active window has to be the
    // dialog with its name field.
    stillOpen = ActiveMessageBox() == nullptr && GetDlgItem(GetActiveWindow(), CDlgTiffAssembly::kNameId) != nullptr;
    SetDlgItemTextW(GetActiveWindow(), CDlgTiffAssembly::kNameId, L"free");
    Press(GetActiveWindow(), IDOK);
  });
  const std::vector<std::wstring> files = {Path("b.tif")};
  CDlgTiffAssembly dialog(&ownerWnd_, Path("a.jpg").c_str(), files);
  EXPECT_EQ(IDOK, dialog.DoModal());
  ASSERT_EQ(1u, messages.size());
  EXPECT_NE(std::wstring::npos, messages[0].find(Path("taken.tif")));
  EXPECT_TRUE(stillOpen);
  EXPECT_EQ("older", kelvo::test::ReadFileBytes(folder_ / "taken.tif"));
  EXPECT_EQ(3, kelvo::test::tiff::DirectoryCount(folder_ / "free.tif"));

  // Cancel: closed, nothing written.
  EXPECT_EQ(1u, Run(files, L"taken", 0, {IDCANCEL}).size());
  EXPECT_EQ("older", kelvo::test::ReadFileBytes(folder_ / "taken.tif"));
}

TEST_F(TiffAssembly, AFailedWriteLeavesTheReplacedFileAsItWasAndIsSaid) {
  kelvo::test::WriteFileBytes(folder_ / "kept.tif", "older");
  // Files may grow to a few kilobytes only: the joined file cannot be written.
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit before{};
  getrlimit(RLIMIT_FSIZE, &before);
  rlimit small = before;
  // One uncompressed 64x48 RGB page takes 64 * 48 * 3 = 9216 bytes, so not even the first page
  // fits into 4096. Only the soft limit is lowered, so the old value can be put back without
  // privileges.
  small.rlim_cur = 4096;
  setrlimit(RLIMIT_FSIZE, &small);
  // IDYES answers the overwrite question and IDOK the report of the failed write, which is why the
  // report is messages[1].
  const auto messages = Run({Path("b.tif")}, L"kept", 0, {IDYES, IDOK});
  // The limit and the signal handling apply to the whole process. They are restored before the
  // checks because a failed ASSERT leaves the test at once and would pass the small limit on to
  // later tests.
  setrlimit(RLIMIT_FSIZE, &before);
  std::signal(SIGXFSZ, SIG_DFL);
  ASSERT_EQ(2u, messages.size());
  EXPECT_NE(std::wstring::npos, messages[1].find(Path("kept.tif"))) << kp::WideToUtf8(messages[1]);
  EXPECT_EQ("older", kelvo::test::ReadFileBytes(folder_ / "kept.tif"));
  // The failed write must not leave a partial file beside the kept one either.
  for (const auto& entry : fs::directory_iterator(folder_)) {
    EXPECT_EQ(std::string::npos, entry.path().filename().string().find(".part")) << entry.path();
  }
}

}  // namespace
