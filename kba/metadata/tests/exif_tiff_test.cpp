// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstring>
#include <string>
#include <vector>

#include "kba/kba_error.h"
#include "kba/metadata/exif_data.h"
#include "kba/metadata/exif_io.h"
#include "kba/metadata/memory_stream.h"
#include "tests/support/test_support.h"

namespace {

// Checks two ways of getting EXIF data into a TIFF file. The fields of the first directory go out
// through libtiff and are read back with it. The EXIF and GPS directories are first serialized to
// learn their sizes, a hand-built TIFF reserves BYTE arrays of those sizes, and
// KimTiffPatchExifPointers then turns the arrays into real sub-directories. SampleExif supplies
// the data for both ways, and the last test feeds the patch files it has to refuse.
CExifData SampleExif() {
  CExifData exif;
  const char make[] = "Maker of cameras";
  const char software[] = "Editor";
  const uint16_t orientation = 6;
  // One rational is two 32-bit numbers, numerator then denominator: 1/250. The entry's count is
  // therefore 1, not 2.
  const uint32_t exposure[2] = {1, 250};
  const BYTE latitude_ref[2] = {'N', 0};
  exif.SetEntry(ExifEntry(0x010F, kExifTypeAscii, sizeof(make), make));
  exif.SetEntry(ExifEntry(0x0131, kExifTypeAscii, sizeof(software), software));
  exif.SetEntry(ExifEntry(kExifTagOrientation, kExifTypeShort, 1, &orientation));
  exif.SetEntry(ExifEntry(0x829A, kExifTypeRational, 1, exposure));
  KimExifSetResolution(&exif, 240.0, 120.0, 0);
  // The entry's own value is just the 1 borrowed from the exposure array; the GPS content is the
  // directory attached to it as sub.
  ExifEntry gps(kExifTagGPSIFD, kExifTypeLong, 1, &exposure[0]);
  gps.sub = std::make_unique<CVirtualIFD>();
  gps.sub->Set(ExifEntry(1, kExifTypeAscii, 2, latitude_ref));
  exif.main().Set(std::move(gps));
  return exif;
}

TEST(ExifTiff, FirstDirectoryFieldsAreWrittenThroughTheTiffLibrary) {
  const CExifData exif = SampleExif();
  const std::string path = (kelvo::test::MakeTempDir("tiff") / "fields.tif").string();
  TIFF* out = TIFFOpen(path.c_str(), "w");
  ASSERT_TRUE(out);
  // These five fields describe a one-pixel, 8-bit grey image, enough for libtiff to accept the
  // single scanline below.
  TIFFSetField(out, TIFFTAG_IMAGEWIDTH, 1);
  TIFFSetField(out, TIFFTAG_IMAGELENGTH, 1);
  TIFFSetField(out, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(out, TIFFTAG_SAMPLESPERPIXEL, 1);
  TIFFSetField(out, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
  // Has to come before TIFFClose, which writes the directory out; a tag set later would not reach
  // the file.
  KimExifWriteTiffTags(out, &exif);
  BYTE pixel = 0;
  ASSERT_EQ(TIFFWriteScanline(out, &pixel, 0, 0), 1);
  TIFFClose(out);

  TIFF* in = TIFFOpen(path.c_str(), "r");
  ASSERT_TRUE(in);
  // libtiff hands out pointers to strings that the open handle owns, so they are compared before
  // TIFFClose.
  const char* make = nullptr;
  const char* software = nullptr;
  uint16_t orientation = 0;
  uint16_t unit = 0;
  float x = 0;
  float y = 0;
  EXPECT_TRUE(TIFFGetField(in, TIFFTAG_MAKE, &make));
  EXPECT_STREQ(make, "Maker of cameras");
  EXPECT_TRUE(TIFFGetField(in, TIFFTAG_SOFTWARE, &software));
  EXPECT_STREQ(software, "Editor");
  EXPECT_TRUE(TIFFGetField(in, TIFFTAG_ORIENTATION, &orientation));
  EXPECT_EQ(orientation, 6);
  EXPECT_TRUE(TIFFGetField(in, TIFFTAG_RESOLUTIONUNIT, &unit));
  // Unit 2 is the inch in TIFF; SampleExif passed 0 as the last argument of KimExifSetResolution.
  EXPECT_EQ(unit, 2);
  EXPECT_TRUE(TIFFGetField(in, TIFFTAG_XRESOLUTION, &x));
  EXPECT_TRUE(TIFFGetField(in, TIFFTAG_YRESOLUTION, &y));
  EXPECT_FLOAT_EQ(x, 240.0f);
  EXPECT_FLOAT_EQ(y, 120.0f);
  TIFFClose(in);
}

// A TIFF of one directory whose EXIF and GPS entries hold BYTE arrays of the given sizes, as
// a writer leaves it before the patch.
std::vector<BYTE> TiffWithArrays(bool big, uint32_t exif_size, uint32_t gps_size) {
  // Header of 8 bytes, entry count of 2, three entries of 12 and the next-directory offset of 4:
  // the EXIF array starts at byte 50 and the GPS array follows it directly.
  const uint32_t exif_at = 8 + 2 + 3 * 12 + 4;
  const uint32_t gps_at = exif_at + exif_size;
  // The arrays hold only 0xEE filler, never the serialized directories. Whatever a reader later
  // finds in them must have been written by the patch.
  std::vector<BYTE> bytes(gps_at + gps_size, 0xEE);
  bytes[0] = bytes[1] = big ? 'M' : 'I';
  ExifPut16(&bytes[2], 42, big);
  ExifPut32(&bytes[4], 8, big);
  ExifPut16(&bytes[8], 3, big);
  // Each row is tag, type, count and value field; for the two arrays the value field is their
  // offset in the file.
  const uint32_t entries[3][4] = {{0x0100, kExifTypeShort, 1, 0x00010000}, {kExifTagExifIFD, kExifTypeByte, exif_size, exif_at},
                                  {kExifTagGPSIFD, kExifTypeByte, gps_size, gps_at}};
  for (int i = 0; i < 3; ++i) {
    BYTE* at = &bytes[10 + i * 12];
    ExifPut16(at, static_cast<uint16_t>(entries[i][0]), big);
    ExifPut16(at + 2, static_cast<uint16_t>(entries[i][1]), big);
    ExifPut32(at + 4, entries[i][2], big);
    ExifPut32(at + 8, entries[i][3], big);
  }
  // Byte 46 holds the offset of the next directory; 0 ends the chain.
  ExifPut32(&bytes[10 + 36], 0, big);
  return bytes;
}

TEST(ExifTiff, PatchTurnsTheArraysIntoSubDirectoriesInTheFilesByteOrder) {
  const CExifData exif = SampleExif();
  for (const bool big : {false, true}) {
    std::vector<BYTE> exif_bytes;
    std::vector<BYTE> gps_bytes;
    // Only the sizes of the byte vectors are used, to reserve room in the file. The returned trees
    // are what the patch takes, and it writes them in the order of the file, little or big endian.
    std::unique_ptr<CVirtualIFD> exif_tree = exif.SerializeExifIFD(exif_bytes, 0);
    std::unique_ptr<CVirtualIFD> gps_tree = exif.SerializeGPSIFD(gps_bytes, 0);
    ASSERT_TRUE(exif_tree && gps_tree);
    std::vector<BYTE> file = TiffWithArrays(big, static_cast<uint32_t>(exif_bytes.size()),
                                            static_cast<uint32_t>(gps_bytes.size()));
    tagSTREAMCB stream{};
    ASSERT_EQ(KimOpenMemoryStream(file.data(), static_cast<uint32_t>(file.size()), &stream, 0), 1);
    EXPECT_EQ(KimTiffPatchExifPointers(&stream, 0, exif_tree.get(), gps_tree.get()), kKbaOk);
    // The load goes through the same stream as the patch, so it starts again from byte 0.
    stream.seek(&stream, 0, 0);
    CExifData* read = nullptr;
    ASSERT_EQ(ExifLoadFromStream(&stream, &read), kKbaOk);
    KimCloseMemoryStream(&stream);
    // The loaded data is the caller's to free. It is examined after the stream is closed and so
    // must not depend on it.
    std::unique_ptr<CExifData> patched(read);
    EXPECT_EQ(patched->main().big_endian, big);
    ASSERT_TRUE(patched->FindExifTag(0x829A)) << "big endian " << big;
    // Number(1) is the second half of the rational, the denominator of 1/250.
    EXPECT_EQ(patched->FindExifTag(0x829A)->Number(1), 250u);
    ASSERT_TRUE(patched->main().Sub(kExifTagGPSIFD));
    // The entry was written as kExifTypeByte; a pointer to a sub-directory is a single long, so
    // the patch has to change the type as well.
    EXPECT_EQ(patched->main().Find(kExifTagExifIFD)->type, kExifTypeLong);
    EXPECT_EQ(patched->main().Sub(kExifTagGPSIFD)->entries.size(), 1u);
  }
}

TEST(ExifTiff, PatchFailsOnDamagedFiles) {
  const CExifData exif = SampleExif();
  std::vector<BYTE> exif_bytes;
  std::unique_ptr<CVirtualIFD> tree = exif.SerializeExifIFD(exif_bytes, 0);
  const auto size = static_cast<uint32_t>(exif_bytes.size());
  const std::vector<BYTE> whole = TiffWithArrays(false, size, 4);
  // A chain that comes back to its first directory, which has no sub-directory entries.
  std::vector<BYTE> looping = whole;
  // The second and third entries start at bytes 22 and 34. With other tags in them, the search
  // finds no EXIF entry in this directory and follows the next offset, which leads back to byte 8.
  ExifPut16(&looping[10 + 12], 0x0101, false);
  ExifPut16(&looping[10 + 24], 0x0102, false);
  ExifPut32(&looping[10 + 36], 8, false);
  // An array two bytes short cannot hold the tree and must be refused. A cut at byte 20 falls
  // inside the first entry, which spans bytes 10 to 21, so it is reported as a read error rather
  // than a wrong format.
  const struct {
    const char* name;
    std::vector<BYTE> bytes;
    int expected;
  } cases[] = {
      {"not a TIFF", std::vector<BYTE>(64, 'x'), kKbaWrongFormat},
      {"array too small for the tree", TiffWithArrays(false, size - 2, 4), kKbaWrongFormat},
      {"cut inside the directory", std::vector<BYTE>(whole.begin(), whole.begin() + 20), kKbaReadError},
      {"directory chain loops", looping, kKbaWrongFormat},
  };
  for (const auto& c : cases) {
    std::vector<BYTE> file = c.bytes;
    tagSTREAMCB stream{};
    ASSERT_EQ(KimOpenMemoryStream(file.data(), static_cast<uint32_t>(file.size()), &stream, 0), 1);
    // The GPS tree is null, so only the EXIF entry matters here.
    EXPECT_EQ(KimTiffPatchExifPointers(&stream, 0, tree.get(), nullptr), c.expected) << c.name;
    KimCloseMemoryStream(&stream);
  }
}

}  // namespace
