// SPDX-License-Identifier: GPL-3.0-or-later
// The DICOM reader: data sets built here in every transfer syntax the reader decodes (native
// little- and big-endian, implicit and explicit, run-length, baseline JPEG and JPEG 2000
// fragments made by ImageMagick, JPEG-LS and 12-bit JPEG made by DCMTK and GDCM) with their
// pixels checked against what was stored, against ImageMagick's decoding of the embedded stream
// or against gdcmraw's; the 16-bit stretch; the walk's rules; the header-only corpus sample;
// damaged files.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "kba/formats/dicom_codec.h"
#include "kba/formats/tests/reader_test_support.h"
#include "kba/kim/image_layout.h"
#include "kba/kim/image_object.h"
#include "kba/kim_formats.h"
#include "kba/kim_loading.h"
#include "tests/support/started_library.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using kelvo::test::MakeTempDir;
using kelvo::test::ReadFileBytes;
using kelvo::test::WriteFileBytes;

// Builds DICOM files in memory and checks what KimLoadDICOMFromStream makes of them. A test chains
// calls on a DataSet, which appends each element at once, so the order of the calls is the order
// in the file and the transfer syntax is fixed at construction. The bytes go to Read, which fills
// a ReaderResult with the return code, the context and the image. Pixels are then compared on a
// 16-bit scale, where an 8-bit sample v appears as v * 257. Tests that need outside coders or the
// bitmap core work through files in a temporary folder.
class DicomReader : public StartedLibrary {};

const char* const kImplicit = "1.2.840.10008.1.2";
const char* const kExplicit = "1.2.840.10008.1.2.1";
const char* const kBig = "1.2.840.10008.1.2.2";
const char* const kRunLength = "1.2.840.10008.1.2.5";
const char* const kJpeg = "1.2.840.10008.1.2.4.50";
const char* const kJpeg2000 = "1.2.840.10008.1.2.4.90";

// A data set written element by element in the form of its transfer syntax.
class DataSet {
 public:
  // The 128 zero bytes are the preamble before the DICM mark. The syntax element is written as
  // meta, with implicit_ and big_ still false, because the file meta group is explicit
  // little-endian whatever syntax it names; the flags govern the elements added later. An odd UID
  // gets a zero byte, as values have even length.
  explicit DataSet(const char* syntax) : bytes_(std::string(128, '\0') + "DICM") {
    std::string uid = syntax;
    if (uid.size() % 2) uid += '\0';
    Add(0x0002, 0x0010, "UI", uid, true);
    implicit_ = std::string(syntax) == kImplicit;
    big_ = std::string(syntax) == kBig;
  }

  // Writes tag, length and value in the form the flags choose and returns the set for chaining.
  // The value goes out as given: the caller pads it to even length and puts its numbers in the
  // right byte order, as Us does.
  DataSet& Add(uint16_t group, uint16_t element, const char* vr, const std::string& value, bool meta = false) {
    const bool big = big_ && !meta;
    bytes_ += Number(group, 2, big) + Number(element, 2, big);
    // The six names lie in pairs, so a listed one is found at an even offset, UN at 6. For US or
    // UI find gives npos, the largest size_t and odd, so they take the short form.
    const bool long_length = std::string("OBOWSQUNUTOF").find(vr) % 2 == 0;
    const auto length = static_cast<uint32_t>(value.size());
    if (implicit_ && !meta) {
      bytes_ += Number(length, 4, big);
    } else if (long_length) {
      bytes_ += std::string(vr) + std::string(2, '\0') + Number(length, 4, big);
    } else {
      // The short form has 2 bytes for the length, so a value over 65535 bytes needs one of the
      // types above.
      bytes_ += std::string(vr) + Number(length, 2, big);
    }
    bytes_ += value;
    return *this;
  }
  DataSet& Us(uint16_t group, uint16_t element, uint16_t value) {
    return Add(group, element, "US", Number(value, 2, big_));
  }
  // Rows, columns, samples, bits allocated and stored.
  DataSet& Size(int rows, int columns, int samples, int bits, int stored = 0) {
    Us(0x0028, 0x0002, static_cast<uint16_t>(samples));
    Us(0x0028, 0x0010, static_cast<uint16_t>(rows));
    Us(0x0028, 0x0011, static_cast<uint16_t>(columns));
    Us(0x0028, 0x0100, static_cast<uint16_t>(bits));
    return Us(0x0028, 0x0101, static_cast<uint16_t>(stored ? stored : bits));
  }
  DataSet& Pixels(const std::string& data) { return Add(0x7FE0, 0x0010, "OW", data); }
  // Pixel data of undefined length: an empty offset table, the fragments, the delimiter.
  DataSet& Fragments(const std::vector<std::string>& fragments) {
    // Tags and lengths are explicit little-endian here whatever the flags say, which suits the
    // compressed syntaxes but not kImplicit or kBig. Four FF bytes stand for the undefined length;
    // the delimiter marks the end.
    bytes_ += Number(0x7FE0, 2, false) + Number(0x0010, 2, false) + "OB"s + std::string(2, '\0') + "\xFF\xFF\xFF\xFF";
    Item("");
    for (const std::string& fragment : fragments) Item(fragment);
    bytes_ += "\xFE\xFF\xDD\xE0"s + std::string(4, '\0');
    return *this;
  }
  DataSet& Raw(const std::string& bytes) {
    bytes_ += bytes;
    return *this;
  }
  // The reference points into the set. On a temporary DataSet it holds only to the end of the full
  // expression, so the tests copy it into a string or use it within the call.
  const std::string& bytes() const { return bytes_; }

