// SPDX-License-Identifier: GPL-3.0-or-later
// Keyword folders prepared for real: keyword list texts written as "keywords.xml" and checked
// line by line and with xmllint, the carry-over from a moved data folder, from an earlier
// version's data folder and from the predecessor's keyword list, and the default keywords.
#include "klu/browser/keywords/keyword_store_setup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "kba/keywords_file.h"
#include "klu/tests/language_module.h"
#include "platform/win/registry.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

class KeywordStoreSetup : public testing::Test {
 protected:
  void TearDown() override { fs::remove_all(dir_); }
  static std::wstring Wide(const fs::path& path) { return kp::Utf8ToWide(path.string()); }
  static void SetUserString(const wchar_t* keyPath, const wchar_t* name, const std::wstring& value) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, keyPath, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                             static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);
    RegCloseKey(key);
  }
  static void DeleteUserKey(const wchar_t* keyPath) { RegDeleteKeyW(HKEY_CURRENT_USER, keyPath); }
  fs::path Folder(const std::string& name) {
    const fs::path folder = dir_ / name;
    fs::create_directories(folder);
    return folder;
  }
  static std::string File(const fs::path& folder) { return kelvo::test::ReadFileBytes(folder / "keywords.xml"); }
  static void ExpectValidXml(const fs::path& folder) {
    const auto lint = kelvo::test::RunProgram("/usr/bin/xmllint", {"--noout", (folder / "keywords.xml").string()});
    EXPECT_EQ(lint.exit_code, 0) << lint.err;
  }

  const KluLanguageModule language_;
  const fs::path dir_ = kelvo::test::MakeTempDir("keyword_store");
};

