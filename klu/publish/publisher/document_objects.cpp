// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/publish/publisher/document_objects.h"

#include <cstring>

#include "kba/orv_object.h"
#include "kba/orv_selection.h"
#include "kba/styles.h"

namespace {

// The record of an object's plain text: the UTF-16 text 36 bytes in.
constexpr uint32_t kRecordPlainText = 64;

// Attach takes over the reference that GetObjectInterface hands out. A null document, a failed
// call and a null result all end as an empty pointer, which is what the callers test.
COrvSmartPtr<IOrvObject> ObjectOf(IOrvDocument* document, const tagOBJECTDATA& object) {
  COrvSmartPtr<IOrvObject> found;
  void* out = nullptr;
  if (document && SUCCEEDED(document->GetObjectInterface(&object, &out)) && out) {
    found.Attach(static_cast<IOrvObject*>(out));
  }
  return found;
}

// The result of GetSelection is not looked at; an empty pointer tells the caller that there is no
// selection.
COrvSmartPtr<IOrvSelection> SelectionOf(IOrvDocument* document) {
  COrvSmartPtr<IOrvSelection> selection;
  if (document) document->GetSelection(&selection);
  return selection;
}

}  // namespace

std::vector<tagOBJECTDATA> LayerObjects(IOrvDocument* document, int32_t page, int32_t layer) {
  std::vector<tagOBJECTDATA> objects;
  COrvSmartPtr<IOrvObjectEnum> walk;
  if (!document || document->CreateObjectEnum(page, layer, &walk) != S_OK || !walk) return objects;
  // Next fills the same record on each round and push_back copies it, so the list stays usable
  // when the layer is changed afterwards.
  tagOBJECTDATA data{};
  while (walk->Next(&data) == S_OK) objects.push_back(data);
  return objects;
}

// On false the corners keep what the caller had in them.
bool ObjectCorners(IOrvDocument* document, const tagOBJECTDATA& object, std::array<POINT, 4>& corners) {
  auto found = ObjectOf(document, object);
  POINT* frame = nullptr;
  if (!found || FAILED(found->GetFramePoints(&frame)) || !frame) return false;
  std::memcpy(corners.data(), frame, sizeof(POINT) * 4);
  return true;
}

// Works in two steps: GetRecordSize gives the byte count, header included, then PackRecord fills a
// buffer of just that size. A record shorter than its header counts as no text.
std::wstring ObjectText(IOrvDocument* document, const tagOBJECTDATA& object) {
  auto found = ObjectOf(document, object);
  uint32_t size = 0;
  if (!found || FAILED(found->GetRecordSize(kRecordPlainText, &size, 1)) || size < sizeof(tagORVTRANSPORTHEADER_RT))
    return {};
  std::vector<uint8_t> bytes(size, 0);
  auto* record = reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(bytes.data());
  if (FAILED(found->PackRecord(kRecordPlainText, size, record, 1))) return {};
  std::wstring text;
  // Reads whole units only: with a 36-byte header and a size of 43, units are read at 36, 38 and
  // 40, and the odd last byte is left.
  for (size_t at = sizeof(tagORVTRANSPORTHEADER_RT); at + 2 <= size; at += 2) {
    char16_t unit = 0;
    // Copied rather than read through a cast pointer, which would break the aliasing rules.
    std::memcpy(&unit, bytes.data() + at, 2);
    if (!unit) break;
    text.push_back(static_cast<wchar_t>(unit));
  }
  return text;
}

bool SelectLayerObjects(IOrvDocument* document, int32_t page, int32_t layer) {
  auto selection = SelectionOf(document);
  if (!selection) return false;
  // Drops the earlier selection first, so that it does not stay selected beside the layer. It is
  // gone even when SelectLayer then fails.
  selection->DeselectAll();
  return SUCCEEDED(selection->SelectLayer(static_cast<uint32_t>(page), layer, 0));
}

bool SelectObject(IOrvDocument* document, const tagOBJECTDATA& object) {
  auto selection = SelectionOf(document);
  if (!selection) return false;
  selection->DeselectAll();
  return SUCCEEDED(selection->Select(&object));
}

// Deletes by way of the document's selection, so whatever was selected before is lost. When the
// layer cannot be selected nothing is deleted.
void DeleteLayerObjects(IOrvDocument* document, int32_t page, int32_t layer) {
  if (!SelectLayerObjects(document, page, layer)) return;
  auto selection = SelectionOf(document);
  selection->DeleteObjects();
  selection->DeselectAll();
}

// A document without a view server leaves server_ empty, and then neither the pause nor the resume
// is sent.
PausedViews::PausedViews(IOrvDocument* document) {
  if (document) document->QueryInterface(IID_IOrvViewServer, reinterpret_cast<void**>(&server_));
  if (server_) server_->CommandAll(nullptr, kViewPause, nullptr);
}

PausedViews::~PausedViews() {
  if (server_) server_->CommandAll(nullptr, kViewResume, nullptr);
}
