// SPDX-License-Identifier: GPL-3.0-or-later
// The icon codec: files made by icotool and ImageMagick at every depth and with a 256-pixel
// PNG entry, compared entry by entry with the tools' own decoding; our files read back by us,
// icotool and ImageMagick; hand-made entries for the mask and depth rules; damaged files.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "kba/formats/codec_stream.h"
#include "kba/formats/ico_codec.h"
#include "kba/formats/tests/reader_test_support.h"
#include "kba/kim/image_object.h"
#include "kba/kim_pages.h"
#include "kba/kim_png.h"
#include "kba/kim_transparency.h"
#include "tests/support/started_library.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using kelvo::test::MakeTempDir;
using kelvo::test::ReadFileBytes;
using kelvo::test::WriteFileBytes;

class IcoCodec : public StartedLibrary {};

// The entry-index flag is not set here, so the codec picks the entry itself and reports its choice
// in result.context.entryIndex. Tests that need one particular entry go through ReadEntry.
void Read(const std::string& bytes, ReaderResult& result, uint32_t flags = kDecodeFlags) {
  ReadWith(&KimLoadICOFromStream, bytes, result, flags);
}

// The index has to be in the context before the call, and the loader looks at it only because
// KIMLOAD_ENTRY_INDEX is added to the flags. The same field carries the result back: it holds the
// entry that was really loaded, which differs from `index` when that lies past the directory.
void ReadEntry(const std::string& bytes, int index, ReaderResult& result, uint32_t flags = kDecodeFlags) {
  result.context.entryIndex = index;
  Read(bytes, result, flags | KIMLOAD_ENTRY_INDEX);
}

// ImageMagick's picture of `input` laid onto white, as a PNG file in the folder.
fs::path FlattenedByImageMagick(const fs::path& folder, const std::string& input, const std::string& name) {
  // The quotes keep the shell from treating an "[n]" image selector in `input` as a file pattern.
  // `name` goes in unquoted, so it must be a plain file name. The alpha is first blended with
  // white and then switched off, which leaves opaque pixels to compare.
  RunShell(folder, "convert '" + input + "' -background white -alpha remove -alpha off " + name);
  return folder / name;
}

// Low byte first, as icon files store numbers: 0x0102 gives 02 01. Bits above the sixteenth are
// cut off by the cast. The brace list makes a string of exactly two characters even when they are
// zero.
std::string U16(uint32_t value) { return {static_cast<char>(value), static_cast<char>(value >> 8)}; }
// 100000 is 0x000186A0 and becomes A0 86 01 00.
std::string U32(uint32_t value) { return U16(value & 0xFFFF) + U16(value >> 16); }

// An icon file of bitmap entries given as (directory bytes 0-3 and bit count, entry data).
struct HandEntry {
  // Width and height go into the directory only. The bitmap header inside `data` carries its own
  // values, so a test can let the two disagree. In the directory a zero byte stands for 256.
  uint8_t width;
  uint8_t height;
  uint16_t bitCount;
  // The whole entry as it lies in the file: header, colour table if there is one, pixel rows, then
  // the rows of the AND mask.
  std::string data;
};
std::string IconFile(const std::vector<HandEntry>& entries) {
  std::string directory;
  std::string data;
  // The first entry's data begins behind the 6-byte file header and one 16-byte record per entry,
  // so with two entries at 6 + 32 = 38.
  uint32_t offset = static_cast<uint32_t>(6 + 16 * entries.size());
  for (const HandEntry& e : entries) {
    // Within a record the data size lies at byte 8 and the data offset at byte 12. The damaged
    // files further down overwrite these two fields by position, so the layout here must not
    // shift.
    directory += std::string{static_cast<char>(e.width), static_cast<char>(e.height), 0, 0} + U16(1) + U16(e.bitCount) +
                 U32(static_cast<uint32_t>(e.data.size())) + U32(offset);
    offset += static_cast<uint32_t>(e.data.size());
    data += e.data;
  }
  // Type 1 marks an icon; a cursor file has 2 in this place.
  return U16(0) + U16(1) + U16(static_cast<uint32_t>(entries.size())) + directory + data;
}
std::string BitmapHeader(int32_t width, int32_t height, uint16_t bits) {
  // The height is doubled because an icon's bitmap header counts the colour rows and the mask rows
  // together. The fields up to the bit count take 16 bytes, and the 24 zeros fill the header up to
  // the 40 it announces.
  return U32(40) + U32(static_cast<uint32_t>(width)) + U32(static_cast<uint32_t>(2 * height)) + U16(1) + U16(bits) +
         std::string(24, '\0');
}

