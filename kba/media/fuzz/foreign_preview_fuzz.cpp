// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the preview entry for foreign files: the first byte picks the
// file's extension (EPS, AI, CDR, CMX, XAR, older drawing, vector document), the rest is the
// file. Ghostscript stays off. A preview that comes back fits the asked size.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "kba/foreign_previews.h"
#include "kba/kim.h"
#include "kba/runtime.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

const std::string& Folder() {
  static const std::string folder = [] {
    KbaInit();
    KvlEnableGhostscriptSupport(FALSE);
    std::string made = "/tmp/kelvo_foreign_fuzz_XXXXXX";
    Check(mkdtemp(made.data()) != nullptr);
    return made;
  }();
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static constexpr const char* kExtensions[] = {".eps", ".ai", ".cdr", ".cmx", ".xar", ".kbr", ".kvd", ".kvp"};
  if (size == 0) return 0;
  const std::string path = Folder() + "/input" + kExtensions[data[0] % 8];
  {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
  }
  const HIMAGE image = KVLLoadImagePreviewOffset(path.c_str(), 0, 64, 48, 0);
  if (image) {
    Check(KIMWidth(image) > 0 && KIMWidth(image) <= 64 && KIMHeight(image) > 0 && KIMHeight(image) <= 48);
    KIMDeleteImage(image);
  }
  return 0;
}
