// SPDX-License-Identifier: GPL-3.0-or-later
// The UI manager: groups of numbered items shared by the page engine and its host, each item a
// state word and perhaps a control object of the host that shows or executes it. Controls are
// called only on the thread that made the manager; state words may change on any thread.
#pragma once

#include <cstdint>

#include "kba/export.h"
#include "platform/com/guid.h"
#include "platform/com/unknown.h"

DEFINE_GUID(IID_IOrvUIManager, 0x2DBFB320, 0x94F6, 0x11D2, 0xAC, 0xDC, 0x00, 0x4F, 0x4E, 0x01, 0xA5, 0x2F);
DEFINE_GUID(CLSID_UIManager, 0x83D40FBC, 0x18B7, 0x11D2, 0x9F, 0xDB, 0x00, 0x00, 0x44, 0x05, 0x0E, 0x60);
// The group of a document's commands, whose items hold the text settings among others.
DEFINE_GUID(GUID_UIDocument, 0xD0A0A0F3, 0x9672, 0x11D2, 0xAC, 0xE1, 0x00, 0x4F, 0x4E, 0x01, 0xA5, 0x2F);
// The group of a view's commands, in the manager the view hands out.
DEFINE_GUID(GUID_UIView, 0xD0A0A0F2, 0x9672, 0x11D2, 0xAC, 0xE1, 0x00, 0x4F, 0x4E, 0x01, 0xA5, 0x2F);
// The group of the vector editor's settings in the process's manager.
DEFINE_GUID(GUID_UIDialogData, 0xD0A0A0F4, 0x9672, 0x11D2, 0xAC, 0xE1, 0x00, 0x4F, 0x4E, 0x01, 0xA5, 0x2F);

constexpr uint32_t kUIStateEnabled = 4;
constexpr uint32_t kUIStateShown = 8;
constexpr uint32_t kUIMostGroups = 32;
constexpr uint32_t kUINoGroup = 0xFFFFFFFFu;

// A host's control of items: told of state changes, handed a new value (Invoke, the address of
// an 8-byte cell; S_OK when it changed, S_FALSE when it did not) and asked for its value (Query,
// the address of the cell to fill).
struct IOrvUICtrlObject : IUnknown {
  virtual HRESULT StateChanged(uint32_t group, uint32_t item, uint32_t value) = 0;
  virtual HRESULT Invoke(uint32_t group, uint32_t item, intptr_t value) = 0;
  virtual HRESULT Query(uint32_t group, uint32_t item, intptr_t value) = 0;
};

struct IOrvUIManager : IUnknown {
  virtual HRESULT SetContext(void* context, IUnknown* view, IUnknown* tool_host) = 0;
  // The first free of the 32 group records; E_FAIL when none is free.
  virtual HRESULT RegisterGroup(const GUID* id, uint32_t count, uint32_t* states, int clear, uint32_t* index) = 0;
  virtual HRESULT UnregisterGroup(uint32_t index) = 0;
  virtual HRESULT FindGroup(const GUID* id, int32_t* index) = 0;
  virtual HRESULT GetStateArray(uint32_t index, uint32_t** states) = 0;
  virtual HRESULT SetControl(uint32_t index, uint32_t item, IOrvUICtrlObject* control) = 0;
  // 1 when the item is not enabled or no tool host is set.
  virtual HRESULT FireCommand(uint32_t index, uint32_t item) = 0;
  virtual HRESULT SetState(uint32_t index, uint32_t item, uint32_t value, int notify) = 0;
  virtual HRESULT SetStateBits(uint32_t index, uint32_t item, uint32_t bits, int notify) = 0;
  virtual HRESULT ClearStateBits(uint32_t index, uint32_t item, uint32_t bits, int notify) = 0;
  virtual HRESULT GetState(uint32_t index, uint32_t item, uint32_t* value) = 0;
  // The control's answer; 1 off the owner thread.
  virtual HRESULT Invoke(uint32_t index, uint32_t item, intptr_t value, int refresh) = 0;
  virtual HRESULT Query(uint32_t index, uint32_t item, intptr_t value) = 0;
  virtual HRESULT Refresh(uint32_t index) = 0;
};

// The process's manager with a reference added, made on first request when `create` is set.
KBA_API IOrvUIManager* KvdGetGlobalUIManager(int create);
