// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/win/profile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/win/errors.h"
#include "platform/win/file_ops.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

// Checks reading and writing of ini files through the private profile calls, using files whose
// exact bytes the tests write first. One sample text is stored in three encodings and put through
// the same cases, so the results must not depend on the encoding. A second fixture passes small
// sizes for a marked buffer to show which units a call touches, and the writer fixture compares
// the whole file after its changes. Expected lists hold zero units inside, so they are built with
// explicit lengths.
const std::wstring kProfile =
    L"; a comment before any section\r\n"
    L"Orphan=skipped\r\n"
    L"[General]\r\n"
    L"  Name =  Alice  \r\n"
    L"Quoted=\"  spaced value  \"\r\n"
    L"Single='x'\r\n"
    L"Mismatch=\"abc'\r\n"
    L"Empty=\r\n"
    L"NoEquals\r\n"
    L"; Hidden=1\r\n"
    L"Count = 42\r\n"
    L"Negative=-17\r\n"
    L"Hex=0x1F\r\n"
    L"Trailing=12abc\r\n"
    L"Word=abc\r\n"
    L"QuotedNumber=\"7\"\r\n"
    L"name=second\r\n"
    L"\r\n"
    L"[ general ]\n"
    L"Other=in a later section of the same name\n"
    L"[\u00DCn\u00EFcode]\r"
    L"Schl\u00FCssel=Wert \u2713 \U0001F600\r";

// The parameter of the Profile tests: UTF-8 with and without a byte order mark, and UTF-16LE,
// which Encode writes with its mark.
enum class Encoding { kUtf8, kUtf8WithMark, kUtf16LE };

std::string Encode(const std::wstring& text, Encoding encoding) {
  switch (encoding) {
    case Encoding::kUtf8: return kp::WideToUtf8(text);
    case Encoding::kUtf8WithMark: return "\xEF\xBB\xBF" + kp::WideToUtf8(text);
    case Encoding::kUtf16LE: return "\xFF\xFE" + kp::WideToUtf16LEBytes(text, false);
  }
  // Not reached for the three enumerators; it gives the function a result on every path.
  return {};
}

// Each test gets a fresh file in the encoding of its parameter, and the expected values are the
// same for all three.
class Profile : public testing::TestWithParam<Encoding> {
 protected:
  void SetUp() override {
    path_ = kelvo::test::MakeTempDir("profile") / "settings.ini";
    kelvo::test::WriteFileBytes(path_, Encode(kProfile, GetParam()));
  }

  // Builds the result from the returned length instead of stopping at the first zero, so lists of
  // names keep their inner terminators. The final terminator of a list is not part of that length.
  std::wstring String(const wchar_t* section, const wchar_t* key, const wchar_t* fallback) const {
    wchar_t buffer[256];
    // The temporary path string lives until the end of the full expression, so its pointer stays
    // valid during the call.
    const DWORD length = GetPrivateProfileStringW(section, key, fallback, buffer, 256, path_.wstring().c_str());
    return std::wstring(buffer, length);
  }

  // The result is unsigned, so a negative value comes back wrapped: -17 is 4294967279.
  UINT Int(const wchar_t* section, const wchar_t* key, INT fallback) const {
    return GetPrivateProfileIntW(section, key, fallback, path_.wstring().c_str());
  }

  std::filesystem::path path_;
};

TEST_P(Profile, FindsValuesByTheWindowsRules) {
  struct Case {
    const wchar_t* section;
    const wchar_t* key;
    const wchar_t* fallback;
    std::wstring expected;
  };
  // Blanks around names and values are dropped, but a matching pair of quotes is removed and the
  // blanks inside it stay; a mismatched pair is ordinary text. A key that is present but empty
  // gives an empty value, not the fallback, and a fallback loses its trailing blanks. Lines before
  // the first section cannot be reached, not even with an empty section name. Letter case is
  // ignored beyond ASCII too.
  const Case cases[] = {
      {L"General", L"Name", L"def", L"Alice"},
      {L"GENERAL", L"name", L"def", L"Alice"},  // case-insensitive, first match wins
      {L" General ", L" Name ", L"def", L"Alice"},
      {L"General", L"Quoted", L"def", L"  spaced value  "},
      {L"General", L"Single", L"def", L"x"},
      {L"General", L"Mismatch", L"def", L"\"abc'"},
      {L"General", L"Empty", L"def", L""},
      {L"General", L"NoEquals", L"def", L""},
      {L"General", L"; Hidden", L"def", L"def"},
      {L"General", L"Missing", L"def", L"def"},
      {L"General", L"Missing", L"def  \t", L"def"},
      {L"General", L"Missing", nullptr, L""},
      {L"General", L"Other", L"def", L"def"},  // only the first section of a name is read
      {L"Nowhere", L"Name", L"def", L"def"},
      {L"", L"Orphan", L"def", L"def"},
      {L"\u00FCN\u00CFCODE", L"SCHL\u00DCSSEL", L"def", L"Wert \u2713 \U0001F600"},
  };
  for (const Case& c : cases) EXPECT_EQ(String(c.section, c.key, c.fallback), c.expected) << c.section << "/" << c.key;
}

