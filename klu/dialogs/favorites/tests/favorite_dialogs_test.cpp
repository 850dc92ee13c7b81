// SPDX-License-Identifier: GPL-3.0-or-later
// The favourites' dialogs on the headless host over real folders and the stored list: the add
// dialog proposes the folder's name and stores what is typed, or for a catalogue query keeps the
// folder field disabled; the edit dialog follows a folder typed by hand; the organiser deletes,
// deletes all after asking, and reorders by the list's move notice, each change saved at once.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "kba/media_context.h"
#include "kba/runtime.h"
#include "klu/dialogs/favorites/favorite_add_dialog.h"
#include "klu/dialogs/favorites/favorite_organizer_dialog.h"
#include "klu/tests/owned_dialog_test.h"
#include "klu/utils/app_media_context.h"
#include "platform/ui/button.h"
#include "platform/ui/edit.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/list_view.h"
#include "platform/ui/tests/dialog_items.h"

namespace {

namespace fs = std::filesystem;
namespace null_host = kp::ui::null_host;

// These tests drive the real dialogs by queueing callbacks that run while a modal loop is idle, so
// the callbacks are queued before DoModal blocks. They run in the order queued, and when one opens
// a nested dialog, the next one acts inside it. Callbacks copy what they see into locals, which
// are checked after the dialog has closed. Results are then read back from the stored list, not
// from the dialog's own copy. The fixture supplies real folders in a temporary directory and the
// media context that the dialogs use to make items.
class FavoriteDialogsTest : public OwnedDialogTest {
 protected:
  FavoriteDialogsTest() : OwnedDialogTest("Software\\KelvoFavoriteDialogsTest", L"FavoritesOwner") {}

  // The libraries are started before the base fixture and the context is created after it. The
  // process id in the folder name keeps test processes running at the same time apart.
  void SetUp() override {
    KbaInit();
    KdaInit();
    OwnedDialogTest::SetUp();
    context_ = KdaContextCreate_V6W(0, 0);
    SetAppMediaContext(context_);
    root_ = fs::temp_directory_path() / ("kelvo_favorite_dialogs_" + std::to_string(getpid()));
    for (const char* name : {"Harbour", "Mountains", "Old town"}) fs::create_directories(root_ / name);
  }
  // The application's context pointer is cleared before the context is closed, so it does not keep
  // pointing at a closed one. The libraries are shut down last, in the reverse order of their
  // start.
  void TearDown() override {
    OwnedDialogTest::TearDown();
    SetAppMediaContext(nullptr);
    KdaContextClose(context_);
    fs::remove_all(root_);
    KdaDone();
    KbaDone();
  }

  // A failed conversion is reported but does not stop the test, so the caller may get an empty
  // pointer.
  kp::ComPtr<IKluPath> Folder(const char* name) const {
    kp::ComPtr<IKluPath> path;
    EXPECT_EQ(KluCreateShellPathFromPath((root_ / name).wstring().c_str(), path.Put()), S_OK);
    return path;
  }
  // The list starts empty and is not loaded first, so saving it puts these names in place of what
  // was stored. Each name serves both as the label and as the folder under the root.
  void Store(const std::vector<const char*>& names) const {
    CFavoriteFolders favorites;
    // Widens the name character by character, which is enough for the plain ASCII names used here.
    for (const char* name : names) favorites.Add({std::wstring(name, name + strlen(name)), Folder(name)});
    favorites.Save();
  }
  // The stored list as "name=folder" (the folder empty for a location without one).
  static std::vector<std::wstring> Stored() {
    // A fresh list loaded from storage shows a change only if the dialog really saved it.
    CFavoriteFolders favorites;
    favorites.Load();
    std::vector<std::wstring> out;
    for (int i = 0; i < favorites.GetCount(); ++i) {
      const SFavoriteFolder* entry = favorites.GetAt(i, nullptr);
      // Zeroed for each entry, so a location without a folder gives "name=" and not the folder of
      // the entry before.
      wchar_t path[1024] = {};
      KluGetPathStringFromShellPathObjHack(entry->path.Get(), path, 1024);
      out.push_back(entry->name + L"=" + path);
    }
    return out;
  }
  // The labels the organiser's list draws, row by row.
  static std::vector<std::wstring> RowLabels(HWND organiser) {
    // The permanent map leads from the window handle to the C++ list object. If there is none, or
    // it has another type, the pointer is null and the loop below returns no labels.
    const auto* list = dynamic_cast<CExtListCtrl*>(CWnd::FromHandlePermanent(GetDlgItem(organiser, CFavOrgDlg::kListId)));
    std::vector<std::wstring> labels;
    for (int row = 0; list && row < list->GetItemCount(); ++row) {
      const wchar_t* file = list->GetItemFile(row);
      labels.push_back(file ? file : L"");
    }
    return labels;
  }
  std::wstring Wide(const char* name) const { return (root_ / name).wstring(); }

