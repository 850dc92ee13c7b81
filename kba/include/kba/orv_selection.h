// SPDX-License-Identifier: GPL-3.0-or-later
// A page document's selection: the objects the user has picked on the current page, the
// commands that act on them, and the figures it keeps about them. The interface's operations up
// to its figures come here in their order; those after them follow with the selection itself.
// A document makes its selection by class (CLSID_Selection).
#pragma once

#include <cstddef>
#include <cstdint>

#include "kba/orv_document.h"
#include "platform/com/guid.h"
#include "platform/com/unknown.h"
#include "platform/win/types.h"

struct IOrvEnumTransformPath;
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
};
