// SPDX-License-Identifier: GPL-3.0-or-later
// The clipboard's file lists and image size, and the checks before files are written or read,
// on the headless host with the questions answered as a user would.
#include "klu/shell/files/file_access.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "kba/folder_items.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/shell/files/clipboard_files.h"
#include "klu/tests/warning_dialog_reading.h"
#include "klu/utils/language_loader.h"
#include "platform/com/hresult.h"
#include "platform/gdi/bitmap.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/button.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/dialog.h"
#include "platform/ui/host_null.h"
#include "platform/ui/message_log.h"
#include "platform/ui/ole.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"
#include "platform/win/global_memory.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
namespace null_host = kp::ui::null_host;
using namespace std::string_literals;

std::wstring Wide(const fs::path& path) { return kp::Utf8ToWide(path.string()); }

// Puts a block of these bytes on the clipboard as the format.
void PutBlock(UINT format, const std::string& bytes) {
  const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
  std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
  GlobalUnlock(block);
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  SetClipboardData(format, block);
  CloseClipboard();
}

std::string DropHeader(DWORD offset, BOOL wide) {
  DROPFILES header{};
  header.pFiles = offset;
  header.fWide = wide;
  return std::string(reinterpret_cast<const char*>(&header), sizeof header);
}

std::string WideBytes(const std::wstring& text) {
  return std::string(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t));
}

std::wstring ItemText(HWND dialog, int id) {
  wchar_t text[1024] = {};
  GetDlgItemTextW(dialog, id, text, 1024);
  return text;
}

class FileAccessTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(kp::ui::RegisterStandardControlClasses());
    theThemeManager.Initialize(0, 0, 100, 0);
    ASSERT_EQ(S_OK, LoadLanguageResourceDll("KLURes", &module_));
    AfxSetResourceHandle(module_);
    owner_ = CreateWindowExW(0, log_.ClassName().c_str(), nullptr, WS_POPUP | WS_VISIBLE, 100, 100, 300, 200, nullptr,
                             nullptr, nullptr, nullptr);
    folder_ = kelvo::test::MakeTempDir("access");
  }
  void TearDown() override {
    DestroyWindow(owner_);
    AfxSetResourceHandle(nullptr);
    FreeLanguageResourceDll(module_);
    theThemeManager.Release();
  }
  // Answers the next question (a message box or the access dialog) with the button and keeps
  // its text; `then` runs just before the answer.
  void Answer(int button, std::function<void()> then = {}) {
    null_host::WhenIdle([this, button, then] {
      const HWND box = GetActiveWindow();
      const std::wstring text = ItemText(box, 0xFFFF);
      asked_.push_back(text.empty() ? warning_reading::Body(box) : text);
      if (then) then();
      PostMessageW(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
    });
  }
  std::wstring Text(UINT id) const {
    wchar_t text[1024] = {};
    LoadStringW(module_, id, text, 1024);
    return text;
  }
  // A readable item for a file of the folder.
  kp::ComPtr<IKdaItem> Item(const std::string& name) {
    kelvo::test::WriteFileBytes(folder_ / name, "data");
    kp::ComPtr<IKluPath> path;
    kp::ComPtr<IKdaItem> item;
    EXPECT_EQ(KluCreateShellPathFromPath(Wide(folder_ / name).c_str(), path.Put()), S_OK);
    if (path) {
      EXPECT_EQ(path->CreateItem(nullptr, item.Put(), 0, nullptr), S_OK);
    }
    return item;
  }

  null_host::Scope host_;
  null_host::MessageLog log_{L"AccessOwner"};
  HMODULE module_ = nullptr;
  HWND owner_ = nullptr;
  fs::path folder_;
  std::vector<std::wstring> asked_;
};

TEST_F(FileAccessTest, FileListsGoOntoTheClipboardAndOnlyWellFormedOnesComeBack) {
  const std::wstring files = L"/photos/a b.jpg\0/photos/\u00e9t\u00e9.tif\0\0"s;
  ASSERT_TRUE(PutFilesOnClipboard(files.c_str()));
  wchar_t* list = GetClipboardFileList();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(std::wstring(list, files.size()), files);
  delete[] list;

  const std::wstring names = L"/a.jpg\0\0"s;
  const struct Case {
    const char* what;
    std::string block;
  } refused[] = {
      {"narrow names", DropHeader(20, FALSE) + "/a.jpg\0\0"s},
      {"another offset", DropHeader(24, TRUE) + "\0\0\0\0"s + WideBytes(names)},
      {"no list end inside the block", DropHeader(20, TRUE) + WideBytes(L"/a.jpg\0/b.jpg"s)},
      {"a header cut short", DropHeader(20, TRUE).substr(0, 12)},
  };
  for (const Case& c : refused) {
    PutBlock(CF_HDROP, c.block);
    EXPECT_EQ(GetClipboardFileList(), nullptr) << c.what;
  }
  PutBlock(CF_UNICODETEXT, WideBytes(L"/a.jpg\0"s));
  EXPECT_EQ(GetClipboardFileList(), nullptr);
}

