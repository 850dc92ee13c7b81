// SPDX-License-Identifier: GPL-3.0-or-later
// The drawing objects of a page document as the document, the selection, undo, the transport
// and the tools reach them: the interface every object implements, the place of an object in a
// document, the class and tool class identifiers of the standard shapes, their object types,
// style kinds, bounds selectors, hit codes and commands. The document never touches an object's fields: it creates an
// object by class identifier, gives it its document and place, loads it from a transport record
// and asks it for records, bounds, hit tests, transforms and drawing through this interface.
#pragma once

#include <cstdint>

#include "kba/orv_document.h"
#include "platform/com/guid.h"
#include "platform/com/unknown.h"
#include "platform/win/types.h"

struct IOrvDrawContext;
struct IOrvSelection;
struct IOrvUIManager;
struct tagORVTRANSPORTHEADER_RT;
struct tagTRANSFORMMATRIX2D;

DEFINE_GUID(IID_IOrvObject, 0xC5AFE460, 0x5203, 0x11D2, 0x99, 0x7E, 0x00, 0x4F, 0x49, 0x03, 0xAB, 0x62);

// The standard shapes and the tools that edit them.
DEFINE_GUID(CLSID_RectObj, 0x1BE7FFD2, 0xDC7B, 0x11D2, 0x94, 0xBC, 0x00, 0x4F, 0x4E, 0x01, 0xA5, 0x2F);
DEFINE_GUID(CLSID_EllipseObj, 0x1BE7FFD3, 0xDC7B, 0x11D2, 0x94, 0xBC, 0x00, 0x4F, 0x4E, 0x01, 0xA5, 0x2F);
DEFINE_GUID(CLSID_StarObj, 0x1BE7FFD5, 0xDC7B, 0x11D2, 0x94, 0xBC, 0x00, 0x4F, 0x4E, 0x01, 0xA5, 0x2F);
DEFINE_GUID(CLSID_CurveObj, 0x1BE7FFDB, 0xDC7B, 0x11D2, 0x94, 0xBC, 0x00, 0x4F, 0x4E, 0x01, 0xA5, 0x2F);
// The markers of a group's run in a layer, and the begin marker of a blend.
DEFINE_GUID(CLSID_BeginGroupObj, 0x1BE7FFDD, 0xDC7B, 0x11D2, 0x94, 0xBC, 0x00, 0x4F, 0x4E, 0x01, 0xA5, 0x2F);
DEFINE_GUID(CLSID_EndGroupObj, 0x1BE7FFDE, 0xDC7B, 0x11D2, 0x94, 0xBC, 0x00, 0x4F, 0x4E, 0x01, 0xA5, 0x2F);
DEFINE_GUID(CLSID_BeginGroupBlend, 0x1BE7FFE3, 0xDC7B, 0x11D2, 0x94, 0xBC, 0x00, 0x4F, 0x4E, 0x01, 0xA5, 0x2F);
DEFINE_GUID(CLSID_RectShapeTool, 0x1BE7FFD6, 0xDC7B, 0x11D2, 0x94, 0xBC, 0x00, 0x4F, 0x4E, 0x01, 0xA5, 0x2F);
DEFINE_GUID(CLSID_EllipseShapeTool, 0x1BE7FFD7, 0xDC7B, 0x11D2, 0x94, 0xBC, 0x00, 0x4F, 0x4E, 0x01, 0xA5, 0x2F);
DEFINE_GUID(CLSID_StarShapeTool, 0x1BE7FFD9, 0xDC7B, 0x11D2, 0x94, 0xBC, 0x00, 0x4F, 0x4E, 0x01, 0xA5, 0x2F);
DEFINE_GUID(CLSID_CurveShapeTool, 0x1BE7FFDC, 0xDC7B, 0x11D2, 0x94, 0xBC, 0x00, 0x4F, 0x4E, 0x01, 0xA5, 0x2F);
DEFINE_GUID(CLSID_BlendShapeTool, 0x1BE7FFE4, 0xDC7B, 0x11D2, 0x94, 0xBC, 0x00, 0x4F, 0x4E, 0x01, 0xA5, 0x2F);

// An object's place in a document (tagOBJECTDATA) has its holder set only while the object is
// placed in a document.
static_assert(sizeof(tagOBJECTDATA) == 32);

// Object types (GetType).
enum OrvObjectType : int {
  kObjectBase = 0,
  kObjectRectangle = 1,
  kObjectEllipse = 2,
  kObjectCurve = 3,
  kObjectStar = 4,
  kObjectBitmap = 5,
  kObjectText = 6,
  kObjectTable = 7,
  kObjectGroupBegin = 8,
  kObjectGroupEnd = 9,
  kObjectBlendBegin = 10
};

