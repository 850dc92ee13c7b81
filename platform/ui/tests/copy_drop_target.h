// SPDX-License-Identifier: GPL-3.0-or-later
// A drop target for the drag tests: it takes copies only (every other effect is refused), and
// hands each dropped data object to the test's Dropped, which keeps what it needs of it.
#pragma once

#include "platform/ui/ole.h"

class CopyDropTarget : public IDropTarget {
 public:
  virtual ~CopyDropTarget() = default;
  // The test owns the target: it lives on the test's stack and counts no references.
  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
  HRESULT DragEnter(IDataObject*, DWORD, POINTL, DWORD* effect) override { return Take(effect); }
  HRESULT DragOver(DWORD, POINTL, DWORD* effect) override { return Take(effect); }
  HRESULT DragLeave() override { return S_OK; }
  HRESULT Drop(IDataObject* data, DWORD, POINTL, DWORD* effect) override {
    Dropped(data);
    return Take(effect);
  }

 protected:
  virtual void Dropped(IDataObject* data) = 0;

 private:
  static HRESULT Take(DWORD* effect) {
    *effect &= DROPEFFECT_COPY;
    return S_OK;
  }
};
