// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/kim/codec_texts.h"

#include <algorithm>
#include <array>

#include "kba/res/resource_ids.h"
#include "kba/runtime/library_frame.h"
#include "platform/win/resource.h"

namespace {

constexpr std::array<UINT, 40> kCodecTextIds = {
    IDS_COMPRESSION_COMPRESSED, IDS_COMPRESSION_NONE, IDS_COMPRESSION_INTERLACED, IDS_COMPRESSION_PCX_RLE,
    IDS_COMPRESSION_RLE8, IDS_COMPRESSION_RLE4, IDS_COMPRESSION_CCITT_HUFFMAN, IDS_COMPRESSION_CCITT_GROUP3,
    IDS_COMPRESSION_CCITT_GROUP4, IDS_COMPRESSION_OLD_JPEG, IDS_CODEC_TIFF_JPEG, IDS_COMPRESSION_NEXT,
    IDS_CODEC_OTHER_COMPRESSION, IDS_COMPRESSION_RLE, IDS_COMPRESSION_CODE_20, IDS_COMPRESSION_CODE_21,
    IDS_COMPRESSION_DEFLATE, IDS_COMPRESSION_CODE_23, IDS_CODEC_SUFFIX_OTHER_COLOURS, IDS_CODEC_SUFFIX_CMYK,
    IDS_CODEC_SUFFIX_YCBCR, IDS_CODEC_SUFFIX_CIE_LAB, IDS_CODEC_UNSUPPORTED_SAVE, IDS_CODEC_SUFFIX_INTERLACED,
    IDS_CODEC_SUFFIX_NOT_INTERLACED, IDS_CODEC_SUFFIX_TRANSPARENT, IDS_CODEC_COMPRESSED_IMAGE, IDS_CODEC_ICON,
    IDS_CODEC_JPEG, IDS_CODEC_JPEG_GREYSCALE, IDS_CODEC_JPEG_RGB, IDS_CODEC_JPEG_YCBCR, IDS_CODEC_JPEG_CMYK,
    IDS_CODEC_JPEG_YCCK, IDS_CODEC_MACPAINT, IDS_COMPRESSION_UNKNOWN, IDS_CODEC_JPEG2000, IDS_CODEC_JPEGXR,
    IDS_CODEC_STANDARD, IDS_CODEC_OTHER_FORMAT};

// Room for 49 characters and the terminator.
constexpr int kCodecTextCapacity = 50;

std::array<std::array<wchar_t, kCodecTextCapacity>, kCodecTextIds.size()> g_texts = {};

}  // namespace

void KimLoadCodecTexts() {
  HMODULE module = KbaGetResourceModule();
  for (size_t i = 0; i < kCodecTextIds.size(); ++i) {
    g_texts[i][0] = L'\0';
    LoadStringW(module, kCodecTextIds[i], g_texts[i].data(), kCodecTextCapacity);
  }
}

const wchar_t* KimGetCodecText(UINT id) {
  const auto found = std::find(kCodecTextIds.begin(), kCodecTextIds.end(), id);
  if (found == kCodecTextIds.end()) return L"";
  return g_texts[static_cast<size_t>(found - kCodecTextIds.begin())].data();
}
