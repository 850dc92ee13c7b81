// SPDX-License-Identifier: GPL-3.0-or-later
// The page document: its identity and class, the document interface in its operation order, the
// interfaces of its layers, guide lines and pages, the page setup record and the records it
// exchanges, and the tool events it reports. A document is made by class through the component
// engine and lives while any of its interfaces is referenced.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kba/color_data.h"
#include "kba/styles.h"
#include "platform/com/guid.h"
#include "platform/com/unknown.h"
#include "platform/gdi/bitmap.h"
#include "platform/win/types.h"

struct IOrvStyleManager;
struct IOrvUIManager;
struct IOrvSelection;
struct IOrvZoomStorage;
struct IOrvUndoManager;
struct IOrvObjectEnum;
struct IOrvMapper;
struct IOrvUnit;
struct IOrvView;
class CAbsObject;
class CStdNode;

DEFINE_GUID(IID_IOrvDocument, 0x99CB2611, 0x0709, 0x11D0, 0x94, 0x6A, 0x00, 0x00, 0x44, 0x05, 0x0E, 0x60);
DEFINE_GUID(IID_IOrvViewServer, 0x99CB2622, 0x0709, 0x11D0, 0x94, 0x6A, 0x00, 0x00, 0x44, 0x05, 0x0E, 0x60);
DEFINE_GUID(IID_IOrvGuideLines, 0x99CB262B, 0x0709, 0x11D0, 0x94, 0x6A, 0x00, 0x00, 0x44, 0x05, 0x0E, 0x60);
DEFINE_GUID(IID_IOrvVirtualLayers, 0x99CB262C, 0x0709, 0x11D0, 0x94, 0x6A, 0x00, 0x00, 0x44, 0x05, 0x0E, 0x60);
DEFINE_GUID(IID_IOrvZoomStorage, 0x99CB262D, 0x0709, 0x11D0, 0x94, 0x6A, 0x00, 0x00, 0x44, 0x05, 0x0E, 0x60);
DEFINE_GUID(IID_IOrvPages, 0x99CB262E, 0x0709, 0x11D0, 0x94, 0x6A, 0x00, 0x00, 0x44, 0x05, 0x0E, 0x60);
DEFINE_GUID(IID_IOrvObjectEnum, 0x99CB262F, 0x0709, 0x11D0, 0x94, 0x6A, 0x00, 0x00, 0x44, 0x05, 0x0E, 0x60);
DEFINE_GUID(IID_IOrvTool, 0xC5AFE462, 0x5203, 0x11D2, 0x99, 0x7E, 0x00, 0x4F, 0x49, 0x03, 0xAB, 0x62);
DEFINE_GUID(IID_IOrvToolHost, 0xC5AFE464, 0x5203, 0x11D2, 0x99, 0x7E, 0x00, 0x4F, 0x49, 0x03, 0xAB, 0x62);
DEFINE_GUID(IID_IOrvUndoManager, 0x2479D8FE, 0x08BC, 0x429A, 0xAC, 0x43, 0x44, 0x20, 0xBC, 0x7C, 0xBF, 0x66);
// The document's class (its identity object).
DEFINE_GUID(CLSID_DocUnknown, 0xBF2E0E26, 0x0910, 0x11D0, 0x94, 0x72, 0x00, 0x00, 0x44, 0x05, 0x0E, 0x60);
// The selection a document makes for itself.
DEFINE_GUID(CLSID_Selection, 0x83D40FC5, 0x18B7, 0x11D2, 0x9F, 0xDB, 0x00, 0x00, 0x44, 0x05, 0x0E, 0x60);

// Document units are 1/25400 inch; a new document's page is A4.
constexpr int32_t kOrvUnitsPerInch = 25400;
constexpr int32_t kOrvA4Width = 210000;
constexpr int32_t kOrvA4Height = 297000;

// One drawing object's place in a document.
struct tagOBJECTDATA {
  CStdNode* layer;
  CStdNode* page;
  CStdNode* object;
  CAbsObject* holder;
};

#pragma pack(push, 4)
// The grid of a page setup: bits 0-1 type, bit 2 snap, bit 3 shown.
struct tagORVGRIDDATA {
  uint32_t flags;
  int32_t step_x;
  int32_t step_y;
  int32_t parameter_a;
  int32_t parameter_b;
};
static_assert(sizeof(tagORVGRIDDATA) == 20);

