// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "kba/kim_info_files.h"
#include "platform/win/clock.h"
#include "platform/win/file_ops.h"
#include "platform/win/text.h"
#include "tests/support/started_library.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using kelvo::test::ReadFileBytes;
using kelvo::test::WriteFileBytes;

// Writes texts, dates and ratings into image files and checks them with two readers: the library's
// own detection call and exiftool as an independent one. Each test that changes a sample image
// works on a copy in a temporary folder, so the corpus stays as it is. Keyword lists run through
// most of the tests as strings that each end in a null, with an empty string closing the list. The
// last tests cover the fallback for the capture time and files that must not be touched.
fs::path CopyOf(const std::string& name) {
  const fs::path copy = kelvo::test::MakeTempDir("files") / name;
  WriteFileBytes(copy, ReadFileBytes(kelvo::test::CorporaDir() / "exiftool-images" / name));
  return copy;
}

std::wstring Wide(const fs::path& path) { return kp::Utf8ToWide(path.string()); }

// The reference tool's values of the tags in a file, "[group] name : value" each.
std::set<std::string> ToolValues(const fs::path& file, const std::vector<std::string>& tags) {
  // -G1 prints the specific group, such as IFD0 or ExifIFD, -s prints tag names instead of
  // descriptions, and -q keeps other messages out of the output.
  std::vector<std::string> args = {"-G1", "-s", "-q"};
  for (const std::string& tag : tags) args.push_back("-" + tag);
  args.push_back(file.string());
  const kelvo::test::RunResult result = kelvo::test::RunProgram("/usr/bin/exiftool", args);
  EXPECT_EQ(result.exit_code, 0) << result.err;
  std::set<std::string> values;
  std::istringstream text(result.out);
  for (std::string line; std::getline(text, line);) {
    // The tool pads its columns with spaces. Leading spaces go and runs shrink to one, so "[IFD0]
    // Artist    : A. Writer" becomes "[IFD0] Artist : A. Writer". Runs of spaces inside a value
    // shrink too, so expected values must not contain them.
    std::string squeezed;
    for (char c : line)
      if (c != ' ' || (!squeezed.empty() && squeezed.back() != ' ')) squeezed.push_back(c);
    values.insert(squeezed);
  }
  return values;
}

// The conversion applies no time zone, so the fields stay wall-clock time, as EXIF dates are
// written. Milliseconds stay 0, which an exact comparison relies on.
FILETIME WallClock(WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second) {
  SYSTEMTIME time{};
  time.wYear = year;
  time.wMonth = month;
  time.wDay = day;
  time.wHour = hour;
  time.wMinute = minute;
  time.wSecond = second;
  FILETIME file_time{};
  SystemTimeToFileTime(&time, &file_time);
  return file_time;
}

bool SameTime(const FILETIME& a, const FILETIME& b) {
  return a.dwLowDateTime == b.dwLowDateTime && a.dwHighDateTime == b.dwHighDateTime;
}

class FileMetadata : public StartedLibrary {};

