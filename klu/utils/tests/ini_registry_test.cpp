// SPDX-License-Identifier: GPL-3.0-or-later
// INI files in a code page against the profile rules (first duplicate wins, quotes stripped,
// names without case, ';' comments only at a line's start), round trips in UTF-8, section
// lists, and registry values with their defaults and limits.
#include "klu/utils/ini_registry.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

// Two groups of tests. The INI tests share a fixture that supplies only a folder and a path; a
// test that needs the file makes it, as raw bytes or through the write calls, and reads it back.
// The registry test works on one key under HKEY_CURRENT_USER and depends on its order: the first
// reads find no value but leave the key in place, which is then opened and filled for the later
// reads.
constexpr UINT kUtf8 = 65001;

class IniFile : public testing::Test {
 protected:
  fs::path folder_ = kelvo::test::MakeTempDir("ini");
  // Built from folder_, so it must stay declared after it: members are initialised in declaration
  // order.
  std::wstring file_ = (folder_ / "gallery.ini").wstring();
};

TEST_F(IniFile, ValuesAreReadByTheProfileRules) {
  kelvo::test::WriteFileBytes(file_,
                              "; comment line\n"
                              "[Gallery]\n"
                              "Title=first\n"
                              "title=second\n"
                              "Quoted=\"  spaced  \"\n"
                              "Single='one'\n"
                              "Half=\"open\n"
                              "Trailing=value ; not a comment\n"
                              "  Padded  =   around   \n"
                              ";Hidden=yes\n"
                              "Accent=Žluťoučký kůň\n"
                              "[gallery]\n"
                              "Late=never\n"
                              "[Other]\n"
                              "Title=other\n");
  // Every lookup passes "default" as its fallback, so a row expecting that text says the key must
  // not be found.
  struct Case {
    const wchar_t *section, *key, *expected;
  } cases[] = {
      {L"Gallery", L"Title", L"first"},          // the first duplicate wins
      {L"GALLERY", L"TITLE", L"first"},          // names compare without case
      {L"Gallery", L"Quoted", L"  spaced  "},    // one pair of quotes stripped, inside kept
      {L"Gallery", L"Single", L"one"},
      {L"Gallery", L"Half", L"\"open"},          // an unmatched quote stays
      {L"Gallery", L"Trailing", L"value ; not a comment"},
      {L"Gallery", L"Padded", L"around"},
      {L"Gallery", L"Hidden", L"default"},       // a comment at the line's start
      {L"Gallery", L"Accent", L"Žluťoučký kůň"},
      {L"Gallery", L"Late", L"default"},         // the second section of the name is not read
      {L"Other", L"Title", L"other"},
      {L"Missing", L"Title", L"default"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.section << "/" << c.key);
    wchar_t out[64] = {};
    // The count is in bytes of the code page although the buffer holds wide characters: the Accent
    // value is 13 characters, six of them two bytes long in UTF-8, so 19 is returned.
    const DWORD count = IniGetString(c.section, c.key, L"default", out, 64, file_.c_str(), kUtf8);
    EXPECT_STREQ(c.expected, out);
    EXPECT_EQ(std::string(kp::WideToUtf8(c.expected)).size(), count) << "bytes of the narrow text";
    wchar_t wide[64] = {};
    // The wide form is given no code page, yet must yield the same text, accents included.
    IniGetStringW(c.section, c.key, L"default", wide, 64, file_.c_str());
    EXPECT_STREQ(c.expected, wide);
  }
  wchar_t cut[4] = {};
  // Room for four means three characters and the terminator, so "first" is cut to "fir".
  IniGetString(L"Gallery", L"Title", nullptr, cut, 4, file_.c_str(), kUtf8);
  EXPECT_STREQ(L"fir", cut);
}

TEST_F(IniFile, AMissingFileGivesTheDefaultWithoutTouchingTheDisk) {
  const std::wstring missing = (folder_ / "none.ini").wstring();
  // Filled beforehand so that a call that writes nothing cannot pass for one that does.
  wchar_t out[8] = L"xxxxxxx";
  EXPECT_EQ(5u, IniGetStringW(L"A", L"B", L"fixed", out, 8, missing.c_str()));
  EXPECT_STREQ(L"fixed", out);
  // The size passed is 4, not the array's 8; the result counts the three characters kept, without
  // the terminator.
  EXPECT_EQ(3u, IniGetStringW(L"A", L"B", L"default", out, 4, missing.c_str()));
  EXPECT_STREQ(L"def", out);
  EXPECT_EQ(0u, IniGetStringW(L"A", L"B", nullptr, out, 8, missing.c_str()));
  EXPECT_STREQ(L"", out);
  // With size 0 there is no room even for a terminator, so just the returned 0 is checked.
  EXPECT_EQ(0u, IniGetStringW(L"A", L"B", L"x", out, 0, missing.c_str()));
  EXPECT_FALSE(fs::exists(folder_ / "none.ini"));
}

