// SPDX-License-Identifier: GPL-3.0-or-later
// The PNG stream writer: every image depth with and without alpha, plain and interlaced, read
// back by our reader and by ImageMagick; transparent palette indexes, compression levels,
// resolution, the XMP chunk and the ICC profile, checked with pngcheck, exiftool and ImageMagick.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "kba/formats/tests/png_test_support.h"
#include "kba/kim/image_object.h"
#include "tests/support/started_library.h"
#include "kba/kim_formats.h"
#include "kba/kim_icm.h"
#include "kba/kim_loading.h"
#include "kba/kim_saving.h"
#include "kba/metadata/xmp_packet.h"
#include "kba/runtime/last_error.h"
#include "kba/formats/tests/reference_tools.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using kelvo::test::MakeTempDir;
using kelvo::test::ReadFileBytes;
using kelvo::test::RunProgram;
using kelvo::test::WriteFileBytes;

// Builds images in memory or has ImageMagick draw source files, saves them as PNG through a memory
// stream, and checks the resulting bytes chunk by chunk, with our own reader and with outside
// programs. Depth, transparency, compression, resolution and XMP tests start from a patterned
// image; the profile tests start from a PNG with an embedded ICC profile, or set a profile on a
// patterned image. The helpers return values, so they report failures with EXPECT and hand back
// whatever they have. Colour management is a library-wide setting that the profile tests change
// through a scoped object, which has to exist before the file is loaded.
class PngWriter : public StartedLibrary {};

// At 13 by 9 pixels a 1-bit row ends inside its second byte and a 4-bit row in half a byte, and
// each of the seven Adam7 passes holds at least one pixel.
constexpr int kWidth = 13;
constexpr int kHeight = 9;

// Fills every byte of an image's rows with a pattern; 8-bit masks and grey images get the grey
// ramp, other palettes distinct colours.
HIMAGE PatternImage(int bits, bool grey_ramp = false, int seed = 1) {
  // The caller owns the returned image; the tests put it in a KimImageRef or hand it on as a mask.
  const HIMAGE image = KimCreateImageEx(kWidth, kHeight, bits, 1, 0);
  BYTE* pixels = KIMGetBits(image);
  // 37 is odd, so the bytes run through all 256 values before they repeat. Seed 1 starts with 11,
  // 48, 85 and seed 5 with 55, 92, 129, so a mask differs from its image at the same offset.
  for (int i = 0; i < KIMGetScanBytes(image) * kHeight; ++i) pixels[i] = static_cast<BYTE>(i * 37 + seed * 11);
  if (bits <= 8) {
    RGBQUAD* table = KimColorTable(KIMGetBitmapInfoHeader(image));
    for (int i = 0; i < (1 << bits); ++i) {
      const RGBQUAD grey{BYTE(i), BYTE(i), BYTE(i), 0};
      // The green value 255 - i differs for each index, so no two palette entries are equal and a
      // swapped index shows up as a wrong colour. The grey ramp, where entry i has the value i, is
      // what makes the writer choose a grey colour type in place of a palette.
      table[i] = grey_ramp ? grey : RGBQUAD{BYTE(i * 3), BYTE(255 - i), BYTE(i * 7), 0};
    }
  }
  return image;
}

// Zero mask bits leave the image without a mask. The same handle comes back, so the call can be
// nested inside the construction of a KimImageRef.
HIMAGE WithMask(HIMAGE image, int mask_bits) {
  if (mask_bits) KIMSetImageTransparentEx(image, PatternImage(mask_bits, true, 5));
  return image;
}

// A failed save is recorded but the bytes written so far are still returned, so later checks in
// the same test may fail as a consequence. Level 0 leaves the choice of compression to the writer.
std::string Save(HIMAGE image, int interlaced, int level = 0) {
  MemoryStream stream;
  EXPECT_EQ(KimSavePNGToStream(stream.stream(), image, interlaced, 1, level, nullptr, nullptr), kKbaOk);
  return stream.bytes();
}

// Returns the body of the first chunk of that type. An absent chunk and one with an empty body
// both give an empty string; the tests compare with "" to mean that nothing was written.
std::string ChunkData(const std::string& file, const std::string& type) {
  for (const std::string& chunk : RawPngChunks(file)) {
    if (ChunkType(chunk) == type) return ChunkBody(chunk);
  }
  return {};
}

