// SPDX-License-Identifier: GPL-3.0-or-later
// The location chooser's list on the headless host: the computer folder's volumes checked
// against the mount table as findmnt reads it, locations selected into the history, the history
// written to the registry (read back with the sqlite3 program) and loaded again in order, and
// the drop-down that appends the favourites and prunes repeated history entries.
#include "klu/controls/drive_combo/drive_combo_box.h"
#include "klu/controls/drive_combo/mounted_drives.h"
#include "klu/controls/drive_combo/tests/drive_combo_fixture.h"
#include "klu/controls/drive_combo/typed_location.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <set>
#include <string>
#include <vector>

#include "kba/folder_items.h"
#include "kba/media_context.h"
#include "kba/registry.h"
#include "kba/runtime.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/shell/favorite_folders.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/host_null.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"
#include "platform/win/module.h"

namespace {

using namespace drive_combo_test;

TEST_F(DriveComboBoxTest, ComputerVolumesAreMountPointsOrTheHomeFolder) {
  Make(combo_);
  // The heading takes index 0, so the first volume added is at 1.
  EXPECT_EQ(combo_.AddMyComputer(L"Computer", nullptr, kp::CurrentMountedVolumes()), 1);
  ASSERT_GE(combo_.GetCount(), 3);
  EXPECT_EQ(combo_.Entry(0)->kind, 1);
  // findmnt is an independent reading of the mount table, so a mistake in the combo's own reading
  // cannot hide in the expected values.
  std::set<std::string> allowed = Lines(Output("findmnt -rn -o TARGET"));
  allowed.insert(std::getenv("HOME"));
  for (int i = 1; i < combo_.GetCount(); ++i) {
    const SDriveComboEntry* entry = combo_.Entry(i);
    ASSERT_EQ(entry->items.size(), 1u);
    EXPECT_EQ(entry->kind, 0);
    wchar_t path[1024] = {};
    ASSERT_EQ(entry->items[0]->GetFilePath(path, 1024), S_OK);
    // Mount points are compared as whole paths, so a folder that merely lies below a mount point
    // fails here.
    EXPECT_TRUE(allowed.count(Narrow(path))) << Narrow(path);
  }
  wchar_t first[1024] = {};
  combo_.Entry(1)->items[0]->GetFilePath(first, 1024);
  // The volume listed first is the root file system.
  EXPECT_EQ(std::wstring(first), L"/");
}

TEST_F(DriveComboBoxTest, SpecialFoldersStartWithThePhotoFolderOfTheUserFolders) {
  Make(combo_);
  EXPECT_EQ(combo_.AddSpecialFolders(L"Special"), -1) << "no coordinator, only the heading";
  // The heading stays in the list even though no folder followed it, while the -1 above tells that
  // no location was added.
  EXPECT_EQ(combo_.GetCount(), 1);
  // A photo folder of its own in the user folder settings, read by both sides.
  const fs::path photos = fs::path(std::getenv("HOME")) / "Photo Shelf";
  fs::create_directories(photos);
  std::FILE* dirs = std::fopen((std::string(std::getenv("XDG_CONFIG_HOME")) + "/user-dirs.dirs").c_str(), "w");
  ASSERT_NE(dirs, nullptr);
  std::fputs("XDG_PICTURES_DIR=\"$HOME/Photo Shelf\"\n", dirs);
  // Closed before the coordinator and xdg-user-dir read the file, since buffered text may not have
  // reached it until then.
  std::fclose(dirs);
  CKluCoordinator coordinator;
  coordinator.EnsureDefaultFolders(true);
  // The coordinator is a local whose address is handed out here, so it has to be withdrawn before
  // the test ends. That happens right after the call that needs it, ahead of the ASSERT lines,
  // which could otherwise return early and leave the address in place.
  SetShellObjects({nullptr, &coordinator, nullptr, nullptr});
  combo_.ResetContent();
  EXPECT_EQ(combo_.AddSpecialFolders(L""), 0) << "an empty heading is left out";
  SetShellObjects({});
  ASSERT_GE(combo_.GetCount(), 1);
  // At most the photo folder and three derived folders, with no heading counted.
  ASSERT_LE(combo_.GetCount(), 4);
  wchar_t path[1024] = {};
  ASSERT_EQ(combo_.Entry(0)->items[0]->GetFilePath(path, 1024), S_OK);
  std::string pictures = Output("xdg-user-dir PICTURES");
  // The program ends its answer with a line break, which would spoil the path comparison.
  if (!pictures.empty() && pictures.back() == '\n') pictures.pop_back();
  EXPECT_EQ(pictures, photos.string());
  EXPECT_EQ(Narrow(path), pictures);
  CString text;
  combo_.GetLBText(0, text);
  EXPECT_EQ(std::wstring(text.GetString()), fs::path(pictures).filename().wstring()) << "shown by its name";
}

// The mount points of this process as /proc/self/mountinfo lists them (fifth field, its octal
// escapes undone).
std::set<std::string> MountInfoPoints() {
  // A set, so several mounts stacked on one folder count once.
  std::set<std::string> points;
  std::ifstream table("/proc/self/mountinfo");
  for (std::string line; std::getline(table, line);) {
    std::istringstream fields(line);
    std::string field, point;
    // After at most five reads the last field read is the mount point; on a shorter line the loop
    // stops early and keeps the last field there was.
    for (int i = 0; i < 5 && fields >> field; ++i) point = field;
    std::string plain;
    for (size_t i = 0; i < point.size(); ++i) {
      // The kernel writes blanks, tabs, line breaks and backslashes in this table as a backslash
      // with three octal digits. For "\040" the digits give 32, a blank; adding 3 to the index,
      // with the loop's own step, passes all four characters. The length test makes sure that
      // three digits can follow.
      if (point[i] == '\\' && i + 3 < point.size()) {
        plain += static_cast<char>(std::stoi(point.substr(i + 1, 3), nullptr, 8));
        i += 3;
      } else {
        plain += point[i];
      }
    }
    points.insert(plain);
  }
  return points;
}

std::string UserDir(const char* name) {
  // Asks the program on each call, so it answers from the settings file as it is at that moment.
  std::string folder = Output(std::string("xdg-user-dir ") + name);
  if (!folder.empty() && folder.back() == '\n') folder.pop_back();
  return folder;
}

// The places a search starts from, from the user folder settings as xdg-user-dir reads them
// and the mount table, then the options' picture folders under their own heading.
TEST_F(DriveComboBoxTest, StandardEntriesAreTheUserPlacesThenTheMountedDrives) {
  const HMODULE texts = LoadLibraryW(L"KLURes.res");
  ASSERT_NE(texts, nullptr);
  // The headings compared below are texts of this module, so it must be in place before the
  // chooser fills its list.
  AfxSetResourceHandle(texts);
  const fs::path home = std::getenv("HOME");
  const fs::path desk = home / "Work Desk", photos = home / "Photo Shelf";
  fs::create_directories(desk);
  fs::create_directories(photos);
  // The stream is a temporary and closes at the end of the statement, so the settings are on disk
  // before they are read.
  std::ofstream(std::string(std::getenv("XDG_CONFIG_HOME")) + "/user-dirs.dirs")
      << "XDG_DESKTOP_DIR=\"$HOME/Work Desk\"\nXDG_PICTURES_DIR=\"$HOME/Photo Shelf\"\n";
  // Checks the setup first: if the program read other folders, the comparisons below would fail
  // for a reason outside the chooser.
  ASSERT_EQ(UserDir("DESKTOP"), desk.string());
  ASSERT_EQ(UserDir("PICTURES"), photos.string());

  CDriveComboBox chooser;
  ASSERT_TRUE(chooser.Create(&parent_, RECT{10, 10, 310, 34}, 7, 0));
  // Index 3 follows from the order: the heading at 0, the desktop at 1, the home folder at 2, the
  // pictures folder at 3.
  EXPECT_EQ(chooser.AddStandardEntries(), 3) << "the pictures folder is the default";
  const std::vector<std::wstring> shown = Texts(chooser.combo);
  // The five entries named below and at least one drive; it also keeps the range taken from the
  // vector within bounds.
  ASSERT_GE(shown.size(), 6u);
  EXPECT_EQ(std::vector<std::wstring>(shown.begin(), shown.begin() + 5),
            (std::vector<std::wstring>{L"Places", L"Work Desk", home.filename().wstring(), L"Photo Shelf", L"Computer"}));
  EXPECT_EQ(Narrow(EntryFilePath(chooser.combo, 1)), desk.string());
  EXPECT_EQ(Narrow(EntryFilePath(chooser.combo, 2)), home.string());
  EXPECT_EQ(Narrow(EntryFilePath(chooser.combo, 3)), photos.string());
  std::set<std::string> allowed = MountInfoPoints();
  allowed.insert(home.string());
  // Index 4 is the "Computer" heading, so the drives start at 5.
  for (int i = 5; i < chooser.combo.GetCount(); ++i) {
    const SDriveComboEntry* entry = chooser.combo.Entry(i);
    ASSERT_EQ(entry->kind, 0) << i;
    // A group of fixed drives holds several items, and each of them has to be a mount point.
    for (IKdaItem* item : entry->items) {
      wchar_t path[1024] = {};
      ASSERT_EQ(item->GetFilePath(path, 1024), S_OK);
      EXPECT_TRUE(allowed.count(Narrow(path))) << Narrow(path) << " is neither a mount point nor the home folder";
    }
  }

  CKluCoordinator coordinator;
  coordinator.EnsureDefaultFolders(true);
  SetShellObjects({nullptr, &coordinator, nullptr, nullptr});
  // Taken before the call: the new heading lands at this index and its first folder one after it.
  const int count = chooser.combo.GetCount();
  EXPECT_EQ(chooser.AddPictureFolders(), count + 1);
  // Withdrawn at once, as the coordinator lives only in this block.
  SetShellObjects({});
  CString heading;
  chooser.combo.GetLBText(count, heading);
  EXPECT_EQ(std::wstring(heading.GetString()), L"Picture folders");
  EXPECT_EQ(Narrow(EntryFilePath(chooser.combo, count + 1)), photos.string()) << "the options' photo folder";
  // The window goes before the module that its texts were loaded from.
  chooser.DestroyWindow();
  AfxSetResourceHandle(nullptr);
  FreeLibrary(texts);
}

TEST_F(DriveComboBoxTest, HistoryIsSavedWithoutGroupsAndLoadsBackInOrder) {
  Make(combo_);
  combo_.AddHeading(L"Drives", SDriveComboEntry::kOrdinary);
  // Each new location goes in at the top, so a, b, c end up as c, b, a above the heading.
  for (const char* name : {"a", "b", "c"}) combo_.SelectLocation(Path(name).Get());
  EXPECT_EQ(combo_.SelectLocation(Path("a").Get()), 2);  // found, not inserted again
  // Placed at the top, among the history entries, so that saving has a group to leave out.
  combo_.AddGroup(0, {Path("a").Get(), Path("b").Get()}, L"a + b", SDriveComboEntry::kOrdinary);
  EXPECT_EQ(Texts(combo_), (std::vector<std::wstring>{L"a + b", Folder("c"), Folder("b"), Folder("a"), L"Drives"}));
  combo_.SaveHistory(L"Browser");
  const std::string db = std::string(std::getenv("XDG_CONFIG_HOME")) + "/kelvo/registry.db";
  // Read by a separate program, so the check does not lean on the registry code under test.
  const std::string values = Output("sqlite3 '" + db + "' \"SELECT v.name FROM key_values v JOIN keys k ON v.key = k.id " +
                                 "WHERE k.name = 'Browser' ORDER BY v.name;\"");
  // Three numbered values for c, b and a and one count: the group at the top took no number, and
  // the entries are numbered from 0.
  EXPECT_EQ(values, "DriveComboBoxHistory0\nDriveComboBoxHistory1\nDriveComboBoxHistory2\nDriveComboBoxHistoryCount\n");

  Make(second_);
  // An entry that is there before loading and is in the saved history too. The result shows b once
  // and in its saved place, not left in front of c.
  second_.AddLocation(-1, Path("b").Get(), FALSE);
  second_.AddHeading(L"Drives", SDriveComboEntry::kOrdinary);
  second_.LoadHistory(L"Browser");
  EXPECT_EQ(Texts(second_), (std::vector<std::wstring>{Folder("c"), Folder("b"), Folder("a"), L"Drives"}));
}

TEST_F(DriveComboBoxTest, DropDownAddsFavoritesAndPrunesRepeatedHistory) {
  CFavoriteFolders favorites;
  favorites.Add({L"Best", Path("b")});
  // The combo is not given this object, so the favourite has to be saved for the drop-down to find
  // it.
  favorites.Save();
  Make(combo_);
  combo_.showFavorites = TRUE;
  for (const char* name : {"b", "a", "c"}) combo_.AddLocation(-1, Path(name).Get(), FALSE);
  combo_.AddHeading(L"Special", SDriveComboEntry::kOrdinary);
  // The same folder as the history's c but shown by its display name, which is why the list below
  // has a plain "c" under the heading.
  combo_.AddLocation(-1, Path("c").Get(), TRUE);
  // Selects a, the second entry, so that its move to the top can be seen.
  combo_.SetCurSel(1);
  // The notice is sent to the parent by hand, as the control would send it when its list drops;
  // the list itself need not open for the entries to be prepared.
  parent_.SendMessage(WM_COMMAND, MAKEWPARAM(kId, CBN_DROPDOWN), reinterpret_cast<LPARAM>(combo_.m_hWnd));
  // "c" comes again below the heading and "b" among the favourites: both go, and the
  // selected "a" moves to the top.
  EXPECT_EQ(Texts(combo_), (std::vector<std::wstring>{Folder("a"), L"Special", L"c", L"Best"}));
  // The selection follows the entry: a was selected at index 1 and is still selected at 0.
  EXPECT_EQ(combo_.GetCurSel(), 0);
  // The favourite is the last of the four entries, and both flags have to be set together.
  EXPECT_EQ(combo_.Entry(3)->flags, SDriveComboEntry::kFavorite | SDriveComboEntry::kNeverReselected);

  // A location held only by a favourite is inserted at the top; the favourite stays unselected.
  EXPECT_EQ(combo_.SelectLocation(Path("b").Get()), 0);
  EXPECT_EQ(Texts(combo_).front(), Folder("b"));
  // The four entries above and the one inserted.
  EXPECT_EQ(combo_.GetCount(), 5);
}

TEST_F(DriveComboBoxTest, TypedTextBecomesAFolderAGroupOrACatalogueQuery) {
  const std::wstring base = root_.wstring();
  const auto query = [](const wchar_t* text) {
    kp::ComPtr<IKluPath> path;
    // An EXPECT, because an ASSERT returns without a value and cannot stand in a lambda that
    // returns one.
    EXPECT_EQ(KluCreateIndexQueryPath(text, path.Put()), S_OK);
    return path;
  };
  kp::ComPtr<IKluPath> group;
  // Keep the references while the array below holds bare pointers to the same locations.
  const kp::ComPtr<IKluPath> a = Path("a"), b = Path("b");
  IKluPath* members[] = {a.Get(), b.Get()};
  ASSERT_EQ(KluCreateAggregatorPath(members, 2, group.Put()), S_OK);
  const struct {
    std::wstring text;
    const wchar_t* base;
    kp::ComPtr<IKluPath> expected;  // null: no location
  } cases[] = {
      {L"b", base.c_str(), Path("b")},                          // a word below the parent's folder
      {Folder("c"), nullptr, Path("c")},                        // an absolute folder
      {L"/", nullptr, [] { kp::ComPtr<IKluPath> p; KluCreateShellPathFromPath(L"/", p.Put()); return p; }()},
      {L"missing", base.c_str(), nullptr},                      // path-shaped, no folder
      {L"sunset", nullptr, query(L"index://ft:sunset")},        // no base: a full-text query
      {L"  rating:5", nullptr, query(L"index://rating:5")},     // a search field of its own
      {L"INDEX://label:red", nullptr, query(L"INDEX://label:red")},
      {L"*\"a\"+\"b\"", base.c_str(), group},
      {L"*\"a\"+\"missing\"", base.c_str(), nullptr},
      {L"", base.c_str(), nullptr},
  };
  for (const auto& c : cases) {
    const kp::ComPtr<IKluPath> made = LocationFromTypedText(c.text, c.base);
    // Compares only whether there is a location. It must end the test on a mismatch, as the next
    // line would otherwise call through with a null expected location.
    ASSERT_EQ(static_cast<bool>(made), static_cast<bool>(c.expected)) << Narrow(c.text);
    // Compared with S_OK itself, since an "unequal" answer of S_FALSE would count as success too.
    if (made) EXPECT_EQ(made->IsEqual(c.expected.Get()), S_OK) << Narrow(c.text);
  }
}

TEST_F(DriveComboBoxTest, TheChooserFillsItsWindowAndTellsSingleLocationChoices) {
  NoticeRecorder owner;
  ASSERT_TRUE(owner.CreateEx(0, nullptr, L"Owner", WS_POPUP | WS_VISIBLE, 0, 0, 500, 200, nullptr, nullptr));
  CDriveComboBox chooser;
  ASSERT_TRUE(chooser.Create(&owner, RECT{10, 10, 310, 34}, 7, 0));
  EXPECT_EQ(GetDlgItem(chooser.m_hWnd, CDriveComboBox::kComboId), chooser.combo.m_hWnd);
  // Moves nothing and changes only the size, so the new width of the combo can come only from the
  // chooser's own layout.
  chooser.SetWindowPos(nullptr, 0, 0, 400, 30, SWP_NOZORDER | SWP_NOMOVE);
  RECT combo{};
  chooser.combo.GetWindowRect(&combo);
  // With neither button asked for in the style, the combo takes the whole width.
  EXPECT_EQ(combo.right - combo.left, 400);

  chooser.combo.AddGroup(-1, {Path("a").Get(), Path("b").Get()}, L"a + b", SDriveComboEntry::kOrdinary);
  // The location is not in the list yet, so it goes in at the top and pushes the group from index
  // 0 to 1.
  chooser.SelectPath(Path("c").Get());
  EXPECT_EQ(chooser.GetSelectedPathDepth(), 1);
  kp::ComPtr<IKluPath> part;
  chooser.GetSelectedPathPart(0, part.Put());
  ASSERT_TRUE(part);
  EXPECT_EQ(part->IsEqual(Path("c").Get()), S_OK);
  // The pointer still holds the location from part 0, so this also shows that an index past the
  // end leaves nothing of it behind.
  chooser.GetSelectedPathPart(1, part.Put());
  EXPECT_FALSE(part);

  // The user's pick arrives as the combo's selection change; a group is never told.
  const auto pick = [&](int index) {
    // Setting the selection from code sends no CBN_SELCHANGE, so the notice a user's pick would
    // cause is sent separately.
    chooser.SetCurSel(index);
    chooser.SendMessage(WM_COMMAND, MAKEWPARAM(CDriveComboBox::kComboId, CBN_SELCHANGE),
                        reinterpret_cast<LPARAM>(chooser.combo.m_hWnd));
  };
  pick(0);
  // The group of a and b, at index 1 since c was put above it.
  pick(1);
  // The group is selected with its two locations, yet only the pick of c was told.
  EXPECT_EQ(chooser.GetSelectedPathDepth(), 2);
  ASSERT_EQ(owner.notices.size(), 1u);
  EXPECT_EQ(owner.notices[0].code, kDriveComboSelChange);
  EXPECT_EQ(owner.notices[0].path, Folder("c"));
  chooser.DestroyWindow();
  owner.DestroyWindow();
}

}  // namespace
