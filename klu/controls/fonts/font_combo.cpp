// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/controls/fonts/font_combo.h"

#include <algorithm>

#include "kba/code_pages.h"
#include "kba/components.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/utils/window_placement.h"
#include "platform/com/com.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/cursor.h"
#include "platform/ui/styles.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace {

// Fills an owner-drawn combo box from the font manager and keeps a small popup with sample text
// beside the open list. Each item's data is the font's index in the manager, and drawing, preview
// and GetSelectedFont work from that index, not from the list position. Init registers the sink
// under cookie; a change of the font list then comes back through the sink to FillList. Opening
// the list creates the popup, DrawItem hands it a font index through GWLP_USERDATA, and closing
// the list or destroying the combo removes it.
constexpr wchar_t kPreviewClass[] = L"{20C5D522-6C3D-4c8d-BCD3-66CC73E67C59}";
constexpr int kPreviewWidth = 250;
constexpr int kPreviewHeight = 50;
constexpr UINT kSampleText = 30586;
constexpr float kPreviewSize = 36.0f;
constexpr int kItemHeight = 15;

// The font manager, created anew for each use; every creation reaches the engine's stock one.
class FontManager {
 public:
  // The result code is dropped. A failed creation leaves manager_ null, so the object must be
  // tested before the arrow operator, which checks nothing, is used.
  FontManager() {
    KgiCreateInstance(CLSID_OrvFontManager, nullptr, CLSCTX_INPROC_SERVER, IID_IOrvFontManager,
                      reinterpret_cast<void**>(&manager_));
  }
  ~FontManager() {
    if (manager_) manager_->Release();
  }
  // A copy would release the same reference twice.
  FontManager(const FontManager&) = delete;
  FontManager& operator=(const FontManager&) = delete;
  IOrvFontManager* operator->() const { return manager_; }
  explicit operator bool() const { return manager_ != nullptr; }

 private:
  IOrvFontManager* manager_ = nullptr;
};

// The wide face and sizes of a narrow description.
LOGFONTW Widened(const LOGFONTA& narrow) {
  LOGFONTW wide{};
  wide.lfHeight = narrow.lfHeight;
  wide.lfWidth = narrow.lfWidth;
  wide.lfEscapement = narrow.lfEscapement;
  wide.lfOrientation = narrow.lfOrientation;
  wide.lfWeight = narrow.lfWeight;
  wide.lfItalic = narrow.lfItalic;
  wide.lfUnderline = narrow.lfUnderline;
  wide.lfStrikeOut = narrow.lfStrikeOut;
  wide.lfCharSet = narrow.lfCharSet;
  wide.lfOutPrecision = narrow.lfOutPrecision;
  wide.lfClipPrecision = narrow.lfClipPrecision;
  wide.lfQuality = narrow.lfQuality;
  wide.lfPitchAndFamily = narrow.lfPitchAndFamily;
  // The extra byte ends a face that fills all LF_FACESIZE bytes, since the conversion reads up to
  // a terminator.
  char face[LF_FACESIZE + 1] = {};
  std::copy_n(narrow.lfFaceName, LF_FACESIZE, face);
  MultiByteToWideChar(CP_ACP, 0, face, -1, wide.lfFaceName, LF_FACESIZE);
  // Ends the wide face even when the conversion stopped for want of room.
  wide.lfFaceName[LF_FACESIZE - 1] = L'\0';
  return wide;
}

}  // namespace

HRESULT CFontCombo::XOrvFontManagerNotify::QueryInterface(REFIID iid, void** object) {
  if (!object) return E_POINTER;
  // The sink answers for just these two interfaces; for others COM expects a null pointer with
  // E_NOINTERFACE.
  if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IOrvFontManagerNotify)) {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  *object = static_cast<IOrvFontManagerNotify*>(this);
  AddRef();
  return S_OK;
}

HRESULT CFontCombo::XOrvFontManagerNotify::OnFontListChanged() {
  // Indices kept as item data may mean other fonts after a change, so the whole list is rebuilt.
  combo_->FillList();
  return S_OK;
}

void CFontCombo::Init() {
  {
    FontManager manager;
    // The cookie test keeps a second Init from registering the sink twice. The block releases this
    // manager before FillList makes its own.
    if (manager && cookie == -1) manager->Advise(&sink, &cookie);
  }
  FillList();
}

void CFontCombo::FillList() {
  // Emptying comes first, so without a font manager the list ends up empty.
  ResetContent();
  FontManager manager;
  if (!manager) return;
  const int count = manager->GetFontCount();
  for (int index = 0; index < count; ++index) {
    if (symbolFontsOnly && manager->IsTextFont(index) != 0) continue;
    const char* name = nullptr;
    if (FAILED(manager->GetFontName(index, &name)) || !name) continue;
    const int item = AddString(kp::Utf8ToWide(name).c_str());
    // Skipped fonts make position and font index differ: if font 2 is the first symbol font, item
    // 0 carries 2 when only symbol fonts are listed.
    if (item >= 0) SetItemData(item, static_cast<DWORD_PTR>(index));
  }
  // Each fill selects the first entry, also one caused by a change of the font list.
  SetCurSel(0);
}

