// SPDX-License-Identifier: GPL-3.0-or-later
// The custom information file as its editor writes and reads it: the written shape, a file
// written read back equal (by the editor's reader, by the support library's items and by an
// independent XML parser), the replacement through a temporary file, and broken files giving
// no rows.
#include "kba/custom_info_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "kba/kim_info.h"
#include "platform/win/text.h"
#include "tests/support/started_library.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

// Follows rows of seven strings through the editor's functions: rows to text, text to a file, and
// a file back to rows. The same file is also given to the support library, whose path setting the
// fixture resets after each test. The editor's reader and the library differ on purpose in what
// they accept: the reader keeps unknown types and any number of rows, while the library numbers at
// most 64 fields. Each test works in its own temporary folder.
constexpr wchar_t kNamespace[] = L"http://example.invalid/project/";

// The result is filled by position: label, type, choices, property, prefix, namespace, mandatory.
// Prefix and namespace are the same for all rows built here.
KimCustomInfoRow Row(std::wstring label, std::wstring type, std::wstring choices, std::wstring property,
                     std::wstring mandatory = L"") {
  return {std::move(label), std::move(type), std::move(choices), std::move(property), L"proj", kNamespace,
          std::move(mandatory)};
}

// Collects the standard output of a shell command until the pipe ends. A pipe that can't be opened
// gives an empty string, and the exit status is not looked at, so a failing command shows up as a
// text mismatch in the caller.
std::string Output(const std::string& command) {
  std::string text;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return text;
  char buffer[512];
  for (size_t count; (count = fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, count);
  pclose(pipe);
  return text;
}

class CustomInfoFile : public StartedLibrary {
 protected:
  void TearDown() override {
    KimSetCustomInfoXMLPath(nullptr, 1);
    StartedLibrary::TearDown();
  }
  // The three members are initialised in this order, each from the one before, so they must not be
  // rearranged. The space in the folder's name makes the tests cover paths that need quoting.
  fs::path folder_ = kelvo::test::MakeTempDir("custom info");
  fs::path file_ = folder_ / "custominfo.xml";
  std::wstring path_ = kp::Utf8ToWide(file_.string());
};

TEST_F(CustomInfoFile, TheTextHasTheWrittenShape) {
  // The first row has characters that must be escaped inside a quoted attribute; the apostrophe
  // may stay as it is. In the second, "a;;b;" splits into four parts, of which the two empty ones
  // are dropped, leaving two choice elements. Its empty mandatory value leaves the attribute out.
  const std::vector<KimCustomInfoRow> rows = {
      Row(L"Photographer's \"name\" & <role>", L"text", L"", L"Photographersname", L"yes"),
      Row(L"Stage", L"text", L"a;;b;", L"Stage"),
  };
  EXPECT_EQ(KimCustomInfoFileText(rows),
            "\xEF\xBB\xBF<custompanel>\r\n"
            "<element type=\"text\" label=\"Photographer's &quot;name&quot; &amp; &lt;role&gt;\" "
            "xmp_path=\"Photographersname\" xmp_ns_prefix=\"proj\" xmp_namespace=\"http://example.invalid/project/\" "
            "mandatory=\"yes\" />\r\n"
            "<element type=\"text\" label=\"Stage\" xmp_path=\"Stage\" xmp_ns_prefix=\"proj\" "
            "xmp_namespace=\"http://example.invalid/project/\">\r\n"
            "<choice value=\"a\" />\r\n"
            "<choice value=\"b\" />\r\n"
            "</element>\r\n"
            "</custompanel>\r\n");
  // A choice is cut to 63 characters. The first check finds a value of exactly that length, and
  // the second makes sure no run of 64 is left anywhere.
  const std::wstring longChoice(70, L'x');
  const std::string cut = KimCustomInfoFileText({Row(L"Long", L"text", longChoice, L"Long")});
  EXPECT_NE(cut.find("value=\"" + std::string(63, 'x') + "\""), std::string::npos);
  EXPECT_EQ(cut.find(std::string(64, 'x')), std::string::npos);
}

TEST_F(CustomInfoFile, AWrittenFileIsReadBackEqual) {
  std::vector<KimCustomInfoRow> rows;
  // 64 rows fill every id from 109 to 172. The remainders mix the optional parts: row 0 is a text
  // field with choices and is mandatory, while row 63 is a datetime with choices and is not
  // mandatory.
  for (int i = 0; i < 64; ++i) {
    const std::wstring n = std::to_wstring(i);
    rows.push_back(Row(L"F\u00E9 \"" + n + L"\" & <x>", i % 2 ? L"datetime" : L"text", i % 3 ? L"" : L"a;b\u00FC;c" + n,
                       L"F" + n, i % 5 ? L"" : L"yes"));
  }
  ASSERT_TRUE(KimWriteCustomInfoFile(path_.c_str(), rows));
  std::vector<KimCustomInfoRow> read;
  ASSERT_TRUE(KimReadCustomInfoFile(path_.c_str(), read));
  EXPECT_EQ(read, rows);

  // The support library's items, numbered in file order.
  KimSetCustomInfoXMLPath(path_.c_str(), 1);
  sXMPCustomFieldsInfo info = {};
  // Row 63 has id 109 + 63 = 172, the last one available.
  ASSERT_EQ(KimInfoGetXMPCustomFieldsInfo(172, info), 1);
  EXPECT_EQ(std::wstring(info.label), rows[63].label);
  EXPECT_EQ(info.type, kCustomFieldDateTime);
  ASSERT_EQ(KimInfoGetXMPCustomFieldsInfo(109, info), 1);
  // The written file has one element per choice; the library joins them again with semicolons.
  EXPECT_EQ(std::wstring(info.choices), L"a;b\u00FC;c0");
  EXPECT_EQ(info.flags, kCustomFieldMandatory);

  // An independent parser sees the same definitions.
  const std::string seen = Output("python3 -c \"import sys, xml.etree.ElementTree as t; r = t.parse(sys.argv[1]).getroot(); "
                                  "e = r.findall('element'); print(r.tag, len(e), e[3].get('label'), e[3].get('xmp_path'), "
                                  "[c.get('value') for c in e[0].findall('choice')])\" '" +
                                  file_.string() + "'");
  EXPECT_EQ(seen, "custompanel 64 F\u00E9 \"3\" & <x> F3 ['a', 'b\u00FC', 'c0']\n");
}

TEST_F(CustomInfoFile, TheFileIsReplacedThroughATemporaryFile) {
  ASSERT_TRUE(KimWriteCustomInfoFile(path_.c_str(), {Row(L"Old", L"text", L"", L"Old")}));
  struct stat before {};
  ASSERT_EQ(stat(file_.c_str(), &before), 0);
  ASSERT_TRUE(KimWriteCustomInfoFile(path_.c_str(), {Row(L"New", L"text", L"", L"New")}));
  struct stat after {};
  ASSERT_EQ(stat(file_.c_str(), &after), 0);
  // A rename brings the new file's inode with it, whereas writing into the existing file would
  // keep the old number.
  EXPECT_NE(before.st_ino, after.st_ino) << "a new file renamed over the old one";
  // Counts the folder's entries; a temporary file left over would make it 2.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1) << "nothing left beside it";

  EXPECT_FALSE(KimWriteCustomInfoFile(L"/no/such/folder/custominfo.xml", {Row(L"Lost", L"text", L"", L"Lost")}));
  std::vector<KimCustomInfoRow> read;
  // A file that can't be opened is a failure, unlike one with broken content, which reads
  // successfully as no rows.
  EXPECT_FALSE(KimReadCustomInfoFile(L"/no/such/folder/custominfo.xml", read));
}

TEST_F(CustomInfoFile, RowsKeepWhatTheFileHolds) {
  // Element A has both forms of choices, and the attribute wins. In B the attribute is empty, so
  // the child elements count, without the empty one: "1;2". C shows that missing attributes become
  // empty strings. Types are kept as spelled, even unknown ones.
  const std::string text =
      "<custompanel>"
      "<element type=\"DateTime\" label=\"A\" xmp_path=\"A\" xmp_ns_prefix=\"p\" xmp_namespace=\"u#\" choices=\"x;y\">"
      "<choice value=\"ignored\"/></element>"
      "<element type=\"colour\" label=\"B\" choices=\"\"><choice value=\"1\"/><choice value=\"\"/><choice value=\"2\"/>"
      "</element>"
      "<element label=\"C\"/>"
      "</custompanel>";
  const std::vector<KimCustomInfoRow> rows = KimParseCustomInfoRows(text);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0], (KimCustomInfoRow{L"A", L"DateTime", L"x;y", L"A", L"p", L"u#", L""}));
  EXPECT_EQ(rows[1], (KimCustomInfoRow{L"B", L"colour", L"1;2", L"", L"", L"", L""}));
  EXPECT_EQ(rows[2], (KimCustomInfoRow{L"C", L"", L"", L"", L"", L"", L""}));

  std::string many = "<custompanel>";
  for (int i = 0; i < 70; ++i) many += "<element label=\"F" + std::to_string(i) + "\"/>";
  EXPECT_EQ(KimParseCustomInfoRows(many + "</custompanel>").size(), 70u) << "the editor reads every row";
}

