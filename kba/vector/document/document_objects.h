// SPDX-License-Identifier: GPL-3.0-or-later
// The walks of a page's object lists that the document's object operations share: the search
// for the first object a test accepts, the hit test and the bounds of a page's objects, and the
// insertion of a holder into a layer.
#pragma once

#include <cstdint>
#include <vector>

#include "kba/orv_document.h"

class CKWDoc;
class CPlugObj;
struct IOrvStyleManager;

// Search flags.
constexpr uint32_t kFindMasterFirst = 0x4;
constexpr uint32_t kFindTopLevel = 0x8;
constexpr uint32_t kFindSkipLockedLayers = 0x10;
constexpr uint32_t kFindSkipHiddenLayers = 0x20;
constexpr uint32_t kFindSkipLockedObjects = 0x40;
constexpr uint32_t kFindSkipUnprintableLayers = 0x80;
constexpr uint32_t kFindSelectedOnly = 0x100;
constexpr uint32_t kFindContinue = 0x80000000u;

// Grid flags of the page setup: snapping, and shown.
constexpr uint32_t kGridSnap = 0x4;
constexpr uint32_t kGridShown = 0x8;

// The test of a search: nonzero accepts the holder.
using KvdObjectTest = int (*)(CAbsObject* holder, uint32_t flags, void* data);

// The layers of the page from the top, each layer's objects from the last; the first object the
// test accepts gives S_OK with its layer and node. With kFindContinue the walk starts in the
// given layer below the given object. S_FALSE and nulls when none; E_INVALIDARG for a null page
// or test, or a continuation without its positions or with kFindMasterFirst.
HRESULT KvdFindObject(CKWDoc* data, CStdNode* page, uint32_t flags, KvdObjectTest test, void* test_data,
                      CStdNode** layer, CStdNode** object);
// The holder of the page's first object under the point (within the tolerance), its layer and
// hit code.
HRESULT KvdHitTestObjects(CKWDoc* data, CStdNode* page, const POINT& point, int tolerance, uint32_t flags,
                          CStdNode** layer, CStdNode** object, int* hit_code);
// The geometry (a), drawn (b) and exact (c) extents of the page's top-level objects that pass the
// flags; 1 when any is not empty.
int KvdObjectsBounds(CKWDoc* data, IOrvStyleManager* manager, CStdNode* page, uint32_t flags, RECT* a, RECT* b,
                     RECT* c);

// Objects taken out of their layers and kept, in the order they were taken: each with its
// place and the node it followed then (null at the head), so that putting them back newest
// first rebuilds the lists.
struct tagORVDETACHEDOBJECTS {
  struct Entry {
    tagOBJECTDATA object;
    CStdNode* previous;
  };
  std::vector<Entry> entries;
};
