// SPDX-License-Identifier: GPL-3.0-or-later
// Text templates: the scanner, the options every keyword has, output modes, conditions,
// counters, search marks, included files and the item's keywords.
#include "kba/text_templates.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "kba/kim.h"
#include "kba/kim_codecs.h"
#include "kba/kim_formats.h"
#include "kba/kim_saving.h"
#include "kba/map_grid.h"
#include "kba/media/media_context.h"
#include "kba/media/pattern_library.h"
#include "kba/media/template_controls.h"
#include "kba/media/tests/template_item.h"
#include "kba/strings.h"
#include "platform/win/locale.h"
#include "platform/win/text.h"
#include "tests/support/started_library.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using Kda::ReplaceKeywordTable;

// Fills templates through the library and compares the results with expected texts, mostly as
// tables of input and output. A test describes its call in a Call, and Fill, FillAll and
// ExpectCases turn that into the raw arrays of pointers and capacities the library takes. Texts
// passed together in one FillAll share conditions and counters, while separate cases start afresh.
// The fixture supplies an item whose values tests change, and it clears the include cache around
// each test because that cache outlives a single call.
constexpr size_t kCapacity = 2048;

// The entry keeps the pointers it is given, so the strings must live until the templates have been
// filled.
ReplaceKeywordTable Entry(const wchar_t* keyword, const wchar_t* value, const wchar_t* prompt = nullptr) {
  ReplaceKeywordTable entry{};
  entry.keyword = keyword;
  entry.value = value;
  entry.prompt = prompt;
  return entry;
}

// The defaults describe a call with neither item nor table, so a test sets just the parts it is
// about.
struct Call {
  IKdaItem* item = nullptr;
  std::vector<ReplaceKeywordTable> table;
  int caseRule = 0;
  unsigned long flags = 0;
  const wchar_t* prologue = nullptr;
  size_t capacity = kCapacity;
};

std::vector<std::wstring> FillAll(const Call& call, const std::vector<std::wstring>& texts) {
  // Buffers start full of '#', so output that is missing or lacks its terminator shows up in the
  // comparison. They get their full size here and are not resized before the call, which keeps the
  // collected pointers valid.
  std::vector<std::wstring> outputs(texts.size(), std::wstring(call.capacity, L'#'));
  std::vector<const wchar_t*> sources;
  std::vector<wchar_t*> buffers;
  std::vector<size_t> capacities(texts.size(), call.capacity);
  for (size_t i = 0; i < texts.size(); ++i) {
    sources.push_back(texts[i].c_str());
    buffers.push_back(outputs[i].data());
  }
  // The call is const but the library takes a table it may write to, so it gets a copy. An empty
  // table is passed as null.
  auto table = call.table;
  EXPECT_EQ(Kda::ReplaceExifInStringsW(call.item, static_cast<int>(texts.size()), sources.data(), buffers.data(),
                                       capacities.data(), call.caseRule, table.empty() ? nullptr : table.data(),
                                       static_cast<int>(table.size()), call.flags, call.prologue),
            1);
  for (auto& output : outputs) output.resize(std::wcslen(output.c_str()));
  return outputs;
}

std::wstring Fill(const Call& call, const std::wstring& text) { return FillAll(call, {text})[0]; }

struct Case {
  const wchar_t* text;
  const wchar_t* expected;
};

void ExpectCases(const Call& call, std::initializer_list<Case> cases) {
  for (const Case& c : cases) EXPECT_EQ(Fill(call, c.text), c.expected) << kp::WideToUtf8(c.text);
}

class TextTemplates : public StartedLibrary {
 protected:
  void SetUp() override {
    StartedLibrary::SetUp();
    Kda::templates::ClearIncludeCache();
    item_.texts[42] = L"Prague";
    item_.texts[4] = L"Sea and seashore";
  }
  void TearDown() override {
    Kda::templates::ClearIncludeCache();
    for (const fs::path& file : written_) fs::remove(file);
    StartedLibrary::TearDown();
  }
  // A file beside the test program, where include paths start.
  std::wstring WriteBesideProgram(const std::string& stem, const std::string& bytes) {
    // The process id keeps test programs running at the same time from overwriting each other's
    // files.
    const std::string name = stem + "_" + std::to_string(getpid()) + ".txt";
    const fs::path file = fs::path(kp::WideToUtf8(KdaProgramFolder())) / name;
    kelvo::test::WriteFileBytes(file, bytes);
    written_.push_back(file);
    // The result starts with "./" because that is the form in which an include path is accepted.
    return kp::Utf8ToWide("./" + name);
  }
  Call ItemCall() {
    Call call;
    call.item = &item_;
    return call;
  }

  TestTemplateItem item_;
  std::vector<fs::path> written_;
};

TEST_F(TextTemplates, ScannerCopiesOuterTextAndEvaluatesTokens) {
  Call call;
  // X has no prompt, so asking for one with #P writes the bare value.
  call.table = {Entry(L"NAME", L"photo", L"Name"), Entry(L"X", L"v")};
  // A brace not followed by a letter is plain text, and an unclosed token swallows the rest. In
  // "{NA{ME}" the second brace ends the first token, which is copied, and ME is then an unknown
  // keyword that writes nothing. Inside quotes, braces and '#' lose their meaning and a doubled
  // quote stands for one.
  ExpectCases(call, {
                        {L"{{NAME}", L"{NAME}"},
                        {L"{ NAME}", L"{ NAME}"},
                        {L"{1}", L"{1}"},
                        {L"a{NAME", L"a"},
                        {L"a{", L"a"},
                        {L"a{NAME}b", L"aphotob"},
                        {L"{NA{ME}", L"{NA"},
                        {L"{MISSING}", L""},
                        {L"{MISSING#DV}", L"?"},
                        {L"{MISSING#DV:\"none\"}", L"none"},
                        {L"{name}", L"photo"},
                        {L"{NAME#P:\"{x}#\"}", L"{x}#photo"},
                        {L"{NAME#P:\"say \"\"hi\"\" \"}", L"say \"hi\" photo"},
                        {L"{NAME#PX}", L"Namephoto"},
                        {L"{NAME#P}", L"Name: photo"},
                        {L"{X#P}", L"v"},
                        {L"{NAME#C:U}", L"PHOTO"},
                        {L"{NAME#VALUEMODE:SHORT}", L"photo"},
                    });
}

