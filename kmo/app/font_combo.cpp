// SPDX-License-Identifier: GPL-3.0-or-later
#include "kmo/app/font_combo.h"

#include <cwchar>

#include "klu/utils/window_placement.h"
#include "platform/gdi/bitmap.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/text.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/cursor.h"
#include "platform/ui/styles.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/user.h"
#include "platform/com/hresult.h"

namespace kmo {

namespace {

// An owner-drawn font list with a preview window beside its open drop-down. CFontList collects the
// installed families and the format icons; CFontCombo adds their names and keeps in each entry's
// item data the index into that collection, which drawing and selection go through. Opening the
// list creates the preview and closing it or destroying the combo removes it. The preview holds a
// pointer to the combo and asks for the selected font whenever it paints, so a changed selection
// only has to invalidate it.
constexpr UINT kTrueTypeIcon = 4043, kType1Icon = 4042, kOpenTypeIcon = 4041;
constexpr UINT kSampleText = 30586;
constexpr int kItemHeight = 15;
constexpr int kIconSize = 9;
// A positive height in a LOGFONT means the height of the character cell, not of the characters
// alone.
constexpr LONG kPreviewFontHeight = 36;
constexpr BYTE kMacCharSet = 77;
// Destination where the mask is clear, brush where it is set.
constexpr DWORD kRopDSPDxax = 0x00E20746;
constexpr wchar_t kPreviewClass[] = L"{20C5D522-6C3D-4c8d-BCD3-66CC73E67C59}";

// The technology of an enumerated family: the outline format its face file reports.
int TypeOf(const TEXTMETRICW* metrics) {
  const DWORD flags = reinterpret_cast<const NEWTEXTMETRICW*>(metrics)->ntmFlags;
  if (flags & NTM_TYPE1) return kFontType1;
  if (flags & NTM_PS_OPENTYPE) return kFontOpenType;
  return kFontTrueType;
}

void LoadIcon(HBITMAP& icon, UINT id) {
  // A bitmap already loaded is kept, so calling Load again does not lose its handle.
  if (!icon) icon = LoadBitmapW(AfxGetResourceHandle(), MAKEINTRESOURCEW(id));
}

// A copy of a colour icon with its pure white pixels in `background`; a monochrome icon as it is.
HBITMAP OnBackground(HDC reference, HBITMAP icon, COLORREF background) {
  BITMAP info{};
  if (!GetObjectW(icon, sizeof info, &info)) return nullptr;
  HDC source = CreateCompatibleDC(reference);
  HDC target = CreateCompatibleDC(reference);
  HBITMAP copy = CreateCompatibleBitmap(reference, info.bmWidth, info.bmHeight);
  HGDIOBJ oldSource = SelectObject(source, icon);
  HGDIOBJ oldTarget = SelectObject(target, copy);
  BitBlt(target, 0, 0, info.bmWidth, info.bmHeight, source, 0, 0, SRCCOPY);
  if (info.bmBitsPixel > 1) {
    HDC maskDc = CreateCompatibleDC(reference);
    HBITMAP mask = CreateBitmap(info.bmWidth, info.bmHeight, 1, 1, nullptr);
    HGDIOBJ oldMask = SelectObject(maskDc, mask);
    // A blit from colour to monochrome sets a bit where the pixel equals the source's background
    // colour. With white as that colour, the mask is 1 exactly at the icon's pure white pixels.
    SetBkColor(source, RGB(255, 255, 255));
    BitBlt(maskDc, 0, 0, info.bmWidth, info.bmHeight, source, 0, 0, SRCCOPY);
    HBRUSH brush = CreateSolidBrush(background);
    HGDIOBJ oldBrush = SelectObject(target, brush);
    // Going back from monochrome to colour, a 1 bit becomes the background colour and a 0 bit the
    // text colour. White and black therefore make the mask all ones or all zeros: a white pixel
    // takes the brush, and a red one stays red.
    SetBkColor(target, RGB(255, 255, 255));
    SetTextColor(target, RGB(0, 0, 0));
    BitBlt(target, 0, 0, info.bmWidth, info.bmHeight, maskDc, 0, 0, kRopDSPDxax);
    // A GDI object still selected into a device context cannot be deleted, so the old ones are put
    // back first.
    SelectObject(target, oldBrush);
    DeleteObject(brush);
    SelectObject(maskDc, oldMask);
    DeleteObject(mask);
    DeleteDC(maskDc);
  }
  SelectObject(source, oldSource);
  // The copy has to leave this device context before it is returned, because a bitmap can be
  // selected into only one at a time.
  SelectObject(target, oldTarget);
  DeleteDC(source);
  DeleteDC(target);
  return copy;
}

}  // namespace

CFontList::~CFontList() {
  for (HBITMAP icon : {trueTypeIcon, type1Icon, openTypeIcon}) {
    if (icon) DeleteObject(icon);
  }
}

HRESULT CFontList::Load() {
  LoadIcon(trueTypeIcon, kTrueTypeIcon);
  LoadIcon(type1Icon, kType1Icon);
  LoadIcon(openTypeIcon, kOpenTypeIcon);
  HDC screen = ::GetDC(nullptr);
  if (!screen) return E_OUTOFMEMORY;
  LOGFONTW all{};
  // With this character set and an empty face name the enumeration covers all families in all
  // character sets. One family can therefore be reported several times, which AddFamily filters
  // through Listed.
  all.lfCharSet = DEFAULT_CHARSET;
  EnumFontFamiliesExW(screen, &all, &CFontList::AddFamily,
                      reinterpret_cast<LPARAM>(this), 0);
  ::ReleaseDC(nullptr, screen);
  return S_OK;
}

HBITMAP CFontList::Icon(int type) const {
  if (type == kFontType1) return type1Icon;
  if (type == kFontOpenType) return openTypeIcon;
  return trueTypeIcon;
}

bool CFontList::Listed(const wchar_t* face) const {
  for (const SFont& font : fonts) {
    if (wcscasecmp(font.logFont.lfFaceName, face) == 0) return true;
  }
  return false;
}

// Returning 1 goes on with the enumeration even for a family that is skipped; 0 would end it.
int CFontList::AddFamily(const LOGFONTW* font, const TEXTMETRICW* metrics, DWORD fontType, LPARAM list) {
  auto* self = reinterpret_cast<CFontList*>(list);
  // Names beginning with "@" are the variants for vertical writing of families that are listed
  // under their plain name.
  if (font->lfFaceName[0] == L'@' || font->lfCharSet == kMacCharSet) return 1;
  // Raster and vector fonts carry neither flag and are left out.
  if (!(fontType & (TRUETYPE_FONTTYPE | DEVICE_FONTTYPE))) return 1;
  if (self->Listed(font->lfFaceName)) return 1;
  // The first report of a family supplies its LOGFONT, including the character set; later ones are
  // dropped by the check above.
  self->fonts.push_back(SFont{*font, TypeOf(metrics)});
  return 1;
}

void CFontCombo::Init() {
  fonts.Load();
  FillList();
}

void CFontCombo::FillList() {
  ResetContent();
  for (size_t index = 0; index < fonts.fonts.size(); ++index) {
    const int item = AddString(fonts.fonts[index].logFont.lfFaceName);
    // The item data ties the entry to its font, since a sorting list can place it at another
    // position than its index. A negative result means that the entry was not added.
    if (item >= 0) SetItemData(item, static_cast<DWORD_PTR>(index));
  }
  SetCurSel(0);
}

// Returns the entry's font at the preview's height and without italics. `font` is written only on
// success.
BOOL CFontCombo::FontOfEntry(int item, LOGFONTW* font) {
  if (item < 0 || !font) return FALSE;
  const DWORD_PTR index = GetItemData(item);
  // Also catches a failed GetItemData, whose CB_ERR of -1 becomes a huge unsigned index.
  if (index >= fonts.fonts.size()) return FALSE;
  *font = fonts.fonts[index].logFont;
  font->lfHeight = kPreviewFontHeight;
  font->lfItalic = 0;
  return TRUE;
}

BOOL CFontCombo::GetSelectedFont(LOGFONTW* font) { return FontOfEntry(GetCurSel(), font); }

void CFontCombo::MeasureItem(LPMEASUREITEMSTRUCT item) { item->itemHeight = kItemHeight; }

BOOL CFontCombo::PreTranslateMessage(MSG* msg) {
  // Enter is reported to the parent as a finished selection and swallowed here, so it does not go
  // on to press the dialog's default button.
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) {
    if (HWND parent = ::GetParent(m_hWnd)) {
      ::SendMessageW(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), CBN_SELENDOK), reinterpret_cast<LPARAM>(m_hWnd));
    }
    return TRUE;
  }
  return CWnd::PreTranslateMessage(msg);
}

