// SPDX-License-Identifier: GPL-3.0-or-later
#include "vexport/model/page.h"

#include <cstring>
#include <new>
#include <initializer_list>
#include <vector>

#include "kba/orv_transport.h"

#include "vexport/model/guide_line.h"
#include "vexport/model/layer.h"
#include "vexport/model/node_helpers.h"
#include "vexport/model/object_stream.h"
#include "vexport/view/mapper.h"

namespace vexport {
namespace {

// Stores, edits, draws and exports a page built from two lists of nodes, one of layers and one of
// guide lines. A node's object is cast after its type number has been checked, and a node of
// another type is passed over. Walks over the guide list run under its read lock and changes under
// its write lock. Load and Save must handle the fields in the same order, and the export sends a
// begin record, the guides, the layers and an end mark, in that order.
template <typename Object>
Object* ObjectOfType(CNode* node, uint32_t type) {
  CObjBase* object = nodeGetObject(node);
  return object != nullptr && TypeOf(object) == type ? static_cast<Object*>(object) : nullptr;
}

// Any guide line of the list, for what every kind answers.
CGuideLine* GuideOf(CNode* node) {
  CObjBase* object = nodeGetObject(node);
  const uint32_t type = object != nullptr ? TypeOf(object) : 0;
  return type == kTypeGuideLine || type == kTypeGLine ? static_cast<CGuideLine*>(object) : nullptr;
}

// The view of a record of version 0: seven integers, of which the second to fifth are the
// rectangle and the seventh the switch.
void ReadOldView(CStream* stream, tagPAGEVIEW* view) {
  // All seven integers are read, though the first and sixth are dropped, because the stream has to
  // move past them to reach what follows the page.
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
  // Both lists are read even if the layers report an error, and it is the layers' result that Load
  // returns.
  const int32_t result = StreamLoadObjectList(stream, layers_, Parent());
  StreamLoadObjectList(stream, guides_, Parent());
  stream->ReadInt(master_shown).ReadInt(view_valid);
  if (context->version == 0) {
    ReadOldView(stream, &view);
  } else {
    // The order matches the one Save writes: left, top, right, bottom, then the switch.
    for (int32_t* field : {&view.left, &view.top, &view.right, &view.bottom, &view.view_switch})
      stream->ReadInt(*field);
  }
  return result;
}

int32_t CKWPage::Save(CStream* stream, SaveContext* context) {
  const int32_t result = StreamSaveObjectList(stream, layers_, 0, 0, context->value);
  // An empty list stands in for the guides instead of leaving them out, because Load always
  // expects a second list after the layers.
  CStdServer* no_guides = selected_only_ != 0 ? srvCreate(0) : nullptr;
  StreamSaveObjectList(stream, no_guides != nullptr ? no_guides : guides_, 0, 0, context->value);
  objRelease(no_guides);
  stream->WriteInt(master_shown).WriteInt(view_valid);
  for (int32_t field : {view.left, view.top, view.right, view.bottom, view.view_switch}) stream->WriteInt(field);
  return IsError(result) ? result : 0;
}

// The flag is kept for the page's own guides as well as handed to the layers. It stays set after a
// save, so a later full save needs a call with 0.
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
  // The callback answers 1 on a match, and the walk hands back the node it stopped at, so with two
  // layers of the same name the first wins. The comparison is case-sensitive.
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

// Takes over the caller's reference to the line: the list keeps it, or it is released when the
// line could not be added. A null line, from a failed allocation in the two callers, gives null.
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

// The lock covers the lookup alone. The node is returned without a hold on it, so a caller
// stepping through the guides must not use one that has since been removed.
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
  // Only a segment is moved. A guide line of the other type, or a null object, is left as it is,
  // and the result is 0 either way.
  if (CGLine* line = ObjectOfType<CGLine>(guide, kTypeGLine)) line->SetLine(kind, position, from, to);
  srvUnlock(guides_);
  return 0;
}

void CKWPage::DrawGuides(HDC dc, const view::CMapper* mapper, const tagBOUNDRECT* area, int32_t mode) {
  srvLockForRead(guides_);
  for (CNode* node = guides_->GetFirst(); node != nullptr; node = guides_->GetNext(node)) {
    if (const CGuideLine* line = GuideOf(node)) line->DrawLine(dc, mapper, area, mode);
  }
  srvUnlock(guides_);
}

int32_t CKWPage::SnapToGuides(const view::CMapper* mapper, const POINT* point, POINT* out, int32_t* best_x,
                              int32_t* best_y, int32_t snap_distance) {
  if (mapper == nullptr || point == nullptr || out == nullptr) return 0;
  // Converted once, before the walk, and used for both axes.
  const int32_t tolerance = mapper->absVWtoDBx(snap_distance);
  int32_t snapped = 0;
  srvLockForRead(guides_);
  for (CNode* node = guides_->GetFirst(); node != nullptr; node = guides_->GetNext(node)) {
    // best_x and best_y are handed from guide to guide, so each line is measured against the best
    // found so far. The results are combined with OR, so one guide that pulls is enough to report
    // a snap.
    if (const CGuideLine* line = GuideOf(node)) snapped |= line->Snap(point, out, best_x, best_y, tolerance);
  }
  srvUnlock(guides_);
  return snapped;
}

namespace {

constexpr uint32_t kPageBegin = 33;
constexpr uint32_t kPageGuides = 34;
constexpr uint32_t kPageEnd = 35;

// Writes the words one after another from byte offset `at`. The record must already be large
// enough: five words from 36 fill bytes 36 to 55.
void PutWords(std::vector<uint8_t>& record, size_t at, std::initializer_list<int32_t> words) {
  for (int32_t word : words) {
    std::memcpy(&record[at], &word, 4);
    at += 4;
  }
}

// The header lies inside the record's own buffer and states its size, so the record must have its
// final length first. Resizing it later would leave both the pointer and the size wrong.
tagORVTRANSPORTHEADER_RT* Header(std::vector<uint8_t>& record, uint32_t type) {
  auto* header = reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(record.data());
  *header = {static_cast<uint32_t>(record.size()), type, 0, 0, 0, 0, static_cast<uint32_t>(-1)};
  return header;
}

}  // namespace

HRESULT CKWPage::SendBegin(IOrvTransportCore* core, void* style_map, const int32_t* view_record, POINT offset) {
  const int32_t own[5] = {view.left, view.top, view.right, view.bottom, view.view_switch};
  const int32_t* shown = view_record;
  // A record from the caller wins over the page's own view, which counts only while view_valid is
  // set. With neither, the bytes after the header stay zero.
  if (shown == nullptr && view_valid != 0) shown = own;
  std::vector<uint8_t> record(56, 0);
  tagORVTRANSPORTHEADER_RT* header = Header(record, kPageBegin);
  // The offset moves both corners, so the size is kept: left 100 and right 300 with an x offset of
  // 20 become 120 and 320.
  if (shown != nullptr)
    PutWords(record, 36, {shown[4] != 0 ? 7 : 5, shown[0] + offset.x, shown[1] + offset.y, shown[2] + offset.x,
                          shown[3] + offset.y});
  return core->SendRecord(header, 0, style_map);
}

HRESULT CKWPage::SendGuides(IOrvTransportCore* core, void* style_map, POINT offset) {
  srvLockForRead(guides_);
  const uint32_t count = srvGetCount(guides_);
  HRESULT result = S_OK;
  if (count != 0) {
    // Three blocks of 16 bytes come before the entries, which take 16 bytes per guide. Two guides
    // make 80 bytes, with entries at 48 and 64.
    std::vector<uint8_t> record((count + 3) * 16, 0);
    tagORVTRANSPORTHEADER_RT* header = Header(record, kPageGuides);
    PutWords(record, 36, {static_cast<int32_t>(count), 12});
    size_t at = 48;
    for (CNode* node = guides_->GetFirst(); node != nullptr; node = guides_->GetNext(node), at += 16) {
      // Cleared for each node, so one that is not a guide line sends four zeros and the entries
      // still agree with the count.
      int32_t info[4] = {};
      if (const CGuideLine* line = GuideOf(node)) line->GetInfo(info, &offset);
      std::memcpy(&record[at], info, sizeof info);
    }
    result = core->SendRecord(header, 0, style_map);
  }
  srvUnlock(guides_);
  return result;
}

int32_t CKWPage::ExportToTransport(IOrvTransportCore* core, void* style_map, const POINT* origin, IOrvProgress* progress,
                                   uint32_t* counter, uint32_t total, const int32_t* view_record, POINT canvas_offset) {
  if (core == nullptr || counter == nullptr) return E_INVALIDARG;
  SendBegin(core, style_map, view_record, canvas_offset);
  SendGuides(core, style_map, canvas_offset);
  int32_t failure = 0;
  srvLockForRead(layers_);
  // A negative result ends the walk before the next layer; zero and positive results let it go on.
  for (CNode* node = layers_->GetFirst(); node != nullptr && failure >= 0; node = layers_->GetNext(node)) {
    if (CKWLayer* layer = LayerOf(node)) failure = layer->ExportToTransport(core, style_map, origin, progress, counter, total);
  }
  srvUnlock(layers_);
  // The end mark is sent even after a layer has failed, so a page that was begun is also ended.
  // The layer's error still takes precedence in the result.
  const HRESULT ended = SendTransportMark(core, style_map, kPageEnd);
  return failure < 0 ? failure : ended;
}

}  // namespace vexport
