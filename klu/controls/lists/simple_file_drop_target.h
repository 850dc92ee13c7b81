// SPDX-License-Identifier: GPL-3.0-or-later
// A drop target for files dragged from the desktop or another window: it reads the dropped
// file list once when the drag enters, scrolls its window while the pointer rests near an
// edge, chooses the effect from the keys held and hands the list to OnDropFiles. Lists and
// views derive from it and register their window.
#pragma once

#include "platform/ui/ole.h"
#include "platform/win/types.h"

class CSimpleFileDropTarget : public IDropTarget {
 public:
  // Edge zone width, scroll step and the rest before scrolling starts.
  static constexpr int kScrollZone = 10;
  static constexpr int kScrollStep = 20;
  static constexpr DWORD kScrollDelayMs = 500;

  CSimpleFileDropTarget() = default;
  CSimpleFileDropTarget(const CSimpleFileDropTarget&) = delete;
  CSimpleFileDropTarget& operator=(const CSimpleFileDropTarget&) = delete;
  virtual ~CSimpleFileDropTarget();

  HRESULT QueryInterface(REFIID iid, void** object) override;
  ULONG AddRef() override;
  ULONG Release() override;
  HRESULT DragEnter(IDataObject* data, DWORD keys, POINTL point, DWORD* effect) override;
  HRESULT DragOver(DWORD keys, POINTL point, DWORD* effect) override;
  HRESULT DragLeave() override;
  HRESULT Drop(IDataObject* data, DWORD keys, POINTL point, DWORD* effect) override;

  // The effects the files may have at the client point; the base takes copies.
  virtual DWORD CanAcceptFiles(const wchar_t* /*files*/, POINT /*point*/) { return DROPEFFECT_COPY; }
  virtual void DragScroll(POINT step);
  virtual void OnDragPosition(POINT /*point*/) {}
  virtual void OnDragEnter() {}
  virtual void OnDragLeave() {}
  // The dropped paths, each ended by a zero, the list by a second one; TRUE when taken.
  virtual BOOL OnDropFiles(const wchar_t* files, DWORD effect, POINT point) = 0;

  BOOL Register(HWND window, void* moduleState);
  void Revoke();
  HWND RegisteredWindow() const { return registeredWindow; }
  // The names of the running drag (null when it carries none).
  const wchar_t* DraggedFiles() const;

 private:
  void ReadFiles(IDataObject* data);
  void FreeFiles();
  void ScrollNearEdges(POINT client, DWORD* effect);

  ULONG references = 1;
  HWND registeredWindow = nullptr;
  BOOL hasFiles = FALSE;
  IDataObject* dragData = nullptr;
  DROPFILES* files = nullptr;
  DWORD scrollStartTick = 0;
  void* moduleState = nullptr;
};
