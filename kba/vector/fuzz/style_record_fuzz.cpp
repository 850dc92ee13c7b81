// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes as a style record to the kind its type names, as a package or the
// clipboard would bring one, in a block of exactly its size. A record that loads is written
// again, and what was written must load into a new style that writes the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "kba/runtime/builtin_objects.h"
#include "kba/style_create.h"
#include "kba/styles.h"
#include "kba/text_data.h"
#include "kba/vector/geometry/poly_polyline.h"
#include "platform/com/hresult.h"

namespace {

const CLSID* ClassOf(uint32_t type) {
  switch (RecordType(type)) {
    case kRecordFill: return &CLSID_ObjFillStyle;
    case kRecordTransparency: return &CLSID_ObjTranspStyle;
    case kRecordPen: return &CLSID_ObjPenStyle;
    case kRecordShadow: return &CLSID_ObjShadowStyle;
    case kRecordArrow: return &CLSID_ArrowStyle;
    case kRecordFont: return &CLSID_TTFontStyle;
    case kRecordParagraph: return &CLSID_ParStyle;
    case kRecordText: return &CLSID_TextStyle;
    default: return &CLSID_ObjPenStyle;  // other types go to the base's loader
  }
}

IOrvStyleManager* Manager() {
  static IOrvStyleManager* manager = [] {
    void* made = nullptr;
    IUnknown* object = KbaCreateBuiltInObject(CLSID_OrvStyleManager);
    if (!object || FAILED(object->QueryInterface(IID_IOrvStyleManager, &made))) std::abort();
    object->Release();
    return static_cast<IOrvStyleManager*>(made);
  }();
  return manager;
}

// The style's record, re-based at one place so that two writes compare by content; empty for
// a style that holds no kind data (a record of another type gave it only a name or references).
std::vector<uint8_t> Written(uint32_t id) {
  void* object = nullptr;
  if (FAILED(Manager()->GetStyle(id, &object, IID_IOrvStyle))) std::abort();
  auto* style = static_cast<IOrvStyle*>(object);
  uint32_t size = 0;
  if (style->GetRecordSize(0, &size) == E_UNEXPECTED) {
    style->Release();
    return {};
  }
  static std::vector<uint64_t> words;
  words.assign(size / 8 + 1, 0);
  if (FAILED(style->WriteRecord(0, size, words.data()))) std::abort();
  style->Release();
  auto* bytes = reinterpret_cast<uint8_t*>(words.data());
  const uint32_t type = RecordType(reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(bytes)->type);
  if (type == kRecordText) textDataValidate(reinterpret_cast<tagTEXTDATA_RT*>(bytes + 44));
  if (type == kRecordArrow) mpplMegaPackValidate(bytes + 48);
  return {bytes, bytes + size};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < sizeof(tagORVTRANSPORTHEADER_RT) || size > UINT32_MAX) return 0;
  // Eight-byte aligned, exactly the bytes at hand.
  std::unique_ptr<uint64_t[]> words(new uint64_t[(size + 7) / 8]);
  std::memcpy(words.get(), data, size);
  auto* record = reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(words.get());
  record->size = static_cast<uint32_t>(size);
  const CLSID& clsid = *ClassOf(record->type);
  uint32_t id = 0;
  if (FAILED(styleCreate(&id, Manager(), clsid, record))) return 0;
  if (id < styleGetDefaultCount()) {  // merged into a default: nothing of ours to drop
    styleDelete(Manager(), id);
    return 0;
  }
  const std::vector<uint8_t> first = Written(id);
  if (first.empty()) {
    styleDelete(Manager(), id);
    return 0;
  }
  uint32_t again = 0;
  if (FAILED(styleCreate(&again, Manager(), clsid, reinterpret_cast<const tagORVTRANSPORTHEADER_RT*>(first.data())))) {
    std::abort();
  }
  if (Written(again) != first) std::abort();
  styleDelete(Manager(), again);
  styleDelete(Manager(), id);
  return 0;
}
