// SPDX-License-Identifier: GPL-3.0-or-later
// Thin wrappers over drawing objects and device contexts. A wrapper owns the handle it
// created or was given with Attach, and deletes it when destroyed; Detach gives the handle
// back without deleting it.
//
// FromHandle answers a wrapper that does not own the handle: one per handle and type, kept
// for the calling thread until DeleteTempMap (which the idle loop calls) or the thread's end,
// so the pointer is good within the handling of one message and must not be kept. Those
// wrappers never delete the handle.
#pragma once

#include "platform/gdi/bitmap.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/font.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/region.h"
#include "platform/gdi/text.h"
#include "platform/ui/afx/afxobj.h"
#include "platform/ui/afx/afxstr.h"
#include "platform/ui/afx/afxtypes.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/user.h"
#include "platform/win/export.h"
#include "platform/win/types.h"

class KPLATFORM_API CGdiObject : public CObject {
  DECLARE_DYNCREATE(CGdiObject)

 public:
  CGdiObject() = default;
  ~CGdiObject() override;

  HGDIOBJ m_hObject = nullptr;

  static CGdiObject* FromHandle(HGDIOBJ object);
  // Deletes the calling thread's temporary wrappers of every drawing-object type.
  static void DeleteTempMap();
  HGDIOBJ GetSafeHandle() const { return m_hObject; }
  operator HGDIOBJ() const { return m_hObject; }
  // Takes ownership; FALSE (keeping the current handle) for a null handle or when the
  // wrapper already holds one.
  BOOL Attach(HGDIOBJ object);
  HGDIOBJ Detach();
  // Deletes the held object; FALSE when there is none.
  BOOL DeleteObject();
  int GetObject(int size, void* out) const;
  UINT GetObjectType() const;
};

class KPLATFORM_API CPen : public CGdiObject {
  DECLARE_DYNAMIC(CPen)

 public:
  CPen() = default;
  CPen(int style, int width, COLORREF color) { CreatePen(style, width, color); }
  static CPen* FromHandle(HPEN pen);
  operator HPEN() const { return static_cast<HPEN>(m_hObject); }
  BOOL CreatePen(int style, int width, COLORREF color);
  BOOL CreatePenIndirect(const LOGPEN* description);
};

class KPLATFORM_API CBrush : public CGdiObject {
  DECLARE_DYNAMIC(CBrush)

 public:
  CBrush() = default;
  explicit CBrush(COLORREF color) { CreateSolidBrush(color); }
  static CBrush* FromHandle(HBRUSH brush);
  operator HBRUSH() const { return static_cast<HBRUSH>(m_hObject); }
  BOOL CreateSolidBrush(COLORREF color);
  BOOL CreateHatchBrush(int style, COLORREF color);
  BOOL CreatePatternBrush(HBITMAP pattern);
  BOOL CreateSysColorBrush(int index);
};

class KPLATFORM_API CFont : public CGdiObject {
  DECLARE_DYNAMIC(CFont)

 public:
  static CFont* FromHandle(HFONT font);
  operator HFONT() const { return static_cast<HFONT>(m_hObject); }
  BOOL CreateFontIndirect(const LOGFONTW* description);
  // A font of `tenths_of_point` tenths of a point at the DC's vertical resolution (the
  // screen's when `dc` is null).
  BOOL CreatePointFont(int tenths_of_point, LPCWSTR face, HDC dc = nullptr);
  BOOL CreatePointFontIndirect(const LOGFONTW* description, HDC dc = nullptr);
  int GetLogFont(LOGFONTW* description) const { return GetObject(sizeof(LOGFONTW), description); }
};

class KPLATFORM_API CBitmap : public CGdiObject {
  DECLARE_DYNAMIC(CBitmap)

 public:
  static CBitmap* FromHandle(HBITMAP bitmap);
  operator HBITMAP() const { return static_cast<HBITMAP>(m_hObject); }
  BOOL CreateBitmap(int width, int height, UINT planes, UINT bit_count, const void* bits);
  BOOL CreateCompatibleBitmap(HDC dc, int width, int height);
  int GetBitmap(BITMAP* description) const { return GetObject(sizeof(BITMAP), description); }
  CSize GetBitmapDimension() const;
};

class KPLATFORM_API CRgn : public CGdiObject {
  DECLARE_DYNAMIC(CRgn)

 public:
  static CRgn* FromHandle(HRGN region);
  operator HRGN() const { return static_cast<HRGN>(m_hObject); }
  BOOL CreateRectRgn(int left, int top, int right, int bottom);
  BOOL CreateRectRgnIndirect(const RECT* rect);
  // This region becomes `first` combined with `second` by `mode` (RGN_AND, RGN_OR, ...);
  // answers the region's complexity or ERROR.
  int CombineRgn(const CRgn* first, const CRgn* second, int mode);
  int OffsetRgn(int dx, int dy);
  int GetRgnBox(RECT* box) const;
  BOOL PtInRegion(int x, int y) const;
  BOOL RectInRegion(const RECT* rect) const;
  BOOL EqualRgn(const CRgn* other) const;
  BOOL SetRectRgn(int left, int top, int right, int bottom);
};

class KPLATFORM_API CDC : public CObject {
  DECLARE_DYNCREATE(CDC)

 public:
  CDC() = default;
  // Deletes a DC made with CreateCompatibleDC or attached; the window DC wrappers release
  // theirs instead.
  ~CDC() override;

