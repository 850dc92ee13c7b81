// SPDX-License-Identifier: GPL-3.0-or-later
// The tool manager's view-panel commands on a selected text object: along another object's
// outline, and back on a straight baseline.
#include <cstring>
#include <vector>

#include "kba/object_packers.h"
#include "kba/orv_undo.h"
#include "kba/vector/tools/tool_manager.h"
#include "kba/vector/transport/transport_records.h"
#include "platform/ui/user.h"

namespace {

constexpr uint32_t kTextOnPathItem = 36;
constexpr uint32_t kStraightBaselineItem = 37;
// String ids, handed to KvdUndoStartTracking as a number cast to its pointer parameter rather than
// as the address of a text.
constexpr uint32_t kUndoTextOnPath = 2407;
constexpr uint32_t kUndoStraightBaseline = 2406;
constexpr uint32_t kTextRecord = 58;
// Offsets in the text record.
constexpr size_t kCornersAt = 44;
// Follows directly on the frame's four corners: 44 plus four POINTs of 8 bytes is 76.
constexpr size_t kFlagsAt = 76;
// The top bit of the flags word. Putting text on a path clears it; straightening the baseline
// carries the flags over as they are.
constexpr uint32_t kFrameFollowsText = 0x80000000u;

// The result points into the vector, so it is valid only while the vector lives and keeps its
// size. The 8-byte words give the header its alignment.
const tagORVTRANSPORTHEADER_RT* AsRecord(const std::vector<uint64_t>& words) {
  return reinterpret_cast<const tagORVTRANSPORTHEADER_RT*>(words.data());
}

// Null counts as no text, so a result of ObjectAt can be passed in untested.
bool IsText(IOrvObject* object) { return object && object->GetType() == kObjectText; }

}  // namespace

namespace tool_manager {

// Asks for the size first, then packs into a zeroed buffer. Rounding up by a whole word makes it
// large enough for sizes that are no multiple of 8: 20 bytes get 3 words, and so do 16.
std::vector<uint64_t> RecordOf(IOrvObject* object, uint32_t type) {
  uint32_t size = 0;
  if (FAILED(object->GetRecordSize(type, &size, 0)) || size == 0) return {};
  std::vector<uint64_t> words(size / 8 + 1);
  if (FAILED(object->PackRecord(type, size, reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(words.data()), 0))) return {};
  return words;
}

// GetObject's reference is dropped once the interface is queried, so the caller holds exactly one
// count and must release it.
IOrvObject* ObjectAt(IOrvSelection* selection, SelectionPosition position) {
  IUnknown* found = nullptr;
  if (!position || FAILED(selection->GetObject(position, &found)) || !found) return nullptr;
  void* object = nullptr;
  if (FAILED(found->QueryInterface(IID_IOrvObject, &object))) object = nullptr;
  found->Release();
  return static_cast<IOrvObject*>(object);
}

}  // namespace tool_manager

using tool_manager::ObjectAt;
using tool_manager::RecordOf;

HRESULT CToolManager::ViewPanelCommand(uint32_t command) {
  if (command != kTextOnPathItem && command != kStraightBaselineItem) return S_FALSE;
  IOrvSelection* selection = nullptr;
  if (FAILED(document_->GetSelection(&selection)) || !selection) return S_FALSE;
  const tagSELECTIONINFO* info = nullptr;
  HRESULT result = S_FALSE;
  if (selection->GetInfo(&info) == S_OK && info) {
    const bool on_path = command == kTextOnPathItem;
    // Tracking is opened around both helpers, which report a selection that does not fit by
    // returning, so the stop below is reached in either case.
    KvdUndoStartTracking(document_, nullptr,
                         reinterpret_cast<const char*>(uintptr_t{on_path ? kUndoTextOnPath : kUndoStraightBaseline}));
    result = on_path ? PutTextOnPath(*info, selection) : StraightenBaseline(*info, selection);
    KvdUndoStopTracking(document_);
  }
  selection->Release();
  return result;
}

