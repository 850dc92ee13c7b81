// SPDX-License-Identifier: GPL-3.0-or-later
// Tool plug-ins: components named by the description files that contribute tools to every
// tool host and offer standard shapes. The engine keeps them in load order, the standard tools
// plug-in first, and numbers their standard shapes one after the other.
#pragma once

#include <cstdint>

#include "kba/export.h"
#include "kba/orv_global.h"
#include "kba/orv_tool_host.h"
#include "platform/com/guid.h"
#include "platform/com/unknown.h"
#include "platform/win/types.h"

// {C5AFE466-5203-11D2-997E-004F4903AB62}
DEFINE_GUID(IID_IOrvPlugIn, 0xC5AFE466, 0x5203, 0x11D2, 0x99, 0x7E, 0x00, 0x4F, 0x49, 0x03, 0xAB, 0x62);
// {C68B44E6-1DF7-4CFB-BAE9-5EE6D62D971B}: the standard tools plug-in.
DEFINE_GUID(CLSID_StdToolsPlugIn, 0xC68B44E6, 0x1DF7, 0x4CFB, 0xBA, 0xE9, 0x5E, 0xE6, 0xD6, 0x2D, 0x97, 0x1B);

struct IOrvPlugIn : IUnknown {
  // Sets *declined to non-zero when the plug-in does not want to be used.
  virtual HRESULT Init(IOrvGlobal* global, int* declined) = 0;
  virtual HRESULT Done(IOrvGlobal* global) = 0;
  // `chain` holds the value the plug-in before left; the plug-in may replace it.
  virtual HRESULT AttachToolHost(IOrvToolHost* host, intptr_t* chain) = 0;
  virtual uint32_t GetStdShapeCount() = 0;
  virtual HRESULT GetStdShapeInfo(uint32_t index, HBITMAP* bitmap, const char** name) = 0;
  // 0 with the local index when the plug-in owns the shape class.
  virtual HRESULT FindStdShape(uint32_t* index, REFCLSID clsid) = 0;
  virtual HRESULT StartStdShapeTool(IOrvToolHost* host, uint32_t index, void* data, int flags, void** tool) = 0;
  virtual HRESULT Reserved() = 0;
  virtual ~IOrvPlugIn() = default;
};

extern "C" KBA_API uint32_t KvdCAPGetStdShapeToolCount();
extern "C" KBA_API HRESULT KvdCAPGetStdShapeToolInfo(uint32_t index, HBITMAP* bitmap, const char** name);
extern "C" KBA_API HRESULT KvdCAPStartStdShapeCreateTool(IOrvToolHost* host, uint32_t index, void* data, int flags,
                                                         void** tool);
// 0 with the index of the shape class, 1 with index -1 when no plug-in owns it.
extern "C" KBA_API HRESULT KvdCAPGetStdShapeIndex(uint32_t* index, REFCLSID clsid);
// Lets each plug-in in order attach to a new tool host; the first failure ends the walk.
// 1 when there are no plug-ins.
extern "C" KBA_API HRESULT KvdAttachToolPlugins(IOrvToolHost* host, intptr_t* chain);
// 0 when loaded (or declined), 1 when the class was met before, E_UNEXPECTED before the
// engine's start, or the creation error.
extern "C" KBA_API HRESULT KvdLoadToolPlugin(REFCLSID clsid);
