// SPDX-License-Identifier: GPL-3.0-or-later
// Every library that loads on first use, made missing before anything loads it (the loader is
// pointed at a file name that does not exist): each caller gives its usual "not present"
// answer and nothing crashes; what needs no such library still works. The files are made by
// the real tools; the ordinary tests of each reader decode the same kinds of files.
#include <gtest/gtest.h>
#include <exempi/xmpconsts.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kba/catalog/catalogue_database.h"
#include "kba/catalog/fts_tokenizer.h"
#include "kba/custom_info_file.h"
#include "kba/catalog/tokenizers.h"
#include "kba/formats/dicom_codec.h"
#include "kba/formats/jpeg12_decoder.h"
#include "kba/formats/jpeg12_module.h"
#include "kba/formats/jpeg2000_codec.h"
#include "kba/formats/jxr_codec.h"
#include "kba/formats/png_codec.h"
#include "kba/formats/raw_codec.h"
#include "kba/formats/raw_module.h"
#include "kba/formats/tiff_codec.h"
#include "kba/formats/tiff_writer.h"
#include "kba/imageops/kim/blend_kernels.h"
#include "kba/kim/icm/builtin_profiles.h"
#include "kba/kim_drawing.h"
#include "kba/kim_raw.h"
#include "kba/kim_signing.h"
#include "kba/formats/tests/reader_test_support.h"
#include "kba/media/media_files.h"
#include "kba/runtime/tests/platform_profiles.h"
#include "kba/runtime/tests/preview_package.h"
#include "kba/vector_documents.h"
#include "kba/metadata/certificate_store.h"
#include "kba/metadata/xmp_packet.h"
#include "platform/ipp/ippi_fft.h"
#include "platform/media/convert.h"
#include "platform/media/decoder.h"
#include "platform/media/sound_server.h"
#include "platform/shell/file_info.h"
#include "platform/win/char_class.h"
#include "platform/win/files.h"
#include "platform/win/library_functions.h"
#include "platform/win/locale.h"
#include "platform/win/text.h"
#include "tests/support/started_library.h"
#include "tests/support/text_canvas.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using kelvo::test::MakeTempDir;
using kelvo::test::ReadFileBytes;
using kelvo::test::SharedObjectMapped;

// Before the first test, and so before any first use in this program.
class MissingLibraries : public ::testing::Environment {
 public:
  void SetUp() override {
    for (const wchar_t* file : {L"" KBA_OPENJPEG_FILE, L"" KBA_CHARLS_FILE, L"" KBA_JXR_FILE, L"" KBA_OPENGL_FILE,
                                L"" KBA_JPEG12_MODULE, L"" KBA_TEST_AVUTIL_FILE, L"" KBA_TEST_PULSE_FILE,
                                L"" KBA_TEST_HWY_FILE, L"" KBA_TEST_GIO_FILE, L"" KBA_TEST_FFTW_FILE,
                                L"" KBA_STEMMER_FILE, L"" KBA_CRYPTO_FILE,
                                L"" KBA_EXEMPI_FILE, L"" KBA_RAW_MODULE, L"" KBA_TIFF_FILE,
                                L"" KBA_DEFLATE_FILE, L"" KBA_ICU_UC_FILE, L"" KBA_EXPAT_FILE,
                                L"" KBA_MINIZIP_FILE, L"" KBA_PNG_FILE, L"" KP_LCMS_FILE}) {
      kp::ReplaceLibraryFileForTests(file, L"libkelvo-absent-library.so");
    }
  }
};
::testing::Environment* const kMissing = ::testing::AddGlobalTestEnvironment(new MissingLibraries);

class MissingLibrary : public StartedLibrary {
 protected:
  const fs::path folder_ = MakeTempDir("missing-libraries");
};

struct ReaderCase {
  const char* name;
  const char* make;  // shell line in the test folder that makes `file` from src.ppm
  const char* file;
  KimStreamReader reader;
  int32_t size_code;    // the answer to a size question, which needs no codec library
  int32_t pixels_code;  // the answer to a decode
};

