// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the installer check as a downloaded signed file. The publisher's
// certificate is the one saved beside the corpus; nothing is ever started here.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "helpers/autoupdate/signed_installer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string publisher = std::string(KELVO_AUTOUPDATE_FUZZ_DIR) + "/publisher.pem";
  std::string content;
  VerifySignedInstaller(std::string_view(reinterpret_cast<const char*>(data), size), publisher, &content);
  return 0;
}
