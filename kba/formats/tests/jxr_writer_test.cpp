// SPDX-License-Identifier: GPL-3.0-or-later
// The JPEG XR and HD Photo writers: every depth they take, with and without alpha, written
// losslessly and read back by JxrDecApp and by our readers; the preview block of large
// images; an embedded profile that exiftool finds; refused depths.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "kba/formats/codec_palette.h"
#include "kba/formats/codec_stream.h"
#include "kba/formats/jxr_codec.h"
#include "kba/formats/tests/jpeg_test_support.h"
#include "kba/formats/tests/jxr_test_support.h"
#include "kba/kim/load_context.h"
#include "tests/support/started_library.h"
#include "kba/kim_icm.h"
#include "kba/kim_formats.h"
#include "kba/kim_saving.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using kelvo::test::MakeTempDir;
using kelvo::test::ReadFileBytes;
using kelvo::test::WriteFileBytes;

class JxrWriter : public StartedLibrary {};

// An image of smooth and sharp changes, so that a lossy coding would show.
HIMAGE Pattern(int width, int height, int depth) {
  const HIMAGE image = KimCreateImageEx(width, height, depth, 1, 0);
  if (depth == 8) KimSetGreyRamp(image, 256);
  for (int y = 0; y < height; ++y) {
    BYTE* row = KIMGetBits(image) + static_cast<int64_t>(height - 1 - y) * KIMGetScanBytes(image);
    for (int x = 0; x < width; ++x) {
      const int samples = depth <= 16 ? 1 : 3;
      for (int c = 0; c < samples; ++c) {
        const int value = (x * 997 + y * 313 + c * 20000 + (x / 5 % 2) * 9000) % 65536;
        if (depth == 16 || depth == 48) {
          StoreLE16(row + (x * samples + c) * 2, static_cast<uint16_t>(value));
        } else {
          row[x * samples + c] = static_cast<BYTE>(value >> 8);
        }
      }
    }
  }
  return image;
}

std::string Save(int32_t (*writer)(tagSTREAMCB*, HIMAGE, int, bool, bool, int, KimProgressCallback, void*),
                 HIMAGE image, int quality = 100, bool grey = true, int32_t expected = kKbaOk) {
  MemoryStream stream;
  EXPECT_EQ(writer(stream.stream(), image, quality, grey, false, 3, nullptr, nullptr), expected);
  return stream.bytes();
}

// The directories of a written container: (ImageType or -1, width, height) each.
struct Directory {
  int64_t imageType;
  uint32_t width;
  uint32_t height;
};
std::vector<Directory> Directories(const std::string& file) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(file.data());
  std::vector<Directory> found;
  for (uint32_t offset = LoadLE32(bytes + 4); offset != 0 && offset + 2 < file.size() && found.size() < 8;) {
    const uint16_t count = LoadLE16(bytes + offset);
    Directory directory{-1, 0, 0};
    for (uint16_t i = 0; i < count; ++i) {
      const uint8_t* entry = bytes + offset + 2 + 12 * i;
      const uint16_t tag = LoadLE16(entry);
      if (tag == 48132) directory.imageType = LoadLE32(entry + 8);
      if (tag == 48256) directory.width = LoadLE32(entry + 8);
      if (tag == 48257) directory.height = LoadLE32(entry + 8);
    }
    found.push_back(directory);
    offset = LoadLE32(bytes + offset + 2 + 12 * count);
  }
  return found;
}

