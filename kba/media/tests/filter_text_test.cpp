// SPDX-License-Identifier: GPL-3.0-or-later
// The standard filter's stored text: what the writer puts into the document (read back
// with xmllint), what the reader takes from hand-written documents, and the stream form.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <cwchar>
#include <memory>
#include <string>
#include <vector>

#include "kba/folder_filter.h"
#include "platform/com/stream.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

// Hands an owned COM object back with Release instead of delete, because its lifetime is a
// reference count. A unique_ptr skips its deleter when it holds null, so no null test is needed
// here.
struct Releaser {
  void operator()(IUnknown* object) const { object->Release(); }
};
using FilterPtr = std::unique_ptr<IKdaFilter, Releaser>;
using StreamPtr = std::unique_ptr<IStream, Releaser>;

FilterPtr NewFilter() { return FilterPtr(KdaCreateFilter(nullptr)); }

// The stream form of a document: a 32-bit little-endian byte count and the UTF-8 text.
StreamPtr StreamOf(const std::string& text) {
  // The four zero bytes hold the place of the count, which the loop fills from the lowest byte up,
  // whatever the byte order of the host. A text of 0x1234 bytes starts with 34 12 00 00. The count
  // leaves out its own four bytes.
  std::string bytes(4, '\0');
  const uint32_t size = static_cast<uint32_t>(text.size());
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>(size >> (8 * i));
  bytes += text;
  // The stream has to own a copy of the bytes, since the local string ends with this call.
  return StreamPtr(SHCreateMemStream(reinterpret_cast<const BYTE*>(bytes.data()), static_cast<UINT>(bytes.size())));
}

// Saves the filter and returns every byte written.
std::string Saved(IKdaFilter* filter) {
  StreamPtr stream(SHCreateMemStream(nullptr, 0));
  // EXPECT and not ASSERT: the fatal form returns without a value and can't be used in a function
  // that returns a string. After a failed Save the caller still gets whatever was written.
  EXPECT_EQ(filter->Save(stream.get(), TRUE), S_OK);
  // Writing leaves the position behind the last byte, so without this rewind the read would return
  // nothing.
  stream->Seek(LARGE_INTEGER{}, STREAM_SEEK_SET, nullptr);
  // The buffer bounds what can be read back: a stored form longer than 65536 bytes would come back
  // cut. The resize below trims it to the count really read.
  std::string bytes(1 << 16, '\0');
  ULONG read = 0;
  stream->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &read);
  bytes.resize(read);
  return bytes;
}

HRESULT LoadText(IKdaFilter* filter, const std::string& document) {
  // The temporary stream lives until the end of the full expression, so it outlasts the Load call
  // and is released right after it.
  return filter->Load(StreamOf(document).get());
}

// Wraps test text in a root with the version the reader accepts. Both arguments go in as they are,
// so callers quote attribute values and escape markup themselves.
std::string Root(const std::string& attributes, const std::string& children = "") {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<KluSearchCondition version=\"1.0\" " + attributes + ">" +
         children + "</KluSearchCondition>";
}

std::vector<std::wstring> ListEntries(const wchar_t* list) {
  std::vector<std::wstring> entries;
  // Walks strings laid end to end, where an empty string closes the list. For "a", "b" the pointer
  // moves by 2 twice and then stands on the closing null. A null pointer and an empty list both
  // give no entries.
  for (const wchar_t* p = list; p && *p; p += std::wcslen(p) + 1) entries.emplace_back(p);
  return entries;
}

