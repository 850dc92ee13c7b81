// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the updater as the update server's reply.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "helpers/autoupdate/update_reply.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ParseUpdateReply(std::string_view(reinterpret_cast<const char*>(data), size), L"sent", 5, 0);
  return 0;
}
