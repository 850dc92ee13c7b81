// SPDX-License-Identifier: GPL-3.0-or-later
// The document object's objects face: objects placed into and taken out of layers, walked and
// labelled through handles, selected, transformed, grouped, moved between layers, found at a
// point, and the selection reported. Coordinates are in the user unit of the mapper given.
#pragma once

#include <cstdint>

#include "platform/com/guid.h"
#include "platform/com/unknown.h"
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
  virtual HRESULT ArrayCopySelection(view::CScrMapper* mapper, int32_t columns, int32_t rows, double dx,
                                     double dy) = 0;
  // The style, factory, text, table and bitmap operations hold their slots here and answer
  // E_NOTIMPL until they are built.
  virtual HRESULT SetPenKind() = 0;
  virtual HRESULT SetPenWidth() = 0;
  virtual HRESULT SetPenStartEnd() = 0;
  virtual HRESULT SetPenEndEnd() = 0;
  virtual HRESULT SetPenRGB() = 0;
  virtual HRESULT GetPenKind() = 0;
  virtual HRESULT GetPenWidth() = 0;
  virtual HRESULT GetPenStartEnd() = 0;
  virtual HRESULT GetPenEndEnd() = 0;
  virtual HRESULT GetPenRGB() = 0;
  virtual HRESULT SetFillType() = 0;
  virtual HRESULT SetFillParam1() = 0;
  virtual HRESULT SetFillParam2() = 0;
  virtual HRESULT SetFillParam3() = 0;
  virtual HRESULT SetFillParam4() = 0;
  virtual HRESULT SetFillRGB() = 0;
  virtual HRESULT GetFillType() = 0;
  virtual HRESULT GetFillParam1() = 0;
  virtual HRESULT GetFillParam2() = 0;
  virtual HRESULT GetFillParam3() = 0;
  virtual HRESULT GetFillParam4() = 0;
  virtual HRESULT GetFillRGB() = 0;
  virtual HRESULT AddFillStop() = 0;
  virtual HRESULT ClearFillStops() = 0;
  virtual HRESULT SetShadowMode() = 0;
  virtual HRESULT SetShadowKind() = 0;
  virtual HRESULT SetShadowOffsetX() = 0;
  virtual HRESULT SetShadowOffsetY() = 0;
  virtual HRESULT SetShadowParam() = 0;
  virtual HRESULT SetShadowRGB() = 0;
  virtual HRESULT GetShadowMode() = 0;
  virtual HRESULT GetShadowKind() = 0;
  virtual HRESULT GetShadowOffsetX() = 0;
  virtual HRESULT GetShadowOffsetY() = 0;
  virtual HRESULT GetShadowParam() = 0;
  virtual HRESULT GetShadowRGB() = 0;
  virtual HRESULT CreateEllipse() = 0;
  virtual HRESULT CreatePLine() = 0;
  virtual HRESULT AddPLineNode() = 0;
  virtual HRESULT CreateRectangle() = 0;
  virtual HRESULT CreatePolygon() = 0;
  virtual HRESULT CreateStar() = 0;
  virtual HRESULT CreateTextFrame() = 0;
  virtual HRESULT SetFrameText() = 0;
  virtual HRESULT FitFrameText() = 0;
  virtual HRESULT GetFrameTextInfo() = 0;
  virtual HRESULT CreateBitmapObject() = 0;
  virtual HRESULT SetObjectBitmap() = 0;
  virtual HRESULT CreateMetafileObject() = 0;
  virtual HRESULT CreateArtText() = 0;
  virtual HRESULT AddPLineNodeAgain() = 0;
  virtual HRESULT SetArtText() = 0;
  virtual HRESULT RefreshArtTextStyles() = 0;
  virtual HRESULT CreateTable() = 0;
  virtual HRESULT TableCellCommand() = 0;
  virtual HRESULT SetTableCellProperty() = 0;
  virtual HRESULT SetTableProperty() = 0;
  virtual HRESULT CreateBitmapObjectEx() = 0;
  virtual HRESULT SetObjectBitmapEx() = 0;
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
  HRESULT SetPenKind() override { return E_NOTIMPL; }
  HRESULT SetPenWidth() override { return E_NOTIMPL; }
  HRESULT SetPenStartEnd() override { return E_NOTIMPL; }
  HRESULT SetPenEndEnd() override { return E_NOTIMPL; }
  HRESULT SetPenRGB() override { return E_NOTIMPL; }
  HRESULT GetPenKind() override { return E_NOTIMPL; }
  HRESULT GetPenWidth() override { return E_NOTIMPL; }
  HRESULT GetPenStartEnd() override { return E_NOTIMPL; }
  HRESULT GetPenEndEnd() override { return E_NOTIMPL; }
  HRESULT GetPenRGB() override { return E_NOTIMPL; }
  HRESULT SetFillType() override { return E_NOTIMPL; }
  HRESULT SetFillParam1() override { return E_NOTIMPL; }
  HRESULT SetFillParam2() override { return E_NOTIMPL; }
  HRESULT SetFillParam3() override { return E_NOTIMPL; }
  HRESULT SetFillParam4() override { return E_NOTIMPL; }
  HRESULT SetFillRGB() override { return E_NOTIMPL; }
  HRESULT GetFillType() override { return E_NOTIMPL; }
  HRESULT GetFillParam1() override { return E_NOTIMPL; }
  HRESULT GetFillParam2() override { return E_NOTIMPL; }
  HRESULT GetFillParam3() override { return E_NOTIMPL; }
  HRESULT GetFillParam4() override { return E_NOTIMPL; }
  HRESULT GetFillRGB() override { return E_NOTIMPL; }
  HRESULT AddFillStop() override { return E_NOTIMPL; }
  HRESULT ClearFillStops() override { return E_NOTIMPL; }
  HRESULT SetShadowMode() override { return E_NOTIMPL; }
  HRESULT SetShadowKind() override { return E_NOTIMPL; }
  HRESULT SetShadowOffsetX() override { return E_NOTIMPL; }
  HRESULT SetShadowOffsetY() override { return E_NOTIMPL; }
  HRESULT SetShadowParam() override { return E_NOTIMPL; }
  HRESULT SetShadowRGB() override { return E_NOTIMPL; }
  HRESULT GetShadowMode() override { return E_NOTIMPL; }
  HRESULT GetShadowKind() override { return E_NOTIMPL; }
  HRESULT GetShadowOffsetX() override { return E_NOTIMPL; }
  HRESULT GetShadowOffsetY() override { return E_NOTIMPL; }
  HRESULT GetShadowParam() override { return E_NOTIMPL; }
  HRESULT GetShadowRGB() override { return E_NOTIMPL; }
  HRESULT CreateEllipse() override { return E_NOTIMPL; }
  HRESULT CreatePLine() override { return E_NOTIMPL; }
  HRESULT AddPLineNode() override { return E_NOTIMPL; }
  HRESULT CreateRectangle() override { return E_NOTIMPL; }
  HRESULT CreatePolygon() override { return E_NOTIMPL; }
  HRESULT CreateStar() override { return E_NOTIMPL; }
  HRESULT CreateTextFrame() override { return E_NOTIMPL; }
  HRESULT SetFrameText() override { return E_NOTIMPL; }
  HRESULT FitFrameText() override { return E_NOTIMPL; }
  HRESULT GetFrameTextInfo() override { return E_NOTIMPL; }
  HRESULT CreateBitmapObject() override { return E_NOTIMPL; }
  HRESULT SetObjectBitmap() override { return E_NOTIMPL; }
  HRESULT CreateMetafileObject() override { return E_NOTIMPL; }
  HRESULT CreateArtText() override { return E_NOTIMPL; }
  HRESULT AddPLineNodeAgain() override { return E_NOTIMPL; }
  HRESULT SetArtText() override { return E_NOTIMPL; }
  HRESULT RefreshArtTextStyles() override { return E_NOTIMPL; }
  HRESULT CreateTable() override { return E_NOTIMPL; }
  HRESULT TableCellCommand() override { return E_NOTIMPL; }
  HRESULT SetTableCellProperty() override { return E_NOTIMPL; }
  HRESULT SetTableProperty() override { return E_NOTIMPL; }
  HRESULT CreateBitmapObjectEx() override { return E_NOTIMPL; }
  HRESULT SetObjectBitmapEx() override { return E_NOTIMPL; }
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

  CFaceLink link_;
};

}  // namespace vexport
