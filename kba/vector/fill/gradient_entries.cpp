// SPDX-License-Identifier: GPL-3.0-or-later
// The gradient renderers as the library exports them: the stops and fields read from the fill
// record, the bounds from the polygons when none are given, and the pieces painted on the device
// context (held inside the clip outline) or into the sink.
#include <algorithm>
#include <new>

#include "kba/fill_renderers.h"
#include "kba/vector/fill/conic_fill.h"
#include "kba/vector/fill/contour_fill.h"
#include "kba/vector/fill/cross_fill.h"
#include "kba/vector/fill/fill_bounds.h"
#include "kba/vector/fill/radial_fill.h"
#include "kba/vector/fill/square_fill.h"
#include "kba/vector/geometry/path_geometry.h"

namespace {

// The device words of printers and metafiles, which keep curves: discs go through the path.
constexpr unsigned long kPathDeviceWords[] = {3, 5};
constexpr unsigned long kOutputKindBits = 7;

// A fill record's stops for the length of one call.
struct CallStops {
  // If the allocation in here throws, the destructor does not run, and there is nothing to free
  // because the list is still empty.
  explicit CallStops(const tagORVFILLSTYLEDATA_RT* fill) { list.InitFromFillData(fill); }
  ~CallStops() { list.Free(); }
  // A copy would share the stop array and free it a second time.
  CallStops(const CallStops&) = delete;
  CallStops& operator=(const CallStops&) = delete;
  GradientStopList list;
};

// One export's arguments, borrowed for the length of the call. Either `hdc` or `sink` must be set,
// and `hdc` wins when both are.
struct GradientCall {
  HDC hdc;
  MSPPOLY* polygons;
  const tagORVFILLSTYLEDATA_RT* fill;
  RECT* bounds;
  IOrvColorTransform* transform;
  const tagMEGAPPLINE_RT* clip;
  CExportBase* sink;
};

// Chooses between the two unclipped device painters; it has no effect when the pieces go to the
// sink or are clipped.
enum class Output { kDevice, kDevicePath };

// Paints the gradient through `pieces` (area, fields, stops, transform, painter) on the call's
// output, held inside the clip outline when `clipped`.
template <typename Pieces>
void Paint(const GradientCall& call, Output output, bool clipped, Pieces pieces) {
  if (!call.fill || (!call.hdc && !call.sink)) return;
  // The exports have C linkage, so running out of memory is settled here instead of unwinding into
  // their caller.
  try {
    const RECT area = FillBounds(call.bounds, call.polygons);
    // Declared before the painters, so the stops outlive them and are freed on each way out, an
    // exception included.
    const CallStops stops(call.fill);
    // An empty list would give colour 0, black, for the pieces. A list with a stop also shows that
    // the record's stated size is at least 56 bytes (stops start at byte 40 or later and take 16
    // each), so the fields read next, which end at byte 40, lie inside it.
    if (stops.list.count == 0) return;
    const GradientFields fields = ReadGradientFields(call.fill);
    if (!call.hdc) {
      SinkPiecePainter painter(call.sink);
      // Returning here matters: the painters further down would be given a null device context.
      return pieces(area, fields, stops.list, call.transform, painter);
    }
    // Tested before the path output, so the clip outline takes precedence: a radial fill with
    // device word 3 and a clip outline is clipped, not sent through the path painter.
    if (clipped && call.clip) {
      ClippedPiecePainter painter(call.hdc, call.clip);
      return pieces(area, fields, stops.list, call.transform, painter);
    }
    if (output == Output::kDevicePath) {
      PathPiecePainter painter(call.hdc);
      return pieces(area, fields, stops.list, call.transform, painter);
    }
    DevicePiecePainter painter(call.hdc);
    pieces(area, fields, stops.list, call.transform, painter);
  } catch (const std::bad_alloc&) {
    // Out of memory: the pieces painted so far stay, nothing more is painted.
  }
}

// This and the adapters below share one signature, so that Paint can call any of them, and pass on
// just the fields their gradient uses; a linear one has no centre.
void Linear(const RECT& area, const GradientFields& f, const GradientStopList& stops, IOrvColorTransform* transform,
            GradientPiecePainter& painter) {
  LinearFillPieces(area, f.angle, f.bands, stops, transform, painter);
}
void RadialRings(const RECT& area, const GradientFields& f, const GradientStopList& stops,
                 IOrvColorTransform* transform, GradientPiecePainter& painter) {
  RadialFillPieces(area, f.centre_x, f.centre_y, f.bands, RadialPieces::kRings, stops, transform, painter);
}
void RadialDiscs(const RECT& area, const GradientFields& f, const GradientStopList& stops,
                 IOrvColorTransform* transform, GradientPiecePainter& painter) {
  RadialFillPieces(area, f.centre_x, f.centre_y, f.bands, RadialPieces::kDiscs, stops, transform, painter);
}
void Conic(const RECT& area, const GradientFields& f, const GradientStopList& stops, IOrvColorTransform* transform,
           GradientPiecePainter& painter) {
  ConicFillPieces(area, f.centre_x, f.centre_y, f.angle, f.bands, stops, transform, painter);
}
void Cross(const RECT& area, const GradientFields& f, const GradientStopList& stops, IOrvColorTransform* transform,
           GradientPiecePainter& painter) {
  CrossFillPieces(area, f.centre_x, f.centre_y, f.angle, f.bands, stops, transform, painter);
}
void Square(const RECT& area, const GradientFields& f, const GradientStopList& stops, IOrvColorTransform* transform,
            GradientPiecePainter& painter) {
  SquareFillPieces(area, f.centre_x, f.centre_y, f.angle, f.bands, stops, transform, painter);
}

}  // namespace

