// SPDX-License-Identifier: GPL-3.0-or-later
// The PNG stream reader against the pixel oracles of the PNG test suite (every valid file, in
// the three ways a caller can take transparency and depth), its intentionally broken files,
// and files built here for the cases the suite lacks.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kba/formats/tests/png_test_support.h"
#include "kba/imageops/transparency_masks.h"
#include "kba/kim/image_object.h"
#include "kba/runtime/last_error.h"
#include "tests/support/started_library.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using kelvo::test::CorporaDir;
using kelvo::test::ReadFileBytes;

class PngReader : public StartedLibrary {};

fs::path SuiteDir() { return CorporaDir() / "pngsuite"; }

// The oracle's samples: red, green, blue, alpha per pixel from the top-left corner, 16 bits a
// sample for 16-bit files.
std::vector<int> ReadOracle(const fs::path& path) {
  std::ifstream in(path);
  std::vector<int> values;
  for (std::string token; std::getline(in, token, ',');) {
    const size_t digit = token.find_first_of("0123456789");
    // stoi stops at the first character that is not a digit, so closing brackets and line breaks
    // after the number do no harm.
    if (digit != std::string::npos) values.push_back(std::stoi(token.substr(digit)));
  }
  return values;
}

struct SuiteFile {
  std::string name;
  std::string bytes;
  std::vector<int> oracle;
  // Decides whether oracle samples run to 65535 or 255, and so whether they need shifting before a
  // comparison at 8 bits.
  bool sixteen = false;  // the file's samples have 16 bits
};

// Every file of the suite that is meant to decode, with its oracle.
std::vector<SuiteFile> ValidSuiteFiles() {
  std::vector<SuiteFile> files;
  for (const auto& entry : fs::directory_iterator(SuiteDir() / "png")) {
    const std::string name = entry.path().stem().string();
    const fs::path oracle = SuiteDir() / "json" / (name + ".json");
    // Names starting with x are the broken files, which have their own test; a file without an
    // oracle has nothing to be compared with.
    if (name[0] == 'x' || !fs::exists(oracle)) continue;
    SuiteFile file{name, ReadFileBytes(entry.path()), ReadOracle(oracle)};
    // Byte 24 is the bit depth in the header chunk: 8 bytes of signature, 8 of chunk length and
    // type, 8 of width and height come before it.
    file.sixteen = static_cast<unsigned char>(file.bytes[24]) == 16;
    files.push_back(std::move(file));
  }
  // Without this check a suite that is mostly absent would let the loops over it pass with little
  // or nothing compared.
  EXPECT_GT(files.size(), 150u);
  return files;
}

// Reports at most a few differences per file.
class Mismatches {
 public:
  void Check(bool same, const std::string& what) {
    // The counter moves only on a difference, because the right side is not evaluated when the
    // samples agree; the values 0, 1 and 2 are reported and later ones stay silent.
    if (!same && count_++ < 3) ADD_FAILURE() << what;
  }

 private:
  int count_ = 0;
};

std::string Where(int x, int y, int expected, int got) {
  std::ostringstream text;
  text << "pixel " << x << "," << y << ": expected " << expected << ", got " << got;
  return text.str();
}

// The transparency of a pixel as the image keeps it: its alpha mask's value, or 0 under a
// colour key and full opacity elsewhere.
int KeptAlpha(HIMAGE image, HIMAGE key_mask, int x, int y, int opaque) {
  const HIMAGE alpha = KIMGetImageTransparentImageEx(image);
  if (alpha) return MaskValue(alpha, x, y);
  // A set bit in the key mask means transparent. The leftmost pixel is the highest bit of its
  // byte, so x = 10 is bit 5 of byte 1.
  if (key_mask) return (RowFromTop(key_mask, y)[x / 8] >> (7 - x % 8) & 1) ? 0 : opaque;
  return opaque;
}

