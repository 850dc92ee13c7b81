// SPDX-License-Identifier: GPL-3.0-or-later
// A document for the drawing objects' tests: a real style manager of the component engine, a
// tool host that keeps every event it is sent, and undo record makers that keep every record the
// objects ask for. Objects are made by class identifier through the component engine.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "kba/components.h"
#include "kba/orv_object.h"
#include "kba/runtime.h"
#include "kba/vector/engine/ui_manager.h"
#include "kba/vector/objects/object_undo.h"
#include "kba/vector/tests/style_document.h"

namespace kelvo::test {

class RecordingToolHost : public IOrvTool {
 public:
  struct Event {
    uint32_t code;
    uint32_t size;
    uint32_t kind;
    const tagOBJECTDATA* object;
  };
  HRESULT QueryInterface(REFIID, void** out) override {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
  HRESULT OnEvent(IOrvTool*, uint32_t code, void* data) override {
    Event event{code, 0, 0, nullptr};
    std::memcpy(&event.size, data, 4);
    std::memcpy(&event.kind, static_cast<uint8_t*>(data) + 4, 4);
    std::memcpy(&event.object, static_cast<uint8_t*>(data) + 8, sizeof event.object);
    events.push_back(event);
    return S_OK;
  }
  std::vector<Event> events;
};

class ShapeDocument : public StyleDocument {
 public:
  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (IsEqualIID(iid, IID_IOrvToolHost)) {
      *out = static_cast<IOrvTool*>(&host);
      return S_OK;
    }
    return StyleDocument::QueryInterface(iid, out);
  }
  RecordingToolHost host;
};

// The undo records asked for while the object lives, in order.
struct UndoLog {
  struct Entry {
    char kind;  // 'd' data, '4' four points, '-' recording suspended, '+' resumed
    int no_styles;
    POINT frame[4];
  };
  UndoLog() {
    static UndoLog* current = nullptr;
    current = this;
    static const ObjectUndoMakers makers{
        [](IUnknown*, const tagOBJECTDATA*, int no_styles) {
          current->entries.push_back({'d', no_styles, {}});
          return S_OK;
        },
        [](IUnknown*, const tagOBJECTDATA*, const POINT* frame) {
          Entry entry{'4', 0, {}};
          std::memcpy(entry.frame, frame, sizeof entry.frame);
          current->entries.push_back(entry);
          return S_OK;
        },
        [](IUnknown*) { current->entries.push_back({'-', 0, {}}); },
        [](IUnknown*) { current->entries.push_back({'+', 0, {}}); }};
    SetObjectUndoMakers(&makers);
  }
  ~UndoLog() { SetObjectUndoMakers(nullptr); }
  UndoLog(const UndoLog&) = delete;
  UndoLog& operator=(const UndoLog&) = delete;
  std::string Kinds() const {
    std::string kinds;
    for (const Entry& e : entries) kinds += e.kind;
    return kinds;
  }
  std::vector<Entry> entries;
};

// A new object of the class with one reference, attached to the document.
inline IOrvObject* NewObject(REFCLSID clsid, IUnknown* document) {
  void* made = nullptr;
  if (FAILED(KgiCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IOrvObject, &made)) || !made) return nullptr;
  auto* object = static_cast<IOrvObject*>(made);
  if (document) object->SetDocument(document);
  return object;
}

// The support library started and a shape document made for each test.
class ShapeDocumentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    KbaInit();
    document_ = new ShapeDocument;
    document_->AddRef();
  }
  void TearDown() override {
    document_->Release();
    KbaDone();
  }
  IOrvStyleManager* Styles() const { return document_->Styles(); }
  uint32_t Uses(uint32_t id) const {
    void* style = nullptr;
    if (FAILED(Styles()->GetStyle(id, &style, IID_IOrvStyle))) return 0;
    const ULONG uses = static_cast<IOrvStyle*>(style)->GetUseCount();
    static_cast<IOrvStyle*>(style)->Release();
    return uses;
  }

  ShapeDocument* document_ = nullptr;
};

}  // namespace kelvo::test
