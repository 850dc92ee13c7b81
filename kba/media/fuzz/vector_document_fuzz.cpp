// SPDX-License-Identifier: GPL-3.0-or-later
// Reads arbitrary bytes as a vector document (packet stream or zip package) and as a
// metafile: the header reader, the package preview reader, the major-version test and the
// preview store answer without reading outside their buffers, and what they return has the
// sizes they promise.


#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "kba/media/fuzz/fuzz_folder.h"
#include "kba/vector_documents.h"
#include "kba/vector_store.h"
#include "platform/win/global_memory.h"
#include "platform/win/text.h"

namespace {

std::string WriteInput(const char* name, const uint8_t* data, size_t size) {
  const std::string path = FuzzFolder("kelvo_vector_fuzz") + "/" + name;
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string document = WriteInput("input.kvd", data, size);
  const std::wstring wide = kp::Utf8ToWide(document);
  if (const HGLOBAL header = Kvd4xLoadHeader(wide.c_str())) {
    FuzzCheck(GlobalSize(header) >= 92 && (GlobalSize(header) - 92) % 12 == 0);
    GlobalFree(header);
  }
  if (const HGLOBAL preview = Kvd4xLoadCompressedPreviewData(document.c_str())) GlobalFree(preview);
  const int version = KvlGetKvdMajorVersion(wide.c_str());
  FuzzCheck(version == 0 || version == 4 || version == 5);
  const std::string metafile = WriteInput("input.wmf", data, size);
  if (const int handle = KVLLoadImageOffset(metafile.c_str(), 0, 0)) {
    FuzzCheck(KVLWidth(handle) >= 0 && KVLHeight(handle) >= 0);
    FuzzCheck(KVLDeleteImage(handle));
  }
  return 0;
}
