// SPDX-License-Identifier: GPL-3.0-or-later
// The pictures that PostScript-family files carry themselves: the TIFF preview of a binary
// EPS file, the hex-coded preview in the comments ("%%BeginPreview:") and the thumbnail
// comment ("%AI7_Thumbnail:"); and the creator comment.
#pragma once

#include <cstdint>
#include <string>

#include "kba/kim.h"

// The kinds of previews an EPS file can carry.
enum class EpsPreviewKind { None = 0, Tiff = 1, Metafile = 2, Interchange = 3, Thumbnail = 4 };

// The DOS EPS binary header (the first 30 bytes of a binary EPS file).
struct EpsBinaryHeader {
  uint32_t postScriptOffset = 0;
  uint32_t postScriptLength = 0;
  uint32_t metafileOffset = 0;
  uint32_t metafileLength = 0;
  uint32_t tiffOffset = 0;
  uint32_t tiffLength = 0;
};

EpsPreviewKind KdaClassifyEps(const std::string& path, EpsBinaryHeader* header);
// The file's own preview image, or 0.
HIMAGE KdaLoadEpsPreview(const std::string& path);
// The text of the creator comment after "%%Creator:" and its blanks, read from the start of
// the PostScript section of a file that carries a preview; false without one.
bool KdaEpsCreator(const std::string& path, std::string* creator);