// Loads with the flags and compares colour and alpha with the oracle, whose samples are taken
// down to 8 bits (high byte) unless `wide` is set.
void ExpectKeptPixels(const SuiteFile& file, uint32_t flags, bool wide) {
  SCOPED_TRACE(file.name);
  PngLoad load;
  LoadPng(file.bytes, flags, load);
  ASSERT_EQ(load.code, kKbaOk);
  const HIMAGE image = load.image();
  const int width = KIMWidth(image);
  // Four samples belong to each pixel. The check has to come before the loops, which index the
  // oracle without looking at its size.
  ASSERT_EQ(file.oracle.size(), static_cast<size_t>(4 * width * KIMHeight(image)));
  // Only a 16-bit file read at 8 bits needs the shift: 0xABCD is then compared as 0xAB.
  const int shift = file.sixteen && !wide ? 8 : 0;
  const int opaque = file.sixteen && wide ? 65535 : 255;
  // The key mask is fetched once for all pixels, and only when there is no alpha mask. The
  // reference holds it until the loops are done.
  const KimImageRef key_mask(KIMGetImageTransparentImageEx(image) ? 0 : KIMGetImageTransparentImage(image));
  Mismatches mismatches;
  for (int y = 0; y < KIMHeight(image); ++y) {
    for (int x = 0; x < width; ++x) {
      const int* expected = &file.oracle[static_cast<size_t>(4 * (y * width + x))];
      const std::array<int, 3> rgb = PixelRgb(image, x, y);
      // The shift binds tighter than the comparison, so the oracle value is reduced first. The
      // message shows the unreduced one: a 16-bit file read at 8 bits may report 43981 expected
      // where 171 would match.
      for (int c = 0; c < 3; ++c) mismatches.Check(rgb[c] == expected[c] >> shift, Where(x, y, expected[c], rgb[c]));
      const int alpha = KeptAlpha(image, key_mask.Get(), x, y, opaque);
      mismatches.Check(alpha == expected[3] >> shift, "alpha of " + Where(x, y, expected[3], alpha));
    }
  }
}

TEST_F(PngReader, KeepsTheSuitesColoursAndTransparencyAtEightBits) {
  KELVO_NEED_CORPORA();
  for (const SuiteFile& file : ValidSuiteFiles()) ExpectKeptPixels(file, kPngPixelFlags | KIMLOAD_KEEP_ALPHA, false);
}

TEST_F(PngReader, KeepsTheSuitesSixteenBitSamplesWhenAsked) {
  KELVO_NEED_CORPORA();
  for (const SuiteFile& file : ValidSuiteFiles()) {
    // Files of lower depth are left out, since their samples would not reach 16 bits and the other
    // test has them already.
    if (file.sixteen) ExpectKeptPixels(file, kPngPixelFlags | KIMLOAD_KEEP_ALPHA | KIMLOAD_16BIT, true);
  }
}

TEST_F(PngReader, FlattensTheSuitesTransparencyOntoWhite) {
  KELVO_NEED_CORPORA();
  for (const SuiteFile& file : ValidSuiteFiles()) {
    SCOPED_TRACE(file.name);
    PngLoad load;
    LoadPng(file.bytes, kPngPixelFlags, load);
    ASSERT_EQ(load.code, kKbaOk);
    const HIMAGE image = load.image();
    // After flattening, the transparency must be gone from the image object too, not just blended
    // into the pixels.
    EXPECT_FALSE(KIMIsImageTransparent(image));
    const int width = KIMWidth(image);
    // Colour and alpha are both cut to their high byte first, so the blend is worked out at 8
    // bits.
    const int shift = file.sixteen ? 8 : 0;
    Mismatches mismatches;
    for (int y = 0; y < KIMHeight(image); ++y) {
      for (int x = 0; x < width; ++x) {
        const int* oracle = &file.oracle[static_cast<size_t>(4 * (y * width + x))];
        const int alpha = oracle[3] >> shift;
        const std::array<int, 3> rgb = PixelRgb(image, x, y);
        for (int c = 0; c < 3; ++c) {
          // Blends with white and rounds to the nearest value: a sample of 100 at alpha 128 gives
          // (12800 + 32385 + 127) / 255 = 177. Alpha 255 returns the sample itself and alpha 0
          // returns 255.
          const int expected = ((oracle[c] >> shift) * alpha + 255 * (255 - alpha) + 127) / 255;
          // One step of difference is accepted, since another way of rounding the blend can land
          // on the neighbouring value.
          mismatches.Check(std::abs(rgb[c] - expected) <= 1, Where(x, y, expected, rgb[c]));
        }
      }
    }
  }
}

