// SPDX-License-Identifier: GPL-3.0-or-later
// A draw context for the drawing objects' tests that draws nothing and records what it is asked
// to paint: every fill, stroke or both with the pen and fill selected then and the points of the
// path, and every text placement with its text style. It answers the document and its style
// manager it was given.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "kba/object_packers.h"
#include "kba/vector/render/draw_context.h"

namespace kelvo::test {

// Paths are gathered first and recorded later: BeginPath empties the current path, AddPolyPolyline
// appends to it, and a fill or stroke call stores a copy with the selected pen and fill. Painting
// does not clear the path, so filling and then stroking records the same points twice. Calls the
// drawing objects are not expected to need answer E_NOTIMPL, and a few queries answer S_FALSE with
// no value.
class RecordingDrawContext : public IOrvDrawContext {
 public:
  struct Paint {
    std::string op;  // "fill", "stroke" or "both"
    // Style indexes as they stood when the call was made; a later SelectStyle does not change
    // them.
    uint32_t pen, fill;
    std::vector<POINT> points;
    bool closed;
  };
  struct Text {
    tagTEXTPLACEMENT placement;
    uint32_t style;
  };

  // The pointer is kept without a reference, so the document must outlive this context.
  explicit RecordingDrawContext(IOrvDocument* document) : document_(document) {}

  // The output is set to null before refusing, as COM requires of a failed query.
  HRESULT QueryInterface(REFIID, void** out) override {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  // Fixed answers instead of a count: the context never deletes itself, so the test that creates
  // it decides how long it lives.
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }

  HRESULT GetMapper(IOrvMapper** mapper) override { return Nothing(mapper); }
  HRESULT GetDocument(IOrvDocument** document) override {
    *document = document_;
    // The caller receives a reference of its own and has to release it.
    document_->AddRef();
    return S_OK;
  }
  HRESULT GetStyleManager(IOrvStyleManager** manager) override { return document_->GetStyleManager(manager); }
  HRESULT GetColorTransform(IOrvColorTransform** transform) override { return Nothing(transform); }
  // The rectangle is left untouched, so a caller must look at the S_FALSE before reading it.
  HRESULT GetClipRect(RECT*) override { return S_FALSE; }
  HRESULT GetDeviceType(const uint32_t**) override { return E_NOTIMPL; }
  HRESULT SetRop2(int, int*) override { return E_NOTIMPL; }
  HRESULT SaveState(BOOL) override { return E_NOTIMPL; }
  HRESULT GetTarget(HDC*, HIMAGE*, HIMAGE*, int*) override { return E_NOTIMPL; }
  HRESULT SetTarget(HDC, HIMAGE, HIMAGE, int) override { return E_NOTIMPL; }
  HRESULT GetFlags(uint32_t* flags) override {
    *flags = 0;
    return S_OK;
  }
  HRESULT SetFlags(uint32_t) override { return E_NOTIMPL; }
  HRESULT AddFlags(uint32_t) override { return E_NOTIMPL; }
  HRESULT RemoveFlags(uint32_t) override { return E_NOTIMPL; }
  HRESULT Transform(const tagTRANSFORMMATRIX2D*, const tagTRANSFORMMATRIX2D*, const POINT*, const POINT*,
                    float) override {
    return E_NOTIMPL;
  }
  // Any kind other than kSelectPen selects the fill. The previous index is handed back when asked
  // for, so a caller can restore it: with pen 3 selected, selecting 7 returns 3 through old.
  HRESULT SelectStyle(uint32_t index, int kind, uint32_t* old) override {
    uint32_t& slot = kind == kSelectPen ? pen : fill;
    if (old) *old = slot;
    slot = index;
    return S_OK;
  }
  HRESULT BeginPath() override {
    path_.clear();
    return S_OK;
  }
  // Keeps the points, because painting comes after the path has been ended.
  HRESULT EndPath() override { return S_OK; }
  HRESULT AbortPath() override { return ClearPath(); }
  HRESULT ClearPath() override {
    path_.clear();
    return S_OK;
  }
  HRESULT FillPath() override { return Record("fill"); }
  HRESULT StrokePath() override { return Record("stroke"); }
  HRESULT StrokeAndFillPath() override { return Record("both"); }
  HRESULT GetPath(IOrvPath**) override { return E_NOTIMPL; }
  HRESULT SetPath(IOrvPath*) override { return E_NOTIMPL; }
  HRESULT ReleasePath(IUnknown*) override { return E_NOTIMPL; }
  HRESULT SetClipPath(IOrvPath*, int) override { return E_NOTIMPL; }
  HRESULT SelectClipPath(int) override { return E_NOTIMPL; }
  HRESULT CreatePathCreator(IOrvPathCreator**) override { return E_NOTIMPL; }
  // All polylines run together into one list, so polylines of 3 and 5 points become 8 points with
  // no border between them, and the closed flag is that of the last one added.
  HRESULT AddPolyPolyline(const tagMEGAPPLINE_RT* mppl) override {
    for (int32_t i = 0; i < mppl->count; ++i) {
      const tagMEGAPLINE_RT& line = mppl->lines[i];
      path_.insert(path_.end(), line.points, line.points + line.count);
      closed_ = line.flags != 0;
    }
    return S_OK;
  }
  HRESULT DrawBitmap(const POINT*, uint32_t, uint32_t) override { return E_NOTIMPL; }
  HRESULT DrawPlaceholder(const POINT*) override { return E_NOTIMPL; }
  HRESULT DrawBlend(tagMEGAPPLINE_RT**, int, const uint32_t*, const uint32_t*, int, void*, int, float, int) override {
    return E_NOTIMPL;
  }
  HRESULT DrawTextString(const void*, uint32_t, uint32_t, const wchar_t*) override { return E_NOTIMPL; }
  HRESULT DrawTextContent(const void* frame, uint32_t text_style) override {
    Text text{};
    // The frame comes as an untyped pointer and must hold at least a whole tagTEXTPLACEMENT;
    // copying it lets the caller's frame go away afterwards.
    std::memcpy(&text.placement, frame, sizeof text.placement);
    text.style = text_style;
    texts.push_back(text);
    return S_OK;
  }
  HRESULT DrawGlyphs(const POINT*, const float*, const wchar_t*, uint32_t, uint32_t, float,
                     const tagCOLORDATALITE*) override {
    return E_NOTIMPL;
  }
  HRESULT Reserved1() override { return E_NOTIMPL; }
  HRESULT Reserved2() override { return E_NOTIMPL; }
  HRESULT Reserved3() override { return E_NOTIMPL; }

  std::vector<Paint> paints;
  std::vector<Text> texts;
  // Public, so that a test can read the current selection or set it beforehand.
  uint32_t pen = 0, fill = 0;

 private:
  // Shared answer for interfaces this context does not have: a null pointer and S_FALSE, which the
  // SUCCEEDED macro still counts as success, so callers must check the pointer.
  template <typename Interface>
  static HRESULT Nothing(Interface** out) {
    *out = nullptr;
    return S_FALSE;
  }
  // Copies the path, so clearing or extending it later leaves the records already made as they
  // were.
  HRESULT Record(const char* op) {
    paints.push_back({op, pen, fill, path_, closed_});
    return S_OK;
  }
  IOrvDocument* document_;
  std::vector<POINT> path_;
  bool closed_ = false;
};

}  // namespace kelvo::test