// A filter with a condition in every group the text holds, and two extra properties.
FilterPtr FullFilter() {
  FilterPtr filter = NewFilter();
  filter->SetImageTypeMask(0x05);
  KdaExtFilter* extensions = KdaFormatCreateExtFilterFrom(L"*.jpg;*.png;");
  filter->SetExtFilter(extensions);
  // The extension object is deleted before the filter is saved, yet "*.jpg;*.png;" is expected in
  // the text, so the filter may not depend on the caller's object after the setter returns.
  KdaFormatDeleteExtFilter(extensions);
  filter->SetWildcards(L"IMG_*");
  // The modes set in this function are numbers, while the document stores words: here 2 is written
  // as "atleast", the date mode 1 below as "modified", the keyword mode 2 as "matchany" and the
  // rating mode 3 as "atmost".
  filter->SetFileSize(2, 4096, 0);
  const FILETIME from{0xE719C000, 0x01D09BFD};  // 2015-06-01 00:00:00 UTC
  const FILETIME to{0xB9A50000, 0x01D0A4A2};    // 2015-06-12 00:00:00 UTC
  filter->SetDateRange(1, &from, &to);
  filter->SetName(L"Beach & \"sun\"");
  filter->SetAuthor(L"Jan <Novák>");
  filter->SetDescription(L"evening");
  filter->SetKeywordMode(2);
  // The quotes keep "red sky" together as one keyword. They are not stored: the text reads
  // "sea;red sky;", with a separator after the last entry too.
  filter->SetKeywordsText(L"sea \"red sky\"");
  filter->SetRating(3, 4);
  InfoItemDetails records[2]{};
  records[0].id = 99;
  records[0].type = 2;
  records[0].value.integer = 1024;
  records[1].id = 12;
  records[1].type = 6;
  // The halves join to 0x80000000FFFFFFFF. Read as signed that is -9223372036854775808 +
  // 4294967295 = -9223372032559808513, the number expected in the document. It shows that a time
  // value is written as one signed 64-bit integer.
  records[1].value.time = FILETIME{0xFFFFFFFF, 0x80000000};  // a negative 64-bit value
  // Runs parallel to the records: modes[0] belongs to records[0] and is written as "atleast". Both
  // arrays need as many entries as the count passed below.
  const int32_t modes[] = {5, 2};
  filter->SetInfoValueConditions(records, modes, 2);
  filter->SetSimilarity(L"/photos/ref.jpg", 0.75f);
  filter->SetGpsArea(50.5, 14.25, 10);
  const KdaInfoTextCondition texts[] = {{5, 4, L"Petr"}, {6, 3, L"draft"}};
  filter->SetInfoTextConditions(texts, 2, 2);
  // The second label is empty on purpose. It still counts as a condition, so the document must
  // hold two colorlabel elements.
  const wchar_t* labels[] = {L"Red", L""};
  filter->SetColorLabels(labels, 2);
  filter->SetExtraProperty(L"scope", L"all drives");
  filter->SetExtraProperty(L"owner", L"me");
  return filter;
}

TEST(FilterText, WritesEveryGroupInTheDocumentAndReadsItBack) {
  FilterPtr filter = FullFilter();
  const std::string bytes = Saved(filter.get());
  // Fatal, because the loop below indexes the first four bytes and substr(4) needs at least that
  // many.
  ASSERT_GT(bytes.size(), 4u);
  uint32_t count = 0;
  // The cast through unsigned char stops sign extension. Where char is signed, a byte of 0x90
  // would otherwise widen to 0xFFFFFF90 and spoil the higher bytes of the count.
  for (int i = 0; i < 4; ++i) count |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])) << (8 * i);
  EXPECT_EQ(count, bytes.size() - 4);
  ULARGE_INTEGER size{};
  EXPECT_EQ(filter->GetSizeMax(&size), S_OK);
  // The announced size takes in the four count bytes, so a caller can reserve exactly that much
  // for Save.
  EXPECT_EQ(size.QuadPart, bytes.size());

  const auto path = kelvo::test::MakeTempDir() / "condition.xml";
  kelvo::test::WriteFileBytes(path, bytes.substr(4));
  // Checks that the text is well-formed before anything is queried. If it is not, the test ends
  // here instead of failing once per query.
  ASSERT_EQ(kelvo::test::RunProgram("/usr/bin/xmllint", {"--noout", path.string()}).exit_code, 0);
  // The expected values are what an XML parser returns after resolving entities, so the name shows
  // a bare ampersand and quotes. The last two queries fix the order of the children: value
  // conditions come first and extra properties last.
  const std::pair<const char*, const char*> queries[] = {
      {"string(/KluSearchCondition/@version)", "1.0"},
      {"string(/KluSearchCondition/@legacy-flags)", "5"},
      {"string(/KluSearchCondition/@legacy-extensions)", "*.jpg;*.png;"},
      {"string(/KluSearchCondition/@wildcards)", "IMG_*"},
      {"string(/KluSearchCondition/@filesize-mode)", "atleast"},
      {"string(/KluSearchCondition/@filesize)", "4096"},
      {"string(/KluSearchCondition/@datetime-mode)", "modified"},
      {"string(/KluSearchCondition/@datetime-from)", "2015-06-01T00:00:00"},
      {"string(/KluSearchCondition/@datetime-to)", "2015-06-12T00:00:00"},
      {"string(/KluSearchCondition/@name)", "Beach & \"sun\""},
      {"string(/KluSearchCondition/@author)", "Jan <Nov\xc3\xa1k>"},
      {"string(/KluSearchCondition/@keywords-mode)", "matchany"},
      {"string(/KluSearchCondition/@keywords)", "sea;red sky;"},
      {"string(/KluSearchCondition/@imagerating-mode)", "atmost"},
      {"string(/KluSearchCondition/@imagerating)", "4"},
      {"string(/KluSearchCondition/@imagesimilarity-threshold)", "0.750000"},
      {"string(/KluSearchCondition/@gps-latitude)", "numeric:50.500000000000000"},
      {"string(/KluSearchCondition/@gps-distance)", "numeric:10.000000000000000"},
      {"string(/KluSearchCondition/@iit-mode)", "2"},
      {"string(/KluSearchCondition/iid-condition[1]/@mode)", "atleast"},
      {"string(/KluSearchCondition/iid-condition[1]/@data)", "numeric-i64:1024"},
      {"string(/KluSearchCondition/iid-condition[2]/@data)", "numeric-i64:-9223372032559808513"},
      {"string(/KluSearchCondition/iit-condition[2]/@mode)", "nonequal"},
      {"count(/KluSearchCondition/colorlabel)", "2"},
      {"string(/KluSearchCondition/extra-property[2]/@name)", "owner"},
      {"name(/KluSearchCondition/*[1])", "iid-condition"},
      {"name(/KluSearchCondition/*[last()])", "extra-property"},
  };
  for (const auto& [query, expected] : queries) {
    SCOPED_TRACE(query);
    const auto run = kelvo::test::RunProgram("/usr/bin/xmllint", {"--xpath", query, path.string()});
    // xmllint ends its result with a line feed, which is added to the expected value. The tool's
    // error text goes into the failure message.
    EXPECT_EQ(run.out, std::string(expected) + "\n") << run.err;
  }

  FilterPtr copy = NewFilter();
  // A condition set beforehand shows that Load replaces the old state instead of merging into it.
  // Comparing the saved bytes then covers the groups that have no getter check here.
  copy->SetName(L"to be replaced");
  ASSERT_EQ(copy->Load(StreamOf(bytes.substr(4)).get()), S_OK);
  EXPECT_EQ(Saved(copy.get()), bytes);  // every group and property came back
  wchar_t* name = nullptr;
  copy->GetName(&name);
  EXPECT_STREQ(name, L"Beach & \"sun\"");
}