// icotool's extraction reads 24-bit rows without their padding, so its 24-bit files here are
// a multiple of 4 pixels wide; ImageMagick checks the odd width.
TEST_F(IcoCodec, ReadsToolFilesAsTheToolsDo) {
  const fs::path folder = MakeTempDir();
  // Fixed seeds make the pictures repeatable. The colour counts fit the depth that icotool is told
  // to store, and the alpha ramps run from transparent to nearly opaque, so partial transparency
  // is covered. The order of the icotool arguments is the order of the entries, with the PNG entry
  // last; `depths` below follows it.
  RunShell(folder,
           "convert -size 16x16 -seed 1 plasma: -colors 2 p1.png && "
           "convert -size 24x24 -seed 2 plasma: -colors 16 p4.png && "
           "convert -size 32x32 -seed 3 plasma: -colors 200 p8.png && "
           "convert -size 32x31 -seed 4 plasma: p24.png && "
           "convert -size 33x31 -seed 4 plasma: odd24.png && "
           "convert -size 48x48 -seed 5 plasma: -alpha set -channel A -fx 'i/48' +channel a32.png && "
           "convert -size 256x256 -seed 6 plasma: -alpha set -channel A -fx 'j/256' +channel big.png && "
           "icotool -c -o tool.ico -b 1 p1.png -b 4 p4.png -b 8 p8.png -b 24 p24.png -b 32 a32.png -r big.png && "
           "convert p8.png odd24.png a32.png magick.ico");
  const std::string tool = ReadFileBytes(folder / "tool.ico");
  const int depths[] = {1, 4, 8, 24, 32, 32};
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    // icotool counts images from 1, while the loader counts from 0.
    RunShell(folder, "icotool -x -i " + std::to_string(i + 1) + " -o entry" + std::to_string(i) + ".png tool.ico");
    ReaderResult result;
    ReadEntry(tool, i, result);
    ASSERT_EQ(result.code, kKbaOk);
    EXPECT_EQ(result.context.entryIndex, i);
    // For the PNG entry only the index and the pixels are checked, not the reported depth.
    if (i < 5) {
      EXPECT_EQ(result.context.bitsPerPixel, depths[i]);
      // The context reports the depth stored in the file, the image has the depth after decoding.
      // Palette entries keep theirs, while the 32-bit entry comes out as 24 bits because its alpha
      // is blended away without KIMLOAD_KEEP_ALPHA.
      EXPECT_EQ(KIMbpp(result.image()), depths[i] <= 8 ? depths[i] : 24);
    }
    const fs::path reference =
        FlattenedByImageMagick(folder, (folder / ("entry" + std::to_string(i) + ".png")).string(), "flat.png");
    // Entries 0 to 3 must match exactly. The last two have partial alpha, where blending with
    // white may round differently, so two 8-bit steps are allowed; one such step is 257 on the
    // 16-bit scale.
    ExpectPixelsLikeImageMagick(result.image(), reference, i >= 4 ? 2 * 257 : 0);
  }
  const std::string magick = ReadFileBytes(folder / "magick.ico");
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    ReaderResult result;
    ReadEntry(magick, i, result);
    ASSERT_EQ(result.code, kKbaOk);
    // ImageMagick's selector counts from 0 like the loader, so the index needs no shift here.
    const fs::path reference =
        FlattenedByImageMagick(folder, (folder / "magick.ico").string() + "[" + std::to_string(i) + "]", "flat.png");
    ExpectPixelsLikeImageMagick(result.image(), reference, 2 * 257);
  }
}

