// SPDX-License-Identifier: GPL-3.0-or-later
// Scenes for the views' tests and benchmarks: solid rectangles of a few colours placed by a
// seeded generator on a document's page, made by class and inserted through the document.
#pragma once

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "kba/components.h"
#include "kba/orv_document.h"
#include "kba/orv_object.h"
#include "kba/style_create.h"
#include "kba/styles.h"
#include "kba/vector/tests/shape_records.h"
#include "platform/com/com.h"

namespace kelvo::test {

// Rectangle records need their fills as styles of the document.
inline std::vector<uint32_t> SolidFills(IOrvDocument* document, const std::vector<COLORREF>& colours) {
  std::vector<uint32_t> fills;
  for (COLORREF colour : colours) {
    uint32_t id = 0;
    if (styleCreateSolidFill(&id, document, colour, kRecordFill, 0) == S_OK) fills.push_back(id);
  }
  return fills;
}

// A filled axis-aligned rectangle in document units; null when it cannot be made.
inline IOrvObject* Box(IOrvDocument* document, const RECT& r, uint32_t fill) {
  void* made = nullptr;
  if (FAILED(KgiCreateInstance(CLSID_RectObj, nullptr, CLSCTX_INPROC_SERVER, IID_IOrvObject, &made))) return nullptr;
  auto* object = static_cast<IOrvObject*>(made);
  object->SetDocument(document);
  const POINT frame[4] = {{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}};
  const std::vector<uint8_t> record = ObjectRecordBytes(50, r.right - r.left, r.bottom - r.top, frame)
                                          .Put<uint32_t>(1)
                                          .Put(0.0f)
                                          .Finish({{fill, kStyleKindFill}});
  if (object->ApplyRecord(AsRecord(record)) != S_OK) {
    object->Release();
    return nullptr;
  }
  return object;
}

// Inserts the rectangle on the page's layer; whether it went in.
inline bool Insert(IOrvDocument* document, IOrvObject* object, int32_t page = 1, int32_t layer = 0) {
  if (!object) return false;
  tagOBJECTDATA placed{};
  const bool inserted = document->InsertObject(object, page, layer, &placed) == S_OK;
  object->Release();
  return inserted;
}

// `count` rectangles inside `area`, sides between 2 and 30 mm, their fills taken in turn.
inline int AddBoxes(IOrvDocument* document, int count, const RECT& area, const std::vector<uint32_t>& fills,
                    uint32_t seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<LONG> side(2000, 30000);
  std::uniform_int_distribution<LONG> x(area.left, area.right - 30000), y(area.top, area.bottom - 30000);
  int added = 0;
  for (int i = 0; i < count; ++i) {
    const LONG left = x(random), top = y(random);
    const RECT box{left, top, left + side(random), top + side(random)};
    if (Insert(document, Box(document, box, fills[static_cast<size_t>(i) % fills.size()]))) ++added;
  }
  return added;
}

}  // namespace kelvo::test
