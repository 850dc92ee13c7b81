// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/render/path_creator.h"

#include <algorithm>
#include <deque>
#include <new>
#include <vector>

namespace {

// Collects pen calls in three stages, each handing its memory to the next. The open figure lives
// in points_ and kinds_, CloseFigure copies it into a polyline in figures_, and EndPath gathers
// those into one poly-polyline in finished_. Clear, Detach and CreatePath end the path first and
// then empty finished_. When an allocation fails, a stage keeps what it held.
class COrvPathCreator final : public COrvUnknown<IOrvPathCreator, IID_IOrvPathCreator> {
 public:
  ~COrvPathCreator() override {
    Clear();
    // Figures are left here only when EndPath, called through Clear, could not allocate the
    // poly-polyline that would have taken them over.
    for (tagMEGAPLINE_RT& line : figures_) Delete(line);
  }

  HRESULT MoveTo(int x, int y) override {
    CloseFigure(0);
    AddPoint(POINT{x, y}, 0);
    return S_OK;
  }
  HRESULT LineTo(int x, int y) override {
    StartFigure();
    AddPoint(POINT{x, y}, kKindLine);
    return S_OK;
  }
  HRESULT BezierTo(int x1, int y1, int x2, int y2, int x3, int y3) override {
    StartFigure();
    const POINT triple[] = {{x1, y1}, {x2, y2}, {x3, y3}};
    AddBeziers(triple, 3);
    return S_OK;
  }
  HRESULT PolylineTo(const POINT* points, uint32_t count) override {
    if (!points && count > 0) return E_INVALIDARG;
    StartFigure();
    AddLines(points, count);
    return S_OK;
  }
  HRESULT Polyline(const POINT* points, uint32_t count) override {
    if (!points || count < 2) return E_INVALIDARG;
    // MoveTo closes the open figure, which gives the polyline a figure of its own; the remaining
    // points follow as lines.
    MoveTo(points[0].x, points[0].y);
    AddLines(points + 1, count - 1);
    return S_OK;
  }
  HRESULT PolyBezierTo(const POINT* points, uint32_t count) override {
    StartFigure();
    if (count % 3 != 0 || (!points && count > 0)) return E_INVALIDARG;
    AddBeziers(points, count);
    return S_OK;
  }
  HRESULT PolyBezier(const POINT* points, uint32_t count) override {
    if (!points || count <= 3) return E_INVALIDARG;
    // The open figure is closed before the triple check, so 5 points are rejected but still end
    // it, while 3 or fewer leave it open.
    CloseFigure(0);
    if (count % 3 != 1) return E_INVALIDARG;
    MoveTo(points[0].x, points[0].y);
    AddBeziers(points + 1, count - 1);
    return S_OK;
  }
  HRESULT CloseFigure(int flags) override {
    if (points_.empty()) return S_FALSE;
    tagMEGAPLINE_RT line{};
    line.count = static_cast<int32_t>(points_.size());
    line.flags = static_cast<uint32_t>(flags);
    line.points = new (std::nothrow) POINT[points_.size()];
    line.kinds = new (std::nothrow) int32_t[points_.size()];
    // Keep comes last, so nothing can fail once figures_ shares the arrays; on failure the open
    // figure stays in points_ and kinds_.
    if (!line.points || !line.kinds || !Keep(line)) {
      Delete(line);
      return E_OUTOFMEMORY;
    }
    std::copy(points_.begin(), points_.end(), line.points);
    std::copy(kinds_.begin(), kinds_.end(), line.kinds);
    // kinds_ is one shorter than points_, which leaves this last slot free. A move, a line and a
    // cubic give 5 points and 4 kinds, and the end mark becomes the fifth.
    line.kinds[line.count - 1] = kKindEnd;
    points_.clear();
    kinds_.clear();
    return S_OK;
  }
  HRESULT EndPath() override {
    CloseFigure(0);
    if (figures_.empty()) return S_FALSE;
    auto* mppl = new (std::nothrow) tagMEGAPPLINE_RT{};
    if (mppl) mppl->lines = new (std::nothrow) tagMEGAPLINE_RT[figures_.size()];
    // Only the two shells are freed on failure, because the figures still belong to figures_.
    if (!mppl || !mppl->lines || !Finish(mppl)) {
      if (mppl) delete[] mppl->lines;
      delete mppl;
      return E_OUTOFMEMORY;
    }
    mppl->count = static_cast<int32_t>(figures_.size());
    std::copy(figures_.begin(), figures_.end(), mppl->lines);
    // The point arrays now belong to the poly-polyline, so the entries are dropped without being
    // deleted.
    figures_.clear();
    return S_OK;
  }
  HRESULT Clear() override {
    EndPath();
    if (finished_.empty()) return S_FALSE;
    for (tagMEGAPPLINE_RT* mppl : finished_) mtFreeMegaline(mppl);
    finished_.clear();
    return S_OK;
  }
  HRESULT GetCount(int* count) override {
    if (!count) return E_INVALIDARG;
    if (!points_.empty() || !figures_.empty()) return E_UNEXPECTED;
    *count = static_cast<int>(finished_.size());
    return S_OK;
  }
  HRESULT Detach(tagMEGAPPLINE_RT** mppls, uint32_t count) override {
    if (!mppls && count > 0) return E_INVALIDARG;
    EndPath();
    if (finished_.empty()) return S_FALSE;
    for (size_t i = 0; i < finished_.size(); ++i) {
      // With 3 finished and a count of 2, the third is freed; with a larger count, the surplus
      // entries of the caller's array stay unwritten.
      if (i < count) {
        mppls[i] = finished_[i];
      } else {
        mtFreeMegaline(finished_[i]);
      }
    }
    finished_.clear();
    return S_OK;
  }
  HRESULT CreatePath(IOrvPath** path) override {
    if (!path) return E_INVALIDARG;
    *path = nullptr;
    EndPath();
    if (finished_.empty()) return S_FALSE;
    IOrvPath* made = nullptr;
    // A failure here leaves finished_ intact, so the poly-polylines can still be detached or
    // cleared.
    if (const HRESULT result = ::CreatePath(&made); FAILED(result)) return result;
    for (tagMEGAPPLINE_RT* mppl : finished_) made->Add(mppl);
    finished_.clear();
    *path = made;
    return S_OK;
  }

