// SPDX-License-Identifier: GPL-3.0-or-later
// The in-process route of metafile object records. A record from a file, the clipboard or
// another process is refused wherever it names a metafile handle, since a number read from
// bytes proves nothing; a caller inside this process hands its record here instead, and the
// handle is taken only once the platform's handle table names a live metafile of the kind the
// record says.
#include <cstdint>

#include "kba/object_packers.h"
#include "kba/vector/metafile/xmf_replay.h"
#include "kba/vector/transport/record_check.h"
#include "platform/gdi/objects.h"

namespace {

bool NamesLiveMetafile(const tagORVMETAFILE_RT& record) {
  auto* handle = reinterpret_cast<HGDIOBJ>(static_cast<uintptr_t>(record.metafile));
  return GetObjectType(handle) == (record.enhanced ? OBJ_ENHMETAFILE : OBJ_METAFILE);
}

}  // namespace

HRESULT objTransportMetafile(IUnknown* receiver, void* context, uint32_t transport_flags,
                             const tagORVTRANSPORTHEADER_RT* record) {
  if (!receiver || !record) return E_INVALIDARG;
  const HRESULT checked = CheckTransportRecord(record, record->size, RecordOrigin::kThisProcess);
  if (FAILED(checked)) return checked;
  if (RecordType(record->type) != kRecordMetafile) return E_INVALIDARG;
  const auto& metafile = *reinterpret_cast<const tagORVMETAFILE_RT*>(record);
  if (metafile.enhanced > 1) return E_INVALIDARG;
  if (!NamesLiveMetafile(metafile)) return E_HANDLE;
  return metafile.enhanced ? xmfPlayEnhMetaFile(&metafile, receiver, transport_flags, context)
                           : xmfPlayWinMetaFile(&metafile, receiver, transport_flags, context);
}
