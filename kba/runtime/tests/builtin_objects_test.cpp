// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/runtime/builtin_objects.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "kba/builtin_objects.h"
#include "platform/com/hresult.h"

namespace {

// A malformed identifier is reported as a failure of the calling test, but the test goes on.
CLSID Parse(const wchar_t* text) {
  CLSID clsid{};
  EXPECT_EQ(CLSIDFromString(text, &clsid), S_OK);
  return clsid;
}

// Returns a pointer to the table's own row, or null when no row has the identifier, so callers
// check it before use.
const KbaBuiltInClass* Row(const wchar_t* text) {
  const CLSID clsid = Parse(text);
  for (const KbaBuiltInClass& row : KbaBuiltInClasses()) {
    if (IsEqualCLSID(row.clsid, clsid)) return &row;
  }
  return nullptr;
}

TEST(BuiltInObjects, TableMapsEachIdentifierToItsClass) {
  std::set<std::string> seen;
  for (const KbaBuiltInClass& row : KbaBuiltInClasses()) {
    // CLSID has no ordering of its own, so its raw bytes serve as the set's key.
    seen.insert(std::string(reinterpret_cast<const char*>(&row.clsid), sizeof(CLSID)));
  }
  // The two counts belong together: the first fixes the number of rows, the second shows that no
  // identifier occurs twice. Adding a class means changing both.
  EXPECT_EQ(KbaBuiltInClasses().size(), 56u);
  EXPECT_EQ(seen.size(), 56u);
  // A sample of rows, among them COrvGlobal, which is registered under two identifiers.
  const struct {
    const wchar_t* clsid;
    const char* class_name;
    bool stock_first;
    int unit_kind;
  } rows[] = {
      {L"{83D40FC2-18B7-11D2-9FDB-000044050E60}", "COrvUnit", false, 4},
      {L"{83D40FB4-18B7-11D2-9FDB-000044050E60}", "COrvFontManager", true, 0},
      {L"{D592BB10-3737-4D19-AA2F-2901FF9C5C8B}", "COrvGlobal", true, 0},
      {L"{83D40FC6-18B7-11D2-9FDB-000044050E60}", "COrvGlobal", true, 0},
      {L"{83D40FC9-18B7-11D2-9FDB-000044050E60}", "CObjTranspStyle", false, 0},
      {L"{2C408587-FA59-4714-92CD-152A79F64E0C}", "CKluPath_Aggregaotr", false, 0},
      {L"{F49B545D-0938-462B-8FAD-B4D446269358}", "CKvdModuleInit", false, 0},
  };
  for (const auto& expected : rows) {
    SCOPED_TRACE(expected.class_name);
    const KbaBuiltInClass* row = Row(expected.clsid);
    // Ends the test here, before the null row would be read.
    ASSERT_NE(row, nullptr);
    EXPECT_STREQ(row->class_name, expected.class_name);
    EXPECT_EQ(row->stock_first, expected.stock_first);
    EXPECT_EQ(row->unit_kind, expected.unit_kind);
  }
  EXPECT_EQ(Row(L"{1BE7FFD4-DC7B-11D2-94BC-004F4E01A52F}"), nullptr);
}

// A row whose class does not exist yet answers null, as for no memory; the library's factory
// turns that into E_FAIL.
TEST(BuiltInObjects, RowsWithoutTheirClassAnswerNull) {
  for (const KbaBuiltInClass& row : KbaBuiltInClasses()) {
    SCOPED_TRACE(row.class_name);
    IUnknown* object = KbaCreateBuiltInObject(row.clsid);
    // An object must come back exactly when the row has a construct function, so a constructor
    // that fails is caught as well as a missing one.
    EXPECT_EQ(object != nullptr, row.construct != nullptr);
    if (object) object->Release();
  }
  EXPECT_EQ(KbaCreateBuiltInObject(Parse(L"{1BE7FFD4-DC7B-11D2-94BC-004F4E01A52F}")), nullptr);
}

// Adding a half and truncating toward zero rounds positive steps to the nearest value: 10 * 0.25 +
// 0.5 is 3. Negative steps shift upward: -10 * 0.25 + 0.5 is -2, and -3 * 0.5 + 0.5 is -1.
TEST(BuiltInObjects, Table2LineRoundsEachCoordinate) {
  const struct {
    POINT first, second;
    double t;
    POINT expected;
  } cases[] = {
      {{0, 0}, {10, -10}, 0.25, {3, -2}},
      {{5, 5}, {5, 5}, 0.5, {5, 5}},
      {{0, 0}, {-3, 3}, 0.5, {-1, 2}},
      {{100, 0}, {200, 1000}, 1.0, {200, 1000}},
  };
  for (const auto& c : cases) {
    POINT out{};
    // The function returns the new y as well as storing it, so both are compared.
    EXPECT_EQ(table2Line(&c.first, &c.second, &c.t, &out), c.expected.y);
    EXPECT_EQ(out.x, c.expected.x);
    EXPECT_EQ(out.y, c.expected.y);
  }
}

}  // namespace
