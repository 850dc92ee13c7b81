// SPDX-License-Identifier: GPL-3.0-or-later
#include <iterator>
#include <memory>
#include <unordered_map>
#include <utility>

#include "platform/gdi/draw.h"
#include "platform/ui/afx/afxapp.h"
#include "platform/ui/afx/afxctl.h"
#include "platform/ui/afx/afxgdi.h"
#include "platform/ui/afx/afxtab.h"
#include "platform/ui/afx/afxwnd.h"
#include "platform/ui/afx/src/afx_ddx.h"
#include "platform/ui/afx/src/afx_msgmap.h"
#include "platform/ui/afx/src/afx_scopes.h"
#include "platform/ui/afx/src/afx_temp_maps.h"
#include "platform/ui/cursor.h"
#include "platform/win/process.h"
#include "platform/win/text.h"

using kp::afx::HandlerAs;

IMPLEMENT_DYNAMIC(CWnd, CCmdTarget)

const AFX_MSGMAP* CWnd::GetThisMessageMap() {
  static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, AfxSig_end, nullptr}};
  static const AFX_MSGMAP map = {&CCmdTarget::GetThisMessageMap, entries};
  return &map;
}

const AFX_MSGMAP* CWnd::GetMessageMap() const { return GetThisMessageMap(); }

namespace {

// Windows belong to threads, so the objects attached to them are kept per thread too.
struct ThreadWindows {
  std::unordered_map<HWND, CWnd*> permanent;
  std::unordered_map<HWND, std::unique_ptr<CWnd>> temporary;
  // The object a creation scope is attaching.
  kp::afx::PendingAttachment creating;
  // The message being handled now, for Default and reflection.
  MSG current{};
};

ThreadWindows& Windows() {
  thread_local ThreadWindows windows;
  return windows;
}

// The WH_CBT hook of creation scopes: attaches the pending object to its window.
LRESULT AttachCreatedWindow(int code, WPARAM wParam, LPARAM lParam) {
  kp::afx::PendingAttachment& pending = Windows().creating;
  if (code == HCBT_CREATEWND && pending.wnd != nullptr &&
      reinterpret_cast<const CBT_CREATEWNDW*>(lParam)->lpcs->lpCreateParams == pending.create_param) {
    const auto hwnd = reinterpret_cast<HWND>(wParam);
    pending.attached = hwnd;
    try {
      std::exchange(pending.wnd, nullptr)->SubclassWindow(hwnd);
    } catch (...) {
      // A failing PreSubclassWindow must not unwind through the window core.
    }
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

HWND HandleOf(LPARAM lParam) { return reinterpret_cast<HWND>(lParam); }

// A temporary object of the class that callers receive for the window: scroll-bar
// notifications hand over CScrollBar pointers, property sheets their CTabCtrl and tree views
// their label edit as a CEdit, so such a control without an object of its own gets one of
// its class (none adds data to CWnd).
std::unique_ptr<CWnd> MakeTemporaryFor(HWND hwnd) {
  wchar_t class_name[32] = {};
  GetClassNameW(hwnd, class_name, static_cast<int>(std::size(class_name)));
  if (kp::EqualsNoCase(class_name, L"ScrollBar")) return std::make_unique<CScrollBar>();
  if (kp::EqualsNoCase(class_name, WC_TABCONTROLW)) return std::make_unique<CTabCtrl>();
  if (kp::EqualsNoCase(class_name, WC_EDITW)) return std::make_unique<CEdit>();
  return std::make_unique<CWnd>();
}

// The control an owner-draw message of the parent is about; null for menus and other
// messages. A measure request names its control by id only: the control may not be
// finished yet, but it is already a child of the parent.
HWND OwnerDrawnControl(HWND parent, UINT message, LPARAM lParam) {
  switch (message) {
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      return item->CtlType == ODT_MENU ? nullptr : item->hwndItem;
    }
    case WM_MEASUREITEM: {
      const auto* item = reinterpret_cast<const MEASUREITEMSTRUCT*>(lParam);
      return item->CtlType == ODT_MENU ? nullptr : GetDlgItem(parent, static_cast<int>(item->CtlID));
    }
    case WM_COMPAREITEM: return reinterpret_cast<const COMPAREITEMSTRUCT*>(lParam)->hwndItem;
    case WM_DELETEITEM: return reinterpret_cast<const DELETEITEMSTRUCT*>(lParam)->hwndItem;
    default: return nullptr;
  }
}

// The CTLCOLOR_* kind a control colour message asks for: the messages run in the kinds' order.
UINT ControlColorKind(UINT message) { return message - WM_CTLCOLORMSGBOX; }

}  // namespace

// ---- Scopes ----

kp::afx::ThreadHook::ThreadHook(int kind, HOOKPROC procedure)
    : hook_(procedure != nullptr ? SetWindowsHookExW(kind, procedure, nullptr, GetCurrentThreadId()) : nullptr) {}

kp::afx::ThreadHook::~ThreadHook() {
  if (hook_ != nullptr) UnhookWindowsHookEx(hook_);
}

kp::afx::CreationAttachment::CreationAttachment(CWnd* wnd, const void* create_param)
    : pending_(Windows().creating, PendingAttachment{wnd, create_param, nullptr}), hook_(WH_CBT, &AttachCreatedWindow) {}

kp::afx::CreationAttachment::~CreationAttachment() {
  // A window freed without its last messages leaves no WM_NCDESTROY to detach the object; the
  // handle map tells whether the object is still attached (a destroyed frame is deleted).
  const HWND attached = Windows().creating.attached;
  if (attached == nullptr || IsWindow(attached)) return;
  if (CWnd* wnd = CWnd::FromHandlePermanent(attached)) wnd->UnsubclassWindow();
}

// ---- Window procedure ----

LRESULT AfxCallWndProc(CWnd* pWnd, HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // The message is current for the length of its handling.
  const kp::afx::ScopedValue<MSG> current(Windows().current, MSG{hWnd, message, wParam, lParam, 0, {}});
  const LRESULT result = pWnd->WindowProc(message, wParam, lParam);
  if (message == WM_NCDESTROY) pWnd->OnNcDestroyed();
  return result;
}

extern "C" LRESULT AfxWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  CWnd* wnd = CWnd::FromHandlePermanent(hWnd);
  if (wnd == nullptr) return DefWindowProcW(hWnd, message, wParam, lParam);
  try {
    return AfxCallWndProc(wnd, hWnd, message, wParam, lParam);
  } catch (...) {
    // A handler's failure must not unwind through the window core.
    return 0;
  }
}