TEST_F(MissingLibrary, ReadersAnswerNotPresentForPixelsAndStillTellTheSizeWhereTheyCan) {
  RunShell(folder_, "convert -size 40x30 -seed 3 plasma: -depth 8 src.ppm && convert src.ppm BMP3:src.bmp");
  const ReaderCase cases[] = {
      {"JPEG 2000", "opj_compress -i src.ppm -o a.jp2 -n 3", "a.jp2", &KimLoadJPEG2000FromStream, kKbaOk, kKbaUnsupported},
      {"JPEG XR", "JxrEncApp -i src.bmp -o a.jxr", "a.jxr", &KimLoadJXRFromStream, kKbaOk, kKbaFailed},
      // The size of a JPEG-LS fragment comes from its own header, which CharLS reads.
      {"DICOM JPEG-LS", "img2dcm -i BMP src.bmp n.dcm && dcmcjpls n.dcm a.dcm", "a.dcm", &KimLoadDICOMFromStream,
       kKbaNoImageData, kKbaNoImageData},
      {"DICOM lossless JPEG", "img2dcm -i BMP src.bmp n.dcm && dcmcjpeg +e1 n.dcm b.dcm", "b.dcm",
       &KimLoadDICOMFromStream, kKbaOk, kKbaFailed},
  };
  for (const ReaderCase& c : cases) {
    SCOPED_TRACE(c.name);
    RunShell(folder_, c.make);
    const std::string bytes = ReadFileBytes(folder_ / c.file);
    ReaderResult size;
    ReadWith(c.reader, bytes, size, KIMLOAD_FORMAT_INFO | KIMLOAD_SIZE);
    EXPECT_EQ(size.code, c.size_code);
    if (c.size_code == kKbaOk) {
      EXPECT_EQ(size.context.width, 40);
    }
    ReaderResult pixels;
    ReadWith(c.reader, bytes, pixels);
    EXPECT_EQ(pixels.code, c.pixels_code);
    EXPECT_EQ(pixels.image(), 0u);
  }
  // The 12-bit decoder itself, on a stream the DICOM reader would hand it.
  RunShell(folder_, "convert src.ppm -colorspace gray src.pgm && cjpeg -grayscale src.pgm > base.jpg");
  const std::string jpeg = ReadFileBytes(folder_ / "base.jpg");
  EXPECT_EQ(KimDecodeJpeg12(reinterpret_cast<const uint8_t*>(jpeg.data()), jpeg.size(), true), 0u);
  for (const char* file : {KBA_OPENJPEG_FILE, KBA_CHARLS_FILE, KBA_JXR_FILE, KBA_JPEG12_MODULE}) {
    EXPECT_FALSE(SharedObjectMapped(file)) << file;
  }
}

TEST_F(MissingLibrary, VideoFramesAndSoundFilesDoNotOpen) {
  RunShell(folder_, "ffmpeg -v error -f lavfi -i testsrc=size=64x48:rate=10:duration=1 -pix_fmt yuv420p v.mp4 && "
                    "ffmpeg -v error -f lavfi -i sine=frequency=440:duration=0.5 -ac 1 s.wav");
  EXPECT_EQ(KdaLoadVideoFrameW((folder_ / "v.mp4").wstring().c_str(), 32, 24), 0u);
  EXPECT_EQ(KdaOpenMediaFileW((folder_ / "v.mp4").wstring().c_str(), 6), nullptr);
  kp::media::Decoder decoder;
  EXPECT_EQ(decoder.Open((folder_ / "s.wav").string()), kp::media::Status::kCannotOpen);
  const std::vector<uint8_t> samples(400, 0x80);
  std::vector<uint8_t> converted;
  EXPECT_EQ(kp::media::ConvertPcm({1, 8000, 8}, samples.data(), samples.size(), {2, 44100, 16}, &converted),
            kp::media::Status::kBadArgument);
  EXPECT_TRUE(converted.empty());
  EXPECT_FALSE(SharedObjectMapped(KBA_TEST_AVUTIL_FILE));
}

TEST_F(MissingLibrary, NoSoundServerAnswersWithoutTheClientLibrary) {
  kp::media::Status status = kp::media::Status::kOk;
  EXPECT_EQ(kp::media::ConnectSoundServer("kelvo-test", &status), nullptr);
  EXPECT_EQ(status, kp::media::Status::kNoServer);
  EXPECT_FALSE(SharedObjectMapped(KBA_TEST_PULSE_FILE));
}

