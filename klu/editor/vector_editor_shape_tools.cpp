// SPDX-License-Identifier: GPL-3.0-or-later
// The vector editor's drawing tools for the engine's standard shapes: the rectangle and the
// ellipse. Each command finds the shape of its object class among the engine's tool plug-ins,
// gives its number to the document's tool-panel value 5 and runs the panel's command 5, which
// cancels the running tool and starts that shape's creation tool.
#include "kba/orv_object.h"
#include "kba/tool_plugins.h"
#include "klu/editor/vector_editor_frame.h"

namespace {

enum : UINT {
  IDM_EDITOR_TOOL_RECT = 10331,
  IDM_EDITOR_TOOL_SELECTIONELLIPSE = 10333,
};

// The tool panel's command and value that start a standard shape's creation tool.
constexpr uint32_t kShapeTool = 5;

struct ShapeToolCommand {
  UINT id;
  const CLSID* object;
};
constexpr ShapeToolCommand kShapeToolCommands[] = {{IDM_EDITOR_TOOL_RECT, &CLSID_RectObj},
                                                   {IDM_EDITOR_TOOL_SELECTIONELLIPSE, &CLSID_EllipseObj}};

const ShapeToolCommand* Find(UINT id) {
  for (const ShapeToolCommand& command : kShapeToolCommands) {
    if (command.id == id) return &command;
  }
  return nullptr;
}

// The engine's number of the command's shape; false for a shape no loaded plug-in offers.
bool ShapeOf(const ShapeToolCommand& command, uint32_t* shape) {
  return KvdCAPGetStdShapeIndex(shape, *command.object) == S_OK;
}

}  // namespace

BOOL CKluVectorEditor::RunShapeToolCommand(UINT id) {
  const ShapeToolCommand* command = Find(id);
  if (command == nullptr) return FALSE;
  uint32_t shape = 0;
  if (ShapeOf(*command, &shape)) SelectShapeTool(shape);
  return TRUE;
}

BOOL CKluVectorEditor::UpdateShapeToolCommand(UINT id, CCmdUI* ui) {
  const ShapeToolCommand* command = Find(id);
  if (command == nullptr) return FALSE;
  uint32_t shape = 0;
  const bool offered = ShapeOf(*command, &shape);
  ui->Enable(offered && document_ != nullptr && editing_);
  const bool chosen = offered && sectionsRegistered_ && docValues_.Int(0) == static_cast<int32_t>(kShapeTool) &&
                      docValues_.Int(kShapeTool) == static_cast<int32_t>(shape);
  ui->SetCheck(chosen ? 1 : 0);
  return TRUE;
}

// Like the other tools, without an undo step; the same shape again starts a fresh creation tool.
void CKluVectorEditor::SelectShapeTool(uint32_t shape) {
  if (toolSwitching_ || document_ == nullptr || !editing_) return;
  int32_t index = -1;
  IOrvUIManager* manager = DocumentManager(&index);
  if (manager == nullptr) return;
  toolSwitching_ = true;
  const int32_t value = static_cast<int32_t>(shape);
  manager->Invoke(static_cast<uint32_t>(index), kShapeTool, value, 0);
  manager->FireCommand(static_cast<uint32_t>(index), kShapeTool);
  toolSwitching_ = false;
  manager->Release();
}