BOOL CFontCombo::GetSelectedFont(LOGFONTW* font) {
  const int selected = GetCurSel();
  if (selected < 0 || !font) return FALSE;
  FontManager manager;
  if (!manager) return FALSE;
  LOGFONTA narrow{};
  // The output is written even when this call fails, so callers must go by the return value.
  const HRESULT result = manager->GetLogFont(static_cast<int>(GetItemData(selected)), nullptr, 0, kPreviewSize,
                                             KvdGetUserDefaultCharSet(), -1, &narrow);
  *font = Widened(narrow);
  return SUCCEEDED(result);
}

void CFontCombo::MeasureItem(LPMEASUREITEMSTRUCT item) { item->itemHeight = kItemHeight; }

BOOL CFontCombo::PreTranslateMessage(MSG* msg) {
  // Enter becomes a CBN_SELENDOK for the parent and is then eaten, so the dialog's default button
  // does not react to it. This happens whether or not the list is open.
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) {
    if (HWND parent = ::GetParent(m_hWnd)) {
      ::SendMessageW(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), CBN_SELENDOK), reinterpret_cast<LPARAM>(m_hWnd));
    }
    return TRUE;
  }
  return CComboBox::PreTranslateMessage(msg);
}

void CFontCombo::DrawItem(LPDRAWITEMSTRUCT item) {
  // An empty combo box can ask for item -1, which has no text or font.
  if (static_cast<int>(item->itemID) < 0) return;
  HDC dc = item->hDC;
  const RECT& rect = item->rcItem;
  const int fontIndex = static_cast<int>(GetItemData(static_cast<int>(item->itemID)));
  {
    FontManager manager;
    HBITMAP mark = nullptr;
    if (manager && SUCCEEDED(manager->GetFontTypeBitmap(fontIndex, &mark)) && mark) {
      HDC source = CreateCompatibleDC(dc);
      HGDIOBJ old = SelectObject(source, mark);
      TransparentBlt(dc, rect.left + 1, rect.top + 4, 9, 9, source, 0, 0, 9, 9, RGB(255, 255, 255));
      // The mark has to leave the memory DC before that DC is deleted; the bitmap itself is not
      // deleted here.
      SelectObject(source, old);
      DeleteDC(source);
    }
  }
  const bool disabled = (item->itemState & ODS_DISABLED) != 0;
  const bool selected = (item->itemState & ODS_SELECTED) != 0;
  // The fill starts 11 pixels in, right of the mark's 1 to 9, so it does not wipe out the mark
  // drawn before it.
  RECT rest{rect.left + 11, rect.top, rect.right, rect.bottom};
  // Disabled outranks selected, here and in the text colour.
  HBRUSH brush = GetSysColorBrush(disabled ? COLOR_BTNFACE : selected ? COLOR_HIGHLIGHT : COLOR_WINDOW);
  FillRect(dc, &rest, brush);
  CString name;
  GetLBText(static_cast<int>(item->itemID), name);
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  const COLORREF oldText =
      SetTextColor(dc, GetSysColor(disabled ? COLOR_GRAYTEXT : selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  TextOutW(dc, rect.left + 14, rect.top + 2, name, name.GetLength());
  SetTextColor(dc, oldText);
  SetBkMode(dc, oldMode);
  // A change of selection in the open list redraws items with ODA_SELECT, and that redraw points
  // the preview at another font. No erase is asked for because PreviewProc fills its whole client
  // area.
  if (item->itemAction == ODA_SELECT && preview) {
    SetWindowLongPtrW(preview, GWLP_USERDATA, fontIndex);
    ::InvalidateRect(preview, nullptr, FALSE);
  }
}

// The combos share this callback through one window class, so the font index in GWLP_USERDATA is
// its only link to a combo. With -1 it paints just the white box and its frame.
LRESULT CFontCombo::PreviewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_PAINT) return DefWindowProcW(window, message, wParam, lParam);
  PAINTSTRUCT ps{};
  HDC dc = BeginPaint(window, &ps);
  RECT client{};
  ::GetClientRect(window, &client);
  FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  FrameRect(dc, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  const int fontIndex = static_cast<int>(GetWindowLongPtrW(window, GWLP_USERDATA));
  FontManager manager;
  LOGFONTA narrow{};
  if (fontIndex != -1 && manager &&
      SUCCEEDED(manager->GetLogFont(fontIndex, nullptr, 0, kPreviewSize, KvdGetUserDefaultCharSet(), -1, &narrow))) {
    const LOGFONTW wide = Widened(narrow);
    HFONT font = CreateFontIndirectW(&wide);
    HGDIOBJ old = SelectObject(dc, font);
    CString sample;
    sample.LoadStringW(AfxGetResourceHandle(), kSampleText);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    // One pixel less on each side keeps a long sample from drawing over the frame.
    RECT inside{client.left + 1, client.top + 1, client.right - 1, client.bottom - 1};
    ExtTextOutW(dc, 5, 8, ETO_CLIPPED, &inside, sample, sample.GetLength(), nullptr);
    // The font leaves the DC before it is deleted.
    SelectObject(dc, old);
    DeleteObject(font);
  }
  EndPaint(window, &ps);
  return 0;
}

void CFontCombo::OnDropDown() {
  // An empty list opens at the combo's own width and gets no preview.
  if (GetCount() == 0) {
    RECT window{};
    ::GetWindowRect(m_hWnd, &window);
    SetDroppedWidth(static_cast<UINT>(window.right - window.left));
    return;
  }
  // The list as wide as the widest name with its borders and scroll bar.
  HDC dc = ::GetDC(m_hWnd);
  HGDIOBJ old = SelectObject(dc, theThemeManager.GetDialogFont());
  LONG widest = 0;
  for (int i = 0; i < GetCount(); ++i) {
    CString name;
    GetLBText(i, name);
    SIZE size{};
    GetTextExtentPoint32W(dc, name, name.GetLength(), &size);
    widest = std::max(widest, size.cx);
  }
  SelectObject(dc, old);
  ::ReleaseDC(m_hWnd, dc);
  COMBOBOXINFO info{};
  info.cbSize = sizeof(info);
  GetComboBoxInfo(&info);
  RECT comboRect{};
  ::GetWindowRect(m_hWnd, &comboRect);
  LONG frame = 0;
  if (info.hwndList) {
    RECT listWindow{}, listClient{};
    ::GetWindowRect(info.hwndList, &listWindow);
    ::GetClientRect(info.hwndList, &listClient);
    frame = (listWindow.right - listWindow.left) - (listClient.right - listClient.left);
  }
  // A widest name of 180 with a frame of 19 asks for 205 pixels; a combo 220 wide would keep 220.
  SetDroppedWidth(static_cast<UINT>(std::max(widest + frame + 6, comboRect.right - comboRect.left)));

  // The preview window's class, registered once; without it there is no preview.
  WNDCLASSW wc{};
  if (!GetClassInfoW(nullptr, kPreviewClass, &wc)) {
    wc = WNDCLASSW{};
    wc.style = CS_DROPSHADOW | CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = PreviewProc;
    wc.cbWndExtra = 4;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = kPreviewClass;
    if (!RegisterClassW(&wc)) return;
  }
  RECT list{};
  GetDroppedControlRect(&list);
  RECT monitor{};
  GetWindowMonitorRect(&monitor, m_hWnd, FALSE);
  int x = list.right;
  // The preview moves to the left side when the right one has no room: with a list from 1700 to
  // 1900 and a monitor ending at 1920, 1900 + 250 is too far, so x becomes 1450.
  if (x + kPreviewWidth > monitor.right) x = list.left - kPreviewWidth;
  const int listHeight = list.bottom - list.top;
  int y = comboRect.bottom;
  // Without room below, the preview moves up with the list: combo bottom 1000, list height 200 and
  // monitor bottom 1080 give y = 813.
  if (comboRect.bottom + listHeight > monitor.bottom) y = comboRect.bottom - listHeight + 13;
  y = std::max<int>(y, monitor.top);
  // Neither the style nor the way of showing activates the popup, so the combo keeps the focus and
  // its list stays open.
  preview = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, kPreviewClass, L"Font Combo Preview", WS_POPUP, x, y,
                            kPreviewWidth, kPreviewHeight, ::GetParent(m_hWnd), nullptr, nullptr, nullptr);
  if (!preview) return;
  const int selected = GetCurSel();
  SetWindowLongPtrW(preview, GWLP_USERDATA, selected >= 0 ? static_cast<LONG_PTR>(GetItemData(selected)) : -1);
  ::ShowWindow(preview, SW_SHOWNOACTIVATE);
}

