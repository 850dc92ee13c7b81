// SPDX-License-Identifier: GPL-3.0-or-later
// A document for the rendering tests: a 100 x 80 mm page (1000 document units a millimetre)
// whose layers every page and the master page share, shapes put on them in millimetres, a
// 24-bit canvas to render into, and the same shapes written as SVG for an independent renderer.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gdi/bitmap.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"
#include "tests/support/test_support.h"
#include "vexport/model/color.h"
#include "vexport/model/document.h"
#include "vexport/model/layer.h"
#include "vexport/model/node_helpers.h"
#include "vexport/model/page.h"
#include "vexport/objects/rect_shapes.h"
#include "vexport/view/doc_mapper.h"
#include "vexport/view/mapper.h"

namespace vexport::view::test {

constexpr int32_t kMm = 1000;

// A 24-bit bottom-up canvas, as the pack's images are; pixels read as COLORREF, y from the top.
struct Canvas {
  int width, height;
  HBITMAP bitmap = nullptr;
  uint8_t* bits = nullptr;
  Canvas(int w, int h) : width(w), height(h) {
    BITMAPINFO info{};
    info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), w, h, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    void* raw = nullptr;
    bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &raw, nullptr, 0);
    bits = static_cast<uint8_t*>(raw);
    std::memset(bits, 0xFF, Stride() * h);
  }
  ~Canvas() { DeleteObject(bitmap); }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;
  size_t Stride() const { return static_cast<size_t>(((width * 24 + 31) / 32) * 4); }
  COLORREF At(int x, int y) const {
    const uint8_t* p = bits + (height - 1 - y) * Stride() + 3 * x;
    return RGB(p[2], p[1], p[0]);
  }
  // Red, green, blue of every pixel, rows from the top.
  std::string Rgb() const {
    std::string out;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const COLORREF c = At(x, y);
        out += {static_cast<char>(GetRValue(c)), static_cast<char>(GetGValue(c)), static_cast<char>(GetBValue(c))};
      }
    return out;
  }
};

// True when every pixel of `ours` (RGB rows) has a pixel within `reach` pixels of it in `theirs`
// that differs by no more than `tolerance` per channel: edges may fall that far apart.
inline bool MatchesWithin(const std::string& ours, const std::string& theirs, int width, int height, int reach,
                          int tolerance, std::string* where) {
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      bool near = false;
      for (int dy = -reach; dy <= reach && !near; ++dy)
        for (int dx = -reach; dx <= reach && !near; ++dx) {
          const int tx = x + dx, ty = y + dy;
          if (tx < 0 || ty < 0 || tx >= width || ty >= height) continue;
          near = true;
          for (int c = 0; c < 3; ++c)
            if (std::abs(static_cast<uint8_t>(ours[3 * (y * width + x) + c]) -
                         static_cast<uint8_t>(theirs[3 * (ty * width + tx) + c])) > tolerance)
              near = false;
        }
      if (!near) {
        *where = std::to_string(x) + "," + std::to_string(y);
        return false;
      }
    }
  return true;
}

// What an SVG file renders to through rsvg-convert at the size, as RGB rows; empty on failure.
inline std::string RenderSvg(const std::string& svg, int width, int height) {
  const auto dir = kelvo::test::MakeTempDir("svg");
  kelvo::test::WriteFileBytes(dir / "page.svg", svg);
  const auto png = dir / "page.png";
  auto run = kelvo::test::RunProgram("/usr/bin/rsvg-convert", {"-w", std::to_string(width), "-h",
                                                               std::to_string(height), "-b", "white", "-o",
                                                               png.string(), (dir / "page.svg").string()});
  if (run.exit_code != 0) return {};
  run = kelvo::test::RunProgram("/usr/local/bin/convert", {png.string(), "-alpha", "off", "-depth", "8", "rgb:-"});
  return run.exit_code == 0 ? run.out : std::string();
}

struct PageDocument {
  CKWDoc* document = new CKWDoc;
  CNode* master = nullptr;
  CNode* page = nullptr;
  std::string svg;

  explicit PageDocument(const std::vector<const char*>& layers = {"A"}) {
    document->GetAttachedData()->width = 100 * kMm;
    document->GetAttachedData()->height = 80 * kMm;
    document->GetAttachedData()->page = {0, 0, 100 * kMm, 80 * kMm};
    master = document->AddPage(nullptr, 0);
    for (const char* name : layers) document->AddLayer(name, 1, 0, 1, 0, 1);
    page = document->AddPage(nullptr, 0);
  }
  ~PageDocument() { document->Release(); }
  PageDocument(const PageDocument&) = delete;
  PageDocument& operator=(const PageDocument&) = delete;

  CNode* Layer(CNode* on, const char* name) {
    CNode* layer = nullptr;
    document->FindLayer(on, name, &layer);
    return layer;
  }
  // A shape filled with the colour over the box in millimetres at the top of the layer, on the
  // page (or the master page), and the same shape in the SVG.
  template <typename Shape = CRectangle>
  CNode* Add(const char* layer, RECT mm, COLORREF colour, bool on_master = false) {
    auto* shape = new Shape;
    const POINT corners[4] = {{mm.left * kMm, mm.top * kMm},
                              {mm.right * kMm, mm.top * kMm},
                              {mm.right * kMm, mm.bottom * kMm},
                              {mm.left * kMm, mm.bottom * kMm}};
    shape->SetCorners(corners, nullptr);
    CFillStyle fill;
    fill.SetType(CFillStyle::kSolid);
    const CColor c(colour);
    fill.SetColor(&c);
    shape->SetFillStyle(&fill, nullptr);
    char hex[8];
    std::snprintf(hex, sizeof hex, "#%02x%02x%02x", GetRValue(colour), GetGValue(colour), GetBValue(colour));
    if constexpr (std::is_same_v<Shape, CCircle>)
      svg += "<ellipse cx='" + std::to_string((mm.left + mm.right) / 2.0) + "' cy='" +
             std::to_string((mm.top + mm.bottom) / 2.0) + "' rx='" + std::to_string((mm.right - mm.left) / 2.0) +
             "' ry='" + std::to_string((mm.bottom - mm.top) / 2.0) + "' fill='" + hex + "'/>";
    else
      svg += "<rect x='" + std::to_string(mm.left) + "' y='" + std::to_string(mm.top) + "' width='" +
             std::to_string(mm.right - mm.left) + "' height='" + std::to_string(mm.bottom - mm.top) + "' fill='" +
             hex + "'/>";
    CNode* on = on_master ? master : page;
    return document->AddObject(on, Layer(on, layer), shape, nullptr, 0);
  }
  // The shapes over the page; `shift` moves the view right and down by that many millimetres.
  std::string Svg(double shift = 0) const {
    const std::string s = std::to_string(shift);
    return "<svg xmlns='http://www.w3.org/2000/svg' viewBox='" + s + " " + s + " 100 80'>" + svg + "</svg>";
  }
  // A mapper of the document in millimetres from the page's corner.
  CScrMapper* Mapper() {
    const RECT client{0, 0, 400, 320};
    return CreateDocMapper(document, &client, nullptr);
  }
};

}  // namespace vexport::view::test
