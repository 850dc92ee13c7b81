// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/afx/afxgdi.h"

#include <cstdlib>
#include <cwchar>
#include <memory>
#include <unordered_map>
#include <utility>

#include "platform/gdi/blit.h"
#include "platform/ui/afx/src/afx_temp_maps.h"

namespace {

// Gives the handle back before deleting the wrapper, so thread-end clean-up never deletes
// an object it does not own.
struct DetachingDelete {
  template <typename Wrapper>
  void operator()(Wrapper* wrapper) const {
    // The destructors of CGdiObject and CDC delete the handle they still hold, and do nothing once
    // it is null.
    wrapper->Detach();
    std::default_delete<Wrapper>()(wrapper);
  }
};

// The wrapper type is part of the map's type, so one handle can have a CGdiObject wrapper and a
// CPen wrapper at the same time, in separate maps.
template <typename Wrapper, typename Handle>
using WrapperMap = std::unordered_map<Handle, std::unique_ptr<Wrapper, DetachingDelete>>;

// The calling thread's temporary wrappers of one type.
template <typename Wrapper, typename Handle>
WrapperMap<Wrapper, Handle>& TemporaryWrappers() {
  // Each thread has its own map, so no lock is needed, and a wrapper found here must not be kept
  // beyond the life of its thread.
  thread_local WrapperMap<Wrapper, Handle> wrappers;
  return wrappers;
}

// Asking again for the same handle on the same thread gives the same wrapper until the map is
// cleared. The map owns the wrapper, so callers must not delete it.
template <typename Wrapper, typename Handle>
Wrapper* TemporaryWrapper(Handle handle) {
  if (handle == nullptr) return nullptr;
  // Indexing adds an empty entry for a handle not seen before, which the next test then fills.
  auto& wrapper = TemporaryWrappers<Wrapper, Handle>()[handle];
  if (!wrapper) {
    // The pointer is released and handed over because the map's deleter differs from the one
    // make_unique uses.
    wrapper.reset(std::make_unique<Wrapper>().release());
    wrapper->Attach(handle);
  }
  return wrapper.get();
}

// A wrapper takes a handle only when it is one and the wrapper holds none yet.
template <typename Handle>
BOOL AttachHandle(Handle& held, Handle handle) {
  // Refusing a second handle keeps the first from being lost without being deleted. After FALSE
  // the new handle is still the caller's.
  if (handle == nullptr || held != nullptr) return FALSE;
  held = handle;
  return TRUE;
}

// Gives a window DC back to the window it came from.
void ReleaseWindowDC(CDC& dc, HWND window) {
  // Detaching first leaves the base destructor nothing to delete: a DC obtained from a window has
  // to be released, not deleted.
  if (HDC handle = dc.Detach(); handle != nullptr) ::ReleaseDC(window, handle);
}

HGDIOBJ HandleOf(const CGdiObject* object) { return object == nullptr ? nullptr : object->m_hObject; }

// 1/720 inch units (tenths of a point) to pixels at the DC's vertical resolution, rounded.
LONG PointsToPixels(int tenths_of_point, HDC dc) {
  // With no DC given, a temporary memory DC compatible with the screen supplies the resolution.
  HDC measure = dc != nullptr ? dc : ::CreateCompatibleDC(nullptr);
  const int dpi = ::GetDeviceCaps(measure, LOGPIXELSY);
  // Only the DC made here is deleted, never the caller's.
  if (measure != dc) ::DeleteDC(measure);
  // Adding 360, half the divisor, rounds to the nearest pixel: 80 at 96 dpi is (7680 + 360) / 720
  // = 11, where plain division gives 10. The wide type keeps the product from overflowing.
  return static_cast<LONG>((static_cast<long long>(tenths_of_point) * dpi + 360) / 720);
}

}  // namespace

IMPLEMENT_DYNCREATE(CGdiObject, CObject)
IMPLEMENT_DYNAMIC(CPen, CGdiObject)
IMPLEMENT_DYNAMIC(CBrush, CGdiObject)
IMPLEMENT_DYNAMIC(CFont, CGdiObject)
IMPLEMENT_DYNAMIC(CBitmap, CGdiObject)
IMPLEMENT_DYNAMIC(CRgn, CGdiObject)
IMPLEMENT_DYNCREATE(CDC, CObject)
IMPLEMENT_DYNAMIC(CPaintDC, CDC)
IMPLEMENT_DYNAMIC(CClientDC, CDC)
IMPLEMENT_DYNAMIC(CWindowDC, CDC)

