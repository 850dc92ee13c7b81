// SPDX-License-Identifier: GPL-3.0-or-later
// The catalogue folders dialog on the headless host over real folders, with the worker thread
// and its progress dialog: the controls for the ways it is opened, the list's additions and
// removals and what the registry keeps of them, OK on the folder it was opened for, which runs
// that folder alone, a cancelled run that leaves the dialog open and a later OK that runs the
// whole list again on the worker's own media context.
#include "klu/browser/catalogue/index_folders_dialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "kba/folder_items.h"
#include "kba/media_context.h"
#include "kba/media_formats.h"
#include "klu/browser/catalogue/tests/folder_tree.h"
#include "klu/browser/catalogue/tests/prefetch_recorder.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"
#include "klu/tests/dialog_test_host.h"
#include "klu/utils/app_media_context.h"
#include "platform/com/unknown.h"
#include "platform/ui/dialog.h"
#include "platform/ui/list_view.h"
#include "platform/ui/tests/dialog_items.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
namespace null_host = kp::ui::null_host;
using Dlg = CCatalogueIndexFoldersDlg;

// Each test queues a callback with WhenIdle before DoModal blocks; the callback then presses
// buttons and reads controls from inside the dialog's loop, and nested callbacks follow the later
// steps. The fixture installs a coordinator and a media context for the whole application and
// withdraws them afterwards. The prefetch recorder notes what the worker hands over, and the tests
// compare that with what `find` reports for the same trees, a result that does not depend on the
// walk's own code. The registry value carries the list from one opening to the next.
class IndexFoldersDialog : public DialogTestHost {
 protected:
  IndexFoldersDialog() : DialogTestHost("Software\\KelvoIndexFoldersTest", {100, 80, 700, 480}) {}
  void SetUp() override {
    DialogTestHost::SetUp();
    ASSERT_EQ(1, KdaInit());
    context_ = KdaContextCreate_V6W(0, 0);
    ASSERT_NE(context_, nullptr);
    // The dialog lists this folder when the registry holds no list yet.
    coordinator_.SetMyPicturesFolder(pictures_.wstring().c_str());
    // Of the format table only the formats `find` looks for stay on.
    std::vector<std::wstring> names;
    DWORD kind = 0;
    for (int index = 0; index < KdaFormatGetCount(); ++index) names.emplace_back(KdaFormatGetInfoW(index, &kind));
    coordinator_.SetFormatNames(names);
    for (const std::wstring& name : names) {
      if (name != L"JPG" && name != L"PNG" && name != L"TIF") coordinator_.SetFormatEnabled(name.c_str(), 0);
    }
    SetShellObjects({nullptr, &coordinator_, nullptr, nullptr});
    SetAppMediaContext(context_);
    // The recorder is shared by the tests, so hand-overs from an earlier one must not count here.
    prefetch_recorder::Reset();
  }
  void TearDown() override {
    // The application's pointers are cleared before the context is closed, so nothing can pick up
    // a closed context through them.
    SetAppMediaContext(nullptr);
    SetShellObjects({});
    KdaContextClose(context_);
    KdaDone();
    DialogTestHost::TearDown();
  }

