// SPDX-License-Identifier: GPL-3.0-or-later
// The records of a document's undo history that take objects, layers and pages out and put them
// back. Each is a toggle: a replay in state 1 (present) takes its content out and keeps it,
// a replay in state 0 puts it back, and the same operation serves for undo and redo. A record
// destroyed in state 0 deletes what it keeps. A replay the document refuses changes nothing
// and answers the document's failure.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "kba/node_server.h"
#include "kba/orv_document.h"
#include "kba/orv_undo.h"
#include "kba/orv_unknown.h"

class CUndoToggle : public COrvUnknown<IOrvUndoRecord, IID_IOrvUndoRecord> {
 public:
  HRESULT Undo(RECT* dirty, IUnknown*) override { return Toggle(dirty); }
  HRESULT Redo(RECT* dirty, IUnknown*) override { return Toggle(dirty); }
  // Takes the content out (state 1 to 0) or puts it back (0 to 1).
  HRESULT Toggle(RECT* dirty);

 protected:
  CUndoToggle() = default;
  virtual HRESULT TakeOut(RECT* dirty) = 0;
  virtual HRESULT PutBack(RECT* dirty) = 0;
  bool present_ = true;
};

// Each is made present; a record of a removal is toggled once as it is made. The documents and
// layers are not counted: the history that owns the records belongs
// to the document.
class CUndoRecordAddDelObject final : public CUndoToggle {
 public:
  CUndoRecordAddDelObject(IOrvDocument* document, const tagOBJECTDATA* objects, uint32_t count)
      : document_(document), objects_(objects, objects + count) {}
  ~CUndoRecordAddDelObject() override;

 private:
  HRESULT TakeOut(RECT* dirty) override;
  HRESULT PutBack(RECT* dirty) override;
  IOrvDocument* const document_;
  const std::vector<tagOBJECTDATA> objects_;
  tagORVDETACHEDOBJECTS* held_ = nullptr;
};

// An object's packed record, with a reference on every style it names; each replay loads it
// into the object and keeps the state it replaced.
class CUndoRecordData final : public COrvUnknown<IOrvUndoRecord, IID_IOrvUndoRecord> {
 public:
  CUndoRecordData(IUnknown* document, const tagOBJECTDATA& object, int no_styles)
      : document_(document), object_(object), no_styles_(no_styles) {}
  ~CUndoRecordData() override;
  // Packs the object's present state; false when it cannot.
  bool Keep();
  HRESULT Undo(RECT* dirty, IUnknown*) override { return Swap(dirty); }
  HRESULT Redo(RECT* dirty, IUnknown*) override { return Swap(dirty); }

 private:
  HRESULT Swap(RECT* dirty);
  // The object's present record with its style references taken, or an empty one.
  std::vector<uint8_t> Pack();
  void Drop(std::vector<uint8_t>& record);
  IUnknown* const document_;
  const tagOBJECTDATA object_;
  const int no_styles_;
  std::vector<uint8_t> kept_;
};

// An object's four frame points; each replay sets them and keeps the ones they replaced.
class CUndoRecord4Point final : public COrvUnknown<IOrvUndoRecord, IID_IOrvUndoRecord> {
 public:
  CUndoRecord4Point(const tagOBJECTDATA& object, const POINT* frame) : object_(object) {
    std::copy(frame, frame + 4, frame_);
  }
  HRESULT Undo(RECT* dirty, IUnknown*) override { return Swap(dirty); }
  HRESULT Redo(RECT* dirty, IUnknown*) override { return Swap(dirty); }

 private:
  HRESULT Swap(RECT* dirty);
  const tagOBJECTDATA object_;
  POINT frame_[4];
};

// A top-level object's move within its page; each replay puts it back after the node it
// followed (or at the bottom of the layer) and keeps the place it left.
class CUndoRecordChangeObjectNode final : public COrvUnknown<IOrvUndoRecord, IID_IOrvUndoRecord> {
 public:
  CUndoRecordChangeObjectNode(IOrvDocument* document, const tagOBJECTDATA& object, const tagOBJECTDATA& former)
      : document_(document), object_(object), former_(former) {}
  HRESULT Undo(RECT* dirty, IUnknown*) override { return Swap(dirty); }
  HRESULT Redo(RECT* dirty, IUnknown*) override { return Swap(dirty); }

 private:
  HRESULT Swap(RECT* dirty);
  IOrvDocument* const document_;
  tagOBJECTDATA object_;
  tagOBJECTDATA former_;
};

// A group's links, between the group held together (its direct members linked to its begin
// marker, its end marker behind them) and dissolved (the members handed to the group that
// encloses it, none at top level). It keeps the begin marker, the end marker, the node the end
// marker follows while the group holds its members, and the begin marker's own link.
class CUndoGroupLinks : public COrvUnknown<IOrvUndoRecord, IID_IOrvUndoRecord> {
 public:
  // Whether the handle names a whole group in its layer.
  static bool IsGroup(const tagOBJECTDATA& begin);
  explicit CUndoGroupLinks(const tagOBJECTDATA& begin);