// The kernels compiled with Highway choose their vector unit without its library, which is never
// mapped, and give the scalar reference's bytes.
TEST_F(MissingLibrary, VectorKernelsRunWithoutHighwaysLibrary) {
  constexpr int kWidth = 37;
  std::vector<uint8_t> source(3 * kWidth), alpha(kWidth), backdrop(3 * kWidth);
  for (int i = 0; i < 3 * kWidth; ++i) {
    source[i] = static_cast<uint8_t>(i * 7);
    backdrop[i] = static_cast<uint8_t>(255 - i * 5);
  }
  for (int i = 0; i < kWidth; ++i) alpha[i] = static_cast<uint8_t>(i * 13);
  for (const int mode : {0, 12, kKimLastSeparableMode}) {
    std::vector<uint8_t> ours(3 * kWidth), reference(3 * kWidth);
    KimBlendRow8(mode, source.data(), alpha.data(), backdrop.data(), ours.data(), kWidth);
    KimBlendRow8Scalar(mode, source.data(), alpha.data(), backdrop.data(), reference.data(), 0, kWidth);
    EXPECT_EQ(ours, reference) << "mode " << mode;
  }
  EXPECT_FALSE(SharedObjectMapped(KBA_TEST_HWY_FILE));
}

// A file's type has no name without GIO; the rest of the answer stands.
TEST_F(MissingLibrary, FileTypesHaveNoNameWithoutGio) {
  SHFILEINFOW info{};
  EXPECT_EQ(SHGetFileInfoW(L"/photos/a.jpg", FILE_ATTRIBUTE_NORMAL, &info, sizeof(info),
                           SHGFI_USEFILEATTRIBUTES | SHGFI_DISPLAYNAME | SHGFI_TYPENAME),
            1u);
  EXPECT_STREQ(info.szDisplayName, L"a.jpg");
  EXPECT_STREQ(info.szTypeName, L"");
  EXPECT_FALSE(SharedObjectMapped(KBA_TEST_GIO_FILE));
}

// Without FFTW a transform's set-up still stands and its transforms answer the allocation
// failure, as when no plan could be made; they write nothing.
TEST_F(MissingLibrary, FourierTransformsFailWithoutFftw) {
  IppiFFTSpec_R_32f* plan = nullptr;
  ASSERT_EQ(ippiFFTInitAlloc_R_32f(&plan, 3, 1, IPP_FFT_DIV_INV_BY_N, ippAlgHintAccurate), ippStsNoErr);
  const std::vector<float> samples(16, 1.0f);
  std::vector<float> packed(16, -7.0f);
  EXPECT_EQ(ippiFFTFwd_RToPack_32f_C1R(samples.data(), 32, packed.data(), 32, plan, nullptr), ippStsMemAllocErr);
  EXPECT_EQ(ippiFFTInv_PackToR_32f_C1R(samples.data(), 32, packed.data(), 32, plan, nullptr), ippStsMemAllocErr);
  EXPECT_EQ(packed, std::vector<float>(16, -7.0f));
  ippiFFTFree_R_32f(plan);
  EXPECT_FALSE(SharedObjectMapped(KBA_TEST_FFTW_FILE));
}

// Without the Snowball stemmers a tokenizer that stems by their languages cannot be made, so
// its full-text table does not open; the tokenizers that need no stemmer still tokenize.
TEST_F(MissingLibrary, SnowballTokenizersCannotBeMadeWithoutTheStemmers) {
  const std::wstring folder = folder_.wstring() + L"/";
  for (const TokenizerRow& row : RegisteredTokenizers()) {
    SCOPED_TRACE(row.name);
    sqlite3_tokenizer* tokenizer = nullptr;
    const bool stems = row.stemming == TokenizerStemming::kSnowball;
    EXPECT_EQ(FtsCreate(row, folder, &tokenizer), stems ? SQLITE_ERROR : SQLITE_OK);
    EXPECT_EQ(tokenizer == nullptr, stems);
    if (tokenizer) FtsDestroy(tokenizer);
  }
  EXPECT_FALSE(SharedObjectMapped(KBA_STEMMER_FILE));
}

