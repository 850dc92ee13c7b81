// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/filters/filter_page.h"

#include "klu/controls/dialogs/dialog_init.h"
#include "klu/controls/ext_color_button.h"
#include "klu/filters/filter_dialog.h"
#include "klu/filters/filter_helpers.h"
#include "klu/shell/help_request.h"
#include "klu/shell/shell_helpers.h"
#include "platform/ui/user.h"

// Connects a filter's setting page with the dialog that hosts it. A control's change ends in
// CommitChange, which settles the hint, lets pending painting happen, saves the page into its
// queue element and then notifies the host. The host is looked up once, when the page window is
// initialised; until then, or without one, the commit and pick calls return without effect.
// Messages from colour buttons and the preview arrive in WindowProc and are passed to the
// handlers. One tracking balloon serves all of the page's hints.
IMPLEMENT_DYNCREATE(CFilterPage2, CPropertyPage)

CFilterPage2::CFilterPage2() : CFilterPage2(0) {}

CFilterPage2::CFilterPage2(UINT pageId) : CPropertyPage(pageId), pageId_(pageId) {
  const wchar_t* key = GetKeyByPageId(pageId);
  key_ = key != nullptr ? key : L"";
}

CFilterPage2::~CFilterPage2() = default;

CFilterPage2* CFilterPage2::CreateEmpty(UINT pageId) {
  auto* page = new CFilterPage2(pageId);
  // The constructor has already stored the page id and its settings key; Construct then changes
  // only the template the window is built from, so help and lookups still refer to the real
  // element.
  page->Construct(kEmptyTemplate);
  return page;
}

BOOL CFilterPage2::OnInitDialog() {
  // The template's first entries, the data exchange and the Help button (shown only when the
  // application has help); a refused entry ends the page.
  if (!InitDialogFromTemplate(this, m_lpszTemplateName, AfxGetResourceHandle())) return FALSE;
  const HWND sheet = ::GetParent(m_hWnd);
  // The page's parent is the property sheet and the sheet's parent is the dialog.
  // FromHandlePermanent returns only an existing permanent wrapper, so the cast sees the real
  // object, and it gives null for any other kind of window.
  CWnd* dialog = sheet != nullptr ? CWnd::FromHandlePermanent(::GetParent(sheet)) : nullptr;
  host_ = dynamic_cast<CFilterDialog2*>(dialog);
  CreateHint();
  return TRUE;
}

void CFilterPage2::CreateHint() {
  if (hint_.m_hWnd != nullptr || !hint_.Create(this, TTS_BALLOON)) return;
  TOOLINFOW tool{};
  tool.cbSize = sizeof(tool);
  // A tracking tool appears and moves only by message, not by hovering. The window handle and id 0
  // identify it, so ShowHint and HideBalloon must fill in the same pair.
  tool.uFlags = TTF_TRACK;
  tool.hwnd = m_hWnd;
  tool.uId = 0;
  ::GetClientRect(m_hWnd, &tool.rect);
  tool.lpszText = const_cast<wchar_t*>(L"");
  hint_.SendMessage(TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  // Setting a maximum width also lets the tip break long text into several lines.
  hint_.SendMessage(TTM_SETMAXTIPWIDTH, 0, kHintWidth);
}

void CFilterPage2::CommitChange(int immediate) {
  HideHint();
  // Handles waiting paint messages first, so the control shows its new state before the host
  // starts its work.
  if (m_hWnd != nullptr) PumpMessages(m_hWnd, WM_PAINT, WM_PAINT);
  CommitToElement(immediate);
}

void CFilterPage2::CommitToElement(int immediate) {
  if (host_ == nullptr) return;
  const int index = host_->GetPageIndex(this);
  // A negative index means the host does not list this page, so there is no element to write to.
  if (index < 0) return;
  // The save must come before the notification, or the host would react to the element's old
  // values.
  SaveToElement(&host_->Queue(), index);
  host_->OnPageChanged(immediate);
}

void CFilterPage2::BeginColorPick() {
  if (host_ == nullptr) return;
  host_->BeginPreviewPick();
  pickActive_ = TRUE;
}

void CFilterPage2::EndColorPick() {
  if (host_ == nullptr) return;
  host_->EndPreviewPick();
  pickActive_ = FALSE;
}

void CFilterPage2::SetPickAveraging(int on) {
  if (host_ != nullptr) host_->SetPreviewPickAveraging(on);
}

void CFilterPage2::SetPickRawPoint(int on) {
  if (host_ != nullptr) host_->SetPreviewPickRawPoint(on);
}

void CFilterPage2::EnableAllControls(int enable) {
  if (m_hWnd == nullptr) return;
  for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) {
    ::EnableWindow(child, enable ? TRUE : FALSE);
  }
  // The loop has just enabled every child, including those the current mode should keep off;
  // UpdateControls sets these again.
  if (enable) UpdateControls();
}