// The page setup of a document, exchanged whole; its first word is its size.
struct tagORVPAGESETUP {
  uint32_t size;            // 144
  uint32_t display;         // kDisplay* bits
  uint32_t element_mask;    // the five display elements (bits 0-4)
  GUID unit;                // class of the document's unit
  tagCOLORDATALITE paper;
  int32_t page_width;
  int32_t page_height;
  RECT margins;             // signed offsets from the left, top, right and bottom edges
  POINT origin;             // relative to the page's top left corner
  int32_t snap_range;       // of the guide lines
  tagORVGRIDDATA grid;
  int32_t current_layer;
  RECT sheet;
  RECT page;                // the page on the sheet
  POINT sheet_origin;
  uint32_t units_per_inch;
};
#pragma pack(pop)
static_assert(sizeof(tagORVPAGESETUP) == 144);
static_assert(offsetof(tagORVPAGESETUP, unit) == 12 && offsetof(tagORVPAGESETUP, paper) == 28);
static_assert(offsetof(tagORVPAGESETUP, page_width) == 40 && offsetof(tagORVPAGESETUP, margins) == 48);
static_assert(offsetof(tagORVPAGESETUP, origin) == 64 && offsetof(tagORVPAGESETUP, snap_range) == 72);
static_assert(offsetof(tagORVPAGESETUP, grid) == 76 && offsetof(tagORVPAGESETUP, current_layer) == 96);
static_assert(offsetof(tagORVPAGESETUP, sheet) == 100 && offsetof(tagORVPAGESETUP, page) == 116);
static_assert(offsetof(tagORVPAGESETUP, sheet_origin) == 132 && offsetof(tagORVPAGESETUP, units_per_inch) == 140);

// Display flags of the page setup.
constexpr uint32_t kDisplayPage = 0x1;
constexpr uint32_t kDisplayPageOption = 0x2;
constexpr uint32_t kDisplayElements = 0x4;
constexpr uint32_t kDisplayElementsOption = 0x8;
constexpr uint32_t kDisplayGuides = 0x10;
constexpr uint32_t kDisplayGuidesLocked = 0x20;
constexpr uint32_t kDisplayGuidesSnap = 0x40;
constexpr uint32_t kDisplayMasterGuides = 0x80;
constexpr uint32_t kDisplayMasterGuidesLocked = 0x100;
constexpr uint32_t kDisplayMasterGuidesSnap = 0x200;
constexpr uint32_t kDisplayMasterPage = 0x400;
constexpr uint32_t kDisplayMasterPagePrinted = 0x800;

// A guide line as it is exchanged: bit 0 horizontal, bit 1 limited to start..end.
struct tagGUIDELINEDATA {
  uint32_t flags;
  int32_t position;
  int32_t start;
  int32_t end;
};
static_assert(sizeof(tagGUIDELINEDATA) == 16);

#pragma pack(push, 4)
// The records a document writes for its pages, guide lines and layers; the payload follows the
// 36-byte header.
constexpr uint32_t kRecordPage = 33;
constexpr uint32_t kRecordGuideLines = 34;
constexpr uint32_t kRecordLayer = 36;
struct tagORVPAGE_RT {
  tagORVTRANSPORTHEADER_RT header;
  uint32_t zoom_flags;  // bit 0: the zoom state is valid
  RECT zoom;
};
static_assert(sizeof(tagORVPAGE_RT) == 56);
struct tagORVGUIDELINES_RT {
  tagORVTRANSPORTHEADER_RT header;
  uint32_t count;
  uint64_t items;  // offset of the items from the start of the payload (12)
  // `count` tagGUIDELINEDATA follow
};
static_assert(sizeof(tagORVGUIDELINES_RT) == 48);
struct tagORVLAYER_RT {
  tagORVTRANSPORTHEADER_RT header;
  uint32_t flags;  // bit 0 visible, bit 1 locked, bit 2 printable
  uint64_t name;   // offset of the name from the start of the payload (16)
  int32_t index;
  // the name follows, NUL-terminated
};
static_assert(sizeof(tagORVLAYER_RT) == 52);
#pragma pack(pop)

