// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the preview entry for foreign files: the first byte picks the
// file's extension (EPS, AI, CDR, CMX, XAR, older drawing, vector document), the rest is the
// file. Ghostscript stays off. A preview that comes back fits the asked size.


#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "kba/foreign_previews.h"
#include "kba/kim.h"
#include "kba/media/fuzz/fuzz_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static constexpr const char* kExtensions[] = {".eps", ".ai", ".cdr", ".cmx", ".xar", ".kbr", ".kvd", ".kvp"};
  if (size == 0) return 0;
  KvlEnableGhostscriptSupport(FALSE);
  const std::string path = FuzzFolder("kelvo_foreign_fuzz") + "/input" + kExtensions[data[0] % 8];
  {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
  }
  const HIMAGE image = KVLLoadImagePreviewOffset(path.c_str(), 0, 64, 48, 0);
  if (image) {
    FuzzCheck(KIMWidth(image) > 0 && KIMWidth(image) <= 64 && KIMHeight(image) > 0 && KIMHeight(image) <= 48);
    KIMDeleteImage(image);
  }
  return 0;
}