// ImageMagick's colour type, bit depth and interlace of the file.
std::string Identify(const fs::path& file) {
  // The three values come out separated by blanks, for example "3 1 None" for a plain 1-bit
  // palette file or "6 16 PNG" for an interlaced 48-bit one with alpha.
  const char* format = "%[png:IHDR.color-type-orig] %[png:IHDR.bit-depth-orig] %[interlace]";
  const auto run = RunProgram(ReferenceTool("identify"), {"-format", format, file.string()});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  return run.out;
}

// One row of the depth table: what goes into the writer and what both readers must find. Where
// loadedMaskBits is 0 although maskBits is not, the file carries no alpha: palette images and the
// 48-bit image with an 8-bit mask lose it. A 16-bit mask on a 24-bit image is reduced to 8 bits.
struct DepthCase {
  int bits;
  bool greyRamp;
  int maskBits;
  const char* identified;  // colour type and bit depth that ImageMagick reads from IHDR
  int loadedBits;          // depth of our reader's image with 16-bit samples and alpha kept
  int loadedMaskBits;
};

// The second parameter is the interlace flag, so each depth is written both ways and must give the
// same pixels.
class PngWriteDepth : public StartedLibrary, public ::testing::WithParamInterface<std::tuple<DepthCase, int>> {};

// Our reader gives back the pixels and the alpha; ImageMagick reads the same colours and
// alpha, and the colour type and depth the table gives.
TEST_P(PngWriteDepth, WritesAFileThatBothReadersReadBack) {
  const auto& [c, interlaced] = GetParam();
  ASSERT_FALSE(ReferenceTool("identify").empty()) << "ImageMagick is missing";
  const KimImageRef image(WithMask(PatternImage(c.bits, c.greyRamp), c.maskBits));
  const std::string bytes = Save(image.Get(), interlaced);
  const fs::path file = MakeTempDir() / "written.png";
  WriteFileBytes(file, bytes);
  EXPECT_EQ(Identify(file), std::string(c.identified) + (interlaced ? " PNG" : " None"));
  PngLoad load;
  // Without KIMLOAD_16BIT and KIMLOAD_KEEP_ALPHA the depths in the table would not hold, since
  // they describe an image with its full samples and a separate mask.
  LoadPng(bytes, kPngPixelFlags | KIMLOAD_KEEP_ALPHA | KIMLOAD_16BIT, load);
  ASSERT_EQ(load.code, kKbaOk);
  ASSERT_EQ(KIMbpp(load.image()), c.loadedBits);
  const HIMAGE mask = KIMGetImageTransparentImageEx(image.Get());
  const HIMAGE loaded_mask = KIMGetImageTransparentImageEx(load.image());
  // For a file without alpha this requires KIMbpp of the missing mask to be 0. The check comes
  // before the pixel loop because the loop picks its alpha scaling from the mask's depth.
  ASSERT_EQ(KIMbpp(loaded_mask), c.loadedMaskBits);
  const std::vector<int> theirs = DecodeWithImageMagick(file);
  // Four 16-bit values per pixel, red, green, blue and alpha, row by row from the top: 4 * 13 * 9
  // = 468.
  ASSERT_EQ(theirs.size(), static_cast<size_t>(4 * kWidth * kHeight));
  const bool deep = c.bits == 16 || c.bits == 48;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const std::array<int, 3> expected = PixelRgb(image.Get(), x, y);
      EXPECT_EQ(PixelRgb(load.image(), x, y), expected) << x << "," << y;
      const int* magick = &theirs[static_cast<size_t>(4 * (y * kWidth + x))];
      // ImageMagick's values are on the 16-bit scale. An 8-bit sample is widened by 257, so 255
      // becomes 65535 and 1 becomes 257; samples of 16- and 48-bit images are compared as they
      // are.
      for (int channel = 0; channel < 3; ++channel) EXPECT_EQ(magick[channel], expected[channel] * (deep ? 1 : 257));
      if (!loaded_mask) continue;
      // A 16-bit mask that was stored with 8 bits keeps its high byte: 0xAB12 is expected back as
      // 0xAB, which ImageMagick then shows as 0xAB * 257 = 0xABAB.
      const int alpha = KIMbpp(mask) == KIMbpp(loaded_mask) ? MaskValue(mask, x, y) : MaskValue(mask, x, y) >> 8;
      EXPECT_EQ(MaskValue(loaded_mask, x, y), alpha);
      EXPECT_EQ(magick[3], alpha * (KIMbpp(loaded_mask) == 16 ? 1 : 257));
    }
  }
}

