// SPDX-License-Identifier: GPL-3.0-or-later
// The Paint Shop Pro reader over documents built here block by block: composites raw,
// run-length, zlib and JPEG against the pixels they were made from (ImageMagick and djpeg),
// the composite choice, the first-layer fallback, deep documents and damaged files.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <zlib.h>

#include "kba/formats/psp_codec.h"
#include "kba/formats/tests/reader_test_support.h"
#include "kba/kim/image_object.h"
#include "kba/kim_formats.h"
#include "tests/support/started_library.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using kelvo::test::MakeTempDir;
using kelvo::test::ReadFileBytes;
using kelvo::test::WriteFileBytes;

class PspReader : public StartedLibrary {};

constexpr uint32_t kRaster = 0x1;
constexpr uint32_t kComposites = 0x1000000;

std::string Le16(uint32_t value) { return {char(value), char(value >> 8)}; }
std::string Le32(uint32_t value) { return {char(value), char(value >> 8), char(value >> 16), char(value >> 24)}; }

std::string Block(uint16_t id, const std::string& data) {
  return "\x7E\x42\x4B\x00"s + Le16(id) + Le32(static_cast<uint32_t>(data.size())) + data;
}

struct Attributes {
  int32_t width = 0;
  int32_t height = 0;
  uint16_t compression = 0;
  uint16_t depth = 24;
  uint32_t contents = kRaster | kComposites;
};

std::string Document(const Attributes& a, const std::string& rest, uint16_t major = 5) {
  const double resolution = 118.11;
  std::string resolution_bytes(8, '\0');
  std::memcpy(&resolution_bytes[0], &resolution, 8);
  const std::string attributes = Le32(46) + Le32(uint32_t(a.width)) + Le32(uint32_t(a.height)) + resolution_bytes +
                                 "\x02"s + Le16(a.compression) + Le16(a.depth) + std::string(17, '\0') +
                                 Le32(a.contents);
  std::string signature = "Paint Shop Pro Image File\n\x1a"s;
  signature.resize(32, '\0');
  return signature + Le16(major) + Le16(0) + Block(0, attributes) + rest;
}

// The run-length form: repeats of three or more equal bytes, literals up to 128 bytes.
std::string PackRuns(const std::string& plain) {
  std::string out;
  size_t i = 0;
  while (i < plain.size()) {
    size_t run = 1;
    while (i + run < plain.size() && run < 127 && plain[i + run] == plain[i]) ++run;
    if (run >= 3) {
      out += char(128 + run);
      out += plain[i];
      i += run;
      continue;
    }
    size_t literal = 0;
    while (i + literal < plain.size() && literal < 128 &&
           !(i + literal + 2 < plain.size() && plain[i + literal] == plain[i + literal + 1] &&
             plain[i + literal] == plain[i + literal + 2])) {
      ++literal;
    }
    out += char(literal);
    out += plain.substr(i, literal);
    i += literal;
  }
  return out;
}

std::string Deflate(const std::string& plain) {
  uLongf size = compressBound(plain.size());
  std::string out(size, '\0');
  EXPECT_EQ(compress(reinterpret_cast<Bytef*>(&out[0]), &size, reinterpret_cast<const Bytef*>(plain.data()),
                     plain.size()),
            Z_OK);
  out.resize(size);
  return out;
}

std::string Packed(uint16_t compression, const std::string& plain) {
  if (compression == 1) return PackRuns(plain);
  if (compression == 2) return Deflate(plain);
  return plain;
}

std::string Channel(uint16_t compression, const std::string& plain, uint16_t channel_type,
                    uint16_t bitmap_type = 0) {
  const std::string packed = Packed(compression, plain);
  return Block(5, Le32(16) + Le32(uint32_t(packed.size())) + Le32(uint32_t(plain.size())) + Le16(bitmap_type) +
                      Le16(channel_type) + packed);
}

std::string BitmapInfo(uint16_t channels) { return Le32(8) + Le16(1) + Le16(channels); }

std::string PaletteBlock(uint32_t count, uint8_t shift) {
  std::string entries;
  for (uint32_t i = 0; i < count; ++i) entries += {char(i + shift), char(i), char(255 - i), '\0'};
  return Block(2, Le32(8) + Le32(count) + entries);
}

