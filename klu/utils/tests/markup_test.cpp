// SPDX-License-Identifier: GPL-3.0-or-later
// The XML document: its cursor over a keyword file's shape, its data and attributes, and which
// texts it takes as documents, judged against xmllint.
#include "klu/utils/markup.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

// The two keywords hold their name and description in opposite orders, and the checks of the child
// cursor rest on that. The second name spells its angle brackets inside CDATA while the hierarchy
// spells the same name with entities, so both must read back as the same text.
constexpr wchar_t kKeywords[] =
    L"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
    L"<keywords version=\"1.0\">\r\n"
    L"\t<list>\r\n"
    L"\t\t<keyword category=\"yes\"><name>Places</name><description>Where &amp; when</description>"
    L"<image path=\"/p/a.png\"/></keyword>\r\n"
    L"\t\t<keyword><description>d</description><name><![CDATA[Caf\u00e9 <b>]]></name></keyword>\r\n"
    L"\t</list>\r\n"
    L"\t<hierarchy><keyword name=\"Places\"><keyword name=\"Caf\u00e9 &lt;b&gt;\"/></keyword></hierarchy>\r\n"
    L"</keywords>\r\n";

TEST(Markup, WalksTheLevelsOfADocument) {
  CMarkup document;
  ASSERT_TRUE(document.SetDoc(kKeywords));
  ASSERT_TRUE(document.FindElem(L"keywords"));
  EXPECT_EQ(document.GetAttrib(L"version"), L"1.0");
  EXPECT_EQ(document.GetAttrib(L"missing"), L"");
  // FindElem without a name asks for any next sibling. Its failure must leave the current element
  // alone, because the IntoElem that follows still has to enter keywords.
  EXPECT_FALSE(document.FindElem());  // one top-level element
  ASSERT_TRUE(document.IntoElem());
  ASSERT_TRUE(document.FindElem(L"list"));
  ASSERT_TRUE(document.IntoElem());

  // Children are found in order, each after the one found before.
  ASSERT_TRUE(document.FindElem(L"keyword"));
  EXPECT_EQ(document.GetAttrib(L"category"), L"yes");
  // The child cursor moves separately from the current element: finding name, description and
  // image in turn leaves the first keyword current, so that the next FindElem goes on to the
  // second one.
  ASSERT_TRUE(document.FindChildElem(L"name"));
  EXPECT_EQ(document.GetChildData(), L"Places");
  ASSERT_TRUE(document.FindChildElem(L"description"));
  EXPECT_EQ(document.GetChildData(), L"Where & when");
  ASSERT_TRUE(document.FindChildElem(L"image"));
  EXPECT_EQ(document.GetChildAttrib(L"path"), L"/p/a.png");
  EXPECT_EQ(document.GetChildTagName(), L"image");

  ASSERT_TRUE(document.FindElem(L"keyword"));
  ASSERT_TRUE(document.FindChildElem(L"name"));
  EXPECT_EQ(document.GetChildData(), L"Caf\u00e9 <b>");
  EXPECT_FALSE(document.FindChildElem(L"description"));  // it came before the name
  // A child search only looks forward from the last child found. Without the reset, the
  // description that stands before the name stays out of reach.
  document.ResetChildPos();
  ASSERT_TRUE(document.FindChildElem(L"description"));
  EXPECT_EQ(document.GetChildData(), L"d");
  EXPECT_FALSE(document.FindElem(L"keyword"));

  // Out of the list, the next element of the level comes after it.
  ASSERT_TRUE(document.OutOfElem());
  // Leaving a level makes the element that was entered current again, here list, and not a place
  // before it. The search for hierarchy depends on this.
  EXPECT_EQ(document.GetTagName(), L"list");
  ASSERT_TRUE(document.FindElem(L"hierarchy"));
  ASSERT_TRUE(document.IntoElem());
  ASSERT_TRUE(document.FindElem(L"keyword"));
  ASSERT_TRUE(document.IntoElem());
  ASSERT_TRUE(document.FindElem());
  EXPECT_EQ(document.GetAttrib(L"name"), L"Caf\u00e9 <b>");
  // Either answer is accepted for an element without children: IntoElem may fail, or it may
  // succeed and leave FindElem nothing to find.
  EXPECT_FALSE(document.IntoElem() && document.FindElem());  // no children below it

  document.ResetPos();
  ASSERT_TRUE(document.FindChildElem(L"hierarchy"));  // the top element becomes current first
  EXPECT_EQ(document.GetTagName(), L"keywords");
  EXPECT_FALSE(document.OutOfElem());
}

