// SPDX-License-Identifier: GPL-3.0-or-later
// The JPEG XR and HD Photo readers: files that JxrEncApp made in the pixel formats it writes,
// against JxrDecApp's decoding; planar and interleaved alpha; the HD Photo row rules and its
// quarter-size previews; data inside a larger stream; the bitmap core's file loader; damaged
// containers.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "kba/formats/codec_stream.h"
#include "kba/formats/jxr_codec.h"
#include "kba/formats/tests/jxr_test_support.h"
#include "kba/kim_transparency.h"
#include "tests/support/started_library.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using kelvo::test::MakeTempDir;
using kelvo::test::ReadFileBytes;

// Encodes small generated pictures with the reference tools, reads the files with the stream
// readers and compares size, depth and pixels with the tools' own output. MakeSources must run
// first in a test that uses its TIFF files, because the later shell lines name them. Most
// comparisons go through ReadWith, while the preview test fills a load context itself to pass the
// wanted size. The last two tests change or cut the bytes of a good file and check which code
// comes back and that no image does.
class JxrReader : public StartedLibrary {};

// The sources of the test files, made once per test folder.
void MakeSources(const fs::path& folder) {
  // 37 x 21 is no multiple of 16 either way, so the files have partial macroblocks at the right
  // and bottom. The braces let the float conversion complain or return an error as long as it
  // leaves a non-empty f32.tif; a failure of another command breaks the chain.
  RunShell(folder,
           "convert -size 37x21 -seed 3 plasma: -depth 8 s8.tif && convert s8.tif -depth 16 s16.tif && "
           "convert s8.tif -colorspace gray -depth 8 g8.tif && convert s8.tif -colorspace gray -depth 16 g16.tif && "
           "{ convert s16.tif -define quantum:format=floating-point -depth 32 f32.tif 2>/dev/null; test -s f32.tif; } && "
           "convert s8.tif \\( -size 37x21 gradient: \\) -alpha off -compose copy_opacity -composite -depth 8 a8.tif");
}

// One encoder setting with the load flags and the result they must give. The tolerance is a
// difference on the 16-bit scale, where one 8-bit step is 65535 / 255 = 257.
struct ToolCase {
  const char* name;
  const char* encode;  // JxrEncApp options after -i and -o; the source names the input
  const char* source;
  const char* reference;  // shell line that makes ref.tif from f.jxr
  uint32_t flags;
  int depth;
  int tolerance;
};

// The fixed names f.jxr and ref.tif tie this to the loop below, which writes the first and reads
// the second.
constexpr const char* kDecode = "JxrDecApp -i f.jxr -o ref.tif";

