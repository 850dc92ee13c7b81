// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/wizards/ext_wizard/ext_wizard.h"

#include <algorithm>
#include <array>

#include "kba/folder_api.h"
#include "kba/registry.h"
#include "klu/controls/dialogs/ext_dialog.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/window_placement.h"
#include "platform/ui/button.h"
#include "platform/ui/combobox.h"
#include "platform/ui/dialog.h"
#include "platform/gdi/objects.h"
#include "platform/ui/afx/afxgdi.h"
#include "platform/gdi/text.h"
#include "platform/ui/static_control.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"

namespace {

// Lays out and runs a property sheet with an optional header, preset row, progress bar and
// resizable frame. OnInitDialog lets the base class build the sheet, measures it, then places
// header, page, tabs and buttons and creates the optional controls. The margins and origin
// measured there are reused for later sizes, which is why page placement waits for the layout
// flag. Messages enter through WindowProc, which also saves the size on destruction; preset
// commands go through OnCommand, and settings calls are passed on to the active page.
constexpr UINT kPresetLabelText = 31112;
constexpr UINT kPresetSaveText = 31111;
constexpr UINT kPresetDeleteText = 31110;
constexpr UINT kPresetDefaultText = 31104;
constexpr int kPresetSaveIcon = 17;
constexpr int kPresetDeleteIcon = 36;
constexpr int kPresetDefaultIcon = 34;

// The captions of the sheet's own buttons.
constexpr struct {
  int id;
  UINT text;
} kButtonCaptions[] = {{IDOK, 31758},        {IDCANCEL, 31753},    {ID_APPLY_NOW, 31751}, {ID_WIZBACK, 31752},
                       {ID_WIZNEXT, 31757}, {ID_WIZFINISH, 31755}, {IDHELP, 31756}};

constexpr struct {
  DWORD bit;
  int id;
} kWizardButtons[] = {{PSWIZB_BACK, ID_WIZBACK}, {PSWIZB_NEXT, ID_WIZNEXT}, {PSWIZB_FINISH, ID_WIZFINISH}};

SIZE SizeOf(const RECT& r) { return SIZE{r.right - r.left, r.bottom - r.top}; }

RECT ChildRect(HWND parent, HWND child) {
  RECT r{};
  ::GetWindowRect(child, &r);
  // A RECT is two POINTs in a row, so a count of 2 converts both corners from screen to the
  // parent's client coordinates.
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

SIZE WindowSize(HWND window) {
  RECT r{};
  ::GetWindowRect(window, &r);
  return SizeOf(r);
}

void MoveItemBy(HWND sheet, int id, int dx, int dy) {
  if (HWND item = ::GetDlgItem(sheet, id)) MoveChildBy(sheet, item, dx, dy);
}

// Dialog units of the sheet in pixels.
SIZE Units(HWND sheet, int x, int y) {
  RECT r{0, 0, x, y};
  ::MapDialogRect(sheet, &r);
  return SIZE{r.right, r.bottom};
}

// Measures on the screen's device context with the given font selected; the old font goes back
// before the context is released. Without a context the size is zero by zero.
SIZE TextSize(const std::wstring& text, HFONT font) {
  SIZE size{};
  const HDC dc = ::GetDC(nullptr);
  if (dc == nullptr) return size;
  const HGDIOBJ old = ::SelectObject(dc, font);
  ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  ::SelectObject(dc, old);
  ::ReleaseDC(nullptr, dc);
  return size;
}

}  // namespace

void SetDlgItemTextFromResource(CWnd* window, UINT controlId, UINT textId) {
  if (window == nullptr || window->GetSafeHwnd() == nullptr) return;
  // A missing control is passed over, so SetButtonCaptions can run through one table for tabbed
  // and wizard sheets alike.
  if (HWND item = ::GetDlgItem(window->m_hWnd, static_cast<int>(controlId))) {
    ::SetWindowTextW(item, LoadText(textId).c_str());
  }
}

void WizardProgressCallback(void* page, int value) {
  // The pointer must have been a CPropertyPage* when it became void*, because the static_cast
  // cannot check it. The dynamic_cast then turns a parent of another kind into null, and the call
  // does nothing.
  auto* sheet = page != nullptr ? dynamic_cast<CExtWizard*>(static_cast<CPropertyPage*>(page)->GetParent()) : nullptr;
  if (sheet == nullptr) return;
  if (value == -1) {
    sheet->StepProgress();
  } else {
    sheet->SetProgressPos(value);
  }
}

CExtWizard::CExtWizard(UINT caption, CWnd* parent, UINT startPage, const wchar_t* key, UINT options)
    : CPropertySheet(LoadText(caption).c_str(), parent, startPage), m_strKey(key), m_nOptions(options) {
  if (!Has(kExtWizardTabbed)) SetWizardMode();
  // Only the objects are made here; their windows follow in CreatePresetControls. Without the
  // preset option the pointers stay null, so GetPresetCombo may be called only on a sheet that has
  // it.
  if (Has(kExtWizardPresets)) {
    m_pPresetLabel = std::make_unique<CStatic>();
    m_pPresetCombo = std::make_unique<CComboBox>();
    m_pPresetSave = std::make_unique<CKBitmapButton>();
    m_pPresetDelete = std::make_unique<CKBitmapButton>();
    m_pPresetDefault = std::make_unique<CKBitmapButton>();
  }
}

CExtWizard::~CExtWizard() = default;

BOOL CExtWizard::OnInitDialog() {
  if (!m_bFolderOwned && m_pSourceFolder != nullptr) m_callerFolder = kp::ComPtr<IKdaFolder>(m_pSourceFolder);
  // The resizable frame's style is in place before the window layer sizes the sheet round
  // its pages, so the client area keeps the size the pages need.
  if (Has(kExtWizardResizable)) {
    const DWORD minimize = Has(kExtWizardMinimizeBox) ? WS_MINIMIZEBOX : 0;
    ModifyStyle(0, WS_CLIPCHILDREN | WS_THICKFRAME | WS_MAXIMIZEBOX | minimize);
  }
  const BOOL result = CPropertySheet::OnInitDialog();
  SetButtonCaptions();
  RECT window{};
  ::GetWindowRect(m_hWnd, &window);
  // `start` is the window as the base class built it, without the header; `size` is what it
  // becomes. The placing methods work from the difference: a fixed 500 by 400 sheet with the
  // 50-pixel header becomes 500 by 450, so the buttons move down by 50.
  const SIZE start = SizeOf(window);
  SIZE size{start.cx, start.cy + HeaderHeight()};
  if (Has(kExtWizardResizable)) {
    // Only the width and height of this rectangle count later, as the smallest size the user can
    // drag to. While it is still empty, WindowProc leaves the minimum tracking size alone.
    m_rcMinimum = window;
    m_rcMinimum.bottom += HeaderHeight();
    size = RestoreSize(SizeOf(m_rcMinimum));
  } else {
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    CentreOverOwner(m_hWnd);
  }
  // The header takes its width from the client area, so it is created after the sheet has its
  // starting size.
  CreateHeader();
  PlaceFirstPage(start, size);
  // This hook runs before the buttons are moved and before the preset and progress controls have
  // windows: progress calls made from it have no effect, and AttachPresets returns at once.
  if (CExtPropertyPage* page = GetActiveExtPage()) page->OnSheetLayout();
  PlaceTabAndButtons(start, size);
  // The order matters: the progress bar starts at the right of the preset buttons, and
  // AnchorChildren registers the optional controls only if they exist by then.
  if (Has(kExtWizardPresets)) CreatePresetControls();
  if (Has(kExtWizardProgress)) CreateProgressBar();
  if (Has(kExtWizardResizable)) AnchorChildren();
  // Set last, because PlacePage and OnSize rely on the margins measured above. Size messages that
  // arrive during the set-up therefore do not move the page or the tabs.
  m_bLayoutReady = TRUE;
  return result;
}

void CExtWizard::SetButtonCaptions() {
  for (const auto& button : kButtonCaptions) SetDlgItemTextFromResource(this, button.id, button.text);
}

// The frame that the current style adds around an empty client area.
SIZE CExtWizard::FrameSize() const {
  // Growing an empty client rectangle leaves just the borders and the caption: a result of -8,
  // -31, 8, 8 means a frame 16 wide and 39 high.
  RECT frame{0, 0, 0, 0};
  AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongPtrW(m_hWnd, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE)));
  return SizeOf(frame);
}

