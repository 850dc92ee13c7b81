// SPDX-License-Identifier: GPL-3.0-or-later
// libtiff over the library's streams: the client procedures, the signature test, libtiff's
// messages kept off the console, the private fields and the code tables.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstring>
#include <string>
#include <vector>

#include "kba/formats/codec_contract.h"
#include "kba/formats/tests/memory_stream.h"
#include "kba/formats/tiff_stream.h"
#include "kba/formats/tiff_write_helpers.h"
#include "kba/kim_streams.h"
#include "tests/support/test_support.h"

namespace {

// The fields of a directory written through the binding; BitsPerSample and SamplesPerPixel are
// left out when 0.
struct DirectoryFields {
  // The case tables below fill this struct by position, so the order of the fields matters. The
  // defaults describe 8-bit grey, four pixels wide.
  uint16_t photometric = PHOTOMETRIC_MINISBLACK;
  uint16_t bits = 8;
  uint16_t samples = 1;
  uint16_t extraSamples = 0;
  uint32_t width = 4;
};

// A TIFF of one 4 × 2 directory with the given fields; `special` goes into the private block.
std::string WriteTiff(const DirectoryFields& fields, const std::string& special = {}) {
  MemoryStream stream;
  TIFF* tiff = KimTIFFOpenForWriting(stream.stream(), "w+u");
  EXPECT_TRUE(tiff);
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, fields.width);
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, 2);
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, fields.photometric);
  // A tag left out here is missing from the file as well, which lets a test see what a reader
  // makes of its absence.
  if (fields.bits) TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, fields.bits);
  if (fields.samples) TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, fields.samples);
  // The value only switches the tag on: one unassociated alpha sample is declared whatever the
  // number. `samples` has to include it, as in RGB with samples 4.
  if (fields.extraSamples) {
    const uint16_t alpha = EXTRASAMPLE_UNASSALPHA;
    TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, &alpha);
  }
  if (fields.photometric == PHOTOMETRIC_PALETTE) {
    // libtiff wants one map a channel with 2^bits entries, 16 for a 4-bit palette. The same zeroed
    // map serves red, green and blue.
    std::vector<uint16_t> map(size_t{1} << fields.bits);
    TIFFSetField(tiff, TIFFTAG_COLORMAP, map.data(), map.data(), map.data());
  }
  if (!special.empty()) {
    // The length goes in as a 16-bit count, so `special` can hold at most 65535 bytes.
    TIFFSetField(tiff, kTiffTagSpecialData, static_cast<uint16_t>(special.size()), special.data());
  }
  // The row size follows from the fields, so it can be asked for only after they are set. The
  // default directory has rows of 4 bytes, and both rows go into strip 0 as 8 bytes of 0x5A.
  const tmsize_t row = TIFFScanlineSize(tiff);
  std::vector<BYTE> pixels(static_cast<size_t>(2 * row), 0x5A);
  EXPECT_GE(TIFFWriteEncodedStrip(tiff, 0, pixels.data(), 2 * row), 0);
  // The directory is written on closing, so the bytes are taken from the stream afterwards.
  KimTIFFClose(tiff);
  return stream.bytes();
}

// A reading handle over a memory stream, closed with the holder.
class ReadHandle {
 public:
  explicit ReadHandle(std::string bytes)
      : stream_(std::move(bytes)), tiff_(KimTIFFStreamOpen(stream_.stream(), "ru")) {}
  // The handle is null when opening failed, which the tests of damaged files provoke on purpose.
  ~ReadHandle() {
    if (tiff_) TIFFClose(tiff_);
  }
  TIFF* get() const { return tiff_; }
  MemoryStream& stream() { return stream_; }

 private:
  // The stream is declared before the handle because members are built in this order: the handle
  // is opened on a finished stream. The destructor closes the handle while the stream still
  // exists.
  MemoryStream stream_;
  TIFF* tiff_;
};

