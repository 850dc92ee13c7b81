// SPDX-License-Identifier: GPL-3.0-or-later
// The suite's side of the signature benchmark as one whole process, linked to the support
// library as the application is (its signing layer is bound through the library's module):
// "signature_tool sign <file>..." signs each file with the first certificate of the personal
// store; "signature_tool verify <file>..." verifies each file as the signature check does (the
// signer's certificate and its revocation) and fails unless every signature is valid.
#include <cstdio>
#include <cstring>

#include "kba/kim_signatures.h"
#include "kba/kim_signing.h"
#include "kba/runtime.h"
#include "platform/win/text.h"

namespace {

int Sign(int argc, char** argv) {
  KimCertificateBuffer* buffer = KimDSCreateCertificateBuffer();
  KimCertificate* signer = KimDSEnumCertificates(nullptr, buffer) ? KimDSGetCertificateByID(0, buffer) : nullptr;
  int failed = signer ? 0 : argc;
  for (int i = 2; signer && i < argc; ++i) failed += KimDSAddSignature(kp::Utf8ToWide(argv[i]).c_str(), signer) != 1;
  KimDSFreeCertificate(signer);
  KimDSDeleteCertificateBuffer(buffer);
  return failed;
}

int Verify(int argc, char** argv) {
  int failed = 0;
  for (int i = 2; i < argc; ++i) {
    int32_t status = -1;
    const bool valid = KimDSIsValidSignature(kp::Utf8ToWide(argv[i]).c_str(), status, nullptr, kKimVerifySignerOnly);
    failed += !valid || status != 0;
  }
  return failed;
}

}  // namespace

int main(int argc, char** argv) {
  const bool sign = argc >= 2 && std::strcmp(argv[1], "sign") == 0;
  const bool verify = argc >= 2 && std::strcmp(argv[1], "verify") == 0;
  if (!sign && !verify) {
    std::fprintf(stderr, "usage: signature_tool sign|verify <file>...\n");
    return 2;
  }
  KbaInit();
  const int failed = sign ? Sign(argc, argv) : Verify(argc, argv);
  KbaDone();
  if (failed) std::fprintf(stderr, "signature_tool: %d files failed\n", failed);
  return failed ? 1 : 0;
}
