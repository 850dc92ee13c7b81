// SPDX-License-Identifier: GPL-3.0-or-later
// The standard item filter's condition groups: defaults, setters, copies and
// extra properties.
#include <gtest/gtest.h>

#include <cwchar>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "kba/folder_filter.h"
#include "kba/media/media_context.h"
#include "kba/media_context.h"
#include "platform/win/clock.h"
#include "platform/win/errors.h"
#include "tests/support/started_media.h"

namespace {

// Setters, getters, Reset and CopyTo of the filter are checked through its interface, without
// matching any item. Conditions fall into groups, each with its own bit, and the same bits tell
// HasConditions, Reset and CopyTo which groups are meant. Most tests use a filter without a
// context, since storing conditions needs none; only the reference-count test starts the media
// library. The last test covers two free functions that write dates and patterns for database
// queries.
struct FilterRelease {
  void operator()(IKdaFilter* filter) const { filter->Release(); }
};
using FilterPtr = std::unique_ptr<IKdaFilter, FilterRelease>;

// A null context is enough for storing and reading conditions. Prepare on such a filter answers
// E_UNEXPECTED.
FilterPtr NewFilter() { return FilterPtr(KdaCreateFilter(nullptr)); }

std::vector<std::wstring> ListEntries(const wchar_t* list) {
  std::vector<std::wstring> entries;
  // A null pointer and an empty list both give no entries. For "sea", "sky" and the closing null,
  // the pointer moves 4 characters twice and then stops on the empty entry.
  for (const wchar_t* p = list; p && *p; p += std::wcslen(p) + 1) entries.emplace_back(p);
  return entries;
}

TEST(FilterStd, NewFilterHoldsNoConditionAndAnswersItsInterfaces) {
  FilterPtr filter = NewFilter();
  ASSERT_TRUE(filter);
  EXPECT_EQ(filter->HasConditions(0xFFFF), 0);
  uint32_t capabilities = 0;
  EXPECT_EQ(filter->GetCapabilities(&capabilities), S_OK);
  // This is 0xFFFF without the bit 0x0200.
  EXPECT_EQ(capabilities, 0xFDFFu);
  EXPECT_EQ(filter->GetCapabilities(nullptr), E_INVALIDARG);
  CLSID clsid{};
  EXPECT_EQ(filter->GetClassID(&clsid), S_OK);
  EXPECT_TRUE(IsEqualIID(clsid, CLSID_KdaFilterStd));
  EXPECT_EQ(filter->IsDirty(), E_NOTIMPL);
  EXPECT_EQ(filter->Prepare(), E_UNEXPECTED);  // no context
  for (const IID* iid : {&IID_IUnknown, &IID_IPersist, &IID_IPersistStream, &IID_IKdaFilter}) {
    IUnknown* object = nullptr;
    // The four interfaces form a single line of inheritance from IUnknown, so the pointer received
    // can be used as an IUnknown whichever was asked for. Each successful query adds a reference,
    // which is released at once to keep the count level.
    ASSERT_EQ(filter->QueryInterface(*iid, reinterpret_cast<void**>(&object)), S_OK);
    object->Release();
  }
}

// Each group, once set, is a condition for its own bit only; Reset of that bit
// clears it.
TEST(FilterStd, EachGroupIsAConditionOfItsOwnBitUntilReset) {
  const FILETIME day{0x12345678, 0x01D00000};
  const int32_t media[] = {7};
  InfoItemDetails record{};
  record.id = 4;
  const int32_t modes[] = {4};
  KdaInfoTextCondition text{4, 4, L"x"};
  const wchar_t* labels[] = {L"Red"};
  KdaExtFilter* extensions = KdaFormatCreateExtFilterFrom(L"jpg;png");
  // Two entries set less than one might expect and still count as conditions: keyword mode 4
  // without any list, and a GPS area whose radius is not a number. Code that decides whether a
  // group is set must not look only for a filled list or a usable radius.
  const std::pair<uint32_t, std::function<void(IKdaFilter*)>> cases[] = {
      {KDA_FILTER_KINDS, [](IKdaFilter* f) { f->SetImageTypeMask(0x04); }},
      {KDA_FILTER_EXTENSIONS, [&](IKdaFilter* f) { f->SetExtFilter(extensions); }},
      {KDA_FILTER_WILDCARDS, [](IKdaFilter* f) { f->SetWildcards(L"*.jpg"); }},
      {KDA_FILTER_FILE_SIZE, [](IKdaFilter* f) { f->SetFileSize(2, 1000, 0); }},
      {KDA_FILTER_DATE, [&](IKdaFilter* f) { f->SetDateRange(1, &day, nullptr); }},
      {KDA_FILTER_NAME, [](IKdaFilter* f) { f->SetName(L"beach"); }},
      {KDA_FILTER_AUTHOR, [](IKdaFilter* f) { f->SetAuthor(L"me"); }},
      {KDA_FILTER_DESCRIPTION, [](IKdaFilter* f) { f->SetDescription(L"sunset"); }},
      {KDA_FILTER_KEYWORDS, [](IKdaFilter* f) { f->SetKeywordMode(4); }},
      {KDA_FILTER_MEDIA, [&](IKdaFilter* f) { f->SetMediumIds(media, 1); }},
      {KDA_FILTER_RATING, [](IKdaFilter* f) { f->SetRating(2, 3); }},
      {KDA_FILTER_INFO_VALUES, [&](IKdaFilter* f) { f->SetInfoValueConditions(&record, modes, 1); }},
      {KDA_FILTER_SIMILARITY, [](IKdaFilter* f) { f->SetSimilarity(L"/tmp/a.jpg", 0.5f); }},
      {KDA_FILTER_GPS, [](IKdaFilter* f) { f->SetGpsArea(1, 2, std::numeric_limits<double>::quiet_NaN()); }},
      {KDA_FILTER_INFO_TEXTS, [&](IKdaFilter* f) { f->SetInfoTextConditions(&text, 1, 2); }},
      {KDA_FILTER_COLOR_LABELS, [&](IKdaFilter* f) { f->SetColorLabels(labels, 1); }},
  };
  for (const auto& [bit, set] : cases) {
    SCOPED_TRACE(bit);
    FilterPtr filter = NewFilter();
    set(filter.get());
    EXPECT_EQ(filter->HasConditions(bit), 1);
    // The complement of the bit must be empty too, which catches a setter that touches a
    // neighbouring group or two groups that share a bit.
    EXPECT_EQ(filter->HasConditions(0xFFFF & ~bit), 0);
    EXPECT_EQ(filter->Reset(bit), S_OK);
    EXPECT_EQ(filter->HasConditions(0xFFFF), 0);
  }
  // The cases use this object through a captured reference, so it can be deleted only after the
  // loop.
  KdaFormatDeleteExtFilter(extensions);
}

TEST(FilterStd, SettersNormaliseWhatTheyAreGiven) {
  FilterPtr filter = NewFilter();
  // These patterns exclude nothing, so they are stored as no condition at all.
  for (const wchar_t* all : {L"*.*", L"*", L""}) {
    filter->SetWildcards(all);
    EXPECT_EQ(filter->HasConditions(KDA_FILTER_WILDCARDS), 0);
  }
  wchar_t* path = nullptr;
  float threshold = 0;
  // With its terminator this path fills 260 characters, the Windows MAX_PATH, and is the longest
  // one accepted.
  const std::wstring longest(259, L'a');
  EXPECT_EQ(filter->SetSimilarity(longest.c_str(), 1.5f), S_OK);
  ASSERT_EQ(filter->GetSimilarity(&path, &threshold), S_OK);
  // The threshold is held to the range 0 to 1: 1.5 becomes 1 here and -2 becomes 0 below.
  EXPECT_EQ(threshold, 1.0f);
  EXPECT_EQ(path, longest);
  // One character past the limit in UTF-16 units (a character outside the basic plane takes two):
  // refused, never cut.
  const std::wstring tooLong = std::wstring(258, L'a') + L"\U0001F600";
  EXPECT_EQ(filter->SetSimilarity(tooLong.c_str(), 0.5f), HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE));
  // The refused call also drops the path stored before it, so after a failure the group is empty
  // and does not keep its old value.
  EXPECT_EQ(filter->HasConditions(KDA_FILTER_SIMILARITY), 0);
  EXPECT_EQ(filter->GetSimilarity(&path, nullptr), E_INVALIDARG);
  filter->SetSimilarity(L"x", -2.0f);
  filter->GetSimilarity(&path, &threshold);
  EXPECT_EQ(threshold, 0.0f);

