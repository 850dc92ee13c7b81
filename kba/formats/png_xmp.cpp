// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/formats/png_xmp.h"

#include <vector>

#include "kba/kim/image_object.h"
#include "kba/metadata/exif_data.h"
#include "kba/metadata/xmp_packet.h"

void PngRefreshImageMetadata(HIMAGE image) { KimExifCompleteFromInfo(image); }

std::string PngImageXmpPacket(HIMAGE image) {
  std::vector<BYTE> bytes;
  {
    const KimImageLock object(image, kKimLockWrite);
    if (!object || !object->xmp_data || !object->xmp_data->Parse()) return {};
    if (!object->xmp_data->Serialize(bytes, kPngXmpLimit)) return {};
  }
  return std::string(bytes.begin(), bytes.end());
}

png_text PngXmpText(const std::string& packet) {
  png_text text{};
  // libpng copies the texts and never writes through these pointers.
  text.compression = PNG_ITXT_COMPRESSION_NONE;
  text.key = const_cast<char*>(kPngXmpKeyword);
  text.text = const_cast<char*>(packet.c_str());
  text.itxt_length = packet.size();
  text.lang = const_cast<char*>("");
  text.lang_key = const_cast<char*>("");
  return text;
}
