// SPDX-License-Identifier: GPL-3.0-or-later
// Styles of page documents: the reference-counted style objects that drawing objects and
// texts refer to by 32-bit id, the style manager of a document that owns them, counts their
// users, copies a shared style before it changes and merges a finished change into an equal
// style, and the records in which styles travel.
#pragma once

#include <cstdint>

#include "platform/com/guid.h"
#include "platform/com/unknown.h"

constexpr uint32_t kNoStyle = 0xFFFFFFFF;

DEFINE_GUID(IID_IOrvStyle, 0x7C0FE421, 0x1733, 0x11D2, 0x9F, 0xD6, 0x00, 0x00, 0x44, 0x05, 0x0E, 0x60);
DEFINE_GUID(IID_IOrvStyleManager, 0x7C0FE420, 0x1733, 0x11D2, 0x9F, 0xD6, 0x00, 0x00, 0x44, 0x05, 0x0E, 0x60);
DEFINE_GUID(IID_IOrvBmpStyle, 0x7C0FE42B, 0x1733, 0x11D2, 0x9F, 0xD6, 0x00, 0x00, 0x44, 0x05, 0x0E, 0x60);
DEFINE_GUID(IID_IOrvParStyle, 0x7C0FE428, 0x1733, 0x11D2, 0x9F, 0xD6, 0x00, 0x00, 0x44, 0x05, 0x0E, 0x60);
DEFINE_GUID(IID_IOrvTextStyle, 0x7C0FE42C, 0x1733, 0x11D2, 0x9F, 0xD6, 0x00, 0x00, 0x44, 0x05, 0x0E, 0x60);

DEFINE_GUID(CLSID_OrvStyleManager, 0x83D40FB0, 0x18B7, 0x11D2, 0x9F, 0xDB, 0x00, 0x00, 0x44, 0x05, 0x0E, 0x60);
DEFINE_GUID(CLSID_TTFontStyle, 0x83D40FB3, 0x18B7, 0x11D2, 0x9F, 0xDB, 0x00, 0x00, 0x44, 0x05, 0x0E, 0x60);
DEFINE_GUID(CLSID_ParStyle, 0x83D40FB6, 0x18B7, 0x11D2, 0x9F, 0xDB, 0x00, 0x00, 0x44, 0x05, 0x0E, 0x60);
DEFINE_GUID(CLSID_ArrowStyle, 0x83D40FB7, 0x18B7, 0x11D2, 0x9F, 0xDB, 0x00, 0x00, 0x44, 0x05, 0x0E, 0x60);
DEFINE_GUID(CLSID_BitmapStyle, 0x83D40FB9, 0x18B7, 0x11D2, 0x9F, 0xDB, 0x00, 0x00, 0x44, 0x05, 0x0E, 0x60);
DEFINE_GUID(CLSID_TextStyle, 0x83D40FBA, 0x18B7, 0x11D2, 0x9F, 0xDB, 0x00, 0x00, 0x44, 0x05, 0x0E, 0x60);
DEFINE_GUID(CLSID_ObjFillStyle, 0x83D40FBD, 0x18B7, 0x11D2, 0x9F, 0xDB, 0x00, 0x00, 0x44, 0x05, 0x0E, 0x60);
DEFINE_GUID(CLSID_ObjPenStyle, 0x83D40FC7, 0x18B7, 0x11D2, 0x9F, 0xDB, 0x00, 0x00, 0x44, 0x05, 0x0E, 0x60);
DEFINE_GUID(CLSID_ObjShadowStyle, 0x83D40FC8, 0x18B7, 0x11D2, 0x9F, 0xDB, 0x00, 0x00, 0x44, 0x05, 0x0E, 0x60);
DEFINE_GUID(CLSID_ObjTranspStyle, 0x83D40FC9, 0x18B7, 0x11D2, 0x9F, 0xDB, 0x00, 0x00, 0x44, 0x05, 0x0E, 0x60);

DEFINE_GUID(CATID_TextStyle, 0xF9CA47E0, 0x1BE9, 0x11D2, 0x9F, 0xE2, 0x00, 0x00, 0x44, 0x05, 0x0E, 0x60);
DEFINE_GUID(CATID_ParagraphStyle, 0xF9CA47E1, 0x1BE9, 0x11D2, 0x9F, 0xE2, 0x00, 0x00, 0x44, 0x05, 0x0E, 0x60);
DEFINE_GUID(CATID_BitmapStyle, 0xF9CA47E2, 0x1BE9, 0x11D2, 0x9F, 0xE2, 0x00, 0x00, 0x44, 0x05, 0x0E, 0x60);
DEFINE_GUID(CATID_ObjectStyle, 0xF9CA47E3, 0x1BE9, 0x11D2, 0x9F, 0xE2, 0x00, 0x00, 0x44, 0x05, 0x0E, 0x60);

// The header of every record that carries an object or a style (36 bytes, little-endian).
#pragma pack(push, 4)
struct tagORVTRANSPORTHEADER_RT {
  uint32_t size;          // the whole record
  uint32_t type;          // bits 0-15 the record type; bit 31: the data holds further style ids
  uint32_t flag;
  uint32_t count;         // style references
  uint64_t ids;           // offset of `count` u32 style ids (0 when none)
  uint64_t slots;         // offset of their `count` u32 slot numbers
  uint32_t id;            // the record id
};
// A style record: the header, then the offset of its name counted from offset 36 (0: none).
struct tagORVSTYLEHEADER_RT {
  tagORVTRANSPORTHEADER_RT header;
  uint64_t name;
};
#pragma pack(pop)
static_assert(sizeof(tagORVTRANSPORTHEADER_RT) == 36 && sizeof(tagORVSTYLEHEADER_RT) == 44);