TEST_F(PngReader, RejectsTheSuitesBrokenFilesAndPutsTheStreamBack) {
  KELVO_NEED_CORPORA();
  int broken = 0;
  for (const auto& entry : fs::directory_iterator(SuiteDir() / "png")) {
    if (entry.path().filename().string()[0] != 'x') continue;
    SCOPED_TRACE(entry.path().filename().string());
    ++broken;
    PngLoad load;
    LoadPng(ReadFileBytes(entry.path()), kPngPixelFlags, load);
    // A refused file must leave three traces that agree: the returned code, the library's last
    // error and the absence of an image. The stream also stands at 0 again, so a caller can offer
    // it to another reader.
    EXPECT_EQ(load.code, kKbaNoImageData);
    EXPECT_EQ(KbaGetLastError(), kKbaNoImageData);
    EXPECT_EQ(load.image(), 0u);
    EXPECT_EQ(load.endPosition, 0);
  }
  // The exact count shows that the loop really met the broken files; an empty folder would
  // otherwise pass.
  EXPECT_EQ(broken, 14);
}

// CRC errors: libpng fails on a critical chunk (IHDR, IDAT) and drops an ancillary one.
TEST_F(PngReader, FailsOnCriticalChunkCrcErrorsAndDropsAncillaryChunksWithThem) {
  KELVO_NEED_CORPORA();
  for (const char* name : {"xcsn0g01.png", "xhdn0g08.png"}) {
    PngLoad load;
    LoadPng(ReadFileBytes(SuiteDir() / "png" / name), kPngPixelFlags, load);
    EXPECT_EQ(load.code, kKbaNoImageData) << name;
  }
  std::string xmp = ItxtXmpChunk("<x:xmpmeta/>");
  // The last byte of a chunk belongs to its checksum, so the packet itself stays intact. XOR with
  // a nonzero value is certain to change the byte.
  xmp[xmp.size() - 1] ^= 0x55;
  PngLoad load;
  LoadPng(PngFile(IhdrChunk(1, 1, 8, 0), {"\x7F"}, xmp), kPngPixelFlags | KIMLOAD_METADATA, load);
  ASSERT_EQ(load.code, kKbaOk);
  // The metadata was asked for, so the null shows that the damaged chunk was dropped, while the
  // pixel check below shows that the image survived it.
  EXPECT_EQ(load.context.xmp, nullptr);
  EXPECT_EQ(PixelRgb(load.image(), 0, 0)[0], 0x7F);
}

