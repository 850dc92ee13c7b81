// SPDX-License-Identifier: GPL-3.0-or-later
// The container rewriter: a profile embedded into a JPEG XR file without decoding it (found
// by exiftool, pixels untouched), the keep flag, EXIF and XMP put into and taken out of a
// file, and the containers it refuses.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "kba/formats/jxr_codec.h"
#include "kba/formats/jxr_container_rewriter.h"
#include "kba/formats/tests/reader_test_support.h"
#include "kba/kim/load_context.h"
#include "kba/kim_icm.h"
#include "kba/kim_info_files.h"
#include "kba/kim_metadata.h"
#include "kba/metadata/exif_data.h"
#include "tests/support/started_library.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using kelvo::test::MakeTempDir;
using kelvo::test::ReadFileBytes;
using kelvo::test::WriteFileBytes;

// Rewrites containers in memory streams or by path, then has exiftool read the tags back and
// JxrDecApp or the reader decode the pixels. Each rewriting test builds on its own earlier output:
// what one step embeds, a later step keeps, removes or puts back, so the order of steps matters.
// SetProfile and Exiftool carry the repeated work of running a rewrite and reading one tag.
class JxrRewriter : public StartedLibrary {};

// Returns the bare value without the tag's name. A tag that is absent gives an empty string, which
// the tests use to show that a removal worked.
std::string Exiftool(const fs::path& file, const std::string& tag) {
  const auto run = kelvo::test::RunProgram(ReferenceTool("exiftool"), {"-s3", "-" + tag, file.string()});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  return run.out;
}

int32_t SetProfile(const std::string& input, std::string& output, const BYTE* profile, bool keep) {
  MemoryStream source(input);
  MemoryStream target;
  const int32_t result = KimHDPSetICCProfile(source.stream(), target.stream(), profile, keep);
  // Copied whatever the result is, so a caller can check that a refused rewrite wrote nothing.
  output = target.bytes();
  return result;
}

TEST_F(JxrRewriter, EmbedsAProfileWithoutTouchingThePixels) {
  const fs::path folder = MakeTempDir();
  RunShell(folder, "convert -size 37x21 -seed 3 plasma: -depth 8 s8.tif && "
                   "JxrEncApp -i s8.tif -o a.jxr -c 0 -q 0.8 >/dev/null && JxrDecApp -i a.jxr -o ref.tif >/dev/null");
  const std::wstring path = (folder / "a.jxr").wstring();
  int size = 0;
  // The call allocates the profile and sets size through the reference; the array form of
  // unique_ptr frees it with delete[].
  std::unique_ptr<BYTE[]> srgb(KimICMGetProfilesRGB(size));
  ASSERT_TRUE(srgb);
  // Rewrites the file in place, so ref.tif had to be decoded before this line to show the
  // untouched pixels.
  ASSERT_EQ(KimICMAddProfileToImage(path.c_str(), srgb.get(), size, 0), 1);
  EXPECT_NE(Exiftool(folder / "a.jxr", "ICC_Profile:ProfileDescription").find("sRGB"), std::string::npos);
  ReaderResult result;
  // KIMLOAD_METADATA is needed besides the decode flags for the context to report the profile's
  // state.
  ReadWith(&KimLoadJXRFromStream, ReadFileBytes(folder / "a.jxr"), result, kDecodeFlags | KIMLOAD_METADATA);
  ASSERT_EQ(result.code, kKbaOk);
  EXPECT_EQ(result.context.iccState, 3);
  ExpectPixelsLikeImageMagick(result.image(), folder / "ref.tif", 0);
  // Releases what the metadata load left in the context. The image itself is still needed for the
  // comparison at the end of the test.
  KimFreeLoadContextData(&result.context);

  // With the keep flag the embedded profile stays; without it, it is replaced or removed.
  const std::string with_srgb = ReadFileBytes(folder / "a.jxr");
  // This overwrites size, which by now has served its purpose: SetProfile passes no length, and an
  // ICC profile states its own in its first four bytes.
  std::unique_ptr<BYTE[]> adobe(KimICMGetProfileAdobeRGB(size));
  ASSERT_TRUE(adobe);
  std::string kept;
  // The Adobe profile is offered but must not win: the description read from kept.jxr is still
  // sRGB.
  ASSERT_EQ(SetProfile(with_srgb, kept, adobe.get(), true), kKbaOk);
  WriteFileBytes(folder / "kept.jxr", kept);
  EXPECT_NE(Exiftool(folder / "kept.jxr", "ICC_Profile:ProfileDescription").find("sRGB"), std::string::npos);
  std::string removed;
  // A null profile without the keep flag means removal.
  ASSERT_EQ(SetProfile(with_srgb, removed, nullptr, false), kKbaOk);
  WriteFileBytes(folder / "removed.jxr", removed);
  EXPECT_EQ(Exiftool(folder / "removed.jxr", "ICC_Profile:ProfileDescription"), "");
  RunShell(folder, "JxrDecApp -i removed.jxr -o removed.tif >/dev/null");
  // Compares the image read while the profile was embedded with a decoding after its removal, so
  // both rewrites are covered at once.
  ExpectPixelsLikeImageMagick(result.image(), folder / "removed.tif", 0);
}

