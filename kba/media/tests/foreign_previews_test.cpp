// SPDX-License-Identifier: GPL-3.0-or-later
// Previews of foreign files: the pictures that drawing and PostScript files carry, and pages
// rendered by Ghostscript.
#include "kba/foreign_previews.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "kba/kim.h"
#include "kba/kim_format_ids.h"
#include "kba/kim_formats.h"
#include "kba/kim_saving.h"
#include "kba/media/ghostscript.h"
#include "kba/media/media_loader.h"
#include "kba/registry.h"
#include "platform/win/sync.h"
#include "platform/win/text.h"
#include "tests/support/byte_fields.h"
#include "tests/support/started_library.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

std::string Hex(const std::string& bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  // Each byte is taken as unsigned, since a plain char such as 0xFD may be negative and would then
  // index kDigits outside 0 to 15.
  for (unsigned char c : bytes) {
    text += kDigits[c >> 4];
    text += kDigits[c & 15];
  }
  return text;
}

// A packed DIB of width x height pixels of 24 bits, all of one colour (blue, green, red).
std::string PackedDib(int width, int height, const std::string& bgr) {
  // At 24 bits there is no colour table, so the pixels follow this 40-byte header at once. The
  // positive height means that the bottom row comes first.
  std::string dib = Le32(40) + Le32(width) + Le32(height) + Le16(1) + Le16(24) + Le32(0) + Le32(0) + Le32(2835) +
                    Le32(2835) + Le32(0) + Le32(0);
  // Rows are padded to a multiple of four bytes: a width of 5 needs 15 bytes and takes (15 + 3) /
  // 4 * 4 = 16.
  const int rowBytes = (width * 3 + 3) / 4 * 4;
  for (int y = 0; y < height; ++y) {
    std::string row;
    for (int x = 0; x < width; ++x) row += bgr;
    row.resize(rowBytes, '\0');
    dib += row;
  }
  return dib;
}

// The bytes of a small file the bitmap core writes.
std::string SavedImage(const fs::path& folder, UINT format, int width, int height, COLORREF colour) {
  // The whole image gets one colour, so the order in which rows are stored does not matter here.
  // Each pixel is stored as blue, green, red.
  const HIMAGE image = KIMCreateImage(width, height, 24);
  const QIMAGE view = HIMAGE2QIMAGE(image);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      BYTE* pixel = view.bits + y * view.stride + x * 3;
      pixel[0] = GetBValue(colour);
      pixel[1] = GetGValue(colour);
      pixel[2] = GetRValue(colour);
    }
  }
  // The format number in the name keeps files of different formats apart; saving the same format
  // again in this folder reuses the name.
  const fs::path file = folder / ("saved" + std::to_string(format));
  const tagKbaFormatInfo settings{format, 0, 90, 0, 0, 0, 0};
  // An EXPECT is used because ASSERT macros need a function that returns void; it also lets the
  // image be deleted after a failed save.
  EXPECT_TRUE(KimSaveImageToFileW(file.wstring().c_str(), image, &settings, nullptr, nullptr, nullptr));
  KIMDeleteImage(image);
  return kelvo::test::ReadFileBytes(file);
}

// Red comes first here, the reverse of the stored byte order. The defaulted comparison is what
// lets EXPECT_EQ take whole pixels.
struct Pixel {
  BYTE red, green, blue;
  bool operator==(const Pixel&) const = default;
};