TEST_F(PngReader, ReportsTheFileInTheContextWhateverTheFlags) {
  KELVO_NEED_CORPORA();
  struct Case {
    const char* name;
    int bits;
    int colourKind;
    uint32_t formatFlags;
    double resolution;
  };
  // The bits count all samples of a pixel, alpha included: grey with alpha at 16 bits is 32, and
  // red, green, blue and alpha at 16 bits is 64. In these cases 0x80 goes with interlaced files
  // and 0x100 with those that have an alpha channel.
  const Case cases[] = {{"basi0g02.png", 2, KIM_COLOUR_GREY_BLACK_ZERO, 0x80, 0},
                        {"basn3p04.png", 4, KIM_COLOUR_INDEXED, 0, 0},
                        {"basn4a16.png", 32, KIM_COLOUR_GREY_BLACK_ZERO, 0x100, 0},
                        {"basi6a16.png", 64, KIM_COLOUR_RGB, 0x180, 0},
                        {"cdun2c08.png", 24, KIM_COLOUR_RGB, 0, 1000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PngLoad load;
    // With no flags at all the context must still be filled, although no image is made and the
    // stream returns to its start.
    LoadPng(ReadFileBytes(SuiteDir() / "png" / c.name), 0, load);
    ASSERT_EQ(load.code, kKbaOk);
    const tagKimLoadContext& context = load.context;
    EXPECT_EQ(context.formatId, kKimFormatPNG);
    EXPECT_EQ(context.width, 32);
    EXPECT_EQ(context.height, 32);
    EXPECT_EQ(context.bitsPerPixel, c.bits);
    EXPECT_EQ(context.colourKind, c.colourKind);
    EXPECT_EQ(context.formatFlags, c.formatFlags);
    EXPECT_EQ(context.xResolution, c.resolution);
    EXPECT_EQ(context.yResolution, c.resolution);
    // The unit is the same for files that carry no resolution, whose values stay 0.
    EXPECT_EQ(context.resolutionUnit, 3);
    EXPECT_EQ(context.compression, KIM_COMPRESSION_ZLIB);
    EXPECT_EQ(context.frameCount, 1);
    EXPECT_EQ(load.image(), 0u);
    EXPECT_EQ(load.endPosition, 0);
  }
}

TEST_F(PngReader, ChoosesTheImageDepthByFileAndFlags) {
  KELVO_NEED_CORPORA();
  struct Case {
    const char* name;
    uint32_t flags;
    int bits;
    int maskBits;  // 0: no alpha mask
    int keys;
  };
  const uint32_t keep = KIMLOAD_KEEP_ALPHA;
  const uint32_t wide = KIMLOAD_16BIT;
  // Samples of 2 or 4 bits grow to 8, and 16-bit ones shrink to 8 unless asked for. With alpha
  // kept, a single transparent colour becomes a key in files of up to 8 bits a sample, but a mask
  // in the 16-bit ones; a palette with several alpha values turns into 24 bits plus a mask.
  const Case cases[] = {{"basn0g01.png", 0, 1, 0, 0},          {"basn0g04.png", 0, 8, 0, 0},
                        {"basn0g16.png", 0, 8, 0, 0},          {"basn0g16.png", wide, 16, 0, 0},
                        {"basn3p01.png", 0, 1, 0, 0},          {"basn3p02.png", 0, 8, 0, 0},
                        {"basn2c16.png", 0, 24, 0, 0},         {"basn2c16.png", wide, 48, 0, 0},
                        {"basn6a16.png", wide, 48, 0, 0},      {"basn6a16.png", wide | keep, 48, 16, 0},
                        {"basn6a16.png", keep, 24, 8, 0},      {"basn4a08.png", keep, 8, 8, 0},
                        {"tbbn3p08.png", keep, 8, 0, 1},       {"tm3n3p02.png", keep, 24, 8, 0},
                        {"tbbn0g04.png", keep, 8, 0, 1},       {"tbrn2c08.png", keep, 24, 0, 1},
                        {"tbwn0g16.png", keep | wide, 16, 16, 0}, {"tbbn2c16.png", keep, 24, 8, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " flags " + std::to_string(c.flags));
    PngLoad load;
    LoadPng(ReadFileBytes(SuiteDir() / "png" / c.name), kPngPixelFlags | c.flags, load);
    ASSERT_EQ(load.code, kKbaOk);
    EXPECT_EQ(KIMbpp(load.image()), c.bits);
    EXPECT_EQ(KIMbpp(KIMGetImageTransparentImageEx(load.image())), c.maskBits);
    // The key count is read from the image object under a read lock. The lock is declared after
    // load, so it is released before load is destroyed.
    KimImageLock object(load.image(), kKimLockRead);
    EXPECT_EQ(object->color_key_count, c.keys);
  }
}

TEST_F(PngReader, GivesTwoBitGreyAsIndexesIntoAFourLevelRamp) {
  PngLoad load;
  // 0x1B is 00 01 10 11 in binary, so the four pixels of this one-byte row carry the values 0, 1,
  // 2 and 3.
  LoadPng(PngFile(IhdrChunk(4, 1, 2, 0), {"\x1B"}), kPngPixelFlags, load);
  ASSERT_EQ(load.code, kKbaOk);
  ASSERT_EQ(KIMbpp(load.image()), 8);
  const RGBQUAD* table = KimColorTable(KIMGetBitmapInfoHeader(load.image()));
  // Two-bit grey spreads over the full range in steps of 255 / 3 = 85.
  const int levels[4] = {0, 85, 170, 255};
  const int indexes[4] = {0, 1, 2, 3};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(table[i].rgbRed, levels[i]);
    EXPECT_EQ(PixelIndex(load.image(), i, 0), indexes[i]);
  }
}