// Interleaved samples (1 or 2 bytes each, `channels` a pixel) split into planes, the first
// sample last (the blocks name red 1, green 2, blue 3).
std::vector<std::string> Planes(const std::string& pixels, int channels, int sample_bytes) {
  std::vector<std::string> planes(static_cast<size_t>(channels));
  const size_t step = static_cast<size_t>(channels * sample_bytes);
  for (size_t at = 0; at < pixels.size(); at += step) {
    for (int c = 0; c < channels; ++c) planes[c] += pixels.substr(at + c * sample_bytes, sample_bytes);
  }
  return planes;
}

std::string CompositeAttributes(int32_t width, int32_t height, uint16_t depth, uint16_t type) {
  return Block(17, Le32(24) + Le32(uint32_t(width)) + Le32(uint32_t(height)) + Le16(depth) + std::string(8, '\0') +
                       Le16(type));
}

// A colour composite image block of the given planes.
std::string ColourImage(uint16_t compression, const std::vector<std::string>& planes) {
  std::string data = BitmapInfo(3);
  for (int c = 0; c < 3; ++c) data += Channel(compression, planes[c], uint16_t(c + 1));
  return Block(9, data);
}

std::string Bank(const std::string& attributes, const std::string& images, uint32_t count) {
  return Block(16, Le32(8) + Le32(count) + attributes + images);
}

struct Source {
  fs::path folder;
  std::string rgb;    // 8-bit red, green, blue
  std::string rgb16;  // 16-bit little-endian
};

Source MakeSource(int width, int height) {
  Source source{MakeTempDir(), {}, {}};
  const std::string size = std::to_string(width) + "x" + std::to_string(height);
  RunShell(source.folder, "convert -size " + size + " -seed 3 plasma: -depth 16 src16.ppm && convert src16.ppm "
                          "-depth 8 src.ppm && convert src.ppm -depth 8 rgb:src.rgb && convert src16.ppm -depth 16 "
                          "-endian LSB rgb:src16.rgb");
  source.rgb = ReadFileBytes(source.folder / "src.rgb");
  source.rgb16 = ReadFileBytes(source.folder / "src16.rgb");
  return source;
}

TEST_F(PspReader, ReadsColourCompositesInEachCompression) {
  const Source source = MakeSource(41, 17);
  for (uint16_t compression : {0, 1, 2}) {
    SCOPED_TRACE(compression);
    const Attributes a{41, 17, compression, 24, kRaster | kComposites};
    ReaderResult result;
    ReadWith(&KimLoadPSPFromStream, Document(a, Bank(CompositeAttributes(41, 17, 24, 0),
                                                     ColourImage(compression, Planes(source.rgb, 3, 1)), 1)),
             result);
    ASSERT_EQ(result.code, kKbaOk);
    EXPECT_EQ(result.context.formatId, kKimFormatPSP);
    const uint32_t kinds[] = {KIM_COMPRESSION_NONE, KIM_COMPRESSION_RUN_LENGTH, KIM_COMPRESSION_ZLIB};
    EXPECT_EQ(result.context.compression, kinds[compression]);
    EXPECT_EQ(result.context.bitsPerPixel, 24);
    EXPECT_DOUBLE_EQ(result.context.xResolution, 118.11);
    EXPECT_EQ(result.context.resolutionUnit, 2);
    EXPECT_EQ(KIMbpp(result.image()), 24);
    ExpectPixelsLikeImageMagick(result.image(), source.folder / "src.ppm", 0);
  }
  const Attributes a{41, 17, 1, 24, kRaster | kComposites};
  WriteFileBytes(source.folder / "photo.pspimage",
                 Document(a, Bank(CompositeAttributes(41, 17, 24, 0), ColourImage(1, Planes(source.rgb, 3, 1)), 1)));
  const KimImageRef image = OpenThroughCore(source.folder / "photo.pspimage", kKimFormatPSP, 41, 17, 24);
  ASSERT_TRUE(image);
  ExpectPixelsLikeImageMagick(image.Get(), source.folder / "src.ppm", 0);
}