TEST_F(JxrRewriter, PutsMetadataInAndTakesItOut) {
  KELVO_NEED_CORPORA();
  const fs::path folder = MakeTempDir();
  const fs::path jpeg = kelvo::test::CorporaDir() / "exiftool-images" / "Nikon.jpg";
  // KIMLOAD_METADATA makes the image carry the EXIF data that is copied from it further down;
  // without that data the rewrites would have nothing to insert.
  const KimImageRef image(KimLoadImageFromFileW(jpeg.wstring().c_str(), 0, 0, KIMLOAD_PIXELS | KIMLOAD_METADATA,
                                                nullptr, nullptr, nullptr));
  ASSERT_TRUE(image);
  ASSERT_NE(KbaExifGetDataPtr(image.Get()), nullptr);
  const std::string make = Exiftool(jpeg, "IFD0:Make");
  // An empty value would let the later comparisons pass with no metadata written, as two empty
  // strings are equal.
  ASSERT_FALSE(make.empty());

  // A file written without metadata gets the image's EXIF data through the stream copy.
  RunShell(folder, "convert -size 37x21 xc:teal -depth 8 s8.tif && JxrEncApp -i s8.tif -o plain.jxr -c 0 >/dev/null");
  MemoryStream source(ReadFileBytes(folder / "plain.jxr"));
  MemoryStream target;
  // The image serves only as the source of metadata here; the picture data comes from plain.jxr.
  ASSERT_EQ(KimStreamCopyWithInfo(source.stream(), target.stream(), image.Get(), kKimFormatJXR, nullptr, nullptr,
                                  nullptr),
            kKbaOk);
  WriteFileBytes(folder / "with.jxr", target.bytes());
  EXPECT_EQ(Exiftool(folder / "with.jxr", "IFD0:Make"), make);
  EXPECT_EQ(Exiftool(folder / "with.jxr", "ExifIFD:ExposureTime"), Exiftool(jpeg, "ExifIFD:ExposureTime"));

  // Without an image the metadata and the padding go; the image data stays.
  MemoryStream again(target.bytes());
  MemoryStream stripped;
  // The image handle 0 asks for removal instead of replacement.
  ASSERT_EQ(KimHDPReplaceMetadata(again.stream(), stripped.stream(), 0), kKbaOk);
  WriteFileBytes(folder / "stripped.jxr", stripped.bytes());
  EXPECT_EQ(Exiftool(folder / "stripped.jxr", "IFD0:Make"), "");
  // cmp compares the two decodings byte for byte, and a difference fails the shell line.
  RunShell(folder, "JxrDecApp -i plain.jxr -o a.tif >/dev/null && JxrDecApp -i stripped.jxr -o b.tif >/dev/null && "
                   "cmp a.tif b.tif");

  // The metadata flush by path takes the same way.
  ASSERT_NE(KimInfoFlushW(image.Get(), (folder / "stripped.jxr").wstring().c_str()), 0);
  EXPECT_EQ(Exiftool(folder / "stripped.jxr", "IFD0:Make"), make);
}

TEST_F(JxrRewriter, RefusesContainersItDoesNotRewrite) {
  std::string output;
  int size = 0;
  std::unique_ptr<BYTE[]> srgb(KimICMGetProfilesRGB(size));
  // The length 8 is given because the header contains zero bytes, at which a plain literal would
  // end. Big-endian order is refused outright.
  EXPECT_EQ(SetProfile(std::string("MM\x01\xBC\x00\x00\x00\x08", 8), output, srgb.get(), false), kKbaFailed);
  EXPECT_TRUE(output.empty());
  // Here the byte order, magic and version are right, but the offset of the first directory is 0,
  // so there is no image to find and the code differs.
  EXPECT_EQ(SetProfile(std::string("II\xBC\x01\x00\x00\x00\x00", 8), output, srgb.get(), false), kKbaNoImageData);
  EXPECT_TRUE(output.empty());
  // Lossless rotations and flips are not offered for these files.
  EXPECT_EQ(KimTransformHDPLossless(nullptr, nullptr, 1), kKbaUnsupported);
}

}  // namespace