  static std::string Number(uint32_t value, int width, bool big) {
    std::string out;
    // Takes the bytes from the top for big-endian and from the bottom otherwise: 0x1234 in 2 bytes
    // gives 12 34 or 34 12. Bits above the width are dropped; a width over 4 would shift by 32 or
    // more, which is undefined.
    for (int i = 0; i < width; ++i) out += static_cast<char>(value >> (8 * (big ? width - 1 - i : i)));
    return out;
  }

 private:
  void Item(std::string data) {
    if (data.size() % 2) data += '\0';
    bytes_ += "\xFE\xFF\x00\xE0"s + Number(static_cast<uint32_t>(data.size()), 4, false) + data;
  }

  std::string bytes_;
  bool implicit_ = false;
  bool big_ = false;
};

std::string Le16Samples(std::initializer_list<int> samples) {
  std::string out;
  for (int s : samples) out += DataSet::Number(static_cast<uint32_t>(s), 2, false);
  return out;
}

void Read(const std::string& bytes, ReaderResult& result, uint32_t flags = kDecodeFlags) {
  ReadWith(&KimLoadDICOMFromStream, bytes, result, flags);
}

int Grey(HIMAGE image, int x, int y) { return PixelRgb16(image, x, y)[0]; }

// 68 samples: enough for native pixel data (at least 65 bytes).
std::string Ramp8() {
  std::string out;
  // The largest value is 67 * 3 = 201, so nothing wraps and the samples all differ. In an image 17
  // wide, pixel (x, y) holds (17 * y + x) * 3.
  for (int i = 0; i < 68; ++i) out += static_cast<char>(i * 3);
  return out;
}