constexpr uint32_t kStyleRecordHeaderSize = 44;
constexpr uint32_t kRecordHasStyleData = 0x80000000;
constexpr uint32_t RecordType(uint32_t type_word) { return type_word & 0xFFFF; }

// Record types.
constexpr uint32_t kRecordFill = 10;
constexpr uint32_t kRecordTransparency = 11;
constexpr uint32_t kRecordPen = 12;
constexpr uint32_t kRecordShadow = 13;
constexpr uint32_t kRecordBitmap = 14;
constexpr uint32_t kRecordArrow = 15;
constexpr uint32_t kRecordFont = 16;
constexpr uint32_t kRecordParagraph = 17;
constexpr uint32_t kRecordText = 18;
constexpr uint32_t kRecordTable = 59;
constexpr uint32_t kRecordApplyColor = 70;
constexpr uint32_t kRecordApplyStyles = 71;

// A style's name, its reference slots and its kind data, as GetDescription hands them out.
struct tagORVSTYLEDESCRIPTION {
  char* name;             // null when unnamed
  uint32_t count;         // reference slots
  uint32_t* refs;         // `count` style ids, -1 in an empty slot
  void* data;             // the kind's data
};

struct IOrvStyleManager;

struct IOrvStyle : IUnknown {
  virtual HRESULT GetClassID(CLSID* clsid) = 0;
  virtual ULONG IncrementUse() = 0;
  virtual ULONG DecrementUse() = 0;
  virtual ULONG GetUseCount() = 0;
  virtual HRESULT SetManager(IOrvStyleManager* manager) = 0;
  virtual HRESULT GetManager(IOrvStyleManager** manager) = 0;
  // Works only while the style has exactly one use (else E_UNEXPECTED): 0 when the flag
  // changed, 1 when it had the asked value already.
  virtual HRESULT SetPrivate(int on) = 0;
  virtual int IsPrivate() = 0;
  virtual HRESULT GetDescription(tagORVSTYLEDESCRIPTION** description) = 0;
  virtual HRESULT SetDescription(const tagORVSTYLEDESCRIPTION* description, IOrvStyleManager* source) = 0;
  // 0 equal, 1 different, or an error.
  virtual HRESULT Compare(IOrvStyle* other) = 0;
  // 0 with the style's own name, 1 with null when unnamed.
  virtual HRESULT GetName(const char** name) = 0;
  virtual HRESULT SetName(const char* name) = 0;
  virtual HRESULT GetCategory(GUID* category) = 0;
  virtual uint32_t GetRefCount() = 0;
  virtual HRESULT SetRefCount(uint32_t count) = 0;
  virtual HRESULT SetRef(uint32_t slot, uint32_t id) = 0;
  virtual HRESULT GetRef(uint32_t slot, uint32_t* id) = 0;
  virtual HRESULT Realize() = 0;
  virtual int PropagatesRealize() = 0;
  virtual HRESULT Reserved() = 0;
  virtual int IsMergeable() = 0;
  virtual HRESULT LoadRecord(const tagORVTRANSPORTHEADER_RT* record) = 0;
  // Record type 0 is the kind's own.
  virtual HRESULT GetRecordSize(uint32_t type, uint32_t* size) = 0;
  virtual HRESULT WriteRecord(uint32_t type, uint32_t size, void* buffer) = 0;
  virtual HRESULT GetData(void** data) = 0;
  virtual HRESULT LoadExternal() = 0;
  virtual HRESULT UnloadExternal() = 0;
};

struct IOrvStyleManager : IUnknown {
  virtual HRESULT CreateStyle(REFCLSID clsid, uint32_t* id, IOrvStyle** style) = 0;
  virtual HRESULT EditStyle(uint32_t id, uint32_t* new_id, IOrvStyle** style, int begin) = 0;
  virtual HRESULT CopyStyle(IOrvStyleManager* source, uint32_t id, int make_private, uint32_t* new_id,
                            IOrvStyle** style) = 0;
  virtual HRESULT AddUse(uint32_t id) = 0;
  virtual HRESULT ReleaseUse(uint32_t id) = 0;
  virtual HRESULT GetStyle(uint32_t id, void** object, REFIID iid) = 0;
  virtual HRESULT CreateEnum(void** state) = 0;
  virtual HRESULT DestroyEnum(void* state) = 0;
  virtual HRESULT ResetEnum(void* state) = 0;
  // 0 with the next matching style (one reference), 1 at the end.
  virtual HRESULT EnumNext(void* state, const CLSID* clsid, const GUID* category, uint32_t* id,
                           IOrvStyle** style) = 0;
  virtual HRESULT EnumNextNamed(void* state, const CLSID* clsid, const GUID* category, const char** name,
                                uint32_t* id, IOrvStyle** style) = 0;
  virtual HRESULT RealizeAll(const CLSID* clsid, const GUID* category) = 0;
  virtual HRESULT StyleUses(uint32_t a, uint32_t b) = 0;
  virtual HRESULT LoadExternal(uint32_t id, uint32_t* new_id) = 0;
  virtual HRESULT UnloadExternal(uint32_t id, uint32_t* new_id) = 0;
  virtual HRESULT SetBaseFolder(const wchar_t* folder) = 0;
  virtual HRESULT GetBaseFolder(wchar_t* buffer, uint32_t length) = 0;
};
