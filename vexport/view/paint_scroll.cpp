// SPDX-License-Identifier: GPL-3.0-or-later
// The navigation of a view: the client rectangle, scrolling that moves the rendered picture and
// renders only the uncovered strips at the end of the gesture, the scroll ranges the bars show,
// the scroll messages, and the zoom commands that render everything again.
#include <algorithm>
#include <cstdlib>

#include "platform/ui/scroll.h"
#include "vexport/model/document.h"
#include "vexport/model/page.h"
#include "vexport/model/units.h"
#include "vexport/view/paint.h"

namespace vexport::view {

namespace {

// The painter's worker reads the mapper, so size, scroll and zoom changes stop the painter first
// and resume it afterwards. Size and zoom do both in one call; a scroll stops it in the first
// ScrollBy and resumes it in ScrollEnd, with the pixel totals and the uncovered region kept in the
// view between them. Limits and positions are in document units, while device and buffer move by
// whole pixels. FillScrollData derives the ranges and steps from the mapper for the bars and the
// scroll messages alike.
int32_t Width(const RECT& r) { return std::abs(r.right - r.left); }
int32_t Height(const RECT& r) { return std::abs(r.bottom - r.top); }

// The step that keeps `from`..`to` inside `lo`..`hi` after moving by `d`.
int32_t Limit(int32_t d, int32_t from, int32_t to, int32_t lo, int32_t hi) {
  // With a range of 0 to 1000 and a view of 700 to 900, a step of 200 is cut to 100. The low edge
  // is tested last and wins when the view is wider than the range: 0 to 1200 ends with a step of
  // 0.
  if (to + d > hi) d = hi - to;
  if (from + d < lo) d = lo - from;
  return d;
}

// Converts the magnitude and restores the sign, so equal steps in opposite directions give equal
// lengths.
int32_t Signed(int32_t magnitude_of, int32_t (*convert)(const CScrMapper*, int32_t), const CScrMapper* m) {
  return magnitude_of >= 0 ? convert(m, magnitude_of) : -convert(m, -magnitude_of);
}

int32_t PixelsX(const CScrMapper* m, int32_t d) { return m->absDBtoVWx(d); }
int32_t PixelsY(const CScrMapper* m, int32_t d) { return m->absDBtoVWy(d); }
int32_t UnitsX(const CScrMapper* m, int32_t p) { return m->absVWtoDBx(p); }
int32_t UnitsY(const CScrMapper* m, int32_t p) { return m->absVWtoDBy(p); }

int32_t AtLeastOne(int32_t v) { return v == 0 ? 1 : v; }

}  // namespace

int32_t CPaint::SetClient(const RECT* client) {
  RECT r = *client;
  if (r.left < 0) r.left = 0;
  if (r.top < 0) r.top = 0;
  if (r.right < 0) r.right = 10;
  if (r.bottom < 0) r.bottom = 10;
  // An empty or reversed rectangle is widened to 10 pixels, so the mapper never gets a client
  // without an area.
  if (r.right <= r.left) r.right = r.left + 10;
  if (r.bottom <= r.top) r.bottom = r.top + 10;
  painter_->SendCommand(kCommandStop);
  mapper_->SetClient(&r);
  int32_t answer = 0;
  if (auto* screen = dynamic_cast<CBmpScrDevice*>(device_)) {
    // The buffer is measured from the window's origin, not from the client's left and top: a
    // client from 20 to 220 needs a width of 220.
    const SIZE size{r.right, r.bottom};
    if (screen->ChangeSize(&size) == 0) answer = kBufferNotResized;
  }
  redraw_all_ = 1;
  painter_->SendCommand(kCommandResume);
  client_resized_ = 1;
  return answer;
}

int32_t CPaint::ScrollBy(int32_t dx, int32_t dy) {
  RECT view, sheet;
  mapper_->GetView(&view);
  mapper_->GetSheetRect(&sheet);
  dx = Limit(dx, view.left, view.right, sheet.left, sheet.right);
  dy = Limit(dy, view.top, view.bottom, sheet.top, sheet.bottom);
  // A small step can round to no pixels at high reduction; it is then dropped, as there is nothing
  // to move on the screen.
  const int32_t px = Signed(dx, &PixelsX, mapper_);
  const int32_t py = Signed(dy, &PixelsY, mapper_);
  if ((dx == 0 && dy == 0) || (px == 0 && py == 0)) return kNothingToDo;
  // Only the first step of a gesture stops the painter and clears the totals; later steps add to
  // them until ScrollEnd.
  if (!scrolling_) {
    painter_->SendCommand(kCommandStop);
    scrolling_ = 1;
    scroll_dx_ = scroll_dy_ = 0;
  }
  if (scroll_region_ == nullptr) scroll_region_ = CreateRectRgn(0, 0, 0, 0);
  // The picture moves against the view, hence the minus signs. Steps of 10 and then 5 pixels leave
  // a total of -15.
  device_->ScrollDevice(-px, -py, scroll_region_);
  scroll_dx_ -= px;
  scroll_dy_ -= py;
  device_->ClearDevice(RGB(255, 255, 255), scroll_region_);
  // The pixel step is converted back instead of using dx and dy, so the mapper moves by what the
  // picture really moved and the two do not drift apart.
  mapper_->MoveView(Signed(px, &UnitsX, mapper_), Signed(py, &UnitsY, mapper_));
  return 0;
}

void CPaint::ScrollEnd() {
  if (!scrolling_) return;
  // Buffer and painter are shifted by the whole gesture before the painter resumes; otherwise it
  // would go on drawing at the old place.
  device_->ScrollBuffer(scroll_dx_, scroll_dy_);
  painter_->ScrollBy(scroll_dx_, scroll_dy_);
  painter_->SendCommand(kCommandResume);
  // Only the objects that meet the uncovered strips are drawn again.
  RECT box;
  GetRgnBox(scroll_region_, &box);
  const RECT doc = mapper_->VWtoDB(&box);
  tagBOUNDRECT strips{doc.left, doc.top, doc.right, doc.bottom, 1};
  strips.Normalize();
  painter_->RedrawAll(&strips, scroll_region_, 0, 0);
  DeleteObject(scroll_region_);
  // Cleared so that the next gesture makes a fresh region rather than using the deleted one.
  scroll_region_ = nullptr;
  scrolling_ = 0;
}

void CPaint::FillScrollData(tagSCROLLDATA* d) {
  RECT sheet, client, view;
  mapper_->GetSheetRect(&sheet);
  mapper_->GetClient(&client);
  mapper_->GetView(&view);
  const CScrMapper* m = mapper_;
  d->h_needed = m->absVWtoDBx(Width(client)) < Width(sheet) ? 1 : 0;
  d->v_needed = m->absVWtoDBy(Height(client)) < Height(sheet) ? 1 : 0;
  d->h_min = sheet.left;
  d->h_max = sheet.right;
  d->v_min = sheet.top;
  d->v_max = sheet.bottom;
  // A step the host left at 0 defaults to 80 percent of the client for a page and 10 percent for a
  // line: 400 and 50 pixels of 500. In a client 5 pixels wide the line comes to 0 pixels, so the
  // result is kept at 1 unit or more.
  d->h_page = AtLeastOne(m->absVWtoDBx(d->request_h_page != 0 ? d->request_h_page : Width(client) * 80 / 100));
  d->h_line = AtLeastOne(m->absVWtoDBx(d->request_h_line != 0 ? d->request_h_line : Width(client) * 10 / 100));
  d->h_size = AtLeastOne(m->absVWtoDBx(Width(client)));
  d->v_page = AtLeastOne(m->absVWtoDBy(d->request_v_page != 0 ? d->request_v_page : Height(client) * 80 / 100));
  d->v_line = AtLeastOne(m->absVWtoDBy(d->request_v_line != 0 ? d->request_v_line : Height(client) * 10 / 100));
  d->v_size = AtLeastOne(m->absVWtoDBy(Height(client)));
  d->h_pos = view.left;
  d->v_pos = view.top;
}

void CPaint::UpdateScrollBars() {
  HWND h = face_->HorizontalBar();
  HWND v = face_->VerticalBar();
  if (h == nullptr && v == nullptr) return;
  tagSCROLLDATA& d = face_->ScrollData();
  FillScrollData(&d);
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  // SIF_DISABLENOSCROLL greys a bar that is not needed instead of hiding it.
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL | SIF_TRACKPOS;
  if (h != nullptr) {
    info.nMin = d.h_min;
    info.nMax = d.h_max;
    info.nPage = static_cast<UINT>(d.h_size);
    info.nPos = d.h_pos;
    SetScrollInfo(h, face_->HorizontalBarId(), &info, TRUE);
  }
  if (v != nullptr) {
    info.nMin = d.v_min;
    info.nMax = d.v_max;
    info.nPage = static_cast<UINT>(d.v_size);
    info.nPos = d.v_pos;
    SetScrollInfo(v, face_->VerticalBarId(), &info, TRUE);
  }
}

HRESULT CPaint::ChangeZoom(int32_t command, const tagORVZOOMDATA* data) {
  switch (command) {
    case 0: mapper_->ZoomSheet(); return S_OK;
    case 1: mapper_->ZoomPage(); return S_OK;
    case 2: {
      tagBOUNDRECT bounds;
      document_->GetObjectsBounds(current_page_, 0, &bounds);
      // A page without objects has nothing to fit, so the zoom stays as it is and the command
      // still succeeds.
      if (!bounds.valid) return S_OK;
      const RECT r{bounds.left, bounds.top, bounds.right, bounds.bottom};
      mapper_->ZoomRect(&r, 1);
      return S_OK;
    }
    case 3: {
      const tagSELECTION& selection = document_->Selection();
      if (selection.count == 0 || document_->GetSelectionPage() != current_page_ || !selection.geometry.valid)
        return S_OK;
      const RECT r{selection.geometry.left, selection.geometry.top, selection.geometry.right,
                   selection.geometry.bottom};
      mapper_->ZoomRect(&r, 1);
      return S_OK;
    }
    case 4: mapper_->ZoomPlus(); return S_OK;
    case 5: case 13: {
      // The point is converted once, before any zoom, because zooming changes what a pixel maps
      // to. Command 13 therefore zooms twice about the same spot.
      const POINT at = mapper_->VWtoDB(&data->point);
      mapper_->ZoomPlus(&at);
      if (command == 13) mapper_->ZoomPlus(&at);
      return S_OK;
    }
    case 6: case 7: mapper_->ZoomMinus(); return command == 7 ? E_NOTIMPL : S_OK;
    case 8: case 9: {
      const RECT r = mapper_->VWtoDB(&data->pixels);
      mapper_->ZoomRect(&r, command == 8 ? 1 : 0);
      return S_OK;
    }
    case 12: {
      // The rectangle is in a unit named by the caller, so a unit object is made just for the
      // conversion and freed straight after it.
      tagUNIT* unit = NewUnit(data->unit_type);
      if (unit == nullptr) return E_OUTOFMEMORY;
      const RECT r = mapper_->UStoDB(&data->user, unit);
      FreeUnit(unit);
      mapper_->ZoomRect(&r, 0);
      return S_OK;
    }
    case 14: mapper_->ZoomPage(); mapper_->SetFitMode(0); return S_OK;
    default: return E_NOTIMPL;
  }
}

int32_t CPaint::SwapPageRecord() {
  if (!zoom_stored_) return 0;
  tagZOOMSTATE current;
  // The kept zoom and the current one trade places, so a second call undoes the first: at B with A
  // kept, the view goes to A and keeps B.
  mapper_->StoreZoom(&current);
  mapper_->RestoreZoom(&previous_zoom_);
  previous_zoom_ = current;
  return 1;
}

HRESULT CPaint::ZoomCommand(int32_t command, const tagORVZOOMDATA* data) {
  const bool needs_data = command == 5 || command == 7 || command == 8 || command == 9 || command == 12 || command == 13;
  if (command == 11 || command < 0 || command > 14) return E_NOTIMPL;
  if (needs_data && data == nullptr) return E_INVALIDARG;
  if (command == 10 && !zoom_stored_) {
    UpdateScrollBars();
    return S_FALSE;
  }
  // The refusals come before this stop, and no path returns between here and the resume, so the
  // painter is not left stopped.
  painter_->SendCommand(kCommandStop);
  HRESULT answer = S_OK;
  if (command == 10) {
    SwapPageRecord();
  } else {
    tagZOOMSTATE current;
    // Taken before the change, since this is the zoom that command 10 returns to.
    mapper_->StoreZoom(&current);
    answer = ChangeZoom(command, data);
    previous_zoom_ = current;
    zoom_stored_ = 1;
  }
  painter_->RedrawAll(nullptr, nullptr, 0, 0);
  painter_->SendCommand(kCommandResume);
  // The document keeps the new zoom with the page it shows.
  tagZOOMSTATE now;
  mapper_->StoreZoom(&now);
  const int32_t record[5] = {now.requested.left, now.requested.top, now.requested.right, now.requested.bottom,
                             now.fit_mode};
  document_->SetViewRecord(record, document_->GetPageIndex(current_page_));
  if (answer == E_NOTIMPL || answer == E_OUTOFMEMORY) return answer;
  UpdateScrollBars();
  return S_OK;
}

}  // namespace vexport::view
