// SPDX-License-Identifier: GPL-3.0-or-later
// The vector engine's font manager: the fonts its drivers know, by index, described for GDI,
// with sinks told when the font list changes. One font manager serves the process: every
// creation of its class hands out the same object.
#pragma once

#include "kba/export.h"
#include "platform/com/guid.h"
#include "platform/com/hresult.h"
#include "platform/com/unknown.h"
#include "platform/gdi/text.h"
#include "platform/win/types.h"

DEFINE_GUID(CLSID_OrvFontManager, 0x83D40FB4, 0x18B7, 0x11D2, 0x9F, 0xDB, 0x00, 0x00, 0x44, 0x05, 0x0E, 0x60);
DEFINE_GUID(IID_IOrvFontManager, 0x7C0FE423, 0x1733, 0x11D2, 0x9F, 0xD6, 0x00, 0x00, 0x44, 0x05, 0x0E, 0x60);
DEFINE_GUID(IID_IOrvFontManagerNotify, 0x7C0FE425, 0x1733, 0x11D2, 0x9F, 0xD6, 0x00, 0x00, 0x44, 0x05, 0x0E, 0x60);

// Told when the font list changes.
struct IOrvFontManagerNotify : IUnknown {
  virtual HRESULT OnFontListChanged() = 0;
};

struct IOrvFontManager : IUnknown {
  virtual int GetFontCount() = 0;
  // The narrow (UTF-8) face name of a font, valid while the font list stays; E_INVALIDARG
  // for an index out of range.
  virtual HRESULT GetFontName(int index, const char** name) = 0;
  // 0 for a font of the symbol character set, 1 otherwise, E_INVALIDARG out of range.
  virtual HRESULT IsNotSymbolFont(int index) = 0;
  // A shared bitmap that marks the font's type, null when there is none; not the caller's.
  virtual HRESULT GetFontTypeBitmap(int index, HBITMAP* bitmap) = 0;
  // A GDI description of the font at `size` points (as pixels) in `charset`.
  virtual HRESULT GetLogFont(int index, int reserved1, int reserved2, float size, BYTE charset, int reserved3,
                             LOGFONTA* out) = 0;
  // Registers a sink (at most 64; the manager holds a reference); the cookie is its slot.
  virtual HRESULT Advise(IOrvFontManagerNotify* sink, int* cookie) = 0;
  // Releases and removes the sink; E_INVALIDARG for a cookie without one.
  virtual HRESULT Unadvise(int cookie) = 0;
  // Reads the font list anew and tells every sink.
  virtual HRESULT Rescan() = 0;
};

// The GDI character set of the user's default code page.
extern "C" KBA_API BYTE KvdGetUserDefaultCharSet();
