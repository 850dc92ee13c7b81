// SPDX-License-Identifier: GPL-3.0-or-later
// Signatures inside JPEG and TIFF files, through the support library's module as a program
// sees it: the family binds the signing layer in the module by name. Certificates are made by
// the reference tool at test time.
#include "kba/kim_signatures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "kba/kim.h"
#include "kba/kim_codecs.h"
#include "kba/kim_formats.h"
#include "kba/kim_info.h"
#include "kba/kim_loading.h"
#include "kba/kim_prepare.h"
#include "kba/kim_pages.h"
#include "kba/kim_saving.h"
#include "kba/runtime.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using kelvo::test::ReadFileBytes;
using kelvo::test::RunProgram;
using kelvo::test::WriteFileBytes;

const char kAdobeSegment[] = "\xFF\xEE\x00\x0E" "Adobe\x00\x64\x00\x00\x00\x00\x01";

class ImageSignatures : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    pki_ = new fs::path(kelvo::test::MakeTempDir("pki"));
    const auto made = RunProgram("/bin/sh", {(kelvo::test::SourceDir() / "kba/metadata/tests/make_test_pki.sh").string(),
                                             pki_->string()});
    ASSERT_EQ(made.exit_code, 0) << made.err;
  }
  static void TearDownTestSuite() { delete pki_; }

  void SetUp() override {
    KbaInit();
    const fs::path data = std::getenv("XDG_DATA_HOME");
    fs::remove_all(data / "kelvo");
    fs::create_directories(data / "kelvo" / "certs");
    fs::create_directories(data / "kelvo" / "anchors");
    fs::copy_file(*pki_ / "signer.p12", data / "kelvo" / "certs" / "signer.p12");
    fs::copy_file(*pki_ / "ca.crl", data / "kelvo" / "certs" / "root.crl");
    fs::copy_file(*pki_ / "ca.pem", data / "kelvo" / "anchors" / "root.pem");
    buffer_ = KimDSCreateCertificateBuffer();
    ASSERT_NE(KimDSEnumCertificates(nullptr, buffer_), 0);
    certificate_ = KimDSGetCertificateByID(0, buffer_);
    ASSERT_NE(certificate_, nullptr);
    dir_ = kelvo::test::MakeTempDir();
  }
  void TearDown() override {
    KimDSFreeCertificate(certificate_);
    KimDSDeleteCertificateBuffer(buffer_);
    KbaDone();
  }

  // Saves a small image in the format; with_area asks the TIFF writer for a signature area.
  std::wstring Save(const std::string& name, int format, bool with_area, int pages = 1) {
    HIMAGE image = KIMCreateImage(64, 48, 24);
    for (int i = 1; i < pages; ++i) KimAddPage(image, KIMCreateImage(32, 32, 24), i);
    tagKbaFormatInfo settings{};
    settings.format_id = static_cast<UINT>(format);
    settings.compression = 1;
    settings.quality = 90;
    settings.flags = with_area ? 0x1000 : 0;
    const std::wstring path = Wide(name);
    EXPECT_EQ(KimSaveImageToFileW(path.c_str(), image, &settings, nullptr, nullptr, nullptr), 1);
    KIMDeleteImage(image);
    return path;
  }
  std::wstring Wide(const std::string& name) const { return kp::Utf8ToWide((dir_ / name).string()); }
  std::string Bytes(const std::string& name) const { return ReadFileBytes(dir_ / name); }

  // Checks the file's signature: 1 valid; the status comes back through `status`.
  int Check(const std::wstring& path, int32_t& status) { return KimDSIsValidSignature(path.c_str(), status, nullptr, 0); }

  static fs::path* pki_;
  fs::path dir_;
  KimCertificateBuffer* buffer_ = nullptr;
  KimCertificate* certificate_ = nullptr;
};

fs::path* ImageSignatures::pki_ = nullptr;