// Without libcrypto the personal store lists none of its key files and a signature made by the
// reference tool reads as unreadable: it is never taken as valid.
TEST_F(MissingLibrary, CertificatesAndSignaturesAreUnreadableWithoutLibcrypto) {
  RunShell(folder_, "sh " + (kelvo::test::SourceDir() / "kba/metadata/tests/make_test_pki.sh").string() +
                        " . && printf photo > data && openssl cms -sign -binary -md sha1 -signer signer.pem"
                        " -inkey signer.key -in data -outform DER -out signature");
  fs::remove_all(CertificateStoreFolder());
  fs::create_directories(CertificateStoreFolder());
  fs::copy_file(folder_ / "signer.p12", CertificateStoreFolder() / "signer.p12");
  SetCertificatePasswordPrompt(nullptr);
  KimCertificateBuffer* buffer = CreateCertBuff();
  EXPECT_EQ(EnumCertificates(nullptr, buffer), 1);
  EXPECT_EQ(GetCertificateByID(0, buffer), nullptr);
  DeleteCertBuff(buffer);

  const std::string signature = ReadFileBytes(folder_ / "signature");
  const auto* bytes = reinterpret_cast<const BYTE*>(signature.data());
  const auto length = static_cast<uint32_t>(signature.size());
  uint32_t status = 0;
  KimCertificate* signer = nullptr;
  EXPECT_EQ(VerifySignature(reinterpret_cast<const BYTE*>("photo"), 5, bytes, length, 0, &status, &signer), 0);
  EXPECT_EQ(status, kKimSignatureDataChanged | kKimSignatureNoSigner);
  EXPECT_EQ(signer, nullptr);
  EXPECT_EQ(GetSignerCertificate(bytes, length), nullptr);
  EXPECT_FALSE(SharedObjectMapped(KBA_CRYPTO_FILE));
}

// Without Exempi the toolkit does not start: a packet read from a file answers no property and
// takes no change, but its bytes are kept and written back as they were.
TEST_F(MissingLibrary, XmpPacketsKeepTheirBytesWithoutExempi) {
  const std::string text =
      "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
      "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\" dc:format=\"image/jpeg\"/>"
      "</rdf:RDF></x:xmpmeta>";
  const std::vector<BYTE> read(text.begin(), text.end());
  const auto packet = KimXMPData::Create(read.data(), static_cast<int32_t>(read.size()));
  ASSERT_TRUE(packet);
  std::string value;
  EXPECT_FALSE(packet->GetText(NS_DC, "format", value));
  EXPECT_FALSE(packet->SetText(NS_DC, "format", "image/png"));
  std::vector<BYTE> written;
  EXPECT_EQ(packet->Serialize(written, 65536), 1);
  EXPECT_EQ(written, read);
  EXPECT_FALSE(KXMPInit());
  EXPECT_FALSE(SharedObjectMapped(KBA_EXEMPI_FILE));
}

// Without LibRaw's module a RAW file reads as one that LibRaw cannot read: the DNG reader
// takes it for another format, the development interface opens nothing and converts nothing,
// and only the TIFF structure still names it a DNG.
TEST_F(MissingLibrary, RawFilesDoNotOpenWithoutLibRaw) {
  KimSetOperatingMode(1);
  const fs::path dng = folder_ / "gradients.dng";
  const auto made = kelvo::test::RunProgram(std::string(KELVO_TEST_DIR) + "/kba_dng_maker", {dng.string()});
  ASSERT_EQ(made.exit_code, 0) << made.err;
  const std::string bytes = ReadFileBytes(dng);
  for (const uint32_t flags : {KIMLOAD_FORMAT_INFO | KIMLOAD_SIZE, KIMLOAD_PIXELS}) {
    ReaderResult result;
    ReadWith(&KimLoadDNGFromStream, bytes, result, flags);
    EXPECT_EQ(result.code, kKbaWrongFormat) << flags;
    EXPECT_EQ(result.image(), 0u);
  }
  tagKimFileRecord record{};
  EXPECT_EQ(KimGetDNGFileInfoW(&record, dng.wstring().c_str(), 0), KIM_OLD_WRONG_FORMAT);
  EXPECT_EQ(KimRecognizeRawInTiff(dng.wstring().c_str()), kKimFormatDNG);
  EXPECT_EQ(KimDNGSDKBeginDecode(dng.wstring().c_str()), nullptr);
  EXPECT_FALSE(KimConvertRawToDNG(dng.wstring().c_str(), (folder_ / "copy.dng").wstring().c_str(), 0, 0, 0));
  EXPECT_FALSE(fs::exists(folder_ / "copy.dng"));
  EXPECT_FALSE(SharedObjectMapped(KBA_RAW_MODULE));
  KimSetOperatingMode(0);
}