TEST_F(IcoCodec, ChoosesTheLargestEntryAndReportsPngSizes) {
  const fs::path folder = MakeTempDir();
  // The large picture sits in the middle, so a codec that simply took the first or the last entry
  // would fail. The two small entries differ in depth, which lets the test tell them apart.
  RunShell(folder,
           "convert -size 16x16 -seed 1 plasma: -colors 16 small.png && "
           "convert -size 256x256 -seed 2 plasma: big.png && "
           "icotool -c -o icon.ico -b 4 small.png -r big.png -b 8 small.png");
  const std::string icon = ReadFileBytes(folder / "icon.ico");
  ReaderResult size;
  // No pixels are asked for, so no image may come back and the stream must stand at its start
  // again.
  Read(icon, size, KIMLOAD_FORMAT_INFO | KIMLOAD_SIZE | KIMLOAD_FRAME_COUNT);
  ASSERT_EQ(size.code, kKbaOk);
  EXPECT_EQ(size.context.formatId, kKimFormatICO);
  EXPECT_EQ(size.context.entryIndex, 1);
  // The directory's single byte cannot hold 256 and stores 0 instead, so the reader must not pass
  // that byte on as it stands.
  EXPECT_EQ(size.context.width, 256);
  EXPECT_EQ(size.context.height, 256);
  EXPECT_EQ(size.context.frameCount, 3);
  EXPECT_EQ(size.image(), 0u);
  EXPECT_EQ(size.endPosition, 0);
  // An index past the directory loads the last entry.
  ReaderResult last;
  ReadEntry(icon, 7, last);
  ASSERT_EQ(last.code, kKbaOk);
  EXPECT_EQ(last.context.entryIndex, 2);
  EXPECT_EQ(KIMbpp(last.image()), 8);
  // A load with pixels leaves the stream at the end of the file, unlike the information call
  // above.
  EXPECT_EQ(last.endPosition, static_cast<int64_t>(icon.size()));
}

TEST_F(IcoCodec, AppliesOrKeepsTheAndMask) {
  // 2 x 1 pixels: the second is masked. 4 bits with a table whose entry 3 is nearest white.
  std::string table4(64, '\0');
  table4.replace(12, 4, "\xF0\xF0\xF0\x00", 4);
  // 0x40 is binary 01000000. The highest bit belongs to the first pixel, so the first is visible
  // and the second masked. The row is padded to 4 bytes, and the explicit length keeps the zeros
  // in the string.
  const std::string mask = std::string("\x40\0\0\0", 4);
  const std::string entry4 = BitmapHeader(2, 1, 4) + table4 + std::string("\x11\0\0\0", 4) + mask;
  // Pixels are stored as blue, green, red, so the first has red 3, green 2 and blue 1. Six bytes
  // of pixels are padded to a row of 8.
  const std::string entry24 = BitmapHeader(2, 1, 24) + std::string("\x01\x02\x03\x04\x05\x06\0\0", 8) + mask;
  const std::string file = IconFile({{2, 1, 4, entry4}, {2, 1, 24, entry24}});

  ReaderResult four;
  ReadEntry(file, 0, four);
  ASSERT_EQ(four.code, kKbaOk);
  // Both pixels were stored with index 1. The first keeps it, and the masked one gets index 3, the
  // table's nearest to white, because a palette image can only show colours of its table.
  EXPECT_EQ(KIMGetBits(four.image())[0], 0x13);
  ReaderResult twenty_four;
  ReadEntry(file, 1, twenty_four);
  ASSERT_EQ(twenty_four.code, kKbaOk);
  EXPECT_EQ(PixelRgb16(twenty_four.image(), 0, 0), (std::array<int, 3>{3 * 257, 2 * 257, 257}));
  EXPECT_EQ(PixelRgb16(twenty_four.image(), 1, 0), (std::array<int, 3>{65535, 65535, 65535}));
  ReaderResult kept;
  // With KIMLOAD_KEEP_ALPHA the mask is attached as a 1-bit image instead of being painted in. A
  // set bit still means transparent, and the masked pixel keeps its stored colour 6, 5, 4.
  ReadEntry(file, 1, kept, kDecodeFlags | KIMLOAD_KEEP_ALPHA);
  ASSERT_EQ(kept.code, kKbaOk);
  const HIMAGE attached = KIMGetImageTransparentImageEx(kept.image());
  ASSERT_NE(attached, 0u);
  EXPECT_EQ(KIMbpp(attached), 1);
  EXPECT_EQ(KIMGetBits(attached)[0], 0x40);
  EXPECT_EQ(PixelRgb16(kept.image(), 1, 0), (std::array<int, 3>{6 * 257, 5 * 257, 4 * 257}));
}