// Fourteen depth rows times two interlace settings give 28 tests.
INSTANTIATE_TEST_SUITE_P(
    Depths, PngWriteDepth,
    ::testing::Combine(
        ::testing::Values(DepthCase{1, false, 0, "3 1", 1, 0}, DepthCase{4, false, 8, "3 4", 8, 0},
                          DepthCase{8, false, 8, "3 8", 8, 0}, DepthCase{8, true, 0, "0 8", 8, 0},
                          DepthCase{8, true, 8, "4 8", 8, 8}, DepthCase{16, false, 0, "0 16", 16, 0},
                          DepthCase{16, false, 16, "4 16", 16, 16}, DepthCase{24, false, 0, "2 8", 24, 0},
                          DepthCase{24, false, 8, "6 8", 24, 8}, DepthCase{24, false, 16, "6 8", 24, 8},
                          DepthCase{32, false, 0, "2 8", 24, 0}, DepthCase{48, false, 0, "2 16", 48, 0},
                          DepthCase{48, false, 16, "6 16", 48, 16}, DepthCase{48, false, 8, "2 16", 48, 0}),
        ::testing::Values(0, 1)),
    [](const auto& info) {
      // Test names must be unique and may hold only letters and digits here. The 8-bit grey row
      // with an 8-bit mask becomes "8GreyMask8", or "8GreyMask8Interlaced".
      const DepthCase& c = std::get<0>(info.param);
      return std::to_string(c.bits) + (c.greyRamp ? "Grey" : "") + "Mask" + std::to_string(c.maskBits) +
             (std::get<1>(info.param) ? "Interlaced" : "");
    });

// The tRNS chunk holds one alpha byte per palette index and stops at the last transparent one.
// Index 3 therefore needs four bytes, FF FF FF 00, and index 0 a single zero byte. Index 16 lies
// outside the 16 entries of a 4-bit palette, so no chunk is written.
TEST_F(PngWriter, WritesTransparentPaletteIndexesUpToTheHighestOne) {
  struct Case {
    int32_t index;
    std::string trns;
    int loadedBits;
  };
  const Case cases[] = {{3, std::string("\xFF\xFF\xFF\x00", 4), 24}, {0, std::string(1, '\0'), 8}, {16, "", 8}};
  for (const Case& c : cases) {
    const KimImageRef image(PatternImage(4));
    // The second key carries index 1, yet the expected chunk for index 3 has FF at that place:
    // only the first key makes an entry transparent.
    const tagKimTransparentKey keys[2] = {{0, 0, c.index, 0, 1, 0, 0}, {0x00FFFFFF, 0, 1, 0, 0, 0, 0}};
    KIMSetImageTransparent(image.Get(), keys, 2);
    const std::string bytes = Save(image.Get(), 0);
    EXPECT_EQ(ChunkData(bytes, "tRNS"), c.trns) << c.index;
    PngLoad load;
    LoadPng(bytes, kPngPixelFlags | KIMLOAD_KEEP_ALPHA, load);
    EXPECT_EQ(KIMbpp(load.image()), c.loadedBits);
  }
}

