// SPDX-License-Identifier: GPL-3.0-or-later
// What the page engine and the pack agree on: the classes the pack serves, the plug-in
// interface the engine registers plug-ins through, and the clipboard formats of the pack's
// records.
#pragma once

#include <cstdint>

#include "kba/orv_global.h"
#include "platform/com/guid.h"
#include "platform/com/unknown.h"
#include "platform/ui/ole.h"

DEFINE_GUID(CLSID_CIECapsPlugIn, 0x6D7A12B9, 0xACED, 0x46F4, 0x85, 0xD1, 0x4D, 0xDF, 0x3C, 0x05, 0x1C, 0x5E);
DEFINE_GUID(CLSID_CIEKvd40Plugin, 0x5CBC0A60, 0x467C, 0x11D3, 0x95, 0x5A, 0x00, 0x4F, 0x4E, 0x01, 0xA5, 0x2F);
DEFINE_GUID(CLSID_CIEBmpPlugin, 0x5CBC0A61, 0x467C, 0x11D3, 0x95, 0x5A, 0x00, 0x4F, 0x4E, 0x01, 0xA5, 0x2F);
DEFINE_GUID(CLSID_CIEWmfPlugin, 0x5CBC0A62, 0x467C, 0x11D3, 0x95, 0x5A, 0x00, 0x4F, 0x4E, 0x01, 0xA5, 0x2F);
DEFINE_GUID(CLSID_CIEKbrPlugin, 0x5CBC0A63, 0x467C, 0x11D3, 0x95, 0x5A, 0x00, 0x4F, 0x4E, 0x01, 0xA5, 0x2F);
DEFINE_GUID(CLSID_CIEKvd30Plugin, 0x5CBC0A65, 0x467C, 0x11D3, 0x95, 0x5A, 0x00, 0x4F, 0x4E, 0x01, 0xA5, 0x2F);
DEFINE_GUID(CLSID_CIEHDropPlugin, 0x5CBC0A66, 0x467C, 0x11D3, 0x95, 0x5A, 0x00, 0x4F, 0x4E, 0x01, 0xA5, 0x2F);

DEFINE_GUID(IID_IOrvPlugIn, 0xC5AFE466, 0x5203, 0x11D2, 0x99, 0x7E, 0x00, 0x4F, 0x49, 0x03, 0xAB, 0x62);

// A plug-in the page engine creates through the component engine and registers: `Register`
// hands over what the plug-in offers and tells whether the engine may release it afterwards.
// The remaining operations serve tool plug-ins.
struct IOrvPlugIn : IUnknown {
  virtual HRESULT Register(IOrvGlobal* registrar, int32_t* release_after) = 0;
  virtual HRESULT Done(IOrvGlobal* registrar) = 0;
  virtual HRESULT InstallTools(IUnknown* host, void** node) = 0;
  virtual HRESULT GetStdShapeCount() = 0;
  virtual HRESULT GetStdShapeInfo(uint32_t index, void** bitmap, const char** name) = 0;
  virtual HRESULT GetStdShapeIndex(uint32_t* index, const CLSID* clsid) = 0;
  virtual HRESULT StartStdShapeTool(IUnknown* host, uint32_t index, void* node, int32_t after, void** added) = 0;
  virtual HRESULT Reserved1() = 0;
  virtual HRESULT Reserved2(void*) = 0;
  virtual HRESULT Reserved3(void*) = 0;

 protected:
  ~IOrvPlugIn() = default;
};

// Clipboard formats the platform layer leaves unnamed.
constexpr CLIPFORMAT kClipboardMetafilePicture = 3;
constexpr CLIPFORMAT kClipboardEnhancedMetafile = 14;
// The registered clipboard format of a bare package.
constexpr wchar_t kPackageClipboardFormat[] = L"KVD4{65F2E155-0799-4ebd-866A-4B63312348C9}";