  fs::path root_;
  tagKdaContext* context_ = nullptr;
};

TEST_F(FavoriteDialogsTest, AddingProposesTheFolderNameAndStoresTheTypedNameAtTheEnd) {
  Store({"Harbour"});
  struct Seen {
    std::wstring name, path;
    DWORD selection = 0;
    bool nameFocused = false, pathEnabled = false;
  } seen;
  null_host::WhenIdle([&] {
    const HWND dialog = GetActiveWindow();
    seen.name = ItemText(dialog, CFavAddDlg::kNameId);
    seen.path = ItemText(dialog, CFavAddDlg::kPathId);
    // EM_GETSEL returns the start of the selection in the low word and its end in the high word.
    // "Old town" has 8 characters, so an end of 8 means that the selection reaches the end of the
    // name.
    seen.selection = static_cast<DWORD>(SendDlgItemMessageW(dialog, CFavAddDlg::kNameId, EM_GETSEL, 0, 0));
    seen.nameFocused = GetFocus() == GetDlgItem(dialog, CFavAddDlg::kNameId);
    seen.pathEnabled = IsWindowEnabled(GetDlgItem(dialog, CFavAddDlg::kPathId));
    SetDlgItemTextW(dialog, CFavAddDlg::kNameId, L"Old town at dusk");
    Press(dialog, IDOK);
  });
  // The temporary pointer is released at the end of this statement, so the dialog has to live on
  // its own reference in m_location.
  CFavAddDlg dialog(&ownerWnd_, Folder("Old town").Get());
  ASSERT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(seen.name, L"Old town");
  EXPECT_EQ(seen.path, Wide("Old town"));
  EXPECT_EQ(HIWORD(seen.selection), 8);
  EXPECT_TRUE(seen.nameFocused);
  EXPECT_TRUE(seen.pathEnabled);
  EXPECT_EQ(Stored(), (std::vector<std::wstring>{L"Harbour=" + Wide("Harbour"), L"Old town at dusk=" + Wide("Old town")}));

  // Cancel stores nothing.
  null_host::WhenIdle([] { Press(GetActiveWindow(), IDCANCEL); });
  CFavAddDlg cancelled(&ownerWnd_, Folder("Mountains").Get());
  EXPECT_EQ(cancelled.DoModal(), IDCANCEL);
  EXPECT_EQ(Stored().size(), 2u);
}

TEST_F(FavoriteDialogsTest, TheBrowseButtonPicksTheFolderStartingAtThePathText) {
  // Boats is the one folder inside Harbour, so row 0 of the browser is Boats only if browsing
  // starts at the path text.
  fs::create_directories(root_ / "Harbour" / "Boats");
  // Queues one action for the browser. The button is captured by value because the callback runs
  // after this lambda has returned.
  const auto browse = [](int button) {
    null_host::WhenIdle([button] {
      const HWND browser = GetActiveWindow();
      LVITEMW state{};
      // The mask names the bits to change and the state gives their new values, so both need the
      // selected bit. The row is selected before Cancel too, which shows that a selection alone
      // does not reach the dialog.
      state.state = state.stateMask = LVIS_SELECTED;
      SendDlgItemMessageW(browser, kFileListId, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&state));
      SendDlgItemMessageW(browser, button, BM_CLICK, 0, 0);
    });
  };
  std::wstring afterCancel, afterPick;
  // The five callbacks alternate between the dialog and the browser: open, cancel, read and open
  // again, pick, read and confirm. Changing their order would send a click to the wrong window.
  null_host::WhenIdle([&] { Press(GetActiveWindow(), CFavAddDlg::kBrowseId); });
  browse(IDCANCEL);
  null_host::WhenIdle([&] {
    afterCancel = ItemText(GetActiveWindow(), CFavAddDlg::kPathId);
    Press(GetActiveWindow(), CFavAddDlg::kBrowseId);
  });
  browse(IDOK);
  null_host::WhenIdle([&] {
    afterPick = ItemText(GetActiveWindow(), CFavAddDlg::kPathId);
    Press(GetActiveWindow(), IDOK);
  });
  CFavAddDlg dialog(&ownerWnd_, Folder("Harbour").Get());
  ASSERT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(afterCancel, Wide("Harbour")) << "Cancel changes nothing";
  EXPECT_EQ(afterPick, (root_ / "Harbour" / "Boats").wstring());
  // The name is still Harbour although the folder is now Boats: browsing replaces the location and
  // leaves the name alone.
  EXPECT_EQ(Stored(), std::vector<std::wstring>{L"Harbour=" + (root_ / "Harbour" / "Boats").wstring()});
}

