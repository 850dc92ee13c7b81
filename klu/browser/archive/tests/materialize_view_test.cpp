// SPDX-License-Identifier: GPL-3.0-or-later
// Materialising the items of a real folder into a restore folder: which items are copied, that
// exactly the new copies end selected in the folder shown afterwards, a cancelled choice, a
// cancelled copy and a restore folder that cannot be made.
#include "klu/browser/archive/materialize_view.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "kba/folder_api.h"
#include "kba/media_events.h"
#include "klu/browser/archive/tests/selected_names.h"
#include "klu/shell/files/tests/started_media.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using Names = std::set<std::string>;

// A browser stand-in: it shows the source folder, answers the restore folder choice as told and
// keeps the folder it is asked to show.
class RecordingHost final : public IMaterializeViewHost {
 public:
  tagKdaContext* MediaContext() override { return context; }
  uintptr_t NotifySink() override { return reinterpret_cast<uintptr_t>(notify); }
  IKdaFolder* ShownFolder() override { return shown; }
  // With no folder shown the answer is false, the same as for a folder without a selection.
  bool ShownFolderHasSelection() override { return shown && shown->CheckSelection(FALSE) == S_OK; }
  // The call is counted before it is answered, so a cancelled choice counts too. An error from
  // creating the folder is dropped and the path is still handed out, which lets a test pass on a
  // restore folder that could not be made.
  bool ChooseRestoreFolder(std::wstring& folder) override {
    ++choices;
    if (!chosen) return false;
    // The dialog answers OK only for a folder that exists or could be made.
    std::error_code error;
    fs::create_directories(restore, error);
    folder = kp::Utf8ToWide(restore.string());
    return true;
  }
  void OpenProgress() override { progress.push_back("open"); }
  // A true answer asks the copy to stop. With cancelAfter at 1 the calls 0/3 and 1/3 are recorded
  // and the second returns true; 0 never cancels, as the first test on the call 0/3 would
  // otherwise match it.
  bool ShowProgress(uint32_t done, uint32_t total) override {
    progress.push_back(std::to_string(done) + "/" + std::to_string(total));
    return cancelAfter != 0 && done == cancelAfter;
  }
  void CloseProgress() override { progress.push_back("close"); }
  // The folder belongs to this host from the call on, whatever the answer: a refused one is closed
  // here, an accepted one is kept in opened until another replaces it or the host goes. A caller
  // that closed it as well would close it twice.
  BOOL ShowFolder(IKluPath* location, IUnknown* folder) override {
    shownLocation = kp::ComPtr<IKluPath>(location);
    if (refuse) {
      KdaFolderClose(folder);
      return FALSE;
    }
    if (opened) KdaFolderClose(opened);
    opened = folder;
    return TRUE;
  }
  ~RecordingHost() {
    if (opened) KdaFolderClose(opened);
  }

  // The names of the selected items of the folder shown last.
  Names SelectedInShown() const {
    // The opened folder is held as IUnknown, so its items are reached through QueryInterface. The
    // set is empty when no folder was shown, which a test cannot tell from a folder without a
    // selection.
    kp::ComPtr<IKdaFolder> items;
    if (!opened || FAILED(opened->QueryInterface(IID_IKdaFolder, items.PutVoid()))) return {};
    return SelectedItemNames(items.Get());
  }

  tagKdaContext* context = nullptr;
  KdaNotify* notify = nullptr;
  IKdaFolder* shown = nullptr;
  fs::path restore;
  bool chosen = true;
  bool refuse = false;
  // The number of finished items after which ShowProgress cancels; 0 means never.
  uint32_t cancelAfter = 0;
  int choices = 0;
  std::vector<std::string> progress;
  kp::ComPtr<IKluPath> shownLocation;
  // Owned by the host and closed with KdaFolderClose. It stays null while no folder was accepted,
  // which the refusal cases check.
  IUnknown* opened = nullptr;
};

