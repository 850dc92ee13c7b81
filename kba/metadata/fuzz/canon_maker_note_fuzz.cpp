// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the Canon maker-note reader: as a bare note (the first byte chooses
// the byte order, the next four the offset the note stood at) and as an EXIF block whose note
// the reader finds itself; every exposure item is then read from the list, with and without
// the correction of exposure values.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "kba/kim/maker_notes.h"
#include "kba/kim_settings.h"
#include "kba/metadata/canon_data_source.h"
#include "kba/metadata/canon_maker_note.h"
#include "kba/metadata/exif_data.h"
#include "kba/metadata/exif_io.h"
#include "kba/metadata/memory_stream.h"

namespace {

void ReadItems(const KimMakerNoteList* list) {
  const CCanonImageDataSource source(list);
  for (int fix : {0, 1}) {
    KimSetFixCanonExpositionValues(fix);
    for (uint32_t item : {16u, 17u, 19u, 21u, 81u, 97u, 98u, 103u, 106u}) source.Read(item);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size >= 5) {
    const bool big_endian = (data[0] & 1) != 0;
    const uint32_t note_offset = ExifGet32(data + 1, false);
    const std::unique_ptr<KimMakerNoteList> list = KimParseCanonMakerNote(data + 5, size - 5, note_offset, big_endian);
    ReadItems(list.get());
  }
  MemoryStreamScope stream(data, static_cast<uint32_t>(size));
  std::unique_ptr<CExifData> exif;
  if (ExifLoadAny(stream.stream(), exif) == 0 && exif) {
    const std::unique_ptr<KimMakerNoteList> list = KimReadMakerNotes(*exif);
    ReadItems(list.get());
  }
  return 0;
}
