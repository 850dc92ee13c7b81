// SPDX-License-Identifier: GPL-3.0-or-later
// The objects face's factories: detached objects of each kind made from user coordinates
// through the document's object factory, which the client then places or frees; nodes appended
// to poly-lines, and pictures given to bitmap objects.
#include <new>

#include "vexport/model/document.h"
#include "vexport/model/objects_face.h"
#include "vexport/model/objects_face_parts.h"
#include "vexport/objects/bmp_object.h"
#include "vexport/objects/pline.h"
#include "vexport/objects/rect_shapes.h"
#include "vexport/objects/ring_shapes.h"
#include "vexport/objects/wmf_object.h"
#include "vexport/table/table.h"
#include "vexport/text/par_text.h"
#include "vexport/view/mapper.h"

namespace vexport {
namespace {

// Makes an object in three steps: NewObject asks the document for an instance, the factory casts
// it to its class and sets the geometry through the caller's mapper, and Hand stores the pointer
// in the handle or turns a failure into an error code. Hand sets the object pointer alone, so
// giving it a page and layer is a separate step. Methods that change an existing object start from
// ObjectOf, which reads only that pointer, and so accept detached and placed objects alike.
// CreateTable is the exception among the factories: it builds its object directly and can run
// without a document.
constexpr uint32_t kTypeArtText = 27;

}  // namespace

// Clears the whole handle before creating, so a failed factory leaves no stale pointer behind. The
// handle is written at once, so the caller must have checked it, and the document too. The cast
// gives null when the document's factory returned nothing or something that is not a CKWObject;
// callers report that as out of memory.
CKWObject* CDoc_IOrvaneObjects::NewObject(tagORVPOSITION* object, uint32_t type) {
  *object = {};
  return dynamic_cast<CKWObject*>(CreateObjectByType(link_.Document(), type));
}

// Last step of a factory. A null object and a refused one (kept false) both give E_OUTOFMEMORY,
// but the refused one is released first, because no handle will refer to it. On success the object
// is the client's to place or free.
HRESULT CDoc_IOrvaneObjects::Hand(tagORVPOSITION* object, CKWObject* made, bool kept) {
  if (made == nullptr) return E_OUTOFMEMORY;
  if (!kept) {
    made->Release();
    return E_OUTOFMEMORY;
  }
  object->object = made;
  return S_OK;
}

// The checks every factory with a mapper begins with; the out handle is zeroed when there is one.
#define KELVO_FACTORY_CHECKS(object, mapper)            \
  if (object != nullptr) *object = {};                  \
  if (link_.Document() == nullptr) return E_UNEXPECTED; \
  if (object == nullptr || mapper == nullptr) return E_INVALIDARG;

HRESULT CDoc_IOrvaneObjects::CreateEllipse(tagORVPOSITION* object, view::CScrMapper* mapper, double x0, double y0,
                                           double x1, double y1, double x2, double y2, double x3, double y3) {
  // The macro may return from the method, and it carries its own semicolons, so none follows it.
  KELVO_FACTORY_CHECKS(object, mapper)
  auto* ellipse = dynamic_cast<CCircle*>(NewObject(object, kTypeEllipse));
  // The corner array is a temporary that lives until the end of this statement, so the pointer
  // from data() is good for this call only.
  if (ellipse != nullptr) ellipse->SetCorners(ToDocCorners(mapper, x0, y0, x1, y1, x2, y2, x3, y3).data(), nullptr);
  return Hand(object, ellipse, true);
}

// Takes no mapper because it sets no coordinates; the client adds the nodes afterwards with
// AddPLineNode, using the same handle.
HRESULT CDoc_IOrvaneObjects::CreatePLine(tagORVPOSITION* object) {
  if (object != nullptr) *object = {};
  if (link_.Document() == nullptr) return E_UNEXPECTED;
  if (object == nullptr) return E_INVALIDARG;
  return Hand(object, dynamic_cast<CPLine*>(NewObject(object, kTypePLine)), true);
}

HRESULT CDoc_IOrvaneObjects::AddPLineNode(const tagORVPOSITION* object, view::CScrMapper* mapper, double x, double y,
                                          int32_t in_kind, int32_t out_kind) {
  // Tested ahead of ObjectOf, which also gives null without a document; in the other order that
  // case would come back as E_INVALIDARG.
  if (link_.Document() == nullptr) return E_UNEXPECTED;
  // Null for a null handle, an empty handle and an object of another kind alike, as dynamic_cast
  // passes null through.
  auto* line = dynamic_cast<CPLine*>(ObjectOf(object));
  if (mapper == nullptr || line == nullptr) return E_INVALIDARG;
  line->AppendNode(ToDocPoint(mapper, x, y), in_kind, out_kind);
  return S_OK;
}

// A second entry to the same operation: calling both with one point appends two nodes.
HRESULT CDoc_IOrvaneObjects::AddPLineNodeAgain(const tagORVPOSITION* object, view::CScrMapper* mapper, double x,
                                               double y, int32_t in_kind, int32_t out_kind) {
  return AddPLineNode(object, mapper, x, y, in_kind, out_kind);
}

HRESULT CDoc_IOrvaneObjects::CreateRectangle(tagORVPOSITION* object, view::CScrMapper* mapper, double x0, double y0,
                                             double x1, double y1, double x2, double y2, double x3, double y3,
                                             int32_t corner_kind, double corner_radius) {
  KELVO_FACTORY_CHECKS(object, mapper)
  auto* rectangle = dynamic_cast<CRectangle*>(NewObject(object, kTypeRectangle));
  if (rectangle != nullptr) {
    rectangle->SetCorners(ToDocCorners(mapper, x0, y0, x1, y1, x2, y2, x3, y3).data(), nullptr);
    rectangle->SetCornerStyle(corner_kind, mapper->absUStoDBy(corner_radius), nullptr);
  }
  return Hand(object, rectangle, true);
}

HRESULT CDoc_IOrvaneObjects::CreatePolygon(tagORVPOSITION* object, view::CScrMapper* mapper, double x1, double y1,
                                           double x2, double y2, int32_t corners) {
  KELVO_FACTORY_CHECKS(object, mapper)
  auto* polygon = dynamic_cast<CNPolygon*>(NewObject(object, kTypePolygon));
  if (polygon != nullptr) {
    // The second point goes first: with (x1, y1) = (10, 20) and (x2, y2) = (30, 40), SetPoints
    // receives the converted (30, 40) and then (10, 20). CreateStar keeps the same order.
    polygon->SetPoints(ToDocPoint(mapper, x2, y2), ToDocPoint(mapper, x1, y1), nullptr);
    polygon->SetCorners(corners, nullptr);
  }
  return Hand(object, polygon, true);
}

HRESULT CDoc_IOrvaneObjects::CreateStar(tagORVPOSITION* object, view::CScrMapper* mapper, double x1, double y1,
                                        double x2, double y2, int32_t points, int32_t inner) {
  KELVO_FACTORY_CHECKS(object, mapper)
  auto* star = dynamic_cast<CStar*>(NewObject(object, kTypeStar));
  if (star != nullptr) {
    star->SetPoints(ToDocPoint(mapper, x2, y2), ToDocPoint(mapper, x1, y1), nullptr);
    // The integer overload, which takes the two counts; the call above it is the one for
    // positions.
    star->SetPoints(points, inner, nullptr);
  }
  return Hand(object, star, true);
}

HRESULT CDoc_IOrvaneObjects::CreateTextFrame(tagORVPOSITION* object, view::CScrMapper* mapper,
                                             const tagORVRECTD* frame) {
  KELVO_FACTORY_CHECKS(object, mapper)
  if (frame == nullptr) return E_INVALIDARG;
  auto* text = dynamic_cast<CParText*>(NewObject(object, kTypeParText));
  if (text != nullptr) {
    // The rectangle is walked around its edge, not listed as opposite pairs: x1=10, y1=20, x2=110,
    // y2=70 gives (10,20), (110,20), (110,70), (10,70).
    const auto corners =
        ToDocCorners(mapper, frame->x1, frame->y1, frame->x2, frame->y1, frame->x2, frame->y2, frame->x1, frame->y2);
    text->SetCorners(corners.data(), nullptr);
  }
  return Hand(object, text, true);
}

HRESULT CDoc_IOrvaneObjects::CreateMetafileObject(tagORVPOSITION* object, view::CScrMapper* mapper, HMETAFILE metafile,
                                                  const RECT* window, double x0, double y0, double x1, double y1,
                                                  double x2, double y2, double x3, double y3) {
  KELVO_FACTORY_CHECKS(object, mapper)
  if (window == nullptr) return E_INVALIDARG;
  auto* picture = dynamic_cast<CWmfObj*>(NewObject(object, kTypeMetafileObject));
  if (picture != nullptr) {
    picture->SetCorners(ToDocCorners(mapper, x0, y0, x1, y1, x2, y2, x3, y3).data(), nullptr);
    // The window goes over as raw numbers in the order left, top, right, bottom; unlike the
    // corners it does not pass through the mapper.
    const int32_t frame[4] = {window->left, window->top, window->right, window->bottom};
    picture->SetMetafile(metafile, frame);
  }
  return Hand(object, picture, true);
}

HRESULT CDoc_IOrvaneObjects::CreateArtText(tagORVPOSITION* object) {
  if (object != nullptr) *object = {};
  if (link_.Document() == nullptr) return E_UNEXPECTED;
  if (object == nullptr) return E_INVALIDARG;
  // No concrete class is checked here, so the type code alone decides what the client receives.
  return Hand(object, NewObject(object, kTypeArtText), true);
}

HRESULT CDoc_IOrvaneObjects::CreateTable(tagORVPOSITION* object, void*, int32_t, int32_t columns, int32_t rows) {
  if (object == nullptr) return E_INVALIDARG;
  object->object = nullptr;
  auto* table = new (std::nothrow) CTable;
  if (table == nullptr) return E_OUTOFMEMORY;
  // The parent is set before Create runs. Without a document the table is still made, only with no
  // parent set here.
  if (CKWDoc* document = link_.Document()) table->SetParent(document);
  // A zero from Create makes Hand release the table and report E_OUTOFMEMORY.
  const bool made = table->Create(columns, rows, 1, 0, 0) != 0;
  return Hand(object, table, made);
}

HRESULT CDoc_IOrvaneObjects::CreateBitmapObject(tagORVPOSITION* object, view::CScrMapper* mapper, HBITMAP bitmap,
                                                double x0, double y0, double x1, double y1, double x2, double y2,
                                                double x3, double y3) {
  // Null keys are accepted because the count is 0.
  return CreateBitmapObjectEx(object, mapper, bitmap, nullptr, x0, y0, x1, y1, x2, y2, x3, y3, 0, nullptr);
}

HRESULT CDoc_IOrvaneObjects::CreateBitmapObjectEx(tagORVPOSITION* object, view::CScrMapper* mapper, HBITMAP bitmap,
                                                  HBITMAP mask, double x0, double y0, double x1, double y1, double x2,
                                                  double y2, double x3, double y3, uint32_t count,
                                                  const tagKimTransparentKey* keys) {
  KELVO_FACTORY_CHECKS(object, mapper)
  if (bitmap == nullptr || (count != 0 && keys == nullptr)) return E_INVALIDARG;
  auto* picture = dynamic_cast<CBmpObj*>(NewObject(object, kTypeBitmapObject));
  // Returns early because the next steps call the picture directly, where other factories let Hand
  // deal with null.
  if (picture == nullptr) return E_OUTOFMEMORY;
  picture->SetCorners(ToDocCorners(mapper, x0, y0, x1, y1, x2, y2, x3, y3).data(), nullptr);
  // Anything but S_OK counts as refused, so the client sees E_OUTOFMEMORY and not ReplaceBitmap's
  // own code.
  const bool wrapped = picture->ReplaceBitmap(bitmap, mask, static_cast<int32_t>(count), keys) == S_OK;
  return Hand(object, picture, wrapped);
}

#undef KELVO_FACTORY_CHECKS

HRESULT CDoc_IOrvaneObjects::SetObjectBitmap(const tagORVPOSITION* object, HBITMAP bitmap) {
  return SetObjectBitmapEx(object, bitmap, nullptr, 0, nullptr);
}

HRESULT CDoc_IOrvaneObjects::SetObjectBitmapEx(const tagORVPOSITION* object, HBITMAP bitmap, HBITMAP mask,
                                               uint32_t count, const tagKimTransparentKey* keys) {
  if (link_.Document() == nullptr) return E_UNEXPECTED;
  auto* picture = dynamic_cast<CBmpObj*>(ObjectOf(object));
  // Keys are required only with a count: 3 with null keys is refused, 0 with null keys is
  // accepted.
  if (picture == nullptr || bitmap == nullptr || (count != 0 && keys == nullptr)) return E_INVALIDARG;
  // The result goes back unchanged, and on failure the object stays in the client's handle, since
  // it was not made here.
  return picture->ReplaceBitmap(bitmap, mask, static_cast<int32_t>(count), keys);
}

}  // namespace vexport
