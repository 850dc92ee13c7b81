// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/controls/ext_image_static.h"

#include <string>

#include "klu/controls/image_pack.h"
#include "klu/utils/shell_open_url.h"
#include "klu/controls/theme/resource_zip.h"
#include "klu/utils/control_window.h"
#include "klu/utils/gdi_drawing.h"
#include "klu/utils/image_drawing.h"
#include "klu/utils/path_helpers.h"
#include "kba/kim_drawing.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/draw.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/bell.h"
#include "platform/ui/cursor.h"
#include "platform/ui/dialog.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"

namespace {

// Shows one picture centred in a static control and can act as a link. The setters replace the
// image through TakeImage, which tracks whether the control owns it; owned images are deleted on
// replacement and destruction, a borrowed strip is not. Paint chooses between the whole image and
// one strip cell by that same flag. The setters do not repaint, so a caller that changes a visible
// control has to invalidate it.
constexpr UINT kLinkFailedText = 30750;
constexpr WORD kBlitMode = 2;

// Where a picture of `size` pixels sits centred in `length` pixels, half pixels toward the
// right and bottom: the half is taken in single precision and truncated toward zero.
int CentredStart(int start, int length, int size) {
  // A picture of 33 in 100 pixels starts at 33.5 + 0.5 = 34. One larger than the control starts
  // outside it: 13 in 10 gives -1.5 + 0.5 = -1, so both edges are cut.
  return start + static_cast<int>(static_cast<float>(length - size) * 0.5f + 0.5f);
}

std::wstring ProgramFolderFile(const wchar_t* name) {
  wchar_t folder[MAX_PATH]{};
  GetProgramFolder(folder);
  return std::wstring(folder) + L"/" + name;
}

}  // namespace

CExtImageStatic::CExtImageStatic() {
  // The system's hand cursor; the arrow where the desktop has none.
  handCursor = ::LoadCursorW(nullptr, IDC_HAND);
  if (!handCursor) handCursor = ::LoadCursorW(nullptr, IDC_ARROW);
}

CExtImageStatic::~CExtImageStatic() {
  if (image && !borrowed) KIMDeleteImage(image);
}

void CExtImageStatic::TakeImage(HIMAGE loaded) {
  // A strip set by SetStripCell belongs to the caller and must not be deleted here.
  if (image && !borrowed) KIMDeleteImage(image);
  image = loaded;
  borrowed = FALSE;
}

BOOL CExtImageStatic::SetImageFromPack(int index, const wchar_t* name) {
  if (!name) return FALSE;
  const HIMAGE loaded = LoadImageFromPack(ProgramFolderFile((std::wstring(name) + L".dat").c_str()).c_str(), index);
  // On failure the current image stays in place; the same holds for SetImageFromZip.
  if (!loaded) return FALSE;
  TakeImage(loaded);
  return TRUE;
}

BOOL CExtImageStatic::SetImageFromZip(const wchar_t* item, const wchar_t* archive) {
  if (!item || !archive) return FALSE;
  CResourceZip zip;
  if (!zip.Open(archive)) return FALSE;
  const HIMAGE loaded = zip.LoadImage(item, 0);
  zip.Close();
  if (!loaded) return FALSE;
  TakeImage(loaded);
  return TRUE;
}

void CExtImageStatic::SetStripCell(HIMAGE strip, int cell) {
  // TakeImage frees an owned image but also clears borrowed, so the flag has to be set after it.
  // Otherwise the caller's strip would be deleted with the control.
  TakeImage(strip);
  borrowed = TRUE;
  frameOn = FALSE;
  whiteBackground = FALSE;
  cellIndex = cell;
}

BOOL CExtImageStatic::SetLinkFromResource(UINT id) {
  const BOOL loaded = target.LoadStringW(AfxGetResourceHandle(), id);
  // A failed load leaves the link state as it was.
  if (loaded) link = TRUE;
  return loaded;
}

void CExtImageStatic::Paint(HDC targetDc) {
  if (!image) return;
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  ScopedMemDCBuffer buffer(targetDc, client);
  const HDC dc = buffer.dc();
  const int width = client.right - client.left;
  const int height = client.bottom - client.top;
  const int w = KIMWidth(image);
  const int h = KIMHeight(image);
  if (whiteBackground) FillSolidRect(dc, RECT{client.left, client.top, client.right + 1, client.bottom + 1}, RGB(255, 255, 255));
  if (borrowed) {
    PaintParentBackground(m_hWnd, dc);
    // Cells are square, so the strip's height h serves as both width and height of the cell.
    DrawStripImageTransparent(dc, image, cellIndex, CentredStart(client.left, width, h),
                              CentredStart(client.top, height, h), h, h);
  } else {
    const int x = CentredStart(client.left, width, w);
    const int y = CentredStart(client.top, height, h);
    RECT place{x, y, x + w, y + h};
    KIMBitBlt(dc, &place, image, nullptr, kBlitMode, SRCCOPY, 0);
  }
  if (frameOn) DrawFrameRect(dc, client, PS_SOLID, 1, RGB(0, 0, 0));
}

void CExtImageStatic::OpenLink() {
  // As with ShellExecute, a result above 32 means success. An empty target ends quietly, while a
  // failed opening beeps and shows a message.
  if (target.IsEmpty() || ShellOpenUrl(target.GetString(), SW_SHOW) > 32) return;
  ::MessageBeep(MB_ICONWARNING);
  CString text;
  text.LoadStringW(AfxGetResourceHandle(), kLinkFailedText);
  ::MessageBoxW(::GetParent(m_hWnd), text.GetString(), nullptr, MB_OK | MB_ICONWARNING);
}

LRESULT CExtImageStatic::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (PaintControlMessage(m_hWnd, message, wParam, [this](HDC dc) { Paint(dc); })) return 0;
  switch (message) {
    case WM_ERASEBKGND: return TRUE;
    case WM_SIZE: {
      const LRESULT result = CStatic::WindowProc(message, wParam, lParam);
      ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_NOERASE | RDW_UPDATENOW);
      return result;
    }
    case WM_NCHITTEST:
      // A plain static answers HTTRANSPARENT, which sends the mouse to the window beneath. A link
      // needs HTCLIENT to get the cursor and click messages.
      if (link) return HTCLIENT;
      break;
    case WM_SETCURSOR:
      if (link && handCursor) {
        ::SetCursor(handCursor);
        return TRUE;
      }
      break;
    case WM_LBUTTONDOWN:
      if (link) OpenLink();
      break;
    default: break;
  }
  return CStatic::WindowProc(message, wParam, lParam);
}
