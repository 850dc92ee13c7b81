// SPDX-License-Identifier: GPL-3.0-or-later
#include "vexport/objects/draw_marks.h"

#include <new>

#include "platform/gdi/region.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "vexport/model/document.h"
#include "vexport/objects/bound_rect.h"
#include "vexport/view/mapper.h"
#include "vexport/view/output_device.h"

namespace vexport {
namespace {

// Draws a view's marks straight onto the window, and its grid lines into the device's buffer.
// DrawKind and DrawMarks first ask OnScreen, then hold a WindowDC and pass its context to Draw,
// which picks the drawing for the kind and hands the work to the document. DrawGrid takes its
// context from the locked buffer instead. The pages set by SetPages choose whose guides, selection
// and edit cursor are drawn; without a page the master stands in.
constexpr int32_t kScreen = 1;
// The least spacing of grid lines after mapping to the view; if either axis falls below it,
// DrawGrid draws no lines at all.
constexpr int32_t kSmallestStep = 4;
constexpr COLORREF kGridLineColour = 0xE0E0E0;

// The part of the document the device's view shows.
RECT ViewRect(const view::CScrMapper* mapper) {
  RECT rect{};
  mapper->GetView(&rect);
  return rect;
}

// The window's device context for the time of a drawing, the device locked.
class WindowDC {
 public:
  // The device is locked before its context is fetched, and the destructor undoes both in reverse.
  // The context may be null, so users test Get(); the device is unlocked even then.
  explicit WindowDC(view::CDestDevice* device) : device_(device) {
    device_->LockDevice();
    dc_ = device_->GetDeviceDC();
  }
  ~WindowDC() {
    if (dc_ != nullptr) device_->ReleaseDeviceDC(dc_);
    device_->UnlockDevice(0);
  }
  // A copy would release the context and unlock the device a second time.
  WindowDC(const WindowDC&) = delete;
  WindowDC& operator=(const WindowDC&) = delete;
  HDC Get() const { return dc_; }