TEST(RecycleBin, IsAvailableForAVolumeThatCanHoldTheTrash) {
  EXPECT_TRUE(IsRecycleBinAvailable(Wide(kelvo::test::MakeTempDir("bin")).c_str()));
  EXPECT_FALSE(IsRecycleBinAvailable(L"/nonexistent/folder"));
  EXPECT_FALSE(IsRecycleBinAvailable(L""));
  EXPECT_FALSE(IsRecycleBinAvailable(nullptr));
}

TEST(MultiStrings, AnyTextOfTheFirstMatchesAnyOfTheSecondExactly) {
  const struct Case {
    std::wstring list, other;
    BOOL contains;
  } cases[] = {
      {L"/a\0/b\0\0"s, L"/c\0/b\0\0"s, TRUE},
      {L"/a\0\0"s, L"/A\0\0"s, FALSE},
      {L"/a\0\0"s, L"/ab\0\0"s, FALSE},
      {L"\0"s, L"/a\0\0"s, FALSE},
  };
  for (const Case& c : cases) EXPECT_EQ(MultiStringContains(c.list.c_str(), c.other.c_str()), c.contains);
  EXPECT_FALSE(MultiStringContains(nullptr, L"/a\0\0"));
}

TEST_F(FileAccessTest, TheClipboardImageIsMeasuredFromItsDibOrElseItsBitmap) {
  BITMAPINFOHEADER header{};
  header.biSize = sizeof header;
  header.biWidth = 6;
  header.biHeight = -4;  // top-down
  header.biPlanes = 1;
  header.biBitCount = 32;
  const std::string dib = std::string(reinterpret_cast<const char*>(&header), sizeof header) + std::string(96, '\0');
  SIZE size{};
  PutBlock(CF_DIB, dib);
  EXPECT_TRUE(GetClipboardImageSize(nullptr));
  EXPECT_FALSE(GetClipboardImageSize(&size));
  // With a bitmap offered too, the bitmap gives the size.
  ASSERT_TRUE(OpenClipboard(nullptr));
  SetClipboardData(CF_BITMAP, CreateBitmap(9, 7, 1, 32, nullptr));
  CloseClipboard();
  EXPECT_TRUE(GetClipboardImageSize(&size));
  EXPECT_EQ(size.cx, 9);
  EXPECT_EQ(size.cy, 7);
  header.biHeight = 4;
  PutBlock(CF_DIB, std::string(reinterpret_cast<const char*>(&header), sizeof header) + std::string(96, '\0'));
  EXPECT_TRUE(GetClipboardImageSize(&size));
  EXPECT_EQ(size.cx, 6);
  EXPECT_EQ(size.cy, 4);
  PutBlock(CF_UNICODETEXT, WideBytes(L"text\0"s));
  EXPECT_FALSE(GetClipboardImageSize(nullptr));
}

TEST_F(FileAccessTest, ATargetFileIsCheckedAndReplacedOnlyAfterYes) {
  const fs::path existing = folder_ / "existing.jpg";
  kelvo::test::WriteFileBytes(existing, "keep me");
  // Without an owner only the path is looked at.
  EXPECT_TRUE(CheckCanWriteFile(Wide(folder_ / "new" / "a.jpg").c_str(), nullptr, FALSE));
  EXPECT_FALSE(fs::exists(folder_ / "new"));
  for (const wchar_t* bad : {L"relative/a.jpg", L"/photos/", L"/photos/a.", L""}) {
    EXPECT_FALSE(CheckCanWriteFile(bad, nullptr, FALSE)) << kp::WideToUtf8(bad);
  }
  Answer(IDOK);
  EXPECT_FALSE(CheckCanWriteFile(L"relative/a.jpg", owner_, FALSE));
  EXPECT_EQ(asked_.back(), Text(30989));

  Answer(IDNO);
  EXPECT_FALSE(CheckCanWriteFile(Wide(existing).c_str(), owner_, FALSE));
  EXPECT_EQ(asked_.back(), L"The file \"" + Wide(existing) + L"\" exists already. Do you want to replace it?");
  EXPECT_EQ(kelvo::test::ReadFileBytes(existing), "keep me");
  Answer(IDYES);
  EXPECT_TRUE(CheckCanWriteFile(Wide(existing).c_str(), owner_, FALSE));
  EXPECT_FALSE(fs::exists(existing));

  // A missing folder is made; the trial file does not stay. Deleting first asks nothing.
  EXPECT_TRUE(CheckCanWriteFile(Wide(folder_ / "made" / "b.jpg").c_str(), owner_, FALSE));
  EXPECT_TRUE(fs::is_directory(folder_ / "made"));
  EXPECT_FALSE(fs::exists(folder_ / "made" / "b.jpg"));
  kelvo::test::WriteFileBytes(existing, "old");
  EXPECT_TRUE(CheckCanWriteFile(Wide(existing).c_str(), owner_, TRUE));
  EXPECT_FALSE(fs::exists(existing));
  EXPECT_EQ(asked_.size(), 3u);

  // A folder that cannot be made.
  kelvo::test::WriteFileBytes(folder_ / "plain", "a file");
  Answer(IDOK);
  EXPECT_FALSE(CheckCanWriteFile(Wide(folder_ / "plain" / "sub" / "c.jpg").c_str(), owner_, FALSE));
  EXPECT_EQ(asked_.back(), L"The folder \"" + Wide(folder_ / "plain" / "sub") + L"\" cannot be created.");
}