TEST_F(JxrWriter, LosslessFilesDecodeToTheImageInJxrDecAppAndOurReaders) {
  const fs::path folder = MakeTempDir();
  struct Case {
    const char* name;
    int depth;
    int alphaDepth;  // 0: none
    bool hdPhoto;
    int readDepth;   // what our reader gives with KIMLOAD_16BIT and KIMLOAD_KEEP_ALPHA
  };
  const Case cases[] = {
      {"8-bit grey", 8, 0, false, 8},           {"16-bit grey", 16, 0, false, 16},
      {"24-bit", 24, 0, false, 24},              {"24-bit with 8-bit alpha", 24, 8, false, 24},
      {"24-bit with 16-bit alpha", 24, 16, false, 24}, {"48-bit", 48, 0, false, 48},
      {"48-bit with 16-bit alpha", 48, 16, false, 48}, {"HD Photo 24-bit", 24, 8, true, 24},
      {"HD Photo 48-bit", 48, 0, true, 48},      {"HD Photo 16-bit grey", 16, 0, true, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KimImageRef image(Pattern(45, 35, c.depth));
    if (c.alphaDepth) {
      HIMAGE alpha = Pattern(45, 35, c.alphaDepth == 8 ? 8 : 16);
      ASSERT_NE(KIMSetImageTransparentEx(image.Get(), alpha), 0);
    }
    const std::string file = Save(c.hdPhoto ? &KimSaveHDPToStream : &KimSaveJXRToStream, image.Get());
    ASSERT_FALSE(file.empty());
    WriteFileBytes(folder / "out.jxr", file);
    RunShell(folder, "rm -f ref.tif && JxrDecApp -i out.jxr -o ref.tif >/dev/null");
    ExpectPixelsLikeImageMagick(image.Get(), folder / "ref.tif", 0);
    const bool coded_alpha = c.alphaDepth && !c.hdPhoto;
    if (coded_alpha) {
      // A 16-bit alpha image beside 24-bit colours is coded with 8 bits.
      const int tolerance = c.alphaDepth == 16 && c.depth == 24 ? 255 : 0;
      ExpectAlphaLikeImageMagick(image.Get(), folder / "ref.tif", tolerance);
    }

    ReaderResult result;
    ReadWith(c.hdPhoto ? &KimLoadHDPFromStream : &KimLoadJXRFromStream, file, result,
             kDecodeFlags | KIMLOAD_16BIT | KIMLOAD_KEEP_ALPHA);
    ASSERT_EQ(result.code, kKbaOk);
    ASSERT_EQ(KIMbpp(result.image()), c.readDepth);
    ExpectPixelsLikeImageMagick(result.image(), folder / "ref.tif", 0);
    EXPECT_EQ(KIMGetImageTransparentImageEx(result.image()) != 0, coded_alpha);
  }
}

TEST_F(JxrWriter, LargeImagesGetAPreviewBlock) {
  KimImageRef wide(Pattern(900, 600, 24));
  const std::string file = Save(&KimSaveJXRToStream, wide.Get(), 90);
  const std::vector<Directory> directories = Directories(file);
  ASSERT_EQ(directories.size(), 2u);
  EXPECT_EQ(directories[0].imageType, 0);
  EXPECT_EQ(directories[1].imageType, 1);
  EXPECT_EQ(directories[1].width, 160u);
  EXPECT_EQ(directories[1].height, 107u);
  EXPECT_EQ(file.substr(file.size() - 4), std::string(4, '\0'));

  // A small preview request is served from the preview block; a large one decodes the image.
  for (const auto& [wanted, width] : {std::pair{100, 160}, std::pair{200, 900}}) {
    MemoryStream stream(file);
    tagKimLoadContext context{};
    context.flags = KIMLOAD_PREVIEW | KIMLOAD_PIXELS;
    context.width = wanted;
    context.height = wanted;
    ASSERT_EQ(KimLoadJXRFromStream(stream.stream(), &context, nullptr, nullptr), kKbaOk);
    const KimImageRef preview(context.image);
    EXPECT_EQ(KIMWidth(preview.Get()), width);
  }

  KimImageRef square(Pattern(800, 800, 24));
  const std::vector<Directory> one = Directories(Save(&KimSaveHDPToStream, square.Get(), 90));
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].imageType, -1);
}

// The preview of a photo is the photo resampled into its box as ImageMagick's -resize makes
// it, within what the sharpening and the preview's coarse coding change (PSNR 28.3 dB for
// both formats); a preview of the wrong part, flipped or with its channels swapped stays far
// below.
TEST_F(JxrWriter, ThePreviewIsThePhotoResizedAsImageMagickResizesIt) {
  const fs::path folder = MakeTempDir();
  WriteFileBytes(folder / "photo.ppm", jpeg_test::PnmFile(jpeg_test::PhotoPicture(1000, 700)));
  RunShell(folder, "convert photo.ppm -resize 160x120 ref.ppm");
  const jpeg_test::RawImage reference = jpeg_test::ParsePnm(ReadFileBytes(folder / "ref.ppm"));
  ASSERT_EQ(reference.width, 160);
  ASSERT_EQ(reference.height, 112);
  const KimImageRef photo(KimLoadImageFromFileW((folder / "photo.ppm").wstring().c_str(), 0, 0, KIMLOAD_PIXELS,
                                                nullptr, nullptr, nullptr));
  ASSERT_TRUE(photo);
  for (const auto& [writer, reader] : {std::pair{&KimSaveJXRToStream, &KimLoadJXRFromStream},
                                       std::pair{&KimSaveHDPToStream, &KimLoadHDPFromStream}}) {
    const std::string file = Save(writer, photo.Get(), 90);
    ReaderResult preview;
    preview.context.width = 100;
    preview.context.height = 100;
    ReadWith(reader, file, preview, KIMLOAD_PREVIEW | KIMLOAD_PIXELS);
    ASSERT_EQ(preview.code, kKbaOk);
    ASSERT_EQ(KIMWidth(preview.image()), 160);
    ASSERT_EQ(KIMHeight(preview.image()), 112);
    const double psnr = jpeg_test::Psnr(jpeg_test::ImagePixels(preview.image()), reference);
    EXPECT_GT(psnr, 27.0);
    std::printf("preview against ImageMagick -resize: %.1f dB\n", psnr);
  }
}