// Style kinds of object records, GetStyle and SetExtraStyle.
constexpr uint32_t kStyleKindFill = 1;
constexpr uint32_t kStyleKindPen = 2;
constexpr uint32_t kStyleKindShadow = 3;
constexpr uint32_t kStyleKindTransparency = 4;
constexpr uint32_t kStyleKindBitmap = 5;
constexpr uint32_t kStyleKindText = 6;

// Bounds selectors of GetBounds: the low 4 bits choose, kBoundsMerge joins the result to the
// caller's rectangle (an all-zero rectangle is empty and joins nothing).
constexpr uint32_t kBoundsGeometry = 1;
constexpr uint32_t kBoundsDrawn = 2;
constexpr uint32_t kBoundsExact = 3;
constexpr uint32_t kBoundsMerge = 0x10;

// Hit codes of HitTest.
constexpr int kHitFilled = 1;     // inside a filled closed outline
constexpr int kHitStroke = 72;    // on the pen
constexpr int kHitInside = 128;   // inside an unfilled closed outline (options bit 0)
constexpr int kHitFrame = 512;    // inside an object's frame

// Commands of Command.
constexpr uint32_t kCommandQuery = 0;             // argument: the capability (0 or 1)
constexpr uint32_t kCommandIsOnEndPoint = 1;      // argument: tagOBJECTENDPOINTTEST*
constexpr uint32_t kCommandAddToPath = 2;         // argument: IOrvPathWithStyles*
constexpr uint32_t kCommandGetLineEnds = 3;       // argument: POINT[2]
constexpr uint32_t kCommandEmbedImage = 4;
constexpr uint32_t kCommandLinkImage = 5;
constexpr uint32_t kCommandHasOutline = 0x80000001;

// The argument of kCommandIsOnEndPoint.
struct tagOBJECTENDPOINTTEST {
  POINT point;
  int32_t tolerance;
};

// A tool, and the document's tool host, which is one: its one operation takes an event, a code
// and its data block. S_OK takes the event.
struct IOrvTool : IUnknown {
  virtual HRESULT OnEvent(IOrvTool* sender, uint32_t code, void* data) = 0;
};

// The tool event an object sends to its document's tool host after every change, with its block
// {size 20, 1, the object's tagOBJECTDATA*}.
constexpr uint32_t kToolEventObjectChanged = 425;

// Every operation answers S_OK, S_FALSE (1) for a negative answer that is no error, or an error.
struct IOrvObject : IUnknown {
  // Keeps the document's IOrvDocument without a reference (the document owns the object).
  virtual HRESULT SetDocument(IUnknown* document) = 0;
  virtual HRESULT GetClassID(GUID* clsid) = 0;
  // The object's place (copied), or null when it leaves its place.
  virtual HRESULT SetObjectData(const tagOBJECTDATA* data) = 0;
  virtual int GetType() = 0;
  // S_OK when the object can write a record of the type with the options.
  virtual HRESULT CanApplyRecord(uint32_t type, uint32_t options) = 0;
  virtual HRESULT ApplyRecord(const tagORVTRANSPORTHEADER_RT* record) = 0;
  // Type 0 is the object's own; with `no_styles` the style arrays are left out.
  virtual HRESULT GetRecordSize(uint32_t type, uint32_t* size, int no_styles) = 0;
  virtual HRESULT PackRecord(uint32_t type, uint32_t capacity, tagORVTRANSPORTHEADER_RT* record, int no_styles) = 0;
  virtual HRESULT GetStyle(uint32_t kind, uint32_t* id) = 0;
  virtual HRESULT GetFramePoints(POINT** frame) = 0;
  virtual HRESULT SetFramePoints(const POINT* frame) = 0;
  virtual HRESULT GetBounds(RECT* bounds, uint32_t selector) = 0;
  virtual HRESULT GetAnchor(POINT* anchor) = 0;
  virtual HRESULT HitTest(const POINT* point, int tolerance, uint32_t options, int* hit_code) = 0;
  // Carries the geometry from the source quadrilateral s0..s3 to the destination d0..d3.
  virtual HRESULT MapPoints(const POINT* s0, const POINT* s1, const POINT* s2, const POINT* s3, const POINT* d0,
                            const POINT* d1, const POINT* d2, const POINT* d3) = 0;
  virtual HRESULT Transform(const tagTRANSFORMMATRIX2D* matrix) = 0;
  virtual HRESULT NormalizeFrame() = 0;
  virtual HRESULT Draw(IOrvDrawContext* context) = 0;
  virtual HRESULT GetToolClassID(GUID* clsid) = 0;
  virtual HRESULT OnPropertyChanged(uint32_t kind, intptr_t value, IOrvUIManager* manager, uint32_t group,
                                    uint32_t control, int* changed, RECT* invalid) = 0;
  virtual HRESULT InitProperties(IOrvSelection* selection, int active) = 0;
  virtual HRESULT Command(uint32_t command, void* argument) = 0;
};
