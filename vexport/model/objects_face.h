// SPDX-License-Identifier: GPL-3.0-or-later
// The document object's objects face: objects placed into and taken out of layers, walked and
// labelled through handles, selected, transformed, grouped, moved between layers, found at a
// point, and the selection reported; the styles of an object read and changed, detached objects
// of each kind made, and the texts, tables, poly-lines and pictures of objects edited.
// Coordinates are in the user unit of the mapper given.
#pragma once

#include <cstdint>

#include "kba/kim_transparency.h"
#include "platform/com/guid.h"
#include "platform/com/unknown.h"
#include "platform/gdi/metafile.h"
#include "platform/gdi/text.h"
#include "platform/win/types.h"
#include "vexport/model/face_link.h"
#include "vexport/model/face_records.h"
#include "vexport/objects/object_face.h"

DEFINE_GUID(IID_IOrvaneObjects, 0x99CB2612, 0x0709, 0x11D0, 0x94, 0x6A, 0x00, 0x00, 0x44, 0x05, 0x0E, 0x60);
DEFINE_GUID(IID_IOrvaneObjects2, 0x99CB2619, 0x0709, 0x11D0, 0x94, 0x6A, 0x00, 0x00, 0x44, 0x05, 0x0E, 0x60);

namespace vexport {

namespace view {
class CScrMapper;
}
struct TextFormat;

// What the hit test asks of the view it is given: the view's own mapper (not counted).
struct IViewMapperSource {
  virtual int32_t GetMapper(view::CScrMapper** mapper) = 0;