CGdiObject::~CGdiObject() { DeleteObject(); }

// The wrapper is temporary and does not own the object; a null handle gives a null pointer.
CGdiObject* CGdiObject::FromHandle(HGDIOBJ object) { return TemporaryWrapper<CGdiObject>(object); }

namespace {

// Runs `action` on the map of each drawing-object wrapper type.
template <typename Action>
void ForEachObjectMap(Action action) {
  // A new drawing-object wrapper type needs a line here, or its temporary wrappers are neither
  // cleared by DeleteTempMap nor counted.
  action(TemporaryWrappers<CGdiObject, HGDIOBJ>());
  action(TemporaryWrappers<CPen, HGDIOBJ>());
  action(TemporaryWrappers<CBrush, HGDIOBJ>());
  action(TemporaryWrappers<CFont, HGDIOBJ>());
  action(TemporaryWrappers<CBitmap, HGDIOBJ>());
  action(TemporaryWrappers<CRgn, HGDIOBJ>());
}

}  // namespace

// Pointers that FromHandle gave out on this thread are invalid afterwards, while the drawing
// objects themselves live on. CDC wrappers have their own DeleteTempMap.
void CGdiObject::DeleteTempMap() {
  ForEachObjectMap([](auto& wrappers) { wrappers.clear(); });
}

size_t kp::afx::TemporaryGdiWrapperCount() {
  // DC wrappers are keyed by HDC and are not among the maps ForEachObjectMap visits, so they are
  // added separately. The total is for the calling thread.
  size_t count = TemporaryWrappers<CDC, HDC>().size();
  ForEachObjectMap([&count](const auto& wrappers) { count += wrappers.size(); });
  return count;
}

// On success the wrapper owns the object, and its destructor deletes it unless Detach is called
// first.
BOOL CGdiObject::Attach(HGDIOBJ object) { return AttachHandle(m_hObject, object); }

HGDIOBJ CGdiObject::Detach() { return std::exchange(m_hObject, nullptr); }

BOOL CGdiObject::DeleteObject() {
  if (m_hObject == nullptr) return FALSE;
  // The member is emptied before the system call, so the wrapper can be reused and a second call
  // returns FALSE instead of deleting the handle twice.
  return ::DeleteObject(Detach());
}

int CGdiObject::GetObject(int size, void* out) const { return ::GetObjectW(m_hObject, size, out); }

UINT CGdiObject::GetObjectType() const { return ::GetObjectType(m_hObject); }

// The cast decides which map is used: the handle type is a template argument, and ForEachObjectMap
// clears the maps keyed by HGDIOBJ. The other FromHandle functions for drawing objects cast for
// the same reason.
CPen* CPen::FromHandle(HPEN pen) { return TemporaryWrapper<CPen>(static_cast<HGDIOBJ>(pen)); }
// The wrapper has to be empty when this or another Create function is called, since Attach refuses
// a second handle; DeleteObject empties it.
BOOL CPen::CreatePen(int style, int width, COLORREF color) { return Attach(::CreatePen(style, width, color)); }
BOOL CPen::CreatePenIndirect(const LOGPEN* description) { return Attach(::CreatePenIndirect(description)); }

CBrush* CBrush::FromHandle(HBRUSH brush) { return TemporaryWrapper<CBrush>(static_cast<HGDIOBJ>(brush)); }
BOOL CBrush::CreateSolidBrush(COLORREF color) { return Attach(::CreateSolidBrush(color)); }
BOOL CBrush::CreateHatchBrush(int style, COLORREF color) { return Attach(::CreateHatchBrush(style, color)); }
BOOL CBrush::CreatePatternBrush(HBITMAP pattern) { return Attach(::CreatePatternBrush(pattern)); }
// This makes a new brush in the present system colour. The wrapper may therefore delete it, and it
// does not follow later changes of the colour.
BOOL CBrush::CreateSysColorBrush(int index) { return CreateSolidBrush(::GetSysColor(index)); }

CFont* CFont::FromHandle(HFONT font) { return TemporaryWrapper<CFont>(static_cast<HGDIOBJ>(font)); }
BOOL CFont::CreateFontIndirect(const LOGFONTW* description) { return Attach(::CreateFontIndirectW(description)); }

BOOL CFont::CreatePointFont(int tenths_of_point, LPCWSTR face, HDC dc) {
  LOGFONTW description{};
  // The height holds tenths of a point only until CreatePointFontIndirect turns it into pixels.
  description.lfHeight = tenths_of_point;
  // Copying stops one short of the array, so the last element of the zeroed structure still ends a
  // long name.
  if (face != nullptr) std::wcsncpy(description.lfFaceName, face, LF_FACESIZE - 1);
  return CreatePointFontIndirect(&description, dc);
}

