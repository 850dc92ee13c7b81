// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/dialog/tests/dialog_test_support.h"

#include <algorithm>
#include <iterator>

namespace dialog_test {

namespace {

// Stands in for the standard controls and drives dialogs for the tests. The window procedures
// answer the dialog manager's queries and append chosen messages to one shared log, while
// TestDialogProc collects clicked ids and passes messages to a replaceable handler. The log, the
// commands, the handler and the idle hook live in function-local statics shared by every window
// and test, so Clear has to run between tests. The key and character helpers give their input to
// IsDialogMessageW first, so the dialog manager can act before a control does.
void Record(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) { Log().push_back({hwnd, message, wParam, lParam}); }

DWORD StyleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)); }

// The codes the standard button answers for each button type.
LRESULT ButtonCode(HWND button) {
  // The button type is a number in the low bits, not a set of flags, so it is masked and compared
  // whole: BS_DEFPUSHBUTTON is 1 and BS_AUTORADIOBUTTON is 9, which share a bit.
  switch (StyleOf(button) & BS_TYPEMASK) {
    case BS_DEFPUSHBUTTON: return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
    case BS_PUSHBUTTON: return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON: return DLGC_BUTTON | DLGC_RADIOBUTTON;
    case BS_GROUPBOX: return DLGC_STATIC;
    default: return DLGC_BUTTON;
  }
}

LRESULT ButtonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_GETDLGCODE: return ButtonCode(hwnd);
    case BM_SETSTYLE:
      Record(hwnd, message, wParam, lParam);
      SetWindowLongW(hwnd, GWL_STYLE, static_cast<LONG>(wParam));
      return 0;
    case BM_CLICK:
      Record(hwnd, message, wParam, lParam);
      // Sent, not posted, so the parent has finished handling the click when BM_CLICK returns.
      SendMessageW(GetParent(hwnd), WM_COMMAND, MAKELONG(static_cast<WORD>(GetDlgCtrlID(hwnd)), BN_CLICKED),
                   reinterpret_cast<LPARAM>(hwnd));
      return 0;
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

LRESULT EditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_GETDLGCODE: return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    case EM_SETSEL:
    case WM_CHAR:
    case WM_KEYDOWN: Record(hwnd, message, wParam, lParam); return 0;
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

LRESULT StaticProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_GETDLGCODE) return DLGC_STATIC;
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

LRESULT OwnerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_ENABLE || message == WM_ENTERIDLE) Record(hwnd, message, wParam, lParam);
  // The modal call is still blocking its caller here, which gives a test its chance to work the
  // open dialog.
  if (message == WM_ENTERIDLE && OnIdle()) OnIdle()(reinterpret_cast<HWND>(lParam));
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

void RegisterOne(const wchar_t* name, WNDPROC procedure) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = procedure;
  wc.lpszClassName = name;
  RegisterClassExW(&wc);
}

BOOL SendToDialog(HWND dialog, UINT message, WPARAM wParam) {
  MSG msg{};
  msg.hwnd = GetFocus() != nullptr ? GetFocus() : dialog;
  msg.message = message;
  msg.wParam = wParam;
  // On FALSE nothing dispatches the message here, so it goes no further.
  return IsDialogMessageW(dialog, &msg);
}

}  // namespace

void RegisterTestClasses() {
  // The static's initializer runs once, which lets every creator call this freely; registering a
  // class name twice would fail.
  static const bool registered = [] {
    RegisterOne(kButton, ButtonProc);
    RegisterOne(kEdit, EditProc);
    RegisterOne(kStatic, StaticProc);
    RegisterOne(kOwner, OwnerProc);
    return true;
  }();
  (void)registered;
}

std::vector<Received>& Log() {
  static std::vector<Received> log;
  return log;
}

std::vector<Received> LogOf(UINT message) {
  std::vector<Received> found;
  std::copy_if(Log().begin(), Log().end(), std::back_inserter(found),
               [message](const Received& r) { return r.message == message; });
  return found;
}

std::function<INT_PTR(HWND, UINT, WPARAM, LPARAM)>& Handler() {
  static std::function<INT_PTR(HWND, UINT, WPARAM, LPARAM)> handler;
  return handler;
}

std::vector<int>& Commands() {
  static std::vector<int> commands;
  return commands;
}

std::function<void(HWND)>& OnIdle() {
  static std::function<void(HWND)> on_idle;
  return on_idle;
}

void Clear() {
  Log().clear();
  Commands().clear();
  // An empty function makes TestDialogProc fall back to its default answer. Tests capture their
  // locals by reference, so a handler must not outlive its test.
  Handler() = nullptr;
  OnIdle() = nullptr;
}

