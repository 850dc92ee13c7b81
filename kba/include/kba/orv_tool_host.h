// SPDX-License-Identifier: GPL-3.0-or-later
// The tool host of a page document: the document's event hub. Everything the document changes,
// every input a view receives and every request of an editing tool becomes a tool event (a code
// and a data block) sent to the host, which interprets a few codes itself and passes the event
// to its tools in list order until one takes it. The host is part of the document and shares
// its identity; its tools run on the document's owner thread.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kba/export.h"
#include "kba/orv_document.h"
#include "kba/orv_object.h"
#include "platform/com/guid.h"
#include "platform/com/unknown.h"
#include "platform/win/types.h"

// The start data a caller hands a new tool; the host passes it through unchanged.
struct tagEVUSERINITTOOLDATA;
// A place in the host's list of tools.
struct tagORVTOOLPOSITION;

// The events the host interprets before its tools see them.
enum : uint32_t {
  kToolLeftDown = 1,
  kToolRightDown = 2,
  kToolMiddleDown = 3,
  kToolLeftUp = 4,
  kToolRightUp = 5,
  kToolMiddleUp = 6,
  kToolSuspend = 10,
  kToolResume = 11,
  kToolDrawFeedback = 12,
  kToolStarted = 13,
  kToolViewAttached = 17,
  kToolViewDetached = 18,
  kToolStartData = 19,
  kToolPropertyChanged = 26,
  kToolLeftDouble = 30,
  kToolRightDouble = 31,
  kToolMiddleDouble = 32,
  kToolStopped = 33,
  kToolViewActive = 421,
  kToolViewInactive = 422,
};
// The document's own events, which the engine's global object sees as well.
constexpr uint32_t kToolFirstDocumentEvent = 400;
constexpr uint32_t kToolLastDocumentEvent = 599;

// The mouse-button bits of the host's input state.
constexpr uint32_t kToolButtonLeft = 0x8;
constexpr uint32_t kToolButtonRight = 0x80;
constexpr uint32_t kToolButtonMiddle = 0x100;

#pragma pack(push, 4)
// The block of event 13, which a tool receives alone when it joins a host.
struct tagORVTOOLSTART {
  uint32_t size;  // 56
  uint32_t kind;  // 2
  IUnknown* document;
  struct IOrvToolHost* host;
  IOrvView* view;  // the active view, or null
  GUID context;    // the context given to AddTool
  HWND mainframe;
};
// The block of event 12: a tool draws its feedback into a view's device context.
struct tagORVTOOLFEEDBACK {
  uint64_t unused;
  IOrvView* view;
  IOrvMapper* mapper;
  HDC dc;
  HRGN clip;
};
// The block of event 26, a command fired in a UI manager: its context and view, the manager,
// the group and the item.
struct tagORVTOOLPROPERTY {
  uint32_t size;     // 40
  uint32_t version;  // 2
  void* first;
  void* second;
  IOrvUIManager* manager;
  int32_t group;
  int32_t control;
};
#pragma pack(pop)
static_assert(sizeof(tagORVTOOLSTART) == 56 && offsetof(tagORVTOOLSTART, document) == 8);
static_assert(offsetof(tagORVTOOLSTART, host) == 16 && offsetof(tagORVTOOLSTART, view) == 24);
static_assert(offsetof(tagORVTOOLSTART, context) == 32 && offsetof(tagORVTOOLSTART, mainframe) == 48);
static_assert(sizeof(tagORVTOOLFEEDBACK) == 40 && offsetof(tagORVTOOLFEEDBACK, view) == 8);
static_assert(offsetof(tagORVTOOLFEEDBACK, mapper) == 16 && offsetof(tagORVTOOLFEEDBACK, dc) == 24);
static_assert(offsetof(tagORVTOOLFEEDBACK, clip) == 32);
static_assert(offsetof(tagORVTOOLPROPERTY, first) == 8 && offsetof(tagORVTOOLPROPERTY, second) == 16);
static_assert(offsetof(tagORVTOOLPROPERTY, manager) == 24 && offsetof(tagORVTOOLPROPERTY, group) == 32);
static_assert(offsetof(tagORVTOOLPROPERTY, control) == 36);

// The host: a tool itself, whose OnEvent interprets the event and dispatches it. Its counting
// is the document's.
struct IOrvToolHost : IOrvTool {
  // Connects the tool plug-ins' command providers and ends the suspension the host starts in.
  virtual HRESULT Start() = 0;
  // Passes the event to every tool but the sender until one takes it (S_OK) or fails.
  virtual HRESULT Dispatch(IOrvTool* sender, uint32_t code, void* data) = 0;
  // A new tool after `where` (the front without one) for a nonzero `after`, before it (the end
  // without one) otherwise, sent its start events; S_FALSE when it refused to start.
  virtual HRESULT AddTool(IOrvTool* tool, const GUID* context, tagEVUSERINITTOOLDATA* start, tagORVTOOLPOSITION* where,
                          int32_t after, tagORVTOOLPOSITION** out) = 0;
  virtual HRESULT FindTool(IOrvTool* tool, tagORVTOOLPOSITION** out) = 0;
  virtual HRESULT RemoveTool(IOrvTool* tool) = 0;
  virtual HRESULT RemoveToolAt(tagORVTOOLPOSITION* position) = 0;
  virtual HRESULT GetProviderData(void** out) = 0;
  virtual HRESULT CaptureMouse(IOrvView* view) = 0;
  virtual HRESULT ReleaseMouse(IOrvView* view) = 0;
  virtual HRESULT StartTimer(IOrvView* view, uint32_t milliseconds, uint32_t* id) = 0;
  virtual HRESULT StopTimer(IOrvView* view, uint32_t id) = 0;
  // The modifier keys and mouse buttons held.
  virtual HRESULT GetInputState(uint32_t* out) = 0;
  virtual HRESULT EraseFeedback(IOrvView* view, IOrvTool* tool) = 0;
  virtual HRESULT DrawFeedback(IOrvView* view, IOrvTool* tool) = 0;
  // Nonzero adds a lock, zero removes one.
  virtual HRESULT LockFeedback(int32_t lock) = 0;
};

// Sends a tool event to a host on the thread that owns its document: directly when the caller
// is that thread, else marshalled there and waited for. The host's answer; S_FALSE for a null
// host, E_FAIL when the owner thread takes no calls.
KBA_API HRESULT KvdToolSendEvent(IOrvToolHost* host, IOrvTool* sender, uint32_t code, void* data);
// The same through the document's tool host; S_FALSE when the object has none.
KBA_API HRESULT KvdToolSendEventToDocument(IUnknown* document, IOrvTool* sender, uint32_t code, void* data);
// Makes a tool by class and adds it to the document's host: at the end of the list for a nonzero
// `append`, at the front otherwise. The host holds the tool's one reference.
KBA_API HRESULT KvdToolCreate(const GUID& tool_class, const GUID& context, IUnknown* document,
                              tagEVUSERINITTOOLDATA* start, int32_t append);
// The thread that owns the document behind an interface; 0 for what is no document.
KBA_API DWORD KvdGetDocumentThread(IUnknown* object);
// A view's window message offered to the window, mouse and character translators of
// tool_events.h in this order: the first answer other than S_FALSE, or S_FALSE when none took it.
KBA_API HRESULT ProcessViewMessage(IOrvView* view, IOrvToolHost* host, IOrvTool* tool, const MSG* message);