BOOL CFont::CreatePointFontIndirect(const LOGFONTW* description, HDC dc) {
  if (description == nullptr) return FALSE;
  LOGFONTW scaled = *description;
  // A negative height asks for the character height instead of the cell height. Either sign is
  // accepted on input: 120 or -120 at 96 dpi becomes -16.
  scaled.lfHeight = -PointsToPixels(std::abs(description->lfHeight), dc);
  return CreateFontIndirect(&scaled);
}

CBitmap* CBitmap::FromHandle(HBITMAP bitmap) { return TemporaryWrapper<CBitmap>(static_cast<HGDIOBJ>(bitmap)); }

BOOL CBitmap::CreateBitmap(int width, int height, UINT planes, UINT bit_count, const void* bits) {
  return Attach(::CreateBitmap(width, height, planes, bit_count, bits));
}

BOOL CBitmap::CreateCompatibleBitmap(HDC dc, int width, int height) {
  return Attach(::CreateCompatibleBitmap(dc, width, height));
}

CSize CBitmap::GetBitmapDimension() const {
  BITMAP description{};
  // On failure, such as for an empty wrapper, the caller gets a default CSize.
  if (GetBitmap(&description) == 0) return CSize();
  // These are the bitmap's pixel dimensions, not the optional dimensions that SetBitmapDimensionEx
  // stores.
  return CSize(description.bmWidth, description.bmHeight);
}

CRgn* CRgn::FromHandle(HRGN region) { return TemporaryWrapper<CRgn>(static_cast<HGDIOBJ>(region)); }
BOOL CRgn::CreateRectRgn(int left, int top, int right, int bottom) {
  return Attach(::CreateRectRgn(left, top, right, bottom));
}
BOOL CRgn::CreateRectRgnIndirect(const RECT* rect) { return Attach(::CreateRectRgnIndirect(rect)); }
int CRgn::CombineRgn(const CRgn* first, const CRgn* second, int mode) {
  // The result replaces the contents of this wrapper's region, which must already exist. The
  // second wrapper may be null for RGN_COPY, which uses just the first.
  return ::CombineRgn(*this, static_cast<HRGN>(HandleOf(first)), static_cast<HRGN>(HandleOf(second)), mode);
}
int CRgn::OffsetRgn(int dx, int dy) { return ::OffsetRgn(*this, dx, dy); }
int CRgn::GetRgnBox(RECT* box) const { return ::GetRgnBox(*this, box); }
BOOL CRgn::PtInRegion(int x, int y) const { return ::PtInRegion(*this, x, y); }
BOOL CRgn::RectInRegion(const RECT* rect) const { return ::RectInRegion(*this, rect); }
BOOL CRgn::EqualRgn(const CRgn* other) const { return ::EqualRgn(*this, static_cast<HRGN>(HandleOf(other))); }
BOOL CRgn::SetRectRgn(int left, int top, int right, int bottom) {
  return ::SetRectRgn(*this, left, top, right, bottom);
}

CDC::~CDC() { DeleteDC(); }

CDC* CDC::FromHandle(HDC dc) { return TemporaryWrapper<CDC>(dc); }

void CDC::DeleteTempMap() { TemporaryWrappers<CDC, HDC>().clear(); }

BOOL CDC::Attach(HDC dc) { return AttachHandle(m_hDC, dc); }

HDC CDC::Detach() { return std::exchange(m_hDC, nullptr); }

// A null source gives a memory DC compatible with the screen.
BOOL CDC::CreateCompatibleDC(CDC* other) { return Attach(::CreateCompatibleDC(other == nullptr ? nullptr : other->m_hDC)); }

BOOL CDC::DeleteDC() {
  if (m_hDC == nullptr) return FALSE;
  // As with CGdiObject, the handle is detached first so that the destructor cannot delete it
  // again.
  return ::DeleteDC(Detach());
}

