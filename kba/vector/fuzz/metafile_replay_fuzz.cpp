// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes as the metafile of a metafile object record: the first byte picks an
// enhanced (bit 0) or a Windows metafile, the rest is the file. A sound file replays into a
// side that counts what it gets: the replay answers S_OK or E_OUTOFMEMORY, every group it
// begins is closed, and it deletes the metafile.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "kba/vector/fuzz/counting_side.h"
#include "kba/vector/metafile/xmf_replay.h"
#include "kba/vector/tests/metafile_record.h"
#include "platform/gdi/objects.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const bool enhanced = data[0] & 1;
  const auto bytes = static_cast<UINT>(size - 1);
  HGDIOBJ metafile = enhanced ? HGDIOBJ(SetEnhMetaFileBits(bytes, data + 1)) : HGDIOBJ(SetMetaFileBitsEx(bytes, data + 1));
  if (!metafile) return 0;
  tagORVMETAFILE_RT record = MetafileRecord(metafile, enhanced);
  CountingSide side;
  const HRESULT result = enhanced ? xmfPlayEnhMetaFile(&record, &side, 0, nullptr)
                                  : xmfPlayWinMetaFile(&record, &side, 0, nullptr);
  if (result != S_OK && result != E_OUTOFMEMORY) std::abort();
  if (side.open != 0 || GetObjectType(metafile) != 0) std::abort();
  return 0;
}