TEST_F(TextTemplates, CaseRuleDecidesWhichTokensAreKeywords) {
  Call call;
  call.table = {Entry(L"NAME", L"photo")};
  // With 1, {name} stays as text although the table would match it without regard to case; with -1
  // the same holds for {NAME}. A token that passes the rule but is unknown still disappears.
  call.caseRule = 1;
  ExpectCases(call, {{L"{name}", L"{name}"}, {L"{NAME}", L"photo"}, {L"{Other}", L""}});
  call.caseRule = -1;
  ExpectCases(call, {{L"{name}", L"photo"}, {L"{NAME}", L"{NAME}"}, {L"{other}", L""}});
}

TEST_F(TextTemplates, TokensUpToTheLongestLengthAreEvaluated) {
  Call call;
  call.table = {Entry(L"X", L"v")};
  // "X#" and 1021 letters make 1023 characters, the longest token evaluated. One letter more and
  // the token is copied with its braces. The unknown option itself does no harm to the value.
  const std::wstring longest = L"X#" + std::wstring(1021, L'z');
  EXPECT_EQ(Fill(call, L"{" + longest + L"}"), L"v");
  EXPECT_EQ(Fill(call, L"{" + longest + L"z}"), L"{" + longest + L"z}");
}

TEST_F(TextTemplates, OutputsAreCutToTheirCapacity) {
  Call call;
  call.table = {Entry(L"X", L"value")};
  // The capacity includes the terminator, so four characters remain and "ab{X}" keeps just "va" of
  // the value.
  call.capacity = 5;
  ExpectCases(call, {{L"abcdefgh", L"abcd"}, {L"ab{X}", L"abva"}, {L"{Y#DV:\"long\"}x", L"long"}});
  call.caseRule = 1;
  // A token copied as text goes in whole or not at all: after "ab" two places are left and "{x}"
  // needs three, while after "a" it fits exactly.
  ExpectCases(call, {{L"ab{x}", L"ab"}, {L"a{x}", L"a{x}"}});
}

TEST_F(TextTemplates, SubstringsOfTheTokenOutput) {
  Call call;
  call.table = {Entry(L"N", L"photo")};
  // Positions count from 1, both ends belong to the range, and a 0 is taken as 1. Ranges that lie
  // outside the value, run backwards or are no number give nothing. The cut comes after the prefix
  // is added, so "a photo" with 1-3 gives "a p".
  ExpectCases(call, {{L"{N#L:\"2-3\"}", L"ho"},
                     {L"{N#L:\"-2\"}", L"ph"},
                     {L"{N#L:\"4-\"}", L"to"},
                     {L"{N#L:\"0-1\"}", L"p"},
                     {L"{N#L:\"3\"}", L"o"},
                     {L"{N#L:\"9\"}", L""},
                     {L"{N#L:\"3-2\"}", L""},
                     {L"{N#L:\"x\"}", L""},
                     {L"{N#P:\"a \"#L:\"1-3\"}", L"a p"}});
}

TEST_F(TextTemplates, RemovableSeparatorGoesBeforeALineBreakOrTheEnd) {
  const Call call = ItemCall();
  // The separator is held back until more text follows on the line. An empty value after it does
  // not bring it out, so "Prague" ends clean when there is no country. SF writes it in any case.
  ExpectCases(call, {{L"{IMG_CITY#S}{IMG_COUNTRY}", L"Prague"},
                     {L"{IMG_CITY#S}\nnext", L"Prague\nnext"},
                     {L"{IMG_CITY#S}{IMG_COUNTRY}\nnext", L"Prague\nnext"},
                     {L"{IMG_CITY#S}more", L"Prague, more"},
                     {L"{IMG_CITY#S:\"/\"}{IMG_CITY}", L"Prague/Prague"},
                     {L"{IMG_CITY#SF}", L"Prague, "},
                     {L"{IMG_CITY#SF:\" |\"}\n", L"Prague |\n"},
                     {L"{IMG_CITY#S#L:\"1-3\"}", L"Pra"}});
}

TEST_F(TextTemplates, DoWritesThePrefixWithoutTheValue) {
  Call call = ItemCall();
  ExpectCases(call, {{L"{NAME#DO#P:\"File\"}", L"File"}, {L"{IMG_CITY#DO:ONLYIFVALID#P:\"City\"}", L"City"}});
  // Without the city, ONLYIFVALID drops the prefix, while a plain DO still writes its own.
  item_.texts.erase(42);
  ExpectCases(call, {{L"{NAME#DO#P:\"File\"}", L"File"}, {L"{IMG_CITY#DO:ONLYIFVALID#P:\"City\"}", L""}});
}

TEST_F(TextTemplates, CallerEntriesHideTheItemsKeywords) {
  Call call = ItemCall();
  EXPECT_EQ(Fill(call, L"{NAME}"), L"IMG_1");
  // The entry is in lower case and still wins over the item's NAME, so the caller's table is
  // searched first and without regard to case.
  call.table = {Entry(L"name", L"mine")};
  EXPECT_EQ(Fill(call, L"{NAME}"), L"mine");
}