 private:
  void StartFigure() {
    if (points_.empty()) AddPoint(POINT{0, 0}, 0);
  }
  // A point and the kind it is reached by (none for a figure's first point); a point that cannot
  // be stored is dropped.
  void AddPoint(POINT point, int32_t kind) {
    try {
      // The kind goes in first; if storing the point then fails, the resize below takes the kind
      // back and keeps kinds_ one shorter than points_.
      if (!points_.empty()) kinds_.push_back(kind);
      points_.push_back(point);
    } catch (const std::bad_alloc&) {
      kinds_.resize(points_.empty() ? 0 : points_.size() - 1);
    }
  }
  void AddLines(const POINT* points, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) AddPoint(points[i], kKindLine);
  }
  void AddBeziers(const POINT* points, uint32_t count) {
    // A kind is stored for the point the contour leaves, so the first entry lands on the point
    // before the triple.
    static constexpr int32_t kTriple[] = {kKindCubic, kKindCubicControl1, kKindCubicControl2};
    for (uint32_t i = 0; i < count; ++i) AddPoint(points[i], kTriple[i % 3]);
  }
  bool Keep(const tagMEGAPLINE_RT& line) {
    try {
      figures_.push_back(line);
      return true;
    } catch (const std::bad_alloc&) {
      return false;
    }
  }
  bool Finish(tagMEGAPPLINE_RT* mppl) {
    try {
      finished_.push_back(mppl);
      return true;
    } catch (const std::bad_alloc&) {
      return false;
    }
  }

  std::vector<POINT> points_;
  std::vector<int32_t> kinds_;
  std::vector<tagMEGAPLINE_RT> figures_;
  std::deque<tagMEGAPPLINE_RT*> finished_;
};

}  // namespace

HRESULT CreatePathCreator(IOrvPathCreator** out) {
  if (!out) return E_INVALIDARG;
  auto* creator = new (std::nothrow) COrvPathCreator;
  *out = creator;
  if (!creator) return E_OUTOFMEMORY;
  creator->AddRef();
  return S_OK;
}