TEST_P(Profile, ReadsIntegers) {
  struct Case {
    const wchar_t* key;
    INT fallback;
    UINT expected;
  };
  // Reading stops at the first character that is no digit, so 12abc gives 12, and abc gives 0
  // because the key exists. 0x1F is read as hexadecimal, 16 + 15 = 31. The fallback is used for an
  // empty value, a missing key and a null key.
  const Case cases[] = {
      {L"Count", 5, 42},
      {L"Negative", 5, static_cast<UINT>(-17)},
      {L"Hex", 5, 31},
      {L"Trailing", 5, 12},
      {L"Word", 5, 0},
      {L"QuotedNumber", 5, 7},
      {L"Empty", 5, 5},
      {L"Missing", -3, static_cast<UINT>(-3)},
      {nullptr, 9, 9},
  };
  for (const Case& c : cases) EXPECT_EQ(Int(L"General", c.key, c.fallback), c.expected) << (c.key ? c.key : L"null");
}

TEST_P(Profile, ListsSectionsAndKeys) {
  // A null section lists the section names in file order, the repeated one included, although
  // lookups read the first. Three names of 7 units, each with its terminator, make 24.
  EXPECT_EQ(String(nullptr, L"ignored", L"def"), std::wstring(L"General\0general\0\u00DCn\u00EFcode\0", 24));
  EXPECT_EQ(String(L"\u00DCn\u00EFcode", nullptr, L"def"), std::wstring(L"Schl\u00FCssel\0", 10));
  // Only the start of the list is compared: 4 + 6 + 6 letters and three terminators are 19 units.
  EXPECT_EQ(String(L"general", nullptr, L"def").substr(0, 19), std::wstring(L"Name\0Quoted\0Single\0", 19));
  // An unknown section gives the fallback here too, not an empty list.
  EXPECT_EQ(String(L"Nowhere", nullptr, L"def"), L"def");
}

// Without this the TEST_P bodies above would have no parameters to run with.
INSTANTIATE_TEST_SUITE_P(Encodings, Profile,
                         testing::Values(Encoding::kUtf8, Encoding::kUtf8WithMark, Encoding::kUtf16LE));

// Shows what is written when the caller's size is too small for the value or list.
class ProfileBuffers : public testing::Test {
 protected:
  void SetUp() override {
    path_ = kelvo::test::MakeTempDir("profile") / "small.ini";
    kelvo::test::WriteFileBytes(path_, "[One]\nKey=Value\nSecond=2\n[Two]\n");
  }

  // The result, and the whole 10-unit buffer as left behind ('#' marks untouched units).
  std::pair<DWORD, std::wstring> Call(const wchar_t* section, const wchar_t* key, DWORD size) const {
    // The buffer is larger than the sizes passed, so a write beyond the size would overwrite a
    // mark and be seen. The size must not exceed 10.
    std::wstring buffer(10, L'#');
    const DWORD result = GetPrivateProfileStringW(section, key, L"Default", buffer.data(), size,
                                                  path_.wstring().c_str());
    return {result, buffer};
  }

  std::filesystem::path path_;
};