TEST_F(FavoriteDialogsTest, ACatalogueQueryIsStoredWithoutAFolderAndTheOrganiserShowsItsText) {
  kp::ComPtr<IKluPath> query;
  ASSERT_EQ(KluCreateIndexQueryPath(L"index://ft:harbour", query.Put()), S_OK);
  // Starts as true, so the check below fails if the callback never runs.
  bool pathEnabled = true;
  null_host::WhenIdle([&] {
    const HWND dialog = GetActiveWindow();
    pathEnabled = IsWindowEnabled(GetDlgItem(dialog, CFavAddDlg::kPathId));
    SetDlgItemTextW(dialog, CFavAddDlg::kNameId, L"Harbour photos");
    Press(dialog, IDOK);
  });
  CFavAddDlg dialog(&ownerWnd_, query.Get());
  ASSERT_EQ(dialog.DoModal(), IDOK);
  EXPECT_FALSE(pathEnabled);
  EXPECT_EQ(Stored(), std::vector<std::wstring>{L"Harbour photos="});

  std::wstring shown;
  null_host::WhenIdle([&] {
    // The organiser makes row 0 current when it opens, so the text of the single favourite is
    // already there to read.
    shown = ItemText(GetActiveWindow(), CFavOrgDlg::kPathTextId);
    Press(GetActiveWindow(), IDOK);
  });
  CFavOrgDlg organiser(&ownerWnd_);
  organiser.DoModal();
  // The search is case-sensitive: the typed name "Harbour photos" has a capital H and could not
  // match, so the word must come from the location's own text.
  EXPECT_NE(shown.find(L"harbour"), std::wstring::npos) << std::string(shown.begin(), shown.end());
}

TEST_F(FavoriteDialogsTest, EditingFollowsAFolderTypedByHandAndTheOrganiserSavesTheEntry) {
  Store({"Harbour", "Mountains"});
  std::wstring pathShown, nameInEdit;
  null_host::WhenIdle([] {
    const HWND organiser = GetActiveWindow();
    // Sends the notice that the list itself would send, to have the organiser work out its path
    // text again for the current row.
    SendMessageW(organiser, WM_EXTLIST_NOTIFY, MAKEWPARAM(CFavOrgDlg::kListId, kExtListCurrentChanged), 0);
  });
  null_host::WhenIdle([&] {
    const HWND organiser = GetActiveWindow();
    pathShown = ItemText(organiser, CFavOrgDlg::kPathTextId);
    Press(organiser, CFavOrgDlg::kEditId);
  });
  null_host::WhenIdle([&] {
    const HWND edit = GetActiveWindow();
    nameInEdit = ItemText(edit, CFavEditDlg::kNameId);
    SetDlgItemTextW(edit, CFavEditDlg::kNameId, L"Town");
    // The folder is typed without browsing, so it can reach the stored entry only through the
    // conversion in the edit dialog's OnOK.
    SetDlgItemTextW(edit, CFavEditDlg::kPathId, Wide("Old town").c_str());
    Press(edit, IDOK);
  });
  std::vector<std::wstring> labels;
  null_host::WhenIdle([&] {
    const HWND organiser = GetActiveWindow();
    // Read while the organiser is still open, since the labels are found through its list window.
    labels = RowLabels(organiser);
    Press(organiser, IDOK);
  });
  CFavOrgDlg organiser(&ownerWnd_);
  organiser.DoModal();
  EXPECT_EQ(labels, (std::vector<std::wstring>{L"Town", L"Mountains"})) << "the edited row shows its new name";
  EXPECT_EQ(pathShown, Wide("Harbour"));
  EXPECT_EQ(nameInEdit, L"Harbour");
  // Only the entry at index 0 has changed; the second keeps its name, folder and place.
  EXPECT_EQ(Stored(), (std::vector<std::wstring>{L"Town=" + Wide("Old town"), L"Mountains=" + Wide("Mountains")}));
}

