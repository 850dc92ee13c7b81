// SPDX-License-Identifier: GPL-3.0-or-later
// Transformed copies of the selection through the document's own transport: each selected
// object writes itself into a channel to the document's export side, which inserts the copies
// and selects them; duplicates, grids of copies and copies along a curve walk a transform path
// and move each copy from the previous one.
#include <algorithm>
#include <vector>

#include "kba/orv_progress.h"
#include "kba/orv_transport.h"
#include "kba/vector/document/document_data.h"
#include "kba/vector/document/selection.h"
#include "kba/vector/document/undo_manager.h"
#include "kba/vector/geometry/transform_paths.h"
#include "kba/vector/objects/object_holder.h"
#include "kba/vector/transport/export_side.h"
#include "kba/vector/transport/transport_records.h"
#include "kba/vector/util/double_list.h"

namespace {

enum : uint32_t {
  kUndoDuplicate = 2252,
  kUndoArrayCopy = 2260,
  kUndoCopyAlongCurve = 2261,
};

constexpr int32_t kCommandDuplicate = 14;
constexpr int32_t kCommandArrayCopy = 15;
constexpr int32_t kCommandCopyAlongCurve = 16;

// A channel to the document's own export side that selects what arrives.
class CopyChannel {
 public:
  // A constructor cannot return a failure, so it stops at the first one and keeps it in result_.
  // Callers have to check Result() before they use Core() or Channel(), which may be null.
  explicit CopyChannel(IOrvDocument* document) {
    void* found = nullptr;
    if (FAILED(document->QueryInterface(IID_IOrvTransportCore, &found)) || !found) {
      result_ = E_NOINTERFACE;
      return;
    }
    core_ = static_cast<IOrvTransportCore*>(found);
    result_ = core_->OpenMappedDocumentChannel(&channel_);
    // If the option is refused, the channel is already open; it stays in channel_ and the
    // destructor closes it.
    if (SUCCEEDED(result_)) result_ = core_->SetChannelOption(channel_, kSideOptionSelectReceived, 1);
  }
  ~CopyChannel() {
    // The channel is closed through the core, so this has to come before the core's reference is
    // released.
    if (channel_) core_->CloseChannel(channel_, 0);
    if (core_) core_->Release();
  }
  // A copy would close the same channel and release the same core twice.
  CopyChannel(const CopyChannel&) = delete;
  CopyChannel& operator=(const CopyChannel&) = delete;

  HRESULT Result() const { return result_; }
  IOrvTransportCore* Core() const { return core_; }
  void* Channel() const { return channel_; }

 private:
  IOrvTransportCore* core_ = nullptr;
  void* channel_ = nullptr;
  HRESULT result_ = S_OK;
};

// The copies' progress display under the caption "copying": opened unless the selection is
// quiet, or shared with the one already open; it closes with its last reference.
class CopyProgress {
 public:
  // `shared` is the address of the selection's progress_ slot and has to outlive this object,
  // since the destructor may write to it.
  CopyProgress(IOrvProgress** shared, bool quiet) : shared_(shared) {
    if (quiet) return;
    if (*shared_) {
      progress_ = *shared_;
      progress_->AddRef();
      return;
    }
    // Without a display the copying still goes on; Show and the destructor then do nothing.
    if (FAILED(KvdCreateProgressControl(&progress_, nullptr))) {
      progress_ = nullptr;
      return;
    }
    *shared_ = progress_;
    // The caption is passed as a number cast to a pointer, not as the address of a text.
    progress_->Step(nullptr, nullptr, reinterpret_cast<const char*>(kCopyingCaption));
  }
  ~CopyProgress() {
    if (!progress_) return;
    // The slot holds no reference of its own. It is cleared with the last release, or the next
    // CopyProgress would call AddRef on a display that is gone.
    if (progress_->Release() == 0) *shared_ = nullptr;
  }
  CopyProgress(const CopyProgress&) = delete;
  CopyProgress& operator=(const CopyProgress&) = delete;