void CFontCombo::DrawIcon(HDC dc, const RECT& rect, int type, bool disabled) const {
  const HBITMAP icon = fonts.Icon(type);
  if (!icon) return;
  // The white of the icon becomes the colour of the field, which differs for a disabled combo. The
  // copy is made for this one drawing and deleted below.
  HBITMAP copy = OnBackground(dc, icon, GetSysColor(disabled ? COLOR_BTNFACE : COLOR_WINDOW));
  if (!copy) return;
  HDC source = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(source, copy);
  BitBlt(dc, rect.left + 1, rect.top + 4, kIconSize, kIconSize, source, 0, 0, SRCCOPY);
  SelectObject(source, old);
  DeleteDC(source);
  DeleteObject(copy);
}

void CFontCombo::DrawItem(LPDRAWITEMSTRUCT item) {
  // An empty combo is drawn with item -1, which arrives as a large unsigned number and has no text
  // or font.
  if (static_cast<int>(item->itemID) < 0) return;
  HDC dc = item->hDC;
  const RECT& rect = item->rcItem;
  const DWORD_PTR index = GetItemData(static_cast<int>(item->itemID));
  const bool disabled = (item->itemState & ODS_DISABLED) != 0;
  const bool selected = (item->itemState & ODS_SELECTED) != 0;
  if (index < fonts.fonts.size()) DrawIcon(dc, rect, fonts.fonts[index].type, disabled);
  // The fill starts at left + 11, just right of the icon, which covers left + 1 to left + 9. So
  // the highlight neither hides the icon nor lies behind it.
  const RECT text{rect.left + 11, rect.top, rect.right + 1, rect.bottom + 1};
  FillRect(dc, &text, GetSysColorBrush(disabled ? COLOR_BTNFACE : selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  CString name;
  GetLBText(static_cast<int>(item->itemID), name);
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  const COLORREF oldText =
      SetTextColor(dc, GetSysColor(disabled ? COLOR_GRAYTEXT : selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  TextOutW(dc, rect.left + 14, rect.top + 2, name, name.GetLength());
  // The device context belongs to the caller, so its text colour and background mode are put back.
  SetTextColor(dc, oldText);
  SetBkMode(dc, oldMode);
  // The preview gets no font from here; it looks up the selection itself when it repaints.
  if ((item->itemAction & ODA_SELECT) && preview) ::InvalidateRect(preview, nullptr, TRUE);
}

LRESULT CFontCombo::PreviewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Only painting is special; everything else gets the default treatment.
  if (message != WM_PAINT) return DefWindowProcW(window, message, wParam, lParam);
  PAINTSTRUCT ps{};
  HDC dc = BeginPaint(window, &ps);
  RECT client{};
  ::GetClientRect(window, &client);
  Rectangle(dc, client.left, client.top, client.right, client.bottom);
  // The pointer is set after the window has been created, so it can still be null for messages
  // sent during creation.
  auto* combo = reinterpret_cast<CFontCombo*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  LOGFONTW logFont{};
  if (combo && combo->GetSelectedFont(&logFont)) {
    HFONT font = CreateFontIndirectW(&logFont);
    HGDIOBJ old = SelectObject(dc, font);
    CString sample;
    sample.LoadStringW(AfxGetResourceHandle(), kSampleText);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    // One pixel less on each side, so that a long or tall sample is clipped inside the frame drawn
    // above.
    const RECT inside{client.left + 1, client.top + 1, client.right - 1, client.bottom - 1};
    ExtTextOutW(dc, 5, 8, ETO_CLIPPED, &inside, sample, sample.GetLength(), nullptr);
    SelectObject(dc, old);
    DeleteObject(font);
  }
  EndPaint(window, &ps);
  return 0;
}

// Beside the open list, to its left at the monitor's right edge and moved up beside a list
// that opens upwards.
void CFontCombo::OpenPreview() {
  WNDCLASSW wc{};
  // The class is registered at the first opening and found again at later ones.
  if (!GetClassInfoW(nullptr, kPreviewClass, &wc)) {
    wc = WNDCLASSW{};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = PreviewProc;
    wc.cbWndExtra = 4;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = kPreviewClass;
    if (!RegisterClassW(&wc)) return;
  }
  RECT dropped{}, combo{}, monitor{};
  GetDroppedControlRect(&dropped);
  ::GetWindowRect(m_hWnd, &combo);
  GetWindowMonitorRect(&monitor, m_hWnd, FALSE);
  int top = combo.bottom;
  // The list is taken to open upwards when its rectangle below would pass the monitor's bottom.
  // With the combo's bottom at 1000 and a dropped rectangle from 980 to 1180 on a monitor ending
  // at 1080, the top becomes 1000 - 200 + 13 = 813.
  if (dropped.bottom > monitor.bottom) top = combo.bottom - (dropped.bottom - dropped.top) + 13;
  int left = combo.right;
  if (combo.right + kPreviewWidth > monitor.right) left = combo.left - kPreviewWidth;
  // Neither this style nor the way it is shown activates the window. Taking the focus from the
  // combo would close the list that the preview belongs to.
  preview = CreateWindowExW(WS_EX_NOACTIVATE, kPreviewClass, L"Font Combo Preview", WS_POPUP, left, top, kPreviewWidth,
                            kPreviewHeight, ::GetParent(m_hWnd), nullptr, nullptr, nullptr);
  if (!preview) return;
  // Set before the window is shown, so the first paint already finds the combo and its font.
  SetWindowLongPtrW(preview, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  ::ShowWindow(preview, SW_SHOWNOACTIVATE);
}

void CFontCombo::ClosePreview() {
  if (preview) ::DestroyWindow(preview);
  // With the handle cleared, a second call does nothing, as when WM_DESTROY follows a closed list,
  // and DrawItem stops invalidating a window that is gone.
  preview = nullptr;
}

LRESULT CFontCombo::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CREATE) {
    // The base class goes first, because Init sends messages to the finished control; -1 makes the
    // creation fail.
    if (CComboBox::WindowProc(message, wParam, lParam) == -1) return -1;
    Init();
    return 0;
  }
  // The preview holds a pointer to this object, so it goes before the combo does.
  if (message == WM_DESTROY) ClosePreview();
  return CComboBox::WindowProc(message, wParam, lParam);
}

BOOL CFontCombo::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (message == WM_COMMAND && HIWORD(wParam) == CBN_DROPDOWN) OpenPreview();
  if (message == WM_COMMAND && HIWORD(wParam) == CBN_CLOSEUP) ClosePreview();
  // Both notifications still go on to the base class, whose result is returned, so the preview
  // does not use them up.
  return CComboBox::OnChildNotify(message, wParam, lParam, pResult);
}

}  // namespace kmo