TEST_F(JxrReader, ReadsJxrEncAppFilesAsJxrDecAppDoes) {
  const fs::path folder = MakeTempDir();
  MakeSources(folder);
  // Without KIMLOAD_16BIT deep sources come out at 24 bits. Rounding to the nearest 8-bit value
  // moves a sample by at most 128: 129 becomes 1, which stands for 257. For the 10-bit case one
  // step is 65536 / 1024 = 64.
  const ToolCase cases[] = {
      {"24bppBGR", "-c 0", "s8.tif", kDecode, 0, 24, 0},
      {"24bppBGR lossy 4:2:0", "-c 0 -q 0.6 -d 1", "s8.tif", kDecode, 0, 24, 0},
      {"24bppRGB frequency ordered", "-c 9 -q 0.9", "s8.tif", kDecode, 0, 24, 0},
      {"32bppBGR", "-c 34", "s8.tif", kDecode, 0, 24, 0},
      {"8bppGray", "-c 2 -q 0.8", "g8.tif", kDecode, 0, 8, 0},
      {"16bppGray", "-c 3", "g16.tif", kDecode, KIMLOAD_16BIT, 16, 0},
      {"48bppRGB", "-c 10 -q 0.9", "s16.tif", kDecode, KIMLOAD_16BIT, 48, 0},
      {"48bppRGB as 24 bits", "-c 10", "s16.tif", kDecode, 0, 24, 128},
      // Packed pixels: the reference tool writes them as they are into a 16-bit BMP file.
      {"16bppBGR555", "-c 29", "s8.tif", "JxrDecApp -i f.jxr -o ref.bmp && convert ref.bmp ref.tif", 0, 24, 0},
      {"16bppBGR565", "-c 30", "s8.tif", "JxrDecApp -i f.jxr -o ref.bmp && convert ref.bmp ref.tif", 0, 24, 0},
      // Its 10-bit output reads wrongly elsewhere; lossless 10-bit samples are the source's
      // within a 10-bit step.
      {"32bppBGR101010", "-c 31", "s16.tif", "cp s16.tif ref.tif", KIMLOAD_16BIT, 48, 64},
      {"128bppRGBFloat", "-c 15", "f32.tif", kDecode, KIMLOAD_16BIT, 48, 1},
      {"32bppBGRA planar alpha onto white", "-c 22 -a 2", "a8.tif", kDecode, 0, 24, 257},
  };
  for (const ToolCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Both files are removed first, so a tool that writes nothing can't leave the previous case's
    // file to be compared.
    RunShell(folder, std::string("rm -f f.jxr ref.tif && JxrEncApp -i ") + c.source + " -o f.jxr " + c.encode +
                         " >/dev/null && " + c.reference + " >/dev/null");
    ReaderResult result;
    ReadWith(&KimLoadJXRFromStream, ReadFileBytes(folder / "f.jxr"), result, kDecodeFlags | c.flags);
    ASSERT_EQ(result.code, kKbaOk);
    EXPECT_EQ(result.context.formatId, static_cast<int32_t>(kKimFormatJXR));
    EXPECT_EQ(result.context.width, 37);
    EXPECT_EQ(result.context.height, 21);
    // Depth is asserted before the pixels: a picture of another depth ends the test here instead
    // of reaching the comparison.
    ASSERT_EQ(KIMbpp(result.image()), c.depth);
    fs::path reference = folder / "ref.tif";
    // The case's name selects this step, so renaming the case would compare against the
    // unflattened reference. Without KIMLOAD_KEEP_ALPHA the reader blends onto white, and the
    // reference has to be blended the same way.
    if (std::string(c.name).find("onto white") != std::string::npos) {
      RunShell(folder, "convert ref.tif -background white -flatten flat.tif");
      reference = folder / "flat.tif";
    }
    ExpectPixelsLikeImageMagick(result.image(), reference, c.tolerance);
  }
}

TEST_F(JxrReader, KeepsPlanarAndInterleavedAlpha) {
  const fs::path folder = MakeTempDir();
  MakeSources(folder);
  // Encoder mode 2 stores alpha as a separate plane, mode 3 interleaves it with the colours.
  // Either way the image stays at 24 bits and the alpha is compared on its own.
  for (const char* mode : {"2", "3"}) {
    SCOPED_TRACE(mode);
    RunShell(folder, std::string("rm -f f.jxr ref.tif && JxrEncApp -i a8.tif -o f.jxr -c 22 -a ") + mode +
                         " >/dev/null && JxrDecApp -i f.jxr -o ref.tif >/dev/null");
    ReaderResult result;
    ReadWith(&KimLoadJXRFromStream, ReadFileBytes(folder / "f.jxr"), result, kDecodeFlags | KIMLOAD_KEEP_ALPHA);
    ASSERT_EQ(result.code, kKbaOk);
    ASSERT_EQ(KIMbpp(result.image()), 24);
    ExpectPixelsLikeImageMagick(result.image(), folder / "ref.tif", 0);
    ExpectAlphaLikeImageMagick(result.image(), folder / "ref.tif", 0);
  }
}

TEST_F(JxrReader, HdPhotoConvertsWholeRowsAndDropsAlpha) {
  const fs::path folder = MakeTempDir();
  MakeSources(folder);
  RunShell(folder, "JxrEncApp -i s16.tif -o deep.wdp -c 10 >/dev/null && JxrDecApp -i deep.wdp -o deep.tif >/dev/null && "
                   "JxrEncApp -i a8.tif -o alpha.wdp -c 22 -a 3 >/dev/null && "
                   "JxrDecApp -i alpha.wdp -o alpha.tif >/dev/null && "
                   "JxrEncApp -i f32.tif -o float.wdp -c 15 >/dev/null && JxrDecApp -i float.wdp -o float.tif >/dev/null");
  struct Case {
    const char* file;
    const char* reference;
    uint32_t flags;
    int depth;
    int tolerance;
  };
  // Taking the high byte instead of rounding allows a larger difference: 0x00FF becomes 0, which
  // is 255 away. That is why the second row has 255 where the JPEG XR reader's similar case has
  // 128.
  const Case cases[] = {
      {"deep.wdp", "deep.tif", KIMLOAD_16BIT, 48, 0},
      {"deep.wdp", "deep.tif", 0, 24, 255},  // the high bytes
      {"alpha.wdp", "alpha.tif", KIMLOAD_KEEP_ALPHA, 24, 0},
      {"float.wdp", "float.tif", KIMLOAD_16BIT, 48, 1},
      {"float.wdp", "float.tif", 0, 24, 257},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    ReaderResult result;
    ReadWith(&KimLoadHDPFromStream, ReadFileBytes(folder / c.file), result, kDecodeFlags | c.flags);
    ASSERT_EQ(result.code, kKbaOk);
    EXPECT_EQ(result.context.formatId, static_cast<int32_t>(kKimFormatHDP));
    ASSERT_EQ(KIMbpp(result.image()), c.depth);
    // Holds for the alpha file too, although its case asks for KIMLOAD_KEEP_ALPHA: this reader
    // returns the colours without an alpha image.
    EXPECT_EQ(KIMGetImageTransparentImageEx(result.image()), 0u);
    ExpectPixelsLikeImageMagick(result.image(), folder / c.reference, c.tolerance);
  }
}

