// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/xml_document.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "platform/com/stream.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

using kelvo::test::MakeTempDir;
using kelvo::test::ReadFileBytes;
using kelvo::test::RunProgram;
using kelvo::test::WriteFileBytes;

// One edit script on a document: the text it starts from, what it does (its answer is
// recorded), and the text and answer expected afterwards.
struct EditCase {
  const char* name;
  std::wstring start;
  std::function<std::wstring(CEDOMW&)> script;
  std::wstring doc;
  std::wstring answer;
};

// The answers of a script's calls in the order they were made.
struct Log {
  std::wostringstream out;
  template <typename T>
  Log& operator<<(const T& value) {
    // Answers run together without separators: "11" is two calls that both answered 1.
    out << value;
    return *this;
  }
  std::wstring str() const { return out.str(); }
};

TEST(XmlDocument, NewObjectIsEmptyAndHasNoPositions) {
  // With no main position the calls that need one answer 0 or empty text. The searches fail
  // because the document has no nodes, and OutOfElem fails because the cursor is already at the
  // top.
  CEDOMW doc;
  EXPECT_EQ(doc.GetDoc(), L"");
  EXPECT_EQ(doc.FindElem(), 0);
  EXPECT_EQ(doc.OutOfElem(), 0);
  EXPECT_EQ(doc.GetNodeType(), 0);
  EXPECT_EQ(doc.GetData(), L"");
  EXPECT_EQ(doc.IntoElem(), 0);
  EXPECT_EQ(doc.RemoveElem(), 0);
  EXPECT_EQ(doc.SetData(L"x", 0), 0);
  EXPECT_EQ(doc.AddChildElem(L"x"), 0);
}

