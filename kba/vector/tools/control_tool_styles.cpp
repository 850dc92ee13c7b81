// SPDX-License-Identifier: GPL-3.0-or-later
// The control tool applies the current fill, pen, shadow or transparency to the selected
// objects: the other tools name the current style of the kind, the document's transport
// applies it in one undo step while the views wait, and the area the objects cover before and
// after is drawn again.
#include <algorithm>
#include <iterator>

#include "kba/orv_selection.h"
#include "kba/orv_transport.h"
#include "kba/orv_undo.h"
#include "kba/orv_unknown.h"
#include "kba/orv_view.h"
#include "kba/style_transport.h"
#include "kba/vector/tools/control_tool.h"
#include "kba/vector/tools/control_tool_support.h"
#include "kba/vector/transport/export_side.h"

using namespace control_tool;

namespace {

constexpr uint32_t kFirstStyleCommand = 114;
struct StyleKind {
  uint32_t query;  // the kind the other tools are asked for
  uint32_t slot;   // the style slot of the objects
  uint32_t undo;   // the undo step's name, by its string id
};
// Commands 114 to 117: fill, pen, shadow and transparency.
constexpr StyleKind kStyleKinds[] = {{10, 1, 2367}, {12, 2, 2368}, {13, 3, 2369}, {11, 4, 2370}};

RECT Union(const RECT& a, const RECT& b) {
  if (!a.left && !a.top && !a.right && !a.bottom) return b;
  return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
              std::max(a.bottom, b.bottom)};
}

}  // namespace

bool CControlTool::IsStyleCommand(uint32_t command) {
  return command >= kFirstStyleCommand && command < kFirstStyleCommand + std::size(kStyleKinds);
}

HRESULT CControlTool::ApplyCurrentStyle(uint32_t command) {
  const StyleKind& kind = kStyleKinds[command - kFirstStyleCommand];
  const tagSELECTIONINFO* info = nullptr;
  if (selection_->GetInfo(&info) != S_OK || !info) return S_FALSE;
  const int32_t page = info->page;
  const RECT before = info->drawn_bounds;
  void* found = nullptr;
  const HRESULT queried = document_->QueryInterface(IID_IOrvTransportCore, &found);
  if (FAILED(queried) || !found) return FAILED(queried) ? queried : E_FAIL;
  COrvSmartPtr<IOrvTransportCore> core;
  core.Attach(static_cast<IOrvTransportCore*>(found));
  void* channel = nullptr;
  const HRESULT opened = core->OpenDocumentChannel(&channel);
  if (FAILED(opened)) return opened;
  const uint32_t style = AskCurrentStyle(core.get(), channel, kind.query);
  TellViews(kViewHandsOff);
  KvdUndoStartTracking(document_, nullptr, reinterpret_cast<const char*>(uintptr_t{kind.undo}));
  int32_t id = -1;
  const HRESULT applied =
      styleTransportApplyStyles(&id, document_, channel, kReceiveApplyToSelection, &style, &kind.slot, 1);
  KvdUndoStopTracking(document_);
  TellViews(kViewRestore);
  core->CloseChannel(channel, 0);
  if (selection_->GetInfo(&info) == S_OK && info && document_->QueryInterface(IID_IOrvViewServer, &found) == S_OK) {
    const RECT area = Union(before, info->drawn_bounds);
    static_cast<IOrvViewServer*>(found)->InvalidatePage(page, &area);
    static_cast<IOrvViewServer*>(found)->Release();
  }
  return applied;
}
