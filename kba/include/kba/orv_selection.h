// SPDX-License-Identifier: GPL-3.0-or-later
// A page document's selection: the objects the user has picked on the current page, the
// commands that act on them, the figures it keeps about them, its walk, the object lists it
// fills and takes, and its reactions to the document's events. A document makes its selection
// by class (CLSID_Selection).
#pragma once

#include <cstddef>
#include <cstdint>

#include "kba/orv_document.h"
#include "platform/com/guid.h"
#include "platform/com/unknown.h"
#include "platform/win/types.h"

struct IOrvDrawContext;
struct IOrvEnumTransformPath;
struct IOrvUIManager;
struct IOrvView;
struct tagTRANSFORMMATRIX2D;
struct tagORVTRANSPORTHEADER_RT;

DEFINE_GUID(IID_IOrvSelection, 0xC5AFE461, 0x5203, 0x11D2, 0x99, 0x7E, 0x00, 0x4F, 0x49, 0x03, 0xAB, 0x62);

// The selection's figures, which it owns and hands out by pointer.
struct tagSELECTIONINFO {
  uint32_t size;  // 208
  int32_t serial;
  int32_t last_command;
  int32_t page;
  RECT bounds;
  RECT drawn_bounds;
  uint32_t count;  // entries, group markers and members included
  int32_t mixed_layers;
  int32_t layer;  // -1 when mixed or empty
  int32_t direct_members;
  int32_t grouped_objects;
  int32_t grouped_groups;
  int32_t top_groups;
  int32_t top_level;  // the items outside any group (a group counts once)
  int32_t ends_valid;
  POINT ends[2];
  int32_t quiet;        // 1 while the selection shows no progress
  uint32_t type_count;  // 11
  int32_t type_totals[11];
  int32_t grouped_type_totals[11];
  CStdNode* page_node;
};
static_assert(sizeof(tagSELECTIONINFO) == 208);
static_assert(offsetof(tagSELECTIONINFO, count) == 48 && offsetof(tagSELECTIONINFO, top_level) == 76);
static_assert(offsetof(tagSELECTIONINFO, quiet) == 100 && offsetof(tagSELECTIONINFO, page_node) == 200);

// One node of an object list: the object's place, its neighbours and its flags (bit 0: pass
// over the node).
struct tagOBJECTLISTNODE {
  tagOBJECTDATA object;
  tagOBJECTLISTNODE* previous;
  tagOBJECTLISTNODE* next;
  uint32_t flags;
};
constexpr uint32_t kObjectListPassOver = 0x1;

// A list of objects owned by whoever made it with CreateObjectList.
struct tagOBJECTLIST {
  tagOBJECTLISTNODE* first;
  tagOBJECTLISTNODE* last;
  uintptr_t reserved;
};

// A place in the selection's walk (an entry); opaque to its users.
using SelectionPosition = void*;

