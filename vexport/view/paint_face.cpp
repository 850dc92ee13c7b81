// SPDX-License-Identifier: GPL-3.0-or-later
// The face a host drives a view through.
#include <algorithm>
#include <cstdlib>

#include "platform/ui/scroll.h"
#include "vexport/model/document.h"
#include "vexport/model/node_helpers.h"
#include "vexport/view/paint.h"

namespace vexport::view {

namespace {

// Turns the host's calls into work on the owning view: arguments are checked, coordinates
// converted, and the view, its painter or its device does the rest. The view's own mapper converts
// between window pixels and document units, and the mapper a caller passes converts between
// document and user units, so document units are where the two meet. The face itself keeps the
// margins, the scroll bars, the draw-state filter, the listener and a scroll record that is
// refilled before it is used. Scroll messages end in the view's ScrollBy, and a ScrollEnd has to
// follow to close the gesture.
constexpr uint32_t kOptionBits[] = {kStateSelectionFrame, kStatePaperFrame, kStateRegistration,
                                    kStateCrop,           kStatePageText,   kStateDate,
                                    kStateGridOverPicture, kStateFirstGuides, kStateColourBar};

// Lets the nine switches be walked as an array from the first field. Entry i of kOptionBits
// belongs to field i, so the table and the struct must change together: index 1 is paper_frame and
// kStatePaperFrame.
int32_t* OptionFields(tagVIEWDRAWOPTIONS* o) { return &o->selection_frame; }

// The fifth value marks the bounds as valid; an area without it would count as empty.
tagBOUNDRECT Bound(const RECT& r) {
  tagBOUNDRECT b{r.left, r.top, r.right, r.bottom, 1};
  b.Normalize();
  return b;
}

}  // namespace

CPaint::XOrvaneView::XOrvaneView(CPaint* owner) : owner_(owner) {}

// The painter may already be gone when the view is torn down, hence the test. When it is there, it
// drops its pointer before the reference is given up, so it cannot call a released listener.
CPaint::XOrvaneView::~XOrvaneView() {
  if (listener_ != nullptr) {
    if (owner_->painter_ != nullptr) owner_->painter_->SetListener(nullptr);
    listener_->Release();
  }
}

HRESULT CPaint::XOrvaneView::QueryInterface(REFIID iid, void** out) {
  if (out == nullptr) return E_INVALIDARG;
  // Both view identifiers get the same pointer, since the one face serves them both. The reference
  // is counted on the owning view, so holding the face keeps the view alive.
  if (iid == IID_IUnknown || iid == IID_IOrvaneView || iid == IID_IOrvaneView2) {
    *out = static_cast<IOrvaneView2*>(this);
    AddRef();
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

HRESULT CPaint::XOrvaneView::SetCurrentPage(int32_t index) {
  CKWDoc* document = owner_->document_;
  // A negative index is refused before the cast, which would turn -1 into 4294967295.
  CNode* page = index >= 0 ? document->GetPage(static_cast<uint32_t>(index)) : nullptr;
  if (page == nullptr) return E_INVALIDARG;
  owner_->SetPage(page);
  return S_OK;
}

HRESULT CPaint::XOrvaneView::SetClient(RECT* client) {
  if (client == nullptr) return E_INVALIDARG;
  // On failure the mapper already has the new client rectangle; only the buffer kept its old size,
  // and the bars are left as they were.
  if (owner_->SetClient(client) != 0) return E_FAIL;
  owner_->UpdateScrollBars();
  return S_OK;
}

HRESULT CPaint::XOrvaneView::ScrollBy(SIZE* delta, int32_t document_units) {
  if (delta == nullptr) return E_INVALIDARG;
  owner_->FillScrollData(&scroll_);
  // An axis that has a bar ignores the step while the whole sheet fits on it. An axis without a
  // bar passes the step on, and the view limits it.
  int32_t dx = h_bar_window_ != nullptr && !scroll_.h_needed ? 0 : delta->cx;
  int32_t dy = v_bar_window_ != nullptr && !scroll_.v_needed ? 0 : delta->cy;
  if (dx == 0 && dy == 0) return S_OK;
  if (!document_units) {
    const CScrMapper* m = owner_->mapper_;
    // The converters take magnitudes, so the sign is taken off and put back: -30 pixels becomes
    // minus the length of 30 pixels.
    dx = dx >= 0 ? m->absVWtoDBx(dx) : -m->absVWtoDBx(-dx);
    dy = dy >= 0 ? m->absVWtoDBy(dy) : -m->absVWtoDBy(-dy);
  }
  owner_->ScrollBy(dx, dy);
  owner_->UpdateScrollBars();
  return S_OK;
}

HRESULT CPaint::XOrvaneView::ScrollEnd() {
  owner_->ScrollEnd();
  return S_OK;
}

HRESULT CPaint::XOrvaneView::GetScrollData(tagSCROLLDATA* data) {
  if (data == nullptr) return E_INVALIDARG;
  // The four request fields are read from the caller's record, so the host must set them before
  // the call, with 0 for the default steps.
  owner_->FillScrollData(data);
  return S_OK;
}

HRESULT CPaint::XOrvaneView::Zoom(int32_t command, const tagORVZOOMDATA* data) {
  // The commands above 10 are reached through ZoomCommand only.
  if (command > 10) return E_NOTIMPL;
  tagORVZOOMDATA copy{};
  if (data != nullptr) copy = *data;
  // A null record stays null rather than becoming a zeroed copy, so that the view can still refuse
  // the commands that need data.
  return owner_->ZoomCommand(command, data != nullptr ? &copy : nullptr);
}

HRESULT CPaint::XOrvaneView::Update(const RECT* pixels, HRGN region) {
  RECT r;
  if (pixels != nullptr) r = *pixels;
  else owner_->mapper_->GetClient(&r);
  // The view works on a region made here and deleted below, so the caller's region stays the
  // caller's. Without one, the pixel rectangle serves as the region, and without that the whole
  // client area.
  HRGN own = CreateRectRgn(0, 0, 0, 0);
  if (region != nullptr) CombineRgn(own, region, nullptr, RGN_COPY);
  else SetRectRgn(own, r.left, r.top, r.right, r.bottom);
  const tagBOUNDRECT area = Bound(owner_->mapper_->VWtoDB(&r));
  const int32_t answer = owner_->Update(&area, own, 0, nullptr, 0, 0);
  DeleteObject(own);
  return answer;
}

HRESULT CPaint::XOrvaneView::DrawDocument(const RECT* pixels, HRGN region) {
  // With this flag set the update renders the picture again; without it the buffer would merely be
  // copied to the window.
  owner_->redraw_all_ = 1;
  return Update(pixels, region);
}

HRESULT CPaint::XOrvaneView::SetDrawOptions(const tagVIEWDRAWOPTIONS* options) {
  if (options == nullptr) return E_INVALIDARG;
  tagVIEWDRAWOPTIONS copy = *options;
  // Starts from the current state so that bits without a switch survive, such as the grid on paper
  // and the second guides. With all nine switches off, 0x5011 becomes 0x1001.
  uint32_t state = owner_->draw_state_;
  for (size_t i = 0; i < std::size(kOptionBits); ++i)
    state = OptionFields(&copy)[i] ? state | kOptionBits[i] : state & ~kOptionBits[i];
  owner_->SetDrawState(state);
  return S_OK;
}

HRESULT CPaint::XOrvaneView::GetDrawOptions(tagVIEWDRAWOPTIONS* options) {
  if (options == nullptr) return E_INVALIDARG;
  // Each field receives the bit itself, not 1: a shown selection frame reads as 0x4000. Test the
  // fields for non-zero; they can be handed back to SetDrawOptions unchanged.
  for (size_t i = 0; i < std::size(kOptionBits); ++i)
    OptionFields(options)[i] = static_cast<int32_t>(owner_->draw_state_ & kOptionBits[i]);
  return S_OK;
}

HRESULT CPaint::XOrvaneView::SetDocumentAccess(int32_t kind, int32_t reserved) {
  if (reserved != 0 || (kind != 1 && kind != 2)) return E_INVALIDARG;
  // Kind 1 stops the painter before the document is changed and kind 2 lets it go on afterwards,
  // so a host calls them as a pair around its change.
  if (kind == 1) owner_->painter_->Stop(1);
  else owner_->ResumeAfterChange();
  return S_OK;
}

HRESULT CPaint::XOrvaneView::GetCurrentPage(int32_t* index) {
  if (index == nullptr) return E_INVALIDARG;
  *index = owner_->document_->GetPageIndex(owner_->current_page_);
  return S_OK;
}

HRESULT CPaint::XOrvaneView::SetDrawState(uint32_t flags) {
  // Bits outside the filter keep their present value. With filter 0x30, state 0x5011 and flags
  // 0x20, the result is 0x20 | 0x5001 = 0x5021.
  if (filter_ != 0xFFFFFFFFu) flags = (flags & filter_) | (owner_->draw_state_ & ~filter_);
  owner_->SetDrawState(flags);
  return S_OK;
}

HRESULT CPaint::XOrvaneView::GetDrawState(uint32_t* flags) {
  if (flags == nullptr) return E_INVALIDARG;
  *flags = owner_->draw_state_;
  return S_OK;
}

HRESULT CPaint::XOrvaneView::SetDrawStateBitsCtrlFilter(uint32_t mask) {
  // The filter acts on later SetDrawState calls only; the current state does not change, and
  // SetDrawOptions does not consult it.
  filter_ = mask;
  return S_OK;
}

HRESULT CPaint::XOrvaneView::GetDrawStateBitsCtrlFilter(uint32_t* mask) {
  if (mask == nullptr) return E_INVALIDARG;
  *mask = filter_;
  return S_OK;
}

// Expects five consecutive values and writes them straight into the device's own record. Nothing
// is redrawn here.
HRESULT CPaint::XOrvaneView::SetDeviceType(const int32_t* type) {
  if (type == nullptr) return E_INVALIDARG;
  *owner_->device_->GetDeviceType() = DeviceType{type[0], type[1], type[2], type[3], type[4]};
  return S_OK;
}

HRESULT CPaint::XOrvaneView::GetDeviceType(int32_t* type) {
  if (type == nullptr) return E_INVALIDARG;
  const DeviceType& t = *owner_->device_->GetDeviceType();
  // The caller's array needs room for all five values, which come in this order.
  const int32_t values[] = {t.kind, t.plate, t.clip_mode, t.passed_on, t.output_mode};
  std::copy(std::begin(values), std::end(values), type);
  return S_OK;
}

HRESULT CPaint::XOrvaneView::UpdateArea(const CScrMapper* mapper, const tagFCRECT* area, HRGN region,
                                        int32_t visible_only, const void* start) {
  if (area != nullptr && mapper == nullptr) return E_INVALIDARG;
  CScrMapper* own = owner_->mapper_;
  tagBOUNDRECT doc{};
  if (area != nullptr) {
    doc = Bound(mapper->UStoDB(area));
    doc.right += own->absVWtoDBx(1);
    doc.bottom += own->absVWtoDBx(1);
  }
  const tagBOUNDRECT* area_or_none = area != nullptr ? &doc : nullptr;
  // Without a start record the painter gets the area and region directly. With one, the request
  // goes through the view's Update, which needs a region of its own and takes the node to start
  // from.
  if (start == nullptr) {
    owner_->painter_->RedrawAll(area_or_none, region, visible_only, 1);
    return S_OK;
  }
  // A render-from value, then two fields later the node to start from.
  const auto* fields = static_cast<const intptr_t*>(start);
  HRGN own_region = CreateRectRgn(0, 0, 0, 0);
  if (region != nullptr) {
    CombineRgn(own_region, region, nullptr, RGN_COPY);
  } else {
    RECT pixels;
    if (area != nullptr) {
      const RECT r{doc.left, doc.top, doc.right, doc.bottom};
      pixels = own->DocToScreenRect(&r);
    } else {
      own->GetClient(&pixels);
    }
    SetRectRgn(own_region, pixels.left, pixels.top, pixels.right, pixels.bottom);
  }
  // Forces a render, as a plain buffer copy would ignore the start values. The fields are
  // pointer-sized, so index 2 lies 8 bytes in on a 32-bit build and 16 on a 64-bit one.
  owner_->redraw_all_ = 1;
  const int32_t answer = owner_->Update(area_or_none, own_region, static_cast<int32_t>(fields[0]),
                                        reinterpret_cast<CNode*>(fields[2]), 0, visible_only);
  DeleteObject(own_region);
  return answer;
}

HRESULT CPaint::XOrvaneView::InvalidateArea(const CScrMapper* mapper, const tagFCRECT* area, int32_t update,
                                            int32_t erase, int32_t redraw_all) {
  if (area != nullptr && mapper == nullptr) return E_INVALIDARG;
  if (redraw_all) owner_->redraw_all_ = 1;
  RECT pixels;
  const RECT* which = nullptr;
  if (area != nullptr) {
    // The caller's mapper knows the user units and the view's mapper knows zoom and scroll
    // position, so the area passes through both. With no area, the null rectangle stands for the
    // whole window.
    const RECT doc = mapper->UStoDB(area);
    pixels = owner_->mapper_->DocToScreenRect(&doc);
    which = &pixels;
  }
  owner_->InvalidateWindow(which, erase ? TRUE : FALSE);
  if (update) owner_->RepaintNow();
  return S_OK;
}

HRESULT CPaint::XOrvaneView::UpdateSelection(int32_t selection, int32_t update, int32_t erase, int32_t redraw_all) {
  if (!selection) return InvalidateArea(nullptr, nullptr, update, erase, redraw_all);
  CKWDoc* document = owner_->document_;
  const int32_t current = document->GetPageIndex(owner_->current_page_);
  const tagSELECTION& chosen = document->Selection();
  // The selection is invalidated only if it lies on the page shown and has valid bounds; otherwise
  // the window is left alone.
  if (chosen.count != 0 && document->GetSelectionPage() == owner_->current_page_ && chosen.bounds.valid) {
    const RECT doc{chosen.bounds.left, chosen.bounds.top, chosen.bounds.right, chosen.bounds.bottom};
    RECT pixels = owner_->mapper_->DocToScreenRect(&doc);
    if (redraw_all) owner_->redraw_all_ = 1;
    owner_->InvalidateWindow(&pixels, erase ? TRUE : FALSE);
    if (update) owner_->RepaintNow();
  }
  return current;
}

HRESULT CPaint::XOrvaneView::ZoomCommand(int32_t command, const tagORVZOOMDATA* data) {
  return owner_->ZoomCommand(command, data);
}

HRESULT CPaint::XOrvaneView::SetDrawListener(IDrawListener* listener, int32_t* out) {
  if (listener == nullptr) return E_INVALIDARG;
  // One listener at a time: a second is refused until RemoveDrawListener has dropped the first.
  if (listener_ != nullptr) return E_FAIL;
  if (out != nullptr) *out = 0;
  listener->AddRef();
  listener_ = listener;
  owner_->painter_->SetListener(listener);
  return S_OK;
}

HRESULT CPaint::XOrvaneView::RemoveDrawListener(int32_t kind) {
  if (kind != 0) return E_INVALIDARG;
  if (listener_ == nullptr) return E_FAIL;
  // The painter lets go first, because Release may destroy the listener.
  owner_->painter_->SetListener(nullptr);
  listener_->Release();
  listener_ = nullptr;
  return S_OK;
}

HRESULT CPaint::XOrvaneView::MapPoint(POINT* pixels, tagFCPOINT* user, const CScrMapper* mapper, int32_t to_user) {
  if (pixels == nullptr || user == nullptr || mapper == nullptr) return E_INVALIDARG;
  const CScrMapper* own = owner_->mapper_;
  if (to_user) {
    // Pixels go through the view's mapper to document units, then through the caller's mapper to
    // user units; the other branch runs the same path backwards.
    const POINT doc = own->VWtoDB(pixels);
    *user = {mapper->DBtoUSx(doc.x), mapper->DBtoUSy(doc.y)};
  } else {
    const POINT doc{mapper->UStoDBx(user->x), mapper->UStoDBy(user->y)};
    *pixels = own->DocToScreen(&doc);
  }
  return S_OK;
}

HRESULT CPaint::XOrvaneView::MapRect(RECT* pixels, tagFCRECT* user, const CScrMapper* mapper, int32_t to_user) {
  if (pixels == nullptr || user == nullptr || mapper == nullptr) return E_INVALIDARG;
  const CScrMapper* own = owner_->mapper_;
  if (to_user) {
    // The user rectangle is filled with both x edges first and then both y edges, unlike RECT, so
    // its values cannot be copied field by field in order.
    const RECT doc = own->VWtoDB(pixels);
    *user = {mapper->DBtoUSx(doc.left), mapper->DBtoUSx(doc.right), mapper->DBtoUSy(doc.top),
             mapper->DBtoUSy(doc.bottom)};
  } else {
    const RECT doc = mapper->UStoDB(user);
    *pixels = own->DocToScreenRect(&doc);
  }
  return S_OK;
}

// Uses the length converters, which apply the scale but no origin, so scrolling does not alter the
// result.
HRESULT CPaint::XOrvaneView::MapSize(SIZE* pixels, tagFCSIZE* user, const CScrMapper* mapper, int32_t to_user) {
  if (pixels == nullptr || user == nullptr || mapper == nullptr) return E_INVALIDARG;
  const CScrMapper* own = owner_->mapper_;
  if (to_user) {
    *user = {mapper->absDBtoUSx(own->absVWtoDBx(pixels->cx)), mapper->absDBtoUSy(own->absVWtoDBy(pixels->cy))};
  } else {
    *pixels = {own->absDBtoVWx(mapper->absUStoDBx(user->cx)), own->absDBtoVWy(mapper->absUStoDBy(user->cy))};
  }
  return S_OK;
}

RECT CPaint::XOrvaneView::ClientLessMargins() const {
  RECT client{0, 0, 0, 0};
  GetClientRect(owner_->window_, &client);
  // Margins wider than the window can cross the edges: 100 pixels with margins of 60 and 60 give
  // left 60 and right 40. The view's SetClient then moves right to 70.
  return {client.left + margins_.left, client.top + margins_.top, client.right - margins_.right,
          client.bottom - margins_.bottom};
}

HRESULT CPaint::XOrvaneView::SetMargins(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t apply) {
  margins_ = {left, top, right, bottom};
  // Without apply the margins are just stored and take effect at the next WM_SIZE.
  if (!apply) return S_OK;
  RECT client = ClientLessMargins();
  return SetClient(&client);
}

HRESULT CPaint::XOrvaneView::EnableScroll(HWND horizontal, int32_t horizontal_bar, HWND vertical,
                                          int32_t vertical_bar) {
  // A null window means that the axis has no bar; scroll messages for it are then not handled.
  h_bar_window_ = horizontal;
  h_bar_ = horizontal_bar;
  v_bar_window_ = vertical;
  v_bar_ = vertical_bar;
  owner_->UpdateScrollBars();
  return S_OK;
}

HRESULT CPaint::XOrvaneView::ProcessMessage(MSG* message) { return owner_->ProcessMessage(message); }

namespace {

// The new position for a scroll code, or the current one.
int32_t ScrollTarget(int32_t code, int32_t position, int32_t line, int32_t page, int32_t min, int32_t max,
                     HWND bar, int32_t bar_id) {
  switch (code) {
    case SB_LINELEFT: return position - line;
    case SB_LINERIGHT: return position + line;
    case SB_PAGELEFT: return position - page;
    case SB_PAGERIGHT: return position + page;
    case SB_LEFT: return min;
    case SB_RIGHT: return max;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: {
      SCROLLINFO info{};
      info.cbSize = sizeof info;
      // The message carries only 16 bits of thumb position, while the range is in document units
      // and may be larger, so the full value is read from the bar.
      info.fMask = SIF_TRACKPOS;
      GetScrollInfo(bar, bar_id, &info);
      return info.nTrackPos;
    }
    default: return position;
  }
}

}  // namespace

HRESULT CPaint::ProcessMessage(MSG* message) {
  if (message == nullptr || message->hwnd != window_) return S_FALSE;
  if (message->message == WM_SIZE) {
    // The size is read from the window rather than from the message, so that the margins can be
    // taken off.
    RECT client = face_->ClientLessMargins();
    face_->SetClient(&client);
    return S_OK;
  }
  const bool horizontal = message->message == WM_HSCROLL;
  if (!horizontal && message->message != WM_VSCROLL) return S_FALSE;
  HWND bar = horizontal ? face_->HorizontalBar() : face_->VerticalBar();
  if (bar == nullptr) return S_FALSE;
  tagSCROLLDATA& d = face_->ScrollData();
  // Zoom, size or position may have changed since the last message, so the record is refreshed
  // before its steps and limits are used.
  FillScrollData(&d);
  if (!(horizontal ? d.h_needed : d.v_needed)) return S_FALSE;
  const int32_t code = static_cast<int32_t>(LOWORD(message->wParam));
  // The end of the gesture is when the uncovered strips are rendered and the painter resumes.
  if (code == SB_ENDSCROLL) {
    ScrollEnd();
    return S_FALSE;
  }
  const int32_t bar_id = horizontal ? face_->HorizontalBarId() : face_->VerticalBarId();
  const int32_t position = horizontal ? d.h_pos : d.v_pos;
  const int32_t min = horizontal ? d.h_min : d.v_min;
  const int32_t max = horizontal ? d.h_max : d.v_max;
  int32_t target = ScrollTarget(code, position, horizontal ? d.h_line : d.v_line, horizontal ? d.h_page : d.v_page,
                                min, max, bar, bar_id);
  target = std::clamp(target, min - 100000, max);
  if (target != position) {
    // ScrollBy takes a step, not a position, so the difference is passed; it limits that step to
    // the sheet.
    if (horizontal) ScrollBy(target - position, 0);
    else ScrollBy(0, target - position);
    SetScrollPos(bar, bar_id, target, TRUE);
    (horizontal ? d.h_pos : d.v_pos) = target;
  }
  return S_FALSE;
}

}  // namespace vexport::view
