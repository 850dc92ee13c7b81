// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/tools/std_tools_plugin.h"

#include <array>
#include <cstring>
#include <new>

#include "kba/runtime/builtin_objects.h"
#include "kba/orv_object.h"
#include "kba/runtime/components/component_engine.h"
#include "kba/vector/engine/engine_state.h"
#include "kba/vector/objects/table_object.h"
#include "kba/vector/objects/text_object.h"
#include "kba/vector/tools/shape_tool_classes.h"
#include "kba/vector/tools/std_shape_create_tool.h"
#include "kba/vector/tools/tool_manager.h"
#include "kba/vector/tools/zoom_manager.h"
#include "platform/ui/cursor.h"
#include "platform/win/resource.h"

namespace {

// {99252FE1-6F38-11D2-AEF3-004F4E01A52F}: the shape set that the creation tool's start names.
constexpr GUID kStdShapeSet = {0x99252FE1, 0x6F38, 0x11D2, {0xAE, 0xF3, 0x00, 0x4F, 0x4E, 0x01, 0xA5, 0x2F}};
// {1BE7FFD4-DC7B-11D2-94BC-004F4E01A52F}: a shape class that answers the star family's index.
constexpr GUID kStarFamilyClass = {0x1BE7FFD4, 0xDC7B, 0x11D2, {0x94, 0xBC, 0x00, 0x4F, 0x4E, 0x01, 0xA5, 0x2F}};

// A row's position in the table below is the shape index that callers pass in; `bitmap` is a
// resource id and `creates` is the class handed to the creation tool.
struct StdShape {
  uint32_t bitmap;
  const GUID* creates;
};
// Index 10 is answered although the count stops before it.
constexpr uint32_t kShapeCount = 10;
constexpr std::array<StdShape, 11> kShapes{{
    {1085, &CLSID_RectObj}, {1086, &CLSID_RectObj}, {1083, &CLSID_EllipseObj}, {1082, &CLSID_EllipseObj},
    {1084, &CLSID_StarObj}, {1091, &CLSID_StarObj}, {1087, &CLSID_StarObj},    {1088, &CLSID_StarObj},
    {1089, &CLSID_StarObj}, {1090, &CLSID_StarObj}, {1090, &CLSID_StarObj},
}};

struct ShapeClassIndex {
  const GUID* clsid;
  uint32_t index;
};
// Going from a class back to an index is not the exact reverse of kShapes: row 4 creates
// CLSID_StarObj, yet looking that class up gives 5, and CLSID_RectObj gives 0 although row 1
// creates it too.
constexpr ShapeClassIndex kShapeClassIndices[] = {
    {&CLSID_RectObj, 0}, {&CLSID_EllipseObj, 2}, {&kStarFamilyClass, 4}, {&CLSID_StarObj, 5}};

#pragma pack(push, 4)
// The start data of the creation tool: which shape of which set.
struct StdShapeStart {
  uint32_t size;  // 28
  uint32_t version;
  GUID shape_set;
  int32_t index;
};
#pragma pack(pop)
// The start data travels through a cast to tagEVUSERINITTOOLDATA, so its byte layout has to stay
// fixed: 4 + 4 + 16 bytes put the index at 24, and its own 4 bytes make 28.
static_assert(sizeof(StdShapeStart) == 28 && offsetof(StdShapeStart, index) == 24);

IUnknown* CreatePlugIn() { return KbaCreateBuiltInObject(CLSID_StdToolsPlugIn); }
IUnknown* CreateTextTool() { return KbaCreateBuiltInObject(CLSID_TextTool); }
IUnknown* CreateTableTool() { return KbaCreateBuiltInObject(CLSID_TableShapeTool); }

}  // namespace

HRESULT CStdToolsPlugIn::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IOrvPlugIn) ? this : nullptr;
  if (!*out) return E_NOINTERFACE;
  AddRef();
  return S_OK;
}

ULONG CStdToolsPlugIn::Release() {
  // The count is kept in a local because references_ is gone once the object has deleted itself.
  const int32_t left = --references_;
  if (left == 0) delete this;
  return static_cast<ULONG>(left);
}

