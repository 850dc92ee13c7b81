// SPDX-License-Identifier: GPL-3.0-or-later
// A page document's undo history: the manager that records edits as named steps and undoes and
// redoes whole steps, the records a step holds, and the exported functions that reach a
// document's manager through any interface of the document.
#pragma once

#include <cstdint>

#include "kba/export.h"
#include "kba/orv_document.h"
#include "platform/com/guid.h"
#include "platform/com/unknown.h"
#include "platform/win/types.h"

DEFINE_GUID(IID_IOrvUndoRecord, 0x2479D8FF, 0x08BC, 0x429A, 0xAC, 0x43, 0x44, 0x20, 0xBC, 0x7C, 0xBF, 0x66);

// One elementary change, able to take itself back and do itself again. Both calls add the area
// they change to the dirty rectangle; a failure leaves the record's state as it was.
struct IOrvUndoRecord : public IUnknown {
  virtual HRESULT Undo(RECT* dirty, IUnknown* document) = 0;
  virtual HRESULT Redo(RECT* dirty, IUnknown* document) = 0;
};

// The history, newest step first. While a step is open (tracking) Undo, Redo, Revert, the
// name queries and Flush answer E_UNEXPECTED. Undo and Redo answer S_FALSE when there is
// nothing to take; when a record of the step fails, the replay stops there, the step's records
// already replayed are brought back, and the failing record's result is answered; the steps the
// failure leaves unreachable are removed.
struct IOrvUndoManager : public IUnknown {
  virtual HRESULT Undo() = 0;
  virtual HRESULT Redo() = 0;
  // Discards the newest step without undoing it (E_NOTIMPL for a non-zero argument).
  virtual HRESULT Revert(int32_t how) = 0;
  // The name of the step Undo or Redo would take, owned by the step (null: unnamed or none).
  virtual HRESULT GetUndoName(const char** name) = 0;
  virtual HRESULT GetRedoName(const char** name) = 0;
  // Non-zero: removes the undone steps; zero: removes every step.
  virtual HRESULT Flush(int32_t redo_only) = 0;
  // Opens a step or nests into the open one. A name below 65536 is a string id of the module.
  virtual HRESULT StartTracking(HINSTANCE module, const char* name) = 0;
  virtual HRESULT StopTracking() = 0;
  virtual int32_t IsTracking() = 0;
  virtual HRESULT AddRecord(IUnknown* record) = 0;
  virtual HRESULT DisableTracking() = 0;
  virtual HRESULT EnableTracking() = 0;
  virtual HRESULT SetLimit(int32_t limit) = 0;
};

// Each takes any interface of a document; E_INVALIDARG (0 for the first) for anything else.
extern "C" KBA_API int KvdUndoIsTracking(IUnknown* document);
extern "C" KBA_API HRESULT KvdUndoStartTracking(IUnknown* document, HINSTANCE module, const char* name);
extern "C" KBA_API HRESULT KvdUndoStopTracking(IUnknown* document);
extern "C" KBA_API HRESULT KvdUndoDisableTracking(IUnknown* document);
extern "C" KBA_API HRESULT KvdUndoEnableTracking(IUnknown* document);
extern "C" KBA_API HRESULT KvdUndoRevert(IUnknown* document, int how);
extern "C" KBA_API HRESULT KvdUndoFlushRedo(IUnknown* document);

// Record makers. Each takes any interface of a document; while its history is not tracking
// nothing is made and the answer is S_FALSE (a caller that removes something through a maker
// removes it itself then). Otherwise the record goes to the open step: AddRecord's answer.
// State 1: the edit added the objects, layer or page, which exist; state 0: the edit removes
// them, and the record takes them out itself while it is made (its failure is answered).
struct tagOBJECTDATA;
extern "C" KBA_API HRESULT KvdUndoRecord_AddDelObject(IUnknown* document, const tagOBJECTDATA* objects,
                                                      unsigned long count, int state);
extern "C" KBA_API HRESULT KvdUndoRecord_AddDelLayer(IUnknown* document, int layer, int state);
extern "C" KBA_API HRESULT KvdUndoRecord_AddDelPage(IUnknown* document, unsigned long page, int state);
// The object's packed record (without its style arrays when `no_styles`), to be loaded back.
extern "C" KBA_API HRESULT KvdUndoRecord_Data(IUnknown* document, const tagOBJECTDATA* object, int no_styles);
// The object's four frame points before the edit.
extern "C" KBA_API HRESULT KvdUndoRecord_4Point(IUnknown* document, const tagOBJECTDATA* object, const POINT* frame);
// A move of a top-level object within its page: the object's handle after the move and its
// place before it (the layer, and the node it followed there, null at the bottom).
extern "C" KBA_API HRESULT KvdUndoRecord_ChangeObjectNode(IUnknown* document, const tagOBJECTDATA* object,
                                                          const tagOBJECTDATA* former);
// A group just formed: its begin marker, whose end marker follows the members. Undone, the
// members leave the group and the markers stay; redone, they join it again.
extern "C" KBA_API HRESULT KvdUndoRecord_Group(IUnknown* document, const tagOBJECTDATA* begin);
// A group its caller is about to dissolve (its members handed to the enclosing group, the end
// marker moved behind the begin marker). Undone, the group holds its members again.
extern "C" KBA_API HRESULT KvdUndoRecord_UnGroup(IUnknown* document, const tagOBJECTDATA* begin);
// An object locked (`locked` 1) or unlocked (0) by the edit.
extern "C" KBA_API HRESULT KvdUndoRecord_LockUnlock(IUnknown* document, const tagOBJECTDATA* object, int locked);
// A blend whose two key objects (the first and third objects after its begin marker) the edit
// exchanged.
extern "C" KBA_API HRESULT KvdUndoRecord_SwapBlend(IUnknown* document, const tagOBJECTDATA* begin);