// Without libtiff a TIFF file still tells its size, which the reader takes from the file's
// directory itself, but its pixels read as those of a file libtiff cannot open, and no TIFF
// file is written (the stream is left empty).
TEST_F(MissingLibrary, TiffPixelsAreNeitherReadNorWrittenWithoutLibtiff) {
  RunShell(folder_, "convert -size 40x30 xc:'rgb(10,200,30)' -compress lzw a.tif");
  const std::string bytes = ReadFileBytes(folder_ / "a.tif");
  ReaderResult size;
  ReadWith(&KimLoadTIFFFromStream, bytes, size, KIMLOAD_FORMAT_INFO | KIMLOAD_SIZE);
  EXPECT_EQ(size.code, kKbaOk);
  EXPECT_EQ(size.context.width, 40);
  ReaderResult pixels;
  ReadWith(&KimLoadTIFFFromStream, bytes, pixels);
  EXPECT_EQ(pixels.code, kKbaWrongFormat);
  EXPECT_EQ(pixels.image(), 0u);
  KimImageRef image(KimCreateImageEx(40, 30, 24, 0, 1));
  HIMAGE pages[] = {image.Get()};
  MemoryStream written;
  EXPECT_EQ(KimSaveTIFFToStream(written.stream(), pages, 1, 1, 80, kTiffWriteRgb, 0, nullptr, nullptr), kKbaCannotOpen);
  EXPECT_TRUE(written.bytes().empty());
  EXPECT_FALSE(SharedObjectMapped(KBA_TIFF_FILE));
}

// Without libdeflate zlib unpacks every stream: the answers stay zlib's own.
TEST_F(MissingLibrary, ZlibStreamsUnpackWithoutLibdeflate) {
  std::vector<BYTE> text(5000);
  for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<BYTE>("vector "[i % 7]);
  std::vector<BYTE> packed(6000), back(text.size());
  ULONG packed_size = static_cast<ULONG>(packed.size());
  ASSERT_EQ(KIMcompress(packed.data(), &packed_size, text.data(), static_cast<ULONG>(text.size())), 0);
  ULONG size = static_cast<ULONG>(back.size());
  EXPECT_EQ(KIMdecompress(back.data(), &size, packed.data(), packed_size), 0);
  EXPECT_EQ(size, text.size());
  EXPECT_EQ(back, text);
  size = 10;
  EXPECT_EQ(KIMdecompress(back.data(), &size, packed.data(), packed_size), -5) << "too little room";
  EXPECT_EQ(size, 10u);
  EXPECT_FALSE(SharedObjectMapped(KBA_DEFLATE_FILE));
}

// Without ICU's common library ASCII keeps its answers; other characters map to themselves and
// are no letters, no locale is known, and a catalogue's collation LCID is 0.
TEST_F(MissingLibrary, TextBeyondAsciiAndLocalesHaveNoAnswersWithoutIcu) {
  EXPECT_EQ(kp::ToUpperSimple(L"photo \u00e9t\u00e9"), L"PHOTO \u00e9T\u00e9");
  EXPECT_TRUE(kp::EqualsNoCase(L"Photo", L"PHOTO"));
  EXPECT_FALSE(kp::EqualsNoCase(L"\u00e9t\u00e9", L"\u00c9T\u00c9"));
  EXPECT_TRUE(IsCharAlphaNumericW(L'q'));
  EXPECT_FALSE(IsCharAlphaNumericW(L'\u00e9'));
  EXPECT_EQ(LocaleNameToLCID(L"de-DE", 0), 0u);
  wchar_t text[32] = {};
  EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IDEFAULTANSICODEPAGE, text, 32), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(KluIndexVersionText("v"), "IndexVersion:21;CollationLCID:0;v");
  EXPECT_FALSE(SharedObjectMapped(KBA_ICU_UC_FILE));
}

