// SPDX-License-Identifier: GPL-3.0-or-later
// The page engine's font manager and its font drivers. The manager joins the font lists of
// up to four drivers into one numbering (each driver's fonts follow the previous driver's),
// forwards questions about a font number to the driver that owns it, and tells the sinks
// advised to it when the fonts change. The engine makes one manager at its start, keeps it as
// a stock object and adds the TrueType font driver, which lists the installed scalable faces
// once per family and lists them anew whenever the system announces a font change.
#pragma once

#include "kba/export.h"
#include "kba/styles.h"
#include "platform/com/guid.h"
#include "platform/com/hresult.h"
#include "platform/com/unknown.h"
#include "platform/gdi/text.h"
#include "platform/win/types.h"

DEFINE_GUID(CLSID_OrvFontManager, 0x83D40FB4, 0x18B7, 0x11D2, 0x9F, 0xDB, 0x00, 0x00, 0x44, 0x05, 0x0E, 0x60);
DEFINE_GUID(CLSID_TTFontDriver, 0x83D40FB5, 0x18B7, 0x11D2, 0x9F, 0xDB, 0x00, 0x00, 0x44, 0x05, 0x0E, 0x60);
DEFINE_GUID(IID_IOrvFontManager, 0x7C0FE423, 0x1733, 0x11D2, 0x9F, 0xD6, 0x00, 0x00, 0x44, 0x05, 0x0E, 0x60);
DEFINE_GUID(IID_IOrvFontManagerNotify, 0x7C0FE425, 0x1733, 0x11D2, 0x9F, 0xD6, 0x00, 0x00, 0x44, 0x05, 0x0E, 0x60);
DEFINE_GUID(IID_IOrvFontDriver, 0x7C0FE426, 0x1733, 0x11D2, 0x9F, 0xD6, 0x00, 0x00, 0x44, 0x05, 0x0E, 0x60);

// A document's style manager and its styles, in which font styles are made.
struct IOrvStyleManager;
struct IOrvStyle;

// The error of a full table: all four driver slots or all 64 sink slots taken.
constexpr HRESULT KVD_E_NO_MORE_SLOTS = static_cast<HRESULT>(0xE0000400);

// Style flags of a font's style variants.
constexpr DWORD KVD_FONT_BOLD = 1;
constexpr DWORD KVD_FONT_ITALIC = 2;
constexpr DWORD KVD_FONT_UNDERLINE = 4;
constexpr DWORD KVD_FONT_STRIKEOUT = 8;

// Told when the fonts change.
struct IOrvFontManagerNotify : IUnknown {
  virtual HRESULT OnFontListChanged() = 0;
};

struct IOrvFontManager;

// A source of fonts, numbered from 0. Face names are narrow (UTF-8) and the driver's.
struct IOrvFontDriver : IUnknown {
  // The manager it tells of changes, not counted: E_UNEXPECTED when one is set already.
  virtual HRESULT SetNotifySink(IOrvFontManager* sink) = 0;
  virtual int GetFontCount() = 0;
  virtual HRESULT GetFontName(int n, const char** name) = 0;
  // S_OK and the number of the first font of that face (case-insensitive); S_FALSE and -1.
  virtual HRESULT FindFont(const char* name, int* n) = 0;
  // 1 for a font whose character set is not the symbol set, 0 for a symbol font.
  virtual HRESULT IsTextFont(int n) = 0;
  // The shared bitmap of the font's kind (not the caller's to delete; null when the language
  // module has none).
  virtual HRESULT GetFontTypeBitmap(int n, HBITMAP* bitmap) = 0;
  // The style variants of the family: their number, and the name (32 bytes) and KVD_FONT_*
  // flags of one of them.
  virtual int GetStyleCount(int n) = 0;
  virtual HRESULT GetStyleInfo(int n, int style, char* name, DWORD* flags) = 0;
  // A font style of the family made in a style manager, its id and the style (released when
  // `style` is null); `parent` is the parent font style's id, -1 for none.
  virtual HRESULT CreateFontStyle(int n, IOrvStyleManager* manager, const char* name, DWORD flags, float size,
                                  BYTE charset, int parent, int* id, IOrvStyle** style) = 0;
  // The GDI description of a font style of the family that is not made.
  virtual HRESULT GetLogFont(int n, IOrvStyleManager* manager, DWORD flags, float size, BYTE charset, int parent,
                             LOGFONTA* out) = 0;
  virtual HRESULT GetStyleClassID(CLSID* clsid) = 0;
};

struct IOrvFontManager : IUnknown {
  // S_OK; S_FALSE when a driver of the class is there already; KVD_E_NO_MORE_SLOTS; the
  // component engine's or the driver's error.
  virtual HRESULT AddDriver(REFCLSID driver) = 0;
  // S_OK; S_FALSE without a driver of the class.
  virtual HRESULT RemoveDriver(REFCLSID driver) = 0;
  virtual int GetFontCount() = 0;
  // The forwarded questions answer E_INVALIDARG for a number no driver owns.
  virtual HRESULT GetFontName(int n, const char** name) = 0;
  // S_OK and the number from the first driver that knows the face; S_FALSE when none does.
  virtual HRESULT FindFont(const char* name, int* n) = 0;
  virtual HRESULT IsTextFont(int n) = 0;
  virtual HRESULT GetFontTypeBitmap(int n, HBITMAP* bitmap) = 0;
  virtual int GetStyleCount(int n) = 0;
  virtual HRESULT GetStyleInfo(int n, int style, char* name, DWORD* flags) = 0;
  virtual HRESULT CreateFontStyle(int n, IOrvStyleManager* manager, const char* name, DWORD flags, float size,
                                  BYTE charset, int parent, int* id, IOrvStyle** style) = 0;
  // E_NOTIMPL.
  virtual HRESULT Reserved() = 0;
  virtual HRESULT GetLogFont(int n, IOrvStyleManager* manager, DWORD flags, float size, BYTE charset, int parent,
                             LOGFONTA* out) = 0;
  // The cookie (0-63) of the first free slot, the sink held with one reference; E_INVALIDARG
  // for null arguments; KVD_E_NO_MORE_SLOTS with the cookie -1.
  virtual HRESULT Advise(IOrvFontManagerNotify* sink, int* cookie) = 0;
  // Releases the sink; E_INVALIDARG for a cookie above 63 or of an empty slot.
  virtual HRESULT Unadvise(int cookie) = 0;
  // Numbers the drivers' fonts anew and tells every sink; drivers call it after a change.
  virtual HRESULT OnFontsChanged(REFCLSID driver) = 0;
};