TEST_F(PspReader, DeepDocumentsKeepSixteenBitsOnlyWhenAllowed) {
  const Source source = MakeSource(13, 9);
  const Attributes colour{13, 9, 2, 48, kRaster | kComposites};
  const std::string rgb48 =
      Document(colour, Bank(CompositeAttributes(13, 9, 48, 0), ColourImage(2, Planes(source.rgb16, 3, 2)), 1));
  // Grey: the red samples of the source as one 16-bit channel.
  const std::string grey_plane = Planes(source.rgb16, 3, 2)[0];
  const Attributes grey{13, 9, 1, 16, kRaster | kComposites};
  const std::string grey16 = Document(
      grey, Bank(CompositeAttributes(13, 9, 16, 0), Block(9, BitmapInfo(1) + Channel(1, grey_plane, 0)), 1));
  for (bool deep : {true, false}) {
    SCOPED_TRACE(deep);
    const uint32_t flags = kDecodeFlags | (deep ? KIMLOAD_16BIT : 0);
    ReaderResult colour_result;
    ReadWith(&KimLoadPSPFromStream, rgb48, colour_result, flags);
    ASSERT_EQ(colour_result.code, kKbaOk);
    EXPECT_EQ(KIMbpp(colour_result.image()), deep ? 48 : 24);
    ExpectPixelsLikeImageMagick(colour_result.image(), source.folder / "src16.ppm", deep ? 0 : 257);
    ReaderResult grey_result;
    ReadWith(&KimLoadPSPFromStream, grey16, grey_result, flags);
    ASSERT_EQ(grey_result.code, kKbaOk);
    ASSERT_EQ(KIMbpp(grey_result.image()), deep ? 16 : 8);
    for (int y = 0; y < 9; ++y) {
      for (int x = 0; x < 13; ++x) {
        const size_t at = 2 * static_cast<size_t>(y * 13 + x);
        const int level = uint8_t(grey_plane[at]) | uint8_t(grey_plane[at + 1]) << 8;
        EXPECT_NEAR(PixelRgb16(grey_result.image(), x, y)[0], level, deep ? 0 : 257) << x << "," << y;
      }
    }
  }
}

TEST_F(PspReader, PaletteDocumentsTakeTheFirst256Entries) {
  std::string indexes;
  for (int i = 0; i < 6 * 4; ++i) indexes += char(i * 10);
  const Attributes a{6, 4, 1, 8, kRaster | kComposites};
  ReaderResult result;
  ReadWith(&KimLoadPSPFromStream,
           Document(a, Bank(CompositeAttributes(6, 4, 8, 0),
                            Block(9, BitmapInfo(1) + PaletteBlock(300, 7) + Channel(1, indexes, 0)), 1)),
           result);
  ASSERT_EQ(result.code, kKbaOk);
  ASSERT_EQ(KIMbpp(result.image()), 8);
  for (int i = 0; i < 24; ++i) {
    const uint8_t index = uint8_t(i * 10);
    const std::array<int, 3> rgb = PixelRgb16(result.image(), i % 6, i / 6);
    EXPECT_EQ(rgb, (std::array<int, 3>{(255 - index) * 257, index * 257, uint8_t(index + 7) * 257})) << i;
  }
}

TEST_F(PspReader, ChoosesTheFullCompositeInEitherOrder) {
  const Source source = MakeSource(20, 10);
  const std::string small(5 * 3, '\x10');
  const std::string full_image = ColourImage(0, Planes(source.rgb, 3, 1));
  const std::string small_image = ColourImage(0, {small, small, small});
  const Attributes a{20, 10, 0, 24, kRaster | kComposites};
  const std::string full_first = Document(
      a, Bank(CompositeAttributes(20, 10, 24, 0) + CompositeAttributes(5, 3, 24, 1), full_image + small_image, 2));
  const std::string small_first =
      Document(a, Bank(CompositeAttributes(5, 3, 24, 1) + CompositeAttributes(20, 10, 24, 0),
                       small_image + Block(1, "between") + full_image, 2));
  for (const std::string* file : {&full_first, &small_first}) {
    for (uint32_t flags : {kDecodeFlags, kDecodeFlags | KIMLOAD_PREVIEW}) {
      ReaderResult result;
      ReadWith(&KimLoadPSPFromStream, *file, result, flags);
      ASSERT_EQ(result.code, kKbaOk);
      ASSERT_EQ(KIMWidth(result.image()), 20);
      ExpectPixelsLikeImageMagick(result.image(), source.folder / "src.ppm", 0);
    }
  }
  // Only a reduced copy: eligible for previews, and for every load of a document without
  // raster layers.
  const std::string only_small = Bank(CompositeAttributes(5, 3, 24, 1), small_image, 1);
  // With raster layers the missing choice sends the read to the first layer, absent here.
  ReaderResult normal;
  ReadWith(&KimLoadPSPFromStream, Document(a, only_small), normal);
  EXPECT_EQ(normal.code, kKbaReadError);
  EXPECT_EQ(normal.image(), 0u);
  ReaderResult flat;
  ReadWith(&KimLoadPSPFromStream, Document(Attributes{20, 10, 0, 24, kComposites}, only_small), flat);
  ASSERT_EQ(flat.code, kKbaOk);
  EXPECT_EQ(KIMWidth(flat.image()), 5);
  EXPECT_TRUE(flat.context.flags & KIMLOAD_PREVIEW);
}