TEST(XmlDocument, EditScriptsGiveExactText) {
  const EditCase cases[] = {
      {"header and root", L"",
       [](CEDOMW& d) { return (Log() << d.AddHeader() << d.AddElem(L"root")).str(); },
       L"<?xml version=\"1.0\" encoding=\"UTF-8\"?><root/>", L"11"},
      {"child with escaped data", L"<root/>",
       [](CEDOMW& d) {
         d.FindElem(L"root");
         // Going in clears the main position, so the next element is added as a child of root,
         // whose single tag is first split into a pair.
         d.IntoElem();
         d.AddElem(L"x", L"1 < 2");
         return d.GetData() + d.GetTagName();
       },
       L"<root><x>1 &lt; 2</x></root>", L"1 < 2x"},
      {"cdata data and collapse", L"<a/>",
       [](CEDOMW& d) {
         d.FindElem();
         // The 1 asks for a CDATA section, so the text is written as it is, without escapes.
         d.SetData(L"a", 1);
         std::wstring seen = d.GetDoc() + L"|" + d.GetData();
         // Empty data removes the content and turns the pair of tags back into one.
         d.SetData(L"", 0);
         return seen;
       },
       L"<a/>", L"<a><![CDATA[a]]></a>|a"},
      {"walk siblings", L"<a><b>t</b><c/></a>",
       [](CEDOMW& d) {
         Log seen;
         seen << d.FindElem(L"a") << d.IntoElem();
         seen << d.FindElem() << d.GetTagName() << d.GetData();
         seen << d.FindElem() << d.GetTagName() << L"[" + d.GetData() + L"]";
         // Nothing follows c, so the answer is 0; a failed search leaves the position where it
         // was, and c is named again.
         seen << d.FindElem() << d.GetTagName();
         return seen.str();
       },
       L"<a><b>t</b><c/></a>", L"111bt1c[]0c"},
      {"names compare with case", L"<a/>", [](CEDOMW& d) { return (Log() << d.FindElem(L"A") << d.FindElem(L"a")).str(); },
       L"<a/>", L"01"},
      {"attributes", L"<a b='x' c=\"y\"/>",
       [](CEDOMW& d) {
         d.FindElem();
         Log seen;
         // Attribute indexes start at 0: index 1 is c, and index 2 is past the last one and gives
         // empty text.
         seen << d.GetAttrib(L"b") << d.GetAttribName(1) << L"[" + d.GetAttribName(2) + L"]";
         // The new value is written in double quotes although the old one had single ones. The
         // second removal finds no c and answers 0.
         seen << d.SetAttrib(L"b", L"q") << d.RemoveAttrib(L"c") << d.RemoveAttrib(L"c");
         seen << d.SetAttrib(L"d", L"1");
         return seen.str();
       },
       L"<a b=\"q\" d=\"1\"/>", L"xc[]1101"},
      {"attribute values escaped and read back", L"<a></a>",
       [](CEDOMW& d) {
         d.FindElem();
         d.SetAttrib(L"v", L"<\"&'>");
         // The text holds five entities, and reading turns them back into the five characters that
         // were set.
         return d.GetAttrib(L"v");
       },
       L"<a v=\"&lt;&quot;&amp;&apos;&gt;\"></a>", L"<\"&'>"},
      {"greater-than inside a value ends the tag", L"<a b=\"1>2\"/>",
       [](CEDOMW& d) {
         d.FindElem();
         // The tag token stops at the '>' between the quotes, so b has no closing quote inside it
         // and no value is read.
         return L"[" + d.GetAttrib(L"b") + L"]";
       },
       L"<a b=\"1>2\"/>", L"[]"},
      {"spaces only are whitespace", L"<a>   </a><b> x </b>",
       [](CEDOMW& d) {
         d.FindElem();
         // Text made of spaces alone is a node of the whitespace kind, which element data skips;
         // the text of b has a letter and keeps its spaces.
         std::wstring seen = L"[" + d.GetData() + L"]";
         d.FindElem();
         return seen + L"[" + d.GetData() + L"]";
       },
       L"<a>   </a><b> x </b>", L"[][ x ]"},
      {"end tags match by nesting", L"<a><b></a>x",
       [](CEDOMW& d) {
         d.FindElem(L"a");
         d.IntoElem();
         d.FindElem();
         std::wstring seen = d.GetTagName();
         // The end tag of a closed b, the innermost open element, so b spans both tags and its
         // removal takes them together.
         d.RemoveElem();
         return seen;
       },
       L"<a>x", L"b"},
      {"comment keeps its spaces", L"",
       [](CEDOMW& d) { return (Log() << d.AddNode(CEDOMW::kComment, L"hi") << L"[" + d.GetData() + L"]").str(); },
       L"<!-- hi -->", L"1[ hi ]"},
      {"trailing text is no node", L"<a/>tail",
       [](CEDOMW& d) { return (Log() << d.FindNode() << d.FindNode()).str(); }, L"<a/>tail", L"10"},
      {"remove first moves to none, third to second", L"<a/><b/><c/>",
       [](CEDOMW& d) {
         d.FindElem();
         Log seen;
         // The first element has nothing before it, so the position becomes none and the node type
         // is 0. Removing c further down falls back to b.
         seen << d.RemoveElem() << d.GetNodeType();
         d.FindElem(L"c");
         seen << d.RemoveElem() << d.GetTagName();
         return seen.str();
       },
       L"<b/>", L"101b"},
      {"insert before the first", L"<a/><b/>",
       [](CEDOMW& d) {
         d.FindElem(L"a");
         d.InsertElem(L"z");
         // The insertion left the position on z; without a reset the next search would go on to a
         // and not show that z is first.
         d.ResetPos();
         d.FindElem();
         return d.GetTagName();
       },
       L"<z/><a/><b/>", L"z"},
      {"child elements and their data", L"<r/>",
       [](CEDOMW& d) {
         d.FindElem();
         d.AddChildElem(L"x", L"1");
         d.AddChildElem(L"y", L"&");
         // The child position is on y after the two additions, so w lands between x and y.
         d.InsertChildElem(L"w");
         d.ResetChildPos();
         Log seen;
         seen << d.FindChildElem(L"y") << d.GetChildData();
         seen << d.SetChildAttrib(L"k", L"v") << d.GetChildAttrib(L"k");
         // Removing y takes its new attribute with it and moves the child position back to w.
         seen << d.RemoveChildElem() << d.GetChildTagName();
         return seen.str();
       },
       L"<r><x>1</x><w/></r>", L"1&1v1w"},
      {"unescaping does not chain", L"<a>&amp;lt;</a>", [](CEDOMW& d) { return d.FindGetData(L"a"); },
       L"<a>&amp;lt;</a>", L"&lt;"},
      {"processing instruction and cdata data", L"<?p abc?><![CDATA[<raw>]]>",
       [](CEDOMW& d) {
         d.FindNode(CEDOMW::kProcessingInstruction);
         std::wstring seen = d.GetData() + L"|";
         // The data of an instruction is everything between its markers, so "p abc" as a whole
         // becomes "q". The text shrinks by 4, and the section behind it still reads correctly
         // only if its record moved by as much.
         d.SetData(L"q", 0);
         d.FindNode(CEDOMW::kCData);
         return seen + d.GetData();
       },
       L"<?q?><![CDATA[<raw>]]>", L"p abc|<raw>"},
      {"text node rewritten escaped", L"<a>x</a>",
       [](CEDOMW& d) {
         d.FindElem();
         d.IntoElem();
         d.FindNode(CEDOMW::kText);
         // The answer "164" is 1 from SetData followed by 64, the kind of the text node, which is
         // still the main position after the rewrite.
         return (Log() << d.SetData(L"<y>", 0) << d.GetNodeType()).str();
       },
       L"<a>&lt;y&gt;</a>", L"164"},
      {"out of an element keeps the one left as child", L"<a><b/><c/></a>",
       [](CEDOMW& d) {
         d.FindElem();
         d.IntoElem();
         d.FindElem(L"c");
         d.OutOfElem();
         // The child position is on c, the last child, so a search for another child starts behind
         // it and finds none.
         return (Log() << d.GetTagName() << d.GetChildTagName() << d.FindChildElem()).str();
       },
       L"<a><b/><c/></a>", L"ac0"},
      {"nothing under a comment", L"<!-- c -->",
       [](CEDOMW& d) {
         d.FindNode();
         // IntoElem accepts a node of whatever kind and answers 1; it is the adding that is
         // refused, before and after going in.
         return (Log() << d.AddChildElem(L"x") << d.IntoElem() << d.AddElem(L"x")).str();
       },
       L"<!-- c -->", L"010"},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.name);
    CEDOMW doc;
    doc.SetDoc(c.start);
    // The script has to run before the text is compared, since it makes the edits.
    EXPECT_EQ(c.script(doc), c.answer);
    EXPECT_EQ(doc.GetDoc(), c.doc);
  }
}