  // `done` of `count` steps.
  void Show(size_t done, size_t count) {
    // A count of zero would divide by zero. Otherwise 3 of 4 steps show as 0.75.
    if (!progress_ || count == 0) return;
    const float fraction = static_cast<float>(done) / static_cast<float>(count);
    progress_->Step(&fraction, nullptr, nullptr);
  }

 private:
  static constexpr uintptr_t kCopyingCaption = 2196;
  IOrvProgress** shared_;
  IOrvProgress* progress_ = nullptr;
};

void Join(RECT& into, const RECT& r) {
  if (r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0) return;
  // An all-zero `into` means nothing has been joined yet, so the first real rectangle replaces it.
  // Joining {10, 10, 20, 20} to it as numbers would give {0, 0, 20, 20}.
  if (into.left == 0 && into.top == 0 && into.right == 0 && into.bottom == 0) {
    into = r;
    return;
  }
  into = {std::min(into.left, r.left), std::min(into.top, r.top), std::max(into.right, r.right),
          std::max(into.bottom, r.bottom)};
}

}  // namespace

// The channel has to be one that selects what arrives, as CopyChannel sets up: the copies then
// become the selection, and the matrix and any following Copy work on them and not on the
// originals.
HRESULT CSelection::Copy(const tagTRANSFORMMATRIX2D* matrix, bool about_centre, IOrvTransportCore* core,
                         void* channel) {
  if (!info_.count) return S_FALSE;
  // Every selected object in document order, group members included; before each top-level one
  // the page and layer it goes to.
  struct Placed {
    tagOBJECTDATA object;
    uint32_t layer;
  };
  std::vector<Placed> objects;
  for (CStdNode* layer = layers_->GetFirst(); layer; layer = layers_->GetNext(layer)) {
    if (!LayerUsable(layer)) continue;
    CStdServer* nodes = static_cast<CKWLayer*>(layer->Data())->Objects();
    for (CStdNode* node = nodes->GetFirst(); node; node = nodes->GetNext(node)) {
      CAbsObject* holder = CKWDoc::HolderOf(node);
      // The list is complete before DeselectAll is called, as it is found by the selection marks.
      if (holder->selection_mark) objects.push_back({{layer, info_.page_node, node, holder}, layers_->GetAbsIndex(layer)});
    }
  }
  const auto page = static_cast<uint32_t>(info_.page);
  CopyProgress progress(&progress_, quiet_ != 0);
  BeginChange();
  DeselectAll();
  BeginViewBatch();
  HRESULT result = S_OK;
  size_t done = 0;
  for (const Placed& placed : objects) {
    progress.Show(++done, objects.size());
    // The position is sent for top-level objects only; group members follow their group's begin
    // object without one.
    if (!placed.object.holder->group_link) {
      tagORVACTIVEPOSITION_RT position{
          {sizeof(tagORVACTIVEPOSITION_RT), kRecordActivePosition, 0, 0, 0, 0, kNoRecordId}, page, placed.layer};
      result = core->SendRecord(&position.header, 0, channel);
      if (FAILED(result)) break;
    }
    result = placed.object.holder->Export(core, channel);
    if (FAILED(result)) break;
  }
  // With the originals deselected, the selection now holds the copies, so only they are
  // transformed. Nothing is redrawn here because the callers repaint the area themselves.
  if (SUCCEEDED(result) && matrix && info_.count) result = ApplyMatrix(*matrix, about_centre, nullptr, false);
  EndViewBatch();
  info_.last_command = kCommandDuplicate;
  EndChange();
  return FAILED(result) ? result : S_OK;
}

HRESULT CSelection::DuplicateObjects(const tagTRANSFORMMATRIX2D* matrix) {
  if (!pages_ || !info_.count) return S_FALSE;
  const int32_t page = info_.page;
  const CopyChannel channel(document_);
  if (FAILED(channel.Result())) return channel.Result();
  HRESULT result = S_OK;
  {
    const UndoStepScope step(document_, kUndoDuplicate);
    // The matrix is applied as given, not about the centre as in ArrayCopy.
    result = Copy(matrix, false, channel.Core(), channel.Channel());
  }
  // After Copy the bounds are those of the copies, which is the area that needs painting. This
  // also runs after a failure, for copies that did arrive.
  InvalidateArea(page, info_.drawn_bounds);
  return result;
}

