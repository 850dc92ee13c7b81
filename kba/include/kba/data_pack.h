// SPDX-License-Identifier: GPL-3.0-or-later
// Data packs: records that carry an object or a style between documents, the clipboard and
// the import/export pack. These walk every style id a record refers to, to visit or rewrite
// them and to add or drop one use of each in a document. Records arrive from packages and the
// clipboard, so a walk first checks that every count, offset and array of the record lies
// inside its size word and refuses the record (E_INVALIDARG, nothing visited) otherwise.
#pragma once

#include <cstdint>

#include "kba/export.h"
#include "kba/styles.h"

// Called for every id; the value left in *new_id (the id at first) is written back. A negative
// result ends the walk.
using KvdDataPackStyleCallback = long (*)(uint32_t id, uint32_t* new_id, void* user);

extern "C" {
KBA_API long KvdDataPackEnumStyles(tagORVTRANSPORTHEADER_RT* record, KvdDataPackStyleCallback callback, void* user);
// One AddUse (ReleaseUse) per referenced id in the document's style manager; a document that
// has none gives E_INVALIDARG.
KBA_API long KvdDataPackAddStyleRef(tagORVTRANSPORTHEADER_RT* record, IUnknown* document);
KBA_API long KvdDataPackReleaseStyleRef(tagORVTRANSPORTHEADER_RT* record, IUnknown* document);
}
