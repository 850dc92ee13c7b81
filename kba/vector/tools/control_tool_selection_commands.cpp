// SPDX-License-Identifier: GPL-3.0-or-later
// The view commands the control tool hands to the selection: stacking order, groups, copies,
// selecting on the page or the layer, locks, curves, blends and the reset of transformations.
// Each operation of the selection that changes the document opens its own undo step.
#include "kba/orv_selection.h"
#include "kba/orv_tool_host.h"
#include "kba/vector/engine/ui_manager.h"
#include "kba/vector/geometry/matrix_object.h"
#include "kba/vector/tools/control_tool.h"
#include "kba/vector/tools/control_tool_support.h"

using namespace control_tool;

namespace {

// View commands bound to the selection.
enum : uint32_t {
  kBringToFront = 8,
  kBringForward = 9,
  kSendBackward = 10,
  kSendToBack = 11,
  kGroup = 12,
  kUngroup = 13,
  kDuplicate = 14,
  kSelectAll = 15,
  kInvertSelection = 16,
  kLock = 18,
  kUnlockPage = 19,
  kMoveToLayer = 20,
  kConvertToCurves = 22,
  kSelectLayer = 23,
  kDeselectLayer = 24,
  kAddLayer = 25,
  kCombine = 29,
  kBreakApart = 30,
  kBlend = 33,
  kRemoveBlend = 34,
  kReverseBlend = 35,
  kResetTransformation = 38,
};

// Option values of the duplicate's offset.
constexpr uint32_t kDuplicateOffsetX = 36;
constexpr uint32_t kDuplicateOffsetY = 37;
// Document values of the blend: its steps and its turn (radians).
constexpr uint32_t kBlendSteps = 120;
constexpr uint32_t kBlendTurn = 121;
constexpr int32_t kDefaultBlendSteps = 10;

}  // namespace

// The value of an item of the document's group as its control tells it; `fallback` when the
// document has no UI manager or the control does not answer.
template <typename T>
T CControlTool::DocumentValue(uint32_t item, T fallback) {
  IOrvUIManager* manager = nullptr;
  if (FAILED(document_->GetUIManager(&manager)) || !manager) return fallback;
  int32_t group = -1;
  // Values travel in an 8-byte cell, a smaller one in its first bytes.
  union {
    int64_t cell;
    T value;
  } read{};
  read.value = fallback;
  if (manager->FindGroup(&GUID_UIDocument, &group) != S_OK || group < 0 ||
      FAILED(KvdGetControlValue(manager, static_cast<uint32_t>(group), item, &read.cell))) {
    read.value = fallback;
  }
  manager->Release();
  return read.value;
}
template int32_t CControlTool::DocumentValue<int32_t>(uint32_t, int32_t);
template float CControlTool::DocumentValue<float>(uint32_t, float);

int32_t CControlTool::CurrentLayerNumber() {
  IOrvVirtualLayers* layers = nullptr;
  int32_t layer = -1;
  if (SUCCEEDED(document_->GetVirtualLayers(&layers)) && layers) {
    if (FAILED(layers->GetCurrentLayer(&layer))) layer = -1;
    layers->Release();
  }
  return layer;
}

// Inverting on the view's page: a selection on another page, or none, becomes everything on it.
void CControlTool::InvertOnPage(uint32_t page) {
  const tagSELECTIONINFO* info = nullptr;
  if (selection_->GetInfo(&info) == S_OK && info && info->page == static_cast<int32_t>(page)) {
    selection_->InvertSelection();
  } else {
    selection_->SelectAll(page);
  }
}

// A copy of the selection moved by the option values' offset; false without the option group.
bool CControlTool::DuplicateByOffset() {
  IOrvUIManager* options = KvdGetGlobalUIManager(0);
  if (!options) return false;
  const auto x = static_cast<LONG>(StateInGroup(options, GUID_UIDialogData, kDuplicateOffsetX));
  const auto y = static_cast<LONG>(StateInGroup(options, GUID_UIDialogData, kDuplicateOffsetY));
  options->Release();
  tagTRANSFORMMATRIX2D matrix{};
  mtMakeOffsetMatrix(&matrix, nullptr, x, y);
  selection_->DuplicateObjects(&matrix);
  return true;
}

