// SPDX-License-Identifier: GPL-3.0-or-later
// Walks arbitrary bytes as a vector document's packets (bare stream or zip package) through
// the stand-in translation beside the program, asking for the packets of odd types. The walk
// answers success or a refusal without reading outside its buffers, every record it hands over
// is the packet it offered last, and a second walk over the same file sees the same packets.
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "kba/media/fuzz/fuzz_folder.h"
#include "kba/vector_documents.h"
#include "platform/com/hresult.h"
#include "platform/win/text.h"

namespace {

struct Walk {
  std::vector<uint32_t> offered;
  size_t received = 0;
};

void Filter(void* user, uint32_t type, uint32_t, int& proceed, int& want) {
  auto* walk = static_cast<Walk*>(user);
  walk->offered.push_back(type);
  want = type & 1;
  proceed = walk->offered.size() < 4096;
}

// The stand-in's record starts with the packet's type.
void Receive(void* user, tagORVTRANSPORTHEADER_RT* record, int& proceed) {
  auto* walk = static_cast<Walk*>(user);
  uint32_t type = 0;
  std::memcpy(&type, record, 4);
  FuzzCheck(!walk->offered.empty() && type == walk->offered.back());
  ++walk->received;
  proceed = 1;
}

HRESULT WalkOnce(const std::wstring& path, Walk& walk) {
  const HRESULT result = Kvd4xFastEnumPacket(path.c_str(), Filter, Receive, &walk);
  FuzzCheck(result == S_OK || result == E_FAIL || result == E_OUTOFMEMORY);
  return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The walk needs no started library, whose resources do not lie beside this program.
  static const FuzzScratchFolder folder("kelvo_packet_walk_fuzz");
  const std::string path = folder.Path() + "/input.kvd";
  {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  const std::wstring wide = kp::Utf8ToWide(path);
  Walk first, second;
  const HRESULT result = WalkOnce(wide, first);
  FuzzCheck(WalkOnce(wide, second) == result);
  FuzzCheck(first.offered == second.offered && first.received == second.received);
  return 0;
}
