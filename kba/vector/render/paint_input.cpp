// SPDX-License-Identifier: GPL-3.0-or-later
// A view's input on the document's thread: its window messages, its scroll bars and scroll
// gestures, and its zoom commands.
#include <algorithm>

#include "kba/orv_document.h"
#include "kba/orv_selection.h"
#include "kba/vector/document/document_data.h"
#include "kba/vector/document/document_objects.h"
#include "kba/vector/engine/ui_manager.h"
#include "kba/vector/render/paint.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/region.h"
#include "platform/ui/cursor.h"
#include "platform/ui/keys.h"
#include "platform/ui/messages.h"
#include "platform/ui/scroll.h"
#include "platform/ui/user.h"

namespace {

// Routes a view's window messages to the tools, to painting, to scrolling or to the wheel handler,
// and carries out zoom commands. Scroll bars, wheel and callers' steps meet in the two-integer
// ScrollBy, which shifts the picture by whole pixels, gathers what needs redrawing in
// update_cache_ and moves the mapper's view. The first step of a scroll pauses the worker and
// ScrollEnd resumes it, so a run of steps has to be closed with ScrollEnd. Zoom puts the same
// pause and resume around the mapper's change, then announces the new geometry and redraws.
int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }

// A step in pixels as document units: the request, or a percentage of the extent; at least 1.
int32_t Step(CMapper* mapper, int32_t request, int extent, int percent) {
  // A zero request means that none was made. An extent of 800 pixels at 10 percent gives 800 * 10
  // / 100 = 80 pixels. The floor of 1 is applied after the conversion, since at a strong zoom a
  // few pixels can round to no document unit at all.
  const int pixels = request ? request : std::abs(extent) * percent / 100;
  return std::max(mapper->absVWtoDB(pixels), 1);
}

// Lengths go through the single conversions, which round half away from zero: a step up or
// left comes out as long as the same step down or right. (The point conversions add a half and
// cut, which makes -11 pixels -10.)
LONG ToDocument(CMapper* mapper, LONG pixels) { return mapper->absVWtoDB(static_cast<int>(pixels)); }
LONG ToPixels(CMapper* mapper, LONG units) { return mapper->absDBtoVW(static_cast<int>(units)); }

// The wheel notch and the lines one notch scrolls.
constexpr int kWheelNotch = 120;
constexpr int kWheelLines = 3;

}  // namespace

void CPaint::XOrvView::RefreshClientRect() {
  // When the query fails SetClient is not called, so the last known client area stays in force.
  RECT client{};
  if (GetClientRect(owner_->window_, &client)) SetClient(&client);
}

// ---- Messages ----

HRESULT CPaint::XOrvView::ToTools(MSG* message) { return ProcessViewMessage(this, tool_host_, nullptr, message); }

HRESULT CPaint::XOrvView::ProcessMessage(MSG* message) {
  if (!message) return E_INVALIDARG;
  // S_FALSE hands a message back as not taken. A message for another window is turned away here,
  // before it can resize or scroll this view.
  if (message->hwnd != owner_->window_) return S_FALSE;
  switch (message->message) {
    case WM_SIZE:
      // The mapper has to know the new client area before the tools see the message, or they would
      // work with the old size.
      RefreshClientRect();
      return ToTools(message);
    case WM_PAINT: return PaintMessage();
    case WM_SETCURSOR: {
      POINT cursor{};
      GetCursorPos(&cursor);
      // GetCursorPos answers in screen coordinates, while the mapper's client rectangle is
      // relative to the window.
      ScreenToClient(owner_->window_, &cursor);
      RECT client{};
      owner_->mapper_->GetClient(&client);
      if (!tool_host_ || !PtInRect(&client, cursor)) return S_FALSE;
      return ToTools(message);
    }
    case WM_INPUTLANGCHANGE:
      if (!tool_host_) return S_FALSE;
      document_->SendToolEvent(kViewEventInputLanguage, nullptr);
      return S_OK;
    case WM_KEYDOWN:
    case WM_KEYUP: return ToTools(message);
    case WM_SYSKEYDOWN:
    // Alt pressed alone is claimed here; with another key, as in Alt+F4, the message goes back to
    // the caller.
    case WM_SYSKEYUP: return message->wParam == VK_MENU ? S_OK : S_FALSE;
    case WM_HSCROLL: return ScrollMessage(*message, true);
    case WM_VSCROLL: return ScrollMessage(*message, false);
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL: return WheelMessage(*message);
    default: return tool_host_ ? ToTools(message) : S_FALSE;
  }
}