  // The null in the middle is skipped and the later names move up, so "Green" lands at index 1.
  const wchar_t* names[] = {L"Red", nullptr, L"Green", L"Blue"};
  filter->SetColorLabels(names, 4);
  const wchar_t* out[20];
  int count = 20;
  ASSERT_EQ(filter->GetColorLabels(out, &count), S_OK);
  // The count goes in as the room available and comes back as 10, though three names are stored;
  // the unused places are filled with null. Callers must check each pointer and not take the count
  // as the number of labels.
  ASSERT_EQ(count, 10);
  EXPECT_STREQ(out[0], L"Red");
  EXPECT_STREQ(out[1], L"Green");
  EXPECT_STREQ(out[2], L"Blue");
  for (int i = 3; i < 10; ++i) EXPECT_EQ(out[i], nullptr);
  count = 0;
  EXPECT_EQ(filter->GetColorLabels(out, &count), E_INVALIDARG);

  // The pointer starts with a value other than null, so the check below proves that the failing
  // call cleared it.
  int32_t* ids = reinterpret_cast<int32_t*>(out);
  EXPECT_EQ(filter->GetMediumIds(&ids, nullptr), E_INVALIDARG);
  EXPECT_EQ(ids, nullptr);

  InfoItemDetails records[2]{};
  const int32_t modes[2] = {1, 6};
  filter->SetInfoValueConditions(records, modes, 2);
  int32_t outModes[2]{};
  // The caller must pass the exact number of stored conditions. Asking for 1 of 2 is refused and
  // does not give a partial answer.
  EXPECT_EQ(filter->GetInfoValueConditions(records, outModes, 1),
            E_INVALIDARG);  // count differs
  EXPECT_EQ(filter->GetInfoValueConditions(records, outModes, 2), S_OK);
  EXPECT_EQ(outModes[1], 6);
}

