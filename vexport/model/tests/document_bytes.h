// SPDX-License-Identifier: GPL-3.0-or-later
// A document's saved bytes, and its last undo or redo step applied, for tests that check an edit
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

// Applies the records of the list's last step, the newest first.
inline void ApplyLastStep(CStdServer* list) {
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

inline void UndoLastStep(CKWDoc* document) { ApplyLastStep(document->UndoList()); }

// The last undo step applied with its inverse records kept as a redo step.
inline void UndoLastStepForRedo(CKWDoc* document) {
  document->SetRecordToRedo(1);
  UndoLastStep(document);
  document->SetRecordToRedo(0);
}

// The last redo step applied in an undo step of its own, which takes the inverse records.
inline void RedoLastStep(CKWDoc* document) {
  document->SetKeepRedo(1);
  document->BeginUndoStep();
  ApplyLastStep(document->RedoList());
  document->EndUndoStep();
  document->SetKeepRedo(0);
}

}  // namespace vexport::test