TEST_F(KeywordStoreSetup, ListTextsBecomeTheSortedNestedFile) {
  struct Case {
    const wchar_t* text;
    std::string body;  // the lines inside "hierarchy"
  };
  const Case cases[] = {
      {L"Places:Prague;;Sunset;", "\t\t<keyword category=\"yes\" name=\"Places\">\r\n"
                                  "\t\t\t<keyword category=\"no\" name=\"Prague\" />\r\n"
                                  "\t\t</keyword>\r\n"
                                  "\t\t<keyword category=\"no\" name=\"Sunset\" />\r\n"},
      // Categories come first, names without regard to case; each category holds its one keyword.
      {L"B;a:x;;Y:z;;c;", "\t\t<keyword category=\"yes\" name=\"a\">\r\n"
                          "\t\t\t<keyword category=\"no\" name=\"x\" />\r\n"
                          "\t\t</keyword>\r\n"
                          "\t\t<keyword category=\"yes\" name=\"Y\">\r\n"
                          "\t\t\t<keyword category=\"no\" name=\"z\" />\r\n"
                          "\t\t</keyword>\r\n"
                          "\t\t<keyword category=\"no\" name=\"B\" />\r\n"
                          "\t\t<keyword category=\"no\" name=\"c\" />\r\n"},
      // An empty category closes at once; a name taken in any case or category is dropped, and
      // the names of a category that could not be added go to the current parent; the end of
      // the text ends the last name.
      {L"Empty:;;Trip:Rome;;rome;TRIP:Oslo;;Last", "\t\t<keyword category=\"yes\" name=\"Empty\" />\r\n"
                                                   "\t\t<keyword category=\"yes\" name=\"Trip\">\r\n"
                                                   "\t\t\t<keyword category=\"no\" name=\"Rome\" />\r\n"
                                                   "\t\t</keyword>\r\n"
                                                   "\t\t<keyword category=\"no\" name=\"Last\" />\r\n"
                                                   "\t\t<keyword category=\"no\" name=\"Oslo\" />\r\n"},
      // Nested categories; names with markup characters are escaped and read back unchanged.
      {L"A:B:\"Tom & Jerry\" <x>;;;", "\t\t<keyword category=\"yes\" name=\"A\">\r\n"
                                      "\t\t\t<keyword category=\"yes\" name=\"B\">\r\n"
                                      "\t\t\t\t<keyword category=\"no\" name=\"&quot;Tom &amp; Jerry&quot; &lt;x&gt;\" />\r\n"
                                      "\t\t\t</keyword>\r\n"
                                      "\t\t</keyword>\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(kp::WideToUtf8(c.text));
    const fs::path folder = Folder("list");
    CKdaKeywordSet<int> set;
    AddKeywordsFromText(set, c.text);
    ASSERT_TRUE(WriteKeywordsFile(set, Wide(folder).c_str()));
    EXPECT_EQ(File(folder), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<keywords version=\"2.0\">\r\n\t<hierarchy>\r\n" +
                                c.body + "\t</hierarchy>\r\n</keywords>\r\n");
    ExpectValidXml(folder);
    CKdaKeywordSet<int> back;
    ASSERT_EQ(KdaReadKeywordsFile(back, Wide(folder).c_str()), 1);
    EXPECT_EQ(back.FindKeyword(L"\"Tom & Jerry\" <x>") != nullptr, set.FindKeyword(L"\"Tom & Jerry\" <x>") != nullptr);
    fs::remove_all(folder);
  }
  // Nine lines: a category holding a keyword, and a top-level keyword with a description.
  CKdaKeywordSet<int> set;
  AddKeywordsFromText(set, L"Places:Prague;;");
  ASSERT_EQ(set.AddKeyword(nullptr, L"Sunset", L"Red & \"gold\"", nullptr, false, nullptr, nullptr), S_OK);
  const fs::path folder = Folder("nine");
  ASSERT_TRUE(WriteKeywordsFile(set, Wide(folder).c_str()));
  EXPECT_EQ(File(folder),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<keywords version=\"2.0\">\r\n\t<hierarchy>\r\n"
            "\t\t<keyword category=\"yes\" name=\"Places\">\r\n"
            "\t\t\t<keyword category=\"no\" name=\"Prague\" />\r\n"
            "\t\t</keyword>\r\n"
            "\t\t<keyword category=\"no\" name=\"Sunset\" description=\"Red &amp; &quot;gold&quot;\" />\r\n"
            "\t</hierarchy>\r\n</keywords>\r\n");
  ExpectValidXml(folder);
  EXPECT_FALSE(WriteKeywordsFile(set, L""));
}

TEST_F(KeywordStoreSetup, MovedDataFolderCarriesTheFileOverAndNeverReplacesOne) {
  const fs::path previous = Folder("old");
  const fs::path keywords = Folder("old/_@Keywords");
  CKdaKeywordSet<int> set;
  AddKeywordsFromText(set, L"Moved;");
  ASSERT_TRUE(WriteKeywordsFile(set, Wide(keywords).c_str()));

  const fs::path fresh = Folder("new");
  SetUpKeywordStore(Wide(fresh).c_str(), Wide(previous).c_str(), true);
  EXPECT_EQ(File(fresh), File(keywords));

  const fs::path taken = Folder("taken");
  kelvo::test::WriteFileBytes(taken / "keywords.xml", "mine");
  SetUpKeywordStore(Wide(taken).c_str(), Wide(previous).c_str(), true);
  EXPECT_EQ(File(taken), "mine");

  // A previous data folder without a keyword file leaves the new folder empty.
  const fs::path bare = Folder("bare");
  SetUpKeywordStore(Wide(bare).c_str(), Wide(Folder("nothing")).c_str(), true);
  EXPECT_FALSE(fs::exists(bare / "keywords.xml"));
}

TEST_F(KeywordStoreSetup, CarryOverTriesEarlierVersionsThenThePredecessorThenTheDefaults) {
  constexpr wchar_t kVersion9[] = L"Software\\KELVO\\Kelvo Lumiva 9\\Preferences\\Folders";
  constexpr wchar_t kFinder5[] = L"Software\\KELVO\\Kelvo Finder 5\\Preferences";
  const fs::path earlier = Folder("earlier");
  const fs::path earlierKeywords = Folder("earlier/_@Keywords");
  kelvo::test::WriteFileBytes(earlierKeywords / "keywords.xml", "earlier");
  SetUserString(kVersion9, L"DataFolder", Wide(earlier));
  SetUserString(kFinder5, L"Keywords", L"Old;Places:Paris;;");

  const fs::path first = Folder("first");
  SetUpKeywordStore(Wide(first).c_str(), nullptr, true);
  EXPECT_EQ(File(first), "earlier");

  DeleteUserKey(kVersion9);
  const fs::path second = Folder("second");
  SetUpKeywordStore(Wide(second).c_str(), nullptr, true);
  EXPECT_EQ(File(second).substr(File(second).find("\t\t<")),
            "\t\t<keyword category=\"yes\" name=\"Imported keywords\">\r\n"
            "\t\t\t<keyword category=\"yes\" name=\"Places\">\r\n"
            "\t\t\t\t<keyword category=\"no\" name=\"Paris\" />\r\n"
            "\t\t\t</keyword>\r\n"
            "\t\t\t<keyword category=\"no\" name=\"Old\" />\r\n"
            "\t\t</keyword>\r\n"
            "\t</hierarchy>\r\n</keywords>\r\n");

  // Without the user's carry-over choice, and with nothing to carry over, the defaults.
  const fs::path unchosen = Folder("unchosen");
  SetUpKeywordStore(Wide(unchosen).c_str(), nullptr, false);
  DeleteUserKey(kFinder5);
  const fs::path nothing = Folder("nothing");
  SetUpKeywordStore(Wide(nothing).c_str(), nullptr, true);
  for (const fs::path& folder : {unchosen, nothing}) {
    SCOPED_TRACE(folder.string());
    ExpectValidXml(folder);
    CKdaKeywordSet<int> set;
    ASSERT_EQ(KdaReadKeywordsFile(set, Wide(folder).c_str()), 1);
    EXPECT_NE(set.FindKeyword(L"Places"), nullptr);
    EXPECT_NE(set.FindKeyword(L"Family"), nullptr);
    EXPECT_EQ(set.FindKeyword(L"Paris"), nullptr);
  }

  // Restoring the defaults replaces a file; no folder does nothing.
  ResetKeywordsToDefault(Wide(first).c_str());
  EXPECT_NE(File(first).find("name=\"Family\""), std::string::npos);
  ResetKeywordsToDefault(L"");
}

}  // namespace