HRESULT CPaint::XOrvView::PaintMessage() {
  HWND window = owner_->window_;
  RECT update{};
  // Without an update area there is nothing to copy, and the window is still validated so that
  // WM_PAINT does not come again.
  if (!GetUpdateRect(window, &update, FALSE)) {
    ValidateRect(window, nullptr);
    return S_OK;
  }
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  // If the region can't be read, null goes on in its place: a redraw then covers the update
  // rectangle, and a plain flush is not limited to a region.
  if (GetUpdateRgn(window, region, FALSE) == ERROR) {
    DeleteObject(region);
    region = nullptr;
  }
  // Validating empties the window's update region, so both the rectangle and the region are read
  // before it. No BeginPaint is used here, so without this call the window would keep asking to be
  // painted.
  ValidateRect(window, nullptr);
  if (change_) {
    // The rectangle becomes document units, which Safe_DrawAll compares with the visible area,
    // while the region stays in pixels for clipping.
    owner_->mapper_->VWtoDB(&update);
    Safe_DrawAll(&update, region);
    change_ = 0;
  } else {
    Safe_Update(region, 0);
  }
  if (region) DeleteObject(region);
  return S_OK;
}

// The wheel goes to the tools first; untaken it scrolls three lines a notch, across with Shift
// or a sideways wheel.
HRESULT CPaint::XOrvView::WheelMessage(MSG& message) {
  // Whatever the tools return other than S_FALSE, an error included, counts as taken and stops the
  // scroll.
  if (tool_host_ && ToTools(&message) != S_FALSE) return S_OK;
  tagSCROLLDATA data{};
  GetScrollData(&data);
  const bool across = message.message == WM_MOUSEHWHEEL || (GET_KEYSTATE_WPARAM(message.wParam) & MK_SHIFT);
  const int notches = GET_WHEEL_DELTA_WPARAM(message.wParam);
  // A wheel turned away from the user moves the view up (or, sideways, to the right).
  const int sign = message.message == WM_MOUSEHWHEEL ? 1 : -1;
  // notches holds the raw wheel delta. One notch away from the user is 120, so -1 * 120 * 3 / 120
  // = -3 lines. Multiplying first keeps part notches alive: a delta of 40 still gives one line,
  // and 30 is cut to none.
  const int lines = sign * notches * kWheelLines / kWheelNotch;
  SIZE delta{across ? lines * data.x_line_step : 0, across ? 0 : lines * data.y_line_step};
  ScrollBy(&delta, 1);
  // A wheel message is a whole gesture, so it is closed at once; otherwise the worker would stay
  // paused.
  ScrollEnd();
  return S_OK;
}

// ---- Scrolling ----

HRESULT CPaint::XOrvView::GetScrollData(tagSCROLLDATA* data) {
  // The structure is read as well as written: its four request fields choose the steps.
  // WheelMessage passes a zeroed one and so gets the percentages, while scroll_ keeps its requests
  // from one call to the next.
  if (!data) return E_INVALIDARG;
  CMapper* mapper = owner_->mapper_;
  RECT sheet{}, client{}, view{};
  mapper->GetSheetRect(&sheet);
  mapper->GetClient(&client);
  mapper->GetView(&view);
  const int width = mapper->absVWtoDB(std::abs(Width(client)));
  const int height = mapper->absVWtoDB(std::abs(Height(client)));
  data->can_scroll_x = width < Width(sheet) ? 1 : 0;
  data->can_scroll_y = height < Height(sheet) ? 1 : 0;
  data->x_min = sheet.left;
  data->x_max = sheet.right;
  data->x_page_step = Step(mapper, data->horizontal_page_request, Width(client), 80);
  data->x_line_step = Step(mapper, data->horizontal_line_request, Width(client), 10);
  data->x_page = std::max(width, 1);
  data->y_min = sheet.top;
  data->y_max = sheet.bottom;
  data->y_page_step = Step(mapper, data->vertical_page_request, Height(client), 80);
  data->y_line_step = Step(mapper, data->vertical_line_request, Height(client), 10);
  data->y_page = std::max(height, 1);
  data->x_pos = view.left;
  data->y_pos = view.top;
  return S_OK;
}

