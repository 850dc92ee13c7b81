// SPDX-License-Identifier: GPL-3.0-or-later
// The selection put on the clipboard and pasted into another real folder: copies keep their
// sources and never replace a taken name, a cut moves and empties the clipboard, and a picture
// on the clipboard is pasted by the image command even beside files.
#include "klu/browser/operations/clipboard_operations.h"

#include <gtest/gtest.h>

#include <cstring>

#include "kba/drag_drop.h"
#include "klu/browser/commands/command_rules.h"
#include "klu/browser/fileops/tests/finish_file_operations.h"
#include "klu/browser/operations/tests/operations_fixture.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/message_log.h"
#include "platform/ui/ole.h"
#include "platform/win/global_memory.h"

namespace {

namespace fs = std::filesystem;
namespace null_host = kp::ui::null_host;

// Exercises copy, cut and paste through the real clipboard between two temporary folders, root_
// and out_. The one folder_ view is reopened on whichever folder is to be the source or the
// target, so each test alternates Open, Select and a clipboard call. Pastes run as file operations
// that FinishFileOperations must complete before files are checked. Picture pastes show up instead
// as commands posted to owner_window_, which log_ records and PostedNewImageCommands counts.
class ClipboardOperationsTest : public OperationsTest {
 protected:
  void SetUp() override {
    OperationsTest::SetUp();
    out_ = kelvo::test::MakeTempDir("clipboard-out");
    // The window uses the log's own class, so a command posted to it ends up in log_.Entries().
    owner_window_ = CreateWindowExW(0, log_.ClassName().c_str(), L"owner", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                    nullptr, nullptr);
    ASSERT_NE(owner_window_, nullptr);
  }
  void TearDown() override {
    DestroyWindow(owner_window_);
    OperationsTest::TearDown();
    fs::remove_all(out_);
  }
  // The clipboard's files and preferred effect.
  std::pair<std::vector<std::string>, DWORD> Clipboard() {
    // Both results keep their defaults, no files and effect 0, when the clipboard lacks the
    // format, so an emptied clipboard reads as an empty list.
    std::vector<std::string> files;
    DWORD effect = 0;
    EXPECT_TRUE(OpenClipboard(nullptr));
    if (const HANDLE drop = GetClipboardData(CF_HDROP)) {
      const auto* header = static_cast<const DROPFILES*>(GlobalLock(drop));
      EXPECT_TRUE(header->fWide);
      // A CF_HDROP block starts with a DROPFILES header whose pFiles is the byte offset of the
      // names, hence the cast to BYTE before adding it.
      const wchar_t* name = reinterpret_cast<const wchar_t*>(reinterpret_cast<const BYTE*>(header) + header->pFiles);
      // The names are NUL-terminated and follow one another, with an empty name as the end. For
      // "/p/a" the step is 4 + 1 characters, which lands on the next name or on the final NUL.
      for (; *name; name += wcslen(name) + 1) files.push_back(kp::WideToUtf8(name));
      GlobalUnlock(drop);
    }
    if (const HANDLE preferred = GetClipboardData(Kda::GetCF_PREFERREDDROPEFFECT())) {
      std::memcpy(&effect, GlobalLock(preferred), sizeof effect);
      GlobalUnlock(preferred);
    }
    CloseClipboard();
    return {files, effect};
  }
  int PostedNewImageCommands() {
    // The command is posted, not sent, so it reaches the log only once the queue has been pumped.
    kp::ui::null_host::PumpMessages();
    int count = 0;
    // The log is not cleared, so the count covers the whole test so far: a second picture paste
    // raises it from 1 to 2.
    for (const auto& entry : log_.Entries()) {
      count += entry.message == WM_COMMAND && entry.wParam == kNewImageFromClipboardCommand;
    }
    return count;
  }

