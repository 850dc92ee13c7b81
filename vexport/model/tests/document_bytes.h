// SPDX-License-Identifier: GPL-3.0-or-later
// A document's saved bytes, and its last undo step applied, for tests that check an edit
// undone to the same document.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "vexport/model/document.h"
#include "vexport/model/node_helpers.h"
#include "vexport/model/server.h"
#include "vexport/model/storage_helpers.h"
#include "vexport/model/tests/mem_stream.h"
#include "vexport/model/undo.h"

namespace vexport::test {

inline std::vector<uint8_t> DocumentBytes(CKWDoc* document) {
  MemStream s;
  EXPECT_EQ(StreamSaveDocument(s.stream, document, 0), 0);
  std::vector<uint8_t> bytes(static_cast<size_t>(s.stream->GetPos()));
  s.stream->Rewind();
  s.stream->Read(bytes.data(), static_cast<uint32_t>(bytes.size()));
  return bytes;
}

// Applies the records of the last undo step, the newest first.
inline void UndoLastStep(CKWDoc* document) {
  CStdServer* list = document->UndoList();
  while (CNode* last = list->OwnLast()) {
    auto* record = static_cast<CUndoBase*>(last->Object());
    record->AddRef();
    srvDeleteNode(last);
    int32_t changed = 0;
    record->Apply(nullptr, &changed);
    const bool begin = record->StepBegin();
    record->Release();
    if (begin) break;
  }
}

}  // namespace vexport::test