HRESULT CPaint::XOrvView::EnableScroll(HWND horizontal, int32_t horizontal_kind, HWND vertical,
                                       int32_t vertical_kind) {
  horizontal_bar_ = horizontal;
  horizontal_kind_ = horizontal_kind;
  vertical_bar_ = vertical;
  vertical_kind_ = vertical_kind;
  // Fills the new bars at once, so that they don't wait for the next scroll or zoom to get their
  // range.
  UpdateScroller();
  return S_OK;
}

void CPaint::XOrvView::UpdateScroller() {
  if (!horizontal_bar_ && !vertical_bar_) return;
  GetScrollData(&scroll_);
  const auto set = [](HWND bar, int kind, int minimum, int maximum, int page, int position) {
    // Range, page and position are in document units, so a thumb position read back needs no
    // conversion. SIF_DISABLENOSCROLL greys a bar that has nothing to scroll instead of hiding it.
    SCROLLINFO info{sizeof info, SIF_ALL | SIF_DISABLENOSCROLL, minimum, maximum, static_cast<UINT>(page), position, 0};
    SetScrollInfo(bar, kind, &info, TRUE);
  };
  if (horizontal_bar_) {
    set(horizontal_bar_, horizontal_kind_, scroll_.x_min, scroll_.x_max, scroll_.x_page, scroll_.x_pos);
  }
  if (vertical_bar_) set(vertical_bar_, vertical_kind_, scroll_.y_min, scroll_.y_max, scroll_.y_page, scroll_.y_pos);
}

HRESULT CPaint::XOrvView::ScrollMessage(const MSG& message, bool horizontal) {
  HWND bar = horizontal ? horizontal_bar_ : vertical_bar_;
  const int kind = horizontal ? horizontal_kind_ : vertical_kind_;
  GetScrollData(&scroll_);
  if (!bar || !(horizontal ? scroll_.can_scroll_x : scroll_.can_scroll_y)) return S_OK;
  const int32_t current = horizontal ? scroll_.x_pos : scroll_.y_pos;
  const int32_t line = horizontal ? scroll_.x_line_step : scroll_.y_line_step;
  const int32_t page = horizontal ? scroll_.x_page_step : scroll_.y_page_step;
  const int32_t minimum = horizontal ? scroll_.x_min : scroll_.y_min;
  const int32_t maximum = horizontal ? scroll_.x_max : scroll_.y_max;
  // Starting from the current position makes an unknown request, or a failed thumb query, end
  // without a move.
  int32_t wanted = current;
  switch (LOWORD(message.wParam)) {
    case SB_LINEUP: wanted = current - line; break;
    case SB_LINEDOWN: wanted = current + line; break;
    case SB_PAGEUP: wanted = current - page; break;
    case SB_PAGEDOWN: wanted = current + page; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: {
      SCROLLINFO info{sizeof info, SIF_TRACKPOS, 0, 0, 0, 0, 0};
      // The message itself carries just 16 bits of the thumb position, too few for a long sheet in
      // document units, so the full value is asked from the bar.
      if (GetScrollInfo(bar, kind, &info)) wanted = info.nTrackPos;
      break;
    }
    case SB_TOP: wanted = minimum; break;
    // This asks for more than the view can travel, and the two-integer ScrollBy cuts it: on a
    // sheet from 0 to 1000 with a view from 0 to 400, the request of 1000 becomes a move of 600.
    case SB_BOTTOM: wanted = maximum; break;
    case SB_ENDSCROLL: ScrollEnd(); break;
    default: break;
  }
  wanted = std::clamp(wanted, minimum - 100000, maximum);
  if (wanted != current) {
    SIZE delta{horizontal ? wanted - current : 0, horizontal ? 0 : wanted - current};
    ScrollBy(&delta, 1);
    SetScrollPos(bar, kind, wanted, TRUE);
    (horizontal ? scroll_.x_pos : scroll_.y_pos) = wanted;
  }
  return S_OK;
}