// The colour at (x, y) counted from the top row.
Pixel PixelAt(HIMAGE image, int x, int y) {
  const QIMAGE view = HIMAGE2QIMAGE(image);
  // Rows are stored bottom first, so in an image 15 high y = 0 reads stored row 14.
  const BYTE* row = view.bits + static_cast<size_t>(view.stride) * (view.height - 1 - y);
  switch (view.bits_per_pixel) {
    case 24:
    case 32: {
      const BYTE* p = row + x * (view.bits_per_pixel / 8);
      return {p[2], p[1], p[0]};
    }
    default: {
      const int bits = view.bits_per_pixel;
      // Pixels are packed from the high bits of each byte down. At 4 bits, x = 50 reads byte 25
      // with a shift of 4, and x = 51 the same byte with a shift of 0. At 8 bits the shift is 0
      // and the mask 255.
      const int index = (row[x * bits / 8] >> (8 - bits - (x * bits) % 8)) & ((1 << bits) - 1);
      const RGBQUAD entry = view.palette[index];
      return {entry.rgbRed, entry.rgbGreen, entry.rgbBlue};
    }
  }
}

// Fixture that starts the library with Ghostscript switched off, so that a preview can only come
// from a picture inside the file. A test that wants rendered pages switches it on itself.
class ForeignPreviews : public StartedLibrary {
 protected:
  void SetUp() override {
    StartedLibrary::SetUp();
    // The NoGhostscript preference that a test writes below goes under this root of its own.
    KbaSetRegRoot("Software\\Kelvo\\ForeignPreviewsTest");
    KvlEnableGhostscriptSupport(FALSE);
  }
  void TearDown() override {
    // Undoes the switch-off made in SetUp, so that it does not carry over to whatever runs next.
    KvlEnableGhostscriptSupport(TRUE);
    StartedLibrary::TearDown();
  }
  std::string Write(const std::string& name, const std::string& bytes) {
    const fs::path file = dir_ / name;
    kelvo::test::WriteFileBytes(file, bytes);
    return file.string();
  }
  // Returns 0 when there is no preview; otherwise the caller owns the image and must pass it to
  // KIMDeleteImage.
  static HIMAGE Preview(const std::string& path, int width = 400, int height = 400) {
    return KVLLoadImagePreviewOffset(path.c_str(), 0, width, height, 0);
  }
  // The size of the preview, or 0 x 0 when there is none.
  static std::pair<int, int> PreviewSize(const std::string& path) {
    const HIMAGE image = Preview(path);
    const std::pair<int, int> size{image ? KIMWidth(image) : 0, image ? KIMHeight(image) : 0};
    KIMDeleteImage(image);
    return size;
  }

  const fs::path dir_ = kelvo::test::MakeTempDir("foreign");
};

// An interchange preview: `rows` data lines of the given hex row.
std::string InterchangeEps(const std::string& comment, int rows, const std::string& hexRow,
                           const std::string& creator = "Sketch Tool 2") {
  // The comment is inserted as it stands, so a caller can pass several header lines joined by
  // newlines.
  std::string text = "%!PS-Adobe-3.0 EPSF-3.0\n%%Creator: " + creator + "\n%%BoundingBox: 0 0 16 15\n" + comment + "\n";
  // Data lines end in CR LF while the header lines end in LF alone, so the reader meets both
  // endings in one file.
  for (int i = 0; i < rows; ++i) text += "% " + hexRow + "\r\n";
  return text + "%%EndPreview\n0 0 moveto showpage\n";
}

