// SPDX-License-Identifier: GPL-3.0-or-later
// Copies of the document's selection: the selected objects written as object records into a
// memory stream and read back as copies beside their sources, once (a duplicate) or into a grid
// of cells (an array copy).
#include <new>

#include "vexport/model/document.h"
#include "vexport/model/layer.h"
#include "vexport/model/medium.h"
#include "vexport/model/node_helpers.h"
#include "vexport/model/object_stream.h"
#include "vexport/model/page.h"
#include "vexport/model/progress.h"
#include "vexport/model/stream.h"
#include "vexport/model/undo.h"
#include "vexport/objects/obj_group.h"

namespace vexport {
namespace {

// Copies are paired with their sources by order alone: the objects are serialised in page order
// and read back in that same order, so the first record belongs to the first selected node. The
// selection must therefore stay the same between writing and pasting. A stream can be pasted again
// and again, which lets the grid be filled from a single write. Group links are mended only after
// the whole batch has been inserted.
CKWObject* ObjectOf(CNode* node) { return dynamic_cast<CKWObject*>(nodeGetObject(node)); }

// The node beside `node` on the side the copies were put.
CNode* Beside(CNode* node, bool after) { return after ? nodeGetNext(node) : nodeGetPrev(node); }

// The copy of a grouped source follows the copy of its group; a copied group takes as members
// the copies beside its source's members.
void RelinkCopy(CNode* source, CNode* copy, CNode* page, CNode* layer, bool after) {
  auto* original = ObjectOf(source);
  auto* duplicate = ObjectOf(copy);
  if (original == nullptr || duplicate == nullptr) return;
  if (original->IsGrouped()) {
    CNode* group = nullptr;
    original->GetGroupLink(&group, nullptr, nullptr);
    // The group's copy is found purely by position, so it must already be inserted and be the
    // group's direct neighbour on that side.
    CNode* group_copy = Beside(group, after);
    duplicate->SetGroupLink(group_copy, nullptr, nullptr);
    const uint32_t kind = group_copy != nullptr && nodeGetObject(group_copy) != nullptr ? nodeGetObject(group_copy)->GetType() : 0;
    duplicate->SetPathMember(kind == kTypePathGroup ? 1 : 0);
    duplicate->SetBlendMember(kind == kTypeBlendGroup ? 1 : 0);
  }
  auto* source_group = dynamic_cast<CObjGroup*>(original);
  auto* copy_group = dynamic_cast<CObjGroup*>(duplicate);
  if (source_group == nullptr || copy_group == nullptr) return;
  CStdServer* members = nullptr;
  CStdServer* layers = nullptr;
  source_group->GetMemberLists(&members, &layers);
  copy_group->SetLocation(page, layer, copy);
  copy_group->RelinkMembers(members, layers, after ? 1 : 0);
}

}  // namespace

std::vector<std::pair<CNode*, CNode*>> CKWDoc::SelectedInOrder() {
  std::vector<std::pair<CNode*, CNode*>> chosen;
  CKWPage* sheet = PageOf(selection_page_);
  if (sheet == nullptr) return chosen;
  for (CNode* layer = srvGetFirst(sheet->GetLayerList()); layer != nullptr; layer = nodeGetNext(layer)) {
    for (CNode* object = srvGetFirst(LayerOf(layer)->GetObjectList());
         object != nullptr && chosen.size() < selection_.count; object = nodeGetNext(object))
      if ((nodeGetUserFlags(object) & kNodeSelected) != 0) chosen.emplace_back(object, layer);
  }
  return chosen;
}

// The caller owns the returned stream and must release it. Null means that nothing is selected or
// that memory ran out.
CStream* CKWDoc::CopySelection() {
  if (selection_page_ == nullptr || selection_.count == 0) return nullptr;
  auto* medium = new (std::nothrow) CMemMedium();
  if (medium == nullptr) return nullptr;
  auto* stream = new (std::nothrow) CStream(medium);
  // Dropping this reference before the null test also frees the medium when the stream could not
  // be made; otherwise the stream keeps it alive.
  medium->Release();
  if (stream == nullptr) return nullptr;
  for (const auto& [object, layer] : SelectedInOrder()) StreamSaveObject(stream, nodeGetObject(object), 0, 0);
  return stream;
}

void CKWDoc::PasteObjects(CStream* stream, const POINT* offset, int32_t direction) {
  if (stream == nullptr || selection_page_ == nullptr || selection_.count == 0) return;
  stream->Rewind();
  // Direction reads opposite ways: with an offset, nonzero means after the source; without one,
  // zero does. Duplicate(0) and the array's direction 1 both insert after.
  const bool after = offset != nullptr ? direction != 0 : direction == 0;
  std::vector<std::pair<CNode*, CNode*>> copies;
  // Taken before anything is inserted, so the new nodes cannot become sources in this pass.
  const auto sources = SelectedInOrder();
  for (const auto& [source, layer] : sources) {
    CObjBase* read = nullptr;
    // Records are read strictly in sequence, so a failed read ends the loop. Copies already
    // inserted are still linked below.
    if (StreamLoadObject(stream, &read, this) < 0 || read == nullptr) {
      if (read != nullptr) read->Release();
      break;
    }
    auto* copy = dynamic_cast<CKWObject*>(read);
    if (copy == nullptr) {
      read->Release();
      continue;
    }
    if (offset != nullptr) copy->Move(*offset, nullptr);
    CNode* node = AddObject(selection_page_, layer, copy, source, after ? 1 : 0);
    if (node == nullptr) {
      copy->Release();
      continue;
    }
    copy->OnDocumentChange(0, this, this);
    copies.emplace_back(source, node);
  }
  // A second pass, because a member may precede its group in the order and its link needs the
  // group's copy in place.
  for (const auto& [source, copy] : copies) {
    CNode* layer = nullptr;
    for (const auto& [candidate, candidate_layer] : sources)
      if (candidate == source) layer = candidate_layer;
    RelinkCopy(source, copy, selection_page_, layer, after);
  }
}

void CKWDoc::Duplicate(int32_t direction) {
  // Made before the undo step opens, so an empty selection leaves no empty step behind.
  CStream* copy = CopySelection();
  if (copy == nullptr) return;
  BeginUndoStep();
  PasteObjects(copy, nullptr, direction);
  EndUndoStep();
  copy->Release();
}

void CKWDoc::ArrayCopy(CNode* page, int32_t columns, int32_t rows, int32_t step_x, int32_t step_y, int32_t,
                       int32_t) {
  if (selection_page_ == nullptr || page != selection_page_ || columns < 1 || rows < 1) return;
  BeginUndoStep();
  COrvaneProgress* progress = CreateProgress();
  if (progress != nullptr) {
    progress->SetText("IDP_ARRAYCOPY");
    progress->SetRange(0, columns * rows);
    progress->Show(1);
  }
  CStream* copy = CopySelection();
  const int32_t start_x = step_x * (columns - 1);
  // Cells run from the farthest offset back towards the source. With 3 columns, 2 rows and steps
  // of 100 and 50, the offset starts at (200, 50) and gives x 200, 100, 0, then x 200, 100 at y 0.
  // The cell (0, 0) is left to the selection, so five copies are made.
  POINT offset{start_x, step_y * (rows - 1)};
  for (int32_t row = 0; row < rows && copy != nullptr; ++row) {
    // The selection itself keeps the last row's last cell.
    const int32_t cells = row + 1 < rows ? columns : columns - 1;
    for (int32_t cell = 0; cell < cells; ++cell) {
      PasteObjects(copy, &offset, 1);
      if (progress != nullptr) progress->SetPos(1, 1, 1);
      offset.x -= step_x;
    }
    offset.x = start_x;
    offset.y -= step_y;
  }
  if (copy != nullptr) copy->Release();
  if (progress != nullptr) {
    progress->Show(0);
    progress->Release();
  }
  EndUndoStep();
}

}  // namespace vexport