// A detached page and a detached set of objects, kept by undo records until put back or freed.
struct tagORVPAGEHOLD;
struct tagORVDETACHEDOBJECTS;
// A detached layer of every page.
struct tagORVLAYERHOLD;
// The document's figures: size 60, pages, layers, 11, one count per object type 0 to 10.
struct tagORVSTATISTICS {
  uint32_t size;
  uint32_t pages;
  uint32_t layers;
  uint32_t counters;
  uint32_t objects[11];
};
static_assert(sizeof(tagORVSTATISTICS) == 60);

// Tool events of a document; every payload starts with its size, the data at offset 8.
enum : uint32_t {
  kEventRefreshTools = 14,
  kEventViewCreated = 15,
  kEventUnitChanged = 400,
  kEventLayerPreChange = 401,
  kEventLayerPostChange = 402,
  kEventCurrentLayer = 403,
  kEventLayerAdded = 404,
  kEventLayerPreDelete = 405,
  kEventLayerPostDelete = 406,
  kEventLayerPreMove = 407,
  kEventLayerPostMove = 408,
  kEventSetupChanged = 409,
  kEventActivated = 410,
  kEventDeactivated = 411,
  kEventObjectsInserted = 423,
  kEventObjectsPreDelete = 424,
  kEventObjectPreMove = 426,
  kEventObjectPostMove = 427,
  kEventPageAdded = 433,
  kEventPagePreDelete = 434,
  kEventPagePostDelete = 435,
  kEventGuideAdded = 437,
  kEventGuidePreRemove = 438,
  kEventGuidePreChange = 439,
  kEventGuidePostChange = 440,
  kEventOriginChanged = 441,
};
// View commands around every change of the lists: the views let go of the document, then resume.
constexpr uint32_t kViewHandsOff = 8;
constexpr uint32_t kViewRestore = 9;

#pragma pack(push, 4)
struct tagORVEVENT_LAYER {  // 12 bytes
  uint32_t size;
  uint32_t unused;
  int32_t layer;
};
struct tagORVEVENT_TWO {  // 16 bytes
  uint32_t size;
  uint32_t unused;
  int32_t first;
  int32_t second;
};
struct tagORVEVENT_LAYERPROPS {  // 32 bytes
  uint32_t size;
  uint32_t unused;
  int32_t layer;
  const uint32_t* ids;
  const int64_t* values;
  uint32_t count;
};
struct tagORVEVENT_OBJECTS {  // 20 bytes
  uint32_t size;
  uint32_t unused;
  uint32_t count;
  const tagOBJECTDATA* objects;
};
struct tagORVEVENT_PAGE {  // 20 bytes
  uint32_t size;
  uint32_t unused;
  uint64_t zero;
  int32_t page;
};
struct tagORVEVENT_GUIDE {  // 20 bytes
  uint32_t size;
  uint32_t unused;
  uint32_t page;
  CStdNode* node;
};
struct tagORVEVENT_VIEW {  // 16 bytes
  uint32_t size;
  uint32_t unused;
  IOrvView* view;
};
// Event 432: which style of a kind is current. Whoever knows it writes its id into `answer`,
// sent over `channel` of the document's transport core when it has to make the style first.
struct tagORVEVENT_STYLEQUERY {  // 32 bytes
  uint32_t size;
  uint32_t version;  // 1
  struct IOrvTransportCore* core;
  void* channel;
  uint32_t kind;
  uint32_t answer;  // 0xFFFFFFFF until answered
};
#pragma pack(pop)
static_assert(sizeof(tagORVEVENT_STYLEQUERY) == 32 && offsetof(tagORVEVENT_STYLEQUERY, kind) == 24);
static_assert(sizeof(tagORVEVENT_LAYER) == 12 && sizeof(tagORVEVENT_TWO) == 16);
static_assert(sizeof(tagORVEVENT_LAYERPROPS) == 32 && offsetof(tagORVEVENT_LAYERPROPS, ids) == 12);
static_assert(offsetof(tagORVEVENT_LAYERPROPS, values) == 20 && offsetof(tagORVEVENT_LAYERPROPS, count) == 28);
static_assert(sizeof(tagORVEVENT_OBJECTS) == 20 && offsetof(tagORVEVENT_OBJECTS, objects) == 12);
static_assert(sizeof(tagORVEVENT_PAGE) == 20 && offsetof(tagORVEVENT_PAGE, page) == 16);
static_assert(sizeof(tagORVEVENT_GUIDE) == 20 && offsetof(tagORVEVENT_GUIDE, node) == 12);
static_assert(sizeof(tagORVEVENT_VIEW) == 16);