 protected:
  ~IViewMapperSource() = default;
};

struct IOrvaneObjects : IUnknown {
  virtual HRESULT InsertObject(tagORVPOSITION* object, const tagORVPOSITION* layer, const tagORVPOSITION* after) = 0;
  virtual HRESULT RemoveObject(tagORVPOSITION* object) = 0;
  virtual HRESULT FreeObject(tagORVPOSITION* object) = 0;
  virtual HRESULT GetFirstObject(tagORVPOSITION* object, const tagORVPOSITION* layer) = 0;
  virtual HRESULT GetLastObject(tagORVPOSITION* object, const tagORVPOSITION* layer) = 0;
  virtual HRESULT GetNextObject(tagORVPOSITION* object, const tagORVPOSITION* layer) = 0;
  virtual HRESULT GetPrevObject(tagORVPOSITION* object, const tagORVPOSITION* layer) = 0;
  virtual HRESULT SetObjectLabel(const tagORVPOSITION* object, const char* text) = 0;
  virtual HRESULT FindObjectByLabel(tagORVPOSITION* object, const tagORVPOSITION* layer, const char* text) = 0;
  virtual HRESULT FindNextObjectByLabel(tagORVPOSITION* object, const tagORVPOSITION* layer, const char* text) = 0;
  virtual HRESULT SelectObject(const tagORVPOSITION* object) = 0;
  virtual HRESULT DeselectObject(const tagORVPOSITION* object) = 0;
  virtual HRESULT SelectAll(int32_t page) = 0;
  virtual HRESULT DeselectAll() = 0;
  virtual HRESULT InvertSelection(int32_t page) = 0;
  virtual HRESULT SelectInRect(view::CScrMapper* mapper, int32_t page, const tagORVRECTD* rect, int32_t add) = 0;
  virtual HRESULT SelectAtPoint(view::CScrMapper* mapper, int32_t page, double x, double y, int32_t add) = 0;
  virtual HRESULT GetSelectionRectOnPage(view::CScrMapper* mapper, int32_t page, tagORVRECTD* rect) = 0;
  virtual HRESULT DeleteSelection(int32_t page) = 0;
  virtual HRESULT DuplicateSelection() = 0;
  virtual HRESULT MoveSelection(view::CScrMapper* mapper, double dx, double dy) = 0;
  virtual HRESULT MoveSelectionTo(view::CScrMapper* mapper, double x, double y) = 0;
  virtual HRESULT ResizeSelection(view::CScrMapper* mapper, double width, double height) = 0;
  virtual HRESULT RotateSelection(view::CScrMapper* mapper, double x, double y, float degrees) = 0;
  virtual HRESULT MirrorSelection(view::CScrMapper* mapper, double x1, double y1, double x2, double y2) = 0;
  virtual HRESULT RedrawSelection() = 0;
  virtual HRESULT ArrayCopySelection(view::CScrMapper* mapper, int32_t columns, int32_t rows, double dx, double dy) = 0;
  // Style accessors: each reaches the pen, fill or shadow of the object in the handle (placed or
  // detached). The setters change the style in place, without undo and without redrawing; without
  // a document they answer E_UNEXPECTED, without handle, object (or a needed mapper) E_INVALIDARG,
  // and change nothing. The getters return the value, or their marker when they cannot read it.
  // Colours cross as RGB values (0x00BBGGRR); lengths convert with the mapper's horizontal scale.
  virtual HRESULT SetPenKind(const tagORVPOSITION* object, int32_t kind) = 0;
  virtual HRESULT SetPenWidth(const tagORVPOSITION* object, double width, view::CScrMapper* mapper) = 0;
  virtual HRESULT SetPenStartEnd(const tagORVPOSITION* object, int32_t kind) = 0;
  virtual HRESULT SetPenEndEnd(const tagORVPOSITION* object, int32_t kind) = 0;
  virtual HRESULT SetPenRGB(const tagORVPOSITION* object, uint32_t rgb) = 0;
  virtual int32_t GetPenKind(const tagORVPOSITION* object) = 0;
  // -1.0 without a document, 4294967295.0 without handle, object or mapper.
  virtual double GetPenWidth(const tagORVPOSITION* object, view::CScrMapper* mapper) = 0;
  virtual int32_t GetPenStartEnd(const tagORVPOSITION* object) = 0;
  virtual int32_t GetPenEndEnd(const tagORVPOSITION* object) = 0;
  virtual uint32_t GetPenRGB(const tagORVPOSITION* object) = 0;
  // Leaving the bitmap type gives the fill's image back to the document's store.
  virtual HRESULT SetFillType(const tagORVPOSITION* object, int32_t type) = 0;
  // The fill's centre x, centre y, angle and band count.
  virtual HRESULT SetFillParam1(const tagORVPOSITION* object, int32_t value) = 0;
  virtual HRESULT SetFillParam2(const tagORVPOSITION* object, int32_t value) = 0;
  virtual HRESULT SetFillParam3(const tagORVPOSITION* object, int32_t value) = 0;
  virtual HRESULT SetFillParam4(const tagORVPOSITION* object, int32_t value) = 0;
  // A paragraph text takes the colour for its text instead.
  virtual HRESULT SetFillRGB(const tagORVPOSITION* object, uint32_t rgb) = 0;
  virtual int32_t GetFillType(const tagORVPOSITION* object) = 0;
  virtual int32_t GetFillParam1(const tagORVPOSITION* object) = 0;
  virtual int32_t GetFillParam2(const tagORVPOSITION* object) = 0;
  virtual int32_t GetFillParam3(const tagORVPOSITION* object) = 0;
  virtual int32_t GetFillParam4(const tagORVPOSITION* object) = 0;
  virtual uint32_t GetFillRGB(const tagORVPOSITION* object) = 0;
  virtual HRESULT AddFillStop(const tagORVPOSITION* object, uint32_t rgb, int32_t position) = 0;
  virtual HRESULT ClearFillStops(const tagORVPOSITION* object) = 0;
  virtual HRESULT SetShadowMode(const tagORVPOSITION* object, int32_t mode) = 0;
  virtual HRESULT SetShadowKind(const tagORVPOSITION* object, int32_t kind) = 0;
  // With a mapper the offset is a length in its unit, without one in document units.
  virtual HRESULT SetShadowOffsetX(const tagORVPOSITION* object, view::CScrMapper* mapper, double offset) = 0;
  virtual HRESULT SetShadowOffsetY(const tagORVPOSITION* object, view::CScrMapper* mapper, double offset) = 0;
  // The tint of a tinted shadow.
  virtual HRESULT SetShadowParam(const tagORVPOSITION* object, int32_t value) = 0;
  virtual HRESULT SetShadowRGB(const tagORVPOSITION* object, uint32_t rgb) = 0;
  virtual int32_t GetShadowMode(const tagORVPOSITION* object) = 0;
  virtual int32_t GetShadowKind(const tagORVPOSITION* object) = 0;
  // 0.0 without handle, object or mapper.
  virtual double GetShadowOffsetX(const tagORVPOSITION* object, view::CScrMapper* mapper) = 0;
  virtual double GetShadowOffsetY(const tagORVPOSITION* object, view::CScrMapper* mapper) = 0;
  virtual int32_t GetShadowParam(const tagORVPOSITION* object) = 0;
  virtual uint32_t GetShadowRGB(const tagORVPOSITION* object) = 0;
  // Factories: a new detached object in the out handle, zeroed on entry and on every failure
  // (E_UNEXPECTED without document, E_INVALIDARG without out handle or mapper, E_OUTOFMEMORY
  // when the object cannot be made). Points are in the mapper's unit, corners in order.
  virtual HRESULT CreateEllipse(tagORVPOSITION* object, view::CScrMapper* mapper, double x0, double y0, double x1,
                                double y1, double x2, double y2, double x3, double y3) = 0;
  virtual HRESULT CreatePLine(tagORVPOSITION* object) = 0;
  // Appends a node with its incoming and outgoing kinds to a poly-line.
  virtual HRESULT AddPLineNode(const tagORVPOSITION* object, view::CScrMapper* mapper, double x, double y,
                               int32_t in_kind, int32_t out_kind) = 0;
  // The corner radius is a vertical length.
  virtual HRESULT CreateRectangle(tagORVPOSITION* object, view::CScrMapper* mapper, double x0, double y0, double x1,
                                  double y1, double x2, double y2, double x3, double y3, int32_t corner_kind,
                                  double corner_radius) = 0;
  virtual HRESULT CreatePolygon(tagORVPOSITION* object, view::CScrMapper* mapper, double x1, double y1, double x2,
                                double y2, int32_t corners) = 0;
  virtual HRESULT CreateStar(tagORVPOSITION* object, view::CScrMapper* mapper, double x1, double y1, double x2,
                             double y2, int32_t points, int32_t inner) = 0;
  virtual HRESULT CreateTextFrame(tagORVPOSITION* object, view::CScrMapper* mapper, const tagORVRECTD* frame) = 0;
  // The frame's text replaced by the text in the format's style (without one, the document's
  // current text style); `mode` is kept for callers and has no effect.
  virtual HRESULT SetFrameText(const tagORVPOSITION* object, view::CScrMapper* mapper, const char* text,
                               const TextFormat* format, int32_t mode) = 0;
  // Lays the frame's text out through a mapper in the document's own unit.
  virtual HRESULT FitFrameText(const tagORVPOSITION* object) = 0;
  // The format of the text before the character position `what`.
  virtual HRESULT GetFrameTextInfo(const tagORVPOSITION* object, view::CScrMapper* mapper, int32_t what,
                                   TextFormat* info) = 0;
  virtual HRESULT CreateBitmapObject(tagORVPOSITION* object, view::CScrMapper* mapper, HBITMAP bitmap, double x0,
                                     double y0, double x1, double y1, double x2, double y2, double x3, double y3) = 0;
  virtual HRESULT SetObjectBitmap(const tagORVPOSITION* object, HBITMAP bitmap) = 0;
  // The object takes the metafile over with its window (left, top, right, bottom).
  virtual HRESULT CreateMetafileObject(tagORVPOSITION* object, view::CScrMapper* mapper, HMETAFILE metafile,
                                       const RECT* window, double x0, double y0, double x1, double y1, double x2,
                                       double y2, double x3, double y3) = 0;
  virtual HRESULT CreateArtText(tagORVPOSITION* object) = 0;
  virtual HRESULT AddPLineNodeAgain(const tagORVPOSITION* object, view::CScrMapper* mapper, double x, double y,
                                    int32_t in_kind, int32_t out_kind) = 0;
  // The font, when given, is a format record; its lengths are in the mapper's unit.
  virtual HRESULT SetArtText(const tagORVPOSITION* object, view::CScrMapper* mapper, const char* text,
                             const TextFormat* font, int32_t wrap) = 0;
  virtual HRESULT RefreshArtTextStyles(const tagORVPOSITION* object) = 0;
  // Only the object field of the handle is set; no document or mapper is needed.
  virtual HRESULT CreateTable(tagORVPOSITION* object, void* reserved, int32_t reserved2, int32_t columns,
                              int32_t rows) = 0;
  // Table commands on a table placed in a layer, at a 1-based cell inside it (E_INVALIDARG
  // otherwise); codes they do not know answer E_NOTIMPL.
  virtual HRESULT TableCellCommand(const tagORVPOSITION* object, uint32_t code, uint32_t column, uint32_t row) = 0;
  virtual HRESULT SetTableCellProperty(const tagORVPOSITION* object, void* reserved, uint32_t code, uint32_t column,
                                       uint32_t row, const LOGFONTA* font, uint32_t rgb, double value, const char* text,
                                       uint32_t width) = 0;
  virtual HRESULT SetTableProperty(const tagORVPOSITION* object, view::CScrMapper* mapper, uint32_t code, double amount,
                                   uint32_t index, const TextFormat* font, int32_t value) = 0;
  // The bitmap (a DIB section) is wrapped without copying and taken over by the object's picture,
  // the mask (or null) as its transparency, `count` transparent colour keys from `keys`.
  virtual HRESULT CreateBitmapObjectEx(tagORVPOSITION* object, view::CScrMapper* mapper, HBITMAP bitmap, HBITMAP mask,
                                       double x0, double y0, double x1, double y1, double x2, double y2, double x3,
                                       double y3, uint32_t count, const tagKimTransparentKey* keys) = 0;
  virtual HRESULT SetObjectBitmapEx(const tagORVPOSITION* object, HBITMAP bitmap, HBITMAP mask, uint32_t count,
                                    const tagKimTransparentKey* keys) = 0;
};

struct IOrvaneObjects2 : IOrvaneObjects {
  virtual HRESULT HitTestObject(IViewMapperSource* view, double x, double y, view::CScrMapper* mapper, int32_t page,
                                uint32_t flags, tagORVPOSITION* object, int32_t* code) = 0;
  virtual HRESULT GetObjectInterface(const tagORVPOSITION* object, IOrvaneObject** face) = 0;
  // The buffer must hold the longest label the caller stores.
  virtual HRESULT GetObjectLabel(const tagORVPOSITION* object, char* buffer) = 0;
  virtual HRESULT GroupSelection() = 0;
  virtual HRESULT UngroupSelection() = 0;
  virtual HRESULT Reserved94() = 0;
  virtual HRESULT Reserved95() = 0;
  virtual HRESULT Reserved96() = 0;
  virtual HRESULT Reserved97() = 0;
  virtual HRESULT MoveSelectionToLayer(const char* layer) = 0;
  // Each output may be null; the rectangles need the mapper.
  virtual HRESULT GetSelectionInfo(int32_t* page, uint32_t* count, int32_t* envelope, view::CScrMapper* mapper,
                                   tagORVRECTD* geometry, tagORVRECTD* bounds) = 0;
};

class CDoc_IOrvaneObjects final : public IOrvaneObjects2 {
 public:
  CDoc_IOrvaneObjects(IUnknown* outer, CDoc_IUnknown* owner) : link_(outer, owner) {}