HRESULT CStdToolsPlugIn::Init(IOrvGlobal*, int* declined) {
  if (declined) *declined = 0;
  return S_OK;
}

// `chain` moves on after each success. If adding the zoom manager fails, the tool manager stays in
// the host and `chain` already names its node.
HRESULT CStdToolsPlugIn::AttachToolHost(IOrvToolHost* host, intptr_t* chain) {
  if (!host || !chain) return E_INVALIDARG;
  auto* where = reinterpret_cast<tagORVTOOLPOSITION*>(*chain);
  tagORVTOOLPOSITION* manager = nullptr;
  HRESULT result = KvdAddNewTool(host, new (std::nothrow) CToolManager, nullptr, nullptr, where, 1, &manager);
  if (FAILED(result)) return result;
  *chain = reinterpret_cast<intptr_t>(manager);
  tagORVTOOLPOSITION* zoom = nullptr;
  result = KvdAddNewTool(host, new (std::nothrow) CZoomManager, nullptr, nullptr, manager, 1, &zoom);
  if (FAILED(result)) return result;
  *chain = reinterpret_cast<intptr_t>(zoom);
  return result;
}

uint32_t CStdToolsPlugIn::GetStdShapeCount() { return kShapeCount; }

HRESULT CStdToolsPlugIn::GetStdShapeInfo(uint32_t index, HBITMAP* bitmap, const char** name) {
  // Bounded by the table and not by kShapeCount, so index 10 passes here and 11 is refused.
  if (index >= kShapes.size()) return E_INVALIDARG;
  // LoadBitmapW makes a new GDI bitmap on each call, which the caller has to delete.
  if (bitmap) *bitmap = LoadBitmapW(g_kvd_engine.resource_module, MAKEINTRESOURCEW(kShapes[index].bitmap));
  if (name) *name = nullptr;
  return S_OK;
}

// A class that is not in the list gives S_FALSE and leaves `index` untouched. S_FALSE passes
// SUCCEEDED, so callers have to compare with S_OK.
HRESULT CStdToolsPlugIn::FindStdShape(uint32_t* index, REFCLSID clsid) {
  if (!index) return E_INVALIDARG;
  for (const ShapeClassIndex& shape : kShapeClassIndices) {
    if (IsEqualCLSID(clsid, *shape.clsid)) {
      *index = shape.index;
      return S_OK;
    }
  }
  return S_FALSE;
}

HRESULT CStdToolsPlugIn::StartStdShapeTool(IOrvToolHost* host, uint32_t index, void* where, int after, void** out) {
  if (!host || index >= kShapes.size()) return E_INVALIDARG;
  // Rows 4 to 10 share one class, so the index in this record is what tells them apart: shape 6
  // goes out with size 28, version 0 and index 6 beside CLSID_StarObj. The record is a local, so
  // its address is valid only during the call.
  StdShapeStart start{sizeof start, 0, kStdShapeSet, static_cast<int32_t>(index)};
  return KvdAddNewTool(host, new (std::nothrow) CStdShapeCreateTool, kShapes[index].creates,
                    reinterpret_cast<tagEVUSERINITTOOLDATA*>(&start), static_cast<tagORVTOOLPOSITION*>(where), after,
                    reinterpret_cast<tagORVTOOLPOSITION**>(out));
}

IUnknown* KvdConstructStdToolsPlugIn(int) { return new (std::nothrow) CStdToolsPlugIn; }

// A null creator withdraws a class. Both directions run through the same calls, so a class added
// here needs its creator in this one place.
void KvdRegisterStdToolsPlugIn(bool registered) {
  KgiRegisterClass(CLSID_StdToolsPlugIn, registered ? &CreatePlugIn : nullptr);
  // The editing tools of the shapes, which the control tool starts by their objects' tool ids.
  KgiRegisterClass(CLSID_TextTool, registered ? &CreateTextTool : nullptr);
  KvdRegisterShapeToolClasses(registered);
  KgiRegisterClass(CLSID_TableShapeTool, registered ? &CreateTableTool : nullptr);
}