TEST(Markup, TextOfAnElementIsItsOwnCharacterData) {
  CMarkup document;
  ASSERT_TRUE(document.SetDoc(L"<a>one<b>inner</b>two<![CDATA[&three]]></a>"));
  ASSERT_TRUE(document.FindElem());
  // The text before and after the child is joined, "one" + "two" + "&three", and the "inner" of
  // the child is left out. Inside CDATA the ampersand is a plain character.
  EXPECT_EQ(document.GetData(), L"onetwo&three");
  ASSERT_TRUE(document.FindChildElem());
  EXPECT_EQ(document.GetChildData(), L"inner");
}

TEST(Markup, ReadsOnlyTheCharactersItIsGiven) {
  const std::wstring text = L"<a x=\"1\"/>garbage";
  CMarkup document;
  // The first ten characters are exactly <a x="1"/>. No zero follows them, so a reader that looked
  // for a terminator would run on into "garbage" and refuse the text.
  ASSERT_TRUE(document.SetDoc(std::wstring_view(text).substr(0, 10)));
  ASSERT_TRUE(document.FindElem(L"a"));
  EXPECT_EQ(document.GetAttrib(L"x"), L"1");
  // A refused text also drops the document loaded before it, so the element a can no longer be
  // found.
  EXPECT_FALSE(document.SetDoc(text));
  EXPECT_TRUE(document.IsEmpty());
  EXPECT_FALSE(document.FindElem());
  // A zero character inside the given length is not an end of text.
  EXPECT_FALSE(document.SetDoc(std::wstring_view(L"<a/>\0<b/>", 9)));
}

TEST(Markup, TakesTheTextAsItIsWhateverItsDeclarationSays) {
  CMarkup document;
  // The text is already decoded, so the leading byte order mark and the UTF-16 named in the
  // declaration must neither stop the load nor change a character.
  ASSERT_TRUE(document.SetDoc(L"\uFEFF<?xml version=\"1.0\" encoding=\"UTF-16\"?><k n=\"\u65e5\u672c\U0001F600\"/>"));
  ASSERT_TRUE(document.FindElem(L"k"));
  EXPECT_EQ(document.GetAttrib(L"n"), L"\u65e5\u672c\U0001F600");
}

TEST(Markup, DeepNestingIsWalkedWithoutRecursion) {
  // With one stack frame a level, even 100 bytes a frame would need 20 MB at this depth, more than
  // the usual 8 MB stack.
  constexpr int kDepth = 200000;
  std::wstring text;
  for (int i = 0; i < kDepth; ++i) text += L"<k>";
  for (int i = 0; i < kDepth; ++i) text += L"</k>";
  CMarkup document;
  ASSERT_TRUE(document.SetDoc(text));
  int depth = 0;
  while (document.FindElem(L"k") && document.IntoElem()) ++depth;
  // The count reaches kDepth only if IntoElem also succeeds on the innermost element, which has no
  // children; the FindElem after it then ends the loop.
  EXPECT_EQ(depth, kDepth);
}

// Texts that expat and xmllint judge alike, and the one that this document refuses on purpose.
TEST(Markup, TakesWellFormedDocumentsAsXmllintDoes) {
  struct Case {
    const char* text;
    bool well_formed;
  };
  const Case cases[] = {
      {"<a/>", true},
      {"<?xml version=\"1.0\"?>\n<a b='1'><!-- c --><?pi x?></a>\n", true},
      {"  <?xml version=\"1.0\"?><a/>", false},
      {"<!DOCTYPE a><a>&amp;&#x41;&#66;</a>", true},
      {"", false},
      {"   ", false},
      {"<a>", false},
      {"<a></b>", false},
      {"<a/><b/>", false},
      {"<a b=1/>", false},
      {"<a b='1' b='2'/>", false},
      {"<a>&unknown;</a>", false},
      {"<a>\xC3\x28</a>", false},
      {"text<a/>", false},
  };
  const auto dir = kelvo::test::MakeTempDir("markup");
  for (const Case& c : cases) {
    const auto path = dir / "case.xml";
    kelvo::test::WriteFileBytes(path, c.text);
    const kelvo::test::RunResult xmllint = kelvo::test::RunProgram("/usr/bin/xmllint", {"--noout", path.string()});
    // The table itself is held against xmllint first, so a wrong expectation shows here and not as
    // a fault of SetDoc.
    EXPECT_EQ(xmllint.exit_code == 0, c.well_formed) << c.text;
    // The document takes wide text, in which invalid UTF-8 has already become U+FFFD: that
    // case is xmllint's alone.
    CMarkup document;
    const std::wstring wide = kp::Utf8ToWide(c.text);
    // The round trip finds bytes that the conversion could not keep. In C3 28 the first byte asks
    // for a continuation byte and 28 is none, so U+FFFD takes its place, the bytes that come back
    // differ, and SetDoc is not asked.
    const bool invalid_utf8 = kp::WideToUtf8(wide) != c.text;
    if (!invalid_utf8) EXPECT_EQ(document.SetDoc(wide), c.well_formed) << c.text;
  }
}

