// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the personal store's PKCS #12 reader as a file (the prompt answers
// one password), then takes every text the certificate list shows from what was read.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "kba/metadata/certificate.h"
#include "kba/metadata/certificate_store.h"

namespace {

const std::filesystem::path& InputFile() {
  static const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("kelvo-pkcs12-fuzz-" + std::to_string(getpid()) + ".p12");
  return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool prompt_set = [] {
    SetCertificatePasswordPrompt([](const std::wstring&, std::string& password) {
      password = "s3cret";
      return true;
    });
    return true;
  }();
  (void)prompt_set;
  {
    std::ofstream out(InputFile(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  if (const auto handle = ReadPkcs12File(InputFile())) {
    X509* certificate = handle->certificate.get();
    CertificateThumbprint(certificate);
    NameText(X509_get_issuer_name(certificate));
    DisplayNameText(X509_get_issuer_name(certificate));
    SerialText(certificate);
    OwnerText(certificate);
    ValidToText(certificate);
  }
  std::error_code ignored;
  std::filesystem::remove(InputFile(), ignored);
  return 0;
}