TEST_F(CustomInfoFile, BrokenFilesGiveNoRows) {
  // Besides plain garbage, the cases cover a lone byte order mark, an unclosed root, a second root
  // after a complete first one, a repeated attribute, bytes that are not UTF-8, a wrong root name
  // and a long run of opening brackets. Rows met before the error must not be returned either.
  const std::string cases[] = {
      "",
      "not xml",
      "\xEF\xBB\xBF",
      "<custompanel><element label=\"A\">",
      "<custompanel><element label=\"A\"/></custompanel><custompanel>",
      "<custompanel><element label=\"A\" label=\"B\"/></custompanel>",
      "<custompanel><element label=\"\xFF\xFE\"/></custompanel>",
      "<root><element label=\"A\"/></root>",
      std::string(20000, '<'),
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(text.substr(0, 60));
    EXPECT_TRUE(KimParseCustomInfoRows(text).empty());
    kelvo::test::WriteFileBytes(file_, text);
    // The row put in beforehand shows that reading replaces the caller's list and doesn't add to
    // it.
    std::vector<KimCustomInfoRow> rows = {Row(L"Kept", L"text", L"", L"Kept")};
    EXPECT_TRUE(KimReadCustomInfoFile(path_.c_str(), rows));
    EXPECT_TRUE(rows.empty());
  }
}

}  // namespace
