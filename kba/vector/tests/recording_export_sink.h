// SPDX-License-Identifier: GPL-3.0-or-later
// An export sink that writes no file: it records each drawing call with the pen and fill colours
// it held at that moment, and for filled paths the current path's flattened contours.
#pragma once

#include <string>
#include <vector>

#include "kba/vector/geometry/flattening.h"
#include "kba/vector/pdf/export_sink.h"

// Everything ends in one list in the order of the calls, so tests can check sequence as well as
// content. Now takes the snapshot of colours and styles from the base class, Mark stores it alone,
// and Add stores it with one contour of points.
class RecordingExportSink final : public CExportBase {
 public:
  // Colours are kept as values but styles only as present or absent, so a record holds no pointer
  // that could outlive its style. The contours stay empty for calls that carry no points.
  struct Call {
    std::string what;  // "polygon", "line" (float points), "polyline" (integer points), "fill", "fill colour",
                       // "stroke state"
    int pen_colour, fill_colour;
    bool pen_style, fill_style;
    std::vector<std::vector<tagFPOINT>> contours;
  };

  // Passes no compression settings to the base, since nothing is written.
  RecordingExportSink() : CExportBase(nullptr, 0) {}

  EXPORT_ERROR Polygon(const tagFPOINT* points, int count) override { return Add("polygon", points, count); }
  EXPORT_ERROR Polyline(const tagFPOINT* points, int count) override { return Add("line", points, count); }
  // The points are converted to floats so that all records share one type; whole numbers beyond
  // 16777216 may be rounded.
  EXPORT_ERROR Polyline(const POINT* points, int count) override {
    std::vector<tagFPOINT> floats;
    for (int i = 0; i < count; ++i) floats.push_back({static_cast<float>(points[i].x), static_cast<float>(points[i].y)});
    return Add("polyline", floats.data(), count);
  }
  EXPORT_ERROR FillPath() override {
    Call call = Now("fill");
    // A fill call brings no points of its own, so the contours are taken from the base's current
    // path, with its curves turned into line points. They must be copied out before Delete frees
    // the flattened arrays.
    FPPOLY flat = FMegaPPLineToFPPOLY(CurrentPath);
    for (int32_t i = 0; i < flat.count; ++i) call.contours.emplace_back(flat.contours[i], flat.contours[i] + flat.counts[i]);
    Delete(flat);
    calls.push_back(call);
    // The result is also stored in the base's error field, so the kept state and the returned
    // value agree.
    return error_ = EXPORT_OK;
  }
  EXPORT_ERROR WriteFillColor(const tagFillStylePack*) override { return Mark("fill colour"); }
  EXPORT_ERROR WriteStrokeState(const tagPenStylePack*) override { return Mark("stroke state"); }

  EXPORT_ERROR ClipPath(const tagFMEGAPPLINE_RT*, int, void*) override { return Mark("clip"); }
  EXPORT_ERROR BeginPage(const RECT&, const RECT&) override { return Mark("begin page"); }
  EXPORT_ERROR EndPage() override { return Mark("end page"); }
  EXPORT_ERROR WritePath(const tagFMEGAPPLINE_RT*) override { return Mark("path"); }
  EXPORT_ERROR DrawPath() override { return Mark("draw"); }
  EXPORT_ERROR StrokePath() override { return Mark("stroke"); }
  EXPORT_ERROR DrawText(const POINT*, const float*, const wchar_t*, unsigned, const LOGFONTA*, int) override {
    return Mark("text");
  }
  EXPORT_ERROR PlaceImage(HIMAGE, const RECT&, int) override { return Mark("image"); }

  // Compares the whole name, so counting "fill" does not include "fill colour".
  int Count(const std::string& what) const {
    int n = 0;
    for (const Call& c : calls) n += c.what == what;
    return n;
  }
  // Hands out the base's own pointer, which may be null and must not be deleted by the test.
  const tagPenStylePack* PenStyle() const { return pen_style_; }
  const tagFillStylePack* FillStyle() const { return fill_style_; }
  int FillColour() const { return fill_colour_; }

  std::vector<Call> calls;

 private:
  Call Now(const char* what) const {
    return {what, pen_colour_, fill_colour_, pen_style_ != nullptr, fill_style_ != nullptr, {}};
  }
  EXPORT_ERROR Mark(const char* what) {
    calls.push_back(Now(what));
    return error_ = EXPORT_OK;
  }
  EXPORT_ERROR Add(const char* what, const tagFPOINT* points, int count) {
    Call call = Now(what);
    // Copies the points, so the caller's array may be temporary, as the converted one in the
    // integer Polyline is.
    call.contours.emplace_back(points, points + count);
    calls.push_back(call);
    return error_ = EXPORT_OK;
  }
};