 private:
  view::CDestDevice* device_;
  HDC dc_ = nullptr;
};

}  // namespace

void CDrawMarks::SetPages(CNode* page, CNode* master) {
  Lock();
  page_ = page;
  master_ = master;
  Unlock();
}

// Draw and DrawMarks use device_ and its mapper without testing them again, so this check must
// come first.
bool CDrawMarks::OnScreen() const {
  return device_ != nullptr && device_->GetMapper() != nullptr && device_->GetDeviceType()->kind == kScreen;
}

CNode* CDrawMarks::ShownPage() const { return page_ != nullptr ? page_ : master_; }

void CDrawMarks::Draw(view::MarkKind kind, HDC dc) {
  if (dc == nullptr || document_ == nullptr) return;
  const view::CScrMapper* mapper = device_->GetMapper();
  switch (kind) {
    case view::kMarkGrid: DrawGridPoints(dc); break;
    case view::kMarkFirstGuides: DrawPageGuides(dc); break;
    case view::kMarkSecondGuides: DrawMasterGuides(dc); break;
    case view::kMarkSelectionFrame: document_->DrawSelection(dc, mapper, ShownPage()); break;
    case view::kMarkEditMarks: document_->DrawEditCursor(dc, mapper, ShownPage()); break;
    default: break;
  }
}

void CDrawMarks::DrawKind(view::MarkKind kind) {
  if (!OnScreen()) return;
  WindowDC window(device_);
  Draw(kind, window.Get());
}

void CDrawMarks::DrawMarks(HRGN region, int32_t) {
  if (!OnScreen()) return;
  Lock();
  {
    // The inner block ends the WindowDC, releasing the context and the device, before the marks'
    // own lock is given up.
    WindowDC window(device_);
    if (HDC dc = window.Get()) {
      if (region != nullptr) SelectClipRgn(dc, region);
      for (view::MarkKind kind : {view::kMarkGrid, view::kMarkSecondGuides, view::kMarkFirstGuides,
                                  view::kMarkSelectionFrame, view::kMarkEditMarks})
        if (IsShown(kind)) Draw(kind, dc);
      if (region != nullptr) SelectClipRgn(dc, nullptr);
    }
  }
  Unlock();
}

void CDrawMarks::DrawGridPoints(HDC dc) {
  if (device_ == nullptr || document_ == nullptr || device_->GetMapper() == nullptr) return;
  const POINT step = document_->GetGridStep();
  document_->DrawGrid(dc, device_->GetMapper(), ViewRect(device_->GetMapper()), step.x, step.y);
}

void CDrawMarks::DrawPageGuides(HDC dc) {
  if (page_ == nullptr || document_ == nullptr || device_ == nullptr || device_->GetMapper() == nullptr) return;
  const RECT view = ViewRect(device_->GetMapper());
  const tagBOUNDRECT area{view.left, view.top, view.right, view.bottom, 1};
  // The last argument is 0 for the page's guides and 1 for the master's in DrawMasterGuides.
  document_->DrawPageGuides(page_, dc, device_->GetMapper(), &area, 0);
}

void CDrawMarks::DrawMasterGuides(HDC dc) {
  if (master_ == nullptr || document_ == nullptr || device_ == nullptr || device_->GetMapper() == nullptr) return;
  const RECT view = ViewRect(device_->GetMapper());
  const tagBOUNDRECT area{view.left, view.top, view.right, view.bottom, 1};
  document_->DrawPageGuides(master_, dc, device_->GetMapper(), &area, 1);
}

void CDrawMarks::DrawGrid(HRGN region) {
  if (!OnScreen() || document_ == nullptr) return;
  Lock();
  const view::CScrMapper* mapper = device_->GetMapper();
  const POINT step = document_->GetGridStep();
  // A step of 0 or less would keep the loops below from ever ending, so it is refused before
  // anything is mapped.
  if (!IsShown(view::kMarkPaperGrid) || step.x <= 0 || step.y <= 0 || mapper->absDBtoVWx(step.x) < kSmallestStep ||
      mapper->absDBtoVWy(step.y) < kSmallestStep) {
    Unlock();
    return;
  }
  const RECT area = ViewRect(mapper);
  RECT client{};
  mapper->GetClient(&client);
  POINT origin{};
  mapper->GetOrigin(&origin);
  device_->LockBuffer();
  if (HDC dc = device_->GetBufferDC()) {
    if (region != nullptr) SelectClipRgn(dc, region);
    HPEN pen = CreatePen(PS_SOLID, 0, kGridLineColour);
    const HGDIOBJ previous = ::SelectObject(dc, pen);
    // The bound lies one step past the edge: with a start of 0, a step of 300 and a right edge of
    // 1000, lines run at 0, 300, 600, 900 and 1200.
    for (int32_t x = GridLineStart(area.left, origin.x, step.x); x < area.right + step.x; x += step.x) {
      MoveToEx(dc, mapper->DBtoVWx(x), client.top, nullptr);
      LineTo(dc, mapper->DBtoVWx(x), client.bottom);
    }
    for (int32_t y = GridLineStart(area.top, origin.y, step.y); y < area.bottom + step.y; y += step.y) {
      MoveToEx(dc, client.left, mapper->DBtoVWy(y), nullptr);
      LineTo(dc, client.right, mapper->DBtoVWy(y));
    }
    ::SelectObject(dc, previous);
    // The pen is deleted only after the previous one is selected back, since GDI does not delete a
    // pen still selected into a context.
    DeleteObject(pen);
    if (region != nullptr) SelectClipRgn(dc, nullptr);
  }
  device_->UnlockBuffer();
  Unlock();
}

namespace view {

// The views of the pack draw the document's marks.
CViewMarks* CreateViewMarks() { return new (std::nothrow) CDrawMarks; }

}  // namespace view
}  // namespace vexport