INT_PTR TestDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // Noted before the handler runs, so its answer cannot hide a click. BN_CLICKED is 0, so a
  // WM_COMMAND with an empty high word counts too.
  if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) Commands().push_back(LOWORD(wParam));
  if (Handler()) return Handler()(dialog, message, wParam, lParam);
  return message == WM_INITDIALOG ? TRUE : FALSE;
}

kp::ui::DialogItemSpec Item(const wchar_t* class_name, const wchar_t* title, DWORD id, DWORD style, SHORT x, SHORT y,
                            SHORT cx, SHORT cy) {
  return kp::ui::DialogItem(class_name, title, id, style, x, y, cx, cy);
}

kp::ui::DialogSpec Spec(std::vector<kp::ui::DialogItemSpec> items, DWORD extra_style) {
  kp::ui::DialogSpec spec;
  spec.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE | DS_SETFONT | DS_MODALFRAME | extra_style;
  spec.x = 10;
  spec.y = 10;
  spec.cx = 200;
  spec.cy = 120;
  spec.title = L"Test dialog";
  spec.items = std::move(items);
  return spec;
}

LPCDLGTEMPLATEW AsTemplate(const std::vector<std::byte>& bytes) {
  return reinterpret_cast<LPCDLGTEMPLATEW>(bytes.data());
}

HWND CreateTestDialog(const kp::ui::DialogSpec& spec, HWND parent, LPARAM param) {
  RegisterTestClasses();
  // A local is enough, as the template is only read during the create call; AsTemplate merely
  // borrows the bytes.
  const std::vector<std::byte> bytes = kp::ui::DialogTemplateBytes(spec);
  return CreateDialogIndirectParamW(nullptr, AsTemplate(bytes), parent, TestDialogProc, param);
}

HWND CreateOwner() {
  RegisterTestClasses();
  return CreateWindowExW(0, kOwner, L"Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 600, 400, nullptr, nullptr,
                         nullptr, nullptr);
}

BOOL PressKey(HWND dialog, int vk) { return SendToDialog(dialog, WM_KEYDOWN, static_cast<WPARAM>(vk)); }

BOOL TypeChar(HWND dialog, wchar_t ch, bool alt) {
  return SendToDialog(dialog, alt ? WM_SYSCHAR : WM_CHAR, static_cast<WPARAM>(ch));
}

std::wstring TextOf(HWND hwnd) {
  wchar_t text[256] = {};
  GetWindowTextW(hwnd, text, 256);
  return text;
}

namespace {

// A timer procedure gets no user data, so the pending answer travels through this pointer, set
// only while ClickAnswering runs.
BoxAnswer* g_answer = nullptr;

void AnswerBox(HWND, UINT, UINT_PTR timer, DWORD) {
  const HWND box = GetActiveWindow();
  // Until a window with the wanted button is active, the timer keeps ticking and tries again.
  if (!g_answer || !box || !GetDlgItem(box, g_answer->button)) return;
  // Stopped before the click, so one ClickAnswering call answers at most one box.
  KillTimer(nullptr, timer);
  // The text has to be read before the click closes the box.
  g_answer->text = TextOf(GetDlgItem(box, 0xFFFF));
  ++g_answer->shown;
  SendDlgItemMessageW(box, g_answer->button, BM_CLICK, 0, 0);
}

}  // namespace

void ClickAnswering(HWND dialog, int id, BoxAnswer& answer) {
  g_answer = &answer;
  // Without a window the system picks the timer id, so the returned one is needed to stop it.
  const UINT_PTR timer = SetTimer(nullptr, 0, 10, AnswerBox);
  SendDlgItemMessageW(dialog, id, BM_CLICK, 0, 0);
  // Needed when the click showed no box and the timer is still running.
  KillTimer(nullptr, timer);
  g_answer = nullptr;
}

void PumpDialog(HWND dialog) {
  MSG msg{};
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (IsDialogMessageW(dialog, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

void InjectKey(HWND dialog, UINT vk, bool down) {
  kp::ui::InjectKey(vk, down);
  PumpDialog(dialog);
}

void InjectLeftButton(HWND dialog, HWND item, bool down) {
  RECT rect{};
  GetWindowRect(item, &rect);
  kp::ui::InjectMouseButton(kp::ui::MouseButton::kLeft, down,
                            POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2});
  PumpDialog(dialog);
}

int ButtonType(HWND button) { return static_cast<int>(StyleOf(button) & BS_TYPEMASK); }

}  // namespace dialog_test