TEST_F(ForeignPreviews, InterchangePreviewsAreDecodedAndShortDataRefused) {
  // The four numbers are width, height, bits per pixel and data lines. 16 pixels of 1 bit take two
  // bytes, hence four hex digits a row.
  const std::string eps = Write("a.eps", InterchangeEps("%%BeginPreview: 16 15 1 15", 15, "FF00"));
  const HIMAGE image = Preview(eps);
  ASSERT_NE(image, 0u);
  EXPECT_EQ(KIMWidth(image), 16);
  EXPECT_EQ(KIMHeight(image), 15);
  // Bits are inverted: FF is black, 00 white.
  EXPECT_EQ(PixelAt(image, 0, 0), (Pixel{0, 0, 0}));
  // Column 12 lies in the second byte of the row, the 00 half.
  EXPECT_EQ(PixelAt(image, 12, 7), (Pixel{255, 255, 255}));
  KIMDeleteImage(image);
  // The media loader's thumbnails of such files come from here.
  const HIMAGE thumbnail = KdaLoadFilePreviewW(nullptr, 8, 8, kp::Utf8ToWide(eps).c_str(), nullptr, nullptr);
  ASSERT_NE(thumbnail, 0u);
  // Halving 16 x 15 fits it into the 8 x 8 box, so the width fills the box exactly.
  EXPECT_EQ(KIMWidth(thumbnail), 8);
  KIMDeleteImage(thumbnail);

  // 14 rows give 28 bytes where 15 rows of two need 30.
  EXPECT_EQ(PreviewSize(Write("short.eps", InterchangeEps("%%BeginPreview: 16 15 1 15", 14, "FF00"))),
            (std::pair{0, 0}));
  EXPECT_EQ(PreviewSize(Write("wide.eps", InterchangeEps("%%BeginPreview: 501 15 1 15", 15, "FF00"))),
            (std::pair{0, 0}));
  // At 8 bits a row of 80 pixels is 80 bytes, so 160 digits.
  EXPECT_EQ(PreviewSize(Write("deep.eps", InterchangeEps("%%BeginPreview: 80 60 8 60", 60, std::string(160, 'A')))),
            (std::pair{80, 60}));
  // At 2 bits a row of 16 pixels is four bytes. 1B is 00 01 10 11 in binary, so every level
  // occurs.
  EXPECT_EQ(PreviewSize(Write("two.eps", InterchangeEps("%%BeginPreview: 16 15 2 15", 15, "1B1B1B1B"))),
            (std::pair{16, 15}));
  // An out-of-range comment is passed over for a later one.
  const std::string later = InterchangeEps("%%BeginPreview: 501 15 1 15\n%%BeginPreview: 16 15 1 15", 15, "00FF");
  EXPECT_EQ(PreviewSize(Write("later.eps", later)), (std::pair{16, 15}));
}

// A thumbnail comment of width x height pixels with a palette whose entry i is (i, 0, 255 - i).
std::string ThumbnailAi(int width, int height, const std::string& pixels, long declaredDigits = -1,
                        size_t keptDigits = std::string::npos) {
  std::string data;
  // The braces build the string from a list of characters, which keeps the zero byte; a C string
  // literal would end there. The palette comes to 768 bytes, or 1536 digits.
  for (int i = 0; i < 256; ++i) data += std::string{static_cast<char>(i), 0, static_cast<char>(255 - i)};
  data += pixels;
  std::string hex = Hex(data).substr(0, keptDigits);
  // The count is taken after the cut, so by default it agrees with the digits written. Passing
  // declaredDigits makes the two disagree.
  if (declaredDigits < 0) declaredDigits = static_cast<long>(hex.size());
  std::string text = "%!PS-Adobe-3.0\n%AI7_Thumbnail: " + std::to_string(width) + " " + std::to_string(height) +
                     " 8\n%%BeginData: " + std::to_string(declaredDigits) + " Hex Bytes\n";
  // The percent signs and line ends are not part of the declared count, which covers hex digits
  // only.
  for (size_t at = 0; at < hex.size(); at += 64) text += "%" + hex.substr(at, 64) + "\n";
  return text + "%%EndData\n";
}