TEST_F(FileAccessTest, OutputFoldersAreMadeAndTriedBeforeUse) {
  EXPECT_TRUE(EnsureWritableFolder(Wide(folder_ / "out" / "deep").c_str(), owner_));
  EXPECT_TRUE(fs::is_directory(folder_ / "out" / "deep"));
  EXPECT_TRUE(fs::is_empty(folder_ / "out" / "deep"));
  EXPECT_TRUE(asked_.empty());
  // Nobody writes into /proc, not even the administrator.
  Answer(IDOK);
  EXPECT_FALSE(CheckFolderWritable(L"/proc", owner_));
  EXPECT_EQ(asked_.back(), L"Nothing can be written in the folder \"/proc\". Choose another folder.");
  kelvo::test::WriteFileBytes(folder_ / "plain", "a file");
  Answer(IDOK);
  EXPECT_FALSE(EnsureWritableFolder(Wide(folder_ / "plain" / "sub").c_str(), owner_));
  EXPECT_EQ(asked_.size(), 2u);
}

TEST_F(FileAccessTest, UnreadableItemsAreSkippedRetriedOrEndTheList) {
  struct Case {
    const char* what;
    std::vector<int> answers;  // for the second item, in turn
    std::vector<int> kept;     // the items left, by number
  };
  const Case cases[] = {
      {"skip", {IDIGNORE}, {0, 2}},
      {"skip the rest", {IDCANCEL}, {0}},
      {"abort", {IDABORT}, {}},
      {"retry until it is there", {IDRETRY, IDRETRY}, {0, 1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<kp::ComPtr<IKdaItem>> items = {Item("0.jpg"), Item("1.jpg"), Item("2.jpg")};
    ASSERT_TRUE(items[0] && items[1] && items[2]);
    fs::remove(folder_ / "1.jpg");
    asked_.clear();
    for (size_t i = 0; i < c.answers.size(); ++i) {
      // The last retry finds the file back.
      const bool last = i + 1 == c.answers.size();
      Answer(c.answers[i], [this, last, &c] {
        if (last && c.answers.back() == IDRETRY) kelvo::test::WriteFileBytes(folder_ / "1.jpg", "back");
      });
    }
    std::vector<IKdaItem*> before;
    for (const auto& item : items) before.push_back(item.Get());
    FilterAccessibleItemList(owner_, items);
    ASSERT_EQ(items.size(), c.kept.size());
    for (size_t i = 0; i < c.kept.size(); ++i) EXPECT_EQ(items[i].Get(), before[static_cast<size_t>(c.kept[i])]);
    EXPECT_EQ(asked_.size(), c.answers.size());
    EXPECT_NE(asked_.front().find(Wide(folder_ / "1.jpg")), std::wstring::npos);
  }
  // A single item that was read only after a retry does not count as read at once.
  EXPECT_TRUE(TryItemAccessOnce(owner_, Item("single.jpg").Get()));
  kp::ComPtr<IKdaItem> item = Item("retried.jpg");
  fs::remove(folder_ / "retried.jpg");
  Answer(IDRETRY, [this] { kelvo::test::WriteFileBytes(folder_ / "retried.jpg", "back"); });
  uint32_t state = kSingleAccess;
  EXPECT_FALSE(TryItemAccess(owner_, item.Get(), &state));
  EXPECT_EQ(state, kSingleAccess | kAccessRetried);

  // Readying an item for writing: it may be written after a successful retry, not after a skip,
  // and an abort is told apart from a skip.
  struct Ready {
    const char* what;
    int answer;
    BOOL ready;
    uint32_t outcome;
  };
  const Ready readies[] = {
      {"retried", IDRETRY, TRUE, kAccessRetried},
      {"skipped", IDIGNORE, FALSE, kAccessSkip},
      {"aborted", IDABORT, FALSE, kAccessAbort},
  };
  for (const Ready& r : readies) {
    SCOPED_TRACE(r.what);
    kp::ComPtr<IKdaItem> gone = Item("gone.jpg");
    fs::remove(folder_ / "gone.jpg");
    Answer(r.answer, [this] { kelvo::test::WriteFileBytes(folder_ / "gone.jpg", "back"); });
    uint32_t outcome = 0;
    EXPECT_EQ(PrepareItemForWrite(owner_, gone.Get(), &outcome), r.ready);
    EXPECT_EQ(outcome, r.outcome);
  }
  EXPECT_TRUE(PrepareItemForWrite(owner_, Item("there.jpg").Get()));
}

}  // namespace
