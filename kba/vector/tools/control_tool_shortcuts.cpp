// SPDX-License-Identifier: GPL-3.0-or-later
// The single-key shortcuts of the control tool, for the page engine's own drawing program:
// number keys switch tools (stepping the variant of the active one), letters show or hide the
// guide lines and the grid and zoom the view, the numeric pad redraws it.
#include "kba/orv_selection.h"
#include "kba/orv_tool_host.h"
#include "kba/orv_view.h"
#include "kba/tool_plugins.h"
#include "kba/vector/engine/engine.h"
#include "kba/vector/engine/ui_manager.h"
#include "kba/vector/tools/control_tool.h"
#include "kba/vector/tools/control_tool_support.h"
#include "platform/ui/keys.h"
#include "platform/ui/user.h"

using namespace control_tool;

namespace {

enum class Action {
  kFire,        // fire the document command
  kStepAndFire, // step the variant of the active tool `command`, then fire it
  kGuides,      // show or hide the guide lines
  kGrid,        // show or hide the grid
  kZoom,        // the view zooms with the code
  kRedraw,      // the view redraws the whole document
  kNothing,     // consumed
  kInvert,      // invert the selection on the view's page
  kItemCommand, // fire the document command that item 1 names
};

struct Shortcut {
  int key;
  Action action;
  uint32_t code;      // the command or the zoom code
  uint32_t variants;  // of a stepped tool; 0: one per standard shape
};

// Scanned in order; the first key that is down is taken.
constexpr Shortcut kShortcuts[] = {
    {'1', Action::kFire, 2, 0},
    {VK_NUMPAD1, Action::kFire, 2, 0},
    {'2', Action::kFire, 3, 0},
    {VK_NUMPAD2, Action::kFire, 3, 0},
    {'3', Action::kStepAndFire, 4, 5},
    {VK_NUMPAD3, Action::kStepAndFire, 4, 5},
    {'4', Action::kStepAndFire, 5, 0},
    {VK_NUMPAD4, Action::kStepAndFire, 5, 0},
    {'5', Action::kStepAndFire, 6, 2},
    {VK_NUMPAD5, Action::kStepAndFire, 6, 2},
    {'6', Action::kFire, 8, 0},
    {VK_NUMPAD6, Action::kFire, 8, 0},
    {'7', Action::kFire, 7, 0},
    {VK_NUMPAD7, Action::kFire, 7, 0},
    {'L', Action::kGuides, 0, 0},
    {'G', Action::kGrid, 0, 0},
    {'Q', Action::kZoom, 7, 0},
    {VK_SUBTRACT, Action::kZoom, 7, 0},
    {'W', Action::kZoom, 6, 0},
    {VK_ADD, Action::kZoom, 6, 0},
    {'E', Action::kZoom, 1, 0},
    {VK_MULTIPLY, Action::kZoom, 1, 0},
    {'A', Action::kZoom, 3, 0},
    {'S', Action::kZoom, 5, 0},
    {'D', Action::kZoom, 8, 0},
    {VK_NUMPAD0, Action::kRedraw, 0, 0},
    {VK_DECIMAL, Action::kNothing, 0, 0},
    {'I', Action::kInvert, 0, 0},
    {VK_OEM_3, Action::kItemCommand, 0, 0},
};
static_assert(sizeof kShortcuts / sizeof kShortcuts[0] == 29);

constexpr uint32_t kModifiers =
    kModifierShift | kModifierLeftCtrl | kModifierLeftAlt | kModifierRightCtrl | kModifierRightAlt;
// Document items: the active tool and the command of the key left of 1.
constexpr uint32_t kActiveTool = 0;
constexpr uint32_t kKeyCommand = 1;
// The special virtual layers of the grid, the page's and the master page's guide lines, and
// their shown property.
constexpr int32_t kGridLayer = -1;
constexpr int32_t kGuidesLayer = -2;
constexpr int32_t kMasterGuidesLayer = -3;
constexpr uint32_t kLayerShown = 1;

}  // namespace

bool CControlTool::HostIsDrawingProgram() const { return KvdIsOrvaneRunning() != 0; }

HRESULT CControlTool::OnChar(uint32_t) {
  if (!HostIsDrawingProgram() || (KeyState() & kModifiers) || dragging_) return S_FALSE;
  for (const Shortcut& shortcut : kShortcuts) {
    if (GetKeyState(shortcut.key) < 0) {
      return RunShortcut(static_cast<int>(shortcut.action), shortcut.code, shortcut.variants);
    }
  }
  return S_FALSE;
}

HRESULT CControlTool::RunShortcut(int action, uint32_t code, uint32_t variants) {
  switch (static_cast<Action>(action)) {
    case Action::kStepAndFire:
      if (DocumentValue<int32_t>(kActiveTool, -1) == static_cast<int32_t>(code)) StepVariant(code, variants);
      FireDocumentCommand(code);
      break;
    case Action::kFire: FireDocumentCommand(code); break;
    case Action::kGuides:
    case Action::kGrid: ToggleLayerShown(static_cast<Action>(action) == Action::kGrid); break;
    case Action::kZoom:
      if (active_view_) active_view_->Zoom(code, nullptr);
      break;
    case Action::kRedraw:
      if (active_view_) active_view_->DrawDocument(nullptr);
      break;
    case Action::kNothing: break;
    case Action::kInvert:
      if (mode_ != Mode::kShapeEditing && active_view_) {
        uint32_t page = page_;
        active_view_->GetCurrentPage(&page);
        KvdToolSendEvent(host_, this, kControlToolCommand, nullptr);
        InvertOnPage(page);
      }
      break;
    case Action::kItemCommand:
      FireDocumentCommand(static_cast<uint32_t>(DocumentValue<int32_t>(kKeyCommand, 0)));
      break;
  }
  return S_OK;
}

// The next variant of the active tool: its item counts up and wraps to 0 at the count.
void CControlTool::StepVariant(uint32_t item, uint32_t variants) {
  const uint32_t count = variants ? variants : KvdCAPGetStdShapeToolCount();
  int32_t next = DocumentValue<int32_t>(item, 0) + 1;
  if (next < 0 || static_cast<uint32_t>(next) >= count) next = 0;
  IOrvUIManager* manager = nullptr;
  if (FAILED(document_->GetUIManager(&manager)) || !manager) return;
  int32_t group = -1;
  if (manager->FindGroup(&GUID_UIDocument, &group) == S_OK && group >= 0) {
    KvdSetControlValue(manager, static_cast<uint32_t>(group), item, next, 1);
  }
  manager->Release();
}

void CControlTool::FireDocumentCommand(uint32_t command) {
  IOrvUIManager* manager = nullptr;
  if (FAILED(document_->GetUIManager(&manager)) || !manager) return;
  FireInGroup(manager, GUID_UIDocument, command);
  manager->Release();
}

// The grid, or the guide lines of the page (of the master page while it is shown), shown or
// hidden.
void CControlTool::ToggleLayerShown(bool grid) {
  IOrvVirtualLayers* layers = nullptr;
  if (FAILED(document_->GetVirtualLayers(&layers)) || !layers) return;
  uint32_t page = 1;
  if (active_view_) active_view_->GetCurrentPage(&page);
  const int32_t layer = grid ? kGridLayer : page == 0 ? kMasterGuidesLayer : kGuidesLayer;
  int64_t shown = 0;
  if (SUCCEEDED(layers->Properties(0, layer, &kLayerShown, &shown, 1))) {
    shown = shown ? 0 : 1;
    layers->Properties(1, layer, &kLayerShown, &shown, 1);
  }
  layers->Release();
}