// Here the level travels as the quality of the format settings. Values from 1 up to below 10
// select a level; 0, 95 and -4 all have to give the same file, so a quality meant for another
// format does no harm.
TEST_F(PngWriter, AppliesOnlyCompressionLevelsOneToNine) {
  const KimImageRef image(PatternImage(24));
  auto save = [&](double quality) {
    tagKbaFormatInfo settings{};
    settings.format_id = kKimFormatPNG;
    settings.quality = quality;
    MemoryStream stream;
    EXPECT_EQ(KimWritePNGToStream(stream.stream(), image.Get(), &settings, nullptr, nullptr), kKbaOk);
    return stream.bytes();
  };
  const std::string fastest = save(1);
  const std::string smallest = save(9.7);
  EXPECT_NE(ChunkData(fastest, "IDAT"), ChunkData(smallest, "IDAT"));
  EXPECT_EQ(save(0), save(95));
  EXPECT_EQ(save(0), save(-4));
  // The level may change the packed bytes but not the picture, so a pixel of both files is read
  // back.
  for (const std::string* bytes : {&fastest, &smallest}) {
    PngLoad load;
    LoadPng(*bytes, kPngPixelFlags, load);
    ASSERT_EQ(load.code, kKbaOk);
    EXPECT_EQ(PixelRgb(load.image(), 5, 5), PixelRgb(image.Get(), 5, 5));
  }
}

// Unit 1 counts per inch, 2 per centimetre and 3 per metre, and the result is rounded: 300 /
// 0.0254 = 11811.02 gives 11811, 72 / 0.0254 = 2834.6 gives 2835, and 10.004 * 100 = 1000.4 gives
// 1000. The last byte, 1, names the metre as unit. Unit 0 or a zero in one direction means no
// chunk at all.
TEST_F(PngWriter, WritesTheResolutionInPixelsPerMetre) {
  struct Case {
    uint32_t unit;
    double x;
    double y;
    std::string phys;  // empty: no chunk
  };
  const Case cases[] = {{1, 300, 72, BigEndian32(11811) + BigEndian32(2835) + '\1'},
                        {2, 10, 10.004, BigEndian32(1000) + BigEndian32(1000) + '\1'},
                        {3, 999.6, 1, BigEndian32(1000) + BigEndian32(1) + '\1'},
                        {0, 300, 300, ""},
                        {1, 300, 0, ""}};
  for (const Case& c : cases) {
    const KimImageRef image(PatternImage(8));
    {
      // The braces end the write lock before Save gets the image.
      KimImageLock object(image.Get(), kKimLockWrite);
      object->resolution_unit = c.unit;
      object->x_resolution = c.x;
      object->y_resolution = c.y;
    }
    EXPECT_EQ(ChunkData(Save(image.Get(), 0), "pHYs"), c.phys) << c.unit << " " << c.x;
  }
}

TEST_F(PngWriter, WritesTheXmpPacketAsAnITxtChunkBeforeTheImageData) {
  const std::string packet =
      "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
      "<rdf:Description rdf:about='' xmlns:tiff='http://ns.adobe.com/tiff/1.0/' tiff:Orientation='6'/>"
      "</rdf:RDF></x:xmpmeta>";
  const KimImageRef image(PatternImage(24));
  AttachXmp(image.Get(), packet);
  const std::string bytes = Save(image.Get(), 0);
  const std::vector<std::string> chunks = RawPngChunks(bytes);
  ASSERT_GE(chunks.size(), 4u);
  EXPECT_EQ(ChunkType(chunks[1]), "iTXt");
  // The 17 characters of the keyword are followed by five zero bytes: its terminator, the
  // compression flag and method, and the ends of the empty language tag and translated keyword.
  // The packet starts right behind them, uncompressed.
  EXPECT_EQ(ChunkBody(chunks[1]).substr(0, 22), std::string("XML:com.adobe.xmp\0\0\0\0\0", 22));
  EXPECT_EQ(ChunkType(chunks[2]), "IDAT");
  PngLoad load;
  LoadPng(bytes, KIMLOAD_METADATA, load);
  ASSERT_NE(load.context.xmp, nullptr);
  const std::string read(load.context.xmp->packet.begin(), load.context.xmp->packet.end());
  // The orientation property has to survive the round trip, but no longer with the value 6,
  // whether it is serialized as an element or as a double-quoted attribute.
  EXPECT_NE(read.find("Orientation"), std::string::npos);
  EXPECT_EQ(read.find("Orientation>6"), std::string::npos);
  EXPECT_EQ(read.find("Orientation=\"6\""), std::string::npos);
}