TEST_F(JxrReader, HdPhotoPreviewsOfLargeFilesDecodeAtAQuarter) {
  const fs::path folder = MakeTempDir();
  RunShell(folder, "convert -size 1203x901 -seed 5 plasma: -depth 8 big.tif && "
                   "JxrEncApp -i big.tif -o big.wdp -c 0 -q 0.8 >/dev/null && "
                   "JxrDecApp -i big.wdp -o quarter.tif -T 2 >/dev/null");
  const std::string bytes = ReadFileBytes(folder / "big.wdp");
  struct Case {
    int wanted;
    int width;
    int height;
  };
  // A quarter of 1203 x 901 rounds up to 301 x 226. That covers a wanted size of 100, but not one
  // of 400, so the second case must come back at full size.
  for (const Case& c : {Case{100, 301, 226}, Case{400, 1203, 901}}) {
    SCOPED_TRACE(c.wanted);
    MemoryStream stream(bytes);
    tagKimLoadContext context{};
    context.flags = KIMLOAD_PREVIEW | KIMLOAD_PIXELS;
    // On entry width and height carry the wanted preview size, so the context is filled here by
    // hand.
    context.width = c.wanted;
    context.height = c.wanted;
    ASSERT_EQ(KimLoadHDPFromStream(stream.stream(), &context, nullptr, nullptr), kKbaOk);
    const KimImageRef image(context.image);
    EXPECT_EQ(KIMWidth(image.Get()), c.width);
    EXPECT_EQ(KIMHeight(image.Get()), c.height);
    // The reference exists only at a quarter, so the full-size case is checked by its dimensions
    // alone.
    if (c.width == 301) ExpectPixelsLikeImageMagick(image.Get(), folder / "quarter.tif", 0);
  }
}

TEST_F(JxrReader, DecodesFromAnywhereInAStreamAndThroughTheFileLoader) {
  const fs::path folder = MakeTempDir();
  MakeSources(folder);
  RunShell(folder, "JxrEncApp -i s8.tif -o a.jxr -c 0 -q 0.9 >/dev/null && JxrDecApp -i a.jxr -o ref.tif >/dev/null && "
                   "cp a.jxr a.hdp && cp a.jxr a.wdp");
  const std::string data = ReadFileBytes(folder / "a.jxr");
  ReaderResult result;
  // The file starts at position 100 behind filler bytes. Offsets inside the container count from
  // the start of the file, so a reader that took them from the start of the stream would land 100
  // bytes too early.
  ReadWith(&KimLoadJXRFromStream, std::string(100, '\x55') + data, result, kDecodeFlags, nullptr, nullptr, 100);
  ASSERT_EQ(result.code, kKbaOk);
  ExpectPixelsLikeImageMagick(result.image(), folder / "ref.tif", 0);
  EXPECT_EQ(result.context.xResolution, 96.0);

  // The three files hold the same bytes, so the differing format ids can come only from the file
  // name's extension.
  const struct {
    const char* file;
    UINT format;
  } files[] = {{"a.jxr", kKimFormatJXR}, {"a.hdp", kKimFormatHDP}, {"a.wdp", kKimFormatHDP}};
  for (const auto& file : files) {
    SCOPED_TRACE(file.file);
    const KimImageRef image = OpenThroughCore(folder / file.file, file.format, 37, 21, 24);
    ASSERT_TRUE(image);
    ExpectPixelsLikeImageMagick(image.Get(), folder / "ref.tif", 0);
  }
}

