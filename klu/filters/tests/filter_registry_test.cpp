// SPDX-License-Identifier: GPL-3.0-or-later
// The registry of element kinds: every row makes its element with its row and UID, every
// parameter of its default tables survives the registry, and the lookups by page, command
// and key find the rows the table lists.
#include "klu/filters/filter_registry.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <memory>
#include <string>

#include "klu/filters/filter_helpers.h"
#include "klu/filters/filter_page.h"
#include "klu/filters/tests/filter_test_support.h"

namespace {

using filters_test::FilterTest;

// Gives every parameter of the element's default tables a value other than its default.
void SetEveryParameter(CFilterBaseClass& e) {
  for (const sFilterIntDefault* d = e.IntDefaults(); d != nullptr && d->name[0] != L'\0'; ++d)
    e.SetInt(d->name, d->value + 7);
  for (const sFilterFloatDefault* d = e.FloatDefaults(); d != nullptr && d->name[0] != L'\0'; ++d)
    e.SetFloat(d->name, d->value + 0.25f);
  for (const sFilterStringDefault* d = e.StringDefaults(); d != nullptr && d->name[0] != L'\0'; ++d)
    e.SetString(d->name, (std::wstring(d->value) + L"-set").c_str());
}

bool HasFloatDefault(CFilterBaseClass& e, const wchar_t* name) {
  for (const sFilterFloatDefault* d = e.FloatDefaults(); d != nullptr && d->name[0] != L'\0'; ++d)
    if (std::wstring(d->name) == name) return true;
  return false;
}

// A name with defaults in both tables (the text's size) holds the float set last; read as an
// integer it answers the integer default.
void ExpectEveryParameterSet(CFilterBaseClass& e, const std::wstring& uid) {
  for (const sFilterIntDefault* d = e.IntDefaults(); d != nullptr && d->name[0] != L'\0'; ++d)
    EXPECT_EQ(e.Int(d->name), d->value + (HasFloatDefault(e, d->name) ? 0 : 7))
        << filters_test::Narrow(uid + L"." + d->name);
  for (const sFilterFloatDefault* d = e.FloatDefaults(); d != nullptr && d->name[0] != L'\0'; ++d)
    EXPECT_FLOAT_EQ(e.Float(d->name), d->value + 0.25f);
  for (const sFilterStringDefault* d = e.StringDefaults(); d != nullptr && d->name[0] != L'\0'; ++d)
    EXPECT_EQ(e.String(d->name), std::wstring(d->value) + L"-set");
}

TEST_F(FilterTest, EveryRowMakesItsElementAndItsParametersRoundTrip) {
  for (int row = 0; row < kFilterRegistryRows; ++row) {
    const sFilterRegistryEntry* entry = GetFilterRegistryEntry(row);
    ASSERT_NE(entry, nullptr);
    const std::wstring uid = entry->uid;
    SCOPED_TRACE(filters_test::Narrow(uid));
    std::unique_ptr<CFilterBaseClass> made(CreateFilterElement(nullptr, uid.c_str()));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetRegistryIndex(), row);
    EXPECT_EQ(made->GetUid(), uid);
    EXPECT_EQ(made->IsEnabled(), 1);
    SetEveryParameter(*made);
    const std::wstring key = L"Chains\\RoundTrip\\" + uid;
    made->SaveToRegistry(key.c_str(), row);
    std::unique_ptr<CFilterBaseClass> loaded(CreateFilterElementByRow(row));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetUid(), uid);
    EXPECT_EQ(CFilterBaseClass::LoadFromRegistry(loaded.get(), key.c_str(), 0, 0), row);
    ExpectEveryParameterSet(*loaded, uid);
  }
  EXPECT_EQ(GetFilterRegistryEntry(kFilterRegistryRows), nullptr);
  EXPECT_EQ(GetFilterRegistry()[kFilterRegistryRows].commandId, 0u);
}

TEST_F(FilterTest, KindsAreFoundByTheirExactUid) {
  struct Case {
    const wchar_t* uid;
    int row;  // -1: no element
  } const cases[] = {
      {L"Size", 43}, {L"Size2", 42}, {L"Path", 50}, {L"Format", 48}, {L"FormatWeb", 49}, {L"BPP", 46},
      {L"3DButton", 39}, {L"AddGrain", 21}, {L"size", -1}, {L"Wiener", -1}, {L"Sharpen", -1}, {L"", -1},
  };
  for (const Case& c : cases) {
    std::unique_ptr<CFilterBaseClass> e(CreateFilterElement(nullptr, c.uid));
    EXPECT_EQ(e != nullptr ? e->GetRegistryIndex() : -1, c.row) << filters_test::Narrow(c.uid);
  }
  EXPECT_EQ(CreateFilterElement(nullptr, nullptr), nullptr);
}

TEST(FilterRegistry, LookupsFindTheListedRows) {
  EXPECT_EQ(FindRowByPageId(3108), 8);       // Blur
  EXPECT_EQ(GetNameIdByPageId(3057), 10058);  // Path
  EXPECT_EQ(GetPageIdByNameId(10384), 3140);  // FormatWeb
  EXPECT_EQ(GetPageIdByKey(L"dialogs\\convert\\size2"), 3059);
  EXPECT_EQ(GetNameIdByKey(L"DIALOGS\\FILTERS\\SOFT SHADOW"), 10443);
  EXPECT_STREQ(GetKeyByPageId(3053), L"Dialogs\\Convert\\Format");
  EXPECT_EQ(FindRowByPageId(1), -1);
  EXPECT_EQ(GetNameIdByKey(L"Dialogs\\Filters\\Nothing"), -1);
  EXPECT_EQ(GetKeyByPageId(0), nullptr);
  int groups[5] = {};
  int offered = 0;
  for (int row = 0; row < kFilterRegistryRows; ++row) {
    ++groups[GetFilterRegistryEntry(row)->group];
    offered += static_cast<int>(GetFilterRegistryEntry(row)->offeredWithoutQueue);
    // A row's page, where one is made, is the page of the row's template.
    std::unique_ptr<CFilterPage2> page(GetFilterRegistryEntry(row)->createPage());
    if (page != nullptr) EXPECT_EQ(page->GetPageId(), static_cast<int>(GetFilterRegistryEntry(row)->pageId)) << row;
  }
  EXPECT_EQ(groups[0], 10);
  EXPECT_EQ(groups[4], 9);
  EXPECT_EQ(offered, 34);
}

TEST_F(FilterTest, RetiredKindsOnlyConvert) {
  EXPECT_EQ(ConvertLegacyFilterElement(nullptr, L"Blur", L"Chains\\Old"), nullptr);
  EXPECT_EQ(ConvertLegacyFilterElement(nullptr, nullptr, L"Chains\\Old"), nullptr);
  EXPECT_EQ(ConvertLegacyFilterElement(nullptr, L"Sharpen", nullptr), nullptr);
}

}  // namespace