TEST_F(PngReader, MarksPaletteEntryZeroOfASingleTransparentEntryAsAColourKey) {
  const std::string palette = PngChunk("PLTE", std::string("\x10\x20\x30\x40\x50\x60", 6));
  struct Case {
    std::string alpha;
    int keys;
    int bits;
  };
  // Only a lone, fully transparent entry becomes a key. A lone 0xFF is opaque and changes nothing,
  // while a half transparent 0x80 or two transparent entries cannot be told by one key, so the
  // image becomes 24-bit.
  const Case cases[] = {{std::string(1, '\0'), 1, 8}, {"\xFF", 0, 8}, {"\x80", 0, 24}, {std::string("\0\0", 2), 0, 24}};
  for (const Case& c : cases) {
    PngLoad load;
    LoadPng(PngFile(IhdrChunk(2, 1, 8, 3), {std::string("\0\1", 2)}, palette + PngChunk("tRNS", c.alpha)),
            kPngPixelFlags | KIMLOAD_KEEP_ALPHA, load);
    ASSERT_EQ(load.code, kKbaOk);
    EXPECT_EQ(KIMbpp(load.image()), c.bits);
    const KimImageLock object(load.image(), kKimLockRead);
    ASSERT_EQ(object->color_key_count, c.keys);
    // Without a key there is no first element whose contents could be checked.
    if (c.keys == 0) continue;
    EXPECT_EQ(object->color_keys[0].kind, 1);
    // Palette entry 0 has blue 0x30, so the 0 here is the entry's index and not a part of its
    // colour.
    EXPECT_EQ(object->color_keys[0].blue, 0);
  }
}

TEST_F(PngReader, TakesXmpOnlyForAWholeMetadataRequestAndBeforeTheImageData) {
  const std::string packet = "<x:xmpmeta xmlns:x='adobe:ns:meta/'/>";
  const std::string header = IhdrChunk(1, 1, 8, 0);
  const std::vector<std::string> rows = {std::string(1, '\0')};
  // The keyword is spelt with its capitals swapped, so the packet is found only if the reader
  // ignores case.
  const std::string before = PngFile(header, rows, ItxtXmpChunk(packet, "xml:COM.adobe.xmp"));
  // A text chunk separates keyword and text by a NUL, which is added as a string of its own
  // because a literal would end there.
  const std::string text_chunk = PngChunk("tEXt", "XML:com.adobe.xmp" + std::string(1, '\0') + packet);
  const std::string as_text = PngFile(header, rows, text_chunk);
  // The chunk is passed as the fourth argument, which places it behind the image data; the third
  // one places it in front.
  const std::string after = PngFile(header, rows, {}, ItxtXmpChunk(packet));
  struct Case {
    const std::string* file;
    uint32_t flags;
    bool taken;
  };
  // The XMP flag alone does not bring the packet, though the file has it in front. In the last
  // case the pixels are read as well, and the packet behind them is still not taken.
  const Case cases[] = {{&before, KIMLOAD_METADATA, true},
                        {&as_text, KIMLOAD_METADATA | KIMLOAD_PIXELS, true},
                        {&before, KIMLOAD_XMP, false},
                        {&after, KIMLOAD_METADATA | KIMLOAD_PIXELS, false}};
  for (const Case& c : cases) {
    PngLoad load;
    LoadPng(*c.file, c.flags, load);
    ASSERT_EQ(load.code, kKbaOk);
    // This has to stop the test on a mismatch, because the packet is dereferenced next.
    ASSERT_EQ(load.context.xmp != nullptr, c.taken);
    if (c.taken) {
      EXPECT_EQ(std::string(load.context.xmp->packet.begin(), load.context.xmp->packet.end()), packet);
    }
  }
}