  static std::vector<std::wstring> Split(const wchar_t* list) {
    std::vector<std::wstring> texts;
    for (const wchar_t* text = list; text != nullptr && *text != L'\0'; text += std::wcslen(text) + 1) {
      texts.emplace_back(text);
    }
    return texts;
  }
  // Each path brings its own terminator and one more ends the list: "/a" and "/b" give "/a", zero,
  // "/b", zero, zero. An empty vector gives one zero, and c_str() supplies the second.
  static std::wstring Join(const std::vector<fs::path>& folders) {
    std::wstring list;
    for (const fs::path& folder : folders) list += folder.wstring() + L'\0';
    return list + L'\0';
  }
  // The stored list; nothing when no value is stored.
  static std::optional<std::vector<std::wstring>> Stored() {
    wchar_t* list = KbaLoadRegDNTStringW(Dlg::kRegistryKey, Dlg::kRegistryValue, nullptr, 0);
    // A missing value and a stored empty list are different results; the test that empties the
    // list depends on telling them apart.
    if (list == nullptr) return std::nullopt;
    std::vector<std::wstring> texts = Split(list);
    // The loaded array belongs to the caller, and Split has already copied the texts.
    delete[] list;
    return texts;
  }
  static void Store(const std::vector<fs::path>& folders) {
    KbaSaveRegDNTStringW(Dlg::kRegistryKey, Dlg::kRegistryValue, Join(folders).c_str(), 0);
  }
  static std::vector<std::wstring> Listed(Dlg& dialog) { return Split(dialog.GetFolderList().get()); }
  static bool Enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE; }
  // The photos of the folders as `find` lists them.
  static std::vector<std::string> Found(const std::vector<fs::path>& folders) {
    std::vector<std::string> files;
    for (const fs::path& folder : folders) {
      const std::vector<std::string> found = folder_tree::FoundByFind(folder);
      files.insert(files.end(), found.begin(), found.end());
    }
    // Each folder's result arrives sorted, but the joined list is not.
    std::sort(files.begin(), files.end());
    return files;
  }
  // What was handed over, each on a media context of the worker's own.
  std::vector<std::string> Prefetched() const {
    std::vector<std::string> paths;
    for (const prefetch_recorder::Prefetch& taken : prefetch_recorder::Taken()) {
      EXPECT_NE(taken.context, nullptr);
      // The worker must use a context other than the one the fixture installed.
      EXPECT_NE(taken.context, context_);
      paths.push_back(taken.path);
    }
    // The walk hands files over in directory order, which is not fixed, so both sides are compared
    // sorted.
    std::sort(paths.begin(), paths.end());
    return paths;
  }
  // A tree of photos the run is given: the formats of the test's filter only.
  fs::path PhotoTree(const char* name) {
    const fs::path root = kelvo::test::MakeTempDir(name);
    folder_tree::Build(root);
    return root;
  }

  tagKdaContext* context_ = nullptr;
  CKluCoordinator coordinator_;
  // Created with the fixture object, so the path exists by the time SetUp passes it on.
  fs::path pictures_ = kelvo::test::MakeTempDir("pictures");
};