TEST_F(JxrReader, AnswersInformationAndRefusesDamage) {
  const fs::path folder = MakeTempDir();
  MakeSources(folder);
  RunShell(folder, "JxrEncApp -i s8.tif -o a.jxr -c 0 >/dev/null");
  const std::string good = ReadFileBytes(folder / "a.jxr");

  ReaderResult info;
  // A pure format question is answered with the format id alone; the width stays 0 even though the
  // file is good.
  ReadWith(&KimLoadJXRFromStream, good, info, KIMLOAD_FORMAT_INFO);
  EXPECT_EQ(info.code, kKbaOk);
  EXPECT_EQ(info.context.formatId, static_cast<int32_t>(kKimFormatJXR));
  EXPECT_EQ(info.context.width, 0);

  // A pixel format without a converter: no image, but the size is told.
  std::string foreign = good;
  // Finds the pixel format's 16-byte GUID by its first four bytes; changing its last byte, at
  // offset 15, names another format. The container stays well formed, so size and depth can still
  // be told.
  const size_t guid = foreign.find(std::string("\x24\xC3\xDD\x6F", 4));
  ASSERT_NE(guid, std::string::npos);
  foreign[guid + 15] = '\x56';
  ReaderResult refused;
  ReadWith(&KimLoadJXRFromStream, foreign, refused);
  EXPECT_EQ(refused.code, kKbaFailed);
  EXPECT_EQ(refused.image(), 0u);
  EXPECT_EQ(refused.context.width, 37);
  EXPECT_EQ(refused.context.bitsPerPixel, 40);

  std::string version = good;
  // Byte 3 of the header is the container version, right after the byte order mark and the magic
  // byte. A changed version is reported as unsupported, not as a foreign format.
  version[3] = '\x02';
  ReaderResult no_flags;
  // Flags of 0 ask for nothing, which is a bad argument even with a good file.
  ReadWith(&KimLoadJXRFromStream, good, no_flags, 0);
  EXPECT_EQ(no_flags.code, kKbaBadArgument);
  // The first directory claims more entries than the file holds.
  std::string short_directory = good.substr(0, LoadLE32(reinterpret_cast<const uint8_t*>(good.data()) + 4) + 20);
  // The cut file ends 20 bytes into its first directory: the 2-byte entry count, one 12-byte entry
  // and 6 bytes of the next. Running out of data there is a read error, distinct from the wrong
  // magic.
  ExpectRefusals(&KimLoadJXRFromStream, {
                                            {"foreign magic", "II\x2A\x00\x08\x00\x00\x00", kKbaWrongFormat},
                                            {"version 2", version, kKbaUnsupported},
                                            {"short directory", short_directory, kKbaReadError},
                                        });
  ExpectRefusals(&KimLoadHDPFromStream, {
                                            {"foreign magic", "MM\x00\x2A\x00\x00\x00\x08", kKbaWrongFormat},
                                            {"short directory", short_directory, kKbaReadError},
                                        });
}

// jxrlib faults on some damaged codestreams; the readers then refuse the file and the process
// goes on. The damage: a few bytes of an 8bppGray seed of the fuzz corpus changed.
TEST_F(JxrReader, ACodestreamThatFaultsTheDecoderIsRefused) {
  std::string bytes = ReadFileBytes(kelvo::test::SourceDir() / "kba/formats/fuzz/corpus/jxr/grey.wdp");
  // The damage offsets below fit this exact seed, so a replaced file of another size must stop the
  // test here rather than be patched in the wrong places.
  ASSERT_EQ(bytes.size(), 863u);
  const std::pair<size_t, char> damage[] = {{149, 0x51}, {197, 'K'}, {198, 'M'}, {199, 'P'}, {200, '_'}, {201, 'U'},
                                            {202, 'S'},  {203, 'E'}, {204, '_'}, {205, 'Y'}, {206, 'I'}, {207, 'E'},
                                            {208, 'L'},  {209, 'D'}, {297, 0x02}, {680, 0x5B}};
  for (const auto& [at, value] : damage) bytes[at] = value;
  // Both readers get the same damaged bytes, and the second one running at all shows that the
  // process outlived the first fault.
  for (const KimStreamReader reader : {&KimLoadJXRFromStream, &KimLoadHDPFromStream}) {
    ReaderResult result;
    ReadWith(reader, bytes, result);
    EXPECT_EQ(result.code, kKbaFailed);
    EXPECT_EQ(result.image(), 0u);
  }
}

}  // namespace
