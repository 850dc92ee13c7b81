// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes, as a server's state file, to the reader that marks a listing's
// entries as recorded and gives them their checksums.

#include <cstdint>
#include <string_view>

#include "klu/net/ftp_sync_layer.h"
#include "platform/win/text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SSyncFileList list(3);
  list.front().name = L"a.htm";
  list.back().name = L"pictures";
  list.back().folder = 1;
  list.front().time = SystemTimeFromSeconds(1798761600);
  list.front().size = 10;
  ApplyStateFile(kp::Utf8ToWide(std::string_view(reinterpret_cast<const char*>(data), size)), list);
  return 0;
}
