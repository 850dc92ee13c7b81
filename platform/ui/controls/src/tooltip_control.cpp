// SPDX-License-Identifier: GPL-3.0-or-later
// The tip control. It learns where the mouse is from relayed messages (TTM_RELAYEVENT, or
// its own procedure in front of TTF_SUBCLASS tools' windows); a pointer resting on a tool
// for the initial delay shows the tool's text in a top-most popup that never activates,
// until the autopop delay passes, the pointer leaves the tool or a button is pressed.
// Moving from one tool's shown tip to another tool takes the reshow delay. Tracking tools
// (TTF_TRACK) show and move only when told. All delays run on the host's clock (SetTimer).
// With TTS_BALLOON the tip is a rounded balloon whose stem points at the tip's point (the
// tracking point, the pointer or the middle of a centred tool's lower edge): the balloon
// hangs below that point, or stands above it where the screen has no room below.
#include "platform/ui/controls/src/tooltip_control.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/region.h"
#include "platform/gdi/text.h"
#include "platform/ui/controls/src/control_classes_b.h"
#include "platform/ui/controls/src/control_paint.h"
#include "platform/ui/controls/src/tooltip_subclass.h"
#include "platform/ui/cursor.h"
#include "platform/ui/monitor.h"
#include "platform/ui/notify.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/tooltip.h"
#include "platform/ui/user.h"
#include "platform/win/resource.h"

namespace kp::ui {
namespace {

constexpr UINT_PTR kShowTimer = 1;
constexpr UINT_PTR kPopTimer = 2;
constexpr UINT_PTR kLeaveTimer = 3;
constexpr UINT kLeaveCheckInterval = 100;
constexpr int kMargin = 3;
constexpr int kBorder = 1;
constexpr int kBelowCursor = 20;
constexpr size_t kDisplayInfoChars = 80;  // NMTTDISPINFOW::szText, also what old callers expect
constexpr int kResourceTextChars = 1024;
constexpr int kBalloonPadding = 8;
constexpr int kBalloonCorner = 12;
constexpr int kStemHeight = 14;
constexpr int kStemWidth = 14;
constexpr int kStemInset = 18;  // from the balloon's side to the stem's point, where the screen allows

struct ToolKey {
  HWND hwnd = nullptr;
  UINT_PTR id = 0;
  bool operator==(const ToolKey&) const = default;
};

struct Tool {
  ToolKey key;
  UINT flags = 0;
  RECT rect{};
  HINSTANCE hinst = nullptr;
  std::wstring text;
  bool callback = false;
  LPARAM lParam = 0;

  // The window whose mouse messages belong to the tool.
  HWND window() const { return (flags & TTF_IDISHWND) ? reinterpret_cast<HWND>(key.id) : key.hwnd; }
};

ToolKey KeyOf(const TTTOOLINFOW& info) { return ToolKey{info.hwnd, info.uId}; }

std::wstring LoadResourceText(HINSTANCE instance, UINT id) {
  std::wstring text(kResourceTextChars, L'\0');
  text.resize(static_cast<size_t>(std::max(0, LoadStringW(instance, id, text.data(), kResourceTextChars))));
  return text;
}

// A text given as a string, a resource id (with an instance) or the callback mark.
void SetToolText(Tool& tool, HINSTANCE instance, LPCWSTR text) {
  tool.callback = text == LPSTR_TEXTCALLBACKW;
  if (tool.callback || !text) return tool.text.clear();
  if (IS_INTRESOURCE(text)) {
    tool.text = LoadResourceText(instance, static_cast<UINT>(reinterpret_cast<uintptr_t>(text)));
    return;
  }
  tool.text = text;
}

void CopyBounded(const std::wstring& text, LPWSTR out, size_t capacity) {
  if (!out || capacity == 0 || out == LPSTR_TEXTCALLBACKW) return;
  const size_t count = std::min(text.size(), capacity - 1);
  std::copy_n(text.data(), count, out);
  out[count] = L'\0';
}

class TooltipControl {
 public:
  TooltipControl() { SetDelay(TTDT_AUTOMATIC, -1); }

