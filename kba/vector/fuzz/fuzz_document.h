// SPDX-License-Identifier: GPL-3.0-or-later
// The drawing objects' fuzz targets' document, which answers its style manager and nothing else,
// the objects they make in it by class identifier and the records those objects pack.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "kba/orv_object.h"
#include "kba/runtime/builtin_objects.h"
#include "kba/vector/tests/document_double.h"
#include "platform/com/hresult.h"

class FuzzDocument : public kelvo::test::DocumentDouble {
 public:
  FuzzDocument() {
    IUnknown* object = KbaCreateBuiltInObject(CLSID_OrvStyleManager);
    void* made = nullptr;
    if (!object || FAILED(object->QueryInterface(IID_IOrvStyleManager, &made))) std::abort();
    object->Release();
    manager_.Attach(static_cast<IOrvStyleManager*>(made));
  }
  HRESULT GetStyleManager(IOrvStyleManager** manager) override {
    *manager = manager_.get();
    (*manager)->AddRef();
    return S_OK;
  }

 private:
  COrvSmartPtr<IOrvStyleManager> manager_;
};

// The one document of the target's run.
inline FuzzDocument* TheFuzzDocument() {
  static FuzzDocument* document = [] {
    auto* made = new FuzzDocument;
    made->AddRef();
    return made;
  }();
  return document;
}

inline IOrvObject* NewFuzzObject(const CLSID& clsid) {
  IUnknown* made = KbaCreateBuiltInObject(clsid);
  void* object = nullptr;
  if (!made || FAILED(made->QueryInterface(IID_IOrvObject, &object))) std::abort();
  made->Release();
  auto* shape = static_cast<IOrvObject*>(object);
  if (shape->SetDocument(TheFuzzDocument()) != S_OK) std::abort();
  return shape;
}

// The object's own record packed at one place, so that two packings compare by content.
inline std::vector<uint8_t> PackedAtOnePlace(IOrvObject* object) {
  uint32_t size = 0;
  if (object->GetRecordSize(0, &size, 0) != S_OK) return {};
  static std::vector<uint64_t> words;
  words.assign(size / 8 + 1, 0);
  if (object->PackRecord(0, size, reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(words.data()), 0) != S_OK) std::abort();
  const auto* bytes = reinterpret_cast<const uint8_t*>(words.data());
  return {bytes, bytes + size};
}