TEST_F(FileMetadata, TextsDateAndRatingReachTheFileAndReadBack) {
  KELVO_NEED_CORPORA();
  const fs::path file = CopyOf("Canon.jpg");
  // The length is given because the constructor would otherwise stop at the first null. The nine
  // characters are "sea", "boat" and their two nulls; c_str() adds the null that closes the list.
  const std::wstring keywords(L"sea\0boat\0", 9);
  const FILETIME taken = WallClock(2021, 6, 30, 14, 5, 9);
  // The mask takes the low eight flags except the joining one, so these keywords replace the
  // file's own instead of being added to them.
  ASSERT_NE(KimSetImageTextDataW(Wide(file).c_str(), L"Harbour", L"A. Writer", L"Boats at dawn", L"(c) A. Writer",
                                 keywords.c_str(), &taken, 4, 0xFF & ~kKimTextKeywordsJoined),
            0);
  const std::set<std::string> values = ToolValues(file, {"Artist", "Copyright", "DateTimeOriginal"});
  EXPECT_TRUE(values.contains("[IFD0] Artist : A. Writer"));
  EXPECT_TRUE(values.contains("[IFD0] Copyright : (c) A. Writer"));
  EXPECT_TRUE(values.contains("[ExifIFD] DateTimeOriginal : 2021:06:30 14:05:09"));

  KimImageTextDescriptionW description{};
  int text = 0;
  int camera = 0;
  ASSERT_TRUE(KimDetectImageExtensionsW(Wide(file).c_str(), &text, &camera, nullptr, &description, nullptr, nullptr,
                                        nullptr, nullptr, nullptr, 0));
  EXPECT_EQ(text, 1);
  EXPECT_EQ(camera, 1);
  ASSERT_TRUE(description.title && description.author && description.copyright && description.keywords);
  EXPECT_STREQ(description.title, L"Harbour");
  EXPECT_STREQ(description.author, L"A. Writer");
  EXPECT_STREQ(description.copyright, L"(c) A. Writer");
  // Nine characters are read explicitly, as a plain string comparison would end after "sea".
  EXPECT_EQ(std::wstring(description.keywords, 9), keywords);
  EXPECT_TRUE(SameTime(description.date_taken, taken));
  EXPECT_EQ(description.rating, 4);
  KimFreeImageTextDescriptionStringsW(&description);
  // Freeing also resets the pointers, so the texts have to be compared before it.
  EXPECT_EQ(description.title, nullptr);
  // The copy was created only now, so a match shows that the time comes from the written capture
  // date and not from the file system.
  EXPECT_TRUE(SameTime(KimInfoGetDateTimeCreatedW(Wide(file).c_str()), taken));
}

