// SPDX-License-Identifier: GPL-3.0-or-later
// The vector editor's current pen and fill: a tool in the document's tool host that answers the
// engine's question which style of a kind is current (asked by the tools that draw new shapes,
// text frames and table cells, and by the commands that apply the current style). The editor
// offers no choice of styles, so the current ones are two of the styles every document's style
// manager holds from its start: the thin solid black pen and the empty fill. Other kinds stay
// unanswered.
#pragma once

#include <cstdint>

#include "kba/orv_document.h"
#include "kba/orv_object.h"
#include "kba/orv_unknown.h"

struct IOrvToolHost;

class CKluVectorEditorCurrentStyles final : public COrvUnknown<IOrvTool, IID_IOrvTool> {
 public:
  // The kinds the question names, and the styles that answer them.
  static constexpr uint32_t kFillKind = 10, kPenKind = 12;
  static constexpr uint32_t kFill = 1, kPen = 2;

  // Joins the document's tool host, behind its tools; the host keeps it until Leave or the
  // document's end. Null when the document has no host or the host refused it.
  static CKluVectorEditorCurrentStyles* Join(IOrvDocument* document);
  // Leaves the host it joined and gives back the caller's reference.
  void Leave();

  HRESULT OnEvent(IOrvTool* sender, uint32_t code, void* data) override;

 private:
  IOrvToolHost* host_ = nullptr;  // no reference: the host holds this tool
};