TEST_F(DicomReader, ReadsNativeDataInEveryByteOrderAndForm) {
  const struct {
    const char* name;
    std::string file;
  } cases[] = {
      {"explicit little-endian", DataSet(kExplicit).Size(4, 17, 1, 8).Pixels(Ramp8()).bytes()},
      {"implicit little-endian", DataSet(kImplicit).Size(4, 17, 1, 8).Pixels(Ramp8()).bytes()},
      {"explicit big-endian", DataSet(kBig).Size(4, 17, 1, 8).Pixels(Ramp8()).bytes()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ReaderResult result;
    Read(c.file, result);
    ASSERT_EQ(result.code, kKbaOk);
    EXPECT_EQ(result.context.formatId, kKimFormatDICOM);
    EXPECT_EQ(result.context.width, 17);
    EXPECT_EQ(result.context.height, 4);
    ASSERT_EQ(KIMbpp(result.image()), 8);
    EXPECT_EQ(Grey(result.image(), 0, 0), 0);
    // Pixel (3, 1) is sample 20, worth 60, or 15420 on the 16-bit scale. Lying past the first row,
    // it depends on the row length too.
    EXPECT_EQ(Grey(result.image(), 3, 1), (17 + 3) * 3 * 257);
  }
  // Colour samples red, green, blue; big-endian 16-bit samples come out in order.
  std::string rgb;
  for (int i = 0; i < 25; ++i) rgb += "\x10\x20\x30"s;
  ReaderResult colour;
  Read(DataSet(kExplicit).Size(5, 5, 3, 8).Pixels(rgb).bytes(), colour);
  ASSERT_EQ(colour.code, kKbaOk);
  EXPECT_EQ(PixelRgb16(colour.image(), 4, 4), (std::array<int, 3>{0x10 * 257, 0x20 * 257, 0x30 * 257}));
  std::string big;
  // The samples are 0, then 0xF01 up to 0xF27. The zero sets the bottom of the range; the last
  // two, compared below, are one step apart, and that step has to survive the stretch.
  for (int i = 0; i < 40; ++i) big += DataSet::Number(i == 0 ? 0 : 0xF00 + i, 2, true);
  ReaderResult wide;
  Read(DataSet(kBig).Size(5, 8, 1, 16).Pixels(big).bytes(), wide, kDecodeFlags | KIMLOAD_16BIT);
  ASSERT_EQ(wide.code, kKbaOk);
  ASSERT_EQ(KIMbpp(wide.image()), 16);
  EXPECT_GT(Grey(wide.image(), 7, 4), Grey(wide.image(), 6, 4));
}

// 12-bit samples from 100 to 3000 move to 0 and widen by 4 bits, repeating their top bits.
TEST_F(DicomReader, StretchesSixteenBitSamplesToTheirFullRange) {
  std::string samples = Le16Samples({100, 3000, 1000});
  for (int i = 3; i < 40; ++i) samples += Le16Samples({100});
  const std::string file = DataSet(kExplicit).Size(4, 10, 1, 16, 12).Pixels(samples).bytes();
  const auto stretched = [](int x) {
    // For 3000, v is 2900 or 0xB54, which needs 12 bits. Shifted by 4 it is 0xB540, and its top
    // four bits fill the gap to give 0xB54B. For 1000, 0x384 becomes 0x3843.
    const int v = x - 100;
    return (v << 4 | (v >> 8 & 15)) & 0xFFFF;
  };
  ReaderResult wide;
  Read(file, wide, kDecodeFlags | KIMLOAD_16BIT);
  ASSERT_EQ(wide.code, kKbaOk);
  ASSERT_EQ(KIMbpp(wide.image()), 16);
  EXPECT_EQ(Grey(wide.image(), 0, 0), 0);
  EXPECT_EQ(Grey(wide.image(), 1, 0), stretched(3000));
  EXPECT_EQ(Grey(wide.image(), 2, 0), stretched(1000));
  ReaderResult narrow;
  Read(file, narrow);
  ASSERT_EQ(narrow.code, kKbaOk);
  ASSERT_EQ(KIMbpp(narrow.image()), 8);
  // The high byte of 0xB54B is 181. The tolerance is one 8-bit step on the 16-bit scale, so 180
  // and 182 pass too.
  EXPECT_NEAR(Grey(narrow.image(), 1, 0), (stretched(3000) >> 8) * 257, 257);

  // A flat image widens by Bits Stored; the padding value stays out of the range.
  ReaderResult flat;
  std::string sevens;
  for (int i = 0; i < 40; ++i) sevens += Le16Samples({7});
  Read(DataSet(kExplicit).Size(4, 10, 1, 16, 12).Pixels(sevens).bytes(), flat,
       kDecodeFlags | KIMLOAD_16BIT);
  ASSERT_EQ(flat.code, kKbaOk);
  EXPECT_EQ(Grey(flat.image(), 1, 0), 0);
  // With 0xFFFF named as padding, the range is 50 to 60. Its width of 10 fits 4 bits, so 60
  // becomes 10 shifted by 12, 0xA000, with the top bits repeated once: 0xA00A, not 0xAAAA.
  // Counting the padding would make the range 16 bits wide and leave nothing to widen.
  std::string padded = Le16Samples({50, 60, 0xFFFF});
  for (int i = 3; i < 40; ++i) padded += Le16Samples({50});
  ReaderResult excluded;
  Read(DataSet(kExplicit).Size(4, 10, 1, 16, 16).Us(0x0028, 0x0120, 0xFFFF).Pixels(padded).bytes(), excluded,
       kDecodeFlags | KIMLOAD_16BIT);
  ASSERT_EQ(excluded.code, kKbaOk);
  EXPECT_EQ(Grey(excluded.image(), 0, 0), 0);
  EXPECT_EQ(Grey(excluded.image(), 1, 0), (10 << 12 | 10 >> 0) & 0xFFFF);
}

TEST_F(DicomReader, WalksSequencesOddLengthsGroupLengthsAndLongValues) {
  // The group length of 18 covers the UID element after it, 8 bytes of header and 10 of value. The
  // odd element states 7 bytes but a zero follows them, which the walk must step over to find the
  // next tag. The sequence and its item have no stated length, so the walk has to go inside for
  // the size and then pass both delimiters. The 70000 bytes of UN do not fit a 2-byte length.
  DataSet set(kExplicit);
  // A group length that passes a whole group, an element of odd length, a sequence of
  // undefined length holding the size, and UN and UT values with 4-byte lengths.
  set.Add(0x0008, 0x0000, "UL", DataSet::Number(8 + 10, 4, false))
      .Add(0x0008, 0x0016, "UI", "1.2.3.4\0\0\0"s)
      .Add(0x0009, 0x0010, "LO", "odd-ten"s + '\0')
      .Raw("\x09\x00\x11\x00"s + "LO" + "\x07\x00"s + "sevenxx" + '\0')
      .Raw("\x08\x00\x15\x11"s + "SQ" + std::string(2, '\0') + "\xFF\xFF\xFF\xFF" + "\xFE\xFF\x00\xE0"s +
           "\xFF\xFF\xFF\xFF")
      .Size(4, 17, 1, 8)
      .Raw("\xFE\xFF\x0D\xE0"s + std::string(4, '\0') + "\xFE\xFF\xDD\xE0" + std::string(4, '\0'))
      .Add(0x0011, 0x0010, "UN", std::string(70000, 'u'))
      .Add(0x0011, 0x0011, "UT", "text")
      .Pixels(Ramp8());
  ReaderResult result;
  Read(set.bytes(), result);
  ASSERT_EQ(result.code, kKbaOk);
  EXPECT_EQ(Grey(result.image(), 16, 0), 16 * 3 * 257);
}

TEST_F(DicomReader, TakesThePaletteOfEightBitImages) {
  std::string red(256, '\0'), green(256, '\0'), blue(512, '\0');
  red[3] = '\x11';
  green[3] = '\x22';
  blue[7] = '\x33';  // the high byte of entry 3
  // The three tables share this descriptor of 256 entries from value 0, so the width of an entry
  // has to come from the length of its table: 256 bytes for red and green, 512 for blue.
  const std::string descriptor = DataSet::Number(256, 2, false) + std::string(4, '\0');
  const std::string file = DataSet(kExplicit)
                               .Size(4, 17, 1, 8)
                               .Add(0x0028, 0x1101, "US", descriptor)
                               .Add(0x0028, 0x1102, "US", descriptor)
                               .Add(0x0028, 0x1103, "US", descriptor)
                               .Add(0x0028, 0x1201, "OW", red)
                               .Add(0x0028, 0x1202, "OW", green)
                               .Add(0x0028, 0x1203, "OW", blue)
                               .Pixels(std::string(68, '\x03'))
                               .bytes();
  ReaderResult result;
  Read(file, result);
  ASSERT_EQ(result.code, kKbaOk);
  EXPECT_EQ(PixelRgb16(result.image(), 0, 0), (std::array<int, 3>{0x11 * 257, 0x22 * 257, 0x33 * 257}));
}

// PackBits segments: one byte plane a segment, the high byte of 16-bit samples first, red,
// green and blue for colour.
TEST_F(DicomReader, DecodesRunLengthSegments) {
  const auto item = [](const std::vector<std::string>& segments) {
    std::string table = DataSet::Number(static_cast<uint32_t>(segments.size()), 4, false);
    // Offsets count from the start of the item, so the first segment is at 64, right after the
    // fixed-size header. The colour case, with segments of 2 bytes, gets the table 3, 64, 66, 68
    // and zeros.
    uint32_t offset = 64;
    std::string data;
    for (const std::string& segment : segments) {
      table += DataSet::Number(offset, 4, false);
      offset += static_cast<uint32_t>(segment.size());
      data += segment;
    }
    table.resize(64, '\0');
    return table + data;
  };
  // A PackBits count byte n above 128 repeats the next byte 257 - n times, and 257 - 0xE1 is 32,
  // so one run fills the whole plane of 8 by 4 pixels.
  const std::string run = "\xE1\x40"s;  // 32 times 0x40
  const struct {
    const char* name;
    int samples;
    int bits;
    std::vector<std::string> segments;
    std::array<int, 3> pixel;
  } cases[] = {
      {"grey", 1, 8, {run}, {0x40 * 257, 0x40 * 257, 0x40 * 257}},
      {"colour", 3, 8, {run, "\xE1\x50"s, "\xE1\x60"s}, {0x40 * 257, 0x50 * 257, 0x60 * 257}},
      {"16-bit", 1, 16, {"\xE1\x12"s, "\xE1\x34"s}, {0x1234, 0x1234, 0x1234}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ReaderResult result;
    Read(DataSet(kRunLength).Size(4, 8, c.samples, c.bits, c.bits == 16 ? 16 : 0).Fragments({item(c.segments)}).bytes(),
         result, kDecodeFlags | KIMLOAD_16BIT);
    ASSERT_EQ(result.code, kKbaOk);
    // The last of the 32 pixels shows that each run was unpacked to its end. With all 16 bits
    // stored the flat 0x1234 is expected unchanged, unlike the flat 12-bit image of the stretch
    // test, which moves to 0.
    EXPECT_EQ(PixelRgb16(result.image(), 7, 3), c.pixel);
  }
  // Two spare bytes make the first item longer than its header, so the count of zero segments is
  // what refuses it. The nine runs are each well formed, so their number alone gives
  // kKbaUnsupported.
  ExpectRefusals(&KimLoadDICOMFromStream, {
      {"no segments", DataSet(kRunLength).Size(4, 8, 1, 8).Fragments({item({}) + "xx"}).bytes(), kKbaNoImageData},
      {"nine segments",
       DataSet(kRunLength).Size(4, 8, 1, 8).Fragments({item(std::vector<std::string>(9, run))}).bytes(),
       kKbaUnsupported},
  });
}

TEST_F(DicomReader, HandsJpegFragmentsToTheirReaders) {
  const fs::path folder = MakeTempDir();
  // The fixed seed repeats the same plasma in each run, and rate=1 asks for little compression, so
  // that the JPEG 2000 stream is long enough to split.
  RunShell(folder, "convert -size 40x30 -seed 2 plasma: -colorspace gray -quality 100 grey.jpg && "
                   "convert -size 300x300 -seed 2 plasma: -depth 8 big.ppm && "
                   "convert big.ppm -define jp2:rate=1 big.j2k");
  ReaderResult jpeg;
  Read(DataSet(kJpeg).Size(30, 40, 1, 8).Fragments({ReadFileBytes(folder / "grey.jpg")}).bytes(), jpeg);
  ASSERT_EQ(jpeg.code, kKbaOk);
  EXPECT_EQ(jpeg.context.width, 40);
  ExpectPixelsLikeImageMagick(jpeg.image(), folder / "grey.jpg", 0);

  // A stream over 128 KiB split into two 64 KiB fragments and the rest is joined again.
  const std::string j2k = ReadFileBytes(folder / "big.j2k");
  // A shorter stream would leave the third fragment empty or make substr throw.
  ASSERT_GT(j2k.size(), 2u * 65536);
  ReaderResult joined;
  Read(DataSet(kJpeg2000)
           .Size(300, 300, 3, 8)
           .Fragments({j2k.substr(0, 65536), j2k.substr(65536, 65536), j2k.substr(2 * 65536)})
           .bytes(),
       joined);
  ASSERT_EQ(joined.code, kKbaOk);
  EXPECT_EQ(joined.context.width, 300);
  ExpectPixelsLikeImageMagick(joined.image(), folder / "big.j2k", 0);
}

// JPEG-LS, lossless and extended JPEG data sets are made by DCMTK (and one JPEG-LS set by
// GDCM) from native ones. Every pixel of the decoded image is that of the native data set that
// carries gdcmraw's decoding of the same coded file, so stretch and reduction are the same.
TEST_F(DicomReader, DecodesJpegLsAndTwelveBitJpegFragmentsLikeGdcm) {
  const fs::path folder = MakeTempDir();
  std::string grey12;
  std::string rgb;
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 40; ++x) {
      grey12 += Le16Samples({(x * 37 + y * 101) % 4096});
      rgb += std::string{static_cast<char>(x * 6), static_cast<char>(y * 8), static_cast<char>((x + y) * 3)};
    }
  }
  // The image elements the coders need besides the size, and the class GDCM needs (secondary
  // capture).
  const auto image_set = [] { return DataSet(kExplicit).Add(0x0008, 0x0016, "UI", "1.2.840.10008.5.1.4.1.1.7\0"s); };
  // image_set returns its DataSet by value, since auto drops the reference that Add gives, so each
  // file starts from a fresh copy. The high bit, 11, is one less than the 12 bits stored.
  const auto grey_set = [&](const std::string& pixels) {
    return image_set()
        .Add(0x0028, 0x0004, "CS", "MONOCHROME2 ")
        .Size(30, 40, 1, 16, 12)
        .Us(0x0028, 0x0102, 11)
        .Us(0x0028, 0x0103, 0)
        .Pixels(pixels)
        .bytes();
  };
  const auto rgb_set = [&](const std::string& pixels) {
    return image_set()
        .Add(0x0028, 0x0004, "CS", "RGB ")
        .Size(30, 40, 3, 8)
        .Us(0x0028, 0x0006, 0)
        .Us(0x0028, 0x0102, 7)
        .Us(0x0028, 0x0103, 0)
        .Pixels(pixels)
        .bytes();
  };
  struct Case {
    const char* name;
    bool colour;
    const char* command;  // turns native.dcm into coded.dcm
    uint32_t flags;
  };
  const Case cases[] = {
      {"ls grey12", false, "dcmcjpls", kDecodeFlags | KIMLOAD_16BIT},
      {"ls grey8", false, "dcmcjpls", kDecodeFlags},
      {"ls rgb line", true, "dcmcjpls +il", kDecodeFlags},
      {"ls rgb sample", true, "dcmcjpls +is", kDecodeFlags},
      {"ls rgb none", true, "dcmcjpls +in", kDecodeFlags},
      {"gdcm ls grey12", false, "gdcmconv --jpegls", kDecodeFlags | KIMLOAD_16BIT},
      {"lossless sv1 grey12", false, "dcmcjpeg +e1", kDecodeFlags | KIMLOAD_16BIT},
      {"lossless grey12", false, "dcmcjpeg +el", kDecodeFlags | KIMLOAD_16BIT},
      {"lossless rgb", true, "dcmcjpeg +e1", kDecodeFlags},
      {"extended grey12", false, "dcmcjpeg +ee +q 100", kDecodeFlags | KIMLOAD_16BIT},
      {"extended grey12 to 8 bits", false, "dcmcjpeg +ee +q 100", kDecodeFlags},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kelvo::test::WriteFileBytes(folder / "native.dcm", c.colour ? rgb_set(rgb) : grey_set(grey12));
    // Each pass overwrites the three files. The && keeps gdcmraw from decoding the coded file of
    // an earlier pass when the coder fails.
    RunShell(folder, std::string(c.command) + " native.dcm coded.dcm && gdcmraw -P -i coded.dcm -o gdcm.raw");
    const std::string samples = ReadFileBytes(folder / "gdcm.raw");
    ASSERT_EQ(samples.size(), c.colour ? rgb.size() : grey12.size());
    ReaderResult expected;
    // The extended JPEG cases are lossy, so their samples may differ from grey12. Taking the
    // reference from the same coded file lets the comparison stay exact.
    Read(c.colour ? rgb_set(samples) : grey_set(samples), expected, c.flags);
    ReaderResult coded;
    Read(ReadFileBytes(folder / "coded.dcm"), coded, c.flags);
    ASSERT_EQ(coded.code, kKbaOk);
    ASSERT_NE(coded.image(), 0u);
    ASSERT_EQ(KIMbpp(coded.image()), KIMbpp(expected.image()));
    ASSERT_EQ(coded.context.width, 40);
    ASSERT_EQ(coded.context.height, 30);
    int differences = 0;
    for (int y = 0; y < 30; ++y) {
      for (int x = 0; x < 40; ++x) {
        const std::array<int, 3> ours = PixelRgb16(coded.image(), x, y), theirs = PixelRgb16(expected.image(), x, y);
        if (ours != theirs && differences++ < 3) ADD_FAILURE() << "pixel " << x << "," << y;
      }
    }
  }

  // A stream without its JPEG-LS frame header decodes to no image.
  kelvo::test::WriteFileBytes(folder / "native.dcm", grey_set(grey12));
  RunShell(folder, "dcmcjpls native.dcm ls.dcm");
  std::string damaged = ReadFileBytes(folder / "ls.dcm");
  // FF F7 is the marker that opens a JPEG-LS frame header. Changing its second byte leaves the
  // lengths of file and fragment as they were, so the element walk still succeeds and the decoder
  // has to refuse.
  const size_t frame = damaged.find("\xFF\xF7");
  ASSERT_NE(frame, std::string::npos);
  damaged[frame + 1] = '\xF6';
  ReaderResult refused;
  Read(damaged, refused);
  EXPECT_EQ(refused.code, kKbaNoImageData);
  EXPECT_EQ(refused.image(), 0u);
}

