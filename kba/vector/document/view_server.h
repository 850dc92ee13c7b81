// SPDX-License-Identifier: GPL-3.0-or-later
// `COrvViewServer`, a document's reach to all its views at once, embedded in the document's
// aggregate: it walks the views, makes a view on a window, and hands commands, draw-state
// bits, redraws and tool events to every view. Only the outermost of nested command brackets
// reaches the views.
#pragma once

#include <cstdint>

#include "kba/orv_unknown.h"
#include "kba/orv_view.h"

class CDocUnknown;
class CPaintServer;

class COrvViewServer final : public COrvUnknownNested<IOrvViewServer> {
 public:
  explicit COrvViewServer(CDocUnknown* aggregate);
  ~COrvViewServer();

  HRESULT GetFirstView(CStdNode** position, IOrvView** view) override;
  HRESULT GetNextView(CStdNode** position, IOrvView** view) override;
  HRESULT CommandAll(IOrvView* sender, uint32_t command, void* data) override;
  HRESULT CreateView(IOrvView** out, HWND window, uint32_t flags) override;
  HRESULT SetDrawStateBits(uint32_t bits) override;
  HRESULT ClearDrawStateBits(uint32_t bits) override;
  HRESULT SetRedrawQuality(uint32_t quality) override;
  HRESULT FindView(HWND window, IOrvView** out) override;
  HRESULT InvalidatePage(int32_t page, const RECT* area) override;
  HRESULT InvalidateAll() override;
  HRESULT CoreNotifyAll(uint32_t code, void* data) override;

  uint32_t DrawState() const { return draw_state_; }

 private:
  // The document's list of views, taken on first need; null while the document has no data.
  CPaintServer* Views();
  // Calls `each` on every view in list order; E_UNEXPECTED without document data.
  template <typename Each>
  HRESULT ForEachView(Each each);
  // Whether a bracketing command goes on to the views (the outermost one only).
  bool PassesBracket(uint32_t command);
  // Every view's draw state through `change`, and the server's own.
  HRESULT ChangeDrawState(uint32_t (*change)(uint32_t state, uint32_t bits), uint32_t bits);

  CPaintServer* paint_server_ = nullptr;
  uint32_t hands_off_ = 0;
  uint32_t paused_ = 0;
  CDocUnknown* const aggregate_;
  uint32_t draw_state_ = kDrawStateInitial;
};
