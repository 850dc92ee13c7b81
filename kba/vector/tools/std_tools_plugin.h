// SPDX-License-Identifier: GPL-3.0-or-later
// The page engine's own tool plug-in: it gives every new tool host the tool manager and the
// zoom manager, and offers the standard shapes (rectangles, ellipses and the polygon and star
// family) with their creation tool.
#pragma once

#include "kba/tool_plugins.h"

class CStdToolsPlugIn final : public IOrvPlugIn {
 public:
  HRESULT QueryInterface(REFIID iid, void** out) override;
  ULONG AddRef() override { return static_cast<ULONG>(++references_); }
  ULONG Release() override;

  HRESULT Init(IOrvGlobal*, int* declined) override;
  HRESULT Done(IOrvGlobal*) override { return S_OK; }
  // Adds the tool manager after the node in `chain` (the head for none) and the zoom manager
  // after it; `chain` ends on the zoom manager's node, the place for tools started from the panel.
  HRESULT AttachToolHost(IOrvToolHost* host, intptr_t* chain) override;
  uint32_t GetStdShapeCount() override;
  HRESULT GetStdShapeInfo(uint32_t index, HBITMAP* bitmap, const char** name) override;
  HRESULT FindStdShape(uint32_t* index, REFCLSID clsid) override;
  // `where` and `after` place the creation tool; `out` receives its node.
  HRESULT StartStdShapeTool(IOrvToolHost* host, uint32_t index, void* where, int after, void** out) override;
  HRESULT Reserved() override { return S_OK; }

 private:
  ~CStdToolsPlugIn() override = default;
  int32_t references_ = 0;
};

// A new plug-in without a reference, for the table of built-in classes.
IUnknown* KvdConstructStdToolsPlugIn(int kind);
// Lets the component engine create the plug-in by its class (or forgets it).
void KvdRegisterStdToolsPlugIn(bool registered);