TEST_F(IcoCodec, GuessesAMissingDepthFromTheDataSize) {
  // Neither the directory nor the header names the depth: 8 x 2 pixels in 1-bit rows.
  std::string entry = U32(40) + U32(8) + U32(4) + U16(1) + U16(0) + std::string(24, '\0');
  entry += std::string("\0\0\0\0\xFF\xFF\xFF\x00", 8) + std::string("\x80\0\0\0\0\0\0\0", 8) +
           std::string("\xF0\0\0\0\x0F\0\0\0", 8);
  ReaderResult result;
  Read(IconFile({{8, 2, 0, entry}}), result);
  ASSERT_EQ(result.code, kKbaOk);
  EXPECT_EQ(result.context.bitsPerPixel, 1);
  EXPECT_EQ(KIMbpp(result.image()), 1);
}

TEST_F(IcoCodec, WritesPagesThatTheToolsRead) {
  const fs::path folder = MakeTempDir();
  RunShell(folder,
           "convert -size 16x16 -seed 1 plasma: -colors 2 -type palette BMP3:p1.bmp && "
           "convert -size 20x12 -seed 2 plasma: -colors 16 -type palette BMP3:p4.bmp && "
           "convert -size 32x32 -seed 3 plasma: -colors 200 -type palette BMP3:p8.bmp && "
           "convert -size 20x17 -seed 4 plasma: p24.png && "
           "convert -size 48x48 -seed 5 plasma: -alpha set -channel A -fx 'i/48' +channel a32.png");
  const char* names[] = {"p1.bmp", "p4.bmp", "p8.bmp", "p24.png", "a32.png"};
  const int depths[] = {1, 4, 8, 24, 32};
  std::vector<HIMAGE> sources;
  for (const char* name : names) {
    // The alpha has to survive loading, or the last page would have none to store in a 32-bit
    // entry.
    const HIMAGE page = KimLoadImageFromFileW((folder / name).wstring().c_str(), 0, 0,
                                              KIMLOAD_PIXELS | KIMLOAD_KEEP_ALPHA, nullptr, nullptr, nullptr);
    ASSERT_NE(page, 0u) << name;
    sources.push_back(page);
  }
  const KimImageRef document(KIMCreateImageFrom(sources[0], 1));
  for (size_t i = 1; i < sources.size(); ++i) {
    // Passing the current page count as the position appends the page, so page i, entry i and
    // names[i] belong together in the checks below.
    KimAddPage(document.Get(), KIMCreateImageFrom(sources[i], 1), KimGetPageCount(document.Get()));
  }
  MemoryStream written;
  const HIMAGE image = document.Get();
  // One handle is passed, yet five entries are expected: the writer makes an entry of each page of
  // the document.
  ASSERT_EQ(KimSaveICOToStream(written.stream(), &image, 1), kKbaOk);
  WriteFileBytes(folder / "ours.ico", written.bytes());
  // The directory: offsets follow each other from 6 + 5 x 16.
  const auto* bytes = reinterpret_cast<const uint8_t*>(written.bytes().data());
  // The records begin at bytes 6 and 22. The second entry must start where the first one ends,
  // which is its offset of 86 plus its size.
  EXPECT_EQ(LoadLE32(bytes + 6 + 12), 86u);
  EXPECT_EQ(LoadLE32(bytes + 22 + 12), 86u + LoadLE32(bytes + 6 + 8));
  const auto listing = kelvo::test::RunProgram(ReferenceTool("icotool"), {"-l", (folder / "ours.ico").string()});
  EXPECT_EQ(listing.exit_code, 0) << listing.err;
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(names[i]);
    EXPECT_NE(listing.out.find("--bit-depth=" + std::to_string(depths[i])), std::string::npos) << listing.out;
    // The source is laid onto white just as the ImageMagick references are, so both sides of each
    // comparison are opaque.
    const KimImageRef expected(FlattenImageTransparency(sources[static_cast<size_t>(i)], 0x00FFFFFF));
    ReaderResult ours;
    ReadEntry(written.bytes(), i, ours);
    ASSERT_EQ(ours.code, kKbaOk);
    RunShell(folder, "icotool -x -i " + std::to_string(i + 1) + " -o tool.png ours.ico");
    ExpectPixelsLikeImageMagick(expected.Get(), FlattenedByImageMagick(folder, (folder / "tool.png").string(), "a.png"),
                                2 * 257);
    ExpectPixelsLikeImageMagick(
        expected.Get(), FlattenedByImageMagick(folder, (folder / "ours.ico").string() + "[" + std::to_string(i) + "]", "b.png"),
        2 * 257);
    // Uses the b.png that the comparison just above has written, so it must stay behind it.
    ExpectPixelsLikeImageMagick(ours.image(), folder / "b.png", 2 * 257);
  }
  // The document was built from images created out of the sources, which were still needed for the
  // comparisons and are released here.
  for (HIMAGE source : sources) KIMDeleteImage(source);
}

