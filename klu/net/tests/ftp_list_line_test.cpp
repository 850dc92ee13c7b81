// SPDX-License-Identifier: GPL-3.0-or-later
// Lines of FTP folder listings in every form the parser reads, with glibc's timegm as the
// calendar's oracle, and the listing a real FTP server on loopback writes for files whose
// sizes and times the test set.
#include "klu/net/ftp_list_line.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <cstdint>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <sstream>
#include <string>

#include "kba/runtime.h"
#include "klu/net/ftp_client.h"
#include "klu/net/tests/ftp_test_server.h"

namespace {

namespace fs = std::filesystem;

// Turns a calendar date into seconds since 1970. tm counts years from 1900 and months from 0, and
// timegm reads the fields as UTC, so the expected values do not depend on the time zone of the
// machine as they would with mktime.
int64_t Utc(int year, int month, int day, int hour = 0, int minute = 0) {
  std::tm fields{};
  fields.tm_year = year - 1900;
  fields.tm_mon = month - 1;
  fields.tm_mday = day;
  fields.tm_hour = hour;
  fields.tm_min = minute;
  return timegm(&fields);
}

enum Kind { kFile, kFolder, kLink, kOther };

// One line and what must be read from it. A size or time of -1 means that the parser has to leave
// the matching has flag false.
struct LineCase {
  const char* line;
  std::string name;
  Kind kind;
  int64_t size;  // -1: none given
  int64_t time;  // -1: none given
};

// A fixed present for lines that give a time but no year. Dec 31 23:00 is one hour earlier and so
// belongs to 2026, while Jan 15 9:30 is read as two weeks ahead, in 2027. With the real clock
// these expectations would change from day to day.
const int64_t kNow = Utc(2027, 1, 1, 0, 0);

TEST(FtpListLine, ReadsEveryListingForm) {
  // The name is not always the rest of the line. A link loses its target, so "www -> public" gives
  // "www", and "CORE.DIR;1" gives "CORE" as a folder, while a file keeps its version, as in
  // "00README.TXT;1". Two-digit years fall on both sides of the century: 99 is 1999 and 00 is
  // 2000. In the 12-hour form 12:05AM is 0:05 and 12:30PM stays 12:30. For the device the second
  // of its two numbers, 3, is taken as the size.
  const LineCase cases[] = {
      {"-rw-r--r--   1 owner group  589 Apr 14  2000 readme.txt", "readme.txt", kFile, 589, Utc(2000, 4, 14)},
      {"drwxr-xr-x   2 owner group 4096 Mar  3 14:05 photos", "photos", kFolder, 4096, Utc(2026, 3, 3, 14, 5)},
      {"-rw-r--r--   1 owner group 5 Dec 31 23:00 late", "late", kFile, 5, Utc(2026, 12, 31, 23, 0)},
      // A year ago and one day more is further back than the window: the coming date instead.
      {"-rw-r--r--   1 owner group 5 Jan 15 9:30 soon", "soon", kFile, 5, Utc(2027, 1, 15, 9, 30)},
      {"-rw-r--r--   1 owner group 12 jAN  1  2020 my photo 1.jpg", "my photo 1.jpg", kFile, 12, Utc(2020, 1, 1)},
      {"lrwxrwxrwx   1 owner group 6 Jan  1  2020 www -> public", "www", kLink, 6, Utc(2020, 1, 1)},
      {"drwxrwxr-x               folder        2 May 10  1996 network", "network", kFolder, 2, Utc(1996, 5, 10)},
      {"d [R----F--] supervisor            512       Jan 16  2001    login", "login", kFolder, 512, Utc(2001, 1, 16)},
      {"crw-rw-rw-   1 root  root  1, 3 Jan  1  2020 null", "null", kOther, 3, Utc(2020, 1, 1)},
      {"+i8388621.29609,m824255902,/,\tdev", "dev", kFolder, -1, 824255902},
      {"+i8388621.44468,m839956783,r,s10376,\tRFCEPLF", "RFCEPLF", kFile, 10376, 839956783},
      {"CORE.DIR;1      1  8-SEP-1996 16:09 [SYSTEM] (RWE,RWE,RE,RE)", "CORE", kFolder, -1, Utc(1996, 9, 8, 16, 9)},
      {"00README.TXT;1      2 30-DEC-1996 17:44 [SYSTEM] (RWED,RWED,RE,RE)", "00README.TXT", kFile, -1,
       Utc(1996, 12, 30, 17, 44)},
      {"04-14-00  03:47PM                  589 readme.htm", "readme.htm", kFile, 589, Utc(2000, 4, 14, 15, 47)},
      {"04-27-00  12:05AM       <DIR>          licensed", "licensed", kFolder, -1, Utc(2000, 4, 27, 0, 5)},
      {"11-30-99  12:30PM                   7 old.txt", "old.txt", kFile, 7, Utc(1999, 11, 30, 12, 30)},
      // Numbers too large for any file or calendar: the size stops at the largest value, a
      // time beyond the year 9999 is no time.
      {"+s99999999999999999999999,m99999999999999999999,r,\tbig", "big", kFile, INT64_MAX, -1},
      {"CORE.DIR;1  1  8-SEP-99999999999999999999 16:09 [SYSTEM]", "CORE", kFolder, -1, -1},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.line);
    FtpListLine parsed;
    ASSERT_TRUE(ParseListLine(c.line, std::strlen(c.line), parsed, kNow));
    // The parser returns the name as a start and a length within the caller's line, so the line
    // has to live as long as the name is used.
    EXPECT_EQ(std::string(c.line + parsed.nameStart, parsed.nameLength), c.name);
    // A link counts as both, since the line does not tell whether it leads to a folder or a file.
    // The device counts as neither.
    EXPECT_EQ(parsed.changeFolder, c.kind == kFolder || c.kind == kLink);
    EXPECT_EQ(parsed.retrieve, c.kind == kFile || c.kind == kLink);
    EXPECT_EQ(parsed.hasSize, c.size >= 0);
    // Without a size only the flag is checked; the number in the record then has no meaning.
    if (c.size >= 0) {
      EXPECT_EQ(parsed.size, c.size);
    }
    EXPECT_EQ(parsed.hasTime, c.time >= 0);
    if (c.time >= 0) {
      EXPECT_EQ(parsed.time, c.time);
    }
  }
  // The table has no column for the identifier, so it is checked here: it runs from behind the "i"
  // to the comma.
  FtpListLine eplf;
  const char eplfLine[] = "+i8388621.29609,m824255902,/,\tdev";
  ASSERT_TRUE(ParseListLine(eplfLine, sizeof eplfLine - 1, eplf, kNow));
  EXPECT_EQ(eplf.id, "8388621.29609");
}

