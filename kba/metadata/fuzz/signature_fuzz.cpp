// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the signature checks as a signature: verification over fixed data
// and taking the signer's certificate out of it.
#include <cstddef>
#include <cstdint>

#include "kba/kim_signing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const BYTE kSigned[] = "signed bytes";
  uint32_t status = 0;
  KimCertificate* signer = nullptr;
  VerifySignature(kSigned, sizeof kSigned, data, static_cast<uint32_t>(size), 0, &status, &signer);
  FreeCertificate(signer);
  KimCertificate* carried = GetSignerCertificate(data, static_cast<uint32_t>(size));
  wchar_t owner[64];
  GetCertificateOwner(carried, owner, 64);
  FreeCertificate(carried);
  return 0;
}