TEST_F(TextTemplates, OutputModesEscapeValuesButNeverOuterText) {
  Call call;
  call.item = &item_;
  item_.texts[4] = L"a<b & \"c'\\\r\n";
  // The plain HTML modes change just the line break; the safe ones also escape the value, with its
  // prefix. JavaScript escaping on top of safe XHTML escapes markup once more, so the ampersand of
  // an entity from the first pass is itself escaped, while the break tag, added in between, is
  // escaped once. EXEC_POP brings back the mode saved by EXEC_PUSH.
  ExpectCases(call, {
                        {L"{T}<b>", L"a<b & \"c'\\\r\n<b>"},
                        {L"{_FORMAT_HTML}{T}<b>", L"a<b & \"c'\\<br><b>"},
                        {L"{_FORMAT_XHTML}{T}", L"a<b & \"c'\\<br />"},
                        {L"{_FORMAT_SAFE_HTML}{T}<b>", L"a&lt;b &amp; \"c'\\<br><b>"},
                        {L"{_FORMAT#MODE_HTML#JAVASCRIPT+}{T}", L"a<b \\& \\\"c\\'\\\\<br>"},
                        {L"{_FORMAT_SAFE_XHTML}{_FORMAT#JAVASCRIPT+}{T}",
                         L"a&amp;lt;b &amp;amp; \\\"c\\'\\\\&lt;br /&gt;"},
                        {L"{_FORMAT_SAFE_HTML}{T#P:\"<\"#S:\">\"}", L"&lt;a&lt;b &amp; \"c'\\<br>"},
                        {L"{_FORMAT_SAFE_HTML}{_FORMAT#MODE_TEXT}{T}", L"a<b & \"c'\\\r\n"},
                        {L"{_FORMAT#MODE_IGNOREOUTERTEXT+}x{IMG_CITY}y{_FORMAT#MODE_IGNOREOUTERTEXT-}z", L"Praguez"},
                        {L"{_FORMAT#EXEC_PUSH#MODE_HTML}{T#L:\"-1\"}{_FORMAT#EXEC_POP}{T#L:\"1\"}", L"aa"},
                    });
}

TEST_F(TextTemplates, WebAddressValuesArePercentEncodedButTheTemplateIsNot) {
  Call call = ItemCall();
  call.flags = Kda::kReplaceWebAddressValues;
  // Each number is followed by its divisor: 50 degrees, 5 minutes and 12 seconds south is -(50 +
  // 5/60 + 12/3600), or -50.0866667.
  item_.positions[83] = GPSCoordinate{50, 1, 5, 1, 12, 1, 'S'};
  item_.positions[82] = GPSCoordinate{14, 1, 25, 1, 0, 1, 'E'};
  // Letters, digits and "-._~" pass as they are; the rest is encoded byte by byte from UTF-8, so
  // an accented e becomes two escapes. A percent sign is encoded too, even where the value already
  // looks like an escape.
  for (const auto& [value, encoded] : std::initializer_list<std::pair<const wchar_t*, const wchar_t*>>{
           {L"Az09-._~", L"Az09-._~"},
           {L"a b&c=d?e#f/g+h;i", L"a%20b%26c%3Dd%3Fe%23f%2Fg%2Bh%3Bi"},
           {L"'\"<>\\|`$(x)", L"%27%22%3C%3E%5C%7C%60%24%28x%29"},
           {L"100% sure, %41", L"100%25%20sure%2C%20%41"},
           {L"caf\u00e9 \u6771\U0001F5FA", L"caf%C3%A9%20%E6%9D%B1%F0%9F%97%BA"},
           {L"line\r\nnext", L"line%0D%0Anext"},
       }) {
    item_.texts[4] = value;
    EXPECT_EQ(Fill(call, L"https://maps.example.org/?q={T}&z=1"), std::wstring(L"https://maps.example.org/?q=") +
                                                                     encoded + L"&z=1")
        << kp::WideToUtf8(value);
  }
  // The last case still sees the value the loop set last, with its line break. It is
  // percent-encoded and not turned into a tag, so address encoding takes the place of the safe
  // HTML mode.
  ExpectCases(call, {
                        {L"https://m.example.org/?ll={CAM_LATITUDE#F:D},{CAM_LONGITUDE#F:D}",
                         L"https://m.example.org/?ll=-50.0866667,14.4166667"},
                        {L"?p={CAM_LATITUDE#F:A}", L"?p=50%C2%B005%2712.00%22S"},
                        {L"{_FORMAT_SAFE_HTML}?q={T#P:\"<\"}", L"?q=%3Cline%0D%0Anext"},
                    });
  call.capacity = 12;
  // Eleven characters fit. The result has ten, and the next escape would need three more.
  EXPECT_EQ(Fill(call, L"?q={T}"), L"?q=line%0D") << "an escape that does not fit is dropped whole";
}

TEST_F(TextTemplates, ReplacementCanBeTurnedOffAndOn) {
  const Call call = ItemCall();
  // Switching off is counted: after two disables one enable is not enough. An enable without a
  // disable is ignored.
  ExpectCases(call, {{L"{_DISABLE_REPLACE}{NAME}{X}{_ENABLE_REPLACE}{NAME}", L"{NAME}{X}IMG_1"},
                     {L"{_DISABLE_REPLACE}{_DISABLE_REPLACE}{_ENABLE_REPLACE}{NAME}", L"{NAME}"},
                     {L"{_ENABLE_REPLACE}{NAME}", L"IMG_1"}});
}

