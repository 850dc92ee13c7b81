// SPDX-License-Identifier: GPL-3.0-or-later
// The rename element's page in a real sheet on the headless host with the application's
// templates: what it shows for a new element, its round trip between two queues, its enabling
// rules, the counter reset while the name is typed, the template histories, the output folder
// resolved and tested before a run, and photo titles that would lead a name out of its folder.
// Names are checked against exiftool's dry run of the same renaming.
#include "klu/filters/pages/rename_page.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "kba/registry.h"
#include "klu/dialogs/exif_replace/exif_replace_dialog.h"
#include "klu/filters/filter_queue.h"
#include "klu/filters/filter_registry.h"
#include "klu/filters/tests/filter_dialog_support.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"
#include "platform/ui/afx/afxsheet.h"
#include "platform/ui/button.h"
#include "platform/ui/combobox.h"
#include "platform/ui/edit.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/list_view.h"
#include "platform/ui/window_host.h"
#include "platform/ui/tree_view.h"
#include "platform/ui/host_null.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace {

namespace null_host = kp::ui::null_host;
namespace fs = std::filesystem;
using filters_test::MakePhoto;
using filters_test::Wide;
using Page = CPathFilterPage;
constexpr wchar_t kPageKey[] = L"Dialogs\\Convert\\Rename";

std::wstring TextOf(HWND window) {
  wchar_t text[512] = {};
  ::GetWindowTextW(window, text, 512);
  return text;
}

class RenamePageTest : public filters_test::FilterDialogFixture {
 protected:
  void SetUp() override {
    FilterDialogFixture::SetUp();
    sheet_ = std::make_unique<CPropertySheet>(L"Rename");
    page_.reset(static_cast<Page*>(CreatePathFilterPage()));
    sheet_->AddPage(page_.get());
    ASSERT_TRUE(sheet_->Create(Owner()));
    ASSERT_NE(page_->m_hWnd, nullptr);
  }
  void TearDown() override {
    sheet_->DestroyWindow();
    sheet_.reset();
    page_.reset();
    FilterDialogFixture::TearDown();
  }
  HWND Item(int id) const { return ::GetDlgItem(page_->m_hWnd, id); }
  // A new page in a new sheet, which reads the histories again.
  void Reopen() {
    sheet_->DestroyWindow();
    sheet_ = std::make_unique<CPropertySheet>(L"Rename");
    page_.reset(static_cast<Page*>(CreatePathFilterPage()));
    sheet_->AddPage(page_.get());
    ASSERT_TRUE(sheet_->Create(Owner()));
  }
  // The field of a counter spin edit, which sits in its placeholder.
  HWND Field(int id) const { return ::GetWindow(Item(id), GW_CHILD); }
  // Loads the page from a new rename element, which holds its defaults.
  void LoadNew() {
    queue_.ClearChain();
    for (int row = 0; row < kFilterRegistryRows; ++row) {
      if (std::wstring(GetFilterRegistryEntry(row)->uid) == L"Path") queue_.AddElement(row, 0);
    }
    ASSERT_EQ(queue_.GetCount(), 1);
    page_->LoadFromElement(&queue_, 0, 0, 0);
  }
  // Loads the page from a chain of one rename element with the settings.
  void Load(const std::wstring& settings) {
    ASSERT_TRUE(LoadChainText(queue_, L"Path " + settings));
    page_->LoadFromElement(&queue_, 0, 0, 0);
  }
  int Stored(CFilterQueue& queue, const wchar_t* key) {
    int value = -12345;
    queue.GetIntParam(0, key, &value, 0);
    return value;
  }
  std::wstring StoredText(CFilterQueue& queue, const wchar_t* key) {
    const wchar_t* value = nullptr;
    queue.GetStringParam(0, key, &value, 0);
    return value ? value : L"";
  }
  // Types the text into the name combo as the user does: the edit's change reaches the page.
  void TypeName(const std::wstring& text) {
    const HWND edit = ::GetWindow(Item(Page::kNameId), GW_CHILD);
    ASSERT_NE(edit, nullptr);
    ::SetFocus(edit);
    ::SendMessageW(edit, EM_SETSEL, 0, -1);
    null_host::TypeText(text);
  }

  std::unique_ptr<CPropertySheet> sheet_;
  std::unique_ptr<Page> page_;
  CFilterQueue queue_;
};

