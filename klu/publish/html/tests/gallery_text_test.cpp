// SPDX-License-Identifier: GPL-3.0-or-later
// The text, path, colour and geometry rules of the gallery API, SafeHTML against Python's
// html.escape, and the checksum functions against md5sum and iconv.
#include "klu/publish/html/gallery_text.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include "kba/media_context.h"
#include "klu/publish/html/tests/script_test_support.h"
#include "klu/utils/app_media_context.h"

namespace {

using script_test::ScriptFixture;
using script_test::Shell;


// Checks the text, path, number and geometry functions of the gallery namespace against fixed
// values, and the escaping and digests against command line tools. Plain functions are called
// directly, while the file and string digests and the EXIF texts run as script through
// ScriptFixture, which hands back the script's result as text. The descriptor digest needs a
// second thread and a signal, and WaitsInRead tells when that thread is blocked. GalleryExifText
// gives the application a media context for the length of a test.
TEST(GalleryText, PathRulesSplitAtTheLastSlashAndTheLastFullStop) {
  // The rules go by characters alone: the last full stop counts even in a folder name, so
  // /my.dir/file has the extension dir/file. Without a slash, GetFilePath and StripFilePath both
  // return the whole text. StripSlash takes off one slash at most. ReturnPath puts .. for each
  // name and keeps the slashes as they are, so a//b gives ..//.. and an empty path stays empty.
  const struct {
    std::wstring (*rule)(const std::wstring&);
    const wchar_t* path;
    const wchar_t* result;
  } cases[] = {
      {gallery::GetFileName, L"/photos/img.001.jpg", L"img.001"},
      {gallery::GetFileExt, L"/photos/img.001.jpg", L"jpg"},
      {gallery::StripFileExt, L"/photos/img.001.jpg", L"/photos/img.001"},
      {gallery::GetFileExt, L"/my.dir/file", L"dir/file"},
      {gallery::StripFileExt, L"/my.dir/file", L"/my"},
      {gallery::GetFileExt, L"/out/file", L""},
      {gallery::GetFilePath, L"file.txt", L"file.txt"},
      {gallery::StripFilePath, L"file.txt", L"file.txt"},
      {gallery::GetFilePath, L"/a/b.txt", L"/a"},
      {gallery::StripFilePath, L"/a/b.txt", L"b.txt"},
      {gallery::ForceSlash, L"/out", L"/out/"},
      {gallery::ForceSlash, L"/out/", L"/out/"},
      {gallery::ForceSlash, L"", L"/"},
      {gallery::StripSlash, L"/out//", L"/out/"},
      {gallery::StripSlash, L"", L""},
      {gallery::ReturnPath, L"images/thumbs/", L"../../"},
      {gallery::ReturnPath, L"a/b", L"../.."},
      {gallery::ReturnPath, L"a//b", L"..//.."},
      {gallery::ReturnPath, L"/x", L"/.."},
      {gallery::ReturnPath, L"", L""},
  };
  for (const auto& c : cases) EXPECT_EQ(c.rule(c.path), c.result) << c.path;
}

TEST(GalleryText, NumbersColoursAndReplacing) {
  // Red is the lowest byte: 255 + 128 * 256 = 33023. A part of 256 wraps to 0 and doesn't spill
  // into green.
  EXPECT_EQ(gallery::RgbColor(255, 128, 0), 33023);
  EXPECT_EQ(gallery::RgbColor(256, 0, 0), 0);
  // The text has red first, so the order of the bytes turns round: 33023 is 0x0080FF and gives
  // #FF8000.
  EXPECT_EQ(gallery::HexColor(33023), L"#FF8000");
  EXPECT_EQ(gallery::IntToStr(7, 3), L"007");
  // The sign counts towards the width, so -7 in four places has two zeros. A number longer than
  // the width is not cut.
  EXPECT_EQ(gallery::IntToStr(-7, 4), L"-007");
  EXPECT_EQ(gallery::IntToStr(12345, 2), L"12345");
  // The inserted text is not searched again: the first two letters become one, the third stays.
  // Otherwise the result would be a single letter, and replacing a full stop by two would never
  // end. An empty search text changes nothing.
  EXPECT_EQ(gallery::ReplaceAll(L"aaa", L"aa", L"a"), L"aa");
  EXPECT_EQ(gallery::ReplaceAll(L"abc", L"", L"x"), L"abc");
  EXPECT_EQ(gallery::ReplaceAll(L"a.b.c", L".", L".."), L"a..b..c");
  // A text doubled by each pass stops at the limit instead of taking all memory.
  std::wstring text = L"a";
  // The call that throws assigns nothing, so text keeps the result of the last good pass. Its
  // length doubles from 1, and the limit itself can still be reached.
  EXPECT_THROW(
      for (int pass = 0; pass < 40; ++pass) text = gallery::ReplaceAll(text, L"a", L"aa"), std::length_error);
  EXPECT_EQ(text.size(), gallery::kMaxTextLength);
}

TEST(GalleryText, RotatedBoundsAndImageMap) {
  // A quarter turn swaps the sides: the width of 200 now runs upwards from 0 to -199, and the
  // height of 100 runs to the right.
  const gallery::Bounds turned = gallery::RotatedBounds(90, 200, 100);
  EXPECT_EQ((std::vector<int>{turned.left, turned.top, turned.right, turned.bottom}),
            (std::vector<int>{0, -199, 100, 0}));
  const gallery::Bounds flat = gallery::RotatedBounds(0, 200, 100);
  EXPECT_EQ((std::vector<int>{flat.left, flat.top, flat.right, flat.bottom}), (std::vector<int>{0, 0, 200, 100}));
  const gallery::Bounds before = gallery::BoundsBeforeRotate(90, 200, 100);
  EXPECT_EQ((std::vector<int>{before.left, before.top, before.right, before.bottom}),
            (std::vector<int>{0, 0, 400, 50}));
  // The pairs go from the lower left corner over the upper left and upper right to the lower
  // right. With no turn, 100 by 50 at 10,20 ends at 110,70.
  EXPECT_EQ(gallery::RotatedImageMap(100, 50, 0, 10, 20), L"10,70,10,20,110,20,110,70");
}

TEST(GalleryText, CharsetNamesTakeTheLastRowOfTheirCodePage) {
  EXPECT_EQ(gallery::CharsetName(65001), L"utf-8");
  EXPECT_EQ(gallery::CharsetName(1250), L"windows-1250");
  EXPECT_EQ(gallery::CharsetName(37), L"ibm037");
  EXPECT_EQ(gallery::CharsetName(1143), L"x-ebcdic-finlandsweden-euro");
  // A code page without a row gives an empty text.
  EXPECT_EQ(gallery::CharsetName(12345), L"");
}

TEST(GalleryText, SafeHtmlEscapesAsHtmlEscapeDoesButKeepsQuotesAndBreaksLines) {
  // Python's html.escape(quote=False) escapes the same three characters; quotes stay in both.
  // The differences: line feeds (after CR LF) become <BR> here.
  const std::wstring text = L"Tom & Jerry <b>\"quoted\" 'single' &lt;";
  // A single quote would end the shell's quoted argument, so each one is written as '\'': close,
  // escaped quote, open again. The &lt; in the text shows that an existing entity is escaped once
  // more, to &amp;lt;.
  const std::string reference =
      Shell("/usr/bin/python3 -c 'import html,sys; sys.stdout.write(html.escape(sys.argv[1], quote=False))' '" +
            kp::WideToUtf8(gallery::ReplaceAll(text, L"'", L"'\\''")) + "'");
  EXPECT_EQ(kp::WideToUtf8(gallery::SafeHtml(text)), reference);
  // CR LF makes one break, not two, and a CR on its own stays.
  EXPECT_EQ(gallery::SafeHtml(L"a\r\nb\nc\rd"), L"a<BR>b<BR>c\rd");
}

class GalleryChecksums : public ScriptFixture {};

TEST_F(GalleryChecksums, FileAndStringDigestsMatchMd5sumAndIconv) {
  // The length of 8 is given because the bytes begin with a zero, where a plain C string would
  // end.
  template_.Write("data.bin", std::string("\x00\x01photo\xff", 8) + std::string(3000, 'x'));
  const std::string file = template_.path().string() + "/data.bin";
  // join puts commas between the results, and the missing file gives an empty text, which is why
  // the expected text ends with a comma.
  const std::wstring digests =
      RunBody("return [GetFileMD5('" + file +
              "'), GetStringMD5('P\\u0159\\u00edli\\u0161', 1250), GetStringMD5('P\\u0159\\u00edli\\u0161', CP_UTF8),"
              " GetStringMD5('', 1250), GetStringMD5('ab', CP_UNICODE), GetFileMD5('" + file + ".missing')].join();");
  // md5sum prints the file name after the digest, so just its 32 hex digits are kept.
  const auto md5 = [](const std::string& command) { return Shell(command + " | md5sum").substr(0, 32); };
  const std::string expected = md5("cat '" + file + "'") + "," +
                               md5("/usr/bin/printf 'P\\xc5\\x99\\xc3\\xadli\\xc5\\xa1' | iconv -f UTF-8 -t CP1250") + "," +
                               md5("/usr/bin/printf 'P\\xc5\\x99\\xc3\\xadli\\xc5\\xa1'") + "," + md5("/usr/bin/printf ''") + "," +
                               md5("/usr/bin/printf 'a\\x00b\\x00'") + ",";
  EXPECT_EQ(kp::WideToUtf8(digests), expected) << kp::WideToUtf8(sink_.log);
}

// Whether the thread waits in a read: the first field of its system call record.
bool WaitsInRead(pid_t thread) {
  std::ifstream record("/proc/self/task/" + std::to_string(thread) + "/syscall");
  long number = -1;
  // A running thread has a word there instead of a number, so the extraction fails and the answer
  // is false, as it is when the record can't be opened.
  return record >> number && number == SYS_read;
}

// Stands outside the test because a signal handler can't capture locals. The reader thread sets it
// and the test thread polls it.
std::atomic<bool> g_interrupted{false};

TEST(GalleryFileDigest, AReadInterruptedBySignalIsMadeAgainAndAFailedReadGivesNoDigest) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  struct sigaction interrupting {}, before {};
  interrupting.sa_handler = [](int) { g_interrupted = true; };  // without SA_RESTART: the read ends with EINTR
  ASSERT_EQ(sigaction(SIGUSR2, &interrupting, &before), 0);
  std::atomic<pid_t> reading{0};
  std::wstring digest;
  std::thread reader([&] {
    // /proc knows threads by this kernel id, not by the pthread handle. The value 0 means that the
    // thread has not started yet.
    reading = gettid();
    digest = ScriptProgramTable().DescriptorMd5(ends[0]);
  });
  while (reading == 0 || !WaitsInRead(reading)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // The signal goes to this one thread; sent to the process, it could be taken by another and
  // leave the read undisturbed.
  pthread_kill(reader.native_handle(), SIGUSR2);
  // The bytes come after the read has ended, so that they cannot answer it first.
  while (!g_interrupted) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_EQ(write(ends[1], "photo bytes", 11), 11);
  // The digest ends at end of file, which a pipe reports once its writing end is closed. Without
  // this, join would wait forever.
  close(ends[1]);
  reader.join();
  close(ends[0]);
  sigaction(SIGUSR2, &before, nullptr);
  EXPECT_EQ(kp::WideToUtf8(digest), Shell("/usr/bin/printf 'photo bytes' | md5sum").substr(0, 32));

  const script_test::TempFolder where;
  const int folder = open(where.path().c_str(), O_RDONLY | O_CLOEXEC);  // opens, but every read fails
  ASSERT_GE(folder, 0);
  // A failed read must give an empty text and not the digest of zero bytes, which would pass for
  // that of an empty file.
  EXPECT_EQ(ScriptProgramTable().DescriptorMd5(folder), L"");
  close(folder);
}

class GalleryExifText : public ScriptFixture {
 protected:
  void SetUp() override {
    ScriptFixture::SetUp();
    context_ = KdaContextCreate_V6W(0, 0);
    SetAppMediaContext(context_);
  }
  // The context is withdrawn from the application before it is closed, so that nobody is left with
  // a closed one; the base class comes last, in reverse of SetUp.
  void TearDown() override {
    SetAppMediaContext(nullptr);
    KdaContextClose(context_);
    ScriptFixture::TearDown();
  }
  tagKdaContext* context_ = nullptr;
};

TEST_F(GalleryExifText, GpsLinksDisappearWithoutAPositionAndTextsAreEvaluatedOnce) {
  const std::string photo = template_.path().string() + "/photo.jpg";
  ASSERT_EQ(std::system(("convert -size 8x8 xc:red '" + photo + "'").c_str()), 0);
  // The placeholder is found in either case, and the blanks around it stay.
  EXPECT_EQ(RunBody("return ReplaceExifStrings('a {GPSLINK} b {gpslink}', '', '');"), L"a  b ");
  EXPECT_EQ(RunBody("return ReplaceExifStrings('x{GPSLINK}y', '" + photo + "', '');"), L"xy");
  ASSERT_EQ(std::system(("exiftool -q -overwrite_original -GPSLatitude=50.1 -GPSLatitudeRef=N -GPSLongitude=14.4"
                         " -GPSLongitudeRef=E '" + photo + "'").c_str()),
            0);
  // Loaded as a full script because the link text is the last argument of GenerateAlbum, passed
  // below. The photo now has a position, so that text takes the placeholder's place.
  ASSERT_TRUE(Load("function GenerateAlbum(t, o) { return ReplaceExifStrings('x{GPSLINK}y', '" + photo +
                   "', ''); }\nINIT_OK;"));
  EXPECT_EQ(engine_.GenerateAlbum({}, L"", output_.wide() + L"/", 65001, nullptr, FALSE, SAlbum(), L"<a>map</a>"),
            L"x<a>map</a>y");
}

}  // namespace