size_t Count(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

TEST_F(ImageSignatures, JpegBlockIsPlacedReplacedCheckedAndRemoved) {
  Save("photo.jpg", kKimFormatJPEG, false);
  // An APP14 segment of another kind comes right after the start of image.
  std::string original = Bytes("photo.jpg");
  original.insert(2, kAdobeSegment, sizeof kAdobeSegment - 1);
  WriteFileBytes(dir_ / "photo.jpg", original);
  const std::wstring path = Wide("photo.jpg");
  int32_t status = 0;
  EXPECT_EQ(Check(path, status), 0);
  EXPECT_EQ(status, -1);

  ASSERT_EQ(KimDSAddSignature(path.c_str(), certificate_), 1);
  ASSERT_EQ(KimDSAddSignature(path.c_str(), certificate_), 1);  // signing again replaces the block
  const std::string signed_file = Bytes("photo.jpg");
  const size_t block = signed_file.find(std::string("Kelvo\0\0\0", 8));
  ASSERT_NE(block, std::string::npos);
  EXPECT_EQ(Count(signed_file, std::string("Kelvo\0", 6)), 1u);
  EXPECT_EQ(signed_file.substr(2, sizeof kAdobeSegment - 1), std::string(kAdobeSegment, sizeof kAdobeSegment - 1));
  // The block ends right before the first segment below APP0 (here the quantisation table).
  const size_t length = static_cast<unsigned char>(signed_file[block - 2]) << 8 | static_cast<unsigned char>(signed_file[block - 1]);
  EXPECT_EQ(static_cast<unsigned char>(signed_file[block - 2 + length + 1]), 0xDB);
  EXPECT_EQ(Check(path, status), 1);
  EXPECT_EQ(status, 0);
  KimCertificate* signer = KimDSGetCertificate(path.c_str());
  ASSERT_NE(signer, nullptr);
  wchar_t owner[256] = {};
  KimDSGetCertificateOwner(signer, owner, 256);
  EXPECT_NE(std::wstring(owner), L"");
  KimDSFreeCertificate(signer);

  // One changed byte of the image data: the signature no longer holds.
  std::string changed = signed_file;
  changed[changed.size() - 10] ^= 0x01;
  WriteFileBytes(dir_ / "photo.jpg", changed);
  EXPECT_EQ(Check(path, status), 0);
  EXPECT_NE(status, 0);
  EXPECT_NE(status, -1);

  WriteFileBytes(dir_ / "photo.jpg", signed_file);
  ASSERT_EQ(KimDSRemoveSignature(path.c_str()), 1);
  EXPECT_EQ(Bytes("photo.jpg"), original);
}

TEST_F(ImageSignatures, TiffAreaIsFilledCheckedAndZeroed) {
  const std::wstring path = Save("scan.tif", kKimFormatTIFF, true);
  const std::string unsigned_file = Bytes("scan.tif");
  EXPECT_EQ(KimDSRemoveSignature(path.c_str()), 1);  // nothing to remove
  EXPECT_EQ(Bytes("scan.tif"), unsigned_file);
  ASSERT_EQ(KimDSAddSignature(path.c_str(), certificate_), 1);
  const std::string signed_file = Bytes("scan.tif");
  ASSERT_EQ(signed_file.size(), unsigned_file.size());
  EXPECT_NE(signed_file, unsigned_file);
  int32_t status = -2;
  EXPECT_EQ(Check(path, status), 1);
  EXPECT_EQ(status, 0);
  const auto dump = RunProgram("/usr/bin/tiffdump", {(dir_ / "scan.tif").string()});
  EXPECT_NE(dump.out.find("50776 (0xc658) BYTE ("), std::string::npos);

  std::string changed = signed_file;
  changed[changed.size() / 3] ^= 0x20;
  WriteFileBytes(dir_ / "scan.tif", changed);
  EXPECT_EQ(Check(path, status), 0);
  EXPECT_NE(status, 0);

  WriteFileBytes(dir_ / "scan.tif", signed_file);
  ASSERT_EQ(KimDSRemoveSignature(path.c_str()), 1);
  EXPECT_EQ(Bytes("scan.tif"), unsigned_file);  // the area is zero again, the field stays
}

// A TIFF without an area is saved again with one, keeping its pages and its EXIF data; one
// with a field the suite's writer would drop is refused and left alone.
TEST_F(ImageSignatures, TiffWithoutAreaIsSavedAgainOnlyWhenNothingIsLost) {
  const std::wstring path = Save("pages.tif", kKimFormatTIFF, false, 3);
  const std::string file = (dir_ / "pages.tif").string();
  ASSERT_EQ(RunProgram("/usr/bin/exiftool", {"-q", "-overwrite_original", "-DateTimeOriginal=2024:05:06 07:08:09",
                                             "-Make=Kelvo Test", file})
                .exit_code,
            0);
  const size_t directories = Count(RunProgram("/usr/bin/tiffinfo", {file}).out, "TIFF Directory at offset");
  ASSERT_EQ(KimDSAddSignature(path.c_str(), certificate_), 1);
  int32_t status = -2;
  EXPECT_EQ(Check(path, status), 1);
  const auto info = RunProgram("/usr/bin/tiffinfo", {file});
  EXPECT_EQ(Count(info.out, "TIFF Directory at offset"), directories);
  EXPECT_GE(directories, 3u);
  const auto tags = RunProgram("/usr/bin/exiftool", {"-s3", "-DateTimeOriginal", "-Make", file});
  EXPECT_EQ(tags.out, "2024:05:06 07:08:09\nKelvo Test\n");

  const std::wstring other = Save("named.tif", kKimFormatTIFF, false);
  ASSERT_EQ(RunProgram("/usr/bin/tiffset", {"-s", "269", "a document name", (dir_ / "named.tif").string()}).exit_code, 0);
  const std::string before = Bytes("named.tif");
  EXPECT_EQ(KimDSAddSignature(other.c_str(), certificate_), 0);
  EXPECT_EQ(Bytes("named.tif"), before);
}

// A file read with its metadata says whether it carries a signature (information item 92),
// also in the image that takes its metadata; after the signature's removal it says no more.
TEST_F(ImageSignatures, ALoadedFileTellsWhetherItIsSigned) {
  const auto signedItem = [](const std::wstring& path) {
    const HIMAGE image = KimLoadImageFromFileW(path.c_str(), 0, 0, KIMLOAD_METADATA | KIMLOAD_PIXELS, nullptr,
                                               nullptr, nullptr);
    EXPECT_NE(image, 0u);
    const HIMAGE taker = KIMCreateEmptyImage();
    EXPECT_EQ(KimTransferExtendedData(image, taker, 0, 0, 0, 0, 0), 1);
    InfoItemDetails details{};
    details.id = 92;
    const int loaded = KimInfoGetDataValue(image, nullptr, &details);
    EXPECT_EQ(KimInfoGetDataValue(taker, nullptr, &details), loaded) << "taken over";
    KIMDeleteImage(taker);
    KIMDeleteImage(image);
    return loaded != 0;
  };
  for (const auto& [name, format] : {std::pair{"photo.jpg", kKimFormatJPEG}, std::pair{"scan.tif", kKimFormatTIFF}}) {
    const std::wstring path = Save(name, format, true);
    EXPECT_FALSE(signedItem(path)) << name;
    ASSERT_EQ(KimDSAddSignature(path.c_str(), certificate_), 1) << name;
    EXPECT_TRUE(signedItem(path)) << name;
    ASSERT_EQ(KimDSRemoveSignature(path.c_str()), 1) << name;
    EXPECT_FALSE(signedItem(path)) << name;
  }
}

TEST_F(ImageSignatures, ExtensionsCertificateInfoAndTable) {
  for (const char* name : {"a.jpg", "a.jpeg", "a.jpe", "a.thm", "a.jps", "a.tif", "a.tiff"}) {
    EXPECT_EQ(KimDSCanBeSigned(kp::Utf8ToWide(name).c_str()), 1) << name;
  }
  EXPECT_EQ(KimDSCanBeSigned(L"a.png"), 0);
  EXPECT_EQ(KimDSAddSignature(L"/nowhere/a.png", certificate_), 0);
  EXPECT_EQ(KimDSIsSupportedByOS(), 1);

  BYTE id[21] = {1, 2, 3};
  EXPECT_EQ(KimDSSetCertificateInfo(id, 20, "issuer"), 1);
  EXPECT_EQ(KimDSSetCertificateInfo(id, 21, "other"), 0);
  BYTE read_id[20] = {};
  int length = 0;
  char name[256] = {};
  ASSERT_EQ(KimDSGetCertificateInfo(read_id, &length, name), 1);
  EXPECT_EQ(length, 20);
  EXPECT_EQ(read_id[2], 3);
  EXPECT_STREQ(name, "issuer");

  KimDSFnInterface table{};
  table.version = 2;
  EXPECT_EQ(KimDSGetFnInterface(&table), 0);
  // The record is packed: its pointers are copied out before they are compared.
  const auto unfilled = table.add_signature;
  EXPECT_EQ(unfilled, nullptr);
  table.version = 1;
  ASSERT_EQ(KimDSGetFnInterface(&table), 1);
  const auto check = table.is_valid_signature;
  const auto owner = table.get_certificate_owner;
  EXPECT_EQ(check, &KimDSIsValidSignature);
  EXPECT_EQ(owner, &KimDSGetCertificateOwner);
}

}  // namespace