// The label alone takes 65600 bytes, which puts the packet over the limit. The save still has to
// succeed, as Save checks, only without the iTXt chunk.
TEST_F(PngWriter, LeavesOutAnXmpPacketLongerThanTheLimit) {
  const std::string packet =
      "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
      "<rdf:Description rdf:about='' xmlns:xmp='http://ns.adobe.com/xap/1.0/' xmp:Label='" +
      std::string(65600, 'a') + "'/></rdf:RDF></x:xmpmeta>";
  const KimImageRef image(PatternImage(24));
  AttachXmp(image.Get(), packet);
  EXPECT_EQ(ChunkData(Save(image.Get(), 0), "iTXt"), "");
}

TEST_F(PngWriter, SavesALoadedInterlacedFileInterlacedAgain) {
  // The image data follows Adam7 for a 2 by 2 picture: pass 1 holds the top-left pixel (0, 1),
  // pass 6 the one beside it (0, 2) and pass 7 the lower row (0, 3, 4), each led by its filter
  // byte. The other passes are empty and have no bytes.
  const std::string interlaced = kPngFileSignature + IhdrChunk(2, 2, 8, 0, 1) +
                                 IdatChunk(std::string("\0\1\0\2\0\3\4", 7)) + PngChunk("IEND", "");
  MemoryStream source(interlaced);
  const KimImageRef image(KimLoadImageFromStream(source.stream(), kKimFormatPNG, kPngPixelFlags, nullptr, nullptr,
                                                 nullptr));
  ASSERT_TRUE(image);
  MemoryStream target;
  // No settings are passed, so both the format and the interlacing have to come from what loading
  // stored with the image.
  ASSERT_EQ(KimSaveImageToStream(target.stream(), image.Get(), nullptr, nullptr, nullptr, nullptr), 1);
  // The interlace method is the last of IHDR's 13 bytes, after width, height, depth, colour type,
  // compression and filter.
  EXPECT_EQ(ChunkData(target.bytes(), "IHDR")[12], '\1');
}

TEST_F(PngWriter, ReportsEveryRowOfEveryPassOnce) {
  const KimImageRef image(PatternImage(8));
  std::vector<int> done;
  // The lambda captures nothing, which lets it pass as a plain function pointer; the vector
  // reaches it through the user pointer.
  auto record = [](int rows, int total, void* user) {
    EXPECT_EQ(total, kHeight);
    static_cast<std::vector<int>*>(user)->push_back(rows);
    return -1;  // writers are not stopped
  };
  MemoryStream stream;
  ASSERT_EQ(KimSavePNGToStream(stream.stream(), image.Get(), 1, 1, 0, record, &done), kKbaOk);
  // An interlaced save goes over the picture in seven passes, yet progress is called just nine
  // times, once per image row, and ends with row 8.
  ASSERT_EQ(done.size(), static_cast<size_t>(kHeight));
  EXPECT_EQ(done.back(), kHeight - 1);
}

TEST_F(PngWriter, FailsForNullArgumentsAndShortWrites) {
  const KimImageRef image(PatternImage(24));
  MemoryStream stream;
  EXPECT_EQ(KimSavePNGToStream(nullptr, image.Get(), 0, 1, 0, nullptr, nullptr), kKbaBadArgument);
  EXPECT_EQ(KimSavePNGToStream(stream.stream(), 0, 0, 1, 0, nullptr, nullptr), kKbaBadArgument);
  // The signature and the IHDR chunk, 8 + 25 bytes, still fit under the limit, so the failure
  // comes later in the file. The code must be both returned and left as the last error.
  stream.set_write_limit(100);
  EXPECT_EQ(KimSavePNGToStream(stream.stream(), image.Get(), 0, 1, 0, nullptr, nullptr), kKbaWriteError);
  EXPECT_EQ(KbaGetLastError(), kKbaWriteError);
}

const fs::path kProfiles = "/usr/share/color/icc/ghostscript";

// The text of a program's run, which must succeed.
std::string Output(const char* tool, const std::vector<std::string>& arguments) {
  // A missing program fails the test but does not stop it, and the empty text returned then makes
  // the caller's own checks fail too.
  const fs::path program = ReferenceTool(tool);
  EXPECT_FALSE(program.empty()) << tool << " is missing";
  if (program.empty()) return {};
  const auto run = RunProgram(program, arguments);
  EXPECT_EQ(run.exit_code, 0) << tool << ": " << run.out << run.err;
  return run.out;
}