TEST(TiffStream, ReadsAFileThroughTheStreamAndLeavesTheStreamOpen) {
  ReadHandle handle(WriteTiff({}));
  ASSERT_TRUE(handle.get());
  EXPECT_STREQ(TIFFFileName(handle.get()), "KIMVirtual");
  // The descriptor number libtiff hands out is the low 32 bits of the stream's address, so the
  // comparison cuts the pointer to that width.
  const auto address = reinterpret_cast<uintptr_t>(handle.stream().stream());
  EXPECT_EQ(static_cast<uint32_t>(TIFFFileno(handle.get())), static_cast<uint32_t>(address & 0xFFFFFFFFu));
  uint32_t width = 0;
  ASSERT_TRUE(TIFFGetField(handle.get(), TIFFTAG_IMAGEWIDTH, &width));
  EXPECT_EQ(width, 4u);
  std::vector<BYTE> strip(static_cast<size_t>(TIFFStripSize(handle.get())));
  // A size of -1 asks for the whole strip: two rows of 4 bytes.
  EXPECT_EQ(TIFFReadEncodedStrip(handle.get(), 0, strip.data(), -1), 8);
  EXPECT_EQ(strip, std::vector<BYTE>(8, 0x5A));
  // A map procedure that answers 0 offers no memory mapping, so libtiff has to read through the
  // stream.
  EXPECT_EQ(TIFFGetMapFileProc(handle.get())(TIFFClientdata(handle.get()), nullptr, nullptr), 0);
  // The close procedure is called directly and reports success, yet the stream can still be
  // rewound and read below. Whoever made the stream keeps it.
  EXPECT_EQ(TIFFGetCloseProc(handle.get())(TIFFClientdata(handle.get())), 0);
  tagSTREAMCB* stream = handle.stream().stream();
  BYTE first = 0;
  EXPECT_EQ(stream->seek(stream, 0, SEEK_SET), 0);
  EXPECT_EQ(stream->read(stream, &first, 1), 1);
  EXPECT_EQ(first, 'I');
}

TEST(TiffStream, RefusesANullStream) { EXPECT_EQ(KimTIFFStreamOpen(nullptr, "ru"), nullptr); }

TEST(TiffStream, SeekToMinusOneAnswersMinusOneWithoutMoving) {
  ReadHandle handle(WriteTiff({}));
  ASSERT_TRUE(handle.get());
  const TIFFSeekProc seek = TIFFGetSeekProc(handle.get());
  const thandle_t client = TIFFClientdata(handle.get());
  EXPECT_EQ(seek(client, 5, SEEK_SET), 5u);
  // Position 5 was set just before, so a seek that moved and then answered -1 would be noticed.
  EXPECT_EQ(seek(client, static_cast<toff_t>(-1), SEEK_SET), static_cast<toff_t>(-1));
  EXPECT_EQ(handle.stream().position(), 5);
  // 2^32 does not fit the stream's 32-bit offset; cut down to 32 bits it would become 0 and rewind
  // the stream.
  EXPECT_EQ(seek(client, uint64_t{1} << 32, SEEK_SET), static_cast<toff_t>(-1));
  EXPECT_EQ(handle.stream().position(), 5);
  // A relative seek still counts from 5, giving 7, so the refused seeks left the stream usable.
  EXPECT_EQ(seek(client, 2, SEEK_CUR), 7u);
}

// A stream over a memory stream whose start lies `base` bytes in: seeks from the start land
// there, while tell answers positions in the whole buffer.
struct OffsetStream {
  // The callbacks find their way back through record.handle, which holds this object's address. An
  // OffsetStream must therefore not be copied or moved once built.
  tagSTREAMCB record{};
  MemoryStream* inner;
  int32_t base;

  OffsetStream(MemoryStream& memory, int32_t start) : inner(&memory), base(start) {
    record.read = [](tagSTREAMCB* s, void* buffer, int32_t count) { return Inner(s)->read(Inner(s), buffer, count); };
    record.tell = [](tagSTREAMCB* s) { return Inner(s)->tell(Inner(s)); };
    record.seek = [](tagSTREAMCB* s, int32_t offset, int32_t origin) {
      // Only seeks from the start are shifted. With a base of 100, seeking to 0 lands on byte 100,
      // while seeks from the current position or the end pass through unchanged.
      const int32_t from = origin == SEEK_SET ? Of(s)->base + offset : offset;
      return Inner(s)->seek(Inner(s), from, origin);
    };
    record.handle = this;
  }
  static OffsetStream* Of(tagSTREAMCB* s) { return static_cast<OffsetStream*>(s->handle); }
  static tagSTREAMCB* Inner(tagSTREAMCB* s) { return Of(s)->inner->stream(); }
};