TEST_F(TextTemplates, ConditionsSuppressTextAndStatePassesToTheNextText) {
  Call call = ItemCall();
  // Comparison ignores case, so the extension JPG equals "jpg". A nested condition is judged by
  // itself: "inner" appears although the outer condition is false, and after the inner end the
  // outer state returns and hides y. A condition without an operator, or none at all, counts as
  // false, and a stray ELSE or ENDIF does nothing.
  ExpectCases(call, {
                        {L"{_IF#C:\"{EXT}\"==\"jpg\"}J{_ELSE}O{_ENDIF}", L"J"},
                        {L"{_IF#C:\"{EXT}\"!=\"jpg\"}J{_ELSE}O{_ENDIF}", L"O"},
                        {L"{_IF#C:\"{IMG_CITY}\"==\"\"}no city{_ENDIF}", L""},
                        {L"{_ENDIF}{_ELSE}kept", L"kept"},
                        {L"{_IF#C:\"a\"==\"b\"}1{_ELSEIF#C:\"a\"==\"a\"}2{_ELSE}3{_ENDIF}", L"2"},
                        {L"{_IF#C:\"a\"==\"b\"}x{_IF#C:\"a\"==\"a\"}inner{_ENDIF}y{_ENDIF}z", L"innerz"},
                        {L"{_IF#C:\"a\\\"\"==\"A\\\"\"}same{_ENDIF}", L"same"},
                        {L"{_IF#C:\"a\"}x{_ENDIF}{_IF}y{_ENDIF}{_IF#C:\"a\"<>\"a\"}z{_ENDIF}", L""},
                        {L"{_E#T:\"{NAME} \\\"q\\\"\"}", L"{NAME} \"q\""},
                    });
  item_.target = L"/photos/scan.tif";
  item_.texts.erase(42);
  ExpectCases(call, {{L"{_IF#C:\"{EXT}\"==\"jpg\"}J{_ELSE}O{_ENDIF}", L"O"},
                     {L"{_IF#C:\"{IMG_CITY}\"==\"\"}no city{_ENDIF}", L"no city"}});
  // The first text leaves its condition open, so the second starts suppressed until its own ENDIF.
  const auto outputs = FillAll(call, {L"{_IF#C:\"1\"==\"2\"}a", L"b{_ENDIF}c"});
  EXPECT_EQ(outputs[0], L"");
  EXPECT_EQ(outputs[1], L"c");
}

TEST_F(TextTemplates, CountersStepAndFormat) {
  const Call call = ItemCall();
  // A definition is evaluated when made, so "{W}" stores 100 and a step down gives 99. Stepping
  // reads the leading number, which makes " -7x" into -6 and "abc" into 1. The first definition
  // stays, and one inside a false condition is skipped, whereas a step there still counts and
  // leaves 2.
  ExpectCases(call, {
                        {L"{_D#N:\"n\"#V:\"1\"}{n#CMD:\"++\"#F:\"%03i\"} {n}", L"002 2"},
                        {L"{_D#N:\"n\"#V:\"{W}\"}{n#CMD:\"--\"}", L"99"},
                        {L"{_D#N:\"n\"#V:\" -7x\"}{n#CMD:\"++\"}", L"-6"},
                        {L"{_D#N:\"n\"#V:\"abc\"}{n}{n#CMD:\"++\"}", L"abc1"},
                        {L"{_D#N:\"n\"#V:\"5\"}{n#F:\"%d\"}|{n#F:\"%5%i\"}|{n#F:\"%-3i\"}|", L"5|5|5  |"},
                        {L"{_D#N:\"NAME\"#V:\"x\"}{NAME}", L"IMG_1"},
                        {L"{_D#N:\"n\"#V:\"1\"}{_D#N:\"n\"#V:\"9\"}{n}", L"1"},
                        {L"{_D#N:\"n\"#V:\"\"}{n#DV:\"none\"}", L"none"},
                        {L"{_IF#C:\"a\"==\"b\"}{_D#N:\"n\"#V:\"1\"}{_ENDIF}{n#DV:\"undefined\"}", L"undefined"},
                        {L"{_D#N:\"n\"#V:\"1\"}{_IF#C:\"a\"==\"b\"}{n#CMD:\"++\"}{_ENDIF}{n}", L"2"},
                    });
  // The counter lives across the texts of one call: the first makes it 1, the second 2.
  const auto outputs = FillAll(call, {L"{_D#N:\"c\"#V:\"0\"}{c#CMD:\"++\"}", L"{c#CMD:\"++\"}"});
  EXPECT_EQ(outputs[1], L"2");
}

TEST_F(TextTemplates, SearchHitsAreMarkedInTitlesAndKeywords) {
  Call call = ItemCall();
  // The explicit length keeps the zero inside the string; that zero is what makes the test item
  // report a list and not a single text.
  item_.texts[177] = std::wstring(L"sea\0", 4);
  item_.texts[9] = std::wstring(L"Sea\0seal\0", 9);
  item_.texts[5] = L"seaside sea";
  // The prologue is processed before the texts and sets the marks without writing anything itself.
  call.prologue = L"{_HIGHLITE_FOUND_TOKENS#BEGIN:\"<h>\"#END:\"</h>\"}";
  ExpectCases(call, {{L"{T}", L"<h>Sea</h> and seashore"},
                     {L"{K}", L"<h>Sea</h>, seal"},
                     {L"{A}|{IMG_CITY}", L"seaside <h>sea</h>|Prague"}});
  call.prologue = nullptr;
  // Without a prologue nothing is marked, unless the template gives the marks itself.
  ExpectCases(call, {{L"{T}", L"Sea and seashore"},
                     {L"{_HIGHLITE_FOUND_TOKENS#BEGIN:\"[\"#END:\"]\"}{_FORMAT_SAFE_HTML}{T}",
                      L"[Sea] and seashore"}});
}

