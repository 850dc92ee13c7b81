// SPDX-License-Identifier: GPL-3.0-or-later
// The user's programs list: adding and removing programs and extension slots, copying, loading
// and saving through the settings, and the programs offered for items of a real folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "kba/folder_api.h"
#include "kba/media_context.h"
#include "kba/registry.h"
#include "kba/runtime.h"
#include "klu/shell/options/registry_values.h"
#include "klu/shell/options/user_apps.h"
#include "platform/com/unknown.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

// The path is relative to the registry root that the fixture sets before each test.
constexpr wchar_t kKey[] = L"Preferences\\UserApps";

// Returns all slots, with 0 for a free one. A missing record gives an empty list, so a comparison
// fails instead of following a null pointer.
std::vector<unsigned> Ids(const UserAppExtension* extension) {
  std::vector<unsigned> ids;
  if (extension) ids.assign(extension->appIds.begin(), extension->appIds.end());
  return ids;
}

// Walks the list as its users do, so the order given by FirstApp and NextApp is tested as well.
std::vector<std::wstring> Names(const CUserAppList& list) {
  std::vector<std::wstring> names;
  for (const UserApp* app = list.FirstApp(); app; app = list.NextApp(app)) names.push_back(app->name);
  return names;
}

// The steps build on each other: every id and slot expected below depends on the calls before it.
TEST(UserAppList, ProgramsAndExtensionSlots) {
  CUserAppList list;
  EXPECT_EQ(list.AddApp(L"Darkroom", L"/usr/bin/darkroom"), 1u);
  // 0 means refused. The refused program uses up no number, so Mailer gets 2.
  EXPECT_EQ(list.AddApp(L"DARKROOM", L"/opt/other"), 0u) << "names compare without case";
  EXPECT_EQ(list.AddApp(L"Mailer", L"/usr/bin/mailer"), 2u);
  EXPECT_EQ(Names(list), (std::vector<std::wstring>{L"Darkroom", L"Mailer"}));

  EXPECT_EQ(list.AddAppToExtension(L"JPG", 1), 1);
  EXPECT_EQ(list.AddAppToExtension(L"jpg", 1), 0) << "an id stands once";
  EXPECT_EQ(list.AddAppToExtension(L"jpg", 2), 1);
  // A record has eight slots filled from the front; zeros mark the free ones.
  EXPECT_EQ(Ids(list.FindExtension(L"jpg")), (std::vector<unsigned>{1, 2, 0, 0, 0, 0, 0, 0}));
  // No programs with the ids 3 to 8 exist here: the list does not check that an id belongs to a
  // program. After this loop all eight slots are taken.
  for (unsigned id = 3; id <= 8; ++id) EXPECT_EQ(list.AddAppToExtension(L"jpg", id), 1);
  EXPECT_EQ(list.AddAppToExtension(L"jpg", 9), 0) << "a ninth program is refused";

  // Texts are cut to 15 characters; lookups compare the first 16 without case.
  EXPECT_EQ(list.AddAppToExtension(L"abcdefghijklmnopq", 1), 1);
  EXPECT_EQ(list.FindExtension(L"ABCDEFGHIJKLMNO")->extension, L"abcdefghijklmno");
  // The stored text ends after the 15th letter while this one has a p in 16th place, so they
  // differ even though the name given above began with the same 16 letters.
  EXPECT_EQ(list.FindExtension(L"abcdefghijklmnop"), nullptr);
  EXPECT_EQ(list.FindExtension(L"tif"), nullptr);

  EXPECT_EQ(list.RemoveAppFromExtension(L"jpg", 2), 1);
  EXPECT_EQ(list.RemoveAppFromExtension(L"jpg", 2), 0);
  EXPECT_EQ(list.RemoveAppFromExtension(L"tif", 1), 0) << "no such record";
  // The id returns to the gap at index 1; the ids behind it have not moved up.
  EXPECT_EQ(list.AddAppToExtension(L"jpg", 2), 1) << "the freed slot takes it";
  EXPECT_EQ(Ids(list.FindExtension(L"jpg"))[1], 2u);

  // Removing a program also frees its slots in every record. The records themselves stay, here
  // with a 0 in the first slot.
  list.RemoveApp(1);
  EXPECT_EQ(list.FindApp(1), nullptr);
  EXPECT_EQ(list.FindApp(2)->path, L"/usr/bin/mailer");
  EXPECT_EQ(Ids(list.FindExtension(L"jpg"))[0], 0u);
  EXPECT_EQ(Ids(list.FindExtension(L"abcdefghijklmno"))[0], 0u);

  CUserAppList copy;
  EXPECT_EQ(copy.CopyFrom(nullptr), 0);
  EXPECT_EQ(copy.CopyFrom(&list), 1);
  EXPECT_EQ(Names(copy), (std::vector<std::wstring>{L"Mailer"}));
  EXPECT_EQ(Ids(copy.FindExtension(L"jpg")), Ids(list.FindExtension(L"jpg")));
  // The numbers 1 and 2 were given out before, so the copy continues with 3 although program 1 is
  // gone.
  EXPECT_EQ(copy.AddApp(L"Printer", L"/usr/bin/lp"), 3u) << "the next id is copied";
  copy.Clear();
  EXPECT_EQ(copy.FirstApp(), nullptr);
  // As numbers are not used again after Clear, an old id kept elsewhere cannot come to mean a new
  // program.
  EXPECT_EQ(copy.AddApp(L"Printer", L"/usr/bin/lp"), 4u) << "clearing keeps the next id";
}

