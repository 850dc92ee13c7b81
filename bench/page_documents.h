// SPDX-License-Identifier: GPL-3.0-or-later
// What the page document benchmarks share: the engine started with its global UI manager around
// the run, page documents made by their class, rectangles made from their records, and (from
// page_views.h) views of a document's first page in plain windows of the headless host.
#pragma once

#include <vector>

#include "bench/page_views.h"
#include "kba/components.h"
#include "kba/orv_object.h"
#include "kba/vector/engine/engine.h"
#include "kba/vector/engine/ui_manager.h"
#include "kba/vector/tests/shape_records.h"
#include "platform/com/com.h"

namespace page_bench {

// The engine for the whole run, as a program that opens page documents holds it.
class Engine {
 public:
  void Start() {
    int32_t message = 0;
    KvdInit(kKvdThreadScreenDC, nullptr, &message);
    ui_manager_ = KvdGetGlobalUIManager(1);
  }
  void Stop() {
    if (ui_manager_) ui_manager_->Release();
    ui_manager_ = nullptr;
    KvdDone(0);
  }

 private:
  IOrvUIManager* ui_manager_ = nullptr;
};

// A page document with its base layer, made by class; null on failure.
inline IOrvDocument* NewDocument() {
  void* made = nullptr;
  if (FAILED(KgiCreateInstance(CLSID_DocUnknown, nullptr, CLSCTX_INPROC_SERVER, IID_IOrvDocument, &made))) return nullptr;
  auto* document = static_cast<IOrvDocument*>(made);
  document->Create(1, 1, 0, nullptr, nullptr);
  return document;
}

// The packed record of the `i`th 400-unit square of a grid `columns` wide, 500 units apart.
inline std::vector<uint8_t> RectangleRecord(int i, int columns) {
  const LONG left = (i % columns) * 500, top = (i / columns) * 500;
  const POINT frame[4] = {{left, top}, {left + 400, top}, {left + 400, top + 400}, {left, top + 400}};
  return kelvo::test::ObjectRecordBytes(50, 400, 400, frame).Put<uint32_t>(1).Put(0.0f).Finish();
}

// That square as a rectangle object, with the caller's reference.
inline IOrvObject* NewRectangle(int i, int columns) {
  void* object = nullptr;
  KgiCreateInstance(CLSID_RectObj, nullptr, CLSCTX_INPROC_SERVER, IID_IOrvObject, &object);
  auto* rectangle = static_cast<IOrvObject*>(object);
  if (rectangle) rectangle->ApplyRecord(kelvo::test::AsRecord(RectangleRecord(i, columns)));
  return rectangle;
}

}  // namespace page_bench