using KvdDirtyCallback = void (*)(int dirty, void* data);

struct IOrvDocument : IUnknown {
  // A document of `pages` pages (0: none) and its master page; `base_layer` adds layer 0,
  // `margin_guides` the master page's margin guide lines; unit and page size may be null.
  virtual HRESULT Create(int32_t pages, int32_t base_layer, int32_t margin_guides, const GUID* unit,
                         const SIZE* page_size) = 0;
  virtual HRESULT Activate() = 0;
  virtual HRESULT Deactivate() = 0;
  virtual HRESULT GetGuideLines(struct IOrvGuideLines** out) = 0;
  virtual HRESULT GetVirtualLayers(struct IOrvVirtualLayers** out) = 0;
  virtual HRESULT GetStyleManager(IOrvStyleManager** out) = 0;
  virtual HRESULT GetUIManager(IOrvUIManager** out) = 0;
  virtual HRESULT GetSelection(IOrvSelection** out) = 0;
  virtual HRESULT GetZoomStorage(IOrvZoomStorage** out) = 0;
  virtual HRESULT GetPages(struct IOrvPages** out) = 0;
  virtual HRESULT GetUndoManager(IOrvUndoManager** out) = 0;
  virtual HRESULT GetThreadId(DWORD* thread) = 0;
  virtual HRESULT SetThread() = 0;
  // The number of pages without the master page; -1 without document data.
  virtual int32_t GetPageCount() = 0;
  virtual HRESULT AddPageAfter(int32_t index) = 0;
  virtual HRESULT InsertPage(int32_t index, int32_t* new_index, const tagORVPAGE_RT* record) = 0;
  virtual HRESULT LoadGuideLines(int32_t page, const tagORVGUIDELINES_RT* record) = 0;
  virtual HRESULT DeletePage(int32_t index) = 0;
  virtual HRESULT RestorePage(tagORVPAGEHOLD* hold) = 0;
  virtual HRESULT DetachPage(int32_t index, tagORVPAGEHOLD** out) = 0;
  virtual HRESULT FreeDetachedPage(tagORVPAGEHOLD* hold) = 0;
  virtual HRESULT DrawPage(HDC dc, void* second_target, const RECT* device, int32_t page, const RECT* area,
                           const RECT* clip, HRGN clip_region, const void* options, int32_t drawing_flags,
                           int32_t object_flags, const tagCOLORDATALITE* paper, int32_t option, void* progress) = 0;
  virtual HRESULT PrintPages(HDC printer, const void* options, void* print_settings, const char* name,
                             void* progress) = 0;
  virtual HRESULT RenderPageToBitmap(void* bits, BITMAPINFOHEADER* header, const RECT* device, int32_t page,
                                     const RECT* area, const RECT* clip, HRGN clip_region, const void* options,
                                     int32_t drawing_flags, int32_t object_flags, const tagCOLORDATALITE* paper,
                                     int32_t option, void* progress) = 0;
  virtual HRESULT CreateMetafile(void* metafile_picture, int32_t page, const RECT* area, const RECT* clip,
                                 HRGN clip_region, const void* options, int32_t drawing_flags,
                                 int32_t object_flags, int32_t option, void* progress) = 0;
  virtual HRESULT CreateEnhMetafile(void* enh_metafile, int32_t page, const RECT* area, const RECT* clip,
                                    HRGN clip_region, const void* options, int32_t drawing_flags,
                                    int32_t object_flags, int32_t option, void* progress) = 0;
  virtual HRESULT SetDirtyCallback(KvdDirtyCallback callback, void* data) = 0;
  virtual HRESULT SetDirty(int32_t dirty) = 0;
  virtual HRESULT InsertObject(IUnknown* object, int32_t page, int32_t layer, tagOBJECTDATA* out) = 0;
  virtual HRESULT InsertObjectAt(IUnknown* object, const tagOBJECTDATA* where, int32_t after,
                                 tagOBJECTDATA* out) = 0;
  virtual HRESULT InsertObjectInView(IUnknown* object, IOrvView* view, tagOBJECTDATA* out) = 0;
  virtual HRESULT MoveObject(tagOBJECTDATA* object, const tagOBJECTDATA* target, int32_t after) = 0;
  virtual HRESULT MoveObjectToLayer(tagOBJECTDATA* object, uint32_t layer) = 0;
  virtual HRESULT DeleteObjects(tagOBJECTDATA* objects, uint32_t count) = 0;
  virtual HRESULT RestoreObjects(tagORVDETACHEDOBJECTS* list) = 0;
  virtual HRESULT DetachObjects(const tagOBJECTDATA* objects, uint32_t count, tagORVDETACHEDOBJECTS** out) = 0;
  virtual HRESULT FreeDetachedObjects(tagORVDETACHEDOBJECTS* list) = 0;
  virtual HRESULT GetOutermostGroup(const tagOBJECTDATA* object, tagOBJECTDATA* out) = 0;
  virtual HRESULT DissolveSmallGroup(tagOBJECTDATA* group, uint32_t* count) = 0;
  virtual HRESULT Ungroup(tagOBJECTDATA* group) = 0;
  virtual HRESULT SnapPoint(IOrvMapper* mapper, int32_t page, const POINT* in, POINT* out, POINT* distances,
                            uint32_t flags) = 0;
  virtual HRESULT SnapPointOnLine(IOrvMapper* mapper, int32_t page, const POINT* in, POINT* out, POINT* delta,
                                  uint32_t flags, const POINT* a, const POINT* b) = 0;
  virtual HRESULT GetUnit(IOrvUnit** out) = 0;
  virtual HRESULT GetPageRect(RECT* rect) = 0;
  virtual HRESULT FindObjectAtPoint(const POINT* point, int32_t tolerance, int32_t page, int32_t flags,
                                    tagOBJECTDATA* io, int32_t* hit_code) = 0;
  virtual HRESULT GetPageBounds(int32_t page, uint32_t flags, RECT* a, RECT* b, RECT* c) = 0;
  virtual HRESULT GetObjectRects(const tagOBJECTDATA* object, RECT* a, RECT* b, RECT* c) = 0;
  virtual HRESULT GetObjectInterface(const tagOBJECTDATA* object, void** out) = 0;
  virtual HRESULT GetStatistics(tagORVSTATISTICS* record) = 0;
  virtual HRESULT RefreshTools() = 0;
  // The document's own reaction to a tool event; answers 0.
  virtual HRESULT OnToolEvent(uint32_t code, const void* payload) = 0;
  virtual HRESULT CreateObjectEnum(int32_t page, int32_t layer, IOrvObjectEnum** out) = 0;
};

