// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>

#include "kba/registry.h"
#include "kba/runtime/tests/registry_test_support.h"
#include "platform/com/hresult.h"
#include "platform/win/registry.h"

using namespace kba_test;

namespace {

// A root with values and nested subkeys.
void BuildTree() {
  StoreDword("", "TopValue", 1);
  StoreDword("Preferences", "Language", 2);
  StoreDword("Preferences\\Cache", "Size", 3);
  // Cach is a leading part of Cache, and FClient of FClientFS and FClientFL, so the keep tests can
  // tell a comparison of whole names from one that accepts a beginning.
  StoreDword("Preferences\\Cach", "Size", 4);
  StoreDword("Preferences\\FClient", "Columns", 5);
  StoreDword("Preferences\\FClientFS", "Columns", 6);
  StoreDword("Preferences\\FClientFL", "Columns", 7);
  StoreDword("Preferences\\Editor\\Tools", "Brush", 8);
  StoreDword("Dialogs\\Print", "Copies", 9);
  StoreDword("Windows", "Main", 10);
}

// Opens the tree without creating it, so a store must have run first. A failed open is reported
// but does not stop the test, and the caller then goes on with a null key. The caller closes the
// result.
HKEY OpenRoot() {
  HKEY root = nullptr;
  EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kba_test::kRoot, 0, KEY_ALL_ACCESS, &root), ERROR_SUCCESS);
  return root;
}

// Runs the deletion with all but on the root and closes it.
HRESULT DeleteAllBut(const wchar_t* const* keep, int depth) {
  HKEY root = OpenRoot();
  // The empty path makes the root itself the top key, so with depth 0 the keep entries are read as
  // full paths below it.
  const HRESULT result = KbaDeleteRegKeyBut(root, L"", keep, depth);
  RegCloseKey(root);
  return result;
}

// One value before and after a move. The data are byte strings built with explicit lengths,
// because terminators and embedded zero bytes count in the comparison.
struct MoveCase {
  const char* what;
  DWORD type;
  std::string data;
  DWORD moved_type;
  std::string moved_data;  // as a narrow caller reads it
};

// googletest finds this by argument-dependent lookup and prints the case's name in a failure. It
// has to stay in the same namespace as MoveCase.
void PrintTo(const MoveCase& c, std::ostream* out) { *out << c.what; }

// WithParamInterface adds the parameter to the existing fixture. TestWithParam would bring in a
// second testing::Test base.
class MoveRegKey : public SettingsTest, public testing::WithParamInterface<MoveCase> {};

// Gives the four bytes in the machine's own order, as a REG_DWORD holds them.
std::string Dword(int32_t value) { return kba_test::Bytes(&value, sizeof value); }

}  // namespace

TEST_F(SettingsTest, DeleteRegKeyRemovesTheKeyWithEverythingBelow) {
  BuildTree();
  HKEY root = OpenRoot();
  // One call has to take Language, the subkeys and the nested Editor\Tools along with the key.
  EXPECT_EQ(KbaDeleteRegKey(root, "Preferences"), S_OK);
  EXPECT_FALSE(KeyExists("Preferences"));
  EXPECT_TRUE(KeyExists("Dialogs\\Print"));
  EXPECT_EQ(KbaDeleteRegKeyW(root, L"Dialogs"), S_OK);
  EXPECT_FALSE(KeyExists("Dialogs"));
  // A key that does not exist is a failure here, not an empty success.
  EXPECT_EQ(KbaDeleteRegKey(root, "Missing"), E_FAIL);
  RegCloseKey(root);
  EXPECT_TRUE(ReadStored("", "TopValue").found);
}

// A null key stands for the settings root that is currently set. Once that is cleared the name has
// nothing to resolve against, so the call fails and the tree stays as it was.
TEST_F(SettingsTest, DeleteRegKeyWithoutKeyWorksBelowTheRoot) {
  BuildTree();
  EXPECT_EQ(KbaDeleteRegKey(nullptr, "Windows"), S_OK);
  EXPECT_FALSE(KeyExists("Windows"));
  KbaSetRegRoot(nullptr);
  EXPECT_EQ(KbaDeleteRegKey(nullptr, "Dialogs"), E_FAIL);
  EXPECT_TRUE(KeyExists("Dialogs"));
}