TEST_F(TextTemplates, HighlightingMarksWholeWordsOnly) {
  struct MarkCase {
    std::wstring tokens;
    const wchar_t* text;
    const wchar_t* expected;
  };
  // What follows a hit decides: a letter or digit there, as in "seashore" or "ab1", rules it out.
  // What stands before is not tested, so the second "sea" of "seasea" is marked. An empty token
  // list leaves the text alone.
  const MarkCase cases[] = {
      {std::wstring(L"sea\0", 4), L"Sea and seashore, sea.", L"<Sea> and seashore, <sea>."},
      {std::wstring(L"sea\0", 4), L"seasea seashore", L"sea<sea> seashore"},
      {std::wstring(L"ab\0", 3), L"x-ab-ab1 abab", L"x-<ab>-ab1 ab<ab>"},
      {std::wstring(L"a\0b\0", 5), L"a b", L"<a> <b>"},
      {std::wstring(L"\0", 2), L"a b", L"a b"},
  };
  for (const MarkCase& c : cases) {
    wchar_t text[64];
    std::wcscpy(text, c.text);
    Kda::DoHighliteTokens(text, 64, c.tokens.c_str(), L"<", L">");
    EXPECT_EQ(std::wstring(text), c.expected) << kp::WideToUtf8(c.text);
  }
  // The seven characters grow by four for the marks, and with the terminator they fill the twelve
  // places exactly.
  wchar_t small[12] = L"a sea b";
  Kda::DoHighliteTokens(small, 12, L"sea\0", L"<<", L">>");
  EXPECT_EQ(std::wstring(small), L"a <<sea>> b");
  // With an empty opening mark the text stays as it was.
  Kda::DoHighliteTokens(small, 12, L"sea\0", L"", L">>");
  EXPECT_EQ(std::wstring(small), L"a <<sea>> b");
}

TEST_F(TextTemplates, IncludesReadFilesBesideTheProgramOnce) {
  const std::wstring plain = WriteBesideProgram("include_plain", "old {NAME} text");
  const std::wstring replaced = WriteBesideProgram("include_replaced", "\xEF\xBB\xBFname {NAME}");
  // The length is given because the UTF-16 bytes contain zeros that would otherwise end the string
  // early.
  const std::wstring utf16 = WriteBesideProgram("include_utf16", std::string("\xFF\xFEh\0i\0!\0", 8));
  const std::wstring latin = WriteBesideProgram("include_latin", "caf\xE9 ok");
  const Call call = ItemCall();
  const auto include = [](const std::wstring& path, const std::wstring& options = L"") {
    return L"{_INCLUDE#PATH:\"" + path + L"\"" + options + L"}";
  };
  const fs::path plainFile = fs::path(kp::WideToUtf8(KdaProgramFolder())) / kp::WideToUtf8(plain.substr(2));
  // The strings built by include are temporaries, but they last until this whole statement ends,
  // so the pointers in the cases stay valid while ExpectCases runs. The absolute path names an
  // existing file and still gives nothing, while a byte order mark never reaches the output.
  ExpectCases(call, {
                        {include(plain).c_str(), L"old {NAME} text"},
                        {include(replaced, L"#REPLACEEXIF:yes").c_str(), L"name IMG_1"},
                        {include(utf16).c_str(), L"hi!"},
                        {include(plainFile.wstring()).c_str(), L""},
                        {include(L"./missing.txt").c_str(), L""},
                        {include(L"." + plain.substr(1)).c_str(), L"old {NAME} text"},
                        {(L"{_IF#C:\"1\"==\"2\"}" + include(plain) + L"{_ENDIF}").c_str(), L""},
                    });
  EXPECT_EQ(Fill(call, include(latin, L"#CODEPAGE:1252")), L"caf\u00E9 ok");
  // The byte E9 before a space is no valid UTF-8 and becomes the replacement character. The same
  // file was just read as code page 1252, so text cached under one code page must not answer for
  // another.
  EXPECT_EQ(Fill(call, include(latin, L"#CODEPAGE:UTF-8")), L"caf\uFFFD ok");
  kelvo::test::WriteFileBytes(plainFile, "new text");
  // The file has changed on disk, but the cached text is used until the cache is cleared.
  EXPECT_EQ(Fill(call, include(plain)), L"old {NAME} text");
  Kda::templates::ClearIncludeCache();
  EXPECT_EQ(Fill(call, include(plain)), L"new text");
}

TEST_F(TextTemplates, RegularExpressionsKeepTheMatchedTextWithinLimits) {
  Call call;
  // For the pattern below, each "a" can match in two equal ways, so a failing search over 30 of
  // them has about 2 to the power of 30 paths to try. "aac" has so few that the second alternative
  // is still reached.
  const std::wstring runaway = std::wstring(30, L'a') + L"c";
  call.table = {Entry(L"NAME", L"IMG_1234 copy"), Entry(L"SHORT", L"aac"), Entry(L"LONG", runaway.c_str())};
  // The value is replaced by the matched part. No match and a malformed pattern both give nothing,
  // while an empty pattern leaves the value whole.
  ExpectCases(call, {
                        {L"{NAME#REGEX:\"[0-9]+\"}", L"1234"},
                        {L"{NAME#REGEX:\"(?i)img_\\d\"}", L"IMG_1"},
                        {L"{NAME#REGEX:\"xyz\"}", L""},
                        {L"{NAME#REGEX:\"(\"}", L""},
                        {L"{NAME#REGEX:\"\"}", L"IMG_1234 copy"},
                        {L"{SHORT#REGEX:\"(?:a|a)*x|a*c\"}", L"aac"},
                        // The same search on a longer text passes the match limit: no match.
                        {L"{LONG#REGEX:\"(?:a|a)*x|a*c\"}", L""},
                    });
}