// Property ids of the layers; values travel in 64-bit slots (records as pointers).
enum : uint32_t {
  kLayerName = 0,
  kLayerVisible = 1,
  kLayerPrintable = 2,
  kLayerLocked = 3,
  kLayerSnap = 4,
  kLayerGridType = 5,
  kLayerStepX = 6,
  kLayerStepY = 7,
  kLayerGridA = 8,
  kLayerGridB = 9,
  kLayerElementMask = 10,
  kLayerSnapRange = 11,
  kLayerValue = 12,
  kLayerUnit = 13,
  kLayerPaper = 14,
  kLayerPageSize = 15,
  kLayerMargins = 16,
  kLayerOrigin = 17,
  kLayerSheetOrigin = 18,
  kLayerPageRect = 19,
  kLayerUnitsPerInch = 20,
  kLayerSheetRect = 21,
};
// The virtual layers: groups of settings of the page setup.
enum : int32_t {
  kLayerGrid = -1,
  kLayerGuides = -2,
  kLayerMasterGuides = -3,
  kLayerMasterPage = -4,
  kLayerDisplayElements = -5,
  kLayerPageSetup = -6,
};

// One entry of a property batch (24 bytes) and the batch.
struct tagORVVLBATCHENTRY {
  int32_t layer;
  uint32_t count;
  const uint32_t* ids;
  int64_t* values;
};
static_assert(sizeof(tagORVVLBATCHENTRY) == 24);
struct tagORVVLBATCH {
  uint32_t count;
  tagORVVLBATCHENTRY* entries;
};