// Moves the view but leaves the gesture open, so that a drag of many steps is redrawn in one pass
// when ScrollEnd is called.
HRESULT CPaint::XOrvView::ScrollBy(SIZE* delta, int32_t document_units) {
  if (!delta) return E_INVALIDARG;
  SIZE step = *delta;
  if (horizontal_bar_ || vertical_bar_) GetScrollData(&scroll_);
  // An axis is held still here when it has a bar and its sheet fits the client; an axis without a
  // bar is limited just by the sheet's edges below.
  if (horizontal_bar_ && !scroll_.can_scroll_x) step.cx = 0;
  if (vertical_bar_ && !scroll_.can_scroll_y) step.cy = 0;
  if (step.cx == 0 && step.cy == 0) return S_OK;
  if (!document_units) step = {ToDocument(owner_->mapper_, step.cx), ToDocument(owner_->mapper_, step.cy)};
  ScrollBy(static_cast<int>(step.cx), static_cast<int>(step.cy));
  // Bars and listeners are updated after the move, since both read the view's position from the
  // mapper.
  UpdateScroller();
  SendViewEvent(kViewEventGeometry);
  return S_OK;
}

void CPaint::XOrvView::ScrollBy(int dx, int dy) {
  CMapper* mapper = owner_->mapper_;
  RECT view{}, sheet{};
  mapper->GetView(&view);
  mapper->GetSheetRect(&sheet);
  // The right edge is tested before the left, so the left wins when the view is wider than the
  // sheet. With a view from 0 to 1200 on a sheet from 0 to 1000, the first test sets dx to -200
  // and the second brings it back to 0.
  if (view.right + dx > sheet.right) dx = sheet.right - view.right;
  if (view.left + dx < sheet.left) dx = sheet.left - view.left;
  if (view.bottom + dy > sheet.bottom) dy = sheet.bottom - view.bottom;
  if (view.top + dy < sheet.top) dy = sheet.top - view.top;
  if (dx == 0 && dy == 0) return;
  // Whole pixels that keep the view on the sheet.
  const auto whole = [mapper](LONG units, LONG low_room, LONG high_room) {
    LONG pixels = ToPixels(mapper, units);
    const LONG moved = ToDocument(mapper, pixels);
    // Rounding to a whole pixel can overshoot the edge, and one pixel is then taken back. At 4
    // units a pixel with 10 units of room, 10 units round to 3 pixels, which is 12 units; 2
    // pixels, or 8 units, stay inside.
    if (moved < low_room || moved > high_room) pixels += pixels < 0 ? 1 : -1;
    return pixels;
  };
  const POINT pixels{whole(dx, sheet.left - view.left, sheet.right - view.right),
                     whole(dy, sheet.top - view.top, sheet.bottom - view.bottom)};
  if (pixels.x == 0 && pixels.y == 0) return;
  // The worker is paused once per gesture, which ScrollEnd matches with one resume. While
  // scrolling_ is set, Safe_Update adds its regions to update_cache_ instead of queuing flushes.
  if (!scrolling_) {
    Command(kViewPause, nullptr);
    scrolling_ = 1;
    scroll_offset_ = {};
  }
  if (!update_cache_) update_cache_ = CreateRectRgn(0, 0, 0, 0);
  device_->ScrollDevice(-pixels.x, -pixels.y, update_cache_);
  // The picture moves against the view, and the shifts are summed: three steps of 30 pixels to the
  // right leave -90 here, which ScrollEnd applies to the buffer in one go.
  scroll_offset_.x -= pixels.x;
  scroll_offset_.y -= pixels.y;
  device_->ClearDevice(RGB(255, 255, 255), update_cache_);
  // The view moves by whole pixels, so that what was drawn lines up with what will be.
  mapper->MoveView(ToDocument(mapper, pixels.x), ToDocument(mapper, pixels.y));
}

