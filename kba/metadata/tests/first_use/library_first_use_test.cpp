// SPDX-License-Identifier: GPL-3.0-or-later
// libcrypto loads with the first certificate or signature call and Exempi with the first XMP
// packet, not at the start: a program of its own, so that nothing before the tests reads a
// certificate or a packet. Neither test touches the other's library.
#include <gtest/gtest.h>

#include <exempi/xmpconsts.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kba/kim_signing.h"
#include "kba/metadata/certificate_store.h"
#include "kba/metadata/xmp_packet.h"
#include "tests/support/started_library.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using kelvo::test::SharedObjectMapped;

// The library starts without libcrypto; listing the store loads it, and a signature made with
// the store's key verifies over its bytes and not over changed ones.
class FirstUse : public StartedLibrary {};

TEST_F(FirstUse, TheFirstCertificateCallLoadsLibcrypto) {
  const fs::path pki = kelvo::test::MakeTempDir("crypto-first-use");
  const kelvo::test::RunResult made = kelvo::test::RunProgram(
      "/bin/sh", {(kelvo::test::SourceDir() / "kba/metadata/tests/make_test_pki.sh").string(), pki.string()});
  ASSERT_EQ(made.exit_code, 0) << made.err;
  fs::remove_all(CertificateStoreFolder());
  fs::create_directories(CertificateStoreFolder());
  fs::copy_file(pki / "signer.p12", CertificateStoreFolder() / "signer.p12");
  SetCertificatePasswordPrompt(nullptr);
  EXPECT_FALSE(SharedObjectMapped(KBA_CRYPTO_FILE));

  KimCertificateBuffer* buffer = CreateCertBuff();
  ASSERT_EQ(EnumCertificates(nullptr, buffer), 1);
  KimCertificate* certificate = GetCertificateByID(0, buffer);
  DeleteCertBuff(buffer);
  ASSERT_NE(certificate, nullptr);
  EXPECT_TRUE(SharedObjectMapped(KBA_CRYPTO_FILE));

  const std::vector<BYTE> data = {'p', 'h', 'o', 't', 'o'};
  std::vector<BYTE> signature(16384);
  uint32_t length = static_cast<uint32_t>(signature.size());
  ASSERT_EQ(SignData(data.data(), 5, certificate, 0, signature.data(), &length), kKimSignOk);
  FreeCertificate(certificate);
  uint32_t status = 0xFFFFFFFF;
  VerifySignature(data.data(), 5, signature.data(), length, kKimVerifySignerOnly, &status, nullptr);
  EXPECT_EQ(status & (kKimSignatureDataChanged | kKimSignatureNoSigner), 0u);
  VerifySignature(data.data(), 4, signature.data(), length, kKimVerifySignerOnly, &status, nullptr);
  EXPECT_NE(status & kKimSignatureDataChanged, 0u);
}

// A packet's first property starts the toolkit; the namespace constants name the standard
// namespaces in what it writes.
TEST_F(FirstUse, TheFirstXmpPropertyLoadsExempi) {
  EXPECT_FALSE(SharedObjectMapped(KBA_EXEMPI_FILE));
  KimXMPData packet;
  ASSERT_TRUE(packet.SetText(NS_DC, "format", "image/jpeg"));
  ASSERT_TRUE(packet.SetInteger(NS_TIFF, "Orientation", 6));
  EXPECT_TRUE(SharedObjectMapped(KBA_EXEMPI_FILE));
  std::vector<BYTE> bytes;
  ASSERT_EQ(packet.Serialize(bytes, 65536), 1);
  const std::string text(bytes.begin(), bytes.end());
  EXPECT_NE(text.find("xmlns:dc=\"http://purl.org/dc/elements/1.1/\""), std::string::npos) << text;
  EXPECT_NE(text.find("xmlns:tiff=\"http://ns.adobe.com/tiff/1.0/\""), std::string::npos) << text;
  EXPECT_NE(text.find("image/jpeg"), std::string::npos) << text;
}

}  // namespace