TEST(FilterStd, TypedKeywordTextSplitsOnSpaceOutsideQuotes) {
  struct Case {
    const wchar_t* text;
    std::vector<std::wstring> keywords;
  };
  // Repeated spaces make no empty entries, and a doubled quote stands for one quote character, so
  // ""x gives "x. Quotes may also open inside a word: a"b, a tab and c"d give one keyword that
  // keeps the tab, and the space after it starts the next. Text of white space alone is accepted
  // and gives an empty list.
  const Case cases[] = {
      {L" sea  \"red sky\" \"\"x", {L"sea", L"red sky", L"\"x"}},
      {L"\t\r\n", {}},
      {L"a\"b\tc\"d e", {L"ab\tcd", L"e"}},
  };
  for (const Case& c : cases) {
    FilterPtr filter = NewFilter();
    ASSERT_EQ(filter->SetKeywordsText(c.text), S_OK);
    wchar_t* list = nullptr;
    filter->GetKeywords(nullptr, &list);
    EXPECT_EQ(ListEntries(list), c.keywords) << c.text;
  }
}

TEST(FilterStd, CopyReplacesOnlyTheNamedGroups) {
  FilterPtr source = NewFilter();
  source->SetKeywordMode(2);
  const wchar_t keywords[] = L"sea\0sky\0";
  source->SetKeywords(keywords);
  source->SetName(L"from the source");
  source->SetRating(4, 5);
  FilterPtr target = NewFilter();
  target->SetName(L"kept");
  target->SetKeywordMode(1);
  target->SetKeywords(L"old\0");
  EXPECT_EQ(source->CopyTo(KDA_FILTER_KEYWORDS, nullptr), E_INVALIDARG);
  // Mode and list travel together as one group: the target's mode 1 and "old" are both replaced,
  // not merged, while its own name stays.
  ASSERT_EQ(source->CopyTo(KDA_FILTER_KEYWORDS, target.get()), S_OK);
  wchar_t* name = nullptr;
  target->GetName(&name);
  EXPECT_STREQ(name, L"kept");
  int32_t mode = 0;
  wchar_t* list = nullptr;
  target->GetKeywords(&mode, &list);
  EXPECT_EQ(mode, 2);
  EXPECT_EQ(ListEntries(list), (std::vector<std::wstring>{L"sea", L"sky"}));
  // The source has a rating, but its bit was not named, so the target must still have none.
  EXPECT_EQ(target->HasConditions(KDA_FILTER_RATING), 0);

  ASSERT_EQ(source->CopyTo(KDA_FILTER_ALL, target.get()),
            S_OK);  // every group, the name replaced
  // The name is asked for again because the copy has replaced the text that the earlier pointer
  // referred to.
  target->GetName(&name);
  EXPECT_STREQ(name, L"from the source");
  int32_t rating = 0;
  target->GetRating(&mode, &rating);
  EXPECT_EQ(mode, 4);
  EXPECT_EQ(rating, 5);
}