LPCWSTR AfxWndClassName() {
  static constexpr wchar_t kClassName[] = L"KelvoAfxWnd";
  static const ATOM atom = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = &AfxWndProc;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<intptr_t>(COLOR_WINDOW + 1));
    wc.lpszClassName = kClassName;
    return RegisterClassExW(&wc);
  }();
  return atom != 0 ? kClassName : nullptr;
}

// ---- Handle map ----

CWnd::~CWnd() {
  if (m_hWnd != nullptr && FromHandlePermanent(m_hWnd) == this) ::DestroyWindow(m_hWnd);
  if (m_hWnd != nullptr) Detach();
}

CWnd* CWnd::FromHandlePermanent(HWND hWnd) {
  const auto& permanent = Windows().permanent;
  const auto found = permanent.find(hWnd);
  return found == permanent.end() ? nullptr : found->second;
}

CWnd* CWnd::FromHandle(HWND hWnd) {
  if (hWnd == nullptr) return nullptr;
  if (CWnd* wnd = FromHandlePermanent(hWnd)) return wnd;
  std::unique_ptr<CWnd>& temporary = Windows().temporary[hWnd];
  if (!temporary) {
    temporary = MakeTemporaryFor(hWnd);
    temporary->m_hWnd = hWnd;
  }
  return temporary.get();
}

void CWnd::DeleteTempMap() {
  auto& temporary = Windows().temporary;
  // A temporary object only borrows its window.
  for (auto& [hwnd, wnd] : temporary) wnd->m_hWnd = nullptr;
  temporary.clear();
}

size_t kp::afx::TemporaryWindowCount() { return Windows().temporary.size(); }