TEST_F(TextTemplates, SelfIncludingTemplateStopsAtTheNestingLimit) {
  // The file must contain its own name, so the name is built here exactly as WriteBesideProgram
  // builds it.
  const std::string name = "include_self_" + std::to_string(getpid()) + ".txt";
  WriteBesideProgram("include_self", "a{_INCLUDE#PATH:\"./" + name + "\"#REPLACEEXIF:YES}");
  const Call call = ItemCall();
  // Each level writes one "a" before including itself again, so sixteen letters mean that sixteen
  // levels were read and the next include wrote nothing.
  EXPECT_EQ(Fill(call, kp::Utf8ToWide("{_INCLUDE#PATH:\"./" + name + "\"#REPLACEEXIF:YES}")), std::wstring(16, L'a'));
  // While its value is being worked out n is not defined yet, so the inner {n} is empty and the
  // recursion never starts.
  EXPECT_EQ(Fill(call, L"{_D#N:\"n\"#V:\"{n}x\"}{n}"), L"x");
}

TEST_F(TextTemplates, FileKeywordsDescribeTheTarget) {
  const Call call = ItemCall();
  const wchar_t* keywords = L"{NAME}|{NAMEEXT}|{PATH}|{EXT}|{V_ITEMTYPE}|{v_itemtype}";
  EXPECT_EQ(Fill(call, keywords), L"IMG_1|IMG_1.JPG|/photos/|JPG|FILE|FILE");
  item_.link = true;
  // For a link the added ".lnk" is dropped first, so the name and extension are those of the
  // photo.
  item_.target = L"/photos/IMG_1.JPG.lnk";
  EXPECT_EQ(Fill(call, keywords), L"IMG_1|IMG_1.JPG|/photos/|JPG|FILE|FILE");
  item_.link = false;
  // The closing slash does not count as an empty name: the last folder becomes the name, its
  // parent the path, and the extension is empty.
  item_.target = L"/photos/archive/";
  item_.kind = 2;
  EXPECT_EQ(Fill(call, keywords), L"archive|archive|/photos/||FOLDER|FOLDER");
  // The root has no name in its path, so the display name is used, and the empty path gives way to
  // the default.
  item_.target = L"/";
  item_.display = L"System disk";
  EXPECT_EQ(Fill(call, L"{NAME}|{PATH#DV:\"-\"}"), L"System disk|-");
}

TEST_F(TextTemplates, SizesDatesAndImageKeywords) {
  const Call call = ItemCall();
  item_.size = 3 * 1024 * 1024;
  // The third field is the day of the week, so the date is the 17th of May.
  SYSTEMTIME moment = {2024, 5, 0, 17, 8, 30, 15, 0};
  SystemTimeToFileTime(&moment, &item_.date);
  wchar_t sizeText[64], imageText[64], shortDate[64], longDate[64], longTime[64];
  // The image size is 100 x 100 pixels at 3 bytes each, or 30000. The expected texts come from the
  // library's own formatter and the system's date functions, so the test does not depend on the
  // user's locale.
  Kba::GenerateFileSizeTextW(30000, imageText, 64, 1, Kba::FileSizeAutomatic, 0, nullptr);
  Kba::GenerateFileSizeTextW(item_.size, sizeText, 64, 0, Kba::FileSizeKilobytes, 0, nullptr);
  GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &moment, nullptr, shortDate, 64);
  GetDateFormatW(LOCALE_USER_DEFAULT, DATE_LONGDATE, &moment, nullptr, longDate, 64);
  GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &moment, nullptr, longTime, 64);
  // The modification time is left at zero, which counts as no date, so TM writes its default.
  ExpectCases(call, {
                        {L"{W}x{H}x{BPP}", L"100x100x24"},
                        {L"{IS}", imageText},
                        {L"{FS#FM:K-}", sizeText},
                        {L"{TC#FD:S}", shortDate},
                        {L"{PT#FT:\"HH:mm\"}", L"08:30"},
                        {L"{TC#F:X#FD:\"yyyy-MM-dd\"}", L"2024-05-17"},
                        {L"{TC}", (std::wstring(longDate) + L" " + longTime).c_str()},
                        {L"{TM#DV:\"never\"}", L"never"},
                    });
  // A width of zero makes the image information as a whole invalid: height and depth vanish too.
  item_.width = 0;
  ExpectCases(call, {{L"{W}{H}{IS}{BPP#DV:\"none\"}", L"none"}});
}

TEST_F(TextTemplates, GpsPositionsInEveryForm) {
  const Call call = ItemCall();
  item_.positions[83] = GPSCoordinate{50, 1, 5, 1, 12, 1, 'S'};
  item_.positions[82] = GPSCoordinate{14, 1, 25, 1, 0, 1, 'E'};
  std::wstring north;
  Kba::LoadStringExW(nullptr, 1912, north);
  // D is decimal degrees and P the same in millionths; both carry the sign, as does M, where 12
  // seconds become 0.2 minutes. The other forms name the hemisphere with a letter or word instead.
  // A missing altitude stays empty even with a default.
  ExpectCases(call, {
                        {L"{CAM_LATITUDE#F:D}", L"-50.0866667"},
                        {L"{CAM_LATITUDE#F:P}", L"-50086667"},
                        {L"{CAM_LATITUDE#F:M}", L"-50\u00B0 5.200'"},
                        {L"{CAM_LATITUDE#F:W}", L"50d05m12.00sS"},
                        {L"{CAM_LATITUDE#F:C}", L"50\u00B005'12.00\"S"},
                        {L"{CAM_LATITUDE#F:A}", L"50\u00B005%2712.00%22S"},
                        {L"{CAM_LATITUDE}", (L"50\u00B0 05' 12\" " + north).c_str()},
                        {L"{CAM_LONGITUDE#F:D}", L"14.4166667"},
                        {L"{CAM_ALTITUDE#DV:\"none\"}", L""},
                    });
  item_.positions[83] = GPSCoordinate{50, 1, 5, 1, 12, 1, 'N'};
  double x = 0, y = 0;
  KbaWgs84ToSjtsk(50.0866667, 14.4166667, 0, &x, &y);
  // The latitude keyword gives y and the longitude keyword x, each rounded to a whole number.
  EXPECT_EQ(Fill(call, L"{CAM_LATITUDE#F:JR}"), std::to_wstring(static_cast<long long>(std::llround(y))));
  EXPECT_EQ(Fill(call, L"{CAM_LONGITUDE#F:JR}"), std::to_wstring(static_cast<long long>(std::llround(x))));
}