// The lines of ImageMagick's description of a file that name its ICC profile.
std::string ProfileLines(const fs::path& file) {
  std::istringstream lines(Output("identify", {"-verbose", file.string()}));
  std::string named;
  for (std::string line; std::getline(lines, line);) {
    if (line.find("Profile-icc:") != std::string::npos || line.find("icc:description:") != std::string::npos) {
      named += line + "\n";
    }
  }
  return named;
}

// Colour management on or off for one test, as it was afterwards.
class ColourManagement {
 public:
  // The old setting is read in the initializer list, before the body changes it, and the
  // destructor puts it back even when an ASSERT leaves the test early. Copying is disabled because
  // a copy would restore the setting a second time.
  explicit ColourManagement(bool on) : was_(KimICMGetUseICM()) { KimICMSetUseICM(on ? 1 : 0); }
  ~ColourManagement() { KimICMSetUseICM(was_); }
  ColourManagement(const ColourManagement&) = delete;
  ColourManagement& operator=(const ColourManagement&) = delete;

 private:
  int was_;
};

// The kind is a prefix such as "PNG24:" before the output name, which makes ImageMagick write that
// colour type and depth instead of choosing one from the picture.
struct ProfileFile {
  const char* name;
  const char* kind;                   // ImageMagick's PNG flavour
  std::vector<std::string> picture;  // ImageMagick's arguments that draw the picture
  const char* profile;               // under kProfiles
};

// Colour, deep colour, grey and palette files.
const ProfileFile kProfileFiles[] = {
    {"rgb8.png", "PNG24", {"-size", "13x9", "gradient:red-blue", "-depth", "8"}, "a98.icc"},
    {"rgb16.png", "PNG48", {"-size", "13x9", "gradient:red-blue", "-depth", "16"}, "a98.icc"},
    {"grey8.png", "PNG", {"-size", "13x9", "gradient:white-black", "-type", "Grayscale", "-depth", "8"}, "sgray.icc"},
    {"palette.png", "PNG8", {"-size", "13x9", "gradient:red-blue"}, "a98.icc"},
};

// ImageMagick's PNG of the picture with the profile embedded as it is.
fs::path ProfilePng(const fs::path& folder, const ProfileFile& c) {
  std::vector<std::string> arguments = c.picture;
  const std::string target = std::string(c.kind) + ":" + (folder / c.name).string();
  // ImageMagick works through its arguments in order, so the profile follows the drawn picture and
  // the target comes last. On a picture that has no profile yet, -profile attaches the file
  // without converting pixels.
  arguments.insert(arguments.end(), {"-profile", (kProfiles / c.profile).string(), target});
  Output("convert", arguments);
  return folder / c.name;
}

// Takes a file through our reader and writer once, with the colour management setting in force at
// the call. The loaded image lives until the function returns, so the bytes are complete before it
// is deleted.
std::string SaveLoaded(const fs::path& source, uint32_t flags) {
  PngLoad load;
  LoadPng(ReadFileBytes(source), flags, load);
  EXPECT_EQ(load.code, kKbaOk);
  if (!load.image()) return {};
  return Save(load.image(), 0);
}

// Unlike an empty result of ChunkData, this tells an absent chunk from an empty one.
bool HasChunk(const std::string& file, const std::string& type) {
  const std::vector<std::string> chunks = RawPngChunks(file);
  return std::any_of(chunks.begin(), chunks.end(), [&](const std::string& c) { return ChunkType(c) == type; });
}

// Pixels loaded with colour management off are still in the file's profile: the saved file
// carries the same profile bytes, and the same pixels.
TEST_F(PngWriter, KeepsTheProfileOfPixelsThatWereNotConverted) {
  const ColourManagement off(false);
  const fs::path folder = MakeTempDir();
  for (const ProfileFile& c : kProfileFiles) {
    SCOPED_TRACE(c.name);
    const fs::path source = ProfilePng(folder, c);
    const fs::path saved = folder / (std::string("saved-") + c.name);
    // KIMLOAD_16BIT keeps the samples of the 16-bit file whole; otherwise the pixel comparison
    // with the source below could not hold for it.
    WriteFileBytes(saved, SaveLoaded(source, kPngPixelFlags | KIMLOAD_16BIT));
    EXPECT_NE(Output("pngcheck", {"-v", saved.string()}).find("chunk iCCP"), std::string::npos);
    const std::string profile = ReadFileBytes(kProfiles / c.profile);
    // Compared inside EXPECT_TRUE, so a failure does not print the binary profile.
    EXPECT_TRUE(Output("exiftool", {"-icc_profile", "-b", saved.string()}) == profile);
    const std::string named = ProfileLines(saved);
    EXPECT_NE(named.find("Profile-icc: " + std::to_string(profile.size()) + " bytes"), std::string::npos) << named;
    EXPECT_EQ(named, ProfileLines(source));
    EXPECT_EQ(DecodeWithImageMagick(saved), DecodeWithImageMagick(source));
  }
}