TEST_F(RenamePageTest, ANewElementShowsItsDefaultsAndValuesMakeARoundTrip) {
  LoadNew();
  EXPECT_EQ(kp::WideToUtf8(TextOf(Item(Page::kNameId))), "{N}");
  EXPECT_EQ(kp::WideToUtf8(TextOf(Item(Page::kExtensionId))), "{E}");
  for (const int id : {Page::kCounterStartId, Page::kCounterStepId, Page::kDigitsId}) {
    EXPECT_EQ(kp::WideToUtf8(TextOf(Field(id))), "1") << id;
  }
  EXPECT_EQ(::SendMessageW(Item(Page::kRenameId), BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_EQ(::SendMessageW(Item(Page::kSourceFolderId), BM_GETCHECK, 0, 0), BST_CHECKED);

  const fs::path out = dir_ / "out";
  CFilterQueue source;
  ASSERT_TRUE(LoadChainText(source, L"Path PPRename=1 PPName=trip_{C}_{N} PPExt=x{E} PPFolderR=1 PPFolder=" +
                                        Wide(out) +
                                        L" PPCounterStart=42 PPCounterDigits=4 PPCounterStep=-3 PPCase=2 "
                                        L"PPLastChangeDate=1 PPOverwrite=3 PPFTPName=1"));
  page_->LoadFromElement(&source, 0, 0, 0);
  CFilterQueue target;
  ASSERT_TRUE(LoadChainText(target, L"Path"));
  page_->SaveToElement(&target, 0);
  for (const wchar_t* key : {L"PPName", L"PPExt", L"PPFolder"}) {
    EXPECT_EQ(kp::WideToUtf8(StoredText(target, key)), kp::WideToUtf8(StoredText(source, key))) << kp::WideToUtf8(key);
  }
  for (const wchar_t* key : {L"PPFolderR", L"PPCounterStart", L"PPCounterDigits", L"PPCounterStep", L"PPCase",
                             L"PPRename", L"PPLastChangeDate", L"PPOverwrite", L"PPFTPName"}) {
    EXPECT_EQ(Stored(target, key), Stored(source, key)) << kp::WideToUtf8(key);
  }
}

// The counter fields follow the rename switch and whether the name asks for the counter;
// the overwrite rule is always open.
TEST_F(RenamePageTest, TheControlsFollowTheRenameSwitchAndTheCounterInTheName) {
  const struct {
    int rename;
    const wchar_t* name;
    bool counter;
  } cases[] = {
      {1, L"*{NAME}_{COUNTER}", true}, {1, L"*{NAME}_{COUNTER#F:3}", true}, {1, L"*{N}_{C}", false},
      {1, L"{NAME}_{COUNTER}", false}, {1, L"{N}_{C}", true},               {1, L"", false},
      {0, L"{N}_{C}", false},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(LoadChainText(queue_, std::wstring(L"Path PPRename=") + std::to_wstring(c.rename) +
                                          L" PPName=" + c.name));
    page_->LoadFromElement(&queue_, 0, 0, 0);
    const std::string label = kp::WideToUtf8(c.name) + " rename " + std::to_string(c.rename);
    for (const int id : {Page::kCounterStartId, Page::kCounterStepId, Page::kDigitsId}) {
      EXPECT_EQ(::IsWindowEnabled(Item(id)) != FALSE, c.counter) << label << " " << id;
    }
    for (const int id : {Page::kNameId, Page::kExtensionId, Page::kCaseId, Page::kTokenId, Page::kDateSourceId,
                         Page::kWebNameId}) {
      EXPECT_EQ(::IsWindowEnabled(Item(id)) != FALSE, c.rename == 1) << label << " " << id;
    }
    EXPECT_TRUE(::IsWindowEnabled(Item(Page::kOverwriteId))) << label;
    EXPECT_FALSE(::IsWindowEnabled(Item(Page::kFolderId))) << label;
  }
  ASSERT_TRUE(LoadChainText(queue_, L"Path PPFolderR=1"));
  page_->LoadFromElement(&queue_, 0, 0, 0);
  EXPECT_TRUE(::IsWindowEnabled(Item(Page::kFolderId)));
  EXPECT_TRUE(::IsWindowEnabled(Item(Page::kBrowseId)));
}

// Typing a name starts the counter again at 1, and every keystroke reaches the element.
TEST_F(RenamePageTest, TypingTheNameStartsTheCounterAgain) {
  Load(L"PPRename=1 PPName={C} PPCounterStart=57");
  EXPECT_EQ(kp::WideToUtf8(TextOf(Field(Page::kCounterStartId))), "57");
  TypeName(L"day_{C}");
  EXPECT_EQ(kp::WideToUtf8(TextOf(Field(Page::kCounterStartId))), "1");
  CFilterQueue target;
  ASSERT_TRUE(LoadChainText(target, L"Path"));
  page_->SaveToElement(&target, 0);
  EXPECT_EQ(Stored(target, L"PPCounterStart"), 1);
  EXPECT_EQ(kp::WideToUtf8(StoredText(target, L"PPName")), "day_{C}");
}

// A run keeps the newest 16 templates, newest first; a variant of the current template that
// differs only in letter case is not offered.
TEST_F(RenamePageTest, TheTemplateHistoryKeepsTheNewestSixteen) {
  const auto storedName = [](int i) {
    wchar_t* stored = KbaLoadRegStringW(kPageKey, (L"PPNT" + std::to_wstring(i)).c_str(), L"", 0);
    const std::string text = kp::WideToUtf8(stored);
    KbaFreeLoadedStringW(stored);
    return text;
  };
  KbaSaveRegIntW(kPageKey, L"PPNTCount", 16, 0);
  for (int i = 0; i < 16; ++i) {
    KbaSaveRegStringW(kPageKey, (L"PPNT" + std::to_wstring(i)).c_str(), (L"old" + std::to_wstring(i)).c_str(), 0);
  }
  Reopen();
  EXPECT_EQ(::SendMessageW(Item(Page::kNameId), CB_GETCOUNT, 0, 0), 16);
  Load(L"PPRename=1");
  TypeName(L"fresh_{N}");
  ASSERT_EQ(page_->CanRun(), 1);
  EXPECT_EQ(KbaLoadRegIntW(kPageKey, L"PPNTCount", 0, 0, 100, 0), 16);
  EXPECT_EQ(storedName(15), "fresh_{N}");
  EXPECT_EQ(storedName(14), "old15");
  EXPECT_EQ(storedName(0), "old1");  // "old0" fell out

  KbaSaveRegStringW(kPageKey, L"PPNT3", L"{n}", 0);  // the current "{N}" but for the case
  KbaSaveRegStringW(kPageKey, L"PPNT4", L"{N}", 0);  // the current one itself
  Reopen();
  const HWND name = Item(Page::kNameId);
  EXPECT_EQ(::SendMessageW(name, CB_GETCOUNT, 0, 0), 15);
  EXPECT_EQ(::SendMessageW(name, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(L"{N}")), 11);
  wchar_t text[32] = {};
  ::SendMessageW(name, CB_GETLBTEXT, 11, reinterpret_cast<LPARAM>(text));
  EXPECT_EQ(kp::WideToUtf8(text), "{N}");  // the list's search ignores case: the entry is the exact one
}

TEST_F(RenamePageTest, ARelativeFolderIsTakenFromTheSourceFilesFolder) {
  const struct {
    const wchar_t* folder;
    const wchar_t* source;
    std::wstring resolved;
  } cases[] = {
      {L"..\\Out", L"/photos/2024/a.jpg", L"/photos/Out/"},
      {L"../Out", L"/photos/2024/a.jpg", L"/photos/Out/"},
      {L"sub/./x/../y", L"/photos/a.jpg", L"/photos/sub/y/"},
      {L"/abs/folder", L"/photos/a.jpg", L"/abs/folder"},
      {L"Out", L"", L"/Out/"},  // no source: from the root
      {L"", L"/photos/a.jpg", L""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(kp::WideToUtf8(Page::ResolveFolder(c.folder, c.source)), kp::WideToUtf8(c.resolved))
        << kp::WideToUtf8(c.folder);
  }
}

// Before a run the output folder is made; one that cannot be written stops the run, saying so.
TEST_F(RenamePageTest, TheOutputFolderIsMadeOrTheRunDoesNotStart) {
  const fs::path photo = MakePhoto(dir_ / "a.jpg", "16x16");
  page_->OnSourceImage(0, 0, 0, Wide(photo).c_str());
  Load(L"PPFolderR=1 PPFolder=made/deeper");
  EXPECT_EQ(page_->CanRun(), 1);
  EXPECT_TRUE(fs::is_directory(dir_ / "made" / "deeper"));
  Load(L"PPFolderR=1 PPFolder=/proc/no-such-folder");
  std::wstring told;
  null_host::WhenIdle([&] {
    const HWND box = ::GetActiveWindow();
    told = TextOf(::GetDlgItem(box, 0xFFFF));
    ::SendMessageW(box, WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(page_->CanRun(), 0);
  EXPECT_NE(told.find(L"/proc/no-such-folder"), std::wstring::npos) << kp::WideToUtf8(told);
}

// The counter starts again at 1 before a run only when the options say so; the page reads them
// when its window is made.
TEST_F(RenamePageTest, TheOptionsResetTheCounterBeforeARun) {
  const struct {
    BOOL reset;
    int start;
  } cases[] = {{FALSE, 57}, {TRUE, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reset);
    CKluCoordinator options;
    options.SetResetCounter(c.reset);
    SetShellObjects({nullptr, &options, nullptr, nullptr});
    Reopen();
    Load(L"PPRename=1 PPName=day_{C} PPCounterStart=57");
    page_->ValidateAndApply(&queue_, 0);
    EXPECT_EQ(Stored(queue_, L"PPCounterStart"), c.start);
    EXPECT_EQ(TextOf(Field(Page::kCounterStartId)), std::to_wstring(c.start));
    SetShellObjects({});
  }
}

// The browse button starts the folder browser at the folder shown; the folder chosen there is
// shown, goes into the element and heads the folder history, and Cancel changes nothing.
TEST_F(RenamePageTest, TheBrowseButtonPutsTheChosenFolderIntoTheElement) {
  const fs::path start = dir_ / "browse_from", inner = start / "inner";
  fs::create_directories(inner);
  Load(L"PPFolderR=1 PPFolder=" + Wide(start));
  const auto browse = [&](int button) {
    null_host::WhenIdle([button] {
      const HWND browser = ::GetActiveWindow();
      LVITEMW state{};
      state.state = state.stateMask = LVIS_SELECTED;
      ::SendDlgItemMessageW(browser, kFileListId, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&state));
      ::SendDlgItemMessageW(browser, button, BM_CLICK, 0, 0);
    });
    ::SendMessageW(Item(Page::kBrowseId), BM_CLICK, 0, 0);
    page_->SaveToElement(&queue_, 0);
  };
  browse(IDCANCEL);
  EXPECT_EQ(kp::WideToUtf8(StoredText(queue_, L"PPFolder")), start.string()) << "Cancel changes nothing";
  browse(IDOK);
  EXPECT_EQ(kp::WideToUtf8(TextOf(Item(Page::kFolderId))), inner.string());
  EXPECT_EQ(kp::WideToUtf8(StoredText(queue_, L"PPFolder")), inner.string());
  wchar_t first[MAX_PATH] = {};
  ::SendMessageW(Item(Page::kFolderId), CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(first));
  EXPECT_EQ(kp::WideToUtf8(first), inner.string()) << "the newest folder heads the history";
}

POINT CentreOnScreen(HWND window) {
  RECT r{};
  ::GetWindowRect(window, &r);
  return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// The token button puts a short token from its menu at the name's caret; with a name in the
// template form it opens the token dialog, whose preview counts with the page's counter.
TEST_F(RenamePageTest, TheTokenButtonInsertsAtTheCaretInEitherForm) {
  Load(L"PPRename=1 PPName=ab PPCounterStart=7 PPCounterDigits=3");
  const HWND nameEdit = ::GetWindow(Item(Page::kNameId), GW_CHILD);
  ::SetFocus(nameEdit);
  ::SendMessageW(nameEdit, EM_SETSEL, 1, 1);
  null_host::WhenIdle([] {
    kp::ui::InjectKey('C', true);  // the menu's "Counter {C}"
    kp::ui::InjectKey('C', false);
  });
  null_host::Click(CentreOnScreen(Item(Page::kTokenId)));
  null_host::PumpMessages();
  EXPECT_EQ(kp::WideToUtf8(TextOf(Item(Page::kNameId))), "a{C}b");
  EXPECT_TRUE(::IsWindowEnabled(Item(Page::kCounterStartId)));

  KbaSaveRegBOOLW(CExifReplaceDlg::kRegistryKey, L"Prompt", 0, 0);
  const fs::path photo = MakePhoto(dir_ / "pier.jpg", "16x16");
  page_->OnSourceImage(0, 0, 0, Wide(photo).c_str());
  Load(L"PPRename=1 PPName=*x PPCounterStart=7 PPCounterDigits=3");
  ::SetFocus(nameEdit);
  ::SendMessageW(nameEdit, EM_SETSEL, 2, 2);
  std::wstring preview;
  bool counterOffered = false;
  null_host::WhenIdle([&] {
    const HWND dialog = ::GetActiveWindow();
    const HWND tree = ::GetDlgItem(dialog, CExifReplaceDlg::kTreeId);
    const auto next = [tree](HTREEITEM item, UINT code) {
      return reinterpret_cast<HTREEITEM>(::SendMessageW(tree, TVM_GETNEXTITEM, code, reinterpret_cast<LPARAM>(item)));
    };
    for (HTREEITEM root = next(nullptr, TVGN_ROOT); root; root = next(root, TVGN_NEXT)) {
      for (HTREEITEM item = next(root, TVGN_CHILD); item; item = next(item, TVGN_NEXT)) {
        TVITEMW tv{};
        tv.mask = TVIF_PARAM;
        tv.hItem = item;
        ::SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&tv));
        const auto* token = reinterpret_cast<const TokenItemData*>(tv.lParam);
        if (token == nullptr || std::string(token->name) != "COUNTER") continue;
        counterOffered = true;
        ::SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
      }
    }
    ::SendDlgItemMessageW(dialog, CExifReplaceDlg::kInsertId, BM_CLICK, 0, 0);
    preview = TextOf(::GetDlgItem(dialog, CExifReplaceDlg::kPreviewId));
    ::SendDlgItemMessageW(dialog, IDOK, BM_CLICK, 0, 0);
  });
  null_host::Click(CentreOnScreen(Item(Page::kTokenId)));
  null_host::PumpMessages();
  EXPECT_TRUE(counterOffered);
  EXPECT_EQ(kp::WideToUtf8(preview), "*x007 ");  // the page's counter, with its digits
  EXPECT_EQ(kp::WideToUtf8(TextOf(Item(Page::kNameId))), "*x{COUNTER} ");
}

// The extension edit warns while it is edited and stops when it loses the focus.
TEST_F(RenamePageTest, TheExtensionWarnsWhileItIsEdited) {
  Load(L"PPRename=1");
  const HWND extension = ::GetWindow(Item(Page::kExtensionId), GW_CHILD);
  ::SetFocus(extension);
  EXPECT_FALSE(page_->IsHintShown());
  null_host::TypeText(L"x");
  EXPECT_TRUE(page_->IsHintShown());
  // The combo tells its page that it lost the focus (the host's combo box does not tell it for
  // its edit field yet).
  ::SendMessageW(page_->m_hWnd, WM_COMMAND, MAKEWPARAM(Page::kExtensionId, CBN_KILLFOCUS),
                 reinterpret_cast<LPARAM>(Item(Page::kExtensionId)));
  EXPECT_FALSE(page_->IsHintShown());
}

// Runs the chain of the page's rename element over the photos, as the filter dialog does once
// the page has written its element.
FilterRunResult RunPage(CPathFilterPage& page, const std::vector<fs::path>& photos) {
  CFilterQueue queue;
  EXPECT_TRUE(LoadChainText(queue, L"Path"));
  page.SaveToElement(&queue, 0);
  std::vector<std::wstring> files;
  for (const fs::path& photo : photos) files.push_back(Wide(photo));
  return RunChainOverFiles(queue, files);
}

std::vector<std::string> FilesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) names.push_back(entry.path().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The names the page's templates give camera photos are the ones exiftool's dry run of the
// same renaming gives.
TEST_F(RenamePageTest, NamesFromDatesAgreeWithExiftoolsDryRun) {
  const fs::path folder = dir_ / "dated";
  fs::create_directories(folder);
  const struct {
    const char* name;
    const char* taken;
  } photos[] = {{"harbour.jpg", "2021:03:04 05:06:07"}, {"Quay Side.jpg", "1999:12:31 23:59:58"}};
  std::vector<fs::path> paths;
  for (const auto& p : photos) {
    const fs::path photo = MakePhoto(folder / p.name, "16x16");
    const auto tagged = kelvo::test::RunProgram(
        "/usr/bin/exiftool", {"-q", "-overwrite_original", std::string("-DateTimeOriginal=") + p.taken, photo.string()});
    ASSERT_EQ(tagged.exit_code, 0) << tagged.err;
    paths.push_back(photo);
  }
  std::vector<std::string> expected;
  for (const fs::path& photo : paths) {
    const auto dry = kelvo::test::RunProgram(
        "/usr/bin/exiftool",
        {"-d", "%Y-%m-%d_%H%M%S", "-testname<${FileName;s/\\.[^.]*$//}_${DateTimeOriginal}.%le", photo.string()});
    ASSERT_EQ(dry.exit_code, 0) << dry.err;
    const size_t arrow = dry.out.find("--> '");
    ASSERT_NE(arrow, std::string::npos) << dry.out;
    expected.push_back(dry.out.substr(arrow + 5, dry.out.find('\'', arrow + 5) - arrow - 5));
  }
  Load(L"PPRename=1 PPName={N}_{Y}-{M}-{D}_{h}{m}{s} PPExt={E} PPCase=0");
  const FilterRunResult run = RunPage(*page_, paths);
  EXPECT_EQ(run.saveResults, (std::vector<int>{1, 1}));
  for (const std::string& name : expected) EXPECT_TRUE(fs::exists(name)) << name;
  EXPECT_EQ(FilesIn(folder).size(), expected.size());
}

// A title that holds a separator, a step up or a control character never takes a renamed
// photo out of its folder, in the short-token form and in the template form: the name keeps
// it in place or the photo keeps its name, and the run reports every photo.
TEST_F(RenamePageTest, TitlesNeverMoveAPhotoOutOfItsFolder) {
  const struct {
    const char* name;
    const char* title;
  } photos[] = {{"up.jpg", "../../escaped"}, {"slash.jpg", "sub/dir/name"}, {"dots.jpg", ".."},
                {"control.jpg", "bell\x07here"}, {"absolute.jpg", "/tmp/kelvo-outside"}};
  for (const wchar_t* form : {L"PPName={T} PPExt={E}", L"PPName=*{T} PPExt={E}"}) {
    const std::string label = kp::WideToUtf8(form);
    fs::remove_all(dir_ / "deep");
    const fs::path folder = dir_ / "deep" / "titled";
    fs::create_directories(folder);
    std::vector<fs::path> paths;
    for (const auto& p : photos) {
      const fs::path photo = MakePhoto(folder / p.name, "16x16");
      const auto tagged = kelvo::test::RunProgram("/usr/bin/exiftool", {"-q", "-overwrite_original",
                                                                        std::string("-ImageDescription=") + p.title,
                                                                        photo.string()});
      ASSERT_EQ(tagged.exit_code, 0) << tagged.err;
      paths.push_back(photo);
    }
    Load(std::wstring(L"PPRename=1 ") + form);
    const FilterRunResult run = RunPage(*page_, paths);
    ASSERT_EQ(run.saveResults.size(), paths.size()) << label;
    for (size_t i = 0; i < paths.size(); ++i) {
      EXPECT_NE(run.saveResults[i], 0) << label << " " << photos[i].name;  // renamed or left as it was
    }
    // One file per photo, all in the folder, none named with a control character.
    const std::vector<std::string> after = FilesIn(dir_ / "deep");
    EXPECT_EQ(after.size(), paths.size()) << label;
    for (const std::string& file : after) {
      EXPECT_EQ(fs::path(file).parent_path(), folder) << label << " " << file;
      const std::string name = fs::path(file).filename().string();
      EXPECT_TRUE(std::none_of(name.begin(), name.end(), [](char c) { return c > 0 && c < 0x20; })) << file;
    }
    EXPECT_FALSE(fs::exists("/tmp/kelvo-outside.jpg"));
    EXPECT_FALSE(fs::exists(dir_ / "escaped.jpg"));
  }
}

}  // namespace
