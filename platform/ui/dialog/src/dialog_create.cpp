// SPDX-License-Identifier: GPL-3.0-or-later
// Dialogs made from templates, modeless and modal, and their end.
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/ui/core/src/api_guard.h"
#include "platform/ui/dialog.h"
#include "platform/ui/dialog/src/dialog_class.h"
#include "platform/ui/dialog/src/dialog_navigation.h"
#include "platform/ui/dialog/src/dialog_state.h"
#include "platform/ui/dialog/src/dialog_template.h"
#include "platform/ui/monitor.h"

namespace kp::ui {

namespace {

struct DialogRequest {
  HINSTANCE instance = nullptr;
  HWND parent = nullptr;
  DLGPROC procedure = nullptr;
  LPARAM param = 0;
  bool modal = false;
};

RECT ItemRect(SHORT x, SHORT y, SHORT cx, SHORT cy, BaseUnits units) {
  return MapDialogUnits(RECT{x, y, x + cx, y + cy}, units);
}

// The top-left corner of a top-level dialog on the screen: centred on the work area of the
// owner's monitor with DS_CENTER, else the template position from the owner's client origin
// (from the screen origin with DS_ABSALIGN or without an owner).
POINT TopLevelOrigin(const DialogSpec& spec, const RECT& client, SIZE window, HWND owner) {
  if (spec.style & DS_CENTER) {
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    GetMonitorInfoW(MonitorFromWindow(owner, MONITOR_DEFAULTTOPRIMARY), &info);
    const RECT& work = info.rcWork;
    return POINT{work.left + (work.right - work.left - window.cx) / 2,
                 work.top + (work.bottom - work.top - window.cy) / 2};
  }
  POINT origin{client.left, client.top};
  if (owner != nullptr && !(spec.style & DS_ABSALIGN)) ClientToScreen(owner, &origin);
  return origin;
}

DWORD WindowStyleOf(const DialogSpec& spec) {
  DWORD style = spec.style & ~WS_VISIBLE;
  if (spec.style & DS_CONTROL) style &= ~(WS_CAPTION | WS_SYSMENU);
  return style;
}

DWORD ExtendedStyleOf(const DialogSpec& spec) {
  DWORD ex_style = spec.ex_style;
  if (spec.style & DS_CONTROL) ex_style |= WS_EX_CONTROLPARENT;
  if (spec.style & DS_MODALFRAME) ex_style |= WS_EX_DLGMODALFRAME;
  return ex_style;
}

HWND CreateDialogWindow(const DialogSpec& spec, const DialogRequest& request, const DialogState& state) {
  const DWORD style = WindowStyleOf(spec);
  const DWORD ex_style = ExtendedStyleOf(spec);
  const RECT client = ItemRect(spec.x, spec.y, spec.cx, spec.cy, state.units);
  RECT frame{0, 0, client.right - client.left, client.bottom - client.top};
  AdjustWindowRectEx(&frame, style, FALSE, ex_style);
  const SIZE size{frame.right - frame.left, frame.bottom - frame.top};
  const bool child = (style & WS_CHILD) != 0;
  HWND parent = child || request.parent == nullptr ? request.parent : GetAncestor(request.parent, GA_ROOT);
  const POINT origin = child ? POINT{client.left, client.top} : TopLevelOrigin(spec, client, size, parent);
  const std::wstring& class_name = spec.class_name.empty() ? std::wstring(WC_DIALOG) : spec.class_name;
  return CreateWindowExW(ex_style, class_name.c_str(), spec.title.c_str(), style, origin.x, origin.y, size.cx,
                         size.cy, parent, nullptr, request.instance, reinterpret_cast<LPVOID>(request.param));
}

bool CreateItem(HWND dialog, const DialogItemSpec& item, HINSTANCE instance, const DialogState& state) {
  const RECT rect = ItemRect(item.x, item.y, item.cx, item.cy, state.units);
  const void* data = item.creation_data.empty() ? nullptr : item.creation_data.data();
  HWND control = CreateWindowExW(item.ex_style | WS_EX_NOPARENTNOTIFY, item.class_name.c_str(), item.title.c_str(),
                                 item.style | WS_CHILD, rect.left, rect.top, rect.right - rect.left,
                                 rect.bottom - rect.top, dialog, reinterpret_cast<HMENU>(uintptr_t{item.id}),
                                 instance, const_cast<void*>(data));
  if (control == nullptr) return false;
  if (state.font != nullptr) SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(state.font), FALSE);
  return true;
}

// The first push button with the default style gives the dialog its default id.
void FindDefaultId(HWND dialog, DialogState& state) {
  for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    if (DialogCode(child) & DLGC_DEFPUSHBUTTON) {
      state.default_id = static_cast<WORD>(GetDlgCtrlID(child));
      return;
    }
  }
}