TEST_F(PngReader, LoadsAFileThatEndsRightAfterItsImageData) {
  const std::string whole = PngFile(IhdrChunk(2, 2, 8, 2), {std::string(6, '\x40'), std::string(6, '\x80')});
  // The closing chunk is 12 bytes: length, type and checksum of 4 each. Cutting 12 removes it
  // entirely; cutting 5 leaves its length and three letters of its type.
  for (size_t cut : {size_t{12}, size_t{5}}) {
    PngLoad load;
    LoadPng(whole.substr(0, whole.size() - cut), kPngPixelFlags, load);
    ASSERT_EQ(load.code, kKbaOk) << cut;
    // The pixel is taken from the last row, so the whole image must have been decoded before the
    // data ran out.
    EXPECT_EQ(PixelRgb(load.image(), 1, 1)[1], 0x80);
  }
}

TEST_F(PngReader, RefusesForeignSignaturesOversizedAndUnfillableImages) {
  // The width is one more than 1,000,000, the largest side that libpng accepts by default.
  const std::string huge_side = PngFile(IhdrChunk(1000001, 1, 8, 0), {std::string(1, '\0')});
  // This size asks for 3,600,000,000 bytes of pixels, while the file holds 16 bytes of row data,
  // so the refusal must not wait for a full decode.
  const std::string unfillable = PngFile(IhdrChunk(60000, 60000, 8, 0), {std::string(16, '\0')});
  for (const std::string& bytes : {std::string("GIF89a and more bytes"), huge_side, unfillable}) {
    PngLoad load;
    LoadPng(bytes, kPngPixelFlags, load);
    EXPECT_EQ(load.code, kKbaNoImageData);
    EXPECT_EQ(load.endPosition, 0);
    EXPECT_EQ(load.image(), 0u);
  }
}

TEST_F(PngReader, StopsWhenTheProgressCallbackSaysSoAndPutsTheStreamBack) {
  const std::string bytes = PngFile(IhdrChunk(1, 3, 8, 0), {"\1", "\2", "\3"});
  int calls = 0;
  // The lambda captures nothing, so it can serve as a plain function pointer; its count lives
  // behind the user pointer. A negative result asks the reader to stop.
  auto stop_at_second = [](int, int total, void* user) {
    EXPECT_EQ(total, 3);
    return ++*static_cast<int*>(user) == 2 ? -1 : 0;
  };
  PngLoad load;
  LoadPng(bytes, kPngPixelFlags, load, stop_at_second, &calls);
  EXPECT_EQ(load.code, kKbaCancelled);
  // Exactly 2 means that the callback was not called again after it had asked to stop, although a
  // third row was due.
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(load.image(), 0u);
  EXPECT_EQ(load.endPosition, 0);
}

TEST_F(PngReader, ReportsEveryPassOfAnInterlacedFile) {
  KELVO_NEED_CORPORA();
  std::vector<std::pair<int, int>> calls;
  // Both numbers of every call are kept, so the order and the spacing of the reports can be
  // checked afterwards.
  auto record = [](int done, int total, void* user) {
    static_cast<std::vector<std::pair<int, int>>*>(user)->emplace_back(done, total);
    return 0;
  };
  PngLoad load;
  LoadPng(ReadFileBytes(SuiteDir() / "png" / "basi0g08.png"), kPngPixelFlags, load, record, &calls);
  ASSERT_EQ(load.code, kKbaOk);
  // Rows whose index modulo 7 equals the pass: 5 in passes 0 to 3, 4 in passes 4 to 6.
  ASSERT_EQ(calls.size(), 32u);
  // An interlaced file goes through 7 passes and each counts all 32 rows, which makes the total
  // 224.
  EXPECT_EQ(calls.front(), std::make_pair(0, 7 * 32));
  // The last row below 32 that leaves a remainder of 6 is 27, and six whole passes lie before it,
  // so the final report is 219 of 224 and not the full total.
  EXPECT_EQ(calls.back(), std::make_pair(6 * 32 + 27, 7 * 32));
}

}  // namespace
