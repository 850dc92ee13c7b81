// SPDX-License-Identifier: GPL-3.0-or-later
// The document object's face over the list of its views: walking them, having them repaint an
// area, the selection or a page, making a view on a window, and adding or taking away draw
// state bits on every view. The list is the document's paint server, fetched on first use.
#pragma once

#include <cstdint>

#include "platform/com/guid.h"
#include "platform/com/unknown.h"
#include "platform/win/types.h"
#include "vexport/model/face_link.h"
#include "vexport/model/face_records.h"

namespace vexport {

namespace view {
class CPaintServer;
class CScrMapper;
struct IOrvaneView2;
}  // namespace view

DEFINE_GUID(IID_IOrvaneViewServer, 0x99CB2622, 0x0709, 0x11D0, 0x94, 0x6A, 0x00, 0x00, 0x44, 0x05, 0x0E, 0x60);

struct IOrvaneViewServer : IUnknown {
  virtual HRESULT EnumViews(view::IOrvaneView2* view, view::IOrvaneView2** out, int32_t forward) = 0;
  virtual HRESULT InvalidateViews(view::CScrMapper* mapper, const tagORVRECTD* area, int32_t redraw_all,
                                  const void* record) = 0;
  virtual HRESULT RedrawViews(int32_t selection_only, int32_t update, int32_t erase, int32_t redraw_all) = 0;
  virtual HRESULT RedrawPageViews(view::CScrMapper* mapper, const tagORVRECTD* area, int32_t page, int32_t update,
                                  int32_t erase, int32_t redraw_all) = 0;
  virtual HRESULT NotifyOtherViews(view::IOrvaneView2* view, int32_t code) = 0;
  virtual HRESULT CreateView(view::IOrvaneView2** out, HWND window, int32_t reserved) = 0;
  virtual HRESULT SetViewFlags(uint32_t bits) = 0;
  virtual HRESULT ClearViewFlags(uint32_t bits) = 0;
};

class COrvaneViewServer final : public IOrvaneViewServer {
 public:
  COrvaneViewServer(IUnknown* outer, CDoc_IUnknown* owner) : link_(outer, owner) {}
  ~COrvaneViewServer();
  COrvaneViewServer(const COrvaneViewServer&) = delete;
  COrvaneViewServer& operator=(const COrvaneViewServer&) = delete;

  HRESULT QueryInterface(REFIID iid, void** object) override { return link_.QueryInterface(iid, object); }
  ULONG AddRef() override { return link_.AddRef(); }
  ULONG Release() override { return link_.Release(); }
  HRESULT EnumViews(view::IOrvaneView2* view, view::IOrvaneView2** out, int32_t forward) override;
  HRESULT InvalidateViews(view::CScrMapper* mapper, const tagORVRECTD* area, int32_t redraw_all,
                          const void* record) override;
  HRESULT RedrawViews(int32_t selection_only, int32_t update, int32_t erase, int32_t redraw_all) override;
  HRESULT RedrawPageViews(view::CScrMapper* mapper, const tagORVRECTD* area, int32_t page, int32_t update,
                          int32_t erase, int32_t redraw_all) override;
  HRESULT NotifyOtherViews(view::IOrvaneView2* view, int32_t code) override;
  HRESULT CreateView(view::IOrvaneView2** out, HWND window, int32_t reserved) override;
  HRESULT SetViewFlags(uint32_t bits) override;
  HRESULT ClearViewFlags(uint32_t bits) override;

 private:
  // The document's paint server, kept with a reference from the first call; null without a
  // document.
  view::CPaintServer* Views();
  // Every view showing the page (all views for -1) repaints the area; S_FALSE without views.
  HRESULT Repaint(view::CScrMapper* mapper, const tagORVRECTD* area, int32_t page, int32_t update, int32_t erase,
                  int32_t redraw_all);

  CFaceLink link_;
  view::CPaintServer* views_ = nullptr;
};

}  // namespace vexport