// The stored client size (never below the minimum), or maximised with a restore rectangle of
// that size centred in the work area. Missing values give the minimum, centred.
SIZE CExtWizard::RestoreSize(SIZE minimum) {
  const SIZE frame = FrameSize();
  const wchar_t* key = m_strKey.GetString();
  const BOOL zoomed = KbaLoadRegBOOLW(key, L"bZoomed", FALSE, 0);
  // The registry holds client sizes while the minimum is a window size, so the frame comes off the
  // default and is added again below. With a minimum width of 516 and a frame of 16, a missing
  // value gives 500 and then 516; a stored 450 gives 466, which is raised to 516.
  const int cx = KbaLoadRegIntW(key, L"cx", minimum.cx - frame.cx, INT32_MIN, INT32_MAX, 0);
  const int cy = KbaLoadRegIntW(key, L"cy", minimum.cy - frame.cy, INT32_MIN, INT32_MAX, 0);
  const int width = std::max(cx + frame.cx, static_cast<int>(minimum.cx));
  const int height = std::max(cy + frame.cy, static_cast<int>(minimum.cy));
  if (zoomed) {
    MaximiseWithRestoreSize(m_hWnd, width, height);
    // The layout must fit the window as it now stands, so the maximised size is returned and not
    // the restore size.
    return WindowSize(m_hWnd);
  }
  ::SetWindowPos(m_hWnd, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  CentreOverOwner(m_hWnd);
  return SIZE{width, height};
}

void CExtWizard::CreateHeader() {
  if (!Has(kExtWizardHeader)) return;
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  m_header.Create(this, RECT{0, 0, client.right, kHeaderHeight});
  const DWORD style = WS_CHILD | SS_NOTIFY;
  // Both banners are created without WS_VISIBLE and stay hidden until ShowHeader asks for them.
  // They end two pixels above the band's lower edge.
  m_rightBanner.Create(L"", style, RECT{client.right - kRightBannerWidth, 0, client.right, kHeaderHeight - 2}, this);
  m_leftBanner.Create(L"", style, RECT{0, 0, kLeftBannerWidth, kHeaderHeight - 2}, this);
}

// The start page below the header, filling the sheet less the margins it had in the layout.
void CExtWizard::PlaceFirstPage(SIZE start, SIZE size) {
  CPropertyPage* page = GetActivePage();
  if (page == nullptr || page->GetSafeHwnd() == nullptr) return;
  const RECT r = ChildRect(m_hWnd, page->m_hWnd);
  const SIZE pageSize = SizeOf(r);
  // The margin is taken from the window size, frame included, and counts the header. With a start
  // of 500 by 400, a page of 480 by 320 and a header of 50 it is 20 by 130; in the 500 by 450
  // sheet the page thus keeps its 480 by 320.
  m_pageMargin = SIZE{start.cx - pageSize.cx, start.cy - pageSize.cy + HeaderHeight()};
  m_pageOrigin = POINT{r.left, r.top + HeaderHeight()};
  ::SetWindowPos(page->m_hWnd, nullptr, m_pageOrigin.x, m_pageOrigin.y, size.cx - m_pageMargin.cx,
                 size.cy - m_pageMargin.cy, SWP_NOZORDER | SWP_NOACTIVATE);
}

// The tabs (tabbed sheet) below the header, and the button row and divider moved by what the
// sheet grew.
void CExtWizard::PlaceTabAndButtons(SIZE start, SIZE size) {
  const int dx = size.cx - start.cx;
  const int dy = size.cy - start.cy;
  CTabCtrl* tab = GetTabControl();
  if (Has(kExtWizardTabbed)) {
    if (tab != nullptr) {
      const RECT r = ChildRect(m_hWnd, tab->m_hWnd);
      // Worked out like the page margin, so that OnSize can size the tabs from the window size
      // alone.
      m_tabMargin = SIZE{start.cx - (r.right - r.left), start.cy - (r.bottom - r.top) + HeaderHeight()};
      ::SetWindowPos(tab->m_hWnd, nullptr, r.left, r.top + HeaderHeight(), size.cx - m_tabMargin.cx,
                     size.cy - m_tabMargin.cy, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // Apply is hidden, and OK and Cancel move further right by its width. If Apply is 75 wide and
    // the sheet grew by 100, they move by 175 and Help by 100.
    int applyWidth = 0;
    if (HWND apply = ::GetDlgItem(m_hWnd, ID_APPLY_NOW)) {
      RECT r{};
      ::GetClientRect(apply, &r);
      applyWidth = r.right;
      ::ShowWindow(apply, SW_HIDE);
    }
    for (const int id : {IDOK, IDCANCEL}) MoveItemBy(m_hWnd, id, dx + applyWidth, dy);
    MoveItemBy(m_hWnd, IDHELP, dx, dy);
  } else {
    if (tab != nullptr) tab->ShowWindow(SW_HIDE);
    for (const int id : {ID_WIZBACK, ID_WIZNEXT, ID_WIZFINISH, IDCANCEL, IDHELP}) MoveItemBy(m_hWnd, id, dx, dy);
  }
  // The divider spans the client area: a line as wide as the window would reach into the frame.
  if (HWND divider = ::GetDlgItem(m_hWnd, ID_PSSEPARATOR)) {
    const RECT r = ChildRect(m_hWnd, divider);
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    ::SetWindowPos(divider, nullptr, 0, r.top + dy, client.right, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

// The label, combo and three icon buttons along the top of Cancel, from the left edge.
void CExtWizard::CreatePresetControls() {
  HWND cancel = ::GetDlgItem(m_hWnd, IDCANCEL);
  // Without a Cancel button to align with there is no preset row; m_bPresetBarCreated stays FALSE
  // and the later preset code is skipped.
  if (cancel == nullptr) return;
  const int top = ChildRect(m_hWnd, cancel).top;
  HFONT font = theThemeManager.GetDialogFont();
  CFont* dialogFont = CFont::FromHandle(font);
  const int x0 = Units(m_hWnd, 7, 0).cx;
  const std::wstring label = LoadText(kPresetLabelText);
  // Measured in the same font that the controls receive below, so that the label's text fits its
  // window.
  const SIZE labelSize = TextSize(label, font);
  m_pPresetLabel->Create(label.c_str(), WS_CHILD | WS_VISIBLE,
                         RECT{x0, top + Units(m_hWnd, 0, 2).cy, x0 + labelSize.cx, top + Units(m_hWnd, 0, 2).cy + labelSize.cy},
                         this);
  const int comboLeft = x0 + labelSize.cx + 5;
  // For a drop-down list the height given at creation includes the opened list, hence 120 units
  // for a control that looks one line high when closed.
  const SIZE combo = Units(m_hWnd, 85, 120);
  m_pPresetCombo->Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST,
                         RECT{comboLeft, top, comboLeft + combo.cx, top + combo.cy}, this, kPresetComboId);
  const SIZE button = Units(m_hWnd, 16, 14);
  // If the combo ends at 300 and a button is 28 wide, the three buttons start at 305, 337 and 369.
  int x = comboLeft + combo.cx + 5;
  const struct {
    CKBitmapButton* button;
    UINT id;
    UINT text;
    int icon;
  } buttons[] = {{m_pPresetSave.get(), kPresetSaveId, kPresetSaveText, kPresetSaveIcon},
                 {m_pPresetDelete.get(), kPresetDeleteId, kPresetDeleteText, kPresetDeleteIcon},
                 {m_pPresetDefault.get(), kPresetDefaultId, kPresetDefaultText, kPresetDefaultIcon}};
  for (const auto& b : buttons) {
    b.button->SetStockIcon(b.icon, TRUE);
    b.button->Create(LoadText(b.text).c_str(), WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW,
                     RECT{x, top - 1, x + button.cx, top - 1 + button.cy}, this, b.id);
    x += button.cx + 4;
  }
  for (CWnd* control : PresetControls()) {
    control->SetFont(dialogFont, FALSE);
  }
  // Set only after all the controls have windows. Anchoring, showing, attaching and command
  // handling test this flag and not the option.
  m_bPresetBarCreated = TRUE;
}

// From the preset buttons (or the pages' left edge) to the Back button.
void CExtWizard::CreateProgressBar() {
  HWND back = ::GetDlgItem(m_hWnd, ID_WIZBACK);
  if (back == nullptr) return;
  const RECT b = ChildRect(m_hWnd, back);
  // `after` is measured from the sheet's left edge and the page origin is added to it as a gap;
  // the same gap is kept before Back. With an origin of 11, a last button ending at 400 and Back
  // at 700, the bar runs from 411 to 689.
  const int after = m_bPresetBarCreated ? ChildRect(m_hWnd, m_pPresetDefault->m_hWnd).right : 0;
  m_progress.Create(WS_CHILD | WS_VISIBLE, RECT{m_pageOrigin.x + after, b.top + 3, b.left - m_pageOrigin.x, b.bottom - 3},
                    this, 0);
}

void CExtWizard::AnchorChildren() {
  // The left banner needs no anchor because it stays in the top left corner. The page and the tabs
  // are not registered either: OnSize sizes them from the stored margins.
  if (m_header.GetSafeHwnd() != nullptr) m_resizeStack.AddWindow(&m_header, RS_LEFT, RS_TOP, RS_RIGHT, RS_TOP);
  if (m_rightBanner.GetSafeHwnd() != nullptr) {
    m_resizeStack.AddWindow(&m_rightBanner, RS_RIGHT, RS_TOP, RS_RIGHT, RS_TOP);
  }
  if (m_progress.GetSafeHwnd() != nullptr) m_resizeStack.AddWindow(&m_progress, RS_LEFT, RS_BOTTOM, RS_RIGHT, RS_BOTTOM);
  for (const int id : {IDCANCEL, IDHELP, ID_WIZBACK, ID_WIZNEXT, ID_WIZFINISH}) {
    m_resizeStack.AddDlgItem(m_hWnd, id, RS_RIGHT, RS_BOTTOM, RS_RIGHT, RS_BOTTOM);
  }
  // OK is anchored only on a tabbed sheet, matching PlaceTabAndButtons, which moves it only there.
  if (Has(kExtWizardTabbed)) m_resizeStack.AddDlgItem(m_hWnd, IDOK, RS_RIGHT, RS_BOTTOM, RS_RIGHT, RS_BOTTOM);
  m_resizeStack.AddDlgItem(m_hWnd, ID_PSSEPARATOR, RS_LEFT, RS_BOTTOM, RS_RIGHT, RS_BOTTOM);
  if (!m_bPresetBarCreated) return;
  for (CWnd* control : PresetControls()) {
    m_resizeStack.AddWindow(control, RS_LEFT, RS_BOTTOM, RS_LEFT, RS_BOTTOM);
  }
}

std::array<CWnd*, 5> CExtWizard::PresetControls() const {
  // These pointers are null without the preset option, so callers check the option or the created
  // flag first.
  return {m_pPresetLabel.get(), m_pPresetCombo.get(), m_pPresetSave.get(), m_pPresetDelete.get(), m_pPresetDefault.get()};
}

// ---- Header, progress and buttons ----

void CExtWizard::SetHeaderTextIds(UINT titleId, UINT subtitleId) {
  if (Has(kExtWizardHeader) && m_header.GetSafeHwnd() != nullptr) m_header.SetTextIds(titleId, subtitleId);
}

void CExtWizard::SetHeaderText(const wchar_t* title, const wchar_t* subtitle) {
  // Texts that arrive before CreateHeader has made the band's window are ignored and not kept for
  // later.
  if (Has(kExtWizardHeader) && m_header.GetSafeHwnd() != nullptr) m_header.SetTexts(title, subtitle);
}

void CExtWizard::SetHeaderState(int icon) {
  if (Has(kExtWizardHeader) && m_header.GetSafeHwnd() != nullptr) m_header.SetIcon(icon);
}

void CExtWizard::ShowHeader(BOOL banner) {
  if (!Has(kExtWizardHeader)) return;
  // The banners are switched only as a pair, while the band itself follows the flag even when a
  // banner has no window.
  if (m_leftBanner.GetSafeHwnd() != nullptr && m_rightBanner.GetSafeHwnd() != nullptr) {
    m_leftBanner.ShowWindow(banner ? SW_SHOW : SW_HIDE);
    m_rightBanner.ShowWindow(banner ? SW_SHOW : SW_HIDE);
  }
  if (m_header.GetSafeHwnd() != nullptr) m_header.SetPlain(banner);
}

void CExtWizard::SetProgressRange(int lower, int upper, int step) {
  if (!Has(kExtWizardProgress) || m_progress.GetSafeHwnd() == nullptr) return;
  m_progress.SetRange32(lower, upper);
  m_progress.SetStep(step);
}

void CExtWizard::SetProgressPos(int position) {
  if (Has(kExtWizardProgress) && m_progress.GetSafeHwnd() != nullptr) m_progress.SetPos(position);
}

void CExtWizard::StepProgress() {
  if (Has(kExtWizardProgress) && m_progress.GetSafeHwnd() != nullptr) m_progress.StepIt();
}

void CExtWizard::ShowProgress(BOOL show) {
  if (Has(kExtWizardProgress) && m_progress.GetSafeHwnd() != nullptr) m_progress.ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void CExtWizard::SetWizardButtonsEx(DWORD enabled, DWORD shown) {
  // The message comes first because it enables the buttons it names; the loop then greys those
  // that are only in `shown`. With `enabled` 1 and `shown` 2 the message carries 3, and afterwards
  // Back is usable, Next is visible but grey and Finish is hidden.
  SendMessage(PSM_SETWIZBUTTONS, 0, static_cast<LPARAM>(enabled | shown));
  for (const auto& button : kWizardButtons) {
    HWND item = ::GetDlgItem(m_hWnd, button.id);
    if (item == nullptr) continue;
    ::ShowWindow(item, ((enabled | shown) & button.bit) != 0 ? SW_SHOWNA : SW_HIDE);
    ::EnableWindow(item, (enabled & button.bit) != 0 ? TRUE : FALSE);
  }
}

void CExtWizard::ShowPresetBar(BOOL show) {
  if (!Has(kExtWizardPresets) || !m_bPresetBarCreated) return;
  for (CWnd* control : PresetControls()) {
    control->ShowWindow(show ? SW_SHOW : SW_HIDE);
  }
}

void CExtWizard::PlacePage(CPropertyPage* page) {
  if (!m_bLayoutReady || page == nullptr || page->GetSafeHwnd() == nullptr) return;
  // With the margin of 20 by 130 from the example in PlaceFirstPage, a sheet enlarged to 700 by
  // 600 gives a page of 680 by 470.
  const SIZE size = WindowSize(m_hWnd);
  ::SetWindowPos(page->m_hWnd, nullptr, m_pageOrigin.x, m_pageOrigin.y, size.cx - m_pageMargin.cx,
                 size.cy - m_pageMargin.cy, SWP_NOZORDER | SWP_NOACTIVATE);
}

// ---- Resizing ----

// The grip at the client area's bottom right corner, while the sheet is not maximised.
void CExtWizard::DrawSizeGrip() {
  if (::IsZoomed(m_hWnd)) {
    // An empty rectangle switches the grip off elsewhere too: the hit test no longer matches, and
    // OnSize has no old place to repaint.
    m_rcGrip = RECT{};
    return;
  }
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  const HDC dc = ::GetDC(m_hWnd);
  if (dc == nullptr) return;
  // The returned rectangle is kept for the hit test in WindowProc and for repainting in OnSize.
  m_rcGrip = theThemeManager.DrawSizeGrip(POINT{client.right - 1, client.bottom - 1}, dc, FALSE);
  ::ReleaseDC(m_hWnd, dc);
}

void CExtWizard::OnSize(int cx, int cy) {
  // A minimised sheet reports a client size of zero; laying out for it would squeeze the children
  // to nothing.
  if (cx == 0 || cy == 0) return;
  // The grip's old place and its new one are painted again.
  if (!IsRectEmpty(&m_rcGrip)) {
    ::InvalidateRect(m_hWnd, &m_rcGrip, TRUE);
    // A 16 by 16 grip in a client area that is now 600 by 400 gives the corner from 584, 384 to
    // 600, 400.
    const RECT corner{cx - (m_rcGrip.right - m_rcGrip.left), cy - (m_rcGrip.bottom - m_rcGrip.top), cx, cy};
    ::InvalidateRect(m_hWnd, &corner, TRUE);
  }
  m_resizeStack.Resize(this);
  if (!m_bLayoutReady) return;
  PlacePage(GetActivePage());
  CTabCtrl* tab = GetTabControl();
  if (Has(kExtWizardTabbed) && tab != nullptr) {
    // `cx` and `cy` are client sizes, but the tab margin was taken from the window size, so the
    // window is measured again.
    const SIZE size = WindowSize(m_hWnd);
    ::SetWindowPos(tab->m_hWnd, nullptr, 0, 0, size.cx - m_tabMargin.cx, size.cy - m_tabMargin.cy,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

// The client size, or the restore rectangle's less the frame when maximised.
void CExtWizard::SaveSize() {
  const bool zoomed = ::IsZoomed(m_hWnd) != FALSE;
  SIZE size{};
  if (zoomed) {
    // While maximised, the size to return to is stored and not the full-screen one. Both branches
    // leave out the frame, which RestoreSize adds back.
    size = RestoreClientSize(m_hWnd, FrameSize());
  } else {
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    size = SizeOf(client);
  }
  const wchar_t* key = m_strKey.GetString();
  KbaSaveRegBOOLW(key, L"bZoomed", zoomed ? TRUE : FALSE, 0);
  KbaSaveRegIntW(key, L"cx", size.cx, 0);
  KbaSaveRegIntW(key, L"cy", size.cy, 0);
}

// ---- Presets ----

CExtPropertyPage* CExtWizard::GetActiveExtPage() const { return dynamic_cast<CExtPropertyPage*>(GetActivePage()); }

void CExtWizard::AttachPresets() {
  const CExtPropertyPage* page = GetActiveExtPage();
  if (page == nullptr || !m_bPresetBarCreated) return;
  // Attaching fills the combo anew, so the key names held by its present entries are freed first.
  FreeItemData();
  CPresetManager::Attach(this, m_pPresetCombo.get(), m_pPresetDelete.get(), page->GetPresetKey().GetString(), FALSE);
}

void CExtWizard::LoadSettings(CString key, BOOL useDefaults, BOOL isLastUsed) {
  // The active page is looked up at each call, so settings follow a change of page. With no active
  // page, or one that is not a CExtPropertyPage, the call does nothing.
  if (CExtPropertyPage* page = GetActiveExtPage()) page->LoadSettings(key, useDefaults, isLastUsed);
}

void CExtWizard::SaveSettings(CString key, BOOL isLastUsed) {
  if (CExtPropertyPage* page = GetActiveExtPage()) page->SaveSettings(key, isLastUsed);
}

void CExtWizard::OnPresetApplied() {
  if (CExtPropertyPage* page = GetActiveExtPage()) page->OnPresetApplied();
}

BOOL CExtWizard::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  const UINT code = HIWORD(wParam);
  // Only a changed selection applies a preset; the combo's other notifications go on to the base
  // class, as do clicks on buttons outside the preset row.
  if (m_bPresetBarCreated && id == kPresetComboId && code == CBN_SELCHANGE) {
    ApplySelected();
    return TRUE;
  }
  if (m_bPresetBarCreated && code == BN_CLICKED) {
    switch (id) {
      case kPresetSaveId: SaveAs(); return TRUE;
      case kPresetDeleteId: DeleteSelected(); return TRUE;
      case kPresetDefaultId: SelectDefault(); return TRUE;
      default: break;
    }
  }
  return CPropertySheet::OnCommand(wParam, lParam);
}

LRESULT CExtWizard::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  const bool resizable = Has(kExtWizardResizable);
  // Done before the base class handles the destruction, while the window can still be asked for
  // its size, style and maximised state.
  if (resizable && message == WM_DESTROY) SaveSize();
  if (resizable && message == WM_NCHITTEST) {
    // The signed casts keep screen coordinates negative on monitors left of or above the primary
    // one: 0xFFF6 must read as -10, not 65526.
    POINT point{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    ::ScreenToClient(m_hWnd, &point);
    // With this answer Windows treats a drag on the grip as a drag on the frame's bottom right
    // corner.
    if (PtInRect(&m_rcGrip, point)) return HTBOTTOMRIGHT;
  }
  const LRESULT result = CPropertySheet::WindowProc(message, wParam, lParam);
  // The combo's entries carry key names of their own, freed as the sheet ends: once its
  // window is being destroyed the combo no longer answers.
  const bool ending = message == WM_CLOSE || (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL || LOWORD(wParam) == ID_WIZFINISH));
  if (ending && m_bPresetBarCreated) FreeItemData();
  // The base class has handled the message by now, so the grip is drawn over what it painted and
  // the minimum size below replaces the one it left.
  if (resizable && message == WM_SIZE) OnSize(LOWORD(lParam), HIWORD(lParam));
  if (resizable && message == WM_PAINT) DrawSizeGrip();
  if (resizable && message == WM_GETMINMAXINFO && !IsRectEmpty(&m_rcMinimum)) {
    reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = POINT{m_rcMinimum.right - m_rcMinimum.left, m_rcMinimum.bottom - m_rcMinimum.top};
  }
  return result;
}
