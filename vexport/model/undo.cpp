// SPDX-License-Identifier: GPL-3.0-or-later
#include "vexport/model/undo.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "vexport/model/document.h"
#include "vexport/model/node_helpers.h"

namespace vexport {
namespace {

// The object's parent, when it is a document.
CKWDoc* DocumentOf(CNode* node) {
  CObjBase* object = nodeGetObject(node);
  if (object == nullptr || object->Parent() == nullptr) return nullptr;
  CObjBase* parent = object->Parent();
  return TypeOf(parent) == kTypeDocument ? static_cast<CKWDoc*>(parent) : nullptr;
}

void SetChanged(int32_t* changed) {
  if (changed != nullptr) *changed = 1;
}

// A new record of the kind at the same location, or null.
template <typename Record>
Record* NewRecordLike(CUndoBase* like) {
  auto* record = new (std::nothrow) Record();
  if (record != nullptr) record->Init(like->ObjectNode(), like->LayerNode(), like->PageNode());
  return record;
}

}  // namespace

void CUndoBase::Apply(tagBOUNDRECT*, int32_t*) {}

CUndoBase::~CUndoBase() { nodeRelease(object_node_); }

void CUndoBase::Init(CNode* object_node, CNode* layer_node, CNode* page_node) {
  if (object_node != nullptr) object_node->AddRef();
  nodeRelease(object_node_);
  object_node_ = object_node;
  layer_node_ = layer_node;
  page_node_ = page_node;
}

CKWDoc* CUndoBase::RecordingDocument() {
  CKWDoc* document = DocumentOf(object_node_);
  return document != nullptr && document->IsRecordingUndo() ? document : nullptr;
}

void CUndoBase::AddInverse(CKWDoc* document, CUndoBase* inverse) {
  inverse->Init(object_node_, layer_node_, page_node_);
  document->AddUndoRecord(inverse);
}

CUndoListRecord::~CUndoListRecord() {
  Spend();
  nodeRelease(previous_);
}

void CUndoListRecord::SetList(CServer* list, CNode* previous) {
  if (list != nullptr) list->AddRef();
  if (previous != nullptr) previous->AddRef();
  Spend();
  nodeRelease(previous_);
  list_ = list;
  previous_ = previous;
}

void CUndoListRecord::Spend() {
  if (list_ != nullptr) list_->Release();
  list_ = nullptr;
}

CUndoDelete::~CUndoDelete() {
  // Never applied: the removed node (and its object) goes with the record.
  if (List() != nullptr) nodeRelease(ObjectNode());
}

void CUndoDelete::Apply(tagBOUNDRECT*, int32_t* changed) {
  CServer* list = List();
  if (list == nullptr || ObjectNode() == nullptr) return;
  CNode* previous = Previous();
  srvLockForWrite(list);
  CNode* attached = list->Attach(ObjectNode(), previous);
  srvUnlock(list);
  // A previous node no longer in the list refuses the node: the record keeps it.
  if (attached == nullptr) return;
  SetChanged(changed);
  // The object is the document's again, and counted so.
  if (CKWDoc* owner = DocumentOf(ObjectNode())) ++owner->Settings().object_count;
  if (CKWDoc* document = RecordingDocument()) {
    auto* inverse = NewRecordLike<CUndoAdd>(this);
    if (inverse != nullptr) {
      inverse->SetList(list, previous);
      AddInverse(document, inverse);
    }
  }
  Spend();
}

void CUndoAdd::Apply(tagBOUNDRECT*, int32_t* changed) {
  CServer* list = List();
  CNode* node = ObjectNode();
  if (list == nullptr || node == nullptr || node->Server() != list) return;
  // Where the node lies now, so that the removal puts it back there.
  CNode* previous = node->GetPrev();
  CKWDoc* document = RecordingDocument();
  srvLockForWrite(list);
  CNode* detached = list->Detach(node);
  srvUnlock(list);
  if (detached == nullptr) return;
  SetChanged(changed);
  if (CKWDoc* owner = DocumentOf(node); owner != nullptr && owner->Settings().object_count > 0)
    --owner->Settings().object_count;
  auto* inverse = document != nullptr ? NewRecordLike<CUndoDelete>(this) : nullptr;
  if (inverse != nullptr) {
    inverse->SetList(list, previous);
    AddInverse(document, inverse);
  } else {
    nodeRelease(detached);
  }
  Spend();
}

void CUndoMoveZ::Set(CNode* reference, int32_t kind) {
  reference_ = reference;
  kind_ = kind;
}

namespace {

// Moves the node in front of or after the reference node within their list.
bool MoveBeside(CNode* node, CNode* reference, bool after) {
  CServer* list = node->Server();
  if (reference == nullptr || reference == node || list == nullptr || reference->Server() != list) return false;
  srvLockForWrite(list);
  list->Detach(node);
  list->Attach(node, after ? reference : reference->GetPrev());
  srvUnlock(list);
  return true;
}

}  // namespace

void CUndoMoveZ::Apply(tagBOUNDRECT*, int32_t* changed) {
  CNode* node = ObjectNode();
  if (node == nullptr || node->Server() == nullptr) return;
  CNode* old_previous = node->GetPrev();
  CNode* old_next = node->GetNext();
  bool moved = false;
  switch (kind_) {
    case kMoveZInFront: moved = MoveBeside(node, reference_, false); break;
    case kMoveZAfter: moved = MoveBeside(node, reference_, true); break;
    case kMoveZDown: moved = old_previous != nullptr; nodeMoveDown(node); break;
    case kMoveZUp: moved = old_next != nullptr; nodeMoveUp(node); break;
    default: break;
  }
  if (!moved) return;
  SetChanged(changed);
  CKWDoc* document = RecordingDocument();
  if (document == nullptr) return;
  auto* inverse = NewRecordLike<CUndoMoveZ>(this);
  if (inverse == nullptr) return;
  // The inverse puts the node back beside its old neighbour; the one-place moves reverse.
  if (kind_ == kMoveZDown || kind_ == kMoveZUp)
    inverse->Set(nullptr, kind_ == kMoveZDown ? kMoveZUp : kMoveZDown);
  else if (old_previous != nullptr)
    inverse->Set(old_previous, kMoveZAfter);
  else
    inverse->Set(old_next, kMoveZInFront);
  AddInverse(document, inverse);
}

CUndoParameters::~CUndoParameters() { std::free(text_); }

bool CUndoParameters::SetText(const char* text) {
  std::free(text_);
  text_ = nullptr;
  if (text == nullptr) return true;
  const size_t size = std::strlen(text) + 1;
  text_ = static_cast<char*>(std::malloc(size));
  if (text_ == nullptr) return false;
  std::memcpy(text_, text, size);
  return true;
}

namespace {

// A parameter record of the kind at the location, when the document records and every
// pointer is given; null otherwise.
CUndoParameters* NewParameters(CKWDoc* document, CNode* object_node, CNode* layer_node, CNode* page_node,
                               int16_t kind) {
  if (document == nullptr || object_node == nullptr || layer_node == nullptr || page_node == nullptr) return nullptr;
  if (!document->IsRecordingUndo()) return nullptr;
  auto* record = new (std::nothrow) CUndoParameters();
  if (record == nullptr) return nullptr;
  record->Init(object_node, layer_node, page_node);
  record->SetKind(kind);
  return record;
}

}  // namespace

void ArtTextSaveUndoPlacement(CKWDoc* document, CNode* object_node, CNode* layer_node, CNode* page_node,
                              int32_t fixed_angle, int32_t rotate_letters, int32_t path_hidden) {
  CUndoParameters* record = NewParameters(document, object_node, layer_node, page_node, kParamTextPlacement);
  if (record == nullptr) return;
  record->SetValue(0, fixed_angle);
  record->SetValue(1, rotate_letters);
  record->SetValue(2, path_hidden);
  document->AddUndoRecord(record);
}

void ArtTextSaveUndoText(CKWDoc* document, CNode* object_node, CNode* layer_node, CNode* page_node,
                         const char* text) {
  if (text == nullptr) return;
  CUndoParameters* record = NewParameters(document, object_node, layer_node, page_node, kParamText);
  if (record == nullptr) return;
  // Without memory for the text there is nothing to restore.
  if (!record->SetText(text)) {
    record->Release();
    return;
  }
  document->AddUndoRecord(record);
}

}  // namespace vexport
