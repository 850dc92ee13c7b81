// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the camera RAW readers (LibRaw's and the X3F reader over dcraw): the
// information, the preview and the full development of each reader of the format table.
#include <cstddef>
#include <cstdint>
#include <string>

#include "kba/formats/raw_codec.h"
#include "kba/formats/tests/fuzz_load.h"

namespace {

int32_t ReadCameraRaw(tagSTREAMCB* stream, tagKimLoadContext* context, KimProgressCallback progress, void* user) {
  return KimLoadRawFromStream(stream, context, progress, user, 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const KimStreamReader readers[] = {&ReadCameraRaw, &KimLoadDNGFromStream, &KimLoadCRWFromStream,
                                     &KimLoadRAFFromStream, &KimLoadX3FFromStream};
  for (KimStreamReader reader : readers) {
    FuzzLoad(reader, bytes, KIMLOAD_FORMAT_INFO | KIMLOAD_SIZE | KIMLOAD_METADATA, 160, 160);
    FuzzLoad(reader, bytes, KIMLOAD_PREVIEW, 160, 160);
    FuzzLoad(reader, bytes, KIMLOAD_PIXELS | KIMLOAD_16BIT, 160, 160);
  }
  return 0;
}