BOOL CWnd::Attach(HWND hWndNew) {
  if (hWndNew == nullptr || m_hWnd != nullptr || FromHandlePermanent(hWndNew) != nullptr) return FALSE;
  m_hWnd = hWndNew;
  Windows().permanent[hWndNew] = this;
  return TRUE;
}

HWND CWnd::Detach() {
  HWND hwnd = std::exchange(m_hWnd, nullptr);
  if (hwnd != nullptr) Windows().permanent.erase(hwnd);
  return hwnd;
}

// ---- Creation and destruction ----

BOOL CWnd::PreCreateWindow(CREATESTRUCTW& cs) {
  if (cs.lpszClass == nullptr) cs.lpszClass = AfxWndClassName();
  return TRUE;
}

BOOL CWnd::Create(LPCWSTR lpszClassName, LPCWSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                  UINT nID, LPVOID lpParam) {
  return CreateEx(0, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect.left, rect.top, rect.right - rect.left,
                  rect.bottom - rect.top, pParentWnd != nullptr ? pParentWnd->m_hWnd : nullptr,
                  reinterpret_cast<HMENU>(static_cast<uintptr_t>(nID)), lpParam);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCWSTR lpszClassName, LPCWSTR lpszWindowName, DWORD dwStyle, int x, int y,
                    int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu, LPVOID lpParam) {
  if (m_hWnd != nullptr) return FALSE;
  CREATESTRUCTW cs{
      lpParam,        nullptr,       nIDorHMenu, hWndParent, nHeight, nWidth, y, x, static_cast<LONG>(dwStyle),
      lpszWindowName, lpszClassName, dwExStyle};
  if (!PreCreateWindow(cs)) {
    PostNcDestroy();
    return FALSE;
  }
  HWND hwnd = nullptr;
  {
    const kp::afx::CreationAttachment attachment(this, cs.lpCreateParams);
    hwnd = CreateWindowExW(cs.dwExStyle, cs.lpszClass, cs.lpszName, static_cast<DWORD>(cs.style), cs.x, cs.y, cs.cx,
                           cs.cy, cs.hwndParent, cs.hMenu, cs.hInstance, cs.lpCreateParams);
  }
  return hwnd != nullptr && m_hWnd == hwnd;
}

BOOL CWnd::DestroyWindow() {
  if (m_hWnd == nullptr) return FALSE;
  return ::DestroyWindow(m_hWnd);
}

void CWnd::PostNcDestroy() {}

void CWnd::OnNcDestroyed() {
  if (m_pfnSuper != nullptr && IsWindow(m_hWnd)) {
    SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
  }
  m_pfnSuper = nullptr;
  Detach();
  // The end of a thread's main window ends the thread's pump.
  if (CWinThread* thread = AfxGetThread(); thread != nullptr && thread->m_pMainWnd == this) {
    thread->m_pMainWnd = nullptr;
    AfxPostQuitMessage(0);
  }
  PostNcDestroy();
}

// ---- Subclassing ----

BOOL CWnd::HookWindow(HWND hWnd) {
  if (!Attach(hWnd)) return FALSE;
  PreSubclassWindow();
  const auto previous =
      reinterpret_cast<WNDPROC>(SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc)));
  if (previous != &AfxWndProc) m_pfnSuper = previous;
  return TRUE;
}

BOOL CWnd::SubclassWindow(HWND hWnd) {
  if (!IsWindow(hWnd)) return FALSE;
  return HookWindow(hWnd);
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent) {
  if (pParent == nullptr) return FALSE;
  return SubclassWindow(::GetDlgItem(pParent->m_hWnd, static_cast<int>(nID)));
}

HWND CWnd::UnsubclassWindow() {
  if (m_hWnd == nullptr) return nullptr;
  if (m_pfnSuper != nullptr) SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
  m_pfnSuper = nullptr;
  return Detach();
}

void CWnd::PreSubclassWindow() {}