TEST_F(IndexFoldersDialog, TheControlsFollowTheWayItWasOpenedAndTheChoice) {
  const fs::path current = kelvo::test::MakeTempDir("current");
  kp::ComPtr<IKluPath> location;
  ASSERT_EQ(KluCreateShellPathFromPath(current.wstring().c_str(), location.Put()), S_OK);
  struct Case {
    const char* name;
    IKluPath* location;
    bool choiceOffered;  // the current folder's radio
    UINT checkedRadio;
    std::wstring shown;  // in the current folder's line
  } cases[] = {
      {"opened without a folder", nullptr, false, Dlg::kListChoiceId, L""},
      {"opened for a folder", location.Get(), true, Dlg::kCurrentChoiceId, current.wstring()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Dlg dialog(Owner(), c.location);
    bool listChosen = false;
    null_host::WhenIdle([&] {
      const HWND window = dialog.GetSafeHwnd();
      EXPECT_EQ(Enabled(window, Dlg::kCurrentChoiceId), c.choiceOffered);
      EXPECT_EQ(IsDlgButtonChecked(window, c.checkedRadio), static_cast<UINT>(BST_CHECKED));
      EXPECT_EQ(ItemText(window, Dlg::kCurrentFolderId), c.shown);
      const bool onList = c.checkedRadio == Dlg::kListChoiceId;
      // The list, Add and Remove are enabled exactly when the list is the choice, and the current
      // folder's line exactly when it is not.
      for (const int id : {Dlg::kListId, Dlg::kAddId, Dlg::kRemoveId}) EXPECT_EQ(Enabled(window, id), onList) << id;
      EXPECT_EQ(Enabled(window, Dlg::kCurrentFolderId), !onList);
      EXPECT_TRUE(Enabled(window, IDOK));
      // Choosing the list moves the controls over to it.
      CheckRadioButton(window, Dlg::kCurrentChoiceId, Dlg::kListChoiceId, Dlg::kListChoiceId);
      // CheckRadioButton only moves the mark and sends no click notification; the press is what
      // makes the dialog react.
      Press(window, Dlg::kListChoiceId);
      // `window` is captured by value because the outer callback has returned by the time this one
      // runs. The other references stay valid while DoModal blocks.
      null_host::WhenIdle([&, window] {
        listChosen = Enabled(window, Dlg::kListId) && !Enabled(window, Dlg::kCurrentFolderId);
        Press(window, IDCANCEL);
      });
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    // The flag starts false, so this also fails when the inner callback never ran.
    EXPECT_TRUE(listChosen);
  }
}

TEST_F(IndexFoldersDialog, AFolderIsListedOnceInAnyLetterCaseAndCancelKeepsTheList) {
  const fs::path other = kelvo::test::MakeTempDir("other");
  const std::wstring pictures = pictures_.wstring();
  Dlg dialog(Owner(), nullptr);
  null_host::WhenIdle([&] {
    const struct {
      std::wstring path;
      int index;
    } cases[] = {
        {pictures, 0},  // listed when nothing was stored yet
        {kp::ToUpperSimple(pictures), 0},
        {other.wstring(), 1},
        {other.wstring(), 1},
        {L"", -1},
    };
    for (const auto& c : cases) EXPECT_EQ(dialog.AddFolder(c.path.c_str()), c.index) << kp::WideToUtf8(c.path);
    Press(dialog.GetSafeHwnd(), IDCANCEL);
  });
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  // The upper-case spelling added no entry and did not replace the first one, and Cancel stored
  // the list with the folder added meanwhile.
  EXPECT_EQ(Stored(), (std::vector<std::wstring>{pictures, other.wstring()}));
}

TEST_F(IndexFoldersDialog, AListEmptiedAndClosedOpensEmptyAgain) {
  // The first pass stores an empty list; the second shows that this counts as a stored list and
  // does not bring the pictures folder back.
  for (int opening = 0; opening < 2; ++opening) {
    SCOPED_TRACE(opening == 0 ? "first opening: the pictures folder" : "reopened: empty");
    Dlg dialog(Owner(), nullptr);
    std::vector<std::wstring> listed;
    // Starts true, so the check after the dialog closes also proves that the callback ran.
    bool runnable = true;
    null_host::WhenIdle([&] {
      const HWND window = dialog.GetSafeHwnd();
      listed = Listed(dialog);
      const HWND list = GetDlgItem(window, Dlg::kListId);
      LVITEMW selected{};
      selected.stateMask = LVIS_SELECTED;
      selected.state = LVIS_SELECTED;
      for (size_t index = 0; index < listed.size(); ++index) {
        // LVM_SETITEMSTATE reads only the state and its mask, so one structure serves every row.
        // All rows are selected for Remove to act on.
        SendMessageW(list, LVM_SETITEMSTATE, index, reinterpret_cast<LPARAM>(&selected));
      }
      Press(window, Dlg::kRemoveId);
      null_host::WhenIdle([&, window] {
        EXPECT_TRUE(Listed(dialog).empty());
        runnable = Enabled(window, IDOK);
        Press(window, IDCANCEL);
      });
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(listed, opening == 0 ? std::vector<std::wstring>{pictures_.wstring()} : std::vector<std::wstring>{});
    EXPECT_FALSE(runnable);
    // An optional equals a plain vector only when it holds a value, so a missing registry value
    // would fail here.
    EXPECT_EQ(Stored(), std::vector<std::wstring>{});
  }
}

TEST_F(IndexFoldersDialog, ACancelledRunLeavesTheDialogOpenAndOkRunsTheWholeListAgain) {
  const std::vector<fs::path> stored = {PhotoTree("first"), PhotoTree("second")};
  const fs::path added = PhotoTree("added");
  Store(stored);
  Dlg dialog(Owner(), nullptr);

  // The worker's first hand-over waits until the user has cancelled and the progress dialog
  // is gone; the cancel is pressed once the worker waits there.
  std::mutex lock;
  std::condition_variable signal;
  bool workerHeld = false;
  std::atomic<HWND> progressWindow{nullptr};
  prefetch_recorder::HoldNext([&] {
    {
      // The inner scope frees the mutex before the long wait below; otherwise the UI thread could
      // not get past its own wait to press Cancel.
      std::lock_guard<std::mutex> guard(lock);
      workerHeld = true;
    }
    signal.notify_all();
    // Null means the handle is not published yet, so the worker spins first until it appears and
    // then until that window is destroyed.
    HWND window = nullptr;
    while ((window = progressWindow.load()) == nullptr || IsWindow(window)) std::this_thread::yield();
  });
  // Declared outside the callbacks because the later ones still need the dialog's handle after the
  // first has returned.
  HWND window = nullptr;
  size_t cancelledHandOvers = 0;
  bool stayedOpen = false;
  std::optional<std::vector<std::wstring>> storedAfterCancel;
  null_host::WhenIdle([&] {
    window = dialog.GetSafeHwnd();
    dialog.AddFolder(added.wstring().c_str());
    Press(window, IDOK);
    // Inside the progress dialog's loop.
    null_host::WhenIdle([&] {
      std::unique_lock<std::mutex> guard(lock);
      // The predicate covers a worker that signalled before this wait began.
      signal.wait(guard, [&] { return workerHeld; });
      const HWND progress = GetActiveWindow();
      EXPECT_NE(progress, window);
      Press(progress, IDCANCEL);
      // Published after the press, so the worker stays held until Cancel has been pressed.
      progressWindow = progress;
      // Back in the dialog's own loop once the run has ended.
      null_host::WhenIdle([&] {
        cancelledHandOvers = prefetch_recorder::Taken().size();
        stayedOpen = IsWindow(window) && GetActiveWindow() == window;
        storedAfterCancel = Stored();
        // Drops the cancelled run's single hand-over, so the final comparison covers the second
        // run alone.
        prefetch_recorder::Reset();
        Press(window, IDOK);
      });
    });
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(cancelledHandOvers, 1u) << "the walk ends after the entry it was at";
  EXPECT_TRUE(stayedOpen);
  std::vector<std::wstring> storedTexts;
  for (const fs::path& folder : stored) storedTexts.push_back(folder.wstring());
  EXPECT_EQ(storedAfterCancel, storedTexts) << "a cancelled run stores nothing";
  // The second run starts from the beginning and includes the folder added in the dialog, though
  // it was not stored yet.
  EXPECT_EQ(Prefetched(), Found({stored[0], stored[1], added}));
  storedTexts.push_back(added.wstring());
  EXPECT_EQ(Stored(), storedTexts);
}

TEST_F(IndexFoldersDialog, OkOnTheCurrentFolderRunsItAloneAndKeepsTheList) {
  const fs::path listed = PhotoTree("listed");
  // The listed tree has photos of its own, so running the list by mistake would show up among the
  // hand-overs.
  Store({listed});
  const fs::path current = PhotoTree("current");
  kp::ComPtr<IKluPath> location;
  ASSERT_EQ(KluCreateShellPathFromPath(current.wstring().c_str(), location.Put()), S_OK);
  Dlg dialog(Owner(), location.Get());
  null_host::WhenIdle([&] { Press(dialog.GetSafeHwnd(), IDOK); });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(Prefetched(), Found({current}));
  EXPECT_EQ(Stored(), std::vector<std::wstring>{listed.wstring()});
}

TEST_F(IndexFoldersDialog, WithTheCacheOffOkClosesWithoutWork) {
  coordinator_.SetCacheEnabled(FALSE);
  const fs::path tree = PhotoTree("unused");
  Store({tree});
  Dlg dialog(Owner(), nullptr);
  null_host::WhenIdle([&] { Press(dialog.GetSafeHwnd(), IDOK); });
  // With the cache off the run answers 1, the value of IDOK, and the dialog closes as after a
  // finished run.
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_TRUE(prefetch_recorder::Taken().empty());
  EXPECT_EQ(Stored(), std::vector<std::wstring>{tree.wstring()});
}

TEST_F(IndexFoldersDialog, RunningFailsWithoutFoldersOrAMediaContext) {
  // The literal is an empty list: its first character is already the terminator.
  EXPECT_EQ(RunCatalogueIndexing(Owner(), L"\0"), 2);
  EXPECT_EQ(RunCatalogueIndexing(Owner(), nullptr), 2);
  // The next call passes a real folder, so its 2 can come only from the missing context and not
  // from an empty list.
  SetAppMediaContext(nullptr);
  EXPECT_EQ(RunCatalogueIndexing(Owner(), (pictures_.wstring() + L'\0').c_str()), 2);
  EXPECT_TRUE(prefetch_recorder::Taken().empty());
}

}  // namespace