TEST_F(ProfileBuffers, CutsValuesAndListsByTheDocumentedRule) {
  struct Case {
    const wchar_t* section;
    const wchar_t* key;
    DWORD size;
    DWORD result;
    std::wstring buffer;
  };
  // A value keeps room for one terminator: Value with size 4 becomes Val and returns 3, and size 6
  // just fits. A list needs a second one at its end: One and Two with their terminators take 8
  // units, so size 9 fits and returns 8, while size 8 keeps 6 units and ends in two zeros. A cut
  // fallback follows the value rule, and size 0 touches nothing.
  const Case cases[] = {
      {L"One", L"Key", 8, 5, std::wstring(L"Value\0####", 10)},
      {L"One", L"Key", 6, 5, std::wstring(L"Value\0####", 10)},
      {L"One", L"Key", 4, 3, std::wstring(L"Val\0######", 10)},  // cut: size-1
      {L"One", L"Key", 1, 0, std::wstring(L"\0#########", 10)},
      {L"One", L"Key", 0, 0, L"##########"},
      {L"One", L"Missing", 4, 3, std::wstring(L"Def\0######", 10)},
      {nullptr, nullptr, 9, 8, std::wstring(L"One\0Two\0\0#", 10)},  // fits with the final terminator
      {nullptr, nullptr, 8, 8 - 2, std::wstring(L"One\0Tw\0\0##", 10)},  // cut: size-2, two terminators
      {nullptr, nullptr, 2, 0, std::wstring(L"\0\0########", 10)},
      {nullptr, nullptr, 1, 0, std::wstring(L"\0#########", 10)},
      {L"one", nullptr, 8, 8 - 2, std::wstring(L"Key\0Se\0\0##", 10)},
      {L"Two", nullptr, 8, 0, std::wstring(L"\0#########", 10)},
  };
  for (const Case& c : cases) {
    const auto [result, buffer] = Call(c.section, c.key, c.size);
    EXPECT_EQ(result, c.result) << c.size;
    EXPECT_EQ(buffer, c.buffer) << c.size;
  }
}

TEST(ProfileFiles, MissingFileGivesTheDefault) {
  const std::filesystem::path missing = kelvo::test::MakeTempDir("profile") / "missing.ini";
  wchar_t buffer[16];
  SetLastError(0);
  // The fallback is delivered without its trailing blank, which makes 8 units, and the last error
  // still reports the missing file.
  EXPECT_EQ(GetPrivateProfileStringW(L"S", L"K", L"fallback ", buffer, 16, missing.wstring().c_str()), 8u);
  EXPECT_STREQ(buffer, L"fallback");
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(GetPrivateProfileIntW(L"S", L"K", 12, missing.wstring().c_str()), 12u);
  // A null file name also gives the fallback.
  EXPECT_EQ(GetPrivateProfileIntW(L"S", L"K", 12, nullptr), 12u);
  // Listing the sections of a missing file gives an empty list; the fallback x is not used.
  EXPECT_EQ(GetPrivateProfileStringW(nullptr, nullptr, L"x", buffer, 16, missing.wstring().c_str()), 0u);
  EXPECT_EQ(buffer[0], L'\0');
}

TEST(ProfileFiles, NarrowCallsUseUtf8) {
  // Non-ASCII letters in the folder and file name check that the path, too, is taken as UTF-8.
  const std::filesystem::path path = kelvo::test::MakeTempDir("profil\xC3\xA9") / "r\xC3\xA9glages.ini";
  kelvo::test::WriteFileBytes(path, "[Caf\xC3\xA9]\nCl\xC3\xA9=Cr\xC3\xA8me\nLevel=3\n");
  char buffer[32];
  // Narrow lengths count bytes: the value has 5 letters, one of them 2 bytes long, which makes 6.
  // The section is asked for with a capital accented letter and is still found.
  EXPECT_EQ(GetPrivateProfileStringA("CAF\xC3\x89", "cl\xC3\xA9", "", buffer, sizeof(buffer), path.c_str()), 6u);
  EXPECT_STREQ(buffer, "Cr\xC3\xA8me");
  EXPECT_EQ(GetPrivateProfileStringA(nullptr, nullptr, nullptr, buffer, sizeof(buffer), path.c_str()), 6u);
  // Reads one byte past the returned length to check the second terminator that closes the list.
  EXPECT_EQ(std::string(buffer, 7), std::string("Caf\xC3\xA9\0", 6) + '\0');
  EXPECT_EQ(GetPrivateProfileStringA("Caf\xC3\xA9", "None", nullptr, buffer, sizeof(buffer), path.c_str()), 0u);
  EXPECT_EQ(GetPrivateProfileIntA("caf\xC3\xA9", "LEVEL", 0, path.c_str()), 3u);
  EXPECT_EQ(GetPrivateProfileIntA("caf\xC3\xA9", nullptr, 4, path.c_str()), 4u);
}