extern "C" {

KBA_API void LinearFill(HDC hdc, tagFMEGAPPLINE_RT*, MSPPOLY* polygons, tagORVFILLSTYLEDATA_RT* fill, RECT* bounds,
                        IOrvColorTransform* transform, unsigned long, tagMEGAPPLINE_RT* clipOutline,
                        CExportBase* sink) {
  Paint({hdc, polygons, fill, bounds, transform, clipOutline, sink}, Output::kDevice, true, Linear);
}

KBA_API void RadialFill(HDC hdc, tagFMEGAPPLINE_RT*, MSPPOLY* polygons, tagORVFILLSTYLEDATA_RT* fill, RECT* bounds,
                        IOrvColorTransform* transform, unsigned long deviceWord, tagMEGAPPLINE_RT* clipOutline,
                        CExportBase* sink) {
  // Rings need the low three bits clear and neither a clip outline nor a sink: word 8 can give
  // rings, word 1 gives discs. A sink rules rings out even when a device context is also given and
  // takes the pieces.
  const bool rings = (deviceWord & kOutputKindBits) == 0 && !clipOutline && !sink;
  // Compares the whole word, unlike the test above: 3 selects the path but 11 does not, although
  // their low three bits are the same.
  const bool path = std::find(std::begin(kPathDeviceWords), std::end(kPathDeviceWords), deviceWord) !=
                    std::end(kPathDeviceWords);
  Paint({hdc, polygons, fill, bounds, transform, clipOutline, sink}, path ? Output::kDevicePath : Output::kDevice,
        true, rings ? RadialRings : RadialDiscs);
}

KBA_API void ConicFill(HDC hdc, tagFMEGAPPLINE_RT*, MSPPOLY* polygons, tagORVFILLSTYLEDATA_RT* fill, RECT* bounds,
                       IOrvColorTransform* transform, unsigned long, tagMEGAPPLINE_RT* clipOutline,
                       CExportBase* sink) {
  Paint({hdc, polygons, fill, bounds, transform, clipOutline, sink}, Output::kDevice, true, Conic);
}

KBA_API void CrossFill(HDC hdc, tagFMEGAPPLINE_RT*, MSPPOLY* polygons, tagORVFILLSTYLEDATA_RT* fill, RECT* bounds,
                       IOrvColorTransform* transform, unsigned long, tagMEGAPPLINE_RT* clipOutline,
                       CExportBase* sink) {
  Paint({hdc, polygons, fill, bounds, transform, clipOutline, sink}, Output::kDevice, true, Cross);
}

KBA_API void SquareFill(HDC hdc, tagFMEGAPPLINE_RT*, MSPPOLY* polygons, tagORVFILLSTYLEDATA_RT* fill, RECT* bounds,
                        IOrvColorTransform* transform, unsigned long, tagMEGAPPLINE_RT* clipOutline,
                        CExportBase* sink) {
  Paint({hdc, polygons, fill, bounds, transform, clipOutline, sink}, Output::kDevice, true, Square);
}

KBA_API void ZozuvoFill(HDC hdc, tagFMEGAPPLINE_RT* outline, MSPPOLY* polygons, tagORVFILLSTYLEDATA_RT* fill,
                        RECT* bounds, IOrvColorTransform* transform, unsigned long deviceWord,
                        tagMEGAPPLINE_RT* clipOutline, CExportBase* sink) {
  // Paint makes this test too, but the star-shape test needs the record before that.
  if (!fill) return;
  const RECT box = FillBounds(bounds, polygons);
  // The contour pieces follow a single list of points, so an outline with a second contour, such
  // as a hole, cannot use them.
  const bool one_contour = !outline || outline->count <= 1;
  // The nested copies shrink straight toward the centre, so they stay inside only if straight
  // lines from it reach the whole outline within the shape. For an L with its centre in the notch
  // they would spill out, and square pieces are drawn instead. `bounds` goes on as given, null
  // included, because Paint works out the box again.
  if (!one_contour || !polygons || polygons->count < 1 || !IsStarShapedFromCentre(polygons, fill, &box))
    return SquareFill(hdc, outline, polygons, fill, bounds, transform, deviceWord, clipOutline, sink);
  // The contour paints inside the outline by construction: the clip outline is not needed.
  const auto contour = [&](const RECT& area, const GradientFields& f, const GradientStopList& stops,
                           IOrvColorTransform* colors, GradientPiecePainter& painter) {
    // The captured pointers are still valid here, as Paint runs this before it returns.
    ContourFillPieces(area, polygons->points, polygons->counts[0], outline, f.centre_x, f.centre_y, f.bands, stops,
                      colors, painter);
  };
  Paint({hdc, polygons, fill, bounds, transform, clipOutline, sink}, Output::kDevice, false, contour);
}

}  // extern "C"