// Without ICU's bidirectional runs a Hebrew word is one run in the paragraph's direction: its
// first letter stands at the left, where it stands drawn alone.
TEST_F(MissingLibrary, RightToLeftTextIsOneRunWithoutIcu) {
  constexpr int kWidth = 100, kHeight = 30;
  kelvo::test::Canvas alef(kWidth, kHeight), word(kWidth, kHeight);
  TextOutW(alef.dc(), 10, 5, L"\u05D0", 1);
  TextOutW(word.dc(), 10, 5, L"\u05D0\u05D1", 2);
  SIZE size{};
  GetTextExtentPoint32W(alef.dc(), L"\u05D0", 1, &size);
  ASSERT_GT(size.cx, 4);
  const std::vector<uint32_t> one = alef.Pixels(), both = word.Pixels();
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 10; x < 10 + size.cx - 2; ++x) ASSERT_EQ(both[y * kWidth + x], one[y * kWidth + x]) << x << "," << y;
  }
}

// Without expat a custom information file reads as one that does not parse: it opens, with no rows.
TEST_F(MissingLibrary, CustomInfoFilesHaveNoRowsWithoutExpat) {
  const fs::path file = folder_ / "custominfo.xml";
  const std::vector<KimCustomInfoRow> written = {{L"Place", L"text", L"", L"", L"", L"", L""}};
  ASSERT_TRUE(KimWriteCustomInfoFile(file.wstring().c_str(), written));
  std::vector<KimCustomInfoRow> rows = written;
  EXPECT_TRUE(KimReadCustomInfoFile(file.wstring().c_str(), rows));
  EXPECT_TRUE(rows.empty());
  EXPECT_FALSE(SharedObjectMapped(KBA_EXPAT_FILE));
}

// Without minizip no package opens: a vector document package has no preview.
TEST_F(MissingLibrary, PackagesDoNotOpenWithoutMinizip) {
  const fs::path package = PreviewPackage(folder_, std::string(40, 'p'));
  EXPECT_EQ(Kvd4xLoadCompressedPreviewData(package.c_str()), nullptr);
  EXPECT_FALSE(SharedObjectMapped(KBA_MINIZIP_FILE));
}

// Without libpng a PNG file reads as one libpng cannot take, its size too, and no PNG file is
// written (the stream is left empty).
TEST_F(MissingLibrary, PngFilesAreNeitherReadNorWrittenWithoutLibpng) {
  RunShell(folder_, "convert -size 40x30 xc:'rgb(10,200,30)' a.png");
  const std::string bytes = ReadFileBytes(folder_ / "a.png");
  for (const uint32_t flags : {KIMLOAD_FORMAT_INFO | KIMLOAD_SIZE, kDecodeFlags}) {
    ReaderResult read;
    ReadWith(&KimLoadPNGFromStream, bytes, read, flags);
    EXPECT_EQ(read.code, kKbaWrongFormat);
    EXPECT_EQ(read.image(), 0u);
  }
  KimImageRef image(KimCreateImageEx(40, 30, 24, 0, 1));
  MemoryStream written;
  EXPECT_EQ(KimSavePNGToStream(written.stream(), image.Get(), 0, 1, 0, nullptr, nullptr), kKbaCannotOpen);
  EXPECT_TRUE(written.bytes().empty());
  EXPECT_FALSE(SharedObjectMapped(KBA_PNG_FILE));
}

// Without Little CMS no profile is made: the built-in sRGB profile has no bytes, and the
// platform makes none from a logical colour space.
TEST_F(MissingLibrary, NoProfileIsMadeWithoutLittleCms) {
  int size = -1;
  EXPECT_EQ(KimICMGetBuiltInSRGBProfileData(size), nullptr);
  EXPECT_EQ(size, 0);
  EXPECT_FALSE(PlatformMakesSrgbProfile());
  EXPECT_FALSE(SharedObjectMapped(KP_LCMS_FILE));
}

}  // namespace