TEST_F(ForeignPreviews, ThumbnailCommentsRawAndRunLengthCoded) {
  const HIMAGE image = Preview(Write("raw.ai", ThumbnailAi(2, 2, std::string{1, 2, 3, 4})));
  ASSERT_NE(image, 0u);
  EXPECT_EQ(KIMbpp(image), 8);
  // The first pixel byte, 1, is found at the top left, so this data runs from the top row down,
  // unlike a DIB.
  EXPECT_EQ(PixelAt(image, 0, 0), (Pixel{1, 0, 254}));
  EXPECT_EQ(PixelAt(image, 1, 1), (Pixel{4, 0, 251}));
  KIMDeleteImage(image);
  // FD starts a run, followed by its length and value: three pixels of 7, then a single 9, which
  // fills the 2 x 2 image.
  const std::string runs = std::string("RLE") + "\xFD\x03\x07" + "\x09";
  const HIMAGE coded = Preview(Write("rle.ai", ThumbnailAi(2, 2, runs)));
  ASSERT_NE(coded, 0u);
  EXPECT_EQ(PixelAt(coded, 1, 0), (Pixel{7, 0, 248}));
  EXPECT_EQ(PixelAt(coded, 1, 1), (Pixel{9, 0, 246}));
  KIMDeleteImage(coded);
  const std::pair<int, int> none{0, 0};
  // A run of four and one more pixel make five, too many for 2 x 2.
  EXPECT_EQ(PreviewSize(Write("long.ai", ThumbnailAi(2, 2, std::string("RLE") + "\xFD\x04\x07" + "\x09"))), none);
  // 1534 digits are 767 bytes, one short of the palette alone.
  EXPECT_EQ(PreviewSize(Write("small.ai", ThumbnailAi(2, 2, "", 1534))), none);
  // The comment declares the full 1544 digits, (768 + 4) * 2, but only 1400 are there.
  EXPECT_EQ(PreviewSize(Write("cut.ai", ThumbnailAi(2, 2, std::string{1, 2, 3, 4}, 1544, 1400))), none);
  // Six pixels make 1548 digits, four more than declared.
  EXPECT_EQ(PreviewSize(Write("over.ai", ThumbnailAi(2, 2, std::string{1, 2, 3, 4, 5, 6}, 1544))), none);
  // Here the declared count is right, 1542 digits, but three pixels cannot fill 2 x 2.
  EXPECT_EQ(PreviewSize(Write("few.ai", ThumbnailAi(2, 2, std::string{1, 2, 3}))), none);
}

TEST_F(ForeignPreviews, BinaryEpsPrefersItsTiffPreview) {
  const std::string tiff = SavedImage(dir_, kKimFormatTIFF, 12, 9, RGB(200, 10, 20));
  const std::string postScript = "%!PS-Adobe-3.0 EPSF-3.0\n%%Creator: Binary maker\nshowpage\n";
  // The header is 30 bytes: a four-byte signature, six 32-bit fields and a 16-bit checksum. The
  // PostScript follows it and the TIFF comes last.
  const uint32_t tiffAt = 30 + static_cast<uint32_t>(postScript.size());
  // The offset and length pairs are for PostScript, metafile and TIFF. The metafile entry points
  // at the first four bytes of the TIFF, which are no metafile, so a good picture shows that the
  // TIFF entry was used.
  std::string eps = "\xC5\xD0\xD3\xC6" + Le32(30) + Le32(static_cast<uint32_t>(postScript.size())) + Le32(tiffAt) +
                    Le32(4) + Le32(tiffAt) + Le32(static_cast<uint32_t>(tiff.size())) + Le16(0xFFFF);
  const std::string path = Write("binary.eps", eps + postScript + tiff);
  const HIMAGE image = Preview(path);
  ASSERT_NE(image, 0u);
  EXPECT_EQ(KIMWidth(image), 12);
  EXPECT_EQ(PixelAt(image, 5, 5), (Pixel{200, 10, 20}));
  KIMDeleteImage(image);
  // The creator is looked up in the PostScript section, and case is ignored.
  EXPECT_TRUE(KvlEpsTestCreator(path.c_str(), "binary"));
  // The 16 zero bytes leave both preview entries empty, and with Ghostscript off nothing else can
  // supply a picture.
  std::string none = "\xC5\xD0\xD3\xC6" + Le32(30) + Le32(static_cast<uint32_t>(postScript.size())) +
                     std::string(16, '\0') + Le16(0xFFFF);
  EXPECT_EQ(PreviewSize(Write("bare.eps", none + postScript)), (std::pair{0, 0}));
}