  fs::path out_;
  null_host::MessageLog log_{L"ClipboardOperationsOwner"};
  HWND owner_window_ = nullptr;
};

TEST_F(ClipboardOperationsTest, CopiedFilesArePastedWithoutReplacingAndCutFilesAreMoved) {
  folder_.DeselectAll();
  EXPECT_FALSE(CopySelection(owner_window_, folder_, TRUE));
  EXPECT_FALSE(CutSelection(owner_window_, folder_, TRUE));
  // Emptying the clipboard first keeps content left by something else from making the paste test
  // answer TRUE.
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  CloseClipboard();
  EXPECT_FALSE(PasteIntoFolder(owner_window_, folder_, FALSE, TRUE)) << "nothing to paste";

  Select({"a.jpg", "b.jpg"});
  EXPECT_TRUE(CopySelection(owner_window_, folder_, TRUE));
  ASSERT_TRUE(CopySelection(owner_window_, folder_, FALSE));
  const auto [copied, copyEffect] = Clipboard();
  // The names are expected in exactly this order, as full paths.
  EXPECT_EQ(copied, (std::vector<std::string>{(root_ / "a.jpg").string(), (root_ / "b.jpg").string()}));
  EXPECT_EQ(copyEffect, DROPEFFECT_COPY);

  // This takes the name b.jpg in the target with different bytes, so the paste has to choose "b
  // (2).jpg" and a replacement would show as lost "kept" text.
  kelvo::test::WriteFileBytes(out_ / "b.jpg", "kept");
  ASSERT_TRUE(Open(out_, 1));
  // The TRUE call only asks whether a paste is possible; the FALSE call after it does the work.
  EXPECT_TRUE(PasteIntoFolder(owner_window_, folder_, FALSE, TRUE));
  ASSERT_TRUE(PasteIntoFolder(owner_window_, folder_, FALSE, FALSE));
  ASSERT_TRUE(FinishFileOperations());
  EXPECT_EQ(kelvo::test::ReadFileBytes(out_ / "a.jpg"), kelvo::test::ReadFileBytes(root_ / "a.jpg"));
  EXPECT_EQ(kelvo::test::ReadFileBytes(out_ / "b.jpg"), "kept");
  EXPECT_EQ(kelvo::test::ReadFileBytes(out_ / "b (2).jpg"), kelvo::test::ReadFileBytes(root_ / "b.jpg"));
  EXPECT_EQ(Clipboard().first.size(), 2u) << "a copy stays on the clipboard";
  EXPECT_EQ(PostedNewImageCommands(), 0);

  ASSERT_TRUE(Open(root_, 4));
  Select({"c.png"});
  // The bytes are read before the cut is pasted, because the source file is gone afterwards.
  const std::string png = kelvo::test::ReadFileBytes(root_ / "c.png");
  ASSERT_TRUE(CutSelection(owner_window_, folder_, FALSE));
  EXPECT_EQ(Clipboard().second, DROPEFFECT_MOVE);
  // By now out_ holds a.jpg, b.jpg and "b (2).jpg", which makes 3.
  ASSERT_TRUE(Open(out_, 3));
  ASSERT_TRUE(PasteIntoFolder(owner_window_, folder_, FALSE, FALSE));
  ASSERT_TRUE(FinishFileOperations());
  EXPECT_EQ(kelvo::test::ReadFileBytes(out_ / "c.png"), png);
  EXPECT_FALSE(fs::exists(root_ / "c.png"));
  EXPECT_TRUE(Clipboard().first.empty()) << "cut files are pasted once";
  EXPECT_FALSE(PasteIntoFolder(owner_window_, folder_, FALSE, TRUE));
}

TEST_F(ClipboardOperationsTest, ACutHearsWhoMovedItsFiles) {
  // Pasted here, the cut is told that this side moved the files: nothing else deletes them.
  Select({"a.jpg"});
  ASSERT_TRUE(CutSelection(owner_window_, folder_, FALSE));
  kp::ComPtr<IDataObject> cut;
  // Holding a reference to the data object lets the test read what the paste reported to it, even
  // after the clipboard itself has been emptied.
  ASSERT_EQ(OleGetClipboard(cut.Put()), S_OK);
  ASSERT_TRUE(Open(out_, 0));
  ASSERT_TRUE(PasteIntoFolder(owner_window_, folder_, FALSE, FALSE));
  ASSERT_TRUE(FinishFileOperations());
  EXPECT_EQ(Kda::DataObj_GetDWORD(cut.Get(), Kda::GetCF_PERFORMEDDROPEFFECT(), 0), static_cast<DWORD>(DROPEFFECT_MOVE));
  // The default 9 differs from the expected 0, so the check passes only when a value of 0 was
  // really stored, not when the format is missing.
  EXPECT_EQ(Kda::DataObj_GetDWORD(cut.Get(), Kda::GetCF_PASTESUCCEEDED(), 9), 0u);
  EXPECT_TRUE(fs::exists(out_ / "a.jpg"));
  EXPECT_FALSE(fs::exists(root_ / "a.jpg"));

  // Another program's paste that reports a move: the originals go to the trash.
  ASSERT_TRUE(Open(root_, 3));
  Select({"b.jpg"});
  ASSERT_TRUE(CutSelection(owner_window_, folder_, FALSE));
  ASSERT_EQ(OleGetClipboard(cut.Put()), S_OK);
  // Here the test plays the other program: it writes the target file itself, then reports the
  // finished move on the cut's data object through the two values below.
  kelvo::test::WriteFileBytes(out_ / "b.jpg", kelvo::test::ReadFileBytes(root_ / "b.jpg"));
  ASSERT_EQ(Kda::DataObj_SetDWORD(cut.Get(), Kda::GetCF_PERFORMEDDROPEFFECT(), DROPEFFECT_MOVE), S_OK);
  ASSERT_EQ(Kda::DataObj_SetDWORD(cut.Get(), Kda::GetCF_PASTESUCCEEDED(), DROPEFFECT_MOVE), S_OK);
  ASSERT_TRUE(FinishFileOperations());
  EXPECT_FALSE(fs::exists(root_ / "b.jpg"));
  const std::string listed = kelvo::test::RunProgram("/usr/bin/trash-list").out;
  // The leading space and the trailing newline make the search match the full path at the end of a
  // line, not a longer path that merely contains it.
  EXPECT_NE(listed.find(" " + (root_ / "b.jpg").string() + "\n"), std::string::npos) << listed;
}

// A bitmap on the clipboard goes to the new-image command, also when files lie beside it; the
// command's own test asks for the editor's image format as well.
TEST_F(ClipboardOperationsTest, ABitmapIsPastedByTheNewImageCommandEvenBesideFiles) {
  // The lambda adds a picture without emptying the clipboard first, which is what lets the later
  // part of the test place one beside copied files.
  const auto putPicture = [] {
    ASSERT_TRUE(OpenClipboard(nullptr));
    // A 2 by 2 picture of 32 bits needs 2 * 4 = 8 bytes a row and 16 for both rows, the image size
    // given here and the room added behind the header below.
    BITMAPINFOHEADER header{sizeof(BITMAPINFOHEADER), 2, 2, 1, 32, 0, 16, 0, 0, 0, 0};
    std::string dib(sizeof header + 16, '\x7f');
    std::memcpy(dib.data(), &header, sizeof header);
    const HGLOBAL block = GlobalAlloc(GHND, dib.size());
    std::memcpy(GlobalLock(block), dib.data(), dib.size());
    GlobalUnlock(block);
    // Once this succeeds the clipboard owns the block, so the test must not free it.
    ASSERT_TRUE(SetClipboardData(CF_DIB, block));
    CloseClipboard();
  };
  ASSERT_TRUE(Open(out_, 0));
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  CloseClipboard();
  EXPECT_FALSE(ClipboardOffersPicture());
  putPicture();
  EXPECT_TRUE(ClipboardOffersPicture());
  EXPECT_TRUE(PasteIntoFolder(owner_window_, folder_, FALSE, TRUE)) << "a picture alone";
  EXPECT_TRUE(PasteIntoFolder(owner_window_, folder_, TRUE, TRUE)) << "a picture alone, as links";
  EXPECT_EQ(PostedNewImageCommands(), 0) << "the test mode runs nothing";
  EXPECT_TRUE(PasteIntoFolder(owner_window_, folder_, FALSE, FALSE));
  EXPECT_EQ(PostedNewImageCommands(), 1);

  ASSERT_TRUE(Open(root_, 4));
  Select({"a.jpg"});
  ASSERT_TRUE(CopySelection(owner_window_, folder_, FALSE));
  putPicture();
  // The copied file is still listed after the picture was added, so both formats really are
  // present for the paste that follows.
  ASSERT_EQ(Clipboard().first.size(), 1u);
  ASSERT_TRUE(Open(out_, 0));
  EXPECT_TRUE(PasteIntoFolder(owner_window_, folder_, FALSE, FALSE));
  ASSERT_TRUE(FinishFileOperations());
  EXPECT_EQ(PostedNewImageCommands(), 2);
  EXPECT_FALSE(fs::exists(out_ / "a.jpg")) << "the files beside the picture are not pasted";

  // The editor's own image alone is no bitmap for the folder, but a picture for the command.
  ASSERT_TRUE(OpenClipboard(nullptr));
  // Emptying matters here: a bitmap or file list left from above would make the last check answer
  // TRUE.
  EmptyClipboard();
  const HGLOBAL header = GlobalAlloc(GHND, 16);
  ASSERT_TRUE(SetClipboardData(Kda::GetCF_KLU_EDITOR_HEADER(), header));
  CloseClipboard();
  EXPECT_TRUE(ClipboardOffersPicture());
  EXPECT_FALSE(PasteIntoFolder(owner_window_, folder_, FALSE, TRUE));
}

}  // namespace