TEST(FilterStd, ExtraPropertiesKeepOneValueANameAndOutliveReset) {
  FilterPtr filter = NewFilter();
  // A null value for a name that is not held changes nothing and answers S_FALSE, whereas a null
  // name is an error.
  EXPECT_EQ(filter->SetExtraProperty(L"absent", nullptr), S_FALSE);
  EXPECT_EQ(filter->SetExtraProperty(nullptr, L"v"), E_INVALIDARG);
  EXPECT_EQ(filter->SetExtraProperty(L"scope", L"one"), S_OK);
  EXPECT_EQ(filter->SetExtraProperty(L"scope", L"two"), S_OK);
  // Reset with all groups leaves the extra properties alone, as they belong to no group;
  // ClearExtraProperties is what removes them.
  filter->Reset(KDA_FILTER_ALL);
  const wchar_t* value = nullptr;
  ASSERT_EQ(filter->GetExtraProperty(L"scope", &value), S_OK);
  EXPECT_STREQ(value, L"two");
  EXPECT_EQ(filter->GetExtraProperty(L"Scope", &value),
            S_FALSE);  // names compare exactly
  FilterPtr copy = NewFilter();
  filter->CopyTo(KDA_FILTER_ALL, copy.get());
  EXPECT_EQ(copy->GetExtraProperty(L"scope", &value), S_FALSE);  // not copied
  filter->ClearExtraProperties();
  EXPECT_EQ(filter->GetExtraProperty(L"scope", &value), S_FALSE);
}

class FilterStdOnContext : public StartedMedia {};

TEST_F(FilterStdOnContext, FilterHoldsOneReferenceOnItsContext) {
  // A plain pointer is used so that the test itself decides when the filter is released.
  IKdaFilter* filter = KdaCreateFilter(context_);
  // KdaContextAddRef returns the new count, so adding a reference and giving it back reads the
  // count. The 3 is made up of the fixture's reference, the filter's and the one just added.
  EXPECT_EQ(KdaContextAddRef(context_), 3u);
  KdaContextRelease(context_);
  // Attaching null makes the filter let go of its context, and the count read next falls to 2.
  EXPECT_EQ(filter->AttachContext(nullptr), S_OK);
  EXPECT_EQ(KdaContextAddRef(context_), 2u);
  KdaContextRelease(context_);
  filter->AttachContext(context_);
  // The context was attached again just before, so this checks that destroying the filter gives
  // back that reference as well.
  filter->Release();
  EXPECT_EQ(KdaContextAddRef(context_), 2u);
  KdaContextRelease(context_);
}

TEST(FilterStd, DatabaseLiteralsOfDatesAndPatterns) {
  // The third field is the day of the week, which SystemTimeToFileTime ignores, so 0 does no harm.
  // The date is a leap day.
  SYSTEMTIME parts{2024, 2, 0, 29, 13, 5, 9, 0};
  FILETIME time{};
  ASSERT_TRUE(SystemTimeToFileTime(&parts, &time));
  wchar_t buffer[32];
  // The result counts characters without the terminator: 10 for the date, 1 space, 8 for the time
  // and 2 for the # signs make 21.
  EXPECT_EQ(KdaFilterFormatDateLiteral(buffer, 32, &time), 21);
  EXPECT_STREQ(buffer, L"#2024-02-29 13:05:09#");
  // A short buffer cuts the text and still ends it with a null: room for 6 leaves 5 characters.
  // The result is then the length written, not the length needed.
  EXPECT_EQ(KdaFilterFormatDateLiteral(buffer, 6, &time), 5);
  EXPECT_STREQ(buffer, L"#2024");
  // With the top bit set, this value is beyond what can be converted to a calendar date, so
  // nothing is formatted and 0 comes back.
  const FILETIME bad{0xFFFFFFFF, 0xFFFFFFFF};
  EXPECT_EQ(KdaFilterFormatDateLiteral(buffer, 32, &bad), 0);
  EXPECT_EQ(KdaFilterFormatDateLiteral(nullptr, 32, &time), 0);

  // An array and not a pointer to a literal, because the conversion writes into the text. Each
  // wildcard is replaced by one character, so the length stays the same.
  wchar_t pattern[] = L"IMG_?1*.jpg";
  EXPECT_EQ(KdaFilterWildcardsToLike(pattern), 1);
  EXPECT_STREQ(pattern, L"IMG__1%.jpg");
  // The result tells whether anything was replaced. The second call finds no * or ? left and
  // answers 0.
  EXPECT_EQ(KdaFilterWildcardsToLike(pattern), 0);
}

}  // namespace
