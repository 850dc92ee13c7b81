// SPDX-License-Identifier: GPL-3.0-or-later
// The crop presets in the settings and the combo box: the first start's list, presets stored
// and read back with their texts, the move from the older layout as a table, and the familiar
// ratios an image's size reduces to.
#include "klu/editor/crop_presets.h"

#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <string>
#include <vector>

#include "kba/registry.h"
#include "klu/editor/tests/editor_view_fixture.h"
#include "platform/ui/combobox.h"

namespace {

// The tests write presets to the registry, either through CCropPresetList or directly with Store,
// and then check what a list, the combo box or the registry holds. In a list and in the combo box
// four built-ins come first and the user's presets follow, while the registry holds the user's
// presets only, numbered from 1. Item 4 of the combo box is therefore Preset1 in the settings. The
// two keys lie side by side, so deleting the older one with its subkeys leaves the newer one
// alone.
const wchar_t kNew[] = L"Preferences\\Editor\\Crop12";
const wchar_t kOld[] = L"Preferences\\Editor\\Crop";

class CropPresetsTest : public editor_view_test::EditorViewFixture {
 protected:
  void SetUp() override {
    EditorViewFixture::SetUp();
    // A child of the fixture's window that is never shown; the tests only send it messages.
    combo_ = CreateWindowExW(0, L"COMBOBOX", nullptr, WS_CHILD | CBS_DROPDOWNLIST, 0, 0, 200, 300, top_, nullptr,
                             nullptr, nullptr);
    ASSERT_NE(combo_, nullptr);
  }
  std::vector<std::wstring> Items() const {
    std::vector<std::wstring> items;
    const int count = static_cast<int>(SendMessageW(combo_, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      // CB_GETLBTEXT is given no buffer size, so the buffer must be larger than the longest entry.
      wchar_t text[300] = {};
      SendMessageW(combo_, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
      items.emplace_back(text);
    }
    return items;
  }
  static std::wstring Key(const wchar_t* base, int n) { return std::wstring(base) + L"\\Preset" + std::to_wstring(n); }
  // Writes one preset but not PresetCount, which the caller has to store itself.
  static void Store(const wchar_t* base, int n, const wchar_t* name, const wchar_t* x, const wchar_t* y, int ratio) {
    KbaSaveRegStringW(Key(base, n).c_str(), L"Name", name, 0);
    KbaSaveRegStringW(Key(base, n).c_str(), L"ValueX", x, 0);
    KbaSaveRegStringW(Key(base, n).c_str(), L"ValueY", y, 0);
    KbaSaveRegBOOLW(Key(base, n).c_str(), L"FixedRatioOrSize", ratio, 0);
  }
  // Answers -1 when no count is stored, which differs from a stored count of 0.
  static int Count(const wchar_t* base) { return KbaLoadRegIntW(base, L"PresetCount", -1, -1, INT_MAX, 0); }
  // A missing preset and one with an empty name both give an empty string.
  static std::wstring Name(const wchar_t* base, int n) {
    wchar_t* text = KbaLoadRegStringW(Key(base, n).c_str(), L"Name", L"", 0);
    std::wstring name = text != nullptr ? text : L"";
    KbaFreeLoadedStringW(text);
    return name;
  }

  HWND combo_ = nullptr;
};

TEST_F(CropPresetsTest, TheFirstStartListsTheBuiltInsAndTheDefaultsAndStoresNothing) {
  CCropPresetList list;
  list.AttachCombo(combo_);
  // The argument is the item to select, here "Ratio".
  list.FillCombo(2);
  const std::vector<std::wstring> expected = {
      L"Free",           L"Image ratio",    L"Ratio",           L"Size",           L"Ratio (1:1)",
      L"Ratio (3:2)",    L"Ratio (4:3)",    L"Ratio (13:9)",    L"Ratio (15:10)",  L"Size (640x480)",
      L"Size (800x600)", L"Size (1024x768)", L"Size (1280x1024)", L"Size (1600x1200)", L"Custom..."};
  EXPECT_EQ(Items(), expected);
  EXPECT_EQ(SendMessageW(combo_, CB_GETCURSEL, 0, 0), 2);
  // Item 5 is the second default, "Ratio (3:2)", after four built-ins and "Ratio (1:1)".
  EXPECT_EQ(list.GetPresetOfItem(5)->ValueX, 3.0f);
  EXPECT_EQ(list.GetPresetOfItem(14), nullptr) << "the custom item";
  EXPECT_EQ(Count(kNew), -1);
}

TEST_F(CropPresetsTest, StoredPresetsComeBackWithTheirTexts) {
  CCropPresetList list;
  list.AttachCombo(combo_);
  list.AddPreset(L"Wide", 1.5f, 1.0f, 1);
  list.AddPreset(L"100% (fits)", 300.0f, 200.0f, 0);
  list.StoreUserPresets();
  // Nothing was stored before, so the list began with the ten defaults; the two added make twelve.
  EXPECT_EQ(Count(kNew), 12);
  // One of them loses its name in the settings: it is skipped.
  KbaSaveRegStringW(Key(kNew, 1).c_str(), L"Name", L"", 0);
  CCropPresetList again;
  again.AttachCombo(combo_);
  again.FillCombo(0);
  const std::vector<std::wstring> items = Items();
  // Four built-ins, eleven of the twelve stored presets and the custom item.
  ASSERT_EQ(items.size(), 4u + 11u + 1u);
  EXPECT_EQ(items[4], L"Ratio (3:2)");
  // With "Ratio (1:1)" skipped, nine defaults fill items 4 to 12, and the added presets follow.
  EXPECT_EQ(items[13], L"Wide (1.5:1)");
  EXPECT_EQ(items[14], L"100% (fits) (300x200)") << "the name is no format";

  // Fewer presets stored again drop the keys beyond them (the first four entries stand for the
  // built-ins).
  CCropPresetList stored;
  // No combo box is attached, so this list starts empty and four fillers have to take the
  // built-ins' places. Of the five entries only "Only" is stored.
  stored.AddPreset(L"a", 1, 1, 0);
  stored.AddPreset(L"b", 1, 1, 0);
  stored.AddPreset(L"c", 1, 1, 0);
  stored.AddPreset(L"d", 1, 1, 0);
  stored.AddPreset(L"Only", 2, 1, 1);
  stored.StoreUserPresets();
  EXPECT_EQ(Count(kNew), 1);
  EXPECT_EQ(Name(kNew, 1), L"Only");
  EXPECT_EQ(Name(kNew, 2), L"");
}

TEST_F(CropPresetsTest, TheOlderLayoutMovesOnce) {
  struct Case {
    const char* what;
    int oldCount;                 // -1: no older layout
    int newCount;                 // presets stored in the new layout before, -1: none
    int expectedCount;            // -1: untouched
    std::vector<std::wstring> names;  // the new layout's names after
  };
  // The first three old presets are dropped and a single "Ratio" takes their place: five old ones
  // become "Ratio", "o4" and "o5". An older layout, even one with a count of 0, replaces whatever
  // the newer one held; without it the newer presets stay.
  const Case cases[] = {
      {"no older layout", -1, 2, 2, {L"n1", L"n2"}},
      {"five old presets", 5, 2, 3, {L"Ratio", L"o4", L"o5"}},
      {"three old presets", 3, -1, 1, {L"Ratio"}},
      {"no old presets", 0, 4, 1, {L"Ratio"}},
  };
  for (const Case& c : cases) {
    // Both keys are cleared so that no case sees presets left by the one before.
    KbaDeleteRegKeyRecursiveW(kOld, 0);
    KbaDeleteRegKeyRecursiveW(kNew, 0);
    // A count of -1 runs no turn of the loop, and the test below then leaves PresetCount unset as
    // well.
    for (int n = 1; n <= c.newCount; ++n) Store(kNew, n, (L"n" + std::to_wstring(n)).c_str(), L"2", L"1", 1);
    if (c.newCount >= 0) KbaSaveRegIntW(kNew, L"PresetCount", c.newCount, 0);
    // Old presets are 3:2 and new ones 2:1, so the value shows which layout a preset came from.
    for (int n = 1; n <= c.oldCount; ++n) Store(kOld, n, (L"o" + std::to_wstring(n)).c_str(), L"3", L"2", 1);
    if (c.oldCount >= 0) KbaSaveRegIntW(kOld, L"PresetCount", c.oldCount, 0);
    MigrateCropPresets();
    EXPECT_EQ(Count(kNew), c.expectedCount) << c.what;
    for (size_t i = 0; i < c.names.size(); ++i) EXPECT_EQ(Name(kNew, static_cast<int>(i) + 1), c.names[i]) << c.what;
    // With four new presets and none old, only Preset1 may be left; a leftover "n2" would show
    // here.
    EXPECT_EQ(Name(kNew, static_cast<int>(c.names.size()) + 1), L"") << c.what << ": nothing beyond";
    EXPECT_EQ(Count(kOld), -1) << c.what << ": the older layout is gone";
    // Only with four or more old presets is there one that moves over.
    if (c.oldCount >= 4) {
      CCropPresetList list;
      list.AttachCombo(combo_);
      // The first user preset is the "Ratio" put in by the move, so o4 comes right after it with
      // its X of 3.
      EXPECT_EQ(list.At(CCropPresetList::kBuiltIns + 1).ValueX, 3.0f) << c.what;
      EXPECT_EQ(list.At(CCropPresetList::kBuiltIns).FixedRatioOrSize, 1) << c.what;
    }
  }
}

TEST(CropRatio, AnImageSizeReducesToAFamiliarRatioOnly) {
  struct Case {
    int x, y, rx, ry;
  };
  // 4000x3000 becomes 4:3 and 3000x4000 becomes 3:4, so both orientations count. 700x500 keeps its
  // size although it divides to 7:5, and 22x33 stays as it is although it is exactly 2:3.
  const Case cases[] = {{4000, 3000, 4, 3}, {1920, 1080, 1920, 1080}, {600, 400, 3, 2},  {400, 600, 2, 3},
                        {500, 500, 1, 1},   {1300, 900, 13, 9},       {900, 1300, 9, 13}, {3000, 4000, 3, 4},
                        {700, 500, 700, 500}, {22, 33, 22, 33}};
  for (const Case& c : cases) {
    // The sizes are reduced in place, so copies are passed and the originals remain for the
    // messages.
    int x = c.x, y = c.y;
    ReduceCropRatio(x, y);
    EXPECT_EQ(x, c.rx) << c.x << "x" << c.y;
    EXPECT_EQ(y, c.ry) << c.x << "x" << c.y;
  }
}

}  // namespace