std::string Riff(const std::string& form, const std::string& chunks) {
  // The RIFF size counts the four-character form and the chunks, but not the eight bytes before
  // them.
  return "RIFF" + Le32(static_cast<uint32_t>(4 + chunks.size())) + form + chunks;
}
std::string Chunk(const std::string& id, const std::string& body) {
  // No pad byte is added, so bodies must have an even length, as all those built here do.
  return id + Le32(static_cast<uint32_t>(body.size())) + body;
}

TEST_F(ForeignPreviews, RiffDrawingsCarryPackedDibs) {
  const std::string dib = PackedDib(4, 2, "\x10\x20\x30");
  const std::string version = Chunk("vrsn", Le16(1300));
  // DISP data starts with a clipboard format number, and 8 is CF_DIB. The vrsn chunk in front has
  // to be stepped over to reach it.
  const HIMAGE image = Preview(Write("a.cdr", Riff("CDR9", version + Chunk("DISP", Le32(8) + dib))));
  ASSERT_NE(image, 0u);
  EXPECT_EQ(KIMWidth(image), 4);
  EXPECT_EQ(PixelAt(image, 1, 1), (Pixel{0x30, 0x20, 0x10}));
  KIMDeleteImage(image);
  const std::pair<int, int> none{0, 0};
  // The same picture under format number 9 is not taken as a DIB.
  EXPECT_EQ(PreviewSize(Write("b.cdr", Riff("CDR9", Chunk("DISP", Le32(9) + dib)))), none);
  // A good DISP chunk does not count when the RIFF form is not that of a drawing.
  EXPECT_EQ(PreviewSize(Write("c.cdr", Riff("WAVE", Chunk("DISP", Le32(8) + dib)))), none);
  // 36 bytes stand before the DIB in the list: the name, a 32-bit zero and 28 more zero bytes.
  const std::string page = "page" + Le32(0) + std::string(28, '\0');
  EXPECT_EQ(PreviewSize(Write("a.cmx", Riff("CMX1", Chunk("LIST", page + dib)))), (std::pair{4, 2}));
  // The list ends after 20 bytes, before a DIB could start.
  EXPECT_EQ(PreviewSize(Write("b.cmx", Riff("CMX1", Chunk("LIST", page.substr(0, 20))))), none);
}

TEST_F(ForeignPreviews, XarFilesCarryAGifNearTheirStart) {
  // The search looks for the older GIF signature.
  std::string gif = SavedImage(dir_, kKimFormatGIF, 6, 5, RGB(0, 0, 255));
  // Both signatures are six bytes long, so the rest of the file keeps its place.
  gif.replace(0, 6, "GIF87a");
  EXPECT_EQ(PreviewSize(Write("a.xar", std::string(100, 'x') + gif)), (std::pair{6, 5}));
  // Starting at 4091, the six-byte signature ends at 4097, one byte past the first 4096.
  EXPECT_EQ(PreviewSize(Write("b.xar", std::string(4091, 'x') + gif)), (std::pair{0, 0}));
}