// In shape editing the object turns into curves and goes to the tool that edits them.
void CControlTool::ConvertWhileEditingShape() {
  const tagSELECTIONINFO* info = nullptr;
  if (selection_->GetInfo(&info) == S_OK && info && info->top_level == 1) {
    KvdToolSendEvent(host_, this, kCancelTransient, nullptr);
  }
  selection_->ConvertToCurves();
  if (HandOver() != S_OK) FireDocumentCommand(kLeaveSpecialModes);
}

// Whether the command first tells the other tools (event 303): all but the stacking commands
// and the page's unlock, and those that do nothing in the mode.
bool CControlTool::NotifiesFirst(uint32_t command) const {
  switch (command) {
    case kBringToFront:
    case kBringForward:
    case kSendBackward:
    case kSendToBack:
    case kUnlockPage:
    case kBlend: return false;  // the blend tells them after reading its values
    case kDuplicate: return mode_ == Mode::kResize || mode_ == Mode::kRotate;
    case kSelectAll:
    case kInvertSelection:
    case kConvertToCurves: return mode_ != Mode::kShapeEditing;
    default: return true;
  }
}

// The stacking commands, the duplicate and the reset of transformations answer that they were
// handled; the others act and still let the next tool hear the command.
HRESULT CControlTool::SelectionCommand(IOrvView* view, uint32_t command) {
  uint32_t page = page_;
  view->GetCurrentPage(&page);
  const bool shape_editing = mode_ == Mode::kShapeEditing;
  if (NotifiesFirst(command)) KvdToolSendEvent(host_, this, kControlToolCommand, nullptr);
  switch (command) {
    case kBringToFront: selection_->BringToFront(); return S_OK;
    case kBringForward: selection_->BringForward(); return S_OK;
    case kSendBackward: selection_->SendBackward(); return S_OK;
    case kSendToBack: selection_->SendToBack(); return S_OK;
    case kGroup: selection_->Group(); break;
    case kUngroup: selection_->Ungroup(); break;
    case kDuplicate: return NotifiesFirst(command) && DuplicateByOffset() ? S_OK : S_FALSE;
    case kSelectAll:
      if (!shape_editing) selection_->SelectAll(page);
      break;
    case kInvertSelection:
      if (!shape_editing) InvertOnPage(page);
      break;
    case kLock: selection_->LockObjects(); break;
    case kUnlockPage: selection_->UnlockPage(page); break;
    case kMoveToLayer: selection_->MoveToLayer(CurrentLayerNumber()); break;
    case kConvertToCurves:
      if (shape_editing) {
        ConvertWhileEditingShape();
      } else {
        selection_->ConvertToCurves();
      }
      break;
    case kSelectLayer:
    case kAddLayer: selection_->SelectLayer(page, CurrentLayerNumber(), command == kAddLayer ? 1 : 0); break;
    case kDeselectLayer: selection_->DeselectLayer(page, CurrentLayerNumber()); break;
    case kCombine: selection_->Combine(); break;
    case kBreakApart: selection_->BreakApart(); break;
    case kBlend: {
      const int32_t steps = DocumentValue<int32_t>(kBlendSteps, kDefaultBlendSteps);
      const float turn = DocumentValue<float>(kBlendTurn, 0.0f);
      KvdToolSendEvent(host_, this, kControlToolCommand, nullptr);
      selection_->CreateBlend(steps, turn, 0);
      break;
    }
    case kRemoveBlend: selection_->RemoveBlend(); break;
    case kReverseBlend: selection_->ReverseBlend(); break;
    case kResetTransformation:
      if (mode_ != Mode::kResize && mode_ != Mode::kRotate) LeaveSpecialModes();
      selection_->NormalizeObjects();
      return S_OK;
    default: break;
  }
  return S_FALSE;
}