HRESULT CSelection::ArrayCopy(IOrvEnumTransformPath* path) {
  if (!pages_ || !info_.count) return S_FALSE;
  if (!path) return E_INVALIDARG;
  const int32_t page = info_.page;
  const CopyChannel channel(document_);
  if (FAILED(channel.Result())) return channel.Result();
  // Stays 0 if the path gives no count, and Show then leaves the display alone.
  int32_t steps = 0;
  path->GetCount(&steps);
  CopyProgress progress(&progress_, quiet_ != 0);
  BeginChange();
  // The single copies show no progress of their own.
  Control(kSelectionQuiet);
  BeginViewBatch();
  RECT covered{};
  HRESULT result = S_OK;
  size_t done = 0;
  {
    const UndoStepScope step(document_, kUndoArrayCopy);
    // Each step copies the previous copy.
    IOrvMatrix* step_matrix = nullptr;
    while (SUCCEEDED(result) && path->Next(&step_matrix) == S_OK) {
      double* v = nullptr;
      step_matrix->GetValues(&v);
      // The values are copied out before Release, as `v` points to memory the matrix provides.
      const tagTRANSFORMMATRIX2D move{v[0], v[1], v[2], v[3], v[4], v[5]};
      step_matrix->Release();
      // Each Copy leaves its copies selected, so the moves add up: three steps of 10 to the right
      // put copies at 10, 20 and 30 from the original.
      result = Copy(&move, true, channel.Core(), channel.Channel());
      // The bounds cover only the latest copies, so the areas are gathered for one repaint at the
      // end.
      Join(covered, info_.drawn_bounds);
      progress.Show(++done, static_cast<size_t>(std::max(steps, 0)));
    }
  }
  EndViewBatch();
  Control(kSelectionLoud);
  info_.last_command = kCommandArrayCopy;
  EndChange();
  InvalidateArea(page, covered);
  return FAILED(result) ? result : S_OK;
}

HRESULT CSelection::CopyAlongCurve(int32_t count, int32_t with_angles, int32_t half_turn) {
  if (!pages_ || !info_.count) return S_FALSE;
  // The first item is the curve the copies follow.
  const tagOBJECTDATA curve = DataOf(*EntryAt(dsDListFirst(entries_, nullptr)));
  IOrvObject* object = curve.holder->GetObject();
  if (!object) return S_FALSE;
  uint32_t size = 0;
  // An object that cannot give a curve record yields S_FALSE, and the command ends before anything
  // has changed.
  HRESULT result = object->CanApplyRecord(kRecordCurve, 1) == S_OK ? object->GetRecordSize(kRecordCurve, &size, 1)
                                                                   : S_FALSE;
  std::vector<uint8_t> record;
  if (result == S_OK) {
    record.assign(size, 0);
    result = object->PackRecord(kRecordCurve, size, reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(record.data()), 1);
  }
  object->Release();
  if (result != S_OK) return result;
  BeginChange();
  // The curve leaves the selection so that only the other items are copied and the bounds read
  // next are theirs. If it was the only item, ArrayCopy finds nothing selected and returns
  // S_FALSE.
  Deselect(&curve);
  const RECT& b = info_.bounds;
  const POINT centre{b.left + std::abs(b.right - b.left) / 2, b.top + std::abs(b.bottom - b.top) / 2};
  IOrvEnumTransformPath* path = nullptr;
  result = mtGetPathBasedTransformPath(&path, &centre, static_cast<uint32_t>(count), with_angles, half_turn,
                                       reinterpret_cast<const tagORVTRANSPORTHEADER_RT*>(record.data()));
  if (SUCCEEDED(result)) {
    const UndoStepScope step(document_, kUndoCopyAlongCurve);
    result = ArrayCopy(path);
    path->Release();
  }
  // Set after ArrayCopy, which has stored its own command number here, just as ArrayCopy replaces
  // the one each Copy stores.
  info_.last_command = kCommandCopyAlongCurve;
  EndChange();
  return result;
}
