// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the signature finders of JPEG and TIFF files: no segment, entry or
// area may reach outside the file.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "kba/kim/signature_blocks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<BYTE> file(data, data + size);
  const std::vector<BYTE> signature = {1, 2, 3};
  KimJpegSignature(file);
  KimJpegWithSignature(file, nullptr);
  KimJpegWithSignature(file, &signature);
  if (const auto area = KimFindTiffSignatureArea(file)) KimTiffSignature(file, *area);
  KimTiffDirectoryTags(file);
  return 0;
}