TEST(FilterText, EmptyFilterWritesOnlyTheRoot) {
  FilterPtr filter = NewFilter();
  const std::string text = Saved(filter.get()).substr(4);
  const auto path = kelvo::test::MakeTempDir() / "empty.xml";
  kelvo::test::WriteFileBytes(path, text);
  const auto run = kelvo::test::RunProgram(
      "/usr/bin/xmllint", {"--xpath", "concat(count(//@*), ' ', count(//*), ' ', /*/@version)", path.string()});
  // The three parts are the number of attributes, the number of elements and the version: one root
  // carrying its version and nothing else.
  EXPECT_EQ(run.out, "1 1 1.0\n");
  FilterPtr copy = NewFilter();
  // Gives the copy a rating first, so that finding no conditions after Load proves they were
  // cleared and not merely absent from the start.
  copy->SetRating(2, 1);
  EXPECT_EQ(LoadText(copy.get(), text), S_OK);
  EXPECT_EQ(copy->HasConditions(KDA_FILTER_ALL), 0);
}

TEST(FilterText, DateRangeWithOnlyTheEndRoundTrips) {
  FilterPtr filter = NewFilter();
  const FILETIME to{0xB9A50000, 0x01D0A4A2};
  // Null leaves the start of the range open. The writer then omits datetime-from altogether, and
  // the reader gives the missing bound back as a zero time.
  filter->SetDateRange(2, nullptr, &to);
  const std::string text = Saved(filter.get()).substr(4);
  EXPECT_NE(text.find("datetime-mode=\"created\""), std::string::npos);
  EXPECT_NE(text.find("datetime-to=\"2015-06-12T00:00:00\""), std::string::npos);
  EXPECT_EQ(text.find("datetime-from"), std::string::npos);
  FilterPtr copy = NewFilter();
  ASSERT_EQ(LoadText(copy.get(), text), S_OK);
  int32_t mode = 0;
  // The start is filled with ones so that the zero checked below must come from GetDateRange. The
  // two halves joined by OR are zero just when both of them are.
  FILETIME from{1, 1}, end{};
  copy->GetDateRange(&mode, &from, &end);
  EXPECT_EQ(mode, 2);
  EXPECT_EQ(from.dwLowDateTime | from.dwHighDateTime, 0u);
  EXPECT_EQ(end.dwLowDateTime, to.dwLowDateTime);
  EXPECT_EQ(end.dwHighDateTime, to.dwHighDateTime);
}