TEST_F(ForeignPreviews, OlderDrawingsAndFlatVectorDocuments) {
  std::string palette;
  // Entries are stored as blue, green, red and a zero, so entry 3 is 48, 0, 252 and reads back as
  // the pixel (252, 0, 48).
  for (int i = 0; i < 16; ++i) palette += std::string{static_cast<char>(i * 16), 0, static_cast<char>(255 - i), 0};
  // The palette starts at byte 104 and the pixels at 168. Both halves of 0x33 are index 3, so
  // every pixel has the same colour.
  const std::string drawing = Le16(666) + Le16(5) + std::string(100, '\0') + palette + std::string(5200, '\x33');
  const HIMAGE image = Preview(Write("a.kbr", drawing));
  ASSERT_NE(image, 0u);
  EXPECT_EQ(KIMbpp(image), 4);
  EXPECT_EQ(PixelAt(image, 50, 50), (Pixel{252, 0, 48}));
  KIMDeleteImage(image);
  // Only the second 16-bit field differs from the accepted drawing, 6 in place of 5.
  EXPECT_EQ(PreviewSize(Write("b.kbr", Le16(666) + Le16(6) + drawing.substr(4))), (std::pair{0, 0}));
  // The full drawing has 5368 bytes, so this cut falls within the pixel data.
  EXPECT_EQ(PreviewSize(Write("c.kbr", drawing.substr(0, 5000))), (std::pair{0, 0}));

  const std::string png = SavedImage(dir_, kKimFormatPNG, 7, 3, RGB(1, 2, 3));
  // The last field, at byte 36, holds 92, which is the padded header's length and thus where the
  // PNG begins.
  std::string header = Le32(0) + Le32(0xD4015ADD) + Le32(0x12345678) + Le32(1) + std::string(20, '\0') + Le32(92);
  header.resize(92, '\0');
  EXPECT_EQ(PreviewSize(Write("flat.kvd", header + png)), (std::pair{7, 3}));
  std::string newer = header;
  // Byte 12 is the field that held 1; with 2 there the same PNG is refused.
  newer.replace(12, 4, Le32(2));
  EXPECT_EQ(PreviewSize(Write("newer.kvd", newer + png)), (std::pair{0, 0}));
}

TEST_F(ForeignPreviews, CreatorCommentsOfFilesWithPreviews) {
  const std::string eps = Write("a.eps", InterchangeEps("%%BeginPreview: 16 15 1 15", 15, "FF00"));
  // The text may match any part of the creator line, in either case.
  EXPECT_TRUE(KvlEpsTestCreator(eps.c_str(), "SKETCH tool"));
  EXPECT_FALSE(KvlEpsTestCreator(eps.c_str(), "paint"));
  std::string noCreator = InterchangeEps("%%BeginPreview: 16 15 1 15", 15, "FF00");
  // Both strings are nine characters long, so only the keyword changes and the creator's name
  // stays in the file.
  noCreator.replace(noCreator.find("%%Creator"), 9, "%%Author:");
  EXPECT_FALSE(KvlEpsTestCreator(Write("b.eps", noCreator).c_str(), "Sketch"));
  // The creator would match, but a file without a preview gives FALSE.
  EXPECT_FALSE(KvlEpsTestCreator(Write("c.eps", "%!PS\n%%Creator: Sketch\n").c_str(), "Sketch"));
}

// A page with a red square on white, 72 x 72 points.
constexpr char kRedSquare[] =
    "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 72 72\n1 1 1 setrgbcolor 0 0 72 72 rectfill\n"
    "1 0 0 setrgbcolor 18 18 36 36 rectfill\nshowpage\n";