// ---- Message handling ----

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (!OnWndMsg(message, wParam, lParam, &result)) result = DefWindowProc(message, wParam, lParam);
  return result;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (m_pfnSuper != nullptr) return CallWindowProcW(m_pfnSuper, m_hWnd, message, wParam, lParam);
  return DefWindowProcW(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::Default() {
  const MSG& current = Windows().current;
  return DefWindowProc(current.message, current.wParam, current.lParam);
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  LRESULT ignored = 0;
  LRESULT& result = pResult != nullptr ? *pResult : ignored;
  if (message == WM_COMMAND) {
    if (!OnCommand(wParam, lParam)) return FALSE;
    result = 1;
    return TRUE;
  }
  if (message == WM_NOTIFY) return OnNotify(wParam, lParam, &result);
  UINT map_message = message;
  if (IsControlColorMessage(message)) {
    if (ReflectLastMsg(HandleOf(lParam), &result)) return TRUE;
    map_message = WM_CTLCOLOR;
  }
  if (const HWND owner_drawn = OwnerDrawnControl(m_hWnd, message, lParam);
      owner_drawn != nullptr && ReflectLastMsg(owner_drawn, &result)) {
    return TRUE;
  }
  const AFX_MSGMAP_ENTRY* entry = kp::afx::FindEntry(GetMessageMap(), map_message, 0, 0);
  return entry != nullptr && DispatchWndMsg(*entry, message, wParam, lParam, &result);
}

BOOL CWnd::DispatchWndMsg(const AFX_MSGMAP_ENTRY& entry, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  const AFX_PMSG pfn = entry.pfn;
  switch (entry.nSig) {
    case AfxSig_l_w_l:
      *pResult = (this->*HandlerAs<LRESULT(WPARAM, LPARAM)>(pfn))(wParam, lParam);
      return TRUE;
    case AfxSig_v_w_l:
      (this->*HandlerAs<void(WPARAM, LPARAM)>(pfn))(wParam, lParam);
      return TRUE;
    case AfxSig_v_v:
      (this->*HandlerAs<void()>(pfn))();
      return TRUE;
    case AfxSig_i_cs:
      *pResult = (this->*HandlerAs<int(LPCREATESTRUCTW)>(pfn))(reinterpret_cast<LPCREATESTRUCTW>(lParam));
      return TRUE;
    case AfxSig_v_u_ii:
      (this->*HandlerAs<void(UINT, int, int)>(pfn))(static_cast<UINT>(wParam), static_cast<short>(LOWORD(lParam)),
                                                    static_cast<short>(HIWORD(lParam)));
      return TRUE;
    case AfxSig_v_up:
      (this->*HandlerAs<void(UINT_PTR)>(pfn))(wParam);
      return TRUE;
    case AfxSig_v_u_pt:
      (this->*HandlerAs<void(UINT, CPoint)>(pfn))(static_cast<UINT>(wParam), CPoint(lParam));
      return TRUE;
    case AfxSig_v_uuu:
      (this->*HandlerAs<void(UINT, UINT, UINT)>(pfn))(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam));
      return TRUE;
    case AfxSig_v_W:
      (this->*HandlerAs<void(CWnd*)>(pfn))(FromHandle(reinterpret_cast<HWND>(wParam)));
      return TRUE;
    case AfxSig_v_i_dis:
      (this->*HandlerAs<void(int, LPDRAWITEMSTRUCT)>(pfn))(static_cast<int>(wParam),
                                                           reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
      *pResult = TRUE;
      return TRUE;
    case AfxSig_v_uu_W:
      // A scroll bar control's object adds nothing to its CWnd, as with every control class.
      (this->*HandlerAs<void(UINT, UINT, CScrollBar*)>(pfn))(
          LOWORD(wParam), HIWORD(wParam), reinterpret_cast<CScrollBar*>(FromHandle(HandleOf(lParam))));
      return TRUE;
    case AfxSig_b_W_uu:
      *pResult = (this->*HandlerAs<BOOL(CWnd*, UINT, UINT)>(pfn))(FromHandle(reinterpret_cast<HWND>(wParam)),
                                                                  LOWORD(lParam), HIWORD(lParam));
      return TRUE;
    case AfxSig_l_pt:
      *pResult = (this->*HandlerAs<LRESULT(CPoint)>(pfn))(CPoint(lParam));
      return TRUE;
    case AfxSig_b_D:
      *pResult = (this->*HandlerAs<BOOL(CDC*)>(pfn))(CDC::FromHandle(reinterpret_cast<HDC>(wParam)));
      return TRUE;
    case AfxSig_hbr_D_W_u: {
      const HBRUSH brush = (this->*HandlerAs<HBRUSH(CDC*, CWnd*, UINT)>(pfn))(
          CDC::FromHandle(reinterpret_cast<HDC>(wParam)), FromHandle(HandleOf(lParam)), ControlColorKind(message));
      *pResult = reinterpret_cast<LRESULT>(brush);
      return TRUE;
    }
    default:
      return FALSE;
  }
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  HWND control = HandleOf(lParam);
  // Menus and accelerators carry no control: plain commands.
  if (control == nullptr) return OnCmdMsg(id, CN_COMMAND, nullptr, nullptr);
  const UINT code = HIWORD(wParam);
  // What a control reports about the values UpdateData itself puts in is no news to the window.
  if (code != 0 && kp::afx::NotificationsLockedOut(m_hWnd)) return TRUE;
  if (ReflectLastMsg(control)) return TRUE;
  return OnCmdMsg(id, code, nullptr, nullptr);
}

BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* pResult) {
  auto* header = reinterpret_cast<NMHDR*>(lParam);
  if (header == nullptr) return FALSE;
  if (header->hwndFrom != nullptr && ReflectLastMsg(header->hwndFrom, pResult)) return TRUE;
  AFX_NOTIFY notify{pResult, header};
  const int code = static_cast<int>(MAKELONG(LOWORD(header->code), WM_NOTIFY));
  return OnCmdMsg(static_cast<UINT>(header->idFrom), code, &notify, nullptr);
}