TEST(FilterText, ComparisonModeOutOfRangeStopsTheWriter) {
  FilterPtr filter = NewFilter();
  InfoItemDetails record{};
  record.id = 4;
  const int32_t mode = 7;
  filter->SetInfoValueConditions(&record, &mode, 1);
  StreamPtr stream(SHCreateMemStream(nullptr, 0));
  // Mode 7 has no word in the document, so building the text fails. GetSizeMax reports the same
  // error, as the size can't be known without a text.
  EXPECT_EQ(filter->Save(stream.get(), FALSE), E_UNEXPECTED);
  ULARGE_INTEGER size{};
  EXPECT_EQ(filter->GetSizeMax(&size), E_UNEXPECTED);
  // This filter can't be written at all, yet a null stream is answered with E_INVALIDARG, so the
  // argument is checked before the text is built.
  EXPECT_EQ(filter->Save(nullptr, FALSE), E_INVALIDARG);
  EXPECT_EQ(filter->Load(nullptr), E_INVALIDARG);
}

TEST(FilterText, RejectedDocumentsLeaveTheFilterResetOrUnchanged) {
  struct Case {
    const char* what;
    std::string stream;  // the whole stream form
    bool unchanged;      // the filter keeps its name condition
  };
  // The first two rows leave the stream empty because their text comes from documents at the same
  // index; the order of both arrays must stay in step. The short stream announces 16 bytes and
  // holds 4. Its length is passed as 8, since the literal contains null characters.
  const Case cases[] = {
      {"another version", "", false},
      {"no root", "", false},
      {"short stream", std::string("\x10\0\0\0<a/>", 8), true},
      {"empty document", std::string(4, '\0'), true},
  };
  const std::string documents[] = {
      "<?xml version=\"1.0\"?><KluSearchCondition version=\"2.0\" name=\"x\"/>",
      "<?xml version=\"1.0\"?><Other version=\"1.0\" name=\"x\"/>",
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].what);
    FilterPtr filter = NewFilter();
    filter->SetName(L"kept");
    filter->SetExtraProperty(L"p", L"v");
    StreamPtr stream = i < std::size(documents) ? StreamOf(documents[i])
                                                : StreamPtr(SHCreateMemStream(
                                                      reinterpret_cast<const BYTE*>(cases[i].stream.data()),
                                                      static_cast<UINT>(cases[i].stream.size())));
    EXPECT_EQ(filter->Load(stream.get()), E_FAIL);
    // A stream whose text can't be read whole fails before the filter is touched. A text that is
    // read but has the wrong root or version fails after the reset, so the old name and the extra
    // property are gone.
    EXPECT_EQ(filter->HasConditions(KDA_FILTER_NAME), cases[i].unchanged ? 1 : 0);
    const wchar_t* value = nullptr;
    EXPECT_EQ(filter->GetExtraProperty(L"p", &value), cases[i].unchanged ? S_OK : S_FALSE);
  }
}