// ---- Writing ----

class ProfileWriter : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = kelvo::test::MakeTempDir("profile_write");
    path_ = folder_ / "album.ini";
  }

  // Keeps the wide path in a member so that the pointer outlives this call. The next call assigns
  // the member again, so a pointer should be used at once and not stored.
  const wchar_t* File() const {
    file_ = path_.wstring();
    return file_.c_str();
  }

  // Raw bytes, so that line ends and byte order marks take part in the comparison.
  std::string Text() const { return kelvo::test::ReadFileBytes(path_); }

  std::filesystem::path folder_;
  std::filesystem::path path_;
  // Mutable because File is const but has to refresh this storage.
  mutable std::wstring file_;
};

TEST_F(ProfileWriter, KeepsTheOtherLinesOfTheFile) {
  kelvo::test::WriteFileBytes(path_,
                              "; kept comment\r\n"
                              "[One]\r\n"
                              "A = 1\r\n"
                              "; inside\r\n"
                              "B=2\r\n"
                              "\r\n"
                              "[Two]\r\n"
                              "C=3\r\n");
  // The key is matched without regard to case, and its line is written anew in the caller's
  // spelling: "A = 1" becomes "a=changed".
  EXPECT_TRUE(WritePrivateProfileStringW(L"one", L"a", L"changed", File()));
  // A new key goes after the last filled line of its section, before the blank line that separates
  // it from the next one.
  EXPECT_TRUE(WritePrivateProfileStringW(L"One", L"New", L"added", File()));
  // An unknown section is added at the end of the file.
  EXPECT_TRUE(WritePrivateProfileStringW(L"Three", L"D", L"4", File()));
  EXPECT_EQ(Text(),
            "; kept comment\r\n"
            "[One]\r\n"
            "a=changed\r\n"
            "; inside\r\n"
            "B=2\r\n"
            "New=added\r\n"
            "\r\n"
            "[Two]\r\n"
            "C=3\r\n"
            "[Three]\r\n"
            "D=4\r\n");
  wchar_t buffer[32];
  EXPECT_EQ(GetPrivateProfileStringW(L"Three", L"D", L"", buffer, 32, File()), 1u);
  EXPECT_STREQ(buffer, L"4");
}