// Each line breaks off or goes wrong at one point: no name after the date, a minute of one digit,
// no tab before the name, no AM or PM, month 13, hour 25. Oversized years, days and hours in the
// last three make the whole line invalid, whereas an oversized size or timestamp in the test above
// only reaches its limit or leaves the time out.
TEST(FtpListLine, RejectsLinesOfNoForm) {
  for (const char* line : {"", "x", "total 12", "drwxr-xr-x 2 o g 4096 Mar 3", "drwxr-xr-x 2 o g 4096 Mar 3 1:5 x",
                           "+i1,m2,/", "04-14-00 03:47 589 x", "04-14-00  03:47PM  big readme.htm",
                           "13-14-00  03:47PM  5 x", "04-14-00  25:47PM  5 x", "Welcome to the server",
                           "-rw-r--r-- 1 o g 5 Jan 1 99999999999999999999 x", "-rw-r--r-- 1 o g 5 Jan 99999999999 2020 x",
                           "-rw-r--r-- 1 o g 5 Jan 1 99999:99 x"}) {
    FtpListLine parsed;
    EXPECT_FALSE(ParseListLine(line, std::strlen(line), parsed, kNow)) << line;
  }
}

TEST(FtpListLine, ReadsTheListingOfARealServer) {
  KbaInit();
  const fs::path root = kelvo::test::MakeTempDir("listed");
  kelvo::test::WriteFileBytes(root / "old photo.jpg", std::string(1234, 'x'));
  kelvo::test::WriteFileBytes(root / "new.htm", std::string(77, 'y'));
  fs::create_directory(root / "album");
  // The time of day and the 9 seconds are there to be lost: the listing shows an old file by date
  // and year, so midnight of May 6 is what comes back.
  const int64_t old = Utc(2019, 5, 6, 7, 8) + 9;
  // Ten days ago, rounded down to a full minute because a listing shows no seconds. That is recent
  // enough for the hour and minute to be listed. The parser reads them as UTC, so the server must
  // list in UTC for the times to match.
  const int64_t recent = (std::time(nullptr) / 60 - 10 * 24 * 60) * 60;
  const utimbuf oldTimes{static_cast<time_t>(old), static_cast<time_t>(old)};
  const utimbuf recentTimes{static_cast<time_t>(recent), static_cast<time_t>(recent)};
  // The times are set after the contents were written, since writing would set them to the present
  // again.
  ASSERT_EQ(utime((root / "old photo.jpg").c_str(), &oldTimes), 0);
  ASSERT_EQ(utime((root / "new.htm").c_str(), &recentTimes), 0);
  klu::test::LoopbackServer server;
  ASSERT_TRUE(klu::test::StartFtpServer(server, root));
  CFTPClient2 client;
  ASSERT_TRUE(client.Connect(0, 0, "", 0, "", "", "127.0.0.1", server.port(), klu::test::kFtpUser,
                             klu::test::kFtpPassword, ""));
  ASSERT_TRUE(client.OpenFileTransfer("", "LIST"));
  std::string listing;
  char block[1024];
  // got starts at 1 only to enter the loop. A read that succeeds with 0 bytes marks the end of the
  // listing, and a failed read ends the test.
  for (int got = 1; got > 0;) {
    ASSERT_TRUE(client.ReadFileData(block, sizeof block, got));
    listing.append(block, static_cast<size_t>(got));
  }
  ASSERT_TRUE(client.CloseFileTransfer());
  std::istringstream lines(listing);
  int seen = 0;
  for (std::string line; std::getline(lines, line);) {
    // Lines of a listing end in CR LF and getline removes only the LF. The CR would otherwise
    // become the last character of the name.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    FtpListLine parsed;
    // No time is passed here, so the parser falls back on its default, which has to fit the date
    // that was computed from the real clock.
    ASSERT_TRUE(ParseListLine(line.data(), line.size(), parsed)) << line;
    const std::string name = line.substr(parsed.nameStart, parsed.nameLength);
    SCOPED_TRACE(line);
    ++seen;
    if (name == "album") {
      EXPECT_TRUE(parsed.changeFolder);
      EXPECT_FALSE(parsed.retrieve);
    } else if (name == "old photo.jpg") {
      EXPECT_TRUE(parsed.retrieve);
      EXPECT_EQ(parsed.size, 1234);
      EXPECT_EQ(parsed.time, Utc(2019, 5, 6)) << "an old file is listed with its year only";
    } else {
      EXPECT_EQ(name, "new.htm");
      EXPECT_EQ(parsed.size, 77);
      EXPECT_EQ(parsed.time, recent);
    }
  }
  // Counts the lines, because an entry absent from the listing would not fail any check inside the
  // loop.
  EXPECT_EQ(seen, 3) << listing;
  KbaDone();
}

}  // namespace
