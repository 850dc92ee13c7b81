// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes as a transport record to the drawing object its type names (rectangle,
// ellipse, star, curve, bitmap; the colour and style records and any other type to a
// rectangle), as a file, a plug-in or the clipboard would bring one, in a block of exactly its
// size. A record that loads is packed again, and what was packed must load into a new object
// that packs the same bytes; the object then answers its bounds and a hit test.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "kba/orv_object.h"
#include "kba/runtime/builtin_objects.h"
#include "kba/vector/objects/bitmap_object.h"
#include "kba/vector/tests/document_double.h"
#include "platform/com/hresult.h"

namespace {

// A document that answers its style manager and nothing else.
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

IUnknown* Document() {
  static FuzzDocument* document = [] {
    auto* made = new FuzzDocument;
    made->AddRef();
    return made;
  }();
  return document;
}

const CLSID& ClassOf(uint32_t type) {
  switch (RecordType(type)) {
    case 51: return CLSID_EllipseObj;
    case 52:
    case 53: return CLSID_StarObj;
    case 54:
    case 61: return CLSID_CurveObj;
    case 55: return CLSID_BitmapObj;
    default: return CLSID_RectObj;
  }
}

IOrvObject* NewObject(const CLSID& clsid) {
  IUnknown* made = KbaCreateBuiltInObject(clsid);
  void* object = nullptr;
  if (!made || FAILED(made->QueryInterface(IID_IOrvObject, &object))) std::abort();
  made->Release();
  auto* shape = static_cast<IOrvObject*>(object);
  if (shape->SetDocument(Document()) != S_OK) std::abort();
  return shape;
}

// The object's own record packed at one place, so that two packings compare by content.
std::vector<uint8_t> Packed(IOrvObject* object) {
  uint32_t size = 0;
  if (object->GetRecordSize(0, &size, 0) != S_OK) return {};
  static std::vector<uint64_t> words;
  words.assign(size / 8 + 1, 0);
  if (object->PackRecord(0, size, reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(words.data()), 0) != S_OK) std::abort();
  const auto* bytes = reinterpret_cast<const uint8_t*>(words.data());
  return {bytes, bytes + size};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < sizeof(tagORVTRANSPORTHEADER_RT) || size > UINT32_MAX) return 0;
  std::unique_ptr<uint8_t[]> bytes(new uint8_t[size]);
  std::memcpy(bytes.get(), data, size);
  auto* record = reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(bytes.get());
  record->size = static_cast<uint32_t>(size);
  const CLSID& clsid = ClassOf(record->type);
  IOrvObject* object = NewObject(clsid);
  if (FAILED(object->ApplyRecord(record))) {
    object->Release();
    return 0;
  }
  const std::vector<uint8_t> first = Packed(object);
  if (!first.empty()) {
    std::vector<uint8_t> copy = first;
    IOrvObject* again = NewObject(clsid);
    if (FAILED(again->ApplyRecord(reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(copy.data())))) std::abort();
    if (Packed(again) != first) std::abort();
    again->Release();
  }
  RECT bounds{};
  for (uint32_t selector = 1; selector <= 3; ++selector) object->GetBounds(&bounds, selector);
  const POINT point{bounds.left + 1, bounds.top + 1};
  int code = 0;
  object->HitTest(&point, 10, 1, &code);
  object->Release();
  return 0;
}