// The result is a temporary wrapper of the pen selected before, good until the thread's map is
// cleared. Select that pen back before the new one is destroyed, because a pen must not be deleted
// while a DC uses it.
CPen* CDC::SelectObject(CPen* pen) { return CPen::FromHandle(static_cast<HPEN>(SelectObject(HandleOf(pen)))); }
CBrush* CDC::SelectObject(CBrush* brush) {
  return CBrush::FromHandle(static_cast<HBRUSH>(SelectObject(HandleOf(brush))));
}
CFont* CDC::SelectObject(CFont* font) { return CFont::FromHandle(static_cast<HFONT>(SelectObject(HandleOf(font)))); }
CBitmap* CDC::SelectObject(CBitmap* bitmap) {
  return CBitmap::FromHandle(static_cast<HBITMAP>(SelectObject(HandleOf(bitmap))));
}
// A region becomes the clip region and the result is its complexity, not the previous object.
// Unlike the other overloads, a null region has an effect here: it removes the clipping.
int CDC::SelectObject(CRgn* region) { return SelectClipRgn(region); }
// Null changes nothing and returns null, which the typed overloads pass on as a null wrapper.
HGDIOBJ CDC::SelectObject(HGDIOBJ object) { return object == nullptr ? nullptr : ::SelectObject(m_hDC, object); }
CGdiObject* CDC::SelectStockObject(int index) {
  return CGdiObject::FromHandle(SelectObject(::GetStockObject(index)));
}
int CDC::SaveDC() { return ::SaveDC(m_hDC); }
BOOL CDC::RestoreDC(int saved) { return ::RestoreDC(m_hDC, saved); }

CPoint CDC::MoveTo(int x, int y) {
  CPoint previous;
  ::MoveToEx(m_hDC, x, y, &previous);
  return previous;
}
BOOL CDC::LineTo(int x, int y) { return ::LineTo(m_hDC, x, y); }
BOOL CDC::Rectangle(int left, int top, int right, int bottom) { return ::Rectangle(m_hDC, left, top, right, bottom); }
BOOL CDC::Ellipse(int left, int top, int right, int bottom) { return ::Ellipse(m_hDC, left, top, right, bottom); }
void CDC::FillRect(const RECT* rect, CBrush* brush) { ::FillRect(m_hDC, rect, static_cast<HBRUSH>(HandleOf(brush))); }

void CDC::FillSolidRect(const RECT* rect, COLORREF color) {
  // An opaque empty text output fills the rectangle with the background colour; the DC's
  // background colour is put back afterwards.
  const COLORREF previous = ::SetBkColor(m_hDC, color);
  ::ExtTextOutW(m_hDC, 0, 0, ETO_OPAQUE, rect, nullptr, 0, nullptr);
  ::SetBkColor(m_hDC, previous);
}

void CDC::FillSolidRect(int x, int y, int width, int height, COLORREF color) {
  // Right and bottom are exclusive: x 10 with width 5 gives right 15 and fills columns 10 to 14.
  const CRect rect(x, y, x + width, y + height);
  FillSolidRect(&rect, color);
}

void CDC::FrameRect(const RECT* rect, CBrush* brush) { ::FrameRect(m_hDC, rect, static_cast<HBRUSH>(HandleOf(brush))); }
void CDC::InvertRect(const RECT* rect) { ::InvertRect(m_hDC, rect); }

void CDC::Draw3dRect(const RECT* rect, COLORREF top_left, COLORREF bottom_right) {
  Draw3dRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, top_left, bottom_right);
}

void CDC::Draw3dRect(int x, int y, int width, int height, COLORREF top_left, COLORREF bottom_right) {
  // The top and left lines stop one pixel short, which leaves the top right and bottom left
  // corners to the second colour. For a 10 by 5 box at 0,0 the top line covers columns 0 to 8, and
  // the right line takes column 9 over all five rows.
  FillSolidRect(x, y, width - 1, 1, top_left);
  FillSolidRect(x, y, 1, height - 1, top_left);
  FillSolidRect(x + width - 1, y, 1, height, bottom_right);
  FillSolidRect(x, y + height - 1, width, 1, bottom_right);
}

BOOL CDC::DrawEdge(RECT* rect, UINT edge, UINT flags) { return ::DrawEdge(m_hDC, rect, edge, flags); }
void CDC::DrawFocusRect(const RECT* rect) { ::DrawFocusRect(m_hDC, rect); }
BOOL CDC::PatBlt(int x, int y, int width, int height, DWORD rop) { return ::PatBlt(m_hDC, x, y, width, height, rop); }

BOOL CDC::BitBlt(int x, int y, int width, int height, CDC* source, int source_x, int source_y, DWORD rop) {
  // A null source is meant for raster operations that read no source, such as BLACKNESS.
  return ::BitBlt(m_hDC, x, y, width, height, source == nullptr ? nullptr : source->m_hDC, source_x, source_y, rop);
}

