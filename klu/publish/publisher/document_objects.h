// SPDX-License-Identifier: GPL-3.0-or-later
// What the publisher reads of a page document's objects: the objects of a layer in the engine's
// order, an object's corners and plain text, and a guard that pauses a document's views while
// it changes.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "kba/orv_document.h"
#include "kba/orv_unknown.h"
#include "kba/orv_view.h"

// The objects of one layer of one page, bottom first; empty when the layer does not exist.
std::vector<tagOBJECTDATA> LayerObjects(IOrvDocument* document, int32_t page, int32_t layer);
// The object's four frame corners (top left, top right, bottom right, bottom left of its own
// frame); false when the object gives none.
bool ObjectCorners(IOrvDocument* document, const tagOBJECTDATA& object, std::array<POINT, 4>& corners);
// The object's plain text; empty for an object without one.
std::wstring ObjectText(IOrvDocument* document, const tagOBJECTDATA& object);
// Selects the objects of a layer of a page, or the one object given, alone.
bool SelectLayerObjects(IOrvDocument* document, int32_t page, int32_t layer);
bool SelectObject(IOrvDocument* document, const tagOBJECTDATA& object);
// Deletes the objects of a layer of a page.
void DeleteLayerObjects(IOrvDocument* document, int32_t page, int32_t layer);

// Pauses every view of the document for the guard's life (the view server's notifications 1
// and 2, which nest).
class PausedViews {
 public:
  explicit PausedViews(IOrvDocument* document);
  ~PausedViews();
  PausedViews(const PausedViews&) = delete;
  PausedViews& operator=(const PausedViews&) = delete;

 private:
  COrvSmartPtr<IOrvViewServer> server_;
};