  HRESULT QueryInterface(REFIID iid, void** object) override { return link_.QueryInterface(iid, object); }
  ULONG AddRef() override { return link_.AddRef(); }
  ULONG Release() override { return link_.Release(); }
  HRESULT InsertObject(tagORVPOSITION* object, const tagORVPOSITION* layer, const tagORVPOSITION* after) override;
  HRESULT RemoveObject(tagORVPOSITION* object) override;
  HRESULT FreeObject(tagORVPOSITION* object) override;
  HRESULT GetFirstObject(tagORVPOSITION* object, const tagORVPOSITION* layer) override;
  HRESULT GetLastObject(tagORVPOSITION* object, const tagORVPOSITION* layer) override;
  HRESULT GetNextObject(tagORVPOSITION* object, const tagORVPOSITION* layer) override;
  HRESULT GetPrevObject(tagORVPOSITION* object, const tagORVPOSITION* layer) override;
  HRESULT SetObjectLabel(const tagORVPOSITION* object, const char* text) override;
  HRESULT FindObjectByLabel(tagORVPOSITION* object, const tagORVPOSITION* layer, const char* text) override;
  HRESULT FindNextObjectByLabel(tagORVPOSITION* object, const tagORVPOSITION* layer, const char* text) override;
  HRESULT SelectObject(const tagORVPOSITION* object) override;
  HRESULT DeselectObject(const tagORVPOSITION* object) override;
  HRESULT SelectAll(int32_t page) override;
  HRESULT DeselectAll() override;
  HRESULT InvertSelection(int32_t page) override;
  HRESULT SelectInRect(view::CScrMapper* mapper, int32_t page, const tagORVRECTD* rect, int32_t add) override;
  HRESULT SelectAtPoint(view::CScrMapper* mapper, int32_t page, double x, double y, int32_t add) override;
  HRESULT GetSelectionRectOnPage(view::CScrMapper* mapper, int32_t page, tagORVRECTD* rect) override;
  HRESULT DeleteSelection(int32_t page) override;
  HRESULT DuplicateSelection() override;
  HRESULT MoveSelection(view::CScrMapper* mapper, double dx, double dy) override;
  HRESULT MoveSelectionTo(view::CScrMapper* mapper, double x, double y) override;
  HRESULT ResizeSelection(view::CScrMapper* mapper, double width, double height) override;
  HRESULT RotateSelection(view::CScrMapper* mapper, double x, double y, float degrees) override;
  HRESULT MirrorSelection(view::CScrMapper* mapper, double x1, double y1, double x2, double y2) override;
  HRESULT RedrawSelection() override;
  HRESULT ArrayCopySelection(view::CScrMapper* mapper, int32_t columns, int32_t rows, double dx, double dy) override;
  HRESULT SetPenKind(const tagORVPOSITION* object, int32_t kind) override;
  HRESULT SetPenWidth(const tagORVPOSITION* object, double width, view::CScrMapper* mapper) override;
  HRESULT SetPenStartEnd(const tagORVPOSITION* object, int32_t kind) override;
  HRESULT SetPenEndEnd(const tagORVPOSITION* object, int32_t kind) override;
  HRESULT SetPenRGB(const tagORVPOSITION* object, uint32_t rgb) override;
  int32_t GetPenKind(const tagORVPOSITION* object) override;
  double GetPenWidth(const tagORVPOSITION* object, view::CScrMapper* mapper) override;
  int32_t GetPenStartEnd(const tagORVPOSITION* object) override;
  int32_t GetPenEndEnd(const tagORVPOSITION* object) override;
  uint32_t GetPenRGB(const tagORVPOSITION* object) override;
  HRESULT SetFillType(const tagORVPOSITION* object, int32_t type) override;
  HRESULT SetFillParam1(const tagORVPOSITION* object, int32_t value) override;
  HRESULT SetFillParam2(const tagORVPOSITION* object, int32_t value) override;
  HRESULT SetFillParam3(const tagORVPOSITION* object, int32_t value) override;
  HRESULT SetFillParam4(const tagORVPOSITION* object, int32_t value) override;
  HRESULT SetFillRGB(const tagORVPOSITION* object, uint32_t rgb) override;
  int32_t GetFillType(const tagORVPOSITION* object) override;
  int32_t GetFillParam1(const tagORVPOSITION* object) override;
  int32_t GetFillParam2(const tagORVPOSITION* object) override;
  int32_t GetFillParam3(const tagORVPOSITION* object) override;
  int32_t GetFillParam4(const tagORVPOSITION* object) override;
  uint32_t GetFillRGB(const tagORVPOSITION* object) override;
  HRESULT AddFillStop(const tagORVPOSITION* object, uint32_t rgb, int32_t position) override;
  HRESULT ClearFillStops(const tagORVPOSITION* object) override;
  HRESULT SetShadowMode(const tagORVPOSITION* object, int32_t mode) override;
  HRESULT SetShadowKind(const tagORVPOSITION* object, int32_t kind) override;
  HRESULT SetShadowOffsetX(const tagORVPOSITION* object, view::CScrMapper* mapper, double offset) override;
  HRESULT SetShadowOffsetY(const tagORVPOSITION* object, view::CScrMapper* mapper, double offset) override;
  HRESULT SetShadowParam(const tagORVPOSITION* object, int32_t value) override;
  HRESULT SetShadowRGB(const tagORVPOSITION* object, uint32_t rgb) override;
  int32_t GetShadowMode(const tagORVPOSITION* object) override;
  int32_t GetShadowKind(const tagORVPOSITION* object) override;
  double GetShadowOffsetX(const tagORVPOSITION* object, view::CScrMapper* mapper) override;
  double GetShadowOffsetY(const tagORVPOSITION* object, view::CScrMapper* mapper) override;
  int32_t GetShadowParam(const tagORVPOSITION* object) override;
  uint32_t GetShadowRGB(const tagORVPOSITION* object) override;
  HRESULT CreateEllipse(tagORVPOSITION* object, view::CScrMapper* mapper, double x0, double y0, double x1, double y1,
                        double x2, double y2, double x3, double y3) override;
  HRESULT CreatePLine(tagORVPOSITION* object) override;
  HRESULT AddPLineNode(const tagORVPOSITION* object, view::CScrMapper* mapper, double x, double y, int32_t in_kind,
                       int32_t out_kind) override;
  HRESULT CreateRectangle(tagORVPOSITION* object, view::CScrMapper* mapper, double x0, double y0, double x1, double y1,
                          double x2, double y2, double x3, double y3, int32_t corner_kind,
                          double corner_radius) override;
  HRESULT CreatePolygon(tagORVPOSITION* object, view::CScrMapper* mapper, double x1, double y1, double x2, double y2,
                        int32_t corners) override;
  HRESULT CreateStar(tagORVPOSITION* object, view::CScrMapper* mapper, double x1, double y1, double x2, double y2,
                     int32_t points, int32_t inner) override;
  HRESULT CreateTextFrame(tagORVPOSITION* object, view::CScrMapper* mapper, const tagORVRECTD* frame) override;
  HRESULT SetFrameText(const tagORVPOSITION* object, view::CScrMapper* mapper, const char* text,
                       const TextFormat* format, int32_t mode) override;
  HRESULT FitFrameText(const tagORVPOSITION* object) override;
  HRESULT GetFrameTextInfo(const tagORVPOSITION* object, view::CScrMapper* mapper, int32_t what,
                           TextFormat* info) override;
  HRESULT CreateBitmapObject(tagORVPOSITION* object, view::CScrMapper* mapper, HBITMAP bitmap, double x0, double y0,
                             double x1, double y1, double x2, double y2, double x3, double y3) override;
  HRESULT SetObjectBitmap(const tagORVPOSITION* object, HBITMAP bitmap) override;
  HRESULT CreateMetafileObject(tagORVPOSITION* object, view::CScrMapper* mapper, HMETAFILE metafile, const RECT* window,
                               double x0, double y0, double x1, double y1, double x2, double y2, double x3,
                               double y3) override;
  HRESULT CreateArtText(tagORVPOSITION* object) override;
  HRESULT AddPLineNodeAgain(const tagORVPOSITION* object, view::CScrMapper* mapper, double x, double y, int32_t in_kind,
                            int32_t out_kind) override;
  HRESULT SetArtText(const tagORVPOSITION* object, view::CScrMapper* mapper, const char* text, const TextFormat* font,
                     int32_t wrap) override;
  HRESULT RefreshArtTextStyles(const tagORVPOSITION* object) override;
  HRESULT CreateTable(tagORVPOSITION* object, void* reserved, int32_t reserved2, int32_t columns,
                      int32_t rows) override;
  HRESULT TableCellCommand(const tagORVPOSITION* object, uint32_t code, uint32_t column, uint32_t row) override;
  HRESULT SetTableCellProperty(const tagORVPOSITION* object, void* reserved, uint32_t code, uint32_t column,
                               uint32_t row, const LOGFONTA* font, uint32_t rgb, double value, const char* text,
                               uint32_t width) override;
  HRESULT SetTableProperty(const tagORVPOSITION* object, view::CScrMapper* mapper, uint32_t code, double amount,
                           uint32_t index, const TextFormat* font, int32_t value) override;
  HRESULT CreateBitmapObjectEx(tagORVPOSITION* object, view::CScrMapper* mapper, HBITMAP bitmap, HBITMAP mask,
                               double x0, double y0, double x1, double y1, double x2, double y2, double x3, double y3,
                               uint32_t count, const tagKimTransparentKey* keys) override;
  HRESULT SetObjectBitmapEx(const tagORVPOSITION* object, HBITMAP bitmap, HBITMAP mask, uint32_t count,
                            const tagKimTransparentKey* keys) override;
  HRESULT HitTestObject(IViewMapperSource* view, double x, double y, view::CScrMapper* mapper, int32_t page,
                        uint32_t flags, tagORVPOSITION* object, int32_t* code) override;
  HRESULT GetObjectInterface(const tagORVPOSITION* object, IOrvaneObject** face) override;
  HRESULT GetObjectLabel(const tagORVPOSITION* object, char* buffer) override;
  HRESULT GroupSelection() override;
  HRESULT UngroupSelection() override;
  HRESULT Reserved94() override { return Reserved(); }
  HRESULT Reserved95() override { return Reserved(); }
  HRESULT Reserved96() override { return Reserved(); }
  HRESULT Reserved97() override { return Reserved(); }
  HRESULT MoveSelectionToLayer(const char* layer) override;
  HRESULT GetSelectionInfo(int32_t* page, uint32_t* count, int32_t* envelope, view::CScrMapper* mapper,
                           tagORVRECTD* geometry, tagORVRECTD* bounds) override;

 private:
  HRESULT Reserved();
  // The selection page's node, null when nothing is selected.
  CNode* SelectionPage();
  // The node of the page at the index, null for none.
  CNode* PageAt(int32_t page);
  // One step of a walk through the layer: the handle moved to `next` (S_FALSE for none).
  HRESULT Step(tagORVPOSITION* object, const tagORVPOSITION* layer, CNode* (*next)(CNode*));
  HRESULT Fill(tagORVPOSITION* object, const tagORVPOSITION* layer, CNode* node);
  // The object of a handle that has one, in a face with a document; null otherwise.
  CKWObject* ObjectOf(const tagORVPOSITION* object);
  // What a setter answers for the handle: S_OK when it may change the object.
  HRESULT StyleAccess(const tagORVPOSITION* object);
  // A new detached object of the type code from the document's factory, null when it cannot be
  // made; the out handle is zeroed first.
  CKWObject* NewObject(tagORVPOSITION* object, uint32_t type);
  // The object given to the out handle (S_OK), or freed for E_OUTOFMEMORY when `made` is false.
  static HRESULT Hand(tagORVPOSITION* object, CKWObject* made, bool kept);

  CFaceLink link_;
};

}  // namespace vexport