TEST_F(IcoCodec, ReadsTheCorpusFileAsImageMagickDoes) {
  KELVO_NEED_CORPORA();
  const fs::path file = kelvo::test::CorporaDir() / "exiftool-images" / "ICO.ico";
  const fs::path folder = MakeTempDir();
  ReaderResult result;
  Read(ReadFileBytes(file), result);
  ASSERT_EQ(result.code, kKbaOk);
  // ImageMagick is given the index that the codec reported, so both decode the same entry
  // whichever one the codec chose.
  ExpectPixelsLikeImageMagick(result.image(),
                              FlattenedByImageMagick(folder, file.string() + "[" + std::to_string(result.context.entryIndex) + "]",
                                                     "flat.png"),
                              2 * 257);
  EXPECT_TRUE(OpenThroughCore(file, kKimFormatICO, KIMWidth(result.image()), KIMHeight(result.image()),
                              static_cast<UINT>(result.context.bitsPerPixel)));
}

TEST_F(IcoCodec, RefusesDamagedFilesAndPutsTheStreamBack) {
  // One 24-bit row of 2 pixels takes 8 bytes with padding and one mask row 4, together the 12
  // zeros.
  const std::string entry = BitmapHeader(2, 1, 24) + std::string(12, '\0');
  const std::string sound = IconFile({{2, 1, 24, entry}});
  std::string far_offset = sound;
  // Byte 18 is the offset field of the first record: 6 for the file header plus 12.
  far_offset.replace(18, 4, U32(100000));
  std::string long_entry = sound;
  // Byte 14 is the size field of the same record, 6 + 8.
  long_entry.replace(14, 4, U32(100000));
  // Each case gives a label, the bytes and the expected code. A directory of 4000 entries would
  // need 64000 bytes where only 16 follow. The zero width is refused because the bitmap header
  // says 0 too, although a 0 in the directory alone would mean 256. In the odd-depth case the
  // directory's 7 leads to the refusal even though the header says 24. The last case has 1 byte
  // where a row needs 8.
  ExpectRefusals(&KimLoadICOFromStream,
                 {
                     {"cursor type", U16(0) + U16(2) + U16(1), kKbaWrongFormat},
                     {"no entries", U16(0) + U16(1) + U16(0), kKbaNoImageData},
                     {"directory beyond the file", U16(0) + U16(1) + U16(4000) + std::string(16, '\0'), kKbaReadError},
                     {"entry beyond the file", far_offset, kKbaReadError},
                     {"entry longer than the file", long_entry, kKbaReadError},
                     {"zero width", IconFile({{0, 1, 24, BitmapHeader(0, 1, 24)}}), kKbaNoImageData},
                     {"huge size", IconFile({{0, 0, 24, BitmapHeader(20000, 20000, 24)}}), kKbaNoImageData},
                     {"odd depth", IconFile({{2, 1, 7, entry}}), kKbaUnsupported},
                     {"rows cut short", IconFile({{2, 1, 24, BitmapHeader(2, 1, 24) + "\x01"}}), kKbaReadError},
                 });
}

}  // namespace