// Only the named key's own values go: Size in the Cache subkey survives, and Print remains as an
// empty key.
TEST_F(SettingsTest, DeleteValuesKeepsTheKeyAndItsSubkeys) {
  BuildTree();
  StoreText("Preferences", "Name", "text");
  HKEY root = OpenRoot();
  EXPECT_EQ(KbaDeleteValuesInRegKey(root, "Preferences"), ERROR_SUCCESS);
  EXPECT_FALSE(ReadStored("Preferences", "Language").found);
  EXPECT_FALSE(ReadStored("Preferences", "Name").found);
  EXPECT_TRUE(ReadStored("Preferences\\Cache", "Size").found);
  EXPECT_EQ(KbaDeleteValuesInRegKeyW(root, L"Dialogs\\Print"), ERROR_SUCCESS);
  EXPECT_FALSE(ReadStored("Dialogs\\Print", "Copies").found);
  EXPECT_TRUE(KeyExists("Dialogs\\Print"));
  // Success is compared with a Win32 code and failure with an HRESULT. Both success codes are 0,
  // so a caller can test for zero.
  EXPECT_EQ(KbaDeleteValuesInRegKeyW(root, L"Missing"), E_FAIL);
  RegCloseKey(root);
}

// This variant takes no open key and resolves the name below the settings root.
TEST_F(SettingsTest, DeleteRegKeyRecursiveRemovesASettingsKey) {
  BuildTree();
  EXPECT_EQ(KbaDeleteRegKeyRecursiveW(L"Preferences", 0), S_OK);
  EXPECT_FALSE(KeyExists("Preferences"));
  EXPECT_TRUE(KeyExists("Windows"));
  EXPECT_EQ(KbaDeleteRegKeyRecursiveW(L"Missing", 0), E_FAIL);
}

TEST_F(SettingsTest, DeleteAllButWithEmptyKeepListKeepsOnlyTheTopValues) {
  BuildTree();
  // The list has no count and ends at its null entry, so this one is empty.
  const wchar_t* const keep[] = {nullptr};
  EXPECT_EQ(DeleteAllBut(keep, 0), S_OK);
  EXPECT_FALSE(KeyExists("Preferences"));
  EXPECT_FALSE(KeyExists("Dialogs"));
  EXPECT_FALSE(KeyExists("Windows"));
  EXPECT_TRUE(ReadStored("", "TopValue").found);
  // A null list is accepted as well as an empty one. The first call has already removed the
  // subkeys, so this one finds nothing more to delete.
  EXPECT_EQ(DeleteAllBut(nullptr, 0), S_OK);
}

TEST_F(SettingsTest, DeleteAllButKeepsTheListedPreferences) {
  BuildTree();
  // A subkey survives if its path is the beginning of an entry. Preferences is kept as the way to
  // the listed keys, and Preferences\Cach because Preferences\Cache starts with it.
  // Preferences\Editor begins no entry and goes with its Tools subkey.
  const wchar_t* const keep[] = {L"Preferences\\Cache", L"Preferences\\FClient", L"Preferences\\FClientFS",
                                 L"Preferences\\FClientFL", nullptr};
  EXPECT_EQ(DeleteAllBut(keep, 0), S_OK);
  EXPECT_FALSE(KeyExists("Dialogs"));
  EXPECT_FALSE(KeyExists("Windows"));
  EXPECT_FALSE(ReadStored("Preferences", "Language").found);  // values of the pruned key go
  EXPECT_FALSE(KeyExists("Preferences\\Editor"));
  EXPECT_TRUE(ReadStored("Preferences\\Cache", "Size").found);
  EXPECT_TRUE(ReadStored("Preferences\\FClient", "Columns").found);
  EXPECT_TRUE(ReadStored("Preferences\\FClientFS", "Columns").found);
  EXPECT_TRUE(ReadStored("Preferences\\FClientFL", "Columns").found);
  EXPECT_TRUE(ReadStored("Preferences\\Cach", "Size").found);  // a prefix of "Cache"
  EXPECT_TRUE(ReadStored("", "TopValue").found);
}

TEST_F(SettingsTest, DeleteAllButSkipsLeadingComponentsByDepth) {
  BuildTree();
  HKEY root = OpenRoot();
  // Depth 2 drops two components from an entry: Product\Preferences\Editor becomes Editor, which
  // is compared with the subkeys of Preferences. Short has fewer components than that and protects
  // nothing. Editor is kept together with what lies below it.
  const wchar_t* const keep[] = {L"Product\\Preferences\\Editor", L"Short", nullptr};
  EXPECT_EQ(KbaDeleteRegKeyBut(root, L"Preferences", keep, 2), S_OK);
  RegCloseKey(root);
  EXPECT_TRUE(ReadStored("Preferences\\Editor\\Tools", "Brush").found);
  EXPECT_FALSE(KeyExists("Preferences\\Cache"));
  EXPECT_TRUE(ReadStored("Preferences", "Language").found);  // the top key's own values stay
  // A null key with a start key that does not exist answers E_FAIL.
  EXPECT_EQ(KbaDeleteRegKeyBut(nullptr, L"Missing", keep, 0), E_FAIL);
}