// With the text first the second object gives the path, otherwise the first does and the
// second is the text. The text's frame then no longer follows the text.
HRESULT CToolManager::PutTextOnPath(const tagSELECTIONINFO& info, IOrvSelection* selection) {
  if (info.top_level != 2 || info.type_totals[kObjectText] != 1) return S_FALSE;
  const SelectionPosition first = selection->GetFirst();
  IOrvObject* a = ObjectAt(selection, first);
  IOrvObject* b = ObjectAt(selection, selection->GetNext(first, 1));
  // If neither object is a text, b lands here and fails the IsText test below. That happens when
  // the one counted text sits inside a group.
  IOrvObject* text = IsText(a) ? a : b;
  IOrvObject* path = IsText(a) ? b : a;
  HRESULT result = S_FALSE;
  const std::vector<uint64_t> outline = path ? RecordOf(path, kRecordCurve) : std::vector<uint64_t>{};
  if (IsText(text) && !outline.empty() && SUCCEEDED(text->ApplyRecord(AsRecord(outline)))) {
    // Read only after the outline was applied, so that writing the record back with the changed
    // flag keeps the new path.
    std::vector<uint64_t> record = RecordOf(text, kTextRecord);
    if (!record.empty()) {
      uint32_t flags = 0;
      std::memcpy(&flags, reinterpret_cast<uint8_t*>(record.data()) + kFlagsAt, sizeof flags);
      // Clears just the one bit: 0x80000003 becomes 0x00000003.
      flags &= ~kFrameFollowsText;
      std::memcpy(reinterpret_cast<uint8_t*>(record.data()) + kFlagsAt, &flags, sizeof flags);
      text->ApplyRecord(AsRecord(record));
      RedrawSelection(info.bounds, selection);
      result = S_OK;
    }
  }
  if (a) a->Release();
  if (b) b->Release();
  return result;
}

// A new text record of the same frame and flags, without style references, whose baseline is
// the straight line along the frame's bottom.
HRESULT CToolManager::StraightenBaseline(const tagSELECTIONINFO& info, IOrvSelection* selection) {
  if (info.top_level != 1 || info.type_totals[kObjectText] != 1) return S_FALSE;
  IOrvObject* text = ObjectAt(selection, selection->GetFirst());
  if (!IsText(text)) {
    if (text) text->Release();
    return S_FALSE;
  }
  HRESULT result = S_FALSE;
  const std::vector<uint64_t> record = RecordOf(text, kTextRecord);
  if (!record.empty()) {
    POINT corners[4]{};
    uint32_t flags = 0;
    std::memcpy(corners, reinterpret_cast<const uint8_t*>(record.data()) + kCornersAt, sizeof corners);
    std::memcpy(&flags, reinterpret_cast<const uint8_t*>(record.data()) + kFlagsAt, sizeof flags);
    // With a null buffer the packer only reports the size it needs; the second call, with the same
    // arguments, fills the buffer.
    const uint32_t size =
        objPackTextFrame(nullptr, 0, kNoStyle, kNoStyle, kNoStyle, &corners[0], &corners[1], &corners[2], &corners[3], flags);
    std::vector<uint64_t> straight(size / 8 + 1);
    objPackTextFrame(straight.data(), size, kNoStyle, kNoStyle, kNoStyle, &corners[0], &corners[1], &corners[2],
                     &corners[3], flags);
    // Marks the packed header with the type the old record was read under, so the object receives
    // it as a text record.
    reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(straight.data())->type = kTextRecord;
    text->ApplyRecord(AsRecord(straight));
    RedrawSelection(info.bounds, selection);
    result = S_OK;
  }
  text->Release();
  return result;
}

// Draws one rectangle covering the old and the current bounds: (0, 0, 100, 50) and (20, 10, 140,
// 40) give (0, 0, 140, 50). If the selection gives no info, only the old area is drawn.
void CToolManager::RedrawSelection(const RECT& before, IOrvSelection* selection) {
  if (!active_view_) return;
  RECT area = before;
  const tagSELECTIONINFO* info = nullptr;
  if (selection->GetInfo(&info) == S_OK && info) UnionRect(&area, &before, &info->bounds);
  active_view_->DrawDocument(&area);
}