BOOL CDC::StretchBlt(int x, int y, int width, int height, CDC* source, int source_x, int source_y, int source_width,
                     int source_height, DWORD rop) {
  return ::StretchBlt(m_hDC, x, y, width, height, source == nullptr ? nullptr : source->m_hDC, source_x, source_y,
                      source_width, source_height, rop);
}

COLORREF CDC::GetPixel(int x, int y) const { return ::GetPixel(m_hDC, x, y); }
COLORREF CDC::SetPixel(int x, int y, COLORREF color) { return ::SetPixel(m_hDC, x, y, color); }

BOOL CDC::TextOut(int x, int y, const CString& text) { return TextOut(x, y, text.GetString(), text.GetLength()); }
BOOL CDC::TextOut(int x, int y, LPCWSTR text, int count) { return ::TextOutW(m_hDC, x, y, text, count); }

BOOL CDC::ExtTextOut(int x, int y, UINT options, const RECT* rect, const CString& text, const INT* widths) {
  return ExtTextOut(x, y, options, rect, text.GetString(), static_cast<UINT>(text.GetLength()), widths);
}

BOOL CDC::ExtTextOut(int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count, const INT* widths) {
  return ::ExtTextOutW(m_hDC, x, y, options, rect, text, count, widths);
}

int CDC::DrawText(const CString& text, RECT* rect, UINT format) {
  return DrawText(text.GetString(), text.GetLength(), rect, format);
}

int CDC::DrawText(LPCWSTR text, int count, RECT* rect, UINT format) { return ::DrawTextW(m_hDC, text, count, rect, format); }

CSize CDC::GetTextExtent(const CString& text) const { return GetTextExtent(text.GetString(), text.GetLength()); }

CSize CDC::GetTextExtent(LPCWSTR text, int count) const {
  CSize extent;
  ::GetTextExtentPoint32W(m_hDC, text, count, &extent);
  return extent;
}

BOOL CDC::GetTextMetrics(TEXTMETRICW* metrics) const { return ::GetTextMetricsW(m_hDC, metrics); }

COLORREF CDC::SetTextColor(COLORREF color) { return ::SetTextColor(m_hDC, color); }
COLORREF CDC::GetTextColor() const { return ::GetTextColor(m_hDC); }
COLORREF CDC::SetBkColor(COLORREF color) { return ::SetBkColor(m_hDC, color); }
COLORREF CDC::GetBkColor() const { return ::GetBkColor(m_hDC); }
int CDC::SetBkMode(int mode) { return ::SetBkMode(m_hDC, mode); }
int CDC::GetBkMode() const { return ::GetBkMode(m_hDC); }
int CDC::SetROP2(int mode) { return ::SetROP2(m_hDC, mode); }
int CDC::GetROP2() const { return ::GetROP2(m_hDC); }
int CDC::GetDeviceCaps(int index) const { return ::GetDeviceCaps(m_hDC, index); }

int CDC::IntersectClipRect(int left, int top, int right, int bottom) {
  return ::IntersectClipRect(m_hDC, left, top, right, bottom);
}
int CDC::ExcludeClipRect(int left, int top, int right, int bottom) {
  return ::ExcludeClipRect(m_hDC, left, top, right, bottom);
}
int CDC::SelectClipRgn(CRgn* region) { return ::SelectClipRgn(m_hDC, static_cast<HRGN>(HandleOf(region))); }
int CDC::GetClipBox(RECT* box) const { return ::GetClipBox(m_hDC, box); }

// BeginPaint also clears the window's update region, so this belongs in the handling of WM_PAINT.
// What it stores in m_ps is needed again by EndPaint.
CPaintDC::CPaintDC(HWND window) : m_hWnd(window) { Attach(::BeginPaint(window, &m_ps)); }

CPaintDC::~CPaintDC() {
  // EndPaint is called only if a DC is still attached, and it releases that DC itself; detaching
  // keeps the base destructor from deleting it.
  if (Detach() != nullptr) ::EndPaint(m_hWnd, &m_ps);
}

CClientDC::CClientDC(HWND window) : m_hWnd(window) { Attach(::GetDC(window)); }

// The window is remembered because ReleaseDC needs the same one that GetDC was given.
CClientDC::~CClientDC() { ReleaseWindowDC(*this, m_hWnd); }

// This DC covers the whole window with its frame and caption, where CClientDC covers the client
// area.
CWindowDC::CWindowDC(HWND window) : m_hWnd(window) { Attach(::GetWindowDC(window)); }

CWindowDC::~CWindowDC() { ReleaseWindowDC(*this, m_hWnd); }