// The entry windows does not protect the key Windows, although the registry itself ignores case in
// key names.
TEST_F(SettingsTest, DeleteAllButIsCaseSensitive) {
  BuildTree();
  const wchar_t* const keep[] = {L"windows", nullptr};
  EXPECT_EQ(DeleteAllBut(keep, 0), S_OK);
  EXPECT_FALSE(KeyExists("Windows"));
}

TEST_P(MoveRegKey, MovesOneValue) {
  const MoveCase& c = GetParam();
  StoreRaw("Dialog", "Option", c.type, c.data.data(), static_cast<DWORD>(c.data.size()));
  // A neighbour in the same key, to show that the move takes just the named value.
  StoreDword("Dialog", "Other", 1);
  // The target is a subkey of the source and does not exist yet, so the move has to create it. The
  // value keeps its name there.
  EXPECT_EQ(KbaMoveRegKey("Dialog", "Option", "Dialog\\LastUsed", 0), S_OK);
  EXPECT_FALSE(ReadStored("Dialog", "Option").found);
  EXPECT_TRUE(ReadStored("Dialog", "Other").found);
  const auto moved = ReadStored("Dialog\\LastUsed", "Option");
  EXPECT_EQ(moved.type, c.moved_type);
  EXPECT_EQ(moved.bytes, c.moved_data);
}

// Types that hold one string end up as REG_SZ and the others pass through bytewise. The list ab,
// cd takes 7 bytes with its terminators, and its first string with its own terminator leaves 3.
// The text %x% is moved without being expanded.
INSTANTIATE_TEST_SUITE_P(
    Cases, MoveRegKey,
    testing::Values(MoveCase{"dword stays a dword", REG_DWORD, Dword(-5), REG_DWORD, Dword(-5)},
                    MoveCase{"string stays a string", REG_SZ, std::string("abc", 4), REG_SZ, std::string("abc", 4)},
                    MoveCase{"string list becomes its first string", REG_MULTI_SZ, std::string("ab\0cd\0\0", 7),
                             REG_SZ, std::string("ab", 3)},
                    MoveCase{"expandable string becomes a string", REG_EXPAND_SZ, std::string("%x%", 4), REG_SZ,
                             std::string("%x%", 4)},
                    MoveCase{"binary stays binary", REG_BINARY, std::string("\x01\x00\x02", 3), REG_BINARY,
                             std::string("\x01\x00\x02", 3)},
                    MoveCase{"qword stays a qword", REG_QWORD, std::string("\x01\x02\x03\x04\x05\x06\x07\x08", 8),
                             REG_QWORD, std::string("\x01\x02\x03\x04\x05\x06\x07\x08", 8)}));

TEST_F(SettingsTest, MoveOfNothingFails) {
  StoreDword("Dialog", "Other", 1);
  // A value that exists but holds no bytes counts as nothing to move.
  StoreRaw("Dialog", "Empty", REG_BINARY, "", 0);
  EXPECT_EQ(KbaMoveRegKey("Dialog", "Missing", "Dialog\\LastUsed", 0), E_FAIL);
  EXPECT_EQ(KbaMoveRegKey("Missing", "Other", "Dialog\\LastUsed", 0), E_FAIL);
  EXPECT_EQ(KbaMoveRegKey("Dialog", "Empty", "Dialog\\LastUsed", 0), E_FAIL);
  // A failed move leaves the source in place and does not create the target key.
  EXPECT_TRUE(ReadStored("Dialog", "Empty").found);
  EXPECT_FALSE(KeyExists("Dialog\\LastUsed"));
}

// Runs without the fixture and needs the root to be unset. The call then answers S_OK, whereas a
// missing value below a set root answers E_FAIL.
TEST(MoveWithoutRoot, HasNothingToMove) {
  EXPECT_EQ(KbaMoveRegKey("Dialog", "Option", "Dialog\\LastUsed", 0), S_OK);
}