HRESULT CPaint::XOrvView::ScrollEnd() {
  if (!scrolling_) return S_OK;
  // Cleared before anything is drawn, or Safe_Update would go on collecting regions in the cache
  // that is deleted below.
  scrolling_ = 0;
  device_->ScrollBuffer(scroll_offset_.x, scroll_offset_.y);
  // The worker's clip region is shifted by the same offset while the worker is still paused, so
  // that an interrupted pass goes on in the right place after the resume.
  Safe_ScrollEndNotify(scroll_offset_.x, scroll_offset_.y);
  Command(kViewResume, nullptr);
  if (update_cache_) {
    RECT box{};
    GetRgnBox(update_cache_, &box);
    ++box.right;
    ++box.bottom;
    POINT corners[2] = {{box.left, box.top}, {box.right, box.bottom}};
    if (default_mapper_) default_mapper_->TransformPoints(corners, corners, 2, nullptr, nullptr, kMapToDocument);
    RECT area{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
    // WT_DrawAll merges the region into one of its own, so this one can be deleted as soon as the
    // call returns.
    Safe_DrawAll(&area, update_cache_);
    DeleteObject(update_cache_);
    update_cache_ = nullptr;
  }
  return S_OK;
}

void CPaint::XOrvView::AddToUpdateCache(HRGN region) {
  if (!region) return;
  if (!update_cache_) update_cache_ = CreateRectRgn(0, 0, 0, 0);
  // The region is merged by copy and stays the caller's to delete.
  CombineRgn(update_cache_, update_cache_, region, RGN_OR);
}

// ---- Zoom ----

// The view section's first item tells the host that a zoom can be taken back.
void CPaint::XOrvView::Zoom_StoreZoomPrev() {
  int32_t section = -1;
  if (ui_manager_ && ui_manager_->FindGroup(&GUID_UIView, &section) == S_OK) {
    ui_manager_->SetStateBits(static_cast<uint32_t>(section), 0, kUIStateEnabled, 0);
  }
  // Stored whether or not a UI manager was found, so that going back does not depend on one.
  GetZoomState(&previous_zoom_);
}

HRESULT CPaint::XOrvView::Zoom(uint32_t type, tagORVZOOMDATA* data) {
  // Type 8 is the way back itself. Storing the current zoom first would overwrite the very state
  // it has to restore.
  if (type != 8) Zoom_StoreZoomPrev();
  Command(kViewPause, nullptr);
  const HRESULT result = ApplyZoom(type, data);
  // Resumed before the result is looked at, so that a refused zoom leaves the pause count balanced
  // too.
  Command(kViewResume, nullptr);
  if (result == S_OK) {
    SendViewEvent(kViewEventGeometry);
    UpdateScroller();
    RedrawVisible();
  }
  return result;
}

HRESULT CPaint::XOrvView::ZoomToObjects(bool without_margin) {
  CMapper* mapper = owner_->mapper_;
  RECT bounds{}, drawn{}, exact{};
  IOrvDocument* document = nullptr;
  IOrvStyleManager* manager = nullptr;
  if (identity_ && SUCCEEDED(identity_->QueryInterface(IID_IOrvDocument, reinterpret_cast<void**>(&document)))) {
    document->GetStyleManager(&manager);
    document->Release();
  }
  const int found =
      page_node_ ? KvdObjectsBounds(document_, manager, page_node_, 0x24, &bounds, &drawn, &exact) : 0;
  if (manager) manager->Release();
  // The corners may come in either order, and the comparisons below need left before right and top
  // before bottom.
  const RECT box{std::min(drawn.left, drawn.right), std::min(drawn.top, drawn.bottom),
                 std::max(drawn.left, drawn.right), std::max(drawn.top, drawn.bottom)};
  // A page with no objects found, or with bounds that start beyond -1000000, is shown whole
  // instead.
  if (!found || box.left < -1000000 || box.top < -1000000) {
    mapper->ZoomPage();
    return S_OK;
  }
  if (without_margin) {
    RECT view{};
    mapper->GetView(&view);
    // All four edges within 100 units count as already shown: a left edge off by 80 passes, one
    // off by 120 zooms. S_FALSE then makes Zoom skip the event and the redraw.
    if (std::abs(box.left - view.left) <= 100 && std::abs(box.right - view.right) <= 100 &&
        std::abs(box.top - view.top) <= 100 && std::abs(box.bottom - view.bottom) <= 100) {
      return S_FALSE;
    }
  }
  mapper->ZoomRect(&box, without_margin ? 0 : 1);
  return S_OK;
}

HRESULT CPaint::XOrvView::ZoomToSelection() {
  IOrvDocument* document = nullptr;
  if (!tool_host_ || !identity_ ||
      FAILED(identity_->QueryInterface(IID_IOrvDocument, reinterpret_cast<void**>(&document)))) {
    return S_FALSE;
  }
  IOrvSelection* selection = nullptr;
  const tagSELECTIONINFO* info = nullptr;
  HRESULT result = S_FALSE;
  if (SUCCEEDED(document->GetSelection(&selection)) && selection) {
    // The selection's bounds mean something just on its own page, so one on a page other than the
    // shown page leaves the zoom alone.
    if (selection->GetInfo(&info) == S_OK && info && page_node_ && info->page_node == page_node_) {
      owner_->mapper_->ZoomRect(&info->bounds, 1);
      result = S_OK;
    }
    selection->Release();
  }
  document->Release();
  return result;
}

HRESULT CPaint::XOrvView::ApplyZoom(uint32_t type, tagORVZOOMDATA* data) {
  CMapper* mapper = owner_->mapper_;
  // The type alone decides what data points at: a point for 9 to 11, 14 and 15, a rectangle for 12
  // and 13, a zoom state for 16. A caller must pair them correctly.
  const auto* point = reinterpret_cast<const POINT*>(data);
  const auto* rect = reinterpret_cast<const RECT*>(data);
  const auto near = [mapper](float low, float high) {
    const float f = mapper->GetPageZoomFactor();
    return f > low && f < high;
  };
  switch (type) {
    case 0: mapper->ZoomSheet(); return S_OK;
    case 1: mapper->ZoomPage(); return S_OK;
    case 2: {
      mapper->ZoomPage();
      // Fit-to-page ends: the same zoom rectangle, restored without the mode.
      tagORVZOOMSTATE state{};
      mapper->StoreZoom(state);
      state.flags &= ~kZoomStateFit;
      mapper->RestoreZoom(state);
      return S_OK;
    }
    case 3:
    case 4: return ZoomToObjects(type == 4);
    case 5: return ZoomToSelection();
    case 6: mapper->ZoomPlus(); return S_OK;
    case 7: mapper->ZoomMinus(); return S_OK;
    case 8: {
      if (!Zoom_IsValidZoomPrev()) return S_FALSE;
      tagORVZOOMSTATE current{};
      GetZoomState(&current);
      mapper->RestoreZoom(previous_zoom_);
      // The two states change places, so repeating type 8 goes back and forth: from B it returns
      // to A and keeps B for the next time.
      previous_zoom_ = current;
      return S_OK;
    }
    case 9: mapper->ZoomPlus(point); return S_OK;
    case 10:
      mapper->ZoomPlus(point);
      mapper->ZoomPlus(point);
      return S_OK;
    case 11: mapper->ZoomMinusAt(point); return S_OK;
    case 12: mapper->ZoomRect(rect, 1); return S_OK;
    case 13: mapper->ZoomRect(rect, 0); return S_OK;
    case 14:
      // The factor is a float, so it is matched within a range. At 1.0 or 4.0 this zooms in one
      // step; at 2.5, say, it returns to the whole page.
      if (near(0.9f, 1.1f) || near(3.9f, 4.1f)) {
        mapper->ZoomPlus(point);
      } else {
        mapper->ZoomPage();
      }
      return S_OK;
    case 15:
      if (near(0.9f, 1.1f) || near(1.9f, 2.1f)) {
        mapper->ZoomPlus(point);
        mapper->ZoomPlus(point);
      } else {
        mapper->ZoomPage();
      }
      return S_OK;
    case 16:
      // Null data leaves the zoom as it is but still returns S_OK, so Zoom redraws.
      if (data) mapper->RestoreZoom(*reinterpret_cast<const tagORVZOOMSTATE*>(data));
      return S_OK;
    default: return E_NOTIMPL;
  }
}