TEST_F(JxrWriter, AnEmbeddedProfileReadsBackInExiftool) {
  const fs::path folder = MakeTempDir();
  KimImageRef image(Pattern(40, 30, 24));
  int size = 0;
  BYTE* profile = KimICMGetProfilesRGB(size);
  ASSERT_NE(profile, nullptr);
  ASSERT_NE(KimICMSetImageICCProfile(image.Get(), KIM_ICM_EMBEDDED, profile, size, 0), 0);
  const std::string file = Save(&KimSaveJXRToStream, image.Get(), 80);
  WriteFileBytes(folder / "out.jxr", file);
  const auto run = kelvo::test::RunProgram(ReferenceTool("exiftool"), {"-s3", "-ICC_Profile:ProfileDescription",
                                                                        (folder / "out.jxr").string()});
  EXPECT_NE(run.out.find("sRGB"), std::string::npos) << run.out << run.err;

  ReaderResult result;
  ReadWith(&KimLoadJXRFromStream, file, result, kDecodeFlags | KIMLOAD_METADATA);
  ASSERT_EQ(result.code, kKbaOk);
  EXPECT_EQ(result.context.iccState, 3);
  KimFreeLoadContextData(&result.context);
}

// The container is little-endian: the EXIF block of a big-endian JPEG file (as exiftool
// writes one) is written in the container's order, and exiftool reads its values.
TEST_F(JxrWriter, ExifFromABigEndianFileReadsBackInExiftool) {
  const fs::path folder = MakeTempDir();
  RunShell(folder, "convert -size 40x30 xc:teal e.jpg && "
                   "exiftool -q -overwrite_original -ExposureTime=1/50 -ISO=200 -Make=Cam e.jpg");
  const KimImageRef image(KimLoadImageFromFileW((folder / "e.jpg").wstring().c_str(), 0, 0,
                                                KIMLOAD_PIXELS | KIMLOAD_METADATA, nullptr, nullptr, nullptr));
  ASSERT_TRUE(image);
  for (const auto& [name, writer] : {std::pair{"out.jxr", &KimSaveJXRToStream}, std::pair{"out.wdp", &KimSaveHDPToStream}}) {
    SCOPED_TRACE(name);
    WriteFileBytes(folder / name, Save(writer, image.Get(), 80));
    const auto run = kelvo::test::RunProgram(ReferenceTool("exiftool"), {"-s3", "-n", "-ExifIFD:ExposureTime",
                                                                          "-ExifIFD:ISO", "-IFD0:Make",
                                                                          (folder / name).string()});
    EXPECT_EQ(run.out, "0.02\n200\nCam\n") << run.err;
  }
}

TEST_F(JxrWriter, TheBitmapCoreSavesBothFormatsByName) {
  const fs::path folder = MakeTempDir();
  KimImageRef image(Pattern(45, 35, 24));
  for (const auto& [name, format] : {std::pair{"out.jxr", kKimFormatJXR}, std::pair{"out.wdp", kKimFormatHDP}}) {
    SCOPED_TRACE(name);
    tagKbaFormatInfo settings{};
    settings.format_id = format;
    settings.quality = 100;
    settings.chroma_subsampling = 3;
    const fs::path file = folder / name;
    ASSERT_EQ(KimSaveImageToFileW(file.wstring().c_str(), image.Get(), &settings, 0, nullptr, nullptr), 1);
    RunShell(folder, std::string("rm -f ref.tif && JxrDecApp -i ") + name + " -o ref.tif >/dev/null");
    ExpectPixelsLikeImageMagick(image.Get(), folder / "ref.tif", 0);
    const KimImageRef loaded = OpenThroughCore(file, format, 45, 35, 24);
    ExpectPixelsLikeImageMagick(loaded.Get(), folder / "ref.tif", 0);
  }
}

TEST_F(JxrWriter, RefusesDepthsItDoesNotWrite) {
  KimImageRef palette(KimCreateImageEx(10, 10, 8, 1, 0));
  KimImageRef grey(Pattern(10, 10, 8));
  KimImageRef four(KimCreateImageEx(10, 10, 4, 1, 0));
  EXPECT_TRUE(Save(&KimSaveJXRToStream, palette.Get(), 90, true, kKbaBadArgument).empty());
  EXPECT_TRUE(Save(&KimSaveJXRToStream, grey.Get(), 90, false, kKbaBadArgument).empty());
  EXPECT_TRUE(Save(&KimSaveHDPToStream, four.Get(), 90, true, kKbaBadArgument).empty());
}

}  // namespace