BOOL CWnd::ReflectLastMsg(HWND hWndChild, LRESULT* pResult) {
  CWnd* child = FromHandlePermanent(hWndChild);
  if (child == nullptr) return FALSE;
  const MSG& current = Windows().current;
  return child->OnChildNotify(current.message, current.wParam, current.lParam, pResult);
}

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  return ReflectChildNotify(message, wParam, lParam, pResult);
}

BOOL CWnd::ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  LRESULT ignored = 0;
  LRESULT& result = pResult != nullptr ? *pResult : ignored;
  if (message == WM_COMMAND) {
    const AFX_MSGMAP_ENTRY* entry =
        kp::afx::FindEntry(GetMessageMap(), WM_REFLECT_BASE + WM_COMMAND, HIWORD(wParam), 0);
    return entry != nullptr && DispatchCmdMsg(*entry, 0, nullptr);
  }
  if (message == WM_NOTIFY) {
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    AFX_NOTIFY notify{&result, header};
    const AFX_MSGMAP_ENTRY* entry = kp::afx::FindEntry(GetMessageMap(), WM_REFLECT_BASE + WM_NOTIFY, header->code, 0);
    return entry != nullptr && DispatchCmdMsg(*entry, 0, &notify);
  }
  if (IsControlColorMessage(message)) return ReflectedCtlColor(message, wParam, &result);
  return OnWndMsg(WM_REFLECT_BASE + message, wParam, lParam, &result);
}

BOOL CWnd::ReflectedCtlColor(UINT message, WPARAM wParam, LRESULT* pResult) {
  const AFX_MSGMAP_ENTRY* entry = kp::afx::FindEntry(GetMessageMap(), WM_REFLECT_BASE + WM_CTLCOLOR, 0, 0);
  if (entry == nullptr || entry->nSig != AfxSig_hbr_D_u) return FALSE;
  const HBRUSH brush = (this->*HandlerAs<HBRUSH(CDC*, UINT)>(entry->pfn))(
      CDC::FromHandle(reinterpret_cast<HDC>(wParam)), ControlColorKind(message));
  // A control that answers no brush leaves the colours to its parent.
  if (brush == nullptr) return FALSE;
  *pResult = reinterpret_cast<LRESULT>(brush);
  return TRUE;
}

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

BOOL CWnd::WalkPreTranslateTree(HWND hWndStop, MSG* pMsg) {
  for (HWND hwnd = pMsg->hwnd; hwnd != nullptr; hwnd = ::GetParent(hwnd)) {
    CWnd* wnd = FromHandlePermanent(hwnd);
    if (wnd != nullptr && wnd->PreTranslateMessage(pMsg)) return TRUE;
    if (hwnd == hWndStop) break;
  }
  return FALSE;
}