TEST(TiffStream, SizeCountsFromWhereTheStreamStartsAndKeepsThePosition) {
  const std::string tiff = WriteTiff({});
  ReadHandle handle(tiff);
  ASSERT_TRUE(handle.get());
  const TIFFSizeProc size = TIFFGetSizeProc(handle.get());
  EXPECT_EQ(size(TIFFClientdata(handle.get())), tiff.size());
  // The end lies at 100 + tiff.size() in the buffer. Taking that position as the size would be 100
  // too many, so the procedure has to subtract the place where a seek to 0 lands. Starting at 107
  // shows that the old position is restored and not the start.
  MemoryStream memory(std::string(100, 'x') + tiff);
  OffsetStream inside(memory, 100);
  memory.set_position(107);
  // The client handle of these procedures is the stream record itself, so a record can be passed
  // without opening a file.
  EXPECT_EQ(size(&inside.record), tiff.size());
  EXPECT_EQ(memory.position(), 107);
}

TEST(TiffStream, DamagedFilesGiveFailuresAndNoMessagesOnTheConsole) {
  const std::string good = WriteTiff({});
  std::string bad_directory = good;
  bad_directory[4] = '\x7F';  // first directory far beyond the end
  std::string no_entries = good;
  // The header stores the directory's offset from byte 4, low byte first. Two of its four bytes
  // are enough for a file this small.
  const uint32_t directory = static_cast<BYTE>(good[4]) | static_cast<BYTE>(good[5]) << 8;
  no_entries[directory] = no_entries[directory + 1] = '\0';
  std::string short_strip = good;
  short_strip.resize(16);  // the header and the strip's start; the directory is gone
  const std::string cases[] = {bad_directory, no_entries, short_strip, std::string("II*\0", 4), "MM"};
  testing::internal::CaptureStderr();
  for (const std::string& bytes : cases) {
    // The messages are kept per thread, so they are cleared before each case; otherwise an error
    // from an earlier case could satisfy the count below.
    TiffResetThreadMessages();
    ReadHandle handle(bytes);
    EXPECT_FALSE(handle.get());
    EXPECT_GT(TiffThreadMessages().errors, 0u);
    EXPECT_NE(TiffThreadMessages().lastError.find(" Error: "), std::string::npos) << TiffThreadMessages().lastError;
  }
  // A directory whose strip lies past the end of the file opens, but its strip cannot be read.
  std::string truncated_strip = good;
  const uint32_t entries = static_cast<BYTE>(good[directory]) | static_cast<BYTE>(good[directory + 1]) << 8;
  for (uint32_t i = 0; i < entries; ++i) {
    // Entries are 12 bytes each and follow the 2-byte count, with the tag in bytes 0 and 1 and the
    // value from byte 8. Overwriting bytes 8 and 9 makes the strip offset 0x7F7F, or 32639, far
    // past the end, and leaves the directory itself readable.
    char* entry = &truncated_strip[directory + 2 + 12 * i];
    const int tag = static_cast<BYTE>(entry[0]) | static_cast<BYTE>(entry[1]) << 8;
    if (tag == TIFFTAG_STRIPOFFSETS) entry[8] = entry[9] = '\x7F';
  }
  ReadHandle handle(truncated_strip);
  ASSERT_TRUE(handle.get());
  std::vector<BYTE> strip(static_cast<size_t>(TIFFStripSize(handle.get())));
  EXPECT_LT(TIFFReadEncodedStrip(handle.get(), 0, strip.data(), -1), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(TiffStream, RecognisesTheSignatureAndPutsThePositionBack) {
  struct Case {
    std::string bytes;
    bool strict;
    bool lenient;
  };
  const Case cases[] = {{std::string("II*\0rest", 8), true, true},  {std::string("MM\0*rest", 8), true, true},
                        {std::string("II\0*rest", 8), false, true}, {std::string("MM+\0rest", 8), false, true},
                        {"IMxxxx", false, false},                   {"I", false, false},
                        {"", false, false}};
  for (const Case& c : cases) {
    // Two bytes stand before the signature and the position is set behind them, so the test must
    // read from the current position and return there. The second call depends on the first having
    // done so.
    MemoryStream stream("ab" + c.bytes);
    stream.set_position(2);
    EXPECT_EQ(KimIsTIFFStream(stream.stream(), false), c.strict) << c.bytes;
    // The lenient test accepts "II" or "MM" whatever follows, but still refuses the mixed "IM" and
    // streams too short to hold the mark.
    EXPECT_EQ(KimIsTIFFStream(stream.stream(), true), c.lenient) << c.bytes;
    EXPECT_EQ(stream.position(), 2);
  }
  EXPECT_FALSE(KimIsTIFFStream(nullptr, true));
}

TEST(TiffStream, TranslatesCompressionAndPhotometricValues) {
  // Tag values on the left, the library's codes on the right. 8 and 32946 are two TIFF numbers for
  // deflate and share code 6. Values without a code, 34712 among them, give 0.
  const std::pair<uint32_t, uint32_t> compressions[] = {
      {1, 1}, {2, 12}, {3, 13}, {4, 14}, {5, 4}, {6, 15}, {7, 16}, {8, 6}, {32946, 6},
      {32766, 9}, {32771, 8}, {32773, 17}, {32809, 18}, {34712, 0}, {0, 0}, {65000, 0}};
  for (const auto& [value, code] : compressions) EXPECT_EQ(TiffCompressionToCode(value), code) << value;
  // White-is-zero has the TIFF value 0 but the kind 1, which leaves 0 free for models without a
  // kind, such as 4 or 32803.
  const std::pair<uint32_t, int32_t> photometrics[] = {{0, 1},  {1, 2},     {2, 4},      {3, 3},     {5, 5},
                                                       {6, 6},  {8, 7},     {10, 8},     {32844, 9}, {32845, 10},
                                                       {4, 0},  {32803, 0}, {9, 0},      {7, 0}};
  for (const auto& [value, kind] : photometrics) EXPECT_EQ(TiffPhotometricToColourKind(value), kind) << value;
}

TEST(TiffStream, BitsPerPixelFollowTheDirectorysColourModel) {
  struct Case {
    const char* name;
    DirectoryFields fields;
    int expected;
  };
  // Colour models multiply: 16 bits by 3 samples give 48. 16-bit grey gives 8 here, although the
  // context of a loaded file reports 16 for it. In the last two cases a samples value of 0 leaves
  // the tag out of the file.
  const Case cases[] = {
      {"RGB with an extra sample", {PHOTOMETRIC_RGB, 8, 4, 1, 4}, 32},
      {"RGB", {PHOTOMETRIC_RGB, 16, 3, 0, 4}, 48},
      {"16-bit grey", {PHOTOMETRIC_MINISBLACK, 16, 1, 0, 4}, 8},
      {"bilevel", {PHOTOMETRIC_MINISWHITE, 1, 1, 0, 4}, 1},
      {"4-bit palette", {PHOTOMETRIC_PALETTE, 4, 1, 0, 4}, 4},
      {"CMYK", {PHOTOMETRIC_SEPARATED, 8, 4, 0, 4}, 32},
      {"grey without SamplesPerPixel", {PHOTOMETRIC_MINISBLACK, 8, 0, 0, 4}, 8},
      {"bilevel without SamplesPerPixel, narrow", {PHOTOMETRIC_MINISBLACK, 1, 0, 0, 4}, 0},
  };
  for (const Case& c : cases) {
    ReadHandle handle(WriteTiff(c.fields));
    ASSERT_TRUE(handle.get()) << c.name;
    EXPECT_EQ(TiffBitsPerPixel(handle.get()), c.expected) << c.name;
  }
  EXPECT_EQ(TiffBitsPerPixel(nullptr), 0);
}

TEST(TiffStream, WritersGiveEveryHandleThePrivateFieldsButLeaveTheJpegOnesToLibtiff) {
  const std::string block = "special data block";
  ReadHandle handle(WriteTiff({}, block));
  ASSERT_TRUE(handle.get());
  const TIFFField* special = TIFFFindField(handle.get(), kTiffTagSpecialData, TIFF_ANY);
  ASSERT_TRUE(special);
  EXPECT_STREQ(TIFFFieldName(special), "KELVOIFD");
  EXPECT_EQ(TIFFFieldDataType(special), TIFF_BYTE);
  // The count has to start at 0, because a 16-bit store fills only half of it.
  uint32_t count = 0;  // serves the 16-bit count too
  const char* data = nullptr;
  ASSERT_TRUE(TIFFGetField(handle.get(), kTiffTagSpecialData, &count, &data));
  // The data belongs to the handle and carries no terminator, so it is copied with its count while
  // the handle is open.
  EXPECT_EQ(std::string(data, count), block);
  // The file holds neither of these tags, so finding them shows that the fields are registered
  // with the handle and not picked up from the directory.
  for (const uint32_t tag : {kTiffTagEPStandardId, kTiffTagPim}) {
    EXPECT_TRUE(TIFFFindField(handle.get(), tag, TIFF_ANY));
  }
  EXPECT_FALSE(TIFFFindField(handle.get(), kTiffTagJpgStream, TIFF_ANY));
  EXPECT_FALSE(TIFFFindField(handle.get(), kTiffTagJpgByteCount, TIFF_ANY));
}

}  // namespace
