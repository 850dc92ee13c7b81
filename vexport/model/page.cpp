// SPDX-License-Identifier: GPL-3.0-or-later
#include "vexport/model/page.h"

#include <cstring>
#include <new>

#include "vexport/model/guide_line.h"
#include "vexport/model/layer.h"
#include "vexport/model/node_helpers.h"
#include "vexport/model/object_stream.h"
#include "vexport/view/mapper.h"

namespace vexport {
namespace {

template <typename Object>
Object* ObjectOfType(CNode* node, uint32_t type) {
  CObjBase* object = nodeGetObject(node);
  return object != nullptr && TypeOf(object) == type ? static_cast<Object*>(object) : nullptr;
}

CGLine* GuideOf(CNode* node) { return ObjectOfType<CGLine>(node, kTypeGuideLine); }

// The view of a record of version 0: seven integers, of which the second to fifth are the
// rectangle and the seventh the switch.
void ReadOldView(CStream* stream, tagPAGEVIEW* view) {
  int32_t values[7] = {};
  for (int32_t& value : values) stream->ReadInt(value);
  *view = {values[1], values[2], values[3], values[4], values[6]};
}

}  // namespace

CKWPage* PageOf(CNode* node) { return ObjectOfType<CKWPage>(node, kTypePage); }
CKWLayer* LayerOf(CNode* node) { return ObjectOfType<CKWLayer>(node, kTypeLayer); }

CKWPage::CKWPage() : layers_(srvCreate(0)), guides_(srvCreate(0)) {}

CKWPage::~CKWPage() {
  objRelease(layers_);
  objRelease(guides_);
}

int32_t CKWPage::Load(CStream* stream, LoadContext* context) {
  CObjBase::Load(stream, context);
  const int32_t result = StreamLoadObjectList(stream, layers_, Parent());
  StreamLoadObjectList(stream, guides_, Parent());
  stream->ReadInt(master_shown).ReadInt(view_valid);
  if (context->version == 0) {
    ReadOldView(stream, &view);
  } else {
    for (int32_t* field : {&view.left, &view.top, &view.right, &view.bottom, &view.view_switch})
      stream->ReadInt(*field);
  }
  return result;
}

int32_t CKWPage::Save(CStream* stream, SaveContext* context) {
  const int32_t result = StreamSaveObjectList(stream, layers_, 0, 0, context->value);
  CStdServer* no_guides = selected_only_ != 0 ? srvCreate(0) : nullptr;
  StreamSaveObjectList(stream, no_guides != nullptr ? no_guides : guides_, 0, 0, context->value);
  objRelease(no_guides);
  stream->WriteInt(master_shown).WriteInt(view_valid);
  for (int32_t field : {view.left, view.top, view.right, view.bottom, view.view_switch}) stream->WriteInt(field);
  return IsError(result) ? result : 0;
}

void CKWPage::SetSaveSelected(int32_t on) {
  selected_only_ = on;
  srvForEach(
      layers_,
      [](CNode* node, void* data) {
        if (CKWLayer* layer = LayerOf(node)) layer->SetSaveSelected(*static_cast<int32_t*>(data));
        return 0;
      },
      &on, 0);
}

int32_t CKWPage::SetActiveLayer(const char* name) {
  CNode* found = srvForEach(
      layers_,
      [](CNode* node, void* data) {
        CKWLayer* layer = LayerOf(node);
        return layer != nullptr && std::strcmp(layer->GetName(), static_cast<const char*>(data)) == 0 ? 1 : 0;
      },
      const_cast<char*>(name != nullptr ? name : ""), 0);
  if (found == nullptr) return 0;
  active_layer_ = found;
  return 1;
}

CNode* CKWPage::AddGuide(CGLine* line) {
  if (line == nullptr) return nullptr;
  line->SetParent(Parent());
  srvLockForWrite(guides_);
  CNode* node = srvAddToEnd(guides_, nodeCreate(line, 0));
  srvUnlock(guides_);
  if (node == nullptr) line->Release();
  return node;
}

CNode* CKWPage::AddHorizontalGuide(int32_t position, int32_t from, int32_t to, int32_t highlighted, int32_t locked) {
  return AddGuide(new (std::nothrow) CGLine(position, from, to, 1, highlighted, locked));
}

CNode* CKWPage::AddVerticalGuide(int32_t position, int32_t from, int32_t to, int32_t highlighted, int32_t locked) {
  return AddGuide(new (std::nothrow) CGLine(position, from, to, 0, highlighted, locked));
}

CNode* CKWPage::GetFirstGuide() {
  srvLockForRead(guides_);
  CNode* first = srvGetFirst(guides_);
  srvUnlock(guides_);
  return first;
}

CNode* CKWPage::GetNextGuide(CNode* guide) {
  srvLockForRead(guides_);
  CNode* next = guides_->GetNext(guide);
  srvUnlock(guides_);
  return next;
}

int32_t CKWPage::MoveGuide(CNode* guide, int32_t kind, int32_t position, int32_t from, int32_t to) {
  srvLockForWrite(guides_);
  if (CGLine* line = GuideOf(guide)) line->SetLine(kind, position, from, to);
  srvUnlock(guides_);
  return 0;
}

int32_t CKWPage::SnapToGuides(const view::CMapper* mapper, const POINT* point, POINT* out, int32_t* best_x,
                              int32_t* best_y, int32_t snap_distance) {
  if (mapper == nullptr || point == nullptr || out == nullptr) return 0;
  const int32_t tolerance = mapper->absVWtoDBx(snap_distance);
  int32_t snapped = 0;
  srvLockForRead(guides_);
  for (CNode* node = guides_->GetFirst(); node != nullptr; node = guides_->GetNext(node)) {
    if (CGLine* line = GuideOf(node)) snapped |= line->Snap(point, out, best_x, best_y, tolerance);
  }
  srvUnlock(guides_);
  return snapped;
}

}  // namespace vexport