TEST_F(TextTemplates, KeywordListsAndCustomFields) {
  const Call call = ItemCall();
  item_.texts[9] = std::wstring(L"sea\0boat\0", 9);
  // Custom fields count from 0, so this value is field 2, the third one.
  item_.texts[111] = L"third";
  ExpectCases(call, {{L"{K}", L"sea, boat"}, {L"{K#IS:\"; \"}", L"sea; boat"}, {L"{USRF#2}", L"third"},
                     {L"{USRF}", L""}, {L"{USRF#64}", L""}, {L"{USRF#\"nothing\"}", L""}});
  const fs::path fields = kelvo::test::MakeTempDir("fields") / "custominfo.xml";
  kelvo::test::WriteFileBytes(fields, R"(<?xml version="1.0" encoding="UTF-8"?>
<custompanel>
  <element label="Project" type="text" prefix="proj" namespace="http://example.invalid/p/" name="Project"/>
  <element label="Stage" type="text" prefix="proj" namespace="http://example.invalid/p/" name="Stage"/>
  <element label="Shot" type="text" prefix="proj" namespace="http://example.invalid/p/" name="Shot"/>
</custompanel>
)");
  KimSetCustomInfoXMLPath(fields.wstring().c_str(), 1);
  // The file's third element links the name proj:Shot to field 2, and the name is matched without
  // regard to case. When a name is unknown, a number given after it decides; with neither there is
  // no value. The label serves as the prompt.
  ExpectCases(call, {{L"{USRF#\"PROJ:shot\"}", L"third"}, {L"{USRF#\"proj:none\"#2}", L"third"},
                     {L"{USRF#2#P}", L"Shot: third"}, {L"{USRF#\"proj:none\"}", L""}});
  // The library holds on to this path after the call, so it is reset for the tests that follow.
  KimSetCustomInfoXMLPath(nullptr, 1);
}

TEST_F(TextTemplates, MissingValuesKeepTheirPromptOnlyWhenAsked) {
  Call call = ItemCall();
  item_.target.clear();
  EXPECT_EQ(Fill(call, L"{NAME#P#DV:\"none\"}"), L"none");
  // This flag keeps the prompt in front of a default value; without it the default stands alone.
  call.flags = 2;
  std::wstring prompt;
  Kba::LoadStringExW(nullptr, 2430, prompt);
  EXPECT_EQ(Fill(call, L"{NAME#P#DV:\"none\"}"), prompt + L": none");
}

TEST_F(TextTemplates, WithoutAnItemOnlyTheCallersTableIsKnown) {
  Call call;
  call.table = {Entry(L"II", L"3")};
  // The format and text commands also count as unknown keywords here and write nothing, but the
  // outer text is copied.
  ExpectCases(call, {{L"{II}/{NAME}{_FORMAT_HTML}<{_E#T:\"x\"}", L"3/<"}});
}

TEST_F(TextTemplates, FillsTextsFromAFileThroughItsShellItem) {
  const fs::path folder = kelvo::test::MakeTempDir("template_file");
  const fs::path photo = folder / "harbour.jpg";
  kelvo::test::WriteFileBytes(photo, std::string(3000, 'x'));
  ASSERT_EQ(KdaInit(), 1);
  tagKdaContext* context = KdaContextCreate_V6W(0, 0);
  const std::wstring source = L"{NAMEEXT}|{PATH}|{FS#FM:B-}|{V_ITEMTYPE}|{_IF#C:\"{EXT}\"==\"JPG\"}photo{_ENDIF}";
  const wchar_t* sources[] = {source.c_str()};
  wchar_t output[256];
  wchar_t* outputs[] = {output};
  const size_t capacities[] = {256};
  const auto fill = [&](tagKdaContext* on, const fs::path& path) {
    return Kda::ReplaceExifInStringsW(on, path.wstring().c_str(), 1, sources, outputs, capacities, 0, nullptr, 0, 0,
                                      nullptr);
  };
  wchar_t size[64];
  Kba::GenerateFileSizeTextW(3000, size, 64, 0, Kba::FileSizeBytes, 0, nullptr);
  EXPECT_EQ(fill(context, photo), 1);
  EXPECT_EQ(std::wstring(output), L"harbour.jpg|" + folder.wstring() + L"/|" + size + L"|FILE|photo");
  EXPECT_EQ(fill(context, folder), 1);
  EXPECT_EQ(std::wstring(output), folder.filename().wstring() + L"|" + folder.parent_path().wstring() + L"/||FOLDER|")
      << "a folder has no file size";
  // Without a context the call fails and empties the buffer, which still held the folder's text
  // from the call before.
  EXPECT_EQ(fill(nullptr, photo), 0);
  EXPECT_EQ(output[0], L'\0');
  KdaContextClose(context);
  KdaDone();
}