// With colour management on, colour pixels are converted to sRGB on load and no longer match
// the file's profile: none is written. Colour palettes are not converted, so a palette file
// keeps its profile.
TEST_F(PngWriter, WritesTheProfileOnlyOfPixelsThatLoadingLeftInIt) {
  const ColourManagement on(true);
  const fs::path folder = MakeTempDir();
  struct Case {
    const ProfileFile& file;
    bool kept;
  };
  const Case cases[] = {{kProfileFiles[0], false}, {kProfileFiles[3], true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file.name);
    const fs::path saved = folder / (std::string("saved-") + c.file.name);
    WriteFileBytes(saved, SaveLoaded(ProfilePng(folder, c.file), kPngPixelFlags));
    EXPECT_EQ(HasChunk(ReadFileBytes(saved), "iCCP"), c.kept);
    EXPECT_EQ(Output("pngcheck", {"-v", saved.string()}).find("iCCP") != std::string::npos, c.kept);
    // When no profile was written, exiftool has nothing to extract and its output must be empty.
    const std::string profile = c.kept ? ReadFileBytes(kProfiles / c.file.profile) : "";
    EXPECT_TRUE(Output("exiftool", {"-icc_profile", "-b", saved.string()}) == profile);
  }
}

// A profile libpng refuses for the file's colour type, or a damaged one, is left out; the save
// succeeds and the debug output says why.
TEST_F(PngWriter, LeavesOutAProfileLibpngRefusesAndSaysWhy) {
  std::string damaged = ReadFileBytes(kProfiles / "a98.icc");
  // Only these four bytes change. The colour space still suits the 24-bit image, so the signature
  // is what libpng objects to.
  damaged.replace(36, 4, "xxxx");  // the profile file signature
  struct Case {
    int bits;
    bool greyRamp;
    std::string profile;
    const char* reason;  // part of libpng's message
  };
  // The grey ramp image is saved with a grey colour type, which does not allow an RGB profile; the
  // 24-bit image is saved as colour and does not allow a grey one. The array is not const because
  // the setter takes a pointer to writable bytes.
  Case cases[] = {{8, true, ReadFileBytes(kProfiles / "a98.icc"), "RGB color space not permitted"},
                  {24, false, ReadFileBytes(kProfiles / "sgray.icc"), "Gray color space not permitted"},
                  {24, false, damaged, "invalid signature"}};
  const fs::path folder = MakeTempDir();
  for (Case& c : cases) {
    SCOPED_TRACE(c.bits);
    const KimImageRef image(PatternImage(c.bits, c.greyRamp));
    ASSERT_EQ(KimICMSetImageICCProfile(image.Get(), KIM_ICM_EMBEDDED, reinterpret_cast<BYTE*>(c.profile.data()),
                                       static_cast<int>(c.profile.size()), 1),
              1);
    // The capture spans the save alone, so the message searched for below can only come from
    // writing this file.
    testing::internal::CaptureStderr();
    const std::string bytes = Save(image.Get(), 0);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(HasChunk(bytes, "iCCP"));
    EXPECT_NE(said.find("ICC profile is left out of the file: "), std::string::npos) << said;
    EXPECT_NE(said.find(c.reason), std::string::npos) << said;
    const fs::path saved = folder / "refused.png";
    WriteFileBytes(saved, bytes);
    EXPECT_EQ(Output("pngcheck", {"-v", saved.string()}).find("iCCP"), std::string::npos);
  }
}

}  // namespace
