// SPDX-License-Identifier: GPL-3.0-or-later
// The maps found in the registry the test fills: the atlas maps of both machine keys (one
// without its objects folder left out), the maker's products only beside "objects.bpl", each
// once, their known names replaced; the map kit's maps only with an existing folder;
// OziExplorer's folder only with its program in it; a control library registered through its
// export (a library the test builds), refused without one.
#include "klu/gps/map_discovery.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kba/registry.h"
#include "klu/tests/owned_dialog_test.h"
#include "platform/win/module.h"
#include "platform/win/registry.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

// The searches read fixed registry keys, so the tests fill those very keys and the fixture removes
// them again. Each test also gets a fresh folder.
class MapDiscoveryTest : public OwnedDialogTest {
 protected:
  MapDiscoveryTest() : OwnedDialogTest("Software\\KelvoMapDiscoveryTest", L"MapDiscoveryOwner") {}
  void TearDown() override {
    // These keys lie at fixed places that the searches read, so entries left here would turn up in
    // the next test. The results are ignored, because most tests create only some of the keys.
    for (const wchar_t* key : {L"Software\\KELVO", L"Software\\Wow6432Node", L"Software\\Planstudio",
                               L"Software\\KelvoMapDiscoveryTest\\KelvoAtlas"}) {
      RegDeleteTreeW(HKEY_LOCAL_MACHINE, key);
    }
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Planstudio");
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\OziExplorer");
    OwnedDialogTest::TearDown();
  }
  // Sets the string values of the key (an empty name is the default value).
  static void Set(HKEY root, const std::wstring& key, const std::vector<std::pair<std::wstring, std::wstring>>& values) {
    HKEY handle = nullptr;
    // Creates the missing parent keys on the way and opens a key that exists already, so values
    // can be added to it in several calls.
    ASSERT_EQ(RegCreateKeyExW(root, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &handle, nullptr), ERROR_SUCCESS);
    for (const auto& [name, text] : values) {
      // A null name addresses the key's default value. The size is in bytes and includes the
      // terminating zero: "Atlas one" has 9 characters, so 10 times the size of wchar_t.
      RegSetValueExW(handle, name.empty() ? nullptr : name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                     static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    }
    RegCloseKey(handle);
  }
  // Turns each map into "name|directory" so that a whole list is compared at once, order included.
  // A null list gives an empty vector.
  static std::vector<std::wstring> Names(const PLMapList& list) {
    std::vector<std::wstring> names;
    if (list) {
      for (const sPLMapDescriptor& map : *list) names.push_back(map.name + L"|" + map.directory);
    }
    return names;
  }
  const fs::path folder_ = kelvo::test::MakeTempDir("map_discovery");
};

// The same registry is searched in stages: with nothing in it, then filled but without
// objects.bpl, then with that file in place.
TEST_F(MapDiscoveryTest, AtlasMapsAndProductsBesideTheObjectsFile) {
  EXPECT_EQ(EnumSmartMapsProductsIn(folder_.wstring()), nullptr) << "nothing registered: no list";
  // The map folder is given without a closing slash and is expected back with one, as /maps/one/.
  Set(HKEY_LOCAL_MACHINE, L"Software\\KELVO\\Kelvo Lumiva 9\\KelvoAtlas\\one",
      {{L"", L"Atlas one"}, {L"mapDirectory", L"/maps/one"}, {L"objectsDirectory", L"/objects/one/"}});
  Set(HKEY_LOCAL_MACHINE, L"Software\\KELVO\\Kelvo Lumiva 9\\KelvoAtlas\\two",
      {{L"", L"No objects"}, {L"mapDirectory", L"/maps/two"}});
  // The second machine key lies below the test's own key. Its map folder already ends in a slash,
  // which must not be doubled.
  Set(HKEY_LOCAL_MACHINE, L"Software\\KelvoMapDiscoveryTest\\KelvoAtlas\\three",
      {{L"", L"Atlas three"}, {L"mapDirectory", L"/maps/three/"}, {L"objectsDirectory", L"/objects/three"}});
  Set(HKEY_LOCAL_MACHINE, L"Software\\Planstudio\\TURMAPA50", {{L"dataDirectory", L"/data/tur"}});
  // The same product is entered again under the current user below, with a slash at the end. Both
  // come to /data/guide/ and must be listed once.
  Set(HKEY_LOCAL_MACHINE, L"Software\\Planstudio\\Pruvodce", {{L"dataDirectory", L"/data/guide"}});
  // A product without a dataDirectory is not expected in the list.
  Set(HKEY_LOCAL_MACHINE, L"Software\\Planstudio\\Empty", {});
  Set(HKEY_CURRENT_USER, L"Software\\Planstudio\\Pruvodce", {{L"dataDirectory", L"/data/guide/"}});
  Set(HKEY_CURRENT_USER, L"Software\\Planstudio\\Own maps", {{L"dataDirectory", L"/data/own"}});
  const std::vector<std::wstring> atlas{L"Atlas one|/maps/one/", L"Atlas three|/maps/three/"};
  EXPECT_EQ(Names(EnumSmartMapsProductsIn(folder_.wstring())), atlas) << "no objects.bpl: no products";
  // An empty file is enough here; for the products only its presence counts.
  kelvo::test::WriteFileBytes(folder_ / "objects.bpl", "");
  const PLMapList list = EnumSmartMapsProductsIn(folder_.wstring());
  std::vector<std::wstring> expected = atlas;
  // Products follow the atlas maps, the machine's before the user's. Pruvodce and TURMAPA50 get
  // display names, while "Own maps" is not a known name and keeps its key's.
  expected.insert(expected.end(), {Text(31070) + L"|/data/guide/", L"Turistick\u00e1 mapa 1:50 0000|/data/tur/",
                                   L"Own maps|/data/own/"});
  EXPECT_EQ(Names(list), expected);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ((*list)[0].objectsFile, L"/objects/one/objects.bpl");
  // Atlas three is second in the list but the first sub-key of its own registry key, so its index
  // starts again at 0.
  EXPECT_EQ((*list)[1].index, 0) << "the index among its source's sub-keys";
}

TEST_F(MapDiscoveryTest, MapKitMapsNeedAnExistingFolder) {
  // Only "kit" is created. "gone" has a complete registry entry as well, so the missing folder
  // alone keeps it out.
  fs::create_directories(folder_ / "kit");
  Set(HKEY_LOCAL_MACHINE, L"Software\\KELVO\\Kelvo Atlas 2\\a", {{L"", L"Here"}, {L"mapDirectory", (folder_ / "kit").wstring()}});
  Set(HKEY_LOCAL_MACHINE, L"Software\\KELVO\\Kelvo Atlas 2\\b", {{L"", L"Gone"}, {L"mapDirectory", (folder_ / "gone").wstring()}});
  // The 32-bit view of the machine key is searched too, and its maps come after those of the
  // normal key.
  Set(HKEY_LOCAL_MACHINE, L"Software\\Wow6432Node\\KELVO\\Kelvo Atlas 2\\c",
      {{L"", L"Old key"}, {L"mapDirectory", folder_.wstring() + L"/"}});
  EXPECT_EQ(Names(EnumMapKitMaps()), (std::vector<std::wstring>{L"Here|" + (folder_ / "kit").wstring() + L"/",
                                                                 L"Old key|" + folder_.wstring() + L"/"}));
}

TEST_F(MapDiscoveryTest, OziExplorersFolderNeedsItsProgram) {
  EXPECT_EQ(FindOziExplorer(), L"");
  Set(HKEY_CURRENT_USER, L"Software\\OziExplorer", {{L"Path", folder_.wstring()}});
  EXPECT_EQ(FindOziExplorer(), L"") << "no oziexp.exe in the folder";
  kelvo::test::WriteFileBytes(folder_ / "oziexp.exe", "");
  // The path comes back as stored, without the closing slash that the map folders get.
  EXPECT_EQ(FindOziExplorer(), folder_.wstring());
}

TEST_F(MapDiscoveryTest, AControlLibraryIsRegisteredThroughItsExport) {
  const std::wstring fake = kp::Utf8ToWide(KELVO_FAKE_MAP_KIT);
  // The test holds its own handle to the end, so the library and its counter stay loaded even if
  // RegisterControlLibrary releases its handle in between.
  const HMODULE library = LoadLibraryW(fake.c_str());
  ASSERT_NE(library, nullptr);
  const auto registrations = reinterpret_cast<int (*)()>(GetProcAddress(library, "FakeMapKitRegistrations"));
  ASSERT_NE(registrations, nullptr);
  const int before = registrations();
  EXPECT_TRUE(RegisterControlLibrary(fake.c_str()));
  // Compared with the count taken before, so the check does not depend on the counter starting at
  // 0.
  EXPECT_EQ(registrations(), before + 1);
  EXPECT_FALSE(RegisterControlLibrary((folder_ / "none.ocx").wstring().c_str())) << "no library";
  // libm is a real library without the registration function, a different case from the missing
  // file above.
  EXPECT_FALSE(RegisterControlLibrary(L"/lib/x86_64-linux-gnu/libm.so.6")) << "no registration export";
  EXPECT_FALSE(RegisterSmartMapsOcx()) << "no map control is installed";
  FreeLibrary(library);
}

}  // namespace