// What exiftool reads of one tag of a file, as text (-s3), with extra arguments before the tag.
std::wstring ExiftoolValue(const fs::path& file, const std::string& tag, std::vector<std::string> extra = {}) {
  // The caller's extra arguments end up between -s3 and the tag, with the file last.
  extra.insert(extra.begin(), "-s3");
  extra.push_back("-" + tag);
  extra.push_back(file.string());
  const auto tool = kelvo::test::RunProgram("/usr/bin/exiftool", extra);
  EXPECT_EQ(tool.exit_code, 0) << tool.err;
  std::string out = tool.out;
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return kp::Utf8ToWide(out);
}

// Photos tagged by exiftool show in templates what it reads: the capture time (the time of
// digitising when there is none) as the item's date, the bare F-number that the templates'
// own "F" precedes, and the flash, which exiftool writes as XMP's flash structure unless told
// to write EXIF.
TEST_F(TextTemplates, TaggedPhotosShowWhatExiftoolReads) {
  const fs::path folder = kelvo::test::MakeTempDir("template_tagged");
  const struct {
    const char* name;
    std::vector<std::string> tags;
    const char* dateTag;  // the tag the item's date comes from
  } photos[] = {
      {"fired.jpg", {"-DateTimeOriginal=2019:07:14 16:45:30", "-FNumber=5.6", "-Flash=Fired"}, "DateTimeOriginal"},
      {"digitized.jpg", {"-CreateDate=2021:01:02 03:04:05", "-FNumber=11", "-EXIF:Flash#=16"}, "CreateDate"},
  };
  ASSERT_EQ(KdaInit(), 1);
  tagKdaContext* context = KdaContextCreate_V6W(0, 0);
  for (const auto& photo : photos) {
    const fs::path path = folder / photo.name;
    const HIMAGE image = KIMCreateImage(32, 24, 24);
    const tagKbaFormatInfo jpeg{kKimFormatJPEG, 0, 90, 0, 0, 0, 0};
    ASSERT_TRUE(KimSaveImageToFileW(path.wstring().c_str(), image, &jpeg, nullptr, nullptr, nullptr));
    KIMDeleteImage(image);
    // Without this option exiftool would leave a backup copy of each photo beside it.
    std::vector<std::string> arguments = {"-q", "-overwrite_original"};
    arguments.insert(arguments.end(), photo.tags.begin(), photo.tags.end());
    arguments.push_back(path.string());
    const auto tagged = kelvo::test::RunProgram("/usr/bin/exiftool", arguments);
    ASSERT_EQ(tagged.exit_code, 0) << tagged.err;

    // The '#' asks for the plain number, without the formatting exiftool applies for display.
    const std::wstring fnumber = ExiftoolValue(path, "FNumber#");
    const bool fired = std::stoi(kp::WideToUtf8(ExiftoolValue(path, "Flash", {"-n"}))) & 1;
    const struct {
      const wchar_t* text;
      std::wstring expected;
    } cases[] = {
        {L"{TC#FD:\"yyyy-MM-dd\"} {TC#FT:\"HH:mm:ss\"}",
         ExiftoolValue(path, photo.dateTag, {"-d", "%Y-%m-%d %H:%M:%S"})},
        {L"{F}", fnumber},
        {L"{F#P:\"F\"}", L"F" + fnumber},
        {L"{FLASH}", fired ? L"Flash fired" : L"Flash did not fire"},
    };
    for (const auto& c : cases) {
      const wchar_t* sources[] = {c.text};
      wchar_t output[256];
      wchar_t* outputs[] = {output};
      const size_t capacities[] = {256};
      EXPECT_EQ(Kda::ReplaceExifInStringsW(context, path.wstring().c_str(), 1, sources, outputs, capacities, 0,
                                           nullptr, 0, 0, nullptr),
                1);
      EXPECT_EQ(std::wstring(output), c.expected) << photo.name << ": " << kp::WideToUtf8(c.text);
    }
  }
  KdaContextClose(context);
  KdaDone();
  fs::remove_all(folder);
}

TEST_F(TextTemplates, KeywordListForUserInterfaces) {
  std::vector<Kda::KeywordTableNode> list;
  EXPECT_EQ(Kda::GetKeywordsList(list), 1);
  // The fixed positions read below, up to 12, need a list of this length, so a shorter one must
  // stop the test here.
  ASSERT_GT(list.size(), 20u);
  EXPECT_EQ(std::wstring(list[0].keyword), L"NAME");
  EXPECT_EQ(list[0].prompt, L"Name");
  EXPECT_EQ(std::wstring(list[6].keyword), L"TC");
  EXPECT_EQ(list[6].isDate, 1);
  EXPECT_EQ(std::wstring(list[12].keyword), L"C");
  const auto has = [&list](std::wstring_view name) {
    return std::any_of(list.begin(), list.end(), [name](const auto& node) { return node.keyword == name; });
  };
  EXPECT_TRUE(has(L"USRF"));
  EXPECT_TRUE(has(L"IMG_CITY"));
  // These two work in templates, as other tests show, but are not offered for choosing.
  EXPECT_FALSE(has(L"V_ITEMTYPE"));
  EXPECT_FALSE(has(L"PT"));
  Kda::FreeKeywordsList(list);
  EXPECT_TRUE(list.empty());
  wchar_t* prompt = Kda::ReplaceLoadPropmtW(nullptr, 2430);
  ASSERT_NE(prompt, nullptr);
  EXPECT_EQ(std::wstring(prompt), L"Name");
  // The returned text belongs to the caller and is freed as an array; an unknown text number gives
  // null instead.
  delete[] prompt;
  EXPECT_EQ(Kda::ReplaceLoadPropmtW(nullptr, 65000), nullptr);
}

}  // namespace
