// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/formats/tiff_write_helpers.h"

#include <algorithm>
#include <atomic>
#include <iterator>
#include <mutex>
#include <vector>

#include "kba/formats/tiff_stream.h"

namespace {

// The extender found when ours was installed; it stays for the life of the process. A handle
// opened on another thread while ours is being installed may miss it for one directory.
std::atomic<TIFFExtendProc> g_previous_extender{nullptr};

// The private definitions without 513 and 514: libtiff's old-style JPEG codec defines those two
// itself when a directory uses it, and a definition merged before it would take their place and
// break that codec. Elsewhere they are read as anonymous fields, as before any writer opened.
const std::vector<TIFFFieldInfo>& ExtenderFields() {
  static const std::vector<TIFFFieldInfo> fields = [] {
    std::vector<TIFFFieldInfo> kept;
    std::copy_if(std::begin(kTiffPrivateFields), std::end(kTiffPrivateFields), std::back_inserter(kept),
                 [](const TIFFFieldInfo& field) {
                   return field.field_tag != kTiffTagJpgStream && field.field_tag != kTiffTagJpgByteCount;
                 });
    return kept;
  }();
  return fields;
}

}  // namespace

void KimTIFFTagExtender(TIFF* handle) {
  const std::vector<TIFFFieldInfo>& fields = ExtenderFields();
  TIFFMergeFieldInfo(handle, fields.data(), static_cast<uint32_t>(fields.size()));
  if (const TIFFExtendProc previous = g_previous_extender.load()) previous(handle);
}

TIFF* KimTIFFOpenForWriting(tagSTREAMCB* stream, const char* mode) {
  static std::once_flag installed;
  std::call_once(installed, [] { g_previous_extender = TIFFSetTagExtender(&KimTIFFTagExtender); });
  return KimTIFFStreamOpen(stream, mode);
}

void KimTIFFClose(TIFF* handle) {
  if (handle) TIFFClose(handle);
}
