// SPDX-License-Identifier: GPL-3.0-or-later
// One unnamed undo step of a document around an insertion, closed whatever becomes of it.
#pragma once

#include "kba/orv_undo.h"
#include "platform/com/unknown.h"

class KvdUndoStep {
 public:
  explicit KvdUndoStep(IUnknown* document)
      : document_(document), open_(KvdUndoStartTracking(document, nullptr, nullptr) == S_OK) {}
  ~KvdUndoStep() {
    if (open_) KvdUndoStopTracking(document_);
  }
  KvdUndoStep(const KvdUndoStep&) = delete;
  KvdUndoStep& operator=(const KvdUndoStep&) = delete;

 private:
  IUnknown* const document_;
  const bool open_;
};