struct IOrvVirtualLayers : IUnknown {
  virtual HRESULT AddLayer(int32_t after, int32_t* index, const uint32_t* ids, const int64_t* values,
                           uint32_t count) = 0;
  virtual HRESULT AddLayerFromRecord(int32_t after, int32_t* index, tagORVLAYER_RT* record) = 0;
  virtual HRESULT DeleteLayer(int32_t index) = 0;
  virtual HRESULT MoveLayer(int32_t from, int32_t to) = 0;
  virtual HRESULT GetLayerRange(int32_t* lowest, int32_t* last) = 0;
  virtual HRESULT IsPropertySupported(int32_t layer, uint32_t id, int32_t* writable) = 0;
  // `set` zero reads the values, nonzero writes them.
  virtual HRESULT Properties(int32_t set, int32_t layer, const uint32_t* ids, int64_t* values, uint32_t count) = 0;
  virtual HRESULT PropertiesBatch(int32_t set, const tagORVVLBATCH* batch) = 0;
  virtual HRESULT SetCurrentLayer(int32_t index) = 0;
  virtual HRESULT GetCurrentLayer(int32_t* index) = 0;
  virtual HRESULT GetPageSetup(tagORVPAGESETUP* setup) = 0;
  virtual HRESULT SetPageSetup(const tagORVPAGESETUP* setup) = 0;
  virtual HRESULT RestoreLayer(tagORVLAYERHOLD* hold) = 0;
  virtual HRESULT DetachLayer(int32_t index, tagORVLAYERHOLD** out) = 0;
  virtual HRESULT FreeDetachedLayer(tagORVLAYERHOLD* hold) = 0;
  virtual HRESULT BeginEndUpdate(int32_t begin) = 0;
};

// An enumeration of one page's guide lines.
struct tagORVGUIDEENUM;

struct IOrvGuideLines : IUnknown {
  virtual HRESULT BeginEnum(uint32_t page, tagORVGUIDEENUM** out) = 0;
  virtual HRESULT EndEnum(tagORVGUIDEENUM* handle) = 0;
  virtual HRESULT Reset(tagORVGUIDEENUM* handle) = 0;
  // The next line across the page (limited lines are passed over); S_FALSE at the end.
  virtual HRESULT Next(tagORVGUIDEENUM* handle, CStdNode** node, int32_t* horizontal, int32_t* position) = 0;
  virtual HRESULT Add(tagORVGUIDEENUM* handle, int32_t horizontal, int32_t position, CStdNode** node) = 0;
  virtual HRESULT Remove(tagORVGUIDEENUM* handle, CStdNode* node) = 0;
  virtual HRESULT Move(tagORVGUIDEENUM* handle, CStdNode* node, int32_t horizontal, int32_t position) = 0;
  virtual HRESULT GetInfo(tagORVGUIDEENUM* handle, CStdNode* node, int32_t* horizontal, int32_t* position) = 0;
  virtual HRESULT HitTest(tagORVGUIDEENUM* handle, const POINT* point, int32_t tolerance, CStdNode** found) = 0;
};

// A walk over the objects of one layer of one page, from the bottom object up.
struct IOrvObjectEnum : IUnknown {
  // The current object's place (when `out` is given), then the next; S_FALSE when none was left.
  virtual HRESULT Next(tagOBJECTDATA* out) = 0;
};

struct IOrvPages : IUnknown {
  // Five operations without an implementation (E_NOTIMPL).
  virtual HRESULT Reserved1() = 0;
  virtual HRESULT Reserved2() = 0;
  virtual HRESULT Reserved3() = 0;
  virtual HRESULT Reserved4() = 0;
  virtual HRESULT Reserved5() = 0;
  virtual HRESULT ActivatePage(uint32_t page) = 0;
  virtual HRESULT DeactivatePage(uint32_t page) = 0;
};