// The runtime is started once for the whole suite, but the stored settings are emptied before each
// test.
class UserAppStore : public testing::Test {
 protected:
  static void SetUpTestSuite() { KbaInit(); }
  static void TearDownTestSuite() { KbaDone(); }
  void SetUp() override {
    // The root has to be switched first, so that the deletion below works on the test's own
    // branch.
    KbaSetRegRoot("Software\\KelvoUserAppsTest");
    KbaDeleteRegKeyW(nullptr, nullptr);
  }
};

TEST_F(UserAppStore, SavedListsLoadBackRenumberedAndEmptyExtensionsDisappear) {
  CUserAppList list;
  // Takes id 1 and is removed again, which leaves ids 2 and 3. Only because of this gap can the
  // test see that loading numbers the programs anew.
  list.AddApp(L"Gone", L"/usr/bin/gone");
  const unsigned viewer = list.AddApp(L"Viewer", L"/usr/bin/viewer");
  const unsigned mailer = list.AddApp(L"Mailer", L"/usr/bin/mailer");
  list.RemoveApp(1);
  // Mailer is added before Viewer so that the slot order differs from the order of the programs.
  list.AddAppToExtension(L"JPG", mailer);
  list.AddAppToExtension(L"JPG", viewer);
  list.AddAppToExtension(L"png", mailer);
  // The png record still exists in memory, with all slots free; it is dropped on saving.
  list.RemoveAppFromExtension(L"png", mailer);
  // A value that Save would not write itself, planted to show that Save clears the key first.
  KbaSaveRegStringW(kKey, L"stale", L"1;", 0);
  list.Save(kKey);
  EXPECT_EQ(LoadRegString(kKey, L"stale", L"deleted"), L"deleted") << "old values go";
  EXPECT_EQ(KbaLoadRegIntW(kKey, L"ExtCount", 0, 0, 99, 0), 1) << "png has no program left";

  // Loading twice still numbers 1, 2 in stored order; the extension follows the numbers.
  CUserAppList loaded;
  loaded.Load(kKey);
  // Load replaces the content and starts again at 1, unlike Clear, which lets the numbers run on.
  loaded.Load(kKey);
  ASSERT_EQ(Names(loaded), (std::vector<std::wstring>{L"Viewer", L"Mailer"}));
  EXPECT_EQ(loaded.FindApp(1)->path, L"/usr/bin/viewer");
  // In memory the slots were 3, 2 for Mailer and Viewer. These are now 2 and 1, so the record
  // still names the same programs in the same order.
  EXPECT_EQ(Ids(loaded.FindExtension(L"jpg")), (std::vector<unsigned>{2, 1, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(loaded.FindExtension(L"png"), nullptr);
}

// A real folder of files whose extensions select the offered programs.
class UserAppsForItems : public UserAppStore {
 protected:
  void SetUp() override {
    UserAppStore::SetUp();
    // A failed ASSERT leaves SetUp early, but TearDown still runs, which is why it checks its
    // pointers for null.
    ASSERT_EQ(KdaInit(), 1);
    context_ = KdaContextCreate_V6W(0, 0);
    ASSERT_NE(context_, nullptr);
    // The files must exist before the folder is opened and scanned. The set covers an extension in
    // capitals, one without programs and a name with no extension.
    for (const char* name : {"a.jpg", "b.JPG", "c.png", "d.txt", "noextension", "e.tif"}) {
      kelvo::test::WriteFileBytes(dir_ / name, "x");
    }
    folder_ = KdaFolderOpenFromPathW(context_, kp::Utf8ToWide(dir_.string()).c_str());
    ASSERT_NE(folder_, nullptr);
    // The rescan and the event check come before the loop, so that the loop sees the files.
    KdaFolderForceRescan(folder_);
    ASSERT_EQ(folder_->QueryInterface(IID_IKdaFolder, reinterpret_cast<void**>(&object_)), S_OK);
    object_->CheckForEvents();
    // Passing null gives the first item, and each item leads to the next. The map lets the tests
    // name files whatever the order of the folder.
    for (KDAITEM node = KdaFolderGetNextItem(folder_, nullptr); node; node = KdaFolderGetNextItem(folder_, node)) {
      kp::ComPtr<IKdaItem> item;
      ASSERT_EQ(object_->GetItem(node, item.Put(), 5), S_OK);
      wchar_t path[260] = {};
      item->GetFilePath(path, 260);
      nodes_[std::filesystem::path(kp::WideToUtf8(path)).filename().string()] = node;
    }
    ASSERT_EQ(nodes_.size(), 6u);
    viewer_ = list_.AddApp(L"Viewer", L"/usr/bin/viewer");
    editor_ = list_.AddApp(L"Editor", L"/usr/bin/editor");
    mailer_ = list_.AddApp(L"Mailer", L"/usr/bin/mailer");
    // The slots become Viewer, Editor, Mailer for jpg, then Mailer, Viewer for png and Editor for
    // tif. The different orders show which item decides the order of the result.
    for (const unsigned id : {viewer_, editor_, mailer_}) list_.AddAppToExtension(L"jpg", id);
    list_.AddAppToExtension(L"png", mailer_);
    list_.AddAppToExtension(L"png", viewer_);
    list_.AddAppToExtension(L"tif", editor_);
  }
  // Releases in the reverse order of SetUp: the interface, the folder, its context and then the
  // library.
  void TearDown() override {
    if (object_) object_->Release();
    if (folder_) KdaFolderClose(folder_);
    if (context_) KdaContextClose(context_);
    KdaDone();
  }

  // The names offered for the named items with room for `room` results, or "fails".
  std::vector<std::wstring> Offered(const std::vector<std::string>& names, int room = 8) {
    std::vector<KDAITEM> items;
    for (const std::string& name : names) items.push_back(nodes_.at(name));
    // The slots start with a non-null marker that is not dereferenced, so a slot the call should
    // have cleared can be told from one it left alone.
    std::vector<const UserApp*> result(8, reinterpret_cast<const UserApp*>(1));
    // The count goes in as the room and comes back as the number of programs found.
    int count = room;
    if (!list_.GetAppsForItems(object_, items.data(), static_cast<int>(items.size()), result.data(), &count)) {
      return {L"fails"};
    }
    std::vector<std::wstring> offered;
    for (int i = 0; i < count; ++i) offered.push_back(result[static_cast<size_t>(i)]->name);
    for (int i = count; i < room; ++i) EXPECT_EQ(result[static_cast<size_t>(i)], nullptr) << "cleared";
    return offered;
  }

  std::filesystem::path dir_ = kelvo::test::MakeTempDir("userapps");
  tagKdaContext* context_ = nullptr;
  IUnknown* folder_ = nullptr;
  // A second reference to the folder, obtained by QueryInterface and released apart from folder_.
  IKdaFolder* object_ = nullptr;
  std::map<std::string, KDAITEM> nodes_;
  CUserAppList list_;
  unsigned viewer_ = 0, editor_ = 0, mailer_ = 0;
};

// The first item gives the programs and their order; later items only take programs away. jpg with
// png leaves Viewer, Mailer, while png with jpg leaves Mailer, Viewer. A later item whose
// extension has no record, or that has no extension, is passed over, but as the first item it
// leaves nothing to offer. An empty result is still a success, and a room of 2 simply cuts off the
// third program.
TEST_F(UserAppsForItems, ProgramsOfEveryItemsExtension) {
  using Names = std::vector<std::wstring>;
  const struct {
    std::vector<std::string> items;
    int room;
    Names offered;
  } cases[] = {
      {{"a.jpg"}, 8, {L"Viewer", L"Editor", L"Mailer"}},
      {{"b.JPG"}, 8, {L"Viewer", L"Editor", L"Mailer"}},
      {{"a.jpg"}, 2, {L"Viewer", L"Editor"}},
      {{"a.jpg", "c.png"}, 8, {L"Viewer", L"Mailer"}},
      {{"c.png", "a.jpg"}, 8, {L"Mailer", L"Viewer"}},
      {{"a.jpg", "d.txt", "noextension"}, 8, {L"Viewer", L"Editor", L"Mailer"}},
      {{"c.png", "e.tif"}, 8, {}},
      {{"d.txt"}, 8, {}},
      {{"noextension", "a.jpg"}, 8, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Offered(c.items, c.room), c.offered) << c.items.front() << " and " << c.items.size() - 1 << " more";
  }
}

// Each call spoils one argument and keeps the others valid, so a refusal can only come from that
// one. An item count of 0 is refused as well.
TEST_F(UserAppsForItems, RefusesMissingArguments) {
  const UserApp* result[8] = {};
  KDAITEM items[] = {nodes_.at("a.jpg")};
  int count = 8;
  EXPECT_EQ(list_.GetAppsForItems(nullptr, items, 1, result, &count), 0);
  EXPECT_EQ(list_.GetAppsForItems(object_, nullptr, 1, result, &count), 0);
  EXPECT_EQ(list_.GetAppsForItems(object_, items, 0, result, &count), 0);
  EXPECT_EQ(list_.GetAppsForItems(object_, items, 1, nullptr, &count), 0);
  EXPECT_EQ(list_.GetAppsForItems(object_, items, 1, result, nullptr), 0);
  EXPECT_EQ(count, 8) << "untouched by a refused call";
}

}  // namespace