TEST_F(ForeignPreviews, GhostscriptRendersPostScriptWhenAllowed) {
  // Spaces, quotes and a percent sign in the name would break a command line or output pattern
  // built from it without care.
  const std::string postScript = Write("-page \"one\" 100%.ps", kRedSquare);
  EXPECT_EQ(Preview(postScript), 0u);
  KvlEnableGhostscriptSupport(TRUE);
  const HIMAGE image = Preview(postScript, 50, 50);
  ASSERT_NE(image, 0u);
  EXPECT_LE(KIMWidth(image), 50);
  // The square spans 18 to 54 of 72 points, so the centre is red, while pixel (1, 1) lies in the
  // white margin. The loose limits allow for scaling and smoothing.
  const Pixel centre = PixelAt(image, KIMWidth(image) / 2, KIMHeight(image) / 2);
  EXPECT_GT(centre.red, 200);
  EXPECT_LT(centre.green, 60);
  const Pixel corner = PixelAt(image, 1, 1);
  EXPECT_GT(corner.green, 200);
  KIMDeleteImage(image);
  // An EPS without its own preview is rendered too, and so is a PDF (made by Ghostscript).
  EXPECT_NE(PreviewSize(Write("plain.eps", kRedSquare)), (std::pair{0, 0}));
  const fs::path pdf = dir_ / "page.pdf";
  // This step needs a gs program on the search path; without one the assertion below ends the
  // test.
  const std::string make = "gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=pdfwrite -sOutputFile='" + pdf.string() + "' '" +
                           Write("page.ps", kRedSquare) + "'";
  ASSERT_EQ(std::system(make.c_str()), 0);
  const HIMAGE page = Preview(pdf.string(), 100, 100);
  ASSERT_NE(page, 0u);
  EXPECT_GT(PixelAt(page, KIMWidth(page) / 2, KIMHeight(page) / 2).red, 200);
  KIMDeleteImage(page);
  // The preference wins even though support is switched on, and is set back afterwards.
  KbaSaveRegBOOL("Preferences", "NoGhostscript", 1, 0);
  EXPECT_EQ(PreviewSize(postScript), (std::pair{0, 0}));
  KbaSaveRegBOOL("Preferences", "NoGhostscript", 0, 0);
  // The filler text shows that the function really wrote a path.
  wchar_t program[1024] = L"unchanged";
  ASSERT_TRUE(FindLatestGhostScriptExe(program));
  EXPECT_EQ(fs::path(program).filename(), "gs");
}

TEST_F(ForeignPreviews, GhostscriptThatTakesTooLongIsEnded) {
  const fs::path pidFile = dir_ / "pid";
  const fs::path slow = dir_ / "slow-gs";
  // exec turns the shell into sleep under the same process number, so the number in the file is
  // that of the program which must be ended. Without it, sleep would be a child with another
  // number.
  kelvo::test::WriteFileBytes(slow, "#!/bin/sh\necho $$ > '" + pidFile.string() + "'\nexec sleep 60\n");
  fs::permissions(slow, fs::perms::owner_all);
  const fs::path failing = dir_ / "failing-gs";
  kelvo::test::WriteFileBytes(failing, "#!/bin/sh\nexit 3\n");
  fs::permissions(failing, fs::perms::owner_all);
  const std::string page = Write("page.ps", kRedSquare);

  // The limit is 300 ms against a sleep of 60 seconds, so the render can only end by being cut
  // off.
  EXPECT_EQ(KdaRenderWithGhostscript(slow.string(), page, 300), 0u);
  // The program was ended (when it was killed before it wrote its number, it is gone too).
  const std::string pid = fs::exists(pidFile) ? kelvo::test::ReadFileBytes(pidFile) : std::string();
  // The shell creates the file before echo fills it, so an early kill may leave it empty. The
  // final newline shows that the whole number was written.
  if (!pid.empty() && pid.back() == '\n') {
    // Signal 0 sends nothing and only asks whether the process exists. ESRCH means that it was
    // also waited for, since an ended child that is not yet reaped still counts as existing.
    EXPECT_EQ(kill(std::stoi(pid), 0), -1);
    EXPECT_EQ(errno, ESRCH);
  }
  // A program that exits with an error and one that cannot be started both give 0, like a timeout.
  EXPECT_EQ(KdaRenderWithGhostscript(failing.string(), page, kKdaGhostscriptLimitMs), 0u);
  EXPECT_EQ(KdaRenderWithGhostscript((dir_ / "missing").string(), page, kKdaGhostscriptLimitMs), 0u);
  // No output file is left in the private runtime folder.
  const std::optional<std::string> folder = kp::PrivateRuntimeFolder();
  ASSERT_TRUE(folder);
  for (const auto& entry : fs::directory_iterator(*folder)) {
    // rfind from position 0 gives 0 only when the name begins with kvl, so other files in the
    // folder do not matter.
    EXPECT_NE(entry.path().filename().string().rfind("kvl", 0), 0u) << entry.path();
  }
}

}  // namespace