TEST(FilterText, ReaderAppliesOnlyGroupsWhoseValuesRead) {
  struct Case {
    const char* what;
    std::string document;
    std::function<void(IKdaFilter*)> check;
  };
  // Load returns S_OK for each of these documents: a group that can't be read is dropped or given
  // a default without failing the rest. Every row gets a fresh filter, and its check looks at the
  // one group concerned.
  const Case cases[] = {
      {"size mode without a size", Root("filesize-mode=\"atleast\""),
       [](IKdaFilter* f) { EXPECT_EQ(f->HasConditions(KDA_FILTER_FILE_SIZE), 0); }},
      {"unknown size word", Root("filesize-mode=\"about\" filesize=\"5\""),
       [](IKdaFilter* f) { EXPECT_EQ(f->HasConditions(KDA_FILTER_FILE_SIZE), 0); }},
      {"keywords with a final separator", Root("keywords-mode=\"matchall\" keywords=\"sea;red sky;\""),
       [](IKdaFilter* f) {
         int32_t mode = 0;
         wchar_t* list = nullptr;
         f->GetKeywords(&mode, &list);
         EXPECT_EQ(mode, 1);
         EXPECT_EQ(ListEntries(list), (std::vector<std::wstring>{L"sea", L"red sky"}));
       }},
      {"an empty keyword ends the list", Root("keywords-mode=\"matchany\" keywords=\"a;;b;\""),
       [](IKdaFilter* f) {
         wchar_t* list = nullptr;
         f->GetKeywords(nullptr, &list);
         // The getter's list is closed by an empty string, so the empty keyword between the two
         // separators ends it and "b" is not reached.
         EXPECT_EQ(ListEntries(list), (std::vector<std::wstring>{L"a"}));
       }},
      {"keywords without a final separator", Root("keywords-mode=\"matchnone\" keywords=\"a;b\""),
       [](IKdaFilter* f) {
         wchar_t* list = nullptr;
         f->GetKeywords(nullptr, &list);
         EXPECT_EQ(ListEntries(list), (std::vector<std::wstring>{L"a", L"b"}));
       }},
      {"value conditions", Root("", "<iid-condition mode=\"about\" id=\"91\" type=\"2\" data=\"numeric-i64:3\"/>"
                                    "<iid-condition mode=\"equal\" id=\"4\" data=\"numeric-i64:1\"/>"),
       [](IKdaFilter* f) {
         int count = 0;
         f->GetInfoValueConditionCount(&count);
         // Inside a lambda a fatal assertion leaves just that lambda. It keeps the record checks
         // below from running on an unexpected count, and the rows after this one still run.
         ASSERT_EQ(count, 1);  // the one without a type is skipped
         InfoItemDetails record{};
         int32_t mode = 0;
         f->GetInfoValueConditions(&record, &mode, 1);
         // Unlike an unknown word for the file size, which drops that group, an unknown word here
         // keeps the condition under mode 1.
         EXPECT_EQ(mode, 1);  // an unknown word reads as greater
         EXPECT_EQ(record.id, 91u);
         EXPECT_EQ(record.value.integer, 3);
       }},
      {"text condition without a group mode", Root("", "<!-- note --><iit-condition mode=\"equal\" id=\"5\" data=\"x\"/>"),
       [](IKdaFilter* f) {
         KdaInfoTextCondition record{};
         int32_t group = 0;
         EXPECT_EQ(f->GetInfoTextConditions(&record, 1, &group), S_OK);
         // Without iit-mode the group falls back to mode 1, while an explicit "0" in the next row
         // turns the group off. The XML comment before the element must be passed over.
         EXPECT_EQ(group, 1);
         EXPECT_EQ(record.mode, 4);
         EXPECT_STREQ(record.text, L"x");
       }},
      {"text group mode 0", Root("iit-mode=\"0\"", "<iit-condition mode=\"equal\" id=\"5\" data=\"x\"/>"),
       [](IKdaFilter* f) { EXPECT_EQ(f->HasConditions(KDA_FILTER_INFO_TEXTS), 0); }},
      {"eleven labels", Root("", [] {
         std::string labels;
         for (int i = 0; i < 11; ++i) labels += "<colorlabel text=\"L" + std::to_string(i) + "\"/>";
         return labels;
       }()),
       [](IKdaFilter* f) {
         const wchar_t* names[10] = {};
         // The count goes in as the room in the array. The document has labels L0 to L10, one more
         // than fits, and L9 in the last slot shows that the first ten come back in document
         // order.
         int count = 10;
         f->GetColorLabels(names, &count);
         EXPECT_STREQ(names[9], L"L9");
       }},
      {"similarity without a threshold", Root("imagesimilarity-path=\"/a.jpg\""),
       [](IKdaFilter* f) { EXPECT_EQ(f->HasConditions(KDA_FILTER_SIMILARITY), 0); }},
      {"gps without a longitude", Root("gps-distance=\"numeric:5\" gps-latitude=\"numeric:50\""),
       [](IKdaFilter* f) { EXPECT_EQ(f->HasConditions(KDA_FILTER_GPS), 0); }},
      {"an invalid date", Root("datetime-mode=\"modified\" datetime-from=\"2015-13-40T00:00:00\""),
       [](IKdaFilter* f) {
         int32_t mode = 0;
         FILETIME from{1, 1};
         f->GetDateRange(&mode, &from, nullptr);
         // Month 13 and day 40 make the date unreadable, yet the group stays on with its mode. The
         // bound alone becomes zero, as if it had not been given.
         EXPECT_EQ(mode, 1);
         EXPECT_EQ(from.dwLowDateTime | from.dwHighDateTime, 0u);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FilterPtr filter = NewFilter();
    ASSERT_EQ(LoadText(filter.get(), c.document), S_OK);
    c.check(filter.get());
  }
}

}  // namespace