class MaterializeViewTest : public StartedMediaTest {
 protected:
  void SetUp() override {
    StartedMediaTest::SetUp();
    source_ = kelvo::test::MakeTempDir("archived") / "Photos";
    fs::create_directories(source_);
    for (const char* name : {"sea.jpg", "sky.jpg", "sand.png"}) {
      ASSERT_EQ(kelvo::test::RunProgram("/usr/bin/convert", {"-size", "8x6", "xc:blue", (source_ / name).string()})
                    .exit_code,
                0);
    }
    folder_ = KdaFolderOpenFromPathW(context_, kp::Utf8ToWide(source_.string()).c_str());
    ASSERT_NE(folder_, nullptr);
    // The rescan and the event check come before the tests use the items, because Select finds
    // them by path and fails on one that is not listed.
    KdaFolderForceRescan(folder_);
    ASSERT_EQ(folder_->QueryInterface(IID_IKdaFolder, items_.PutVoid()), S_OK);
    items_->CheckForEvents();
    // The callback ignores its arguments and answers S_FALSE to each event; the tests only need a
    // valid sink to hand over.
    notify_ = KdaNotifyCreateFromCallback(context_, [](void*, tagKdaContext*, int32_t, KdaOperation*, void*) {
      return S_FALSE;
    }, nullptr);
    ASSERT_NE(notify_, nullptr);
    host_.context = context_;
    host_.notify = notify_;
    host_.shown = items_.Get();
    // Only the parent exists at this point. "Restored" itself is left to be made, so a test can
    // tell whether anything created it.
    host_.restore = kelvo::test::MakeTempDir("restore") / "Restored";
  }
  // The interface is let go before its folder is closed, and folder and sink are closed before the
  // base class TearDown, since both were made with its context.
  void TearDown() override {
    items_.Reset();
    KdaFolderClose(folder_);
    KdaNotifyClose(notify_);
    StartedMediaTest::TearDown();
  }
  // Adds to the selection without clearing it. A failing ASSERT leaves only this helper, not the
  // test that called it.
  void Select(const std::vector<std::string>& names) {
    for (const std::string& name : names) {
      kp::ComPtr<IKluPath> path;
      ASSERT_EQ(KluCreateShellPathFromPath(kp::Utf8ToWide((source_ / name).string()).c_str(), path.Put()), S_OK);
      KDAITEM item = nullptr;
      ASSERT_EQ(items_->FindItem(path.Get(), &item), S_OK) << name;
      ASSERT_EQ(items_->SelectItem(item), S_OK);
    }
  }
  Names FilesIn(const fs::path& folder) const {
    Names names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
  }

  fs::path source_;
  IUnknown* folder_ = nullptr;
  KdaNotify* notify_ = nullptr;
  kp::ComPtr<IKdaFolder> items_;
  RecordingHost host_;
};

TEST_F(MaterializeViewTest, WithoutSelectionEveryItemIsCopiedAndOnlyTheNewCopiesEndSelected) {
  fs::create_directories(host_.restore);
  kelvo::test::WriteFileBytes(host_.restore / "sea.jpg", "an older file of the same name");
  kelvo::test::WriteFileBytes(host_.restore / "notes.txt", "there before");

  ASSERT_TRUE(MaterializeShownItems(host_));
  // The progress opens before the first count and a 0/3 comes ahead of the first copy, so three
  // items make four counts between "open" and "close".
  EXPECT_EQ(host_.progress, (std::vector<std::string>{"open", "0/3", "1/3", "2/3", "3/3", "close"}));
  // Nothing that was there is replaced; the copy of sea.jpg takes a free name.
  EXPECT_EQ(kelvo::test::ReadFileBytes(host_.restore / "sea.jpg"), "an older file of the same name");
  // Two files from before and three copies make five names.
  EXPECT_EQ(FilesIn(host_.restore), (Names{"notes.txt", "sand.png", "sea (1).jpg", "sea.jpg", "sky.jpg"}));
  EXPECT_EQ(kelvo::test::ReadFileBytes(host_.restore / "sea (1).jpg"), kelvo::test::ReadFileBytes(source_ / "sea.jpg"));
  // Of the five files only the three copies are selected: the older sea.jpg and notes.txt are not,
  // so the selection must come from the names the copies really got, not from the source names.
  EXPECT_EQ(host_.SelectedInShown(), (Names{"sand.png", "sea (1).jpg", "sky.jpg"}));
  kp::ComPtr<IKluPath> restore;
  ASSERT_EQ(KluCreateShellPathFromPath(kp::Utf8ToWide(host_.restore.string()).c_str(), restore.Put()), S_OK);
  ASSERT_TRUE(host_.shownLocation);
  // Locations are compared with IsEqual, as two path objects for the same folder need not be the
  // same pointer.
  EXPECT_EQ(host_.shownLocation->IsEqual(restore.Get()), S_OK);
}