TEST_F(PspReader, JpegCompositeGoesThroughTheJpegReader) {
  const Source source = MakeSource(32, 16);
  RunShell(source.folder, "cjpeg -quality 90 src.ppm > src.jpg && djpeg src.jpg > back.ppm");
  const std::string jpeg = ReadFileBytes(source.folder / "src.jpg");
  const Attributes a{32, 16, 3, 24, kRaster | kComposites};
  const std::string chunk = Le32(14) + Le32(uint32_t(jpeg.size())) + std::string(6, '\0');
  ReaderResult result;
  ReadWith(&KimLoadPSPFromStream, Document(a, Bank(CompositeAttributes(32, 16, 24, 0), Block(18, chunk + jpeg), 1)),
           result);
  ASSERT_EQ(result.code, kKbaOk);
  EXPECT_EQ(result.context.formatId, kKimFormatPSP);
  EXPECT_EQ(result.context.compression, KIM_COMPRESSION_JPEG);
  ExpectPixelsLikeImageMagick(result.image(), source.folder / "back.ppm", 0);
  ReaderResult empty;
  ReadWith(&KimLoadPSPFromStream,
           Document(a, Bank(CompositeAttributes(32, 16, 24, 0), Block(18, Le32(14) + std::string(10, '\0')), 1)),
           empty);
  EXPECT_EQ(empty.code, kKbaReadError);
}

std::string Layer(uint8_t type, const std::string& bitmap) {
  const std::string name = "Background";
  const std::string info = Le32(uint32_t(4 + 2 + name.size() + 1 + 5)) + Le16(uint16_t(name.size())) + name +
                           char(type) + std::string(5, '\0');
  return Block(4, info + bitmap);
}

TEST_F(PspReader, FallsBackToTheFirstRasterLayer) {
  const Source source = MakeSource(8, 6);
  const Attributes a{8, 6, 1, 24, kRaster | kComposites};
  const std::string bitmap = BitmapInfo(3) + [&] {
    std::string channels;
    const std::vector<std::string> planes = Planes(source.rgb, 3, 1);
    for (int c = 0; c < 3; ++c) channels += Channel(1, planes[c], uint16_t(c + 1));
    return channels;
  }();
  // The layer bank before any composite bank: the composite read fails, the layer is read.
  ReaderResult layer;
  ReadWith(&KimLoadPSPFromStream, Document(a, Block(3, Layer(1, bitmap))), layer);
  ASSERT_EQ(layer.code, kKbaOk);
  ExpectPixelsLikeImageMagick(layer.image(), source.folder / "src.ppm", 0);
  ReaderResult vector_layer;
  ReadWith(&KimLoadPSPFromStream, Document(a, Block(3, Layer(2, bitmap))), vector_layer);
  EXPECT_EQ(vector_layer.code, kKbaFailed);
  EXPECT_EQ(vector_layer.endPosition, 0);
  // Grey layer with the document's palette block.
  const std::string grey(8 * 6, '\x05');
  ReaderResult grey_layer;
  ReadWith(&KimLoadPSPFromStream,
           Document(Attributes{8, 6, 0, 8, kRaster | kComposites},
                    PaletteBlock(8, 0) + Block(3, Layer(1, BitmapInfo(1) + Channel(0, grey, 0)))),
           grey_layer);
  ASSERT_EQ(grey_layer.code, kKbaOk);
  EXPECT_EQ(PixelRgb16(grey_layer.image(), 3, 2), (std::array<int, 3>{250 * 257, 5 * 257, 5 * 257}));
  // No composite stored: nothing is read.
  ReaderResult none;
  ReadWith(&KimLoadPSPFromStream, Document(Attributes{8, 6, 1, 24, kRaster}, Block(3, Layer(1, bitmap))), none);
  EXPECT_EQ(none.code, kKbaOk);
  EXPECT_EQ(none.image(), 0u);
}

TEST_F(PspReader, InformationLeavesTheStreamAtItsStart) {
  const Attributes a{300, 200, 2, 24, kRaster | kComposites};
  ReaderResult result;
  ReadWith(&KimLoadPSPFromStream, Document(a, ""), result, KIMLOAD_FORMAT_INFO | KIMLOAD_SIZE);
  ASSERT_EQ(result.code, kKbaOk);
  EXPECT_EQ(result.endPosition, 0);
  EXPECT_EQ(result.context.width, 300);
  EXPECT_EQ(result.context.height, 200);
  EXPECT_EQ(result.context.bitsPerPixel, 24);
  EXPECT_EQ(result.context.compression, KIM_COMPRESSION_ZLIB);
  EXPECT_EQ(result.image(), 0u);
}