// WM_INITDIALOG with the first tab stop; a TRUE answer gives that control the focus, unless
// the procedure ended the dialog there. A child dialog made hidden (a page or panel shown later)
// leaves the focus where it is: the window the user types in keeps it. Where the focus ends up
// inside the dialog is where activation brings it back.
void InitializeDialog(HWND dialog, const DialogSpec& spec, const DialogRequest& request, DialogState& state) {
  HWND first = GetNextDlgTabItem(dialog, nullptr, FALSE);
  const LRESULT answer = SendMessageW(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), request.param);
  if (!IsWindow(dialog) || state.ended) return;
  const bool shown = !(spec.style & WS_CHILD) || (spec.style & WS_VISIBLE);
  if (answer != 0 && shown) SetDialogFocus(dialog, GetNextDlgTabItem(dialog, nullptr, FALSE));
  HWND focus = GetFocus();
  if (focus != nullptr && IsChild(dialog, focus)) state.saved_focus = focus;
}

std::shared_ptr<DialogState> MakeState(const DialogSpec& spec) {
  auto state = std::make_shared<DialogState>();
  if (spec.style & DS_SETFONT) {
    state->owned_font = CreateTemplateFont(spec);
    state->font = state->owned_font;
  }
  state->units = FontBaseUnits(state->font);
  return state;
}

HWND CreateFromSpec(const DialogSpec& spec, const DialogRequest& request) {
  if (!EnsureDialogClasses()) return nullptr;
  auto state = MakeState(spec);
  HWND dialog = CreateDialogWindow(spec, request, *state);
  if (dialog == nullptr) return nullptr;
  AttachDialogState(dialog, state);
  SetWindowLongPtrW(dialog, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(request.procedure));
  if (state->font != nullptr) SendMessageW(dialog, WM_SETFONT, reinterpret_cast<WPARAM>(state->font), FALSE);
  for (const DialogItemSpec& item : spec.items) {
    if (CreateItem(dialog, item, request.instance, *state) || (spec.style & DS_NOFAILCREATE)) continue;
    DestroyWindow(dialog);
    return nullptr;
  }
  FindDefaultId(dialog, *state);
  InitializeDialog(dialog, spec, request, *state);
  if (!IsWindow(dialog)) return nullptr;
  if ((spec.style & WS_VISIBLE) && !request.modal) ShowWindow(dialog, SW_SHOWNORMAL);
  return dialog;
}

HWND CreateFromTemplate(const std::optional<DialogSpec>& spec, const DialogRequest& request) {
  if (!spec) {
    if (GetLastError() == ERROR_SUCCESS) SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return CreateFromSpec(*spec, request);
}

void EnableOwner(DialogState& state) {
  HWND owner = state.disabled_owner;
  state.disabled_owner = nullptr;
  if (owner != nullptr) EnableWindow(owner, TRUE);
}

struct ModalContext {
  HWND dialog;
  HWND owner;
  std::shared_ptr<DialogState> state;
  bool shown = false;
  bool idle_messages = true;
};

bool ModalDone(void* context) {
  const auto& modal = *static_cast<ModalContext*>(context);
  return modal.state->ended || !IsWindow(modal.dialog);
}

bool ModalFilter(MSG& msg, void* context) {
  const auto& modal = *static_cast<ModalContext*>(context);
  return IsDialogMessageW(modal.dialog, &msg) != FALSE;
}

// The dialog appears the first time its queue runs empty; the owner hears of every idle turn.
void ModalIdle(void* context) {
  auto& modal = *static_cast<ModalContext*>(context);
  if (!modal.shown && !modal.state->ended) {
    modal.shown = true;
    ShowWindow(modal.dialog, SW_SHOWNORMAL);
  }
  if (modal.owner != nullptr && modal.idle_messages) {
    SendMessageW(modal.owner, WM_ENTERIDLE, MSGF_DIALOGBOX, reinterpret_cast<LPARAM>(modal.dialog));
  }
}

INT_PTR RunModal(HWND dialog, HWND owner, DWORD template_style) {
  ModalContext modal{dialog, owner, FindDialogState(dialog)};
  modal.idle_messages = !(template_style & DS_NOIDLEMSG);
  if (!modal.state) return -1;
  // A dialog that ended during WM_INITDIALOG never shows, so its owner stays as it is.
  if (owner != nullptr && !modal.state->ended && IsWindowEnabled(owner)) {
    EnableWindow(owner, FALSE);
    modal.state->disabled_owner = owner;
  }
  ModalLoop loop;
  loop.msgf_code = MSGF_DIALOGBOX;
  loop.done = ModalDone;
  loop.filter = ModalFilter;
  loop.idle = ModalIdle;
  loop.context = &modal;
  if (!modal.state->ended) RunModalLoop(loop);
  EnableOwner(*modal.state);
  if (IsWindow(dialog)) DestroyWindow(dialog);
  return modal.state->result;
}

INT_PTR DialogBoxFromTemplate(const std::optional<DialogSpec>& spec, DialogRequest request) {
  request.modal = true;
  HWND owner = request.parent != nullptr ? GetAncestor(request.parent, GA_ROOT) : nullptr;
  HWND dialog = CreateFromTemplate(spec, request);
  if (dialog == nullptr) return -1;
  return RunModal(dialog, owner, spec->style);
}

}  // namespace

}  // namespace kp::ui

