// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the stream loader as a memory stream with the pixel, metadata and
// preview requests: a hostile file must give an image or an error code, never a fault.
#include <cstddef>
#include <cstdint>
#include <string>

#include "kba/kim/tests/memory_stream.h"
#include "kba/kim_loading.h"
#include "kba/runtime/last_error.h"

namespace {

constexpr UINT kRequests[] = {0xFFFF, KIMLOAD_METADATA, KIMLOAD_PIXELS | KIMLOAD_PREVIEW};

// The per-thread error slot that the readers report into, made once for the whole run; the
// loaders need no other part of the library's start.
struct ErrorSlot {
  ErrorSlot() { KbaErrorInit(); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const ErrorSlot slot;
  for (UINT flags : kRequests) {
    kim_test::MemoryStream stream(std::string(reinterpret_cast<const char*>(data), size));
    KIMDeleteImage(KimLoadImageFromStream(&stream, 0, flags, nullptr, nullptr, nullptr));
  }
  return 0;
}