  HDC m_hDC = nullptr;

  static CDC* FromHandle(HDC dc);
  // Deletes the calling thread's temporary DC wrappers.
  static void DeleteTempMap();
  HDC GetSafeHdc() const { return m_hDC; }
  operator HDC() const { return m_hDC; }
  BOOL Attach(HDC dc);
  HDC Detach();
  // A memory DC compatible with `other` (the screen when null).
  BOOL CreateCompatibleDC(CDC* other);
  BOOL DeleteDC();

  CPen* SelectObject(CPen* pen);
  CBrush* SelectObject(CBrush* brush);
  CFont* SelectObject(CFont* font);
  CBitmap* SelectObject(CBitmap* bitmap);
  // Selects the region as the clip region; answers the clip result.
  int SelectObject(CRgn* region);
  HGDIOBJ SelectObject(HGDIOBJ object);
  CGdiObject* SelectStockObject(int index);
  int SaveDC();
  BOOL RestoreDC(int saved);

  CPoint MoveTo(int x, int y);
  CPoint MoveTo(POINT point) { return MoveTo(point.x, point.y); }
  BOOL LineTo(int x, int y);
  BOOL LineTo(POINT point) { return LineTo(point.x, point.y); }
  BOOL Rectangle(int left, int top, int right, int bottom);
  BOOL Rectangle(const RECT* rect) { return Rectangle(rect->left, rect->top, rect->right, rect->bottom); }
  BOOL Ellipse(int left, int top, int right, int bottom);
  BOOL Ellipse(const RECT* rect) { return Ellipse(rect->left, rect->top, rect->right, rect->bottom); }
  void FillRect(const RECT* rect, CBrush* brush);
  void FillSolidRect(const RECT* rect, COLORREF color);
  void FillSolidRect(int x, int y, int width, int height, COLORREF color);
  void FrameRect(const RECT* rect, CBrush* brush);
  void InvertRect(const RECT* rect);
  // Top and left edges in `top_left`, bottom and right in `bottom_right`, one pixel wide.
  void Draw3dRect(const RECT* rect, COLORREF top_left, COLORREF bottom_right);
  void Draw3dRect(int x, int y, int width, int height, COLORREF top_left, COLORREF bottom_right);
  BOOL DrawEdge(RECT* rect, UINT edge, UINT flags);
  void DrawFocusRect(const RECT* rect);
  BOOL PatBlt(int x, int y, int width, int height, DWORD rop);
  BOOL BitBlt(int x, int y, int width, int height, CDC* source, int source_x, int source_y, DWORD rop);
  BOOL StretchBlt(int x, int y, int width, int height, CDC* source, int source_x, int source_y, int source_width,
                  int source_height, DWORD rop);
  COLORREF GetPixel(int x, int y) const;
  COLORREF GetPixel(POINT point) const { return GetPixel(point.x, point.y); }
  COLORREF SetPixel(int x, int y, COLORREF color);
  COLORREF SetPixel(POINT point, COLORREF color) { return SetPixel(point.x, point.y, color); }

  BOOL TextOut(int x, int y, const CString& text);
  BOOL TextOut(int x, int y, LPCWSTR text, int count);
  BOOL ExtTextOut(int x, int y, UINT options, const RECT* rect, const CString& text, const INT* widths);
  BOOL ExtTextOut(int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count, const INT* widths);
  int DrawText(const CString& text, RECT* rect, UINT format);
  int DrawText(LPCWSTR text, int count, RECT* rect, UINT format);
  CSize GetTextExtent(const CString& text) const;
  CSize GetTextExtent(LPCWSTR text, int count) const;
  BOOL GetTextMetrics(TEXTMETRICW* metrics) const;

  COLORREF SetTextColor(COLORREF color);
  COLORREF GetTextColor() const;
  COLORREF SetBkColor(COLORREF color);
  COLORREF GetBkColor() const;
  int SetBkMode(int mode);
  int GetBkMode() const;
  int SetROP2(int mode);
  int GetROP2() const;
  int GetDeviceCaps(int index) const;

  int IntersectClipRect(int left, int top, int right, int bottom);
  int IntersectClipRect(const RECT* rect) { return IntersectClipRect(rect->left, rect->top, rect->right, rect->bottom); }
  int ExcludeClipRect(int left, int top, int right, int bottom);
  int SelectClipRgn(CRgn* region);
  int GetClipBox(RECT* box) const;
};

// BeginPaint on construction, EndPaint on destruction.
class KPLATFORM_API CPaintDC : public CDC {
  DECLARE_DYNAMIC(CPaintDC)

 public:
  explicit CPaintDC(HWND window);
  ~CPaintDC() override;
  PAINTSTRUCT m_ps{};

 protected:
  HWND m_hWnd;
};

// GetDC on construction, ReleaseDC on destruction.
class KPLATFORM_API CClientDC : public CDC {
  DECLARE_DYNAMIC(CClientDC)

 public:
  explicit CClientDC(HWND window);
  ~CClientDC() override;

 protected:
  HWND m_hWnd;
};

// GetWindowDC on construction, ReleaseDC on destruction.
class KPLATFORM_API CWindowDC : public CDC {
  DECLARE_DYNAMIC(CWindowDC)

 public:
  explicit CWindowDC(HWND window);
  ~CWindowDC() override;

 protected:
  HWND m_hWnd;
};