HWND CreateDialogIndirectParamW(HINSTANCE hInstance, LPCDLGTEMPLATEW lpTemplate, HWND hWndParent,
                                DLGPROC lpDialogFunc, LPARAM dwInitParam) {
  return kp::ui::RunGuarded<HWND>(nullptr, [&] {
    SetLastError(ERROR_SUCCESS);
    return kp::ui::CreateFromTemplate(kp::ui::ReadDialogTemplate(lpTemplate),
                                      {hInstance, hWndParent, lpDialogFunc, dwInitParam});
  });
}

HWND CreateDialogParamW(HINSTANCE hInstance, LPCWSTR lpTemplateName, HWND hWndParent, DLGPROC lpDialogFunc,
                        LPARAM dwInitParam) {
  return kp::ui::RunGuarded<HWND>(nullptr, [&] {
    SetLastError(ERROR_SUCCESS);
    return kp::ui::CreateFromTemplate(kp::ui::ReadDialogTemplate(hInstance, lpTemplateName),
                                      {hInstance, hWndParent, lpDialogFunc, dwInitParam});
  });
}

INT_PTR DialogBoxIndirectParamW(HINSTANCE hInstance, LPCDLGTEMPLATEW hDialogTemplate, HWND hWndParent,
                                DLGPROC lpDialogFunc, LPARAM dwInitParam) {
  return kp::ui::RunGuarded<INT_PTR>(-1, [&] {
    SetLastError(ERROR_SUCCESS);
    return kp::ui::DialogBoxFromTemplate(kp::ui::ReadDialogTemplate(hDialogTemplate),
                                         {hInstance, hWndParent, lpDialogFunc, dwInitParam});
  });
}

INT_PTR DialogBoxParamW(HINSTANCE hInstance, LPCWSTR lpTemplateName, HWND hWndParent, DLGPROC lpDialogFunc,
                        LPARAM dwInitParam) {
  return kp::ui::RunGuarded<INT_PTR>(-1, [&] {
    SetLastError(ERROR_SUCCESS);
    return kp::ui::DialogBoxFromTemplate(kp::ui::ReadDialogTemplate(hInstance, lpTemplateName),
                                         {hInstance, hWndParent, lpDialogFunc, dwInitParam});
  });
}

BOOL EndDialog(HWND hDlg, INT_PTR nResult) {
  return kp::ui::RunGuarded<BOOL>(FALSE, [&]() -> BOOL {
    const auto state = kp::ui::FindDialogState(hDlg);
    if (!state) {
      SetLastError(IsWindow(hDlg) ? ERROR_WINDOW_NOT_DIALOG : ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    state->ended = true;
    state->result = nResult;
    kp::ui::EnableOwner(*state);
    ShowWindow(hDlg, SW_HIDE);
    PostMessageW(hDlg, WM_NULL, 0, 0);  // wakes the modal loop so it sees the end
    return TRUE;
  });
}

LONG GetDialogBaseUnits() {
  return kp::ui::RunGuarded<LONG>(0, [] {
    const kp::ui::BaseUnits units = kp::ui::FontBaseUnits(nullptr);
    return static_cast<LONG>(MAKELONG(static_cast<WORD>(units.x), static_cast<WORD>(units.y)));
  });
}

BOOL MapDialogRect(HWND hDlg, LPRECT lpRect) {
  return kp::ui::RunGuarded<BOOL>(FALSE, [&]() -> BOOL {
    const auto state = kp::ui::FindDialogState(hDlg);
    if (!state || lpRect == nullptr) {
      SetLastError(state ? ERROR_INVALID_PARAMETER : ERROR_WINDOW_NOT_DIALOG);
      return FALSE;
    }
    *lpRect = kp::ui::MapDialogUnits(*lpRect, state->units);
    return TRUE;
  });
}
