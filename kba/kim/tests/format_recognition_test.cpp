// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "kba/kim/format_recognition.h"
#include "kba/kim/tests/format_test_support.h"
#include "kba/kim_formats.h"
#include "kba/kim_settings.h"
#include "kba/kim_streams.h"
#include "kba/runtime/last_error.h"
#include "platform/win/text.h"

namespace {

using FormatRecognition = kim_test::StartedFormats;
using kim_test::WriteTempFile;

// Checks the ways a file's format is found: from its extension, from its first bytes with the
// extension as a guess, and by asking the stream readers. The ways can disagree on purpose, as for
// a PNG named .jpg, and the tests fix which one wins in each call. Signature tests write bytes to
// a temporary file and pass a guess that the check replaces with its answer. Camera raw names also
// depend on the library having been started, which is tested in a separate process.
const std::string kPngBytes = std::string("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR", 16);
// Matches no signature and is exactly the shortest length the signature check accepts, so what
// comes back depends on the guess alone.
const std::string kTenBytes = "0123456789";

// The id goes in as the guess and comes out as the answer through the same variable, so 0 means
// either that nothing was recognised or that the guess was rejected.
UINT SignatureOf(const std::string& bytes, UINT guess, int32_t offset = 0) {
  const std::wstring path = WriteTempFile("sample", bytes);
  UINT format_id = guess;
  KimCheckFormatSignature(&format_id, path.c_str(), offset);
  return format_id;
}

// The hooks are lambdas that capture nothing, so their counts live at namespace scope.
int g_read_starts = 0;
int g_access_ends = 0;

}  // namespace

TEST_F(FormatRecognition, ExtensionGivesFormatCaseInsensitively) {
  struct Case {
    const wchar_t* path;
    UINT format_id;
  };
  // The extension has to match as a whole (.jpgx gives 0) and must belong to the last path part. A
  // bare "*" before the dot is taken as a wildcard and gives 0, but "**.tif" is treated as a name.
  for (const Case& c : {Case{L"photo.JPG", 90}, Case{L"photo.jpg", 90}, Case{L"/p/photo.jpeg", 90},
                        Case{L"photo.JpE", 90}, Case{L"photo.thm", 90}, Case{L"photo.jps", 90},
                        Case{L"photo.psb", 130}, Case{L"photo.tiff", 30}, Case{L"photo.PSPIMAGE", 160},
                        Case{L"a.b.png", 100}, Case{L"shot.NEF", 150}, Case{L"shot.dng", 180},
                        Case{L"photo", 0}, Case{L"/dir.jpg/photo", 0}, Case{L"photo.jpgx", 0},
                        Case{L"/pics/*.jpg", 0}, Case{L"*.tif", 0}, Case{L"**.tif", 30}, Case{L"photo.", 0}}) {
    EXPECT_EQ(KimFormatFromExtension(c.path), c.format_id) << kp::WideToUtf8(c.path);
    EXPECT_EQ(KIMGetFormatFileNDAW(c.path), c.format_id) << kp::WideToUtf8(c.path);
  }
  EXPECT_EQ(KimFormatFromExtension(nullptr), 0u);
}

TEST_F(FormatRecognition, RwzNeedsItsLibraryBesideTheProgram) {
  // KimFormatFromExtension answers only when the format can be used here; KIMGetFormatFileExtW
  // merely describes the extension and needs no library.
  EXPECT_EQ(KimFormatFromExtension(L"shot.rwz"), 0u);
  EXPECT_EQ(KIMGetFormatFileExtW(L"shot.rwz"), kKimFormatRWZ);
}

// Runs in a process of its own (see the test below): the library was never started there.
TEST(FormatRecognitionBeforeStart, DISABLED_RawNamesNeedTheStart) {
  // Everything below relies on a process that was never started, so the test stops at once if that
  // does not hold.
  ASSERT_EQ(KimGetOperatingMode(), 0);
  EXPECT_EQ(KimFormatFromExtension(L"shot.nef"), 0u);
  EXPECT_EQ(KimFormatFromExtension(L"shot.dng"), 0u);
  EXPECT_EQ(KimFormatFromExtension(L"photo.jpg"), 90u);
  EXPECT_EQ(KIMCountImportFormats(), 0);
  // The mode is 0 before and after; it is the call itself that makes raw names count, not the
  // value passed.
  KimSetOperatingMode(0);
  EXPECT_EQ(KimFormatFromExtension(L"shot.nef"), 150u);
}

TEST(FormatRecognitionFreshProcess, RawNamesAreRecognisedOnlyAfterTheStart) {
  // Runs this same test program again, found through /proc/self/exe. The disabled test needs both
  // the filter and the flag, and is left out of normal runs because other tests start the library.
  const auto run = kelvo::test::RunProgram(
      std::filesystem::read_symlink("/proc/self/exe"),
      {"--gtest_filter=FormatRecognitionBeforeStart.DISABLED_RawNamesNeedTheStart", "--gtest_also_run_disabled_tests"});
  EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
  // googletest also exits with 0 when a filter matches nothing, so the output must show that one
  // test really ran.
  EXPECT_NE(run.out.find("[  PASSED  ] 1 test"), std::string::npos) << run.out;
}