TEST_F(IniFile, WrittenTextsReadBackAndListsKeepTheirTerminators) {
  // The file does not exist yet, so the first write has to create it along with the section.
  ASSERT_TRUE(IniWriteString(L"Šablona", L"Název", L"Léto u moře", file_.c_str(), kUtf8));
  ASSERT_TRUE(IniWriteString(L"Second", L"Key", L"v", file_.c_str(), kUtf8));
  wchar_t out[64] = {};
  // The lower-case š checks that names match without case beyond ASCII too.
  IniGetString(L"šablona", L"název", nullptr, out, 64, file_.c_str(), kUtf8);
  EXPECT_STREQ(L"Léto u moře", out);
  EXPECT_NE(std::string::npos, kelvo::test::ReadFileBytes(file_).find("Název=Léto u moře")) << "stored as UTF-8";

  wchar_t names[64] = {};
  const DWORD count = IniGetSectionNames(names, 64, file_.c_str(), kUtf8);
  // Counted in UTF-8 bytes without the list's final terminator: 8 + 1 + 6 + 1 = 16.
  EXPECT_EQ(std::string("Šablona").size() + 1 + std::string("Second").size() + 1, count);
  // This 16 is a different sum, in wide characters with the final terminator: 7 + 1 + 6 + 1 + 1.
  // The explicit length is needed because a plain string comparison would stop at the first null.
  EXPECT_EQ(std::wstring(L"Šablona\0Second\0\0", 16), std::wstring(names, 16));

  // The literal's own terminator supplies the second null that ends the list.
  const wchar_t lines[] = L"A=1\0Bé=2\0";
  ASSERT_TRUE(IniWriteSection(L"Second", lines, file_.c_str(), kUtf8));
  wchar_t keys[64] = {};
  // A null key asks for the section's key names. Key, written earlier, must be absent, since
  // writing a section replaces all its lines.
  IniGetString(L"Second", nullptr, nullptr, keys, 64, file_.c_str(), kUtf8);
  EXPECT_EQ(std::wstring(L"A\0Bé\0\0", 6), std::wstring(keys, 6));

  ASSERT_TRUE(IniWriteString(L"Second", L"A", nullptr, file_.c_str(), kUtf8));  // deletes the key
  IniGetString(L"Second", L"A", L"gone", out, 64, file_.c_str(), kUtf8);
  EXPECT_STREQ(L"gone", out);
  ASSERT_TRUE(IniWriteString(L"Second", nullptr, nullptr, file_.c_str(), kUtf8));  // deletes the section
  // Asks for Bé because A is already deleted and would give the fallback either way.
  IniGetString(L"Second", L"Bé", L"gone", out, 64, file_.c_str(), kUtf8);
  EXPECT_STREQ(L"gone", out);
}

TEST(RegistryValues, NumbersAreClampedAndTextsChecked) {
  const wchar_t* key = L"Software\\KelvoTest\\Update";
  // The limits apply to the default as well: 5 is lowered to 3 here, and 0 is raised to 2 in the
  // last of these reads.
  EXPECT_EQ(3u, RegReadDWordClamped(HKEY_CURRENT_USER, key, L"Missing", 5, 1, 3));
  // Limits of 0 and 0 mean no limits, otherwise 5 would become 0.
  EXPECT_EQ(5u, RegReadDWordClamped(HKEY_CURRENT_USER, key, L"Missing", 5, 0, 0));
  EXPECT_EQ(2u, RegReadDWordClamped(HKEY_CURRENT_USER, key, L"Missing", 0, 2, 9));

  HKEY opened = nullptr;
  // RegOpenKeyExW never creates a key, so this relies on the reads above having done so.
  ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_CURRENT_USER, key, 0, KEY_ALL_ACCESS, &opened)) << "reading made it";
  const DWORD seven = 7;
  RegSetValueExW(opened, L"LastCheckDay", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&seven), sizeof(seven));
  RegCloseKey(opened);
  RegWriteString(HKEY_CURRENT_USER, key, L"SkipMessages", L"12;15;");
  RegWriteString(HKEY_CURRENT_USER, key, L"Nothing", nullptr);

  // Any nonzero number reads as exactly 1, here from a stored 7.
  EXPECT_EQ(1, RegReadBool(HKEY_CURRENT_USER, key, L"LastCheckDay", FALSE));
  EXPECT_EQ(7u, RegReadDWordClamped(HKEY_CURRENT_USER, key, L"LastCheckDay", 0, 0, 0));
  EXPECT_EQ(TRUE, RegReadBool(HKEY_CURRENT_USER, key, L"SkipMessages", TRUE)) << "a text is no number";
  EXPECT_EQ(L"12;15;", RegReadString(HKEY_CURRENT_USER, key, L"SkipMessages", L"d"));
  EXPECT_EQ(L"d", RegReadString(HKEY_CURRENT_USER, key, L"LastCheckDay", L"d")) << "a number is no text";
  EXPECT_EQ(L"d", RegReadString(HKEY_CURRENT_USER, key, L"Nothing", L"d"));
  // Unlike the INI reads, which cut a long text to fit, RegReadString gives the default instead of
  // a part.
  const std::wstring longText(1500, L'x');
  RegWriteString(HKEY_CURRENT_USER, key, L"Long", longText.c_str());
  EXPECT_EQ(L"d", RegReadString(HKEY_CURRENT_USER, key, L"Long", L"d")) << "longer than the buffer";
  // The open-key form has no limit unless asked.
  ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_CURRENT_USER, key, 0, KEY_READ, &opened));
  EXPECT_EQ(RegQueryText(opened, L"Long"), longText);
  // One below the length of 1500: a text over the limit gives no value, not its first 1499
  // characters.
  EXPECT_EQ(RegQueryText(opened, L"Long", 1499), std::nullopt);
  EXPECT_EQ(RegQueryText(opened, L"LastCheckDay"), std::nullopt) << "a number is no text";
  RegCloseKey(opened);
}

}  // namespace
