// SPDX-License-Identifier: GPL-3.0-or-later
// Scenes for the views' tests and benchmarks: solid rectangles of a few colours placed by a
// seeded generator on a document's page, made by class and inserted through the document.
#pragma once

#include <algorithm>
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

// A new document of one page with its base layer (the engine must be running); null when it
// cannot be made.
inline IOrvDocument* NewPageDocument() {
  void* made = nullptr;
  if (FAILED(KgiCreateInstance(CLSID_DocUnknown, nullptr, CLSCTX_INPROC_SERVER, IID_IOrvDocument, &made))) return nullptr;
  auto* document = static_cast<IOrvDocument*>(made);
  if (SUCCEEDED(document->Create(1, 1, 1, nullptr, nullptr))) return document;
  document->Release();
  return nullptr;
}

// Rectangle records need their fills as styles of the document.
inline std::vector<uint32_t> SolidFills(IOrvDocument* document, const std::vector<COLORREF>& colours) {
  std::vector<uint32_t> fills;
  for (COLORREF colour : colours) {
    uint32_t id = 0;
    if (styleCreateSolidFill(&id, document, colour, kRecordFill, 0) == S_OK) fills.push_back(id);
  }
  return fills;
}

// A filled axis-aligned rectangle in document units, outlined when a pen is given; null when it
// cannot be made.
inline IOrvObject* Box(IOrvDocument* document, const RECT& r, uint32_t fill, uint32_t pen = kNoStyle) {
  void* made = nullptr;
  if (FAILED(KgiCreateInstance(CLSID_RectObj, nullptr, CLSCTX_INPROC_SERVER, IID_IOrvObject, &made))) return nullptr;
  auto* object = static_cast<IOrvObject*>(made);
  object->SetDocument(document);
  const POINT frame[4] = {{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}};
  std::vector<std::pair<uint32_t, uint32_t>> styles = {{fill, kStyleKindFill}};
  if (pen != kNoStyle) styles.push_back({pen, kStyleKindPen});
  const std::vector<uint8_t> record = ObjectRecordBytes(50, r.right - r.left, r.bottom - r.top, frame)
                                          .Put<uint32_t>(1)
                                          .Put(0.0f)
                                          .Finish(styles);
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

// `count` rectangles inside `area`, sides between 2 and 30 mm.
inline std::vector<RECT> BoxRects(int count, const RECT& area, uint32_t seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<LONG> side(2000, 30000);
  std::uniform_int_distribution<LONG> x(area.left, area.right - 30000), y(area.top, area.bottom - 30000);
  std::vector<RECT> boxes;
  for (int i = 0; i < count; ++i) {
    const LONG left = x(random), top = y(random);
    boxes.push_back({left, top, left + side(random), top + side(random)});
  }
  return boxes;
}

// Those rectangles on page 1, their fills taken in turn; how many went in.
inline int AddBoxes(IOrvDocument* document, int count, const RECT& area, const std::vector<uint32_t>& fills,
                    uint32_t seed) {
  int added = 0, i = 0;
  for (const RECT& box : BoxRects(count, area, seed)) {
    if (Insert(document, Box(document, box, fills[static_cast<size_t>(i++) % fills.size()]))) ++added;
  }
  return added;
}

// An open polyline through the points in document units, drawn with the pen; null when it
// cannot be made.
inline IOrvObject* Polyline(IOrvDocument* document, const std::vector<POINT>& points, uint32_t pen) {
  void* made = nullptr;
  if (FAILED(KgiCreateInstance(CLSID_CurveObj, nullptr, CLSCTX_INPROC_SERVER, IID_IOrvObject, &made))) return nullptr;
  auto* object = static_cast<IOrvObject*>(made);
  object->SetDocument(document);
  RECT box{points[0].x, points[0].y, points[0].x, points[0].y};
  for (const POINT& p : points) {
    box = {std::min(box.left, p.x), std::min(box.top, p.y), std::max(box.right, p.x), std::max(box.bottom, p.y)};
  }
  const POINT frame[4] = {{box.left, box.top}, {box.right, box.top}, {box.right, box.bottom}, {box.left, box.bottom}};
  std::vector<int32_t> kinds(points.size(), 1);
  kinds.back() = 100;
  const std::vector<uint8_t> block = PackedBlock({BlockLine{points, kinds, false}});
  const std::vector<uint8_t> record = ObjectRecordBytes(54, box.right - box.left, box.bottom - box.top, frame)
                                          .PutBytes(block.data(), block.size())
                                          .Finish({{pen, kStyleKindPen}});
  if (object->ApplyRecord(AsRecord(record)) != S_OK) {
    object->Release();
    return nullptr;
  }
  return object;
}

// The points of `count` polylines of `points` points each inside `area`, steps up to 20 mm.
inline std::vector<std::vector<POINT>> PolylinePoints(int count, int points, const RECT& area, uint32_t seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<LONG> x(area.left + 20000, area.right - 20000), y(area.top + 20000, area.bottom - 20000);
  std::uniform_int_distribution<LONG> step(-20000, 20000);
  std::vector<std::vector<POINT>> lines(static_cast<size_t>(count));
  for (std::vector<POINT>& line : lines) {
    POINT at{x(random), y(random)};
    for (int i = 0; i < points; ++i) {
      line.push_back(at);
      at = {std::clamp(at.x + step(random), area.left, area.right), std::clamp(at.y + step(random), area.top, area.bottom)};
    }
  }
  return lines;
}

}  // namespace kelvo::test