TEST_F(ProfileWriter, DeletesKeysAndSections) {
  kelvo::test::WriteFileBytes(path_, "[One]\nA=1\nB=2\n[Two]\nC=3\n[Three]\nD=4\n");
  // A null value deletes the key, and a null key, as in the next call, deletes the whole section.
  EXPECT_TRUE(WritePrivateProfileStringW(L"One", L"A", nullptr, File()));
  EXPECT_TRUE(WritePrivateProfileStringW(L"Two", nullptr, nullptr, File()));
  // Deleting a key that does not exist counts as success and changes nothing.
  EXPECT_TRUE(WritePrivateProfileStringW(L"One", L"Missing", nullptr, File()));
  EXPECT_TRUE(WritePrivateProfileSectionW(L"Three", nullptr, File()));
  EXPECT_EQ(Text(), "[One]\nB=2\n");  // the file's own line ends stay

  // Deleting from a missing file creates nothing.
  const std::filesystem::path missing = folder_ / "missing.ini";
  EXPECT_TRUE(WritePrivateProfileStringW(L"One", L"A", nullptr, missing.wstring().c_str()));
  EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST_F(ProfileWriter, CreatesMissingFilesButNotFolders) {
  // A file that does not exist yet is created, here as UTF-8 without a mark and with carriage
  // return and line feed at the line ends.
  EXPECT_TRUE(WritePrivateProfileStringA("Caf\xC3\xA9", "Cl\xC3\xA9", "Cr\xC3\xA8me", path_.c_str()));
  EXPECT_EQ(Text(), "[Caf\xC3\xA9]\r\nCl\xC3\xA9=Cr\xC3\xA8me\r\n");

  const std::wstring nowhere = (folder_ / "missing/album.ini").wstring();
  SetLastError(0);
  EXPECT_FALSE(WritePrivateProfileStringW(L"S", L"K", L"V", nowhere.c_str()));
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  SetLastError(0);
  // A key without a section has no place to go and is refused, while three null names, as in the
  // last call, are accepted.
  EXPECT_FALSE(WritePrivateProfileStringW(nullptr, L"K", L"V", File()));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_TRUE(WritePrivateProfileStringW(nullptr, nullptr, nullptr, File()));
}

TEST_F(ProfileWriter, KeepsEncodingPermissionsAndMarks) {
  // Starts from UTF-16LE with its mark; the rewritten file must keep both, even though the new
  // value would also fit in UTF-8.
  kelvo::test::WriteFileBytes(path_, "\xFF\xFE" + kp::WideToUtf16LEBytes(L"[S]\r\nK=old\r\n", false));
  chmod(path_.c_str(), 0640);
  // Set before the write, so the checks below show whether hidden and system marks and the mode
  // 0640 survive the rewriting.
  ASSERT_TRUE(SetFileAttributesW(File(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
  EXPECT_TRUE(WritePrivateProfileStringW(L"S", L"K", L"new \u2713", File()));
  EXPECT_EQ(Text(), "\xFF\xFE" + kp::WideToUtf16LEBytes(L"[S]\r\nK=new \u2713\r\n", false));
  EXPECT_EQ(GetFileAttributesW(File()), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
  EXPECT_EQ(std::filesystem::status(path_).permissions(), static_cast<std::filesystem::perms>(0640));
  // Nothing but the profile is left in the folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_), {}), 1);
}

TEST_F(ProfileWriter, LeavesFilesThatAreNotWritable) {
  // The superuser may write to a read-only file, so the refusal expected below would not happen.
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
  kelvo::test::WriteFileBytes(path_, "[S]\r\nK=old\r\n");
  // The folder stays writable, so swapping in a new file by a rename would succeed in spite of
  // this mode. The refusal has to come from the mode of the file itself.
  chmod(path_.c_str(), 0440);
  SetLastError(0);
  EXPECT_FALSE(WritePrivateProfileStringW(L"S", L"K", L"refused", File()));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_EQ(Text(), "[S]\r\nK=old\r\n");
}

TEST_F(ProfileWriter, ReadsAndReplacesWholeSections) {
  kelvo::test::WriteFileBytes(path_, "[Keep]\r\nX=1\r\n[Site]\r\n Title = Trip \r\n; note\r\nLocal\r\n\r\n[After]\r\nY=2\r\n");
  wchar_t list[64];
  // The outer blanks of a line go and the inner ones stay; comments and blank lines are left out,
  // while a line without an equals sign is listed. That gives 12 + 1 + 5 + 1 = 19 units, and the
  // comparison adds the final terminator as the 20th.
  const DWORD length = GetPrivateProfileSectionW(L"site", list, 64, File());
  EXPECT_EQ(std::wstring(list, length + 1), std::wstring(L"Title = Trip\0Local\0", 20));
  // Size 8 leaves 6 units after the two terminators.
  EXPECT_EQ(GetPrivateProfileSectionW(L"site", list, 8, File()), 6u);  // cut like a list
  EXPECT_EQ(GetPrivateProfileSectionW(L"None", list, 64, File()), 0u);

  // The lines of the section are replaced, the comment among them, but the blank line before the
  // next section stays. The literal's own terminator supplies the second zero that ends the list.
  EXPECT_TRUE(WritePrivateProfileSectionW(L"Site", L"A=1\0B=2\0", File()));
  EXPECT_TRUE(WritePrivateProfileSectionA("New", "C=3\0", path_.c_str()));
  EXPECT_EQ(Text(), "[Keep]\r\nX=1\r\n[Site]\r\nA=1\r\nB=2\r\n\r\n[After]\r\nY=2\r\n[New]\r\nC=3\r\n");
  char narrow[16];
  // Three letters and their terminator; the fifth byte compared below is the one that ends the
  // list.
  EXPECT_EQ(GetPrivateProfileSectionA("New", narrow, sizeof narrow, path_.c_str()), 4u);
  EXPECT_EQ(std::string(narrow, 5), std::string("C=3\0", 5));
}

}  // namespace