TEST(XmlDocument, StreamRoundTripAndShortStreams) {
  CEDOMW doc;
  // Both characters lie outside ASCII, so the sizes compared below are those of encoded bytes, not
  // of characters.
  doc.SetDoc(L"<a t=\"\u00e9\">\u4e2d</a>");
  IStream* stream = SHCreateMemStream(nullptr, 0);
  ASSERT_EQ(doc.Save(stream), 1);
  STATSTG stat{};
  stream->Stat(&stat, STATFLAG_NONAME);
  EXPECT_EQ(stat.cbSize.QuadPart, doc.GetSaveSizeMax());
  // Saving leaves the stream at its end, so it has to be wound back before reading.
  stream->Seek({}, STREAM_SEEK_SET, nullptr);
  CEDOMW back;
  EXPECT_EQ(back.Load(stream), 1);
  EXPECT_EQ(back.GetDoc(), doc.GetDoc());
  stream->Release();

  IStream* empty = SHCreateMemStream(nullptr, 0);
  EXPECT_EQ(CEDOMW().Save(empty), 0);
  empty->Release();

  const std::string full = "\x05\x00\x00\x00<a/>x";
  const std::string shorts[] = {full.substr(0, 3), full.substr(0, 7), std::string("\xff\xff\xff\x7f<a/>", 8),
                                std::string("\0\0\0\0", 4)};
  for (const std::string& bytes : shorts) {
    IStream* in = SHCreateMemStream(reinterpret_cast<const BYTE*>(bytes.data()), static_cast<UINT>(bytes.size()));
    // Filled anew for each stream, so that a load that cleared the document before failing would
    // be noticed.
    back.SetDoc(L"<kept/>");
    EXPECT_EQ(back.Load(in), 0);
    EXPECT_EQ(back.GetDoc(), L"<kept/>");
    in->Release();
  }
  // The cast picks the stream overload; a bare nullptr would fit the path overload as well.
  EXPECT_EQ(back.Load(static_cast<IStream*>(nullptr)), 0);
}