TEST_F(DicomReader, OpensThroughTheBitmapCoreAndProbesTheCorpusSample) {
  const fs::path folder = MakeTempDir();
  WriteFileBytes(folder / "ramp.dcm", DataSet(kExplicit).Size(4, 17, 1, 8).Pixels(Ramp8()).bytes());
  const KimImageRef image = OpenThroughCore(folder / "ramp.dcm", kKimFormatDICOM, 17, 4, 8);
  ASSERT_TRUE(image);
  EXPECT_EQ(Grey(image.Get(), 2, 0), 6 * 257);

  KELVO_NEED_CORPORA();
  const std::string sample = ReadFileBytes(kelvo::test::CorporaDir() / "exiftool-images" / "DICOM.dcm");
  ReaderResult probe;
  Read(sample, probe, KIMLOAD_FORMAT_INFO);
  EXPECT_EQ(probe.code, kKbaOk);
  EXPECT_EQ(probe.context.formatId, kKimFormatDICOM);
  ReaderResult full;
  Read(sample, full);
  EXPECT_EQ(full.image(), 0u);
}

TEST_F(DicomReader, RefusesDamagedFilesAndPutsTheStreamBack) {
  std::string foreign = DataSet(kExplicit).Size(4, 17, 1, 8).Pixels(Ramp8()).bytes();
  foreign[128] = 'X';
  // A walk that runs off the end of the file gives kKbaReadError; a set that reaches its pixel
  // data without a usable image gives kKbaNoImageData. The short data has 68 bytes for 680 pixels,
  // and the UN element claims 1 MiB. The huge image needs 3.6 billion bytes, more than a signed
  // 32-bit number holds.
  ExpectRefusals(&KimLoadDICOMFromStream, {
      {"no DICM", foreign, kKbaWrongFormat},
      {"short preamble", std::string(100, '\0'), kKbaReadError},
      {"no pixel data", DataSet(kExplicit).Size(4, 17, 1, 8).bytes(), kKbaReadError},
      {"no size", DataSet(kExplicit).Pixels(Ramp8()).bytes(), kKbaNoImageData},
      {"data shorter than the image", DataSet(kExplicit).Size(40, 17, 1, 8).Pixels(Ramp8()).bytes(), kKbaNoImageData},
      {"value beyond the file", DataSet(kExplicit).Raw("\x11\x00\x10\x00UN\0\0\x00\x00\x10\x00"s).bytes(),
       kKbaReadError},
      {"huge image", DataSet(kExplicit).Size(60000, 60000, 1, 8).Raw("\xE0\x7F\x10\x00OW\0\0\xFF\xFF\xFF\x7F"s).bytes(),
       kKbaNoImageData},
  });
  // A probe reads nothing after the first 132 bytes.
  MemoryStream stream(DataSet(kExplicit).bytes());
  // The set stops after its transfer syntax, with no size or pixel data, so kKbaOk shows that a
  // probe does not depend on them.
  tagKimLoadContext context{};
  context.flags = KIMLOAD_FORMAT_INFO;
  EXPECT_EQ(KimLoadDICOMFromStream(stream.stream(), &context, nullptr, nullptr), kKbaOk);
  EXPECT_EQ(context.formatId, kKimFormatDICOM);
}

}  // namespace