// Operations that need a selected object answer S_FALSE while the selection is empty.
struct IOrvSelection : IUnknown {
  virtual HRESULT Init(IUnknown* document) = 0;
  virtual HRESULT QueryCommandStatus(const uint32_t* ids, void** params, uint32_t count, int32_t argument,
                                     int32_t layer, int32_t* status) = 0;
  virtual HRESULT SelectAll(uint32_t page) = 0;
  virtual HRESULT DeselectAll() = 0;
  virtual HRESULT Select(const tagOBJECTDATA* object) = 0;
  virtual HRESULT Deselect(const tagOBJECTDATA* object) = 0;
  virtual HRESULT InvertSelection() = 0;
  virtual HRESULT SelectAtPoint(uint32_t page, const POINT* point, uint32_t tolerance, int32_t toggle) = 0;
  virtual HRESULT SelectInRect(uint32_t page, const RECT* rect, int32_t add) = 0;
  virtual HRESULT SelectLayer(uint32_t page, int32_t layer, int32_t add) = 0;
  virtual HRESULT DeselectLayer(uint32_t page, int32_t layer) = 0;
  virtual HRESULT SelectByType(uint32_t page, uint32_t mode, uint32_t type_count, const int32_t* types) = 0;
  virtual HRESULT DeleteObjects() = 0;
  virtual HRESULT ArrangeObjects(uint32_t kind, uint32_t flags, uint32_t reference) = 0;
  virtual HRESULT DuplicateObjects(const tagTRANSFORMMATRIX2D* matrix) = 0;
  virtual HRESULT ArrayCopy(IOrvEnumTransformPath* path) = 0;
  virtual HRESULT CopyAlongCurve(int32_t first, int32_t second, int32_t third) = 0;
  virtual HRESULT MoveToLayer(int32_t layer) = 0;
  virtual HRESULT ConvertToCurves() = 0;
  virtual HRESULT BringToFront() = 0;
  virtual HRESULT BringForward() = 0;
  virtual HRESULT SendToBack() = 0;
  virtual HRESULT SendBackward() = 0;
  virtual HRESULT Group() = 0;
  virtual HRESULT Ungroup() = 0;
  virtual HRESULT Combine() = 0;
  virtual HRESULT BreakApart() = 0;
  virtual HRESULT CreateBlend(int32_t steps, float value, int32_t ignored) = 0;
  virtual HRESULT RemoveBlend() = 0;
  virtual HRESULT ReverseBlend() = 0;
  virtual HRESULT PackObjects(tagORVTRANSPORTHEADER_RT*** out, uint32_t* count, uint32_t record_type,
                              int32_t no_styles) = 0;
  virtual HRESULT FreePackedObjects(tagORVTRANSPORTHEADER_RT** records, uint32_t count) = 0;
  virtual HRESULT CombinePolygons(int32_t operation, int32_t keep_originals, tagORVTRANSPORTHEADER_RT** clips,
                                  uint32_t clip_count) = 0;
  virtual HRESULT LockObjects() = 0;
  virtual HRESULT UnlockObjects() = 0;
  virtual HRESULT UnlockPage(uint32_t page) = 0;
  // The figures' address (when `out` is given); S_OK while something is selected, else S_FALSE.
  virtual HRESULT GetInfo(const tagSELECTIONINFO** out) = 0;
  virtual HRESULT GetAnchors(POINT* out, int32_t max, int32_t* written) = 0;
  virtual HRESULT HitTest(const POINT* point, uint32_t tolerance) = 0;
  virtual HRESULT IsSelected(const tagOBJECTDATA* object) = 0;
  virtual HRESULT MapObjects(const POINT* s0, const POINT* s1, const POINT* s2, const POINT* s3, const POINT* d0,
                             const POINT* d1, const POINT* d2, const POINT* d3) = 0;
  virtual HRESULT TransformObjects(const tagTRANSFORMMATRIX2D* matrix) = 0;
  virtual HRESULT NormalizeObjects() = 0;
  // Draws the selected objects into `dc` through the view's mapper. With a cursor the drawing
  // gives way to waiting user input and a second call stops where the first one stopped.
  virtual HRESULT DrawObjects(uint32_t page, intptr_t* cursor, HDC dc, IOrvView* view) = 0;
  virtual HRESULT OnPropertyChanged(uint32_t kind, intptr_t value, IOrvUIManager* manager, int32_t group,
                                    int32_t control) = 0;
  virtual HRESULT Control(uint32_t code) = 0;
  virtual SelectionPosition GetFirst() = 0;
  virtual SelectionPosition GetLastItem() = 0;
  virtual SelectionPosition GetNext(SelectionPosition position, int32_t skip_group) = 0;
  virtual SelectionPosition GetPrev(SelectionPosition position, int32_t skip_group) = 0;
  virtual HRESULT GetObject(SelectionPosition position, IUnknown** out) = 0;
  virtual HRESULT GetObjectData(SelectionPosition position, tagOBJECTDATA* out) = 0;
  virtual HRESULT CreateObjectList(int32_t reserved, tagOBJECTLIST** out) = 0;
  virtual HRESULT GetObjectList(tagOBJECTLIST* list, int32_t clear) = 0;
  virtual HRESULT SelectObjectList(tagOBJECTLIST* list, int32_t replace) = 0;
  virtual HRESULT FreeObjectList(tagOBJECTLIST* list) = 0;
  virtual HRESULT CombineObjectLists(tagOBJECTLIST* a, tagOBJECTLIST* b, tagOBJECTLIST* out, uint32_t operation) = 0;
  virtual HRESULT OnToolEvent(uint32_t code, const void* block) = 0;
  virtual HRESULT SelectPrevious() = 0;
  virtual HRESULT SelectNext() = 0;
};

// Control codes.
enum : uint32_t {
  kSelectionLoud = 1,
  kSelectionQuiet = 2,
  kSelectionHold = 3,
  kSelectionRelease = 4,
  kSelectionResumeStatistics = 5,
  kSelectionDeferStatistics = 6,
  kSelectionAllLayersOn = 7,
  kSelectionAllLayersOff = 8,
};

// Tool events the selection sends around every change: the 20-byte block names the selection
// and whether it holds entries.
constexpr uint32_t kEventSelectionChanging = 430;
// The document's event for an object whose data changed, which the selection follows unless its
// figures are held back; the block is the one the objects send ({20, 1, the object's place}).
constexpr uint32_t kEventObjectsChanged = 425;
constexpr uint32_t kEventSelectionChanged = 431;
#pragma pack(push, 4)
struct tagSELECTIONEVENT {
  uint32_t size;  // 20
  uint32_t one;
  IOrvSelection* selection;
  uint32_t filled;
};
#pragma pack(pop)
static_assert(sizeof(tagSELECTIONEVENT) == 20 && offsetof(tagSELECTIONEVENT, filled) == 16);