TEST(XmlDocument, Utf16AndUtf8FilesLoadAlike) {
  const auto dir = MakeTempDir();
  // The last character lies beyond U+FFFF: a surrogate pair in UTF-16 and four bytes in UTF-8.
  const std::wstring text = L"<r a=\"\u00e9\">\u4e2d\U0001F600</r>";
  const std::string utf8 = kp::WideToUtf8(text);
  WriteFileBytes(dir / "u8.xml", utf8);
  // The extra byte makes the length odd; half a code unit at the end must not reach the text.
  WriteFileBytes(dir / "u16.xml", "\xff\xfe" + kp::WideToUtf16LEBytes(text, false) + "\x01");
  WriteFileBytes(dir / "bom.xml", "\xef\xbb\xbf" + utf8);
  WriteFileBytes(dir / "mark-only.xml", "\xff\xfe");
  WriteFileBytes(dir / "empty.xml", "");
  CEDOMW a;
  CEDOMW b;
  ASSERT_EQ(a.Load((dir / "u8.xml").wstring().c_str()), 1);
  ASSERT_EQ(b.Load((dir / "u16.xml").wstring().c_str()), 1);
  EXPECT_EQ(a.GetDoc(), text);
  EXPECT_EQ(b.GetDoc(), text);
  CEDOMW bom;
  ASSERT_EQ(bom.Load((dir / "bom.xml").wstring().c_str()), 1);
  EXPECT_EQ(bom.FindNode(), 1);
  EXPECT_EQ(bom.GetNodeType(), CEDOMW::kText);
  // A UTF-8 byte order mark is not removed on loading: it becomes a text node in front of the root
  // element.
  EXPECT_EQ(bom.GetData(), L"\uFEFF");
  CEDOMW mark;
  mark.SetDoc(L"<old/>");
  // A file with just the UTF-16 mark loads as an empty document and replaces the old text, while
  // the file of no bytes below fails and leaves it.
  EXPECT_EQ(mark.Load((dir / "mark-only.xml").wstring().c_str()), 1);
  EXPECT_EQ(mark.GetDoc(), L"");
  mark.SetDoc(L"<old/>");
  EXPECT_EQ(mark.Load((dir / "empty.xml").wstring().c_str()), 0);
  EXPECT_EQ(mark.Load((dir / "missing.xml").wstring().c_str()), 0);
  EXPECT_EQ(mark.Load(static_cast<const wchar_t*>(nullptr)), 0);
  EXPECT_EQ(mark.Load(L""), 0);
  // None of the four failed loads touched the text.
  EXPECT_EQ(mark.GetDoc(), L"<old/>");
}

TEST(XmlDocument, SavesUtf8WithoutMarkAndEmptyDocumentsFail) {
  const auto dir = MakeTempDir();
  const std::wstring path = (dir / "out.xml").wstring();
  CEDOMW doc;
  doc.SetDoc(L"<r>\u00e9</r>");
  ASSERT_EQ(doc.Save(path.c_str()), 1);
  EXPECT_EQ(ReadFileBytes(dir / "out.xml"), "<r>\xc3\xa9</r>");
  EXPECT_EQ(CEDOMW().Save(path.c_str()), 0);
  // The failed save has still emptied the file: the text written by the first document is gone.
  EXPECT_EQ(ReadFileBytes(dir / "out.xml"), "");
  EXPECT_EQ(doc.Save(static_cast<const wchar_t*>(nullptr)), 0);
  EXPECT_EQ(doc.Save((dir / "no-such-folder" / "x.xml").wstring().c_str()), 0);
}

// A document built through the interface is well-formed XML, and an independent parser reads
// back the same names, data and attributes.
TEST(XmlDocument, BuiltDocumentsReadBackWithXmllint) {
  CEDOMW doc;
  doc.AddHeader();
  doc.AddElem(L"catalog");
  doc.SetAttrib(L"title", L"Tom & \"Jerry\" <1>");
  doc.IntoElem();
  doc.AddElem(L"photo", L"a < b & c > 'd'");
  // Writing the data left the main position on photo, so the attribute goes there and not on the
  // new text.
  doc.SetAttrib(L"name", L"\u00e9t\u00e9.jpg");
  doc.AddNode(CEDOMW::kComment, L"note");
  doc.AddElem(L"raw");
  doc.SetData(L"<keep & raw>", 1);
  // Goes in front of raw, where the position is. The element order becomes photo, first, raw, with
  // the comment after photo, as the queries by index expect.
  doc.InsertElem(L"first");
  doc.AddChildElem(L"inner", L"x");
  const auto dir = MakeTempDir();
  const auto path = dir / "built.xml";
  ASSERT_EQ(doc.Save(path.wstring().c_str()), 1);
  // Checks well-formedness alone; the queries below compare the content.
  EXPECT_EQ(RunProgram("/usr/bin/xmllint", {"--noout", path.string()}).exit_code, 0);
  const std::pair<const char*, const char*> queries[] = {
      {"string(/catalog/@title)", "Tom & \"Jerry\" <1>"},
      {"string(/catalog/photo)", "a < b & c > 'd'"},
      {"string(/catalog/photo/@name)", "\xc3\xa9t\xc3\xa9.jpg"},
      {"string(/catalog/raw)", "<keep & raw>"},
      {"string(/catalog/first/inner)", "x"},
      {"name(/catalog/*[1])", "photo"},
      {"name(/catalog/*[2])", "first"},
      {"string(/catalog/comment())", " note "},
  };
  for (const auto& [query, expected] : queries) {
    SCOPED_TRACE(query);
    const auto run = RunProgram("/usr/bin/xmllint", {"--xpath", query, path.string()});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    // The tool ends its result with a line break, which the expected text lacks.
    EXPECT_EQ(run.out, std::string(expected) + "\n");
  }
}

}  // namespace