TEST_F(FavoriteDialogsTest, TheOrganiserDeletesMovesAndDeletesAllOnlyWhenTheUserSaysYes) {
  struct Step {
    const char* what;
    std::function<void(HWND)> act;
    int answer;  // the answer to the question asked, 0 when none is
    std::vector<const char*> stored;
  };
  // Builds an action that sends a list notice. Code and value are captured by value because the
  // action outlives this call.
  const auto notice = [](int code, LPARAM value) {
    return [code, value](HWND organiser) {
      SendMessageW(organiser, WM_EXTLIST_NOTIFY, MAKEWPARAM(CFavOrgDlg::kListId, code), value);
    };
  };
  const auto press = [](int button) { return [button](HWND organiser) { Press(organiser, button); }; };
  // The steps build on each other, each starting from the list that the one before stored. In the
  // first, MAKELPARAM(2, 0) moves Old town from row 2 before row 0, giving Old town, Harbour,
  // Mountains. In the second, row 0 goes to the end and the original order is back. The Delete key
  // then removes Harbour, the current row of a newly opened organiser.
  const Step steps[] = {
      {"the last dragged before the first", notice(kExtListQueryMoveItem, MAKELPARAM(2, 0)), 0,
       {"Old town", "Harbour", "Mountains"}},
      {"the first dragged to the end", notice(kExtListQueryMoveItem, MAKELPARAM(0, 0xFFFF)), 0,
       {"Harbour", "Mountains", "Old town"}},
      {"the Delete key on the current row", notice(kExtListDeleteKey, 0), 0, {"Mountains", "Old town"}},
      {"delete all, answered No", press(CFavOrgDlg::kDeleteAllId), IDNO, {"Mountains", "Old town"}},
      {"delete all, answered Yes", press(CFavOrgDlg::kDeleteAllId), IDYES, {}},
  };
  // Stored once, outside the loop, so that later steps see the earlier changes.
  Store({"Harbour", "Mountains", "Old town"});
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    std::wstring question;
    null_host::WhenIdle([&] { step.act(GetActiveWindow()); });
    // The callback for the message box is queued only where a question is expected; otherwise it
    // would run with no box open and use up the organiser's turn.
    if (step.answer != 0) {
      null_host::WhenIdle([&] {
        const HWND box = ActiveMessageBox();
        question = ItemText(box, 0xFFFF);
        Press(box, step.answer);
      });
    }
    // Queued last, so it closes the organiser after the action and any answer are done.
    null_host::WhenIdle([] { Press(GetActiveWindow(), IDOK); });
    // A new organiser for each step has to load its rows again, so a change that was not saved
    // would be missing from the next step as well.
    CFavOrgDlg organiser(&ownerWnd_);
    organiser.DoModal();
    if (step.answer != 0) EXPECT_EQ(question, Text(CFavOrgDlg::kDeleteAllText));
    std::vector<std::wstring> expected;
    for (const char* name : step.stored) expected.push_back(std::wstring(name, name + strlen(name)) + L"=" + Wide(name));
    EXPECT_EQ(Stored(), expected);
  }
}

}  // namespace