  LRESULT Handle(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

 private:
  void MakePopup() const;
  Tool* Find(const ToolKey& key);
  Tool* Find(const std::optional<ToolKey>& key) { return key ? Find(*key) : nullptr; }
  std::optional<ToolKey> ToolAt(HWND window, POINT client) const;
  bool MayShowFor(HWND window) const;

  // Tools.
  BOOL AddTool(const TTTOOLINFOW* info);
  void DeleteTool(const TTTOOLINFOW* info);
  void Forget(const Tool& tool);
  BOOL GetToolInfo(const Tool& tool, TTTOOLINFOW* info) const;
  void SetToolInfo(const TTTOOLINFOW* info);
  void UpdateText(const TTTOOLINFOW* info);

  // Showing and hiding.
  void Relay(const MSG* msg);
  void OnPointerAt(HWND window, POINT client);
  void StartShowTimer(const ToolKey& key, int delay);
  void Show(ToolKey key);
  std::wstring ResolveText(Tool& tool);
  UINT TextFormat() const;
  SIZE TipSize(const std::wstring& text) const;
  RECT TextInset() const;
  BOOL AdjustRect(bool larger, RECT* rect) const;
  POINT TipPosition(const Tool& tool, SIZE size);
  POINT AnchorOf(const Tool& tool, SIZE size) const;
  bool balloon() const { return (GetWindowLongW(hwnd_, GWL_STYLE) & TTS_BALLOON) != 0; }
  int TitleHeight() const;
  LRESULT NotifyTool(const Tool& tool, UINT code) const;
  void Hide();
  void CancelPending();
  void CheckPointerLeft();
  void TrackActivate(bool activate, const TTTOOLINFOW* info);
  void TrackPosition(LPARAM lParam);
  void PopUp();

  // Delays and drawing.
  void SetDelay(WPARAM which, int value);
  LRESULT GetDelay(WPARAM which) const;
  void Paint();
  void PaintTip(HDC dc, const RECT& client, UINT format) const;
  RECT PaintBalloon(HDC dc, const RECT& client) const;
  void ShapeBalloon(SIZE size) const;
  LRESULT CustomDraw(NMTTCUSTOMDRAW& draw, DWORD stage);

  HWND hwnd_ = nullptr;
  std::vector<Tool> tools_;
  bool active_ = true;
  int initial_ = 0;
  int autopop_ = 0;
  int reshow_ = 0;
  int max_width_ = -1;
  RECT margin_{};  // TTM_SETMARGIN: space between the frame's inner padding and the text
  COLORREF back_color_ = GetSysColor(COLOR_INFOBK);
  COLORREF text_color_ = GetSysColor(COLOR_INFOTEXT);
  HFONT font_ = nullptr;
  std::optional<ToolKey> current_;     // the tool whose tip shows
  std::optional<ToolKey> pending_;     // the tool waiting for its delay
  std::optional<ToolKey> suppressed_;  // a button went down on it: no tip until the pointer leaves
  std::optional<ToolKey> tracked_;     // the active tracking tool
  POINT track_point_{};
  POINT last_point_{};  // screen position of the last relayed mouse message
  std::wstring shown_text_;
  std::wstring title_;  // TTM_SETTITLEW: a first line above the text
  mutable std::optional<int> title_height_;  // TitleHeight for the title and font, once measured
  bool stem_up_ = true;  // a balloon hangs below its point (stem at the top)
  int stem_x_ = 0;       // the stem's point, from the balloon's left side
  // The size and the stem of the balloon that the window's region has the shape of.
  struct BalloonShape {
    LONG width, height;
    bool stem_up;
    int stem_x;
    bool operator==(const BalloonShape&) const = default;
  };
  mutable std::optional<BalloonShape> shaped_;
};

// A tip is a top-most tool window that never takes activation.
void TooltipControl::MakePopup() const {
  const auto style = static_cast<DWORD>(GetWindowLongW(hwnd_, GWL_STYLE));
  SetWindowLongW(hwnd_, GWL_STYLE, static_cast<LONG>((style & ~WS_CHILD) | WS_POPUP));
  const auto ex_style = static_cast<DWORD>(GetWindowLongW(hwnd_, GWL_EXSTYLE));
  SetWindowLongW(hwnd_, GWL_EXSTYLE, static_cast<LONG>(ex_style | WS_EX_TOOLWINDOW | WS_EX_TOPMOST));
}

Tool* TooltipControl::Find(const ToolKey& key) {
  const auto found = std::find_if(tools_.begin(), tools_.end(), [&](const Tool& tool) { return tool.key == key; });
  return found == tools_.end() ? nullptr : &*found;
}

std::optional<ToolKey> TooltipControl::ToolAt(HWND window, POINT client) const {
  for (const Tool& tool : tools_) {
    if (tool.flags & TTF_TRACK) continue;
    if ((tool.flags & TTF_IDISHWND) ? tool.window() == window : (tool.key.hwnd == window && PtInRect(&tool.rect, client))) {
      return tool.key;
    }
  }
  return std::nullopt;
}

// Without TTS_ALWAYSTIP tips show only while the tool's top-level window is active.
bool TooltipControl::MayShowFor(HWND window) const {
  if (!active_) return false;
  if (GetWindowLongW(hwnd_, GWL_STYLE) & TTS_ALWAYSTIP) return true;
  return GetActiveWindow() == GetAncestor(window, GA_ROOT);
}

// ---- Tools ----

BOOL TooltipControl::AddTool(const TTTOOLINFOW* info) {
  if (!info || info->cbSize < TTTOOLINFOW_V1_SIZE) return FALSE;
  Tool tool;
  tool.key = KeyOf(*info);
  tool.flags = info->uFlags;
  tool.rect = info->rect;
  tool.hinst = info->hinst;
  tool.lParam = info->cbSize >= TTTOOLINFOW_V2_SIZE ? info->lParam : 0;
  SetToolText(tool, info->hinst, info->lpszText);
  tools_.push_back(std::move(tool));
  if (info->uFlags & TTF_SUBCLASS) WatchToolWindow(tools_.back().window(), hwnd_);
  return TRUE;
}

void TooltipControl::Forget(const Tool& tool) {
  if (current_ == tool.key || tracked_ == tool.key) Hide();
  if (pending_ == tool.key) CancelPending();
  if (suppressed_ == tool.key) suppressed_.reset();
  if (tracked_ == tool.key) tracked_.reset();
  if (!(tool.flags & TTF_SUBCLASS)) return;
  const HWND window = tool.window();
  const bool still_used = std::any_of(tools_.begin(), tools_.end(), [&](const Tool& other) {
    return !(other.key == tool.key) && (other.flags & TTF_SUBCLASS) && other.window() == window;
  });
  if (!still_used) UnwatchToolWindow(window, hwnd_);
}

void TooltipControl::DeleteTool(const TTTOOLINFOW* info) {
  if (!info) return;
  const Tool* tool = Find(KeyOf(*info));
  if (!tool) return;
  const Tool deleted = *tool;
  Forget(deleted);
  const ToolKey key = deleted.key;
  tools_.erase(std::remove_if(tools_.begin(), tools_.end(), [&](const Tool& t) { return t.key == key; }),
               tools_.end());
}

// Text goes into the caller's buffer, at most the 80 characters of the display-info
// buffer, since the message carries no size.
BOOL TooltipControl::GetToolInfo(const Tool& tool, TTTOOLINFOW* info) const {
  if (!info || info->cbSize < TTTOOLINFOW_V1_SIZE) return FALSE;
  info->uFlags = tool.flags;
  info->rect = tool.rect;
  info->hinst = tool.hinst;
  if (tool.callback) {
    info->lpszText = LPSTR_TEXTCALLBACKW;
  } else {
    CopyBounded(tool.text, info->lpszText, kDisplayInfoChars);
  }
  if (info->cbSize >= TTTOOLINFOW_V2_SIZE) info->lParam = tool.lParam;
  return TRUE;
}

void TooltipControl::SetToolInfo(const TTTOOLINFOW* info) {
  if (!info || info->cbSize < TTTOOLINFOW_V1_SIZE) return;
  Tool* tool = Find(KeyOf(*info));
  if (!tool) return;
  tool->flags = info->uFlags;
  tool->rect = info->rect;
  tool->hinst = info->hinst;
  if (info->cbSize >= TTTOOLINFOW_V2_SIZE) tool->lParam = info->lParam;
  SetToolText(*tool, info->hinst, info->lpszText);
}

void TooltipControl::UpdateText(const TTTOOLINFOW* info) {
  if (!info) return;
  Tool* tool = Find(KeyOf(*info));
  if (!tool) return;
  SetToolText(*tool, info->hinst, info->lpszText);
  if (current_ == tool->key) Show(tool->key);
}

// ---- Showing and hiding ----

void TooltipControl::Relay(const MSG* msg) {
  if (!msg || !msg->hwnd || (tracked_ && Find(tracked_))) return;
  POINT client{GET_X_LPARAM(msg->lParam), GET_Y_LPARAM(msg->lParam)};
  last_point_ = client;
  ClientToScreen(msg->hwnd, &last_point_);
  switch (msg->message) {
    case WM_MOUSEMOVE:
      OnPointerAt(msg->hwnd, client);
      return;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
      suppressed_ = ToolAt(msg->hwnd, client);
      Hide();
      CancelPending();
      return;
    default:
      return;
  }
}

void TooltipControl::OnPointerAt(HWND window, POINT client) {
  const std::optional<ToolKey> tool = MayShowFor(window) ? ToolAt(window, client) : std::nullopt;
  if (suppressed_ && tool == suppressed_) return;
  suppressed_.reset();
  if (current_ && tool == current_) return;
  const bool was_showing = current_.has_value();
  Hide();
  if (!tool) return CancelPending();
  StartShowTimer(*tool, was_showing ? reshow_ : initial_);
}

// The delay starts again with every move of the pointer inside the tool.
void TooltipControl::StartShowTimer(const ToolKey& key, int delay) {
  pending_ = key;
  SetTimer(hwnd_, kShowTimer, static_cast<UINT>(std::max(delay, 0)), nullptr);
}

// The owner may change the tools while it answers a notification, so no pointer to a tool
// is kept across one.
void TooltipControl::Show(ToolKey key) {
  KillTimer(hwnd_, kShowTimer);
  pending_.reset();
  Tool* tool = Find(key);
  if (!tool) return;
  shown_text_ = ResolveText(*tool);
  if (shown_text_.empty()) return Hide();
  tool = Find(key);
  if (!tool) return;
  current_ = key;
  const Tool shown = *tool;
  const SIZE size = TipSize(shown_text_);
  const POINT at = TipPosition(shown, size);
  // The tip stands at its place before TTN_SHOW, so that an owner answering TRUE moves or sizes
  // it from there and keeps what it set.
  SetWindowPos(hwnd_, HWND_TOPMOST, at.x, at.y, size.cx, size.cy, SWP_NOACTIVATE);
  const UINT keep = NotifyTool(shown, TTN_SHOW) ? SWP_NOMOVE | SWP_NOSIZE : 0;
  SetWindowPos(hwnd_, HWND_TOPMOST, at.x, at.y, size.cx, size.cy, keep | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  ShapeBalloon(size);
  InvalidateRect(hwnd_, nullptr, TRUE);
  if (shown.flags & TTF_TRACK) return;
  SetTimer(hwnd_, kPopTimer, static_cast<UINT>(std::max(autopop_, 0)), nullptr);
  SetTimer(hwnd_, kLeaveTimer, kLeaveCheckInterval, nullptr);
}

// Callback text comes from the tool's window through TTN_GETDISPINFOW: a pointer, the
// szText buffer, or a string resource; TTF_DI_SETITEM keeps the answer.
std::wstring TooltipControl::ResolveText(Tool& tool) {
  if (!tool.callback) return tool.text;
  NMTTDISPINFOW info{};
  info.hdr.hwndFrom = hwnd_;
  info.hdr.idFrom = tool.key.id;
  info.hdr.code = TTN_GETDISPINFOW;
  info.uFlags = tool.flags;
  info.lParam = tool.lParam;
  const ToolKey key = tool.key;
  SendMessageW(key.hwnd, WM_NOTIFY, key.id, reinterpret_cast<LPARAM>(&info));
  info.szText[kDisplayInfoChars - 1] = L'\0';
  std::wstring text;
  if (info.lpszText && info.lpszText != LPSTR_TEXTCALLBACKW) {
    text = IS_INTRESOURCE(info.lpszText)
               ? LoadResourceText(info.hinst, static_cast<UINT>(reinterpret_cast<uintptr_t>(info.lpszText)))
               : std::wstring(info.lpszText);
  } else {
    text = info.szText;
  }
  if (Tool* still = Find(key); still && (info.uFlags & TTF_DI_SETITEM)) {
    still->text = text;
    still->callback = false;
  }
  return text;
}

// One line unless a maximum width is set; then lines break at blanks and line breaks.
UINT TooltipControl::TextFormat() const {
  UINT format = DT_LEFT | DT_EXPANDTABS;
  if (GetWindowLongW(hwnd_, GWL_STYLE) & TTS_NOPREFIX) format |= DT_NOPREFIX;
  return format | (max_width_ >= 0 ? DT_WORDBREAK : DT_SINGLELINE);
}

SIZE TooltipControl::TipSize(const std::wstring& text) const {
  const HDC dc = GetDC(hwnd_);
  RECT bounds{0, 0, max_width_ >= 0 ? max_width_ : 0, 0};
  {
    ScopedSelect select(dc, ControlFontOrDefault(font_));
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &bounds, TextFormat() | DT_CALCRECT);
  }
  ReleaseDC(hwnd_, dc);
  const RECT inset = TextInset();
  const int extra = balloon() ? kStemHeight + TitleHeight() : 0;
  return SIZE{std::max(0, bounds.right - bounds.left + inset.left + inset.right),
              std::max(0, bounds.bottom - bounds.top + inset.top + inset.bottom + extra)};
}

// The title's line and the gap below it; none without a title. Measured once for a title and
// font.
int TooltipControl::TitleHeight() const {
  if (title_.empty()) return 0;
  if (title_height_) return *title_height_;
  const HDC dc = GetDC(hwnd_);
  RECT bounds{};
  {
    ScopedSelect select(dc, ControlFontOrDefault(font_));
    DrawTextW(dc, title_.c_str(), static_cast<int>(title_.size()), &bounds, DT_SINGLELINE | DT_NOPREFIX | DT_CALCRECT);
  }
  ReleaseDC(hwnd_, dc);
  title_height_ = bounds.bottom - bounds.top + kMargin;
  return *title_height_;
}

// How far the text lies inside the tip window on each side: frame, padding and margins.
RECT TooltipControl::TextInset() const {
  const int kFrame = kBorder + (balloon() ? kBalloonPadding : kMargin);
  return RECT{kFrame + margin_.left, kFrame + margin_.top, kFrame + margin_.right, kFrame + margin_.bottom};
}

BOOL TooltipControl::AdjustRect(bool larger, RECT* rect) const {
  if (!rect) return FALSE;
  const RECT inset = TextInset();
  const int sign = larger ? 1 : -1;
  rect->left -= sign * inset.left;
  rect->top -= sign * inset.top;
  rect->right += sign * inset.right;
  rect->bottom += sign * inset.bottom;
  return TRUE;
}

// The tip's point: the tracking point for tracking tools, the middle of the tool's lower
// edge with TTF_CENTERTIP, else the pointer (a plain tip goes a little below it).
POINT TooltipControl::AnchorOf(const Tool& tool, SIZE size) const {
  if (tool.flags & TTF_TRACK) return track_point_;
  if (tool.flags & TTF_CENTERTIP) {
    RECT rect = tool.rect;
    if (tool.flags & TTF_IDISHWND) {
      GetWindowRect(tool.window(), &rect);
    } else {
      MapWindowPoints(tool.key.hwnd, nullptr, reinterpret_cast<POINT*>(&rect), 2);
    }
    return POINT{balloon() ? (rect.left + rect.right) / 2 : (rect.left + rect.right - size.cx) / 2, rect.bottom};
  }
  return balloon() ? last_point_ : POINT{last_point_.x, last_point_.y + kBelowCursor};
}

// A plain tip's corner is its point; a balloon's stem touches the point. Either stays on the
// point's screen.
POINT TooltipControl::TipPosition(const Tool& tool, SIZE size) {
  const POINT anchor = AnchorOf(tool, size);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof(monitor);
  const bool known = GetMonitorInfoW(MonitorFromPoint(anchor, MONITOR_DEFAULTTONEAREST), &monitor) != FALSE;
  const RECT work = known ? monitor.rcWork : RECT{INT_MIN / 2, INT_MIN / 2, INT_MAX / 2, INT_MAX / 2};
  POINT at = anchor;
  if (balloon()) {
    stem_up_ = anchor.y + size.cy <= work.bottom;
    at = POINT{anchor.x - kStemInset, stem_up_ ? anchor.y : anchor.y - size.cy};
  }
  at.x = std::clamp(at.x, work.left, std::max(work.left, work.right - size.cx));
  at.y = std::clamp(at.y, work.top, std::max(work.top, work.bottom - size.cy));
  stem_x_ = std::clamp(static_cast<int>(anchor.x - at.x), 1, std::max(1, static_cast<int>(size.cx) - 2));
  return at;
}

LRESULT TooltipControl::NotifyTool(const Tool& tool, UINT code) const {
  NMHDR header{hwnd_, tool.key.id, code};
  return SendMessageW(tool.key.hwnd, WM_NOTIFY, tool.key.id, reinterpret_cast<LPARAM>(&header));
}

void TooltipControl::Hide() {
  KillTimer(hwnd_, kPopTimer);
  KillTimer(hwnd_, kLeaveTimer);
  if (!current_) return;
  const ToolKey key = *current_;
  current_.reset();
  ShowWindow(hwnd_, SW_HIDE);
  if (const Tool* tool = Find(key)) NotifyTool(*tool, TTN_POP);
}

void TooltipControl::CancelPending() {
  KillTimer(hwnd_, kShowTimer);
  pending_.reset();
}

// Relayed messages stop when the pointer leaves the tool's window: look where it is.
void TooltipControl::CheckPointerLeft() {
  POINT cursor{};
  if (!current_ || !GetCursorPos(&cursor)) return;
  const HWND window = WindowFromPoint(cursor);
  POINT client = cursor;
  if (window) ScreenToClient(window, &client);
  if (!window || ToolAt(window, client) != current_) Hide();
}

void TooltipControl::TrackActivate(bool activate, const TTTOOLINFOW* info) {
  if (!activate) {
    if (tracked_) Hide();
    tracked_.reset();
    return;
  }
  if (!info || !active_) return;
  const Tool* tool = Find(KeyOf(*info));
  if (!tool || !(tool->flags & TTF_TRACK)) return;
  const ToolKey key = tool->key;
  Hide();
  CancelPending();
  tracked_ = key;
  Show(key);
}

void TooltipControl::TrackPosition(LPARAM lParam) {
  track_point_ = POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  const Tool* tool = Find(tracked_);
  if (!tool || current_ != tracked_) return;
  RECT window{};
  GetWindowRect(hwnd_, &window);
  const SIZE size{window.right - window.left, window.bottom - window.top};
  const POINT at = TipPosition(*tool, size);
  SetWindowPos(hwnd_, HWND_TOPMOST, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
  // The stem may have moved or turned.
  ShapeBalloon(size);
  if (balloon()) InvalidateRect(hwnd_, nullptr, TRUE);
}

// A balloon's window shows only the balloon: the body with its rounded corners, row by row,
// and the stem, made into one region when the size or the stem changed.
void TooltipControl::ShapeBalloon(SIZE size) const {
  if (!balloon()) return;
  const BalloonShape wanted{size.cx, size.cy, stem_up_, stem_x_};
  if (shaped_ == wanted) return;
  const int width = static_cast<int>(size.cx), height = static_cast<int>(size.cy);
  const int body_top = stem_up_ ? kStemHeight : 0;
  const int body_bottom = stem_up_ ? height : height - kStemHeight;
  const int radius = kBalloonCorner / 2;
  std::vector<RECT> rows{RECT{0, body_top + radius, width, body_bottom - radius}};
  const auto add = [&rows](int left, int top, int right, int bottom) {
    if (right > left && bottom > top) rows.push_back(RECT{left, top, right, bottom});
  };
  for (int i = 0; i < radius; ++i) {
    const double dy = radius - i - 0.5;
    const int inset = radius - static_cast<int>(std::lround(std::sqrt(std::max(0.0, radius * radius - dy * dy))));
    add(inset, body_top + i, width - inset, body_top + i + 1);
    add(inset, body_bottom - i - 1, width - inset, body_bottom - i);
  }
  // The stem widens from its point towards the body, and towards the balloon's middle.
  const bool leftward = stem_x_ > width / 2;
  for (int i = 0; i < kStemHeight; ++i) {
    const int spread = (i + 1) * kStemWidth / kStemHeight;
    const int y = stem_up_ ? i : height - i - 1;
    add(leftward ? stem_x_ - spread : stem_x_, y, leftward ? stem_x_ + 1 : stem_x_ + spread + 1, y + 1);
  }
  std::vector<char> data(sizeof(RGNDATAHEADER) + rows.size() * sizeof(RECT));
  RGNDATAHEADER header{sizeof(RGNDATAHEADER), RDH_RECTANGLES, static_cast<DWORD>(rows.size()), 0, RECT{0, 0, width, height}};
  std::memcpy(data.data(), &header, sizeof header);
  std::memcpy(data.data() + sizeof header, rows.data(), rows.size() * sizeof(RECT));
  const HRGN shape =
      ExtCreateRegion(nullptr, static_cast<DWORD>(data.size()), reinterpret_cast<const RGNDATA*>(data.data()));
  if (shape && SetWindowRgn(hwnd_, shape, TRUE)) {
    shaped_ = wanted;
  } else if (shape) {
    DeleteObject(shape);
  }
}

// Shows the tip of the tool under the pointer at once.
void TooltipControl::PopUp() {
  POINT cursor{};
  if (!active_ || !GetCursorPos(&cursor)) return;
  const HWND window = WindowFromPoint(cursor);
  if (!window) return;
  POINT client = cursor;
  ScreenToClient(window, &client);
  const std::optional<ToolKey> tool = ToolAt(window, client);
  if (!tool) return;
  last_point_ = cursor;
  Hide();
  Show(*tool);
}

// ---- Delays and drawing ----

// A negative value restores the default; TTDT_AUTOMATIC sets all three from one value.
void TooltipControl::SetDelay(WPARAM which, int value) {
  const int initial = value < 0 ? static_cast<int>(GetDoubleClickTime()) : value;
  switch (which) {
    case TTDT_AUTOMATIC:
      initial_ = initial;
      autopop_ = initial * 10;
      reshow_ = initial / 5;
      return;
    case TTDT_INITIAL:
      initial_ = initial;
      return;
    case TTDT_AUTOPOP:
      autopop_ = value < 0 ? initial * 10 : value;
      return;
    case TTDT_RESHOW:
      reshow_ = value < 0 ? initial / 5 : value;
      return;
    default:
      return;
  }
}

LRESULT TooltipControl::GetDelay(WPARAM which) const {
  switch (which) {
    case TTDT_RESHOW: return reshow_;
    case TTDT_AUTOPOP: return autopop_;
    default: return initial_;
  }
}

// Drawn in custom-draw stages: the tool's window may change the DC's colours and font
// (CDRF_NEWFONT), draw everything itself (CDRF_SKIPDEFAULT) or draw on top
// (CDRF_NOTIFYPOSTPAINT).
void TooltipControl::Paint() {
  PAINTSTRUCT paint{};
  const HDC dc = BeginPaint(hwnd_, &paint);
  if (!dc) return;
  RECT client{};
  GetClientRect(hwnd_, &client);
  ScopedSelect select(dc, ControlFontOrDefault(font_));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, text_color_);
  NMTTCUSTOMDRAW draw{};
  draw.nmcd.hdc = dc;
  draw.nmcd.rc = client;
  draw.uDrawFlags = TextFormat();
  const LRESULT answer = CustomDraw(draw, CDDS_PREPAINT);
  if (!(answer & CDRF_SKIPDEFAULT)) PaintTip(dc, client, draw.uDrawFlags);
  if (answer & CDRF_NOTIFYPOSTPAINT) CustomDraw(draw, CDDS_POSTPAINT);
  EndPaint(hwnd_, &paint);
}

void TooltipControl::PaintTip(HDC dc, const RECT& client, UINT format) const {
  RECT body = client;
  if (balloon()) {
    body = PaintBalloon(dc, client);
  } else {
    const HBRUSH back = CreateSolidBrush(back_color_);
    FillRect(dc, &client, back);
    DeleteObject(back);
    const HBRUSH frame = CreateSolidBrush(GetTextColor(dc));
    FrameRect(dc, &client, frame);
    DeleteObject(frame);
  }
  RECT text = body;
  AdjustRect(false, &text);
  if (!title_.empty()) {
    DrawTextW(dc, title_.c_str(), static_cast<int>(title_.size()), &text, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
    text.top += TitleHeight();
  }
  DrawTextW(dc, shown_text_.c_str(), static_cast<int>(shown_text_.size()), &text, format);
}

// The rounded body with its stem, framed in the text colour; the corners outside it take the
// window colour. Answers the body's rectangle.
RECT TooltipControl::PaintBalloon(HDC dc, const RECT& client) const {
  const HBRUSH outside = GetSysColorBrush(COLOR_WINDOW);
  FillRect(dc, &client, outside);
  RECT body = client;
  if (stem_up_) {
    body.top += kStemHeight;
  } else {
    body.bottom -= kStemHeight;
  }
  // The stem widens from the point towards the balloon's middle.
  const int x = client.left + stem_x_;
  const int width = stem_x_ > (client.right - client.left) / 2 ? -kStemWidth : kStemWidth;
  const int tip = stem_up_ ? client.top : client.bottom - 1;
  const int base = stem_up_ ? body.top : body.bottom - 1;
  const HBRUSH back = CreateSolidBrush(back_color_);
  const HPEN frame = CreatePen(PS_SOLID, 1, GetTextColor(dc));
  {
    ScopedSelect brush(dc, back);
    ScopedSelect pen(dc, frame);
    RoundRect(dc, body.left, body.top, body.right, body.bottom, kBalloonCorner, kBalloonCorner);
    const POINT stem[] = {{x, tip}, {x, base}, {x + width, base}};
    Polygon(dc, stem, 3);
  }
  // The body's frame under the stem's base goes, so that the two are one shape.
  const HPEN joint = CreatePen(PS_SOLID, 1, back_color_);
  {
    ScopedSelect pen(dc, joint);
    MoveToEx(dc, x + (width > 0 ? 1 : -1), base, nullptr);
    LineTo(dc, x + width, base);
  }
  DeleteObject(joint);
  DeleteObject(frame);
  DeleteObject(back);
  return body;
}

LRESULT TooltipControl::CustomDraw(NMTTCUSTOMDRAW& draw, DWORD stage) {
  const Tool* tool = Find(current_);
  if (!tool) return CDRF_DODEFAULT;
  draw.nmcd.hdr = NMHDR{hwnd_, tool->key.id, NM_CUSTOMDRAW};
  draw.nmcd.dwDrawStage = stage;
  const HWND owner = tool->key.hwnd;
  return SendMessageW(owner, WM_NOTIFY, draw.nmcd.hdr.idFrom, reinterpret_cast<LPARAM>(&draw));
}

LRESULT TooltipControl::Handle(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  hwnd_ = hwnd;
  const auto* info = reinterpret_cast<const TTTOOLINFOW*>(lParam);
  switch (message) {
    case WM_NCCREATE:
      MakePopup();
      return DefWindowProcW(hwnd_, message, wParam, lParam);
    case WM_DESTROY:
      Hide();
      CancelPending();
      for (const Tool& tool : tools_) {
        if (tool.flags & TTF_SUBCLASS) UnwatchToolWindow(tool.window(), hwnd_);
      }
      return 0;
    case WM_MOUSEACTIVATE:
      return MA_NOACTIVATE;
    case WM_NCHITTEST: {
      const Tool* tool = Find(current_);
      if (tool && (tool->flags & TTF_TRANSPARENT)) return HTTRANSPARENT;
      return DefWindowProcW(hwnd_, message, wParam, lParam);
    }
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
      if (!tracked_) Hide();
      return 0;
    case WM_TIMER:
      if (wParam == kShowTimer && pending_) Show(*pending_);
      if (wParam == kPopTimer) Hide();
      if (wParam == kLeaveTimer) CheckPointerLeft();
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      Paint();
      return 0;
    case WM_SETFONT:
      // A tip on show is laid out again in the new font.
      font_ = reinterpret_cast<HFONT>(wParam);
      title_height_.reset();
      if (LOWORD(lParam) && current_) Show(*current_);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(font_);
    case TTM_ACTIVATE:
      active_ = wParam != 0;
      if (!active_) Hide(), CancelPending();
      return 0;
    case TTM_SETDELAYTIME:
      SetDelay(wParam, static_cast<SHORT>(LOWORD(lParam)));
      return 0;
    case TTM_GETDELAYTIME:
      return GetDelay(wParam);
    case TTM_ADDTOOLW:
      return AddTool(info);
    case TTM_DELTOOLW:
      DeleteTool(info);
      return 0;
    case TTM_NEWTOOLRECTW:
      if (Tool* tool = info ? Find(KeyOf(*info)) : nullptr) tool->rect = info->rect;
      return 0;
    case TTM_GETTOOLINFOW: {
      const Tool* tool = info ? Find(KeyOf(*info)) : nullptr;
      return tool ? GetToolInfo(*tool, reinterpret_cast<TTTOOLINFOW*>(lParam)) : FALSE;
    }
    case TTM_SETTOOLINFOW:
      SetToolInfo(info);
      return 0;
    case TTM_UPDATETIPTEXTW:
      UpdateText(info);
      return 0;
    case TTM_GETTEXTW: {
      Tool* tool = info ? Find(KeyOf(*info)) : nullptr;
      if (tool) CopyBounded(ResolveText(*tool), info->lpszText, wParam ? wParam : kDisplayInfoChars);
      return 0;
    }
    case TTM_GETCURRENTTOOLW: {
      const Tool* tool = Find(current_);
      if (!tool) return FALSE;
      if (!info) return TRUE;
      auto* out = reinterpret_cast<TTTOOLINFOW*>(lParam);
      out->hwnd = tool->key.hwnd;
      out->uId = tool->key.id;
      return GetToolInfo(*tool, out);
    }
    case TTM_GETTOOLCOUNT:
      return static_cast<LRESULT>(tools_.size());
    case TTM_WINDOWFROMPOINT: {
      const auto* point = reinterpret_cast<const POINT*>(lParam);
      return point ? reinterpret_cast<LRESULT>(WindowFromPoint(*point)) : 0;
    }
    case TTM_RELAYEVENT:
      Relay(reinterpret_cast<const MSG*>(lParam));
      return 0;
    case TTM_TRACKACTIVATE:
      TrackActivate(wParam != 0, info);
      return 0;
    case TTM_TRACKPOSITION:
      TrackPosition(lParam);
      return 0;
    case TTM_SETMAXTIPWIDTH: {
      const int previous = max_width_;
      max_width_ = static_cast<int>(static_cast<INT>(lParam));
      return previous;
    }
    case TTM_GETMAXTIPWIDTH:
      return max_width_;
    case TTM_SETMARGIN:
      // Like a new width, a new margin takes effect when the tip is next shown.
      if (lParam) margin_ = *reinterpret_cast<const RECT*>(lParam);
      return 0;
    case TTM_GETMARGIN:
      if (lParam) *reinterpret_cast<RECT*>(lParam) = margin_;
      return 0;
    case TTM_ADJUSTRECT:
      return AdjustRect(wParam != 0, reinterpret_cast<RECT*>(lParam));
    case TTM_SETTIPBKCOLOR:
      back_color_ = static_cast<COLORREF>(wParam);
      InvalidateRect(hwnd_, nullptr, TRUE);
      return 0;
    case TTM_GETTIPBKCOLOR:
      return static_cast<LRESULT>(back_color_);
    case TTM_SETTIPTEXTCOLOR:
      text_color_ = static_cast<COLORREF>(wParam);
      InvalidateRect(hwnd_, nullptr, TRUE);
      return 0;
    case TTM_GETTIPTEXTCOLOR:
      return static_cast<LRESULT>(text_color_);
    case TTM_POP:
      Hide();
      CancelPending();
      return 0;
    case TTM_POPUP:
      PopUp();
      return 0;
    case TTM_SETTITLEW:
      // The icon (wParam) is not drawn; the title shows from the next show on.
      title_ = lParam ? reinterpret_cast<LPCWSTR>(lParam) : L"";
      title_height_.reset();
      if (current_) Show(*current_);
      return TRUE;
    case TTM_UPDATE:
      if (current_) Show(*current_);
      return 0;
    default:
      return DefWindowProcW(hwnd_, message, wParam, lParam);
  }
}

}  // namespace

LRESULT TooltipWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
  return ControlWindowProc<TooltipControl, &HandleControlMessage<TooltipControl>>(hwnd, message, wParam, lParam);
}

}  // namespace kp::ui