TEST(Markup, RefusesDocumentsThatDeclareEntities) {
  std::wstring laughs = L"<!DOCTYPE l [<!ENTITY a \"ha\">";
  // Each entity from b to j holds ten references to the one before it. These nine steps make &j;
  // stand for 10^9 copies of "ha", two billion characters, so the refusal has to come before any
  // expansion.
  for (char name = 'b'; name <= 'j'; ++name) {
    const wchar_t previous = static_cast<wchar_t>(name - 1);
    laughs += std::wstring(L"<!ENTITY ") + static_cast<wchar_t>(name) + L" \"";
    for (int i = 0; i < 10; ++i) laughs += std::wstring(L"&") + previous + L";";
    laughs += L"\">";
  }
  laughs += L"]><l>&j;</l>";
  CMarkup document;
  EXPECT_FALSE(document.SetDoc(laughs));
  // This entity expands only once but names a file outside the document. It is refused as well,
  // and nothing of the text is kept.
  EXPECT_FALSE(document.SetDoc(L"<!DOCTYPE l [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><l>&e;</l>"));
  EXPECT_TRUE(document.IsEmpty());
}

// A built tree is written one element a line, attributes in their order, and reads back with
// every character it was given, here and in xmllint.
TEST(Markup, WritesTheTreeItBuilds) {
  // Each part can be lost in its own way: a bare CR LF in an attribute is read back as blanks, and
  // an ampersand left as it is would turn &#65; into the letter A.
  const std::wstring special = L"<&>'\"\r\n\u00e9 &#65;";
  CMarkup document;
  EXPECT_FALSE(document.SetAttrib(L"a", L"1")) << "no current element yet";
  ASSERT_TRUE(document.AddElem(L"root"));
  EXPECT_FALSE(document.AddElem(L"second")) << "one top-level element";
  ASSERT_TRUE(document.SetAttrib(L"z", L"1"));
  ASSERT_TRUE(document.SetAttrib(L"a", special));
  // Setting z a second time changes its value in place. It still comes before a in the written
  // text.
  ASSERT_TRUE(document.SetAttrib(L"z", L"2"));
  ASSERT_TRUE(document.IntoElem());
  ASSERT_TRUE(document.AddElem(L"first"));
  ASSERT_TRUE(document.AddElem(L"third", L"a<b>&c'\""));
  ASSERT_TRUE(document.OutOfElem());
  document.ResetChildPos();
  // Entering root again starts before its first child, although third was the last element added.
  // That is why first can be found, and second then lands between first and third.
  ASSERT_TRUE(document.IntoElem());
  ASSERT_TRUE(document.FindElem(L"first"));
  ASSERT_TRUE(document.AddElem(L"second")) << "after the current element";
  ASSERT_TRUE(document.IntoElem());
  ASSERT_TRUE(document.AddElem(L"inner"));
  const std::wstring text = document.GetDoc();
  // Attributes escape both quotes and write CR LF as character references, while element text
  // leaves quotes alone. An element that holds only text stays on one line, since a line break
  // inside it would become part of its text.
  EXPECT_EQ(text, L"<root z=\"2\" a=\"&lt;&amp;&gt;&apos;&quot;&#13;&#10;\u00e9 &amp;#65;\">\r\n"
                  L"<first/>\r\n"
                  L"<second>\r\n"
                  L"<inner/>\r\n"
                  L"</second>\r\n"
                  L"<third>a&lt;b&gt;&amp;c'\"</third>\r\n"
                  L"</root>\r\n");

  CMarkup read;
  ASSERT_TRUE(read.SetDoc(text));
  ASSERT_TRUE(read.FindElem(L"root"));
  EXPECT_EQ(read.GetAttrib(L"a"), special);
  ASSERT_TRUE(read.FindChildElem(L"third"));
  EXPECT_EQ(read.GetChildData(), L"a<b>&c'\"");

  const auto dir = kelvo::test::MakeTempDir("markup-write");
  kelvo::test::WriteFileBytes(dir / "built.xml", kp::WideToUtf8(text));
  const auto xmllint = kelvo::test::RunProgram(
      "/usr/bin/xmllint", {"--xpath", "concat(string(/root/@a), '|', /root/third, '|', count(//*))",
                           (dir / "built.xml").string()});
  ASSERT_EQ(xmllint.exit_code, 0) << xmllint.err;
  // The count of 5 covers root, first, second, inner and third. The line end after it comes from
  // xmllint.
  EXPECT_EQ(kp::Utf8ToWide(xmllint.out), special + L"|a<b>&c'\"|5\n");
}

}  // namespace