TEST_F(PspReader, DecompressionStopsAtBothBuffers) {
  const struct {
    const char* name;
    uint16_t compression;
    std::string source;
    int64_t out_size;
    int64_t capacity;
    int32_t code;
    std::string out;
  } cases[] = {
      {"run ends exactly at the end", 1, "\x02\x01\x02\x83\x07"s, 5, 5, kKbaOk, "\x01\x02\x07\x07\x07"s},
      {"repeat past the end", 1, "\x84\x07"s, 3, 3, kKbaFailed, ""},
      {"literal past the source", 1, "\x05\x01"s, 5, 5, kKbaFailed, ""},
      {"repeat without its value", 1, "\x83"s, 3, 3, kKbaFailed, ""},
      {"output past the capacity dropped", 1, "\x84\x09"s, 4, 2, kKbaOk, "\x09\x09"s},
      {"short raw data padded", 0, "\x01\x02"s, 4, 4, kKbaOk, "\x01\x02\x00\x00"s},
      {"zlib garbage", 2, "\x12\x34\x56"s, 4, 4, kKbaFailed, ""},
      {"JPEG channel data", 3, "\x01"s, 4, 4, kKbaFailed, ""},
      {"unknown kind", 4, "\x01"s, 4, 4, kKbaUnsupported, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string out(static_cast<size_t>(c.capacity), '\xEE');
    EXPECT_EQ(PspDecompress(c.compression, reinterpret_cast<const uint8_t*>(c.source.data()),
                            static_cast<int64_t>(c.source.size()), reinterpret_cast<uint8_t*>(&out[0]), c.out_size,
                            c.capacity),
              c.code);
    if (c.code == kKbaOk) {
      EXPECT_EQ(out, c.out);
    }
  }
}

TEST_F(PspReader, RefusesDamagedDocuments) {
  // Without raster layers, so that a failed composite is not replaced by the first layer.
  const Attributes a{4, 2, 0, 24, kComposites};
  const std::string plane(8, '\x01');
  const std::string good = Document(a, Bank(CompositeAttributes(4, 2, 24, 0), ColourImage(0, {plane, plane, plane}), 1));
  std::string bad_mark = good;
  bad_mark[36] = 'X';
  const std::string short_attributes = Document(a, "").substr(0, 36) + Block(0, std::string(40, '\0'));
  std::string long_channel =
      Document(a, Bank(CompositeAttributes(4, 2, 24, 0),
                       Block(9, BitmapInfo(3) + Block(5, Le32(16) + Le32(0x7FFFFFF0) + Le32(8) + Le16(0) + Le16(1))),
                       1));
  ExpectRefusals(&KimLoadPSPFromStream, {
      {"major version 3", Document(a, "", 3), kKbaUnsupported},
      {"wrong block mark", bad_mark, kKbaNoImageData},
      {"short attributes", short_attributes, kKbaNoImageData},
      {"zero width", Document(Attributes{0, 2, 0, 24, kRaster}, ""), kKbaNoImageData},
      {"composite count 0", Document(a, Bank("", "", 0)), kKbaNoImageData},
      {"attributes block expected", Document(a, Bank(Block(9, ""), "", 1)), kKbaNoImageData},
      {"channel sizes 0", Document(a, Bank(CompositeAttributes(4, 2, 24, 0),
                                           Block(9, BitmapInfo(3) + Block(5, Le32(16) + Le32(0) + Le32(0) +
                                                                              Le16(0) + Le16(1))),
                                           1)),
       kKbaNoImageData},
      {"channel bytes beyond the file", long_channel, kKbaReadError},
      {"cut file", good.substr(0, good.size() - 3), kKbaReadError},
      {"canvas beyond the limit",
       Document(Attributes{0x7FFFFFF, 0x7FFFFFF, 0, 24, kComposites},
                Bank(CompositeAttributes(0x7FFFFFF, 0x7FFFFFF, 24, 0), ColourImage(0, {plane, plane, plane}), 1)),
       kKbaNoImageData},
  });
  ReaderResult no_flags;
  ReadWith(&KimLoadPSPFromStream, good, no_flags, 0);
  EXPECT_EQ(no_flags.code, kKbaBadArgument);
  ReaderResult whole;
  ReadWith(&KimLoadPSPFromStream, good, whole);
  EXPECT_EQ(whole.code, kKbaOk);
}

}  // namespace
