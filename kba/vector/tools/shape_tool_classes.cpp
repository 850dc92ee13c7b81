// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/tools/shape_tool_classes.h"

#include <new>

#include "kba/orv_object.h"
#include "kba/runtime/components/component_engine.h"
#include "kba/vector/objects/bitmap_object.h"
#include "kba/vector/tools/blend_shape_tool.h"
#include "kba/vector/tools/curve_shape_tool.h"
#include "kba/vector/tools/ellipse_shape_tool.h"
#include "kba/vector/tools/frame_shape_tool.h"
#include "kba/vector/tools/rect_shape_tool.h"
#include "kba/vector/tools/star_shape_tool.h"

namespace {

// Creates the shape tools in two ways that share Construct but differ in the reference count.
// Create, used through the class table, adds the reference that the component engine gives back;
// the KvdConstruct functions return a tool without one, so the caller must take the first.
template <typename Tool>
IUnknown* Construct() {
  // A failed allocation gives null, which Create tests before AddRef. The cast fixes the base
  // through which IUnknown is reached.
  return static_cast<IOrvTool*>(new (std::nothrow) Tool);
}

// A new tool with the one reference that the component engine gives back after its query.
template <typename Tool>
IUnknown* Create() {
  IUnknown* tool = Construct<Tool>();
  if (tool) tool->AddRef();
  return tool;
}

struct ToolClass {
  const GUID* clsid;
  KgiCreateProc create;
};
// A tool missing from this table cannot be registered below, even if it has a KvdConstruct
// function.
const ToolClass kToolClasses[] = {
    {&CLSID_BmpShapeTool, &Create<CBmpShapeTool>},
    {&CLSID_RectShapeTool, &Create<CRectShapeTool>},
    {&CLSID_EllipseShapeTool, &Create<CEllipseShapeTool>},
    {&CLSID_StarShapeTool, &Create<CStarShapeTool>},
    {&CLSID_CurveShapeTool, &Create<CCurveShapeTool>},
    {&CLSID_BlendShapeTool, &Create<CBlendShapeTool>},
};

}  // namespace

void KvdRegisterShapeToolClasses(bool registered) {
  // The same walk withdraws the classes by passing a null creator for each id.
  for (const ToolClass& tool : kToolClasses) KgiRegisterClass(*tool.clsid, registered ? tool.create : nullptr);
}

IUnknown* KvdConstructBmpShapeTool(int) { return Construct<CBmpShapeTool>(); }
IUnknown* KvdConstructRectShapeTool(int) { return Construct<CRectShapeTool>(); }
IUnknown* KvdConstructEllipseShapeTool(int) { return Construct<CEllipseShapeTool>(); }
IUnknown* KvdConstructStarShapeTool(int) { return Construct<CStarShapeTool>(); }
IUnknown* KvdConstructCurveShapeTool(int) { return Construct<CCurveShapeTool>(); }
IUnknown* KvdConstructBlendShapeTool(int) { return Construct<CBlendShapeTool>(); }