void CFontCombo::OnCloseUp() {
  // Runs on closing the list and again on destruction. Clearing the handle makes the second run do
  // nothing and stops DrawItem from using a window that is gone.
  if (preview) ::DestroyWindow(preview);
  preview = nullptr;
}

LRESULT CFontCombo::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CREATE) {
    // The control has to exist before items can be added, so the base goes first; -1 means that
    // creation failed.
    const LRESULT result = CComboBox::WindowProc(message, wParam, lParam);
    if (result != -1) Init();
    return result;
  }
  if (message == WM_DESTROY) {
    OnCloseUp();
    // The manager was given a pointer to the sink inside this object, so the registration must end
    // before the object does. Resetting the cookie lets a later Init register again.
    if (cookie != -1) {
      FontManager manager;
      if (manager) manager->Unadvise(cookie);
      cookie = -1;
    }
  }
  return CComboBox::WindowProc(message, wParam, lParam);
}

BOOL CFontCombo::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  // The combo's own notices to its parent arrive here by reflection; the base still gets them
  // afterwards.
  if (message == WM_COMMAND && HIWORD(wParam) == CBN_DROPDOWN) OnDropDown();
  if (message == WM_COMMAND && HIWORD(wParam) == CBN_CLOSEUP) OnCloseUp();
  return CComboBox::OnChildNotify(message, wParam, lParam, pResult);
}