TEST_F(FileMetadata, KeywordsReachTheExifKeywordFieldToo) {
  KELVO_NEED_CORPORA();
  const fs::path file = CopyOf("Canon.jpg");
  // The two keywords take eight characters with their nulls; the ninth is the literal's own
  // terminator, which closes the list.
  const std::wstring keywords(L"sea\0b\u00e5t\0", 9);
  ASSERT_NE(KimSetImageTextDataW(Wide(file).c_str(), nullptr, nullptr, nullptr, nullptr, keywords.c_str(), nullptr, 0,
                                 kKimTextKeywords),
            0);
  EXPECT_TRUE(ToolValues(file, {"XPKeywords"}).contains("[IFD0] XPKeywords : sea;b\xC3\xA5t"));
  // A null text whose flag is set clears the value; the tool then prints no line for the tag.
  ASSERT_NE(KimSetImageTextDataW(Wide(file).c_str(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0,
                                 kKimTextKeywords),
            0);
  EXPECT_TRUE(ToolValues(file, {"XPKeywords"}).empty());
}

TEST_F(FileMetadata, KeywordsJoinTheFilesOwnAndNullTextsClearValues) {
  KELVO_NEED_CORPORA();
  const fs::path file = CopyOf("ExifTool.jpg");
  const std::wstring first(L"one\0two\0", 9);
  const std::wstring second(L"two\0three\0", 11);
  ASSERT_NE(KimSetImageTextDataW(Wide(file).c_str(), nullptr, nullptr, nullptr, nullptr, first.c_str(), nullptr, 0,
                                 kKimTextKeywords),
            0);
  // The narrow call is given "two" again, which the file already has. Joining keeps one copy and
  // appends the new word: one, two, three. The literal's terminator closes the list.
  ASSERT_NE(KimSetImageTextData(file.string().c_str(), nullptr, nullptr, nullptr, nullptr, "two\0three\0", nullptr, 0,
                                kKimTextKeywordsJoined),
            0);
  ASSERT_TRUE(KimSetAuthorAndCopyrightW(Wide(file).c_str(), 1, nullptr, L"ignored"));
  KimImageTextDescriptionW description{};
  ASSERT_TRUE(KimDetectImageExtensionsW(Wide(file).c_str(), nullptr, nullptr, nullptr, &description, nullptr,
                                        nullptr, nullptr, nullptr, nullptr, 0));
  ASSERT_TRUE(description.keywords);
  // Fifteen characters cover the three words with their nulls (4 + 4 + 6) and the null that closes
  // the list.
  EXPECT_EQ(std::wstring(description.keywords, 15), std::wstring(L"one\0two\0three\0\0", 15));
  EXPECT_EQ(description.author, nullptr);
  ASSERT_TRUE(description.copyright);
  EXPECT_STREQ(description.copyright, L"Copyright 2004 Phil Harvey");
  KimFreeImageTextDescriptionStringsW(&description);
  const std::set<std::string> values = ToolValues(file, {"Artist", "Copyright"});
  EXPECT_FALSE(values.contains("[IFD0] Artist : Phil Harvey"));
  EXPECT_TRUE(values.contains("[IFD0] Copyright : Copyright 2004 Phil Harvey"));
}

TEST_F(FileMetadata, CaptureTimeFallsBackToTheFilesCreationTime) {
  KELVO_NEED_CORPORA();
  const fs::path camera = CopyOf("Canon.jpg");
  // This date is stored in the image; the copy's own creation time is that of the test run.
  EXPECT_TRUE(SameTime(KimInfoGetDateTimeCreatedW(Wide(camera).c_str()), WallClock(2003, 12, 4, 6, 46, 52)));

  const fs::path plain = kelvo::test::MakeTempDir("plain") / "plain.txt";
  WriteFileBytes(plain, "no image");
  WIN32_FILE_ATTRIBUTE_DATA data{};
  ASSERT_TRUE(GetFileAttributesExW(Wide(plain).c_str(), GetFileExInfoStandard, &data));
  // A file without image data has no capture date, so the creation time reported by the system is
  // returned unchanged.
  EXPECT_TRUE(SameTime(KimInfoGetDateTimeCreatedW(Wide(plain).c_str()), data.ftCreationTime));

  // With no file to ask, or no name at all, the result is a zero time.
  EXPECT_TRUE(SameTime(KimInfoGetDateTimeCreatedW(Wide(plain.parent_path() / "gone.jpg").c_str()), FILETIME{}));
  EXPECT_TRUE(SameTime(KimInfoGetDateTimeCreatedW(nullptr), FILETIME{}));
}

TEST_F(FileMetadata, FilesThatCannotCarryTextsAreLeftAlone) {
  KELVO_NEED_CORPORA();
  const fs::path file = CopyOf("BMP.bmp");
  const std::string original = ReadFileBytes(file);
  EXPECT_EQ(KimSetImageTextDataW(Wide(file).c_str(), L"Title", nullptr, nullptr, nullptr, nullptr, nullptr, 0,
                                 kKimTextTitle),
            0);
  // The refusal has to come before anything is written: the bytes must match, not just the return
  // value.
  EXPECT_EQ(ReadFileBytes(file), original);
  EXPECT_EQ(KimSetImageTextDataW(Wide(file.parent_path() / "gone.jpg").c_str(), L"Title", nullptr, nullptr, nullptr,
                                 nullptr, nullptr, 0, kKimTextTitle),
            0);
  // Setting a text on a missing file must not create it.
  EXPECT_FALSE(fs::exists(file.parent_path() / "gone.jpg"));
  KimImageTextDescriptionW description{};
  EXPECT_FALSE(KimDetectImageExtensionsW(Wide(file.parent_path() / "gone.jpg").c_str(), nullptr, nullptr, nullptr,
                                         &description, nullptr, nullptr, nullptr, nullptr, nullptr, 0));
  EXPECT_EQ(description.title, nullptr);
}

}  // namespace