TEST_F(MaterializeViewTest, WithASelectionOnlyTheSelectedItemsAreCopied) {
  Select({"sky.jpg", "sand.png"});
  ASSERT_TRUE(MaterializeShownItems(host_));
  EXPECT_EQ(FilesIn(host_.restore), (Names{"sand.png", "sky.jpg"}));
  EXPECT_EQ(host_.SelectedInShown(), (Names{"sand.png", "sky.jpg"}));
}

TEST_F(MaterializeViewTest, RefusalsCopyNothingAndShowNothing) {
  struct Case {
    const char* what;
    bool noFolder, chosen, refuse, blocked;
  };
  // The flags stand in the order of the struct: noFolder, chosen, refuse, blocked.
  const Case cases[] = {
      {"no folder open", true, true, false, false},
      {"the choice cancelled", false, false, false, false},
      {"a restore folder below a file", false, true, false, true},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    RecordingHost host;
    host.context = context_;
    host.notify = notify_;
    host.shown = test.noFolder ? nullptr : items_.Get();
    host.chosen = test.chosen;
    host.restore = kelvo::test::MakeTempDir("refused") / "Restored";
    // A file takes the place of "Restored" and the restore folder moves below it. No directory can
    // be created there, yet the host still answers the choice with that path, so the failure has
    // to be noticed after the choice.
    if (test.blocked) {
      kelvo::test::WriteFileBytes(host.restore, "a file stands here");
      host.restore /= "below";
    }
    EXPECT_FALSE(MaterializeShownItems(host));
    EXPECT_EQ(host.opened, nullptr);
    EXPECT_FALSE(fs::is_directory(host.restore));
    // Without a folder the user is not asked at all; in the other cases the question comes once
    // and is not repeated after the failure.
    EXPECT_EQ(host.choices, test.noFolder ? 0 : 1);
  }
}

// Cancelling is not a failure: the call succeeds, the progress window is closed and the folder is
// shown with what was finished.
TEST_F(MaterializeViewTest, ACancelledCopyKeepsWhatWasCopiedAndShowsIt) {
  host_.cancelAfter = 1;
  ASSERT_TRUE(MaterializeShownItems(host_));
  EXPECT_EQ(host_.progress, (std::vector<std::string>{"open", "0/3", "1/3", "close"}));
  EXPECT_EQ(FilesIn(host_.restore).size(), 1u);
  // Which of the three files comes first is left open, so the selection is compared with whatever
  // lies in the folder.
  EXPECT_EQ(host_.SelectedInShown(), FilesIn(host_.restore));
  // A browser that refuses the folder makes the call fail.
  RecordingHost refusing;
  refusing.context = context_;
  refusing.notify = notify_;
  refusing.shown = items_.Get();
  refusing.restore = host_.restore;
  refusing.refuse = true;
  // The copying itself can succeed here; it is the FALSE from ShowFolder that becomes the result.
  EXPECT_FALSE(MaterializeShownItems(refusing));
}

}  // namespace