 protected:
  // The end marker back behind the members, which take the begin marker as their group again.
  HRESULT Rebuild();
  // The direct members go to the enclosing group; with `close` the end marker follows the begin
  // marker at once and the begin marker leaves the enclosing group, as ungrouping leaves them.
  HRESULT Dissolve(bool close);

 private:
  // The layer's list while it still holds all three nodes, else null.
  CStdServer* Objects() const;
  const tagOBJECTDATA begin_;
  CStdNode* const end_;
  CStdNode* const end_after_;
  CStdNode* const outer_;
};

// A group formed; undoing it leaves the markers where they are and unlinks the members.
class CUndoRecordGroup final : public CUndoGroupLinks {
 public:
  using CUndoGroupLinks::CUndoGroupLinks;
  HRESULT Undo(RECT*, IUnknown*) override { return Dissolve(false); }
  HRESULT Redo(RECT*, IUnknown*) override { return Rebuild(); }
};

// A group about to be dissolved by its maker's caller; undoing it builds the group again.
class CUndoRecordUnGroup final : public CUndoGroupLinks {
 public:
  using CUndoGroupLinks::CUndoGroupLinks;
  HRESULT Undo(RECT*, IUnknown*) override { return Rebuild(); }
  HRESULT Redo(RECT*, IUnknown*) override { return Dissolve(true); }
};

// An object locked (`locked` 1) or unlocked: each replay sets the lock bit of its holder the
// other way.
class CUndoRecordLockUnlock final : public COrvUnknown<IOrvUndoRecord, IID_IOrvUndoRecord> {
 public:
  CUndoRecordLockUnlock(const tagOBJECTDATA& object, int locked) : object_(object), locked_(locked != 0) {}
  HRESULT Undo(RECT*, IUnknown*) override { return Toggle(); }
  HRESULT Redo(RECT*, IUnknown*) override { return Toggle(); }

 private:
  HRESULT Toggle();
  const tagOBJECTDATA object_;
  bool locked_;
};

// A blend's two key objects, the first and third nodes after its begin marker, exchanged: each
// replay exchanges them again.
class CUndoRecordSwapBLend final : public COrvUnknown<IOrvUndoRecord, IID_IOrvUndoRecord> {
 public:
  explicit CUndoRecordSwapBLend(const tagOBJECTDATA& begin) : begin_(begin) {}
  HRESULT Undo(RECT*, IUnknown*) override { return Swap(); }
  HRESULT Redo(RECT*, IUnknown*) override { return Swap(); }

 private:
  HRESULT Swap();
  const tagOBJECTDATA begin_;
};

// The record makers the drawing objects call before they change.
const struct ObjectUndoMakers* DocumentUndoMakers();

// A layer or page taken out through its owner's detach operation, kept in its hold, put back
// through the restore operation and freed with the record when it is still out.
template <typename Owner, typename Hold, HRESULT (Owner::*kDetach)(int32_t, Hold**), HRESULT (Owner::*kRestore)(Hold*),
          HRESULT (Owner::*kFree)(Hold*)>
class CUndoRecordHeld : public CUndoToggle {
 public:
  CUndoRecordHeld(Owner* owner, int32_t index) : owner_(owner), index_(index) {}
  ~CUndoRecordHeld() override {
    if (held_) (owner_->*kFree)(held_);
  }

 protected:
  virtual void Restored() {}
  Owner* const owner_;
  const int32_t index_;

 private:
  HRESULT TakeOut(RECT*) override { return (owner_->*kDetach)(index_, &held_); }
  HRESULT PutBack(RECT*) override {
    const HRESULT restored = (owner_->*kRestore)(held_);
    if (FAILED(restored)) return restored;
    held_ = nullptr;  // the owner freed the hold
    Restored();
    return S_OK;
  }
  Hold* held_ = nullptr;
};

// A restored layer becomes the current one.
class CUndoRecordAddDelLayer final
    : public CUndoRecordHeld<IOrvVirtualLayers, tagORVLAYERHOLD, &IOrvVirtualLayers::DetachLayer,
                             &IOrvVirtualLayers::RestoreLayer, &IOrvVirtualLayers::FreeDetachedLayer> {
 public:
  using CUndoRecordHeld::CUndoRecordHeld;

 private:
  void Restored() override { owner_->SetCurrentLayer(index_); }
};

using CUndoRecordAddDelPage = CUndoRecordHeld<IOrvDocument, tagORVPAGEHOLD, &IOrvDocument::DetachPage,
                                              &IOrvDocument::RestorePage, &IOrvDocument::FreeDetachedPage>;
