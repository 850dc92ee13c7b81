// SPDX-License-Identifier: GPL-3.0-or-later
// The standard filter readied and matching items: each condition group against items whose
// names and metadata the test sets, real files for the kinds, sizes and dates, and keyword
// conditions expanded through a keywords file.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kba/folder_filter.h"
#include "kba/folder_items.h"
#include "kba/media/tests/template_item.h"
#include "platform/com/unknown.h"
#include "tests/support/started_media.h"
#include "tests/support/test_support.h"

namespace {

// Conditions are set on a filter made on the fixture's media context, and MatchItem is asked for a
// verdict: S_OK when the item passes, S_FALSE when it is rejected, an error code when the request
// cannot be answered. Verdict supplies a test item whose fields a lambda fills in. Keyword lists
// and a similarity reference take effect only after Prepare, so those tests call it between the
// setters and the match. The category, real-file and similarity tests first write their input to a
// temporary folder. FilterPtr gives back the filter's reference through Releaser when it goes out
// of scope.
struct Releaser {
  void operator()(IUnknown* object) const { object->Release(); }
};
using FilterPtr = std::unique_ptr<IKdaFilter, Releaser>;

// A GPS coordinate of decimal degrees, as whole degrees, minutes and seconds in thousandths.
GPSCoordinate Coordinate(double degrees, char reference) {
  // The sign is not handled here: degrees must be zero or more, since a negative whole part has no
  // valid cast to uint32_t. South and west are told by the reference letter instead.
  const double whole = std::floor(degrees);
  const double minutes = (degrees - whole) * 60;
  const double seconds = (minutes - std::floor(minutes)) * 60;
  // Seconds are rounded to thousandths but minutes are cut, so 60 full seconds can appear. 50.05
  // is stored slightly below its decimal value, giving 2.99999 minutes, and comes out as 50
  // degrees, 2 minutes, 60000/1000 seconds. The sum is still right, so a reader of the fractions
  // must add the parts and not expect seconds below 60.
  return GPSCoordinate{static_cast<uint32_t>(whole), 1, static_cast<uint32_t>(std::floor(minutes)), 1,
                       static_cast<uint32_t>(std::lround(seconds * 1000)), 1000, static_cast<uint32_t>(reference)};
}

// Filters made here share the fixture's context_, which MatchItem and Prepare both need. The
// default mask of Verdict has all bits set, so a test that names no mask has its conditions tested
// in full.
class FilterMatch : public StartedMedia {
 protected:
  FilterPtr NewFilter() { return FilterPtr(KdaCreateFilter(context_)); }
  // The verdict for an item built by `make` from a fresh test item.
  HRESULT Verdict(IKdaFilter* filter, const std::function<void(TestTemplateItem&)>& make, uint32_t mask = ~0u) {
    TestTemplateItem item;  // on the stack: its own reference is never released
    make(item);
    return filter->MatchItem(mask, &item);
  }
};

TEST_F(FilterMatch, NewFilterPassesEveryItemAndOnlyTwoMasksAreServed) {
  FilterPtr filter = NewFilter();
  EXPECT_EQ(Verdict(filter.get(), [](auto&) {}), S_OK);
  EXPECT_EQ(Verdict(filter.get(), [](auto& i) { i.kind = KDA_KIND_FOLDER; }), S_OK);
  // An unserved mask is an error and not a rejection, even for a filter without conditions that
  // passes the same item under the full mask.
  EXPECT_EQ(Verdict(filter.get(), [](auto&) {}, 0x0008), E_NOTIMPL);
  // A null item is answered as not matching, without an error.
  EXPECT_EQ(filter->MatchItem(~0u, nullptr), S_FALSE);
  // Without a context the filter can be created and given conditions, but neither matching nor
  // preparation works.
  FilterPtr loose(KdaCreateFilter(nullptr));
  EXPECT_EQ(Verdict(loose.get(), [](auto&) {}), E_UNEXPECTED);
  EXPECT_EQ(loose->Prepare(), E_UNEXPECTED);
}

// Each case sets one condition and asks for the verdict of items described by their setup.
TEST_F(FilterMatch, EachGroupAcceptsAndRejectsItsItems) {
  // Only the high half of the time is set. One step of it is 2^32 units of 100 ns, about 429
  // seconds, so at(100) and at(101) lie some seven minutes apart.
  const auto at = [](uint32_t high) { return FILETIME{0, high}; };
  struct Case {
    const char* what;
    std::function<void(IKdaFilter*)> condition;
    std::function<void(TestTemplateItem&)> item;
    HRESULT expected;
  };
  // The returned lambda captures just the pointer, which is sound because the names passed in are
  // string literals that live as long as the program.
  const auto name = [](const wchar_t* n) { return [n](TestTemplateItem& i) { i.target = std::wstring(L"/p/") + n; }; };
  const auto extensions = [](const wchar_t* list) {
    return [list](IKdaFilter* f) {
      KdaExtFilter* e = KdaFormatCreateExtFilterFrom(list);
      f->SetExtFilter(e);
      // The extension filter is deleted before the item is matched, so the cases hold only if the
      // filter under test does not go on using this object.
      KdaFormatDeleteExtFilter(e);
    };
  };
  const auto jpgPng = extensions(L"*.jpg;*.png;");
  const auto tarGz = extensions(L"*.tar.gz;*.TIF;");
  // The size cases with a high half set a limit of 2^32 + 1000 = 4294968296 bytes. An item of 5000
  // bytes is below it, so "at most" passes and "at least" rejects; if the high half were ignored,
  // both verdicts would turn round. The GPS cases use a centre at 50, 14 and a radius of 10:
  // 50.05, 14.05 lies under 7 km away and passes, while 50.2, 14 lies about 22 km away and fails.
  const Case cases[] = {
      {"raster kind accepts a jpeg", [](IKdaFilter* f) { f->SetImageTypeMask(0x04); }, name(L"a.jpg"), S_OK},
      {"raster kind rejects a text", [](IKdaFilter* f) { f->SetImageTypeMask(0x04); }, name(L"a.txt"), S_FALSE},
      {"other kind accepts a text", [](IKdaFilter* f) { f->SetImageTypeMask(0x02); }, name(L"a.txt"), S_OK},
      {"kinds without folders reject one", [](IKdaFilter* f) { f->SetImageTypeMask(0x3E); },
       [](auto& i) { i.kind = KDA_KIND_FOLDER; }, S_FALSE},
      {"extension in any case", jpgPng, name(L"a.JPG"), S_OK},
      {"another extension", jpgPng, name(L"a.jpeg"), S_FALSE},
      {"no extension", jpgPng, name(L"README"), S_FALSE},
      {"dot only in the folder name", jpgPng, name(L"x.jpg/README"), S_FALSE},
      {"last part of a double extension", tarGz, name(L"a.GZ"), S_OK},
      {"a capital list entry takes no file", tarGz, name(L"a.TIF"), S_FALSE},
      {"pattern by wildcard", [](IKdaFilter* f) { f->SetWildcards(L"*.jpg"); }, name(L"IMG_1.JPG"), S_OK},
      {"pattern by substring", [](IKdaFilter* f) { f->SetWildcards(L"holiday"); }, name(L"Holiday 2010.jpg"), S_OK},
      {"pattern missing", [](IKdaFilter* f) { f->SetWildcards(L"holiday"); }, name(L"work.jpg"), S_FALSE},
      {"folder passes the later tests", [](IKdaFilter* f) { f->SetRating(4, 5); },
       [](auto& i) { i.kind = KDA_KIND_FOLDER; }, S_OK},
      {"date range end rejects newer", [&](IKdaFilter* f) { const FILETIME to = at(100); f->SetDateRange(1, nullptr, &to); },
       [&](auto& i) { i.modified = at(101); }, S_FALSE},
      {"date range end is inclusive", [&](IKdaFilter* f) { const FILETIME to = at(100); f->SetDateRange(1, nullptr, &to); },
       [&](auto& i) { i.modified = at(100); }, S_OK},
      {"item without a time passes", [&](IKdaFilter* f) { const FILETIME to = at(100); f->SetDateRange(1, nullptr, &to); },
       [](auto&) {}, S_OK},
      {"created mode takes the item's date", [&](IKdaFilter* f) { const FILETIME from = at(50); f->SetDateRange(2, &from, nullptr); },
       [&](auto& i) { i.date = at(40); i.modified = at(60); }, S_FALSE},
      {"at most with a high half", [](IKdaFilter* f) { f->SetFileSize(3, 1000, 1); }, [](auto& i) { i.size = 5000; }, S_OK},
      {"at least with a high half", [](IKdaFilter* f) { f->SetFileSize(2, 1000, 1); }, [](auto& i) { i.size = 5000; }, S_FALSE},
      {"at least", [](IKdaFilter* f) { f->SetFileSize(2, 1000, 0); }, [](auto& i) { i.size = 999; }, S_FALSE},
      {"name text ignoring case", [](IKdaFilter* f) { f->SetName(L"BEACH"); },
       [](auto& i) { i.texts[4] = L"On the beach"; }, S_OK},
      {"name text missing", [](IKdaFilter* f) { f->SetName(L"beach"); }, [](auto&) {}, S_FALSE},
      {"rating at most rejects unrated", [](IKdaFilter* f) { f->SetRating(3, 3); }, [](auto&) {}, S_FALSE},
      {"rating at most", [](IKdaFilter* f) { f->SetRating(3, 3); }, [](auto& i) { i.rating = 2; }, S_OK},
      {"rating at least 0 passes all", [](IKdaFilter* f) { f->SetRating(2, 0); }, [](auto&) {}, S_OK},
      {"rating equal", [](IKdaFilter* f) { f->SetRating(4, 3); }, [](auto& i) { i.rating = 4; }, S_FALSE},
      {"empty label passes unlabelled items",
       [](IKdaFilter* f) { const wchar_t* l[] = {L""}; f->SetColorLabels(l, 1); }, [](auto&) {}, S_OK},
      {"label ignoring case", [](IKdaFilter* f) { const wchar_t* l[] = {L"Red", L"Green"}; f->SetColorLabels(l, 2); },
       [](auto& i) { i.texts[107] = L"green"; }, S_OK},
      {"other label", [](IKdaFilter* f) { const wchar_t* l[] = {L"Red"}; f->SetColorLabels(l, 1); },
       [](auto& i) { i.texts[107] = L"Blue"; }, S_FALSE},
      {"value at least", [](IKdaFilter* f) {
         // The braces zero the whole record, so the fields not named next hold zero and not stack
         // garbage.
         InfoItemDetails r{};
         r.id = 99; r.type = kInfoTypeInteger; r.flags = kInfoFlagPresent; r.value.integer = 1000;
         const int32_t mode = 5;
         // The record and the mode are locals of this lambda and are gone by the time the item is
         // matched, so the filter cannot rely on their addresses.
         f->SetInfoValueConditions(&r, &mode, 1);
       }, [](auto& i) { i.integers[99] = 1000; }, S_OK},
      {"value greater", [](IKdaFilter* f) {
         InfoItemDetails r{};
         r.id = 99; r.type = kInfoTypeInteger; r.flags = kInfoFlagPresent; r.value.integer = 1000;
         // The record and the item value are those of the case before; only the mode differs. 1000
         // against 1000 passes under mode 5 and fails under mode 1, which pins down how equality
         // is treated.
         const int32_t mode = 1;
         f->SetInfoValueConditions(&r, &mode, 1);
       }, [](auto& i) { i.integers[99] = 1000; }, S_FALSE},
      {"buffered value", [](IKdaFilter* f) {
         InfoItemDetails r{};
         // The type and flags stay zero, while the item holds a text under this id. The expected
         // verdict is an error, so a caller must not read any result other than S_OK as a plain
         // rejection.
         r.id = 4;
         const int32_t mode = 4;
         f->SetInfoValueConditions(&r, &mode, 1);
       }, [](auto& i) { i.texts[4] = L"x"; }, E_UNEXPECTED},
      {"text condition mode 5 never holds", [](IKdaFilter* f) {
         // The item's text equals the condition's text exactly and is still rejected, so the
         // verdict comes from the mode and not from the texts.
         const KdaInfoTextCondition c{4, 5, L"x"};
         f->SetInfoTextConditions(&c, 1, 1);
       }, [](auto& i) { i.texts[4] = L"x"; }, S_FALSE},
      {"text conditions, any suffices", [](IKdaFilter* f) {
         // The first condition fails, as the item has no text under id 4. The second holds because
         // in mode 3 the text must lack "Smith", and "Jan Novak" does. The last argument, 2, lets
         // one holding condition be enough.
         const KdaInfoTextCondition c[] = {{4, 4, L"nothing"}, {5, 3, L"Smith"}};
         f->SetInfoTextConditions(c, 2, 2);
       }, [](auto& i) { i.texts[5] = L"Jan Novak"; }, S_OK},
      {"text condition on a formatted number", [](IKdaFilter* f) {
         // The item holds the integer 1024, which is turned into text before the test. "102" is
         // found inside it, so mode 4 looks for a part and does not ask for the whole text to be
         // equal.
         const KdaInfoTextCondition c{99, 4, L"102"};
         f->SetInfoTextConditions(&c, 1, 1);
       }, [](auto& i) { i.integers[99] = 1024; }, S_OK},
      {"gps circle near", [](IKdaFilter* f) { f->SetGpsArea(50, 14, 10); },
       [](auto& i) { i.positions[83] = Coordinate(50.05, 'N'); i.positions[82] = Coordinate(14.05, 'E'); }, S_OK},
      {"gps circle far", [](IKdaFilter* f) { f->SetGpsArea(50, 14, 10); },
       [](auto& i) { i.positions[83] = Coordinate(50.2, 'N'); i.positions[82] = Coordinate(14, 'E'); }, S_FALSE},
      {"gps other hemisphere", [](IKdaFilter* f) { f->SetGpsArea(50, 14, 10); },
       [](auto& i) { i.positions[83] = Coordinate(50, 'S'); i.positions[82] = Coordinate(14, 'E'); }, S_FALSE},
      {"gps without a position", [](IKdaFilter* f) { f->SetGpsArea(50, 14, 10); }, [](auto&) {}, S_FALSE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new filter for each case keeps one case's condition from deciding the next. Prepare is not
    // called: the conditions in this table work straight from their setters.
    FilterPtr filter = NewFilter();
    c.condition(filter.get());
    EXPECT_EQ(Verdict(filter.get(), c.item), c.expected);
  }
}

// Four of the five conditions set here would reject the rated item: it is a text file, its name
// does not fit the pattern, it has no name text and its size is far below 2^30 bytes. A pass under
// 0xFC02 therefore shows that those four were skipped.
TEST_F(FilterMatch, MaskFC02LeavesTheCheapGroupsUntested) {
  FilterPtr filter = NewFilter();
  filter->SetImageTypeMask(0x04);
  filter->SetWildcards(L"nothing");
  filter->SetFileSize(2, 1u << 30, 0);
  filter->SetName(L"nothing");
  filter->SetRating(2, 3);
  const auto rated = [](TestTemplateItem& i) { i.target = L"/p/a.txt"; i.rating = 4; };
  EXPECT_EQ(Verdict(filter.get(), rated, 0xFC02), S_OK);
  // The rating is still tested under this mask: 1 is below the minimum of 3. Without this check, a
  // mask that skipped everything would pass the test too.
  EXPECT_EQ(Verdict(filter.get(), [](auto& i) { i.rating = 1; }, 0xFC02), S_FALSE);
  // The same item as in the first check fails once the full mask brings the skipped groups back.
  EXPECT_EQ(Verdict(filter.get(), rated), S_FALSE);
}

TEST_F(FilterMatch, KeywordModesOverTheEnteredList) {
  struct Case {
    int32_t mode;
    const wchar_t* itemKeywords;  // null: the item has no keyword value
    HRESULT expected;
  };
  // Mode 1 wants both entries met, so "sea" alone fails because nothing fits "s?y". Mode 2 wants
  // one, and "SKY" fits the wildcard in another case. Mode 3 wants none. Mode 4 passes an item
  // without a keyword value but rejects one whose value is an empty list, so the two must be kept
  // apart. Mode 7 is not refused until an item is matched.
  const Case cases[] = {
      {1, L"sea\0sky\0", S_OK},    {1, L"sea\0", S_FALSE},   {2, L"SKY\0", S_OK},        {2, L"land\0", S_FALSE},
      {2, nullptr, S_FALSE},       {3, L"land\0", S_OK},     {3, L"sea\0", S_FALSE},     {3, nullptr, S_OK},
      {4, L"\0", S_FALSE},         {4, nullptr, S_OK},       {1, L"seaside\0", S_FALSE}, {7, L"sea\0", E_INVALIDARG},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode);
    FilterPtr filter = NewFilter();
    filter->SetKeywordMode(c.mode);
    // The list is a run of null-terminated entries closed by an empty one. The closing null is the
    // literal's own terminator, so the null written after the last entry must stay.
    filter->SetKeywords(L"sea\0s?y\0");
    // Before preparation the condition list is empty: modes 1 to 3 pass everything.
    if (c.mode <= 3) {
      // The item has no keywords, which modes 1 and 2 would reject after preparation. Passing it
      // here shows that keywords set but not prepared have no effect yet.
      EXPECT_EQ(Verdict(filter.get(), [](auto&) {}), S_OK);
    }
    EXPECT_EQ(filter->Prepare(), S_OK);
    EXPECT_EQ(Verdict(filter.get(),
                      [&c](TestTemplateItem& i) {
                        // Leaving early keeps the item without any text under id 9, which differs
                        // from giving it an empty list.
                        if (!c.itemKeywords) return;
                        std::wstring list;
                        // Each step moves past an entry and its null, and push_back puts back the
                        // null that append leaves out.
                        for (const wchar_t* p = c.itemKeywords; *p; p += std::wcslen(p) + 1) list.append(p).push_back(0);
                        // One more null closes the list, so "sea" and "sky" become 4 + 4 + 1 = 9
                        // characters. An empty list becomes a single null, a value that is present
                        // but has no entries.
                        i.texts[9] = list + std::wstring(1, L'\0');
                      }),
              c.expected);
  }
}

TEST_F(FilterMatch, CategoryConditionsExpandThroughTheKeywordsFile) {
  const auto folder = kelvo::test::MakeTempDir("storage");
  kelvo::test::WriteFileBytes(folder / "keywords.xml",
                              "<keywords version=\"2.0\"><hierarchy>"
                              "<keyword name=\"Places\" category=\"yes\"><keyword name=\"Europe\" category=\"yes\">"
                              "<keyword name=\"Prague\" category=\"no\"/></keyword></keyword>"
                              "<keyword name=\"sea\" category=\"no\"/>"
                              "</hierarchy></keywords>");
  // The context is given the folder, not the file. It has to be set before Prepare, which is where
  // category names are looked up.
  KdaContextSetKeywordStorage(context_, folder.wstring().c_str());
  FilterPtr filter = NewFilter();
  filter->SetKeywordMode(1);
  // Both words name the category "Places" in a case other than the file's, and the repetition must
  // do no harm.
  filter->SetKeywordsText(L"places PLACES");
  ASSERT_EQ(filter->Prepare(), S_OK);
  int32_t mode = 0;
  filter->GetKeywords(&mode, nullptr);
  EXPECT_EQ(mode, 2);  // all of a category became any of its keywords
  // "Prague" lies two levels below "Places", so the expansion goes down through the inner category
  // "Europe". The explicit length, 6 + 2 = 8, keeps both nulls in the string; without it the text
  // would end at the first one.
  EXPECT_EQ(Verdict(filter.get(), [](auto& i) { i.texts[9] = std::wstring(L"Prague\0\0", 8); }), S_OK);
  EXPECT_EQ(Verdict(filter.get(), [](auto& i) { i.texts[9] = std::wstring(L"sea\0\0", 5); }), S_FALSE);

  FilterPtr plain = NewFilter();
  plain->SetKeywordMode(1);
  plain->SetKeywordsText(L"sea Prague");
  ASSERT_EQ(plain->Prepare(), S_OK);
  plain->GetKeywords(&mode, nullptr);
  EXPECT_EQ(mode, 1);  // no category named: the mode stays
  // The item has "Prague" but not "sea". Mode 1 still asks for both; had the mode become 2, this
  // item would pass.
  EXPECT_EQ(Verdict(plain.get(), [](auto& i) { i.texts[9] = std::wstring(L"Prague\0\0", 8); }), S_FALSE);
  FilterPtr empty = NewFilter();
  // S_FALSE is a success code, so callers that test with SUCCEEDED see no failure here.
  EXPECT_EQ(empty->Prepare(), S_FALSE);  // nothing entered
}

TEST_F(FilterMatch, RealFilesByKindSizeAndDate) {
  const auto folder = kelvo::test::MakeTempDir("files");
  kelvo::test::WriteFileBytes(folder / "big.jpg", std::string(5000, 'x'));
  kelvo::test::WriteFileBytes(folder / "small.txt", "tiny");
  // A folder with a picture's extension checks that the kind is taken from the file system and not
  // from the name.
  std::filesystem::create_directory(folder / "sub.jpg");
  FilterPtr filter = NewFilter();
  filter->SetImageTypeMask(0x01 | 0x04);
  // The folder passes although a minimum size is set, because folders skip the tests that follow
  // the kind. big.jpg has 5000 bytes and meets the limit; small.txt has 4 and is of the wrong kind
  // as well.
  filter->SetFileSize(2, 1000, 0);
  const std::pair<const char*, HRESULT> expected[] = {{"big.jpg", S_OK}, {"small.txt", S_FALSE}, {"sub.jpg", S_OK}};
  for (const auto& [file, verdict] : expected) {
    SCOPED_TRACE(file);
    kp::ComPtr<IKluPath> path;
    ASSERT_EQ(KluCreateShellPathFromPath((folder / file).wstring().c_str(), path.Put()), S_OK);
    kp::ComPtr<IKdaItem> item;
    // The item is built from a path on disk, so its kind and size come from the file itself and
    // not from fields set by the test.
    ASSERT_EQ(path->CreateItem(context_, item.Put(), 5, nullptr), S_OK);
    EXPECT_EQ(filter->MatchItem(~0u, item.Get()), verdict);
  }
}

// Similar photos by their colours: the reference and a slightly brightened copy (about 0.4
// alike by the quadrant colour histograms) pass, a photo of other colours does not; a
// reference without a preview fails the preparation.
TEST_F(FilterMatch, SimilarityComparesPreviewsWithTheReference) {
  const auto folder = kelvo::test::MakeTempDir("similar");
  const std::pair<const char*, std::vector<std::string>> photos[] = {
      {"sunset.jpg", {"-size", "160x120", "gradient:orange-red"}},
      {"sunset2.jpg", {"-size", "160x120", "gradient:orange-red", "-modulate", "103"}},
      {"sea.jpg", {"-size", "160x120", "gradient:skyblue-navy"}},
  };
  for (const auto& [name, arguments] : photos) {
    std::vector<std::string> command = arguments;
    command.push_back((folder / name).string());
    // The pictures are drawn by ImageMagick, which must be installed at this path. A failed run
    // ends the test at once, since later verdicts would mean nothing without the files.
    ASSERT_EQ(kelvo::test::RunProgram("/usr/bin/convert", command).exit_code, 0) << name;
  }
  FilterPtr filter = NewFilter();
  filter->SetSimilarity((folder / "missing.jpg").wstring().c_str(), 0.8f);
  // The setter takes a path to a missing file without complaint; the failure shows up in Prepare,
  // where the reference is loaded.
  EXPECT_EQ(filter->Prepare(), E_FAIL);
  // The threshold is the lowest likeness that passes. The brightened copy, at about 0.4, passes
  // with 0.3 and would be rejected with the 0.8 used above.
  filter->SetSimilarity((folder / "sunset.jpg").wstring().c_str(), 0.3f);
  // S_FALSE speaks of the keywords alone. The reference was loaded, or the result would be E_FAIL
  // as before.
  ASSERT_EQ(filter->Prepare(), S_FALSE);  // no keywords entered
  // gone.jpg is never written. An item whose picture cannot be had is rejected, while a reference
  // in the same state is an error.
  const std::pair<const char*, HRESULT> expected[] = {
      {"sunset.jpg", S_OK}, {"sunset2.jpg", S_OK}, {"sea.jpg", S_FALSE}, {"gone.jpg", S_FALSE}};
  for (const auto& [name, verdict] : expected) {
    SCOPED_TRACE(name);
    // The lambda below captures this string by reference, so it needs a name and must outlive the
    // call to Verdict.
    const std::wstring target = (folder / name).wstring();
    EXPECT_EQ(Verdict(filter.get(), [&target](auto& i) { i.target = target; }), verdict);
  }
  // A new reference path drops the prepared image: every item passes until Prepare runs.
  filter->SetSimilarity((folder / "sea.jpg").wstring().c_str(), 0.8f);
  // These two pictures were found less than 0.3 alike above, so a pass with the threshold at 0.8
  // shows that no comparison took place.
  EXPECT_EQ(Verdict(filter.get(), [&](auto& i) { i.target = (folder / "sunset.jpg").wstring(); }), S_OK);
}

}  // namespace
