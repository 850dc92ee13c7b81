// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes, line by line, to the FTP listing parser and to the readers of control
// replies (the PASV port, the reply class, the line that closes a reply): none may read outside
// the line, and a parsed name lies inside it.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "klu/net/ftp_list_line.h"
#include "klu/net/ftp_replies.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (size_t start = 0; start <= text.size();) {
    const size_t end = std::min(text.find('\n', start), text.size());
    const std::string_view line = text.substr(start, end - start);
    FtpListLine parsed;
    if (ParseListLine(line.data(), line.size(), parsed, 1798761600) &&
        (parsed.nameStart > line.size() || parsed.nameLength > line.size() - parsed.nameStart)) {
      std::abort();
    }
    int port = 0;
    if (ParsePassivePort(line, port) && (port <= 0 || port > 65535)) std::abort();
    ReplyClassOf(line);
    ClosesReply(line, line.substr(0, 3));
    start = end + 1;
  }
  return 0;
}