TEST_F(FormatRecognition, DescribedExtensionWithoutGate) {
  struct Case {
    const char* path;
    UINT format_id;
  };
  for (const Case& c : {Case{"a.JPEG", 90}, Case{"a.wbm", 230}, Case{"a.srw", 150}, Case{"a.rwz", 260},
                        Case{"*", 0}, Case{"a", 0}, Case{"a.xyz", 0}}) {
    EXPECT_EQ(KIMGetFormatFileExt(c.path), c.format_id) << c.path;
    EXPECT_EQ(KIMGetFormatFileExtW(kp::Utf8ToWide(c.path).c_str()), c.format_id) << c.path;
  }
  EXPECT_EQ(KIMGetFormatFileExt(nullptr), 0u);
}

TEST_F(FormatRecognition, SignatureRulesInOrder) {
  struct Case {
    std::string bytes;
    UINT guess;
    int32_t offset;
    UINT expected;
  };
  // A strong signature overrules the guess (PNG bytes guessed as 90 give 100), while weak ones
  // count only with it: the same PCX bytes give 10 for guess 10 and 0 for guess 0. The second PCX
  // byte may be at most 5, and 0x85 passes because as a signed byte it is -123. Some guesses, such
  // as 80, 130 and 240, stand without any signature; 90 does not and falls to 0.
  const Case cases[] = {
      {"KelvoBMIa" + std::string(1, '\0'), 0, 0, 110},
      {kPngBytes, 90, 0, 100},
      {std::string("\xFF\xD8\xFF\xE0", 4) + "012345", 100, 0, 90},
      {std::string("\x0A\x05", 2) + "01234567", 10, 0, 10},
      {std::string("\x0A\x06", 2) + "01234567", 10, 0, 0},
      {std::string("\x0A\x85", 2) + "01234567", 10, 0, 10},  // the second byte counts as signed
      {std::string("\x0A\x05", 2) + "01234567", 0, 0, 0},
      {"GIF89a0000", 0, 0, 20},
      {kTenBytes, 240, 0, 240},
      {std::string("II\x2A\0", 4) + "000000", 0, 0, 30},
      {std::string("MM\0\x2A", 4) + "000000", 0, 0, 30},
      {"BM00000000", 90, 0, 40},
      {std::string("\xFFWPC", 4) + "000000", 50, 0, 50},
      {std::string("\xFFWPC", 4) + "000000", 0, 0, 0},
      {std::string("\0\0\x01\0", 4) + "000000", 0, 0, 60},
      {std::string("\0", 1) + "123456789", 70, 0, 70},
      {kTenBytes, 70, 0, 0},
      {kTenBytes, 130, 0, 130},
      {kTenBytes, 290, 0, 290},
      {kTenBytes, 150, 0, 150},
      {kTenBytes, 260, 0, 0},  // the RWZ library is not beside the program
      {kTenBytes, 80, 0, 80},
      {kTenBytes, 90, 0, 0},
      {kTenBytes, 0, 0, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(SignatureOf(c.bytes, c.guess, c.offset), c.expected) << c.bytes;
}

TEST_F(FormatRecognition, SignatureAtOffsetAndUnknownEmbeddedDataIsTarga) {
  const std::string file = "junk" + kPngBytes + kTenBytes;
  // Offset 4 skips "junk" and meets the PNG signature. Offset 2 meets nothing known and is taken
  // as Targa, 80, but at offset 0 the same kind of data stays 0.
  EXPECT_EQ(SignatureOf(file, 0, 4), 100u);
  EXPECT_EQ(SignatureOf(file, 0, 2), 80u);
  EXPECT_EQ(SignatureOf(file, 0, 0), 0u);
}

TEST_F(FormatRecognition, ShortOrMissingFileGivesNoFormat) {
  // Nine bytes are one too few, although "BM" and the guess agree; with ten the same opening is
  // accepted as 40 above.
  EXPECT_EQ(SignatureOf("BM0000000", 40), 0u);
  EXPECT_EQ(SignatureOf("", 90), 0u);
  EXPECT_EQ(SignatureOf(kTenBytes + kTenBytes, 80, 15), 0u);  // five bytes left
  EXPECT_EQ(SignatureOf(kTenBytes, 80, -1), 0u);
  UINT format_id = 90;
  KimCheckFormatSignature(&format_id, L"/nonexistent/photo.jpg", 0);
  EXPECT_EQ(format_id, 0u);
  format_id = 90;
  KimCheckFormatSignature(&format_id, nullptr, 0);
  EXPECT_EQ(format_id, 0u);
  // Nothing can be checked after this call; it only has to return with no id to write to.
  KimCheckFormatSignature(nullptr, L"/nonexistent", 0);
}

TEST_F(FormatRecognition, SignatureCheckIsBracketedByFileSyncHooks) {
  g_read_starts = g_access_ends = 0;
  KimSetFileSyncHandlers([] { ++g_read_starts; }, nullptr, [] { ++g_access_ends; });
  EXPECT_EQ(SignatureOf(kPngBytes, 0), 100u);
  // The short file gives no format but must still call both hooks, or whoever waits for the end of
  // access would wait on.
  EXPECT_EQ(SignatureOf("short", 0), 0u);
  // Removed before the counts are checked, so that later tests do not run these hooks.
  KimSetFileSyncHandlers(nullptr, nullptr, nullptr);
  EXPECT_EQ(g_read_starts, 2);
  EXPECT_EQ(g_access_ends, 2);
}

TEST_F(FormatRecognition, PngNamedJpgByExtensionHintAndBySignature) {
  const std::wstring path = WriteTempFile("x.jpg", kPngBytes + kTenBytes);
  // Only the JPEG reader is asked; it finds nothing, so the hint stands.
  EXPECT_EQ(KimGetFileFormatW(path.c_str(), 0), kKimFormatJPEG);
  // This call looks at the bytes and not only at the hint from the name, so it sees the PNG.
  EXPECT_EQ(KIMGetFormatFileOffsetW(path.c_str(), 0), kKimFormatPNG);
}

TEST_F(FormatRecognition, FileFormatProbesReadersWithoutHint) {
  const std::wstring bmp = WriteTempFile("picture.dat", kim_test::BmpFile(3, 2));
  // .dat gives no hint, so the readers are tried until one accepts the content, and success leaves
  // the last error at 0.
  EXPECT_EQ(KimGetFileFormatW(bmp.c_str(), 0), kKimFormatBMP);
  EXPECT_EQ(KbaGetLastError(), 0);
  const std::wstring embedded = WriteTempFile("container.bin", "header" + kim_test::BmpFile(3, 2));
  EXPECT_EQ(KimGetFileFormatW(embedded.c_str(), 6), kKimFormatBMP);
  EXPECT_EQ(KimGetFileFormatW(embedded.c_str(), 0), 0u);
  EXPECT_EQ(KIMGetFormatFileOffsetW(embedded.c_str(), 6), kKimFormatBMP);
}

TEST_F(FormatRecognition, FileFormatOfUnopenableFileSetsLastError) {
  EXPECT_EQ(KimGetFileFormatW(L"/nonexistent/photo.jpg", 0), 0u);
  EXPECT_EQ(KbaGetLastError(), kKbaCannotOpen);
  EXPECT_EQ(KimGetFileFormatW(nullptr, 0), 0u);
  EXPECT_EQ(KbaGetLastError(), kKbaCannotOpen);
}

TEST_F(FormatRecognition, DetectAsksOnlyTheNamedReader) {
  const std::wstring path = WriteTempFile("picture.bmp", kim_test::BmpFile(2, 2));
  struct Case {
    UINT hint;
    UINT expected;
  };
  // Formats without a stream reader (yet, or at all) answer 0 at once.
  for (const Case& c : {Case{0, 40}, Case{40, 40}, Case{90, 0}, Case{100, 0}, Case{50, 0}, Case{110, 0},
                        Case{999, 0}}) {
    tagSTREAMCB stream = {};
    ASSERT_EQ(KimOpenFileStream(path.c_str(), L"rb", 0, &stream, 0), 1);
    EXPECT_EQ(KimDetectFormat(c.hint, &stream), c.expected) << c.hint;
    KimCloseFileStream(&stream, 0);
  }
  EXPECT_EQ(KimDetectFormat(0, nullptr), 0u);
}

TEST_F(FormatRecognition, DetectRejectsForeignAndTruncatedContentAndRewinds) {
  // The contents are a foreign signature, a BMP mark with its header cut off, a BMP ending after
  // 30 bytes, and nothing at all.
  for (const std::string& bytes : {kPngBytes + kTenBytes, std::string("BM\x10\0", 4), kim_test::BmpFile(2, 2).substr(0, 30),
                                   std::string()}) {
    const std::wstring path = WriteTempFile("sample.bin", bytes);
    tagSTREAMCB stream = {};
    ASSERT_EQ(KimOpenFileStream(path.c_str(), L"rb", 0, &stream, 0), 1);
    EXPECT_EQ(KimDetectFormat(0, &stream), 0u) << bytes.size();
    // A refused stream must be back at its start, because the next reader asked expects to find
    // the file's first bytes.
    EXPECT_EQ(stream.tell(&stream), 0u) << bytes.size();
    KimCloseFileStream(&stream, 0);
  }
}