void CFilterPage2::ShowHint(CWnd* control, const wchar_t* text) {
  if (hint_.m_hWnd == nullptr) return;
  if (text == nullptr || text[0] == L'\0') {
    // Empty text takes the balloon down at once. Clearing the flag first keeps the next HideHint
    // from being used up on a hint that is already gone.
    hintShown_ = FALSE;
    HideBalloon();
    return;
  }
  TOOLINFOW tool{};
  tool.cbSize = sizeof(tool);
  tool.hwnd = m_hWnd;
  tool.uId = 0;
  tool.lpszText = const_cast<wchar_t*>(text);
  hint_.SendMessage(TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
  const HWND over = control != nullptr ? control->m_hWnd : m_hWnd;
  RECT r{};
  ::GetClientRect(over, &r);
  POINT centre{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  ::ClientToScreen(over, &centre);
  // Text and position are set before activation, so the balloon does not first appear with old
  // content or in an old place.
  hint_.SendMessage(TTM_TRACKPOSITION, 0, MAKELPARAM(centre.x, centre.y));
  hint_.SendMessage(TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&tool));
  hintShown_ = TRUE;
  trackActive_ = TRUE;
}

void CFilterPage2::ShowHintId(CWnd* control, int stringId) {
  const std::wstring text = LoadText(static_cast<UINT>(stringId));
  ShowHint(control, text.c_str());
}

void CFilterPage2::HideHint() {
  // The commit that follows a hint at once leaves it up; the next hide takes it down.
  if (hintShown_) {
    hintShown_ = FALSE;
    return;
  }
  HideBalloon();
}

void CFilterPage2::HideBalloon() {
  if (hint_.m_hWnd == nullptr) return;
  TOOLINFOW tool{};
  tool.cbSize = sizeof(tool);
  tool.hwnd = m_hWnd;
  tool.uId = 0;
  hint_.SendMessage(TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&tool));
  trackActive_ = FALSE;
}

void CFilterPage2::OnValueChanged() { CommitChange(0); }

void CFilterPage2::OnModeChanged() {
  // Dependent controls are updated before the commit because the host may take time to respond.
  UpdateControls();
  CommitChange(0);
}

void CFilterPage2::OnValueEdited() {
  UpdateData(TRUE);
  UpdateControls();
  CommitChange(0);
}

void CFilterPage2::OnValuePulled() {
  UpdateData(TRUE);
  CommitChange(0);
}

LRESULT CFilterPage2::OnColorChanged(WPARAM, LPARAM) {
  CommitChange(0);
  return 0;
}

LRESULT CFilterPage2::OnPickStart(WPARAM, LPARAM) {
  BeginColorPick();
  return 0;
}

LRESULT CFilterPage2::OnPickEnd(WPARAM, LPARAM) {
  EndColorPick();
  return 0;
}

// Both flags count: hintShown_ is dropped by the first hide, while trackActive_ lasts until the
// balloon is really taken down.
BOOL CFilterPage2::IsHintShown() const { return hint_.m_hWnd != nullptr && (hintShown_ || trackActive_); }

LRESULT CFilterPage2::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case kPickedColourMessage:
      OnPickedColor(static_cast<COLORREF>(wParam));
      return 0;
    case kPickedPointMessage:
      OnPreviewPoint(static_cast<int>(wParam), static_cast<int>(lParam));
      return 0;
    // Every page's colour buttons talk to it the same way.
    case WM_KLU_COLORCHOSEN:
      return OnColorChanged(wParam, lParam);
    case WM_KLU_PICKSTARTED:
      return OnPickStart(wParam, lParam);
    case WM_KLU_PICKENDED:
      return OnPickEnd(wParam, lParam);
    case WM_HELP:
      // Help topics go by command id, so the page id is first translated through the registry.
      OpenHelpTopic(this, static_cast<UINT>(GetNameIdByPageId(static_cast<unsigned>(GetPageId()))), m_hWnd);
      return 0;
    case WM_DESTROY:
      // The balloon goes while the page window still exists, and the break still lets the base
      // class handle the message.
      if (hint_.m_hWnd != nullptr) hint_.DestroyWindow();
      break;
    default:
      break;
  }
  return CPropertyPage::WindowProc(message, wParam, lParam);
}
