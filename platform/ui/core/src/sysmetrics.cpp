// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/sysmetrics.h"

#include <array>
#include <cstring>
#include <cwchar>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/gdi/objects.h"
#include "platform/gdi/text.h"
#include "platform/ui/core/src/api_guard.h"
#include "platform/ui/core/src/desktop_wallpaper.h"
#include "platform/ui/core/src/monitor_screens.h"
#include "platform/ui/user.h"
#include "platform/win/errors.h"

namespace {

using kp::ui::HostScreen;

// The Windows byte sizes of NONCLIENTMETRICSW, which ported callers may put in cbSize.
constexpr UINT kWindowsMetricsSize = 504;
constexpr UINT kWindowsOldMetricsSize = 500;
// The structure's size up to but not including iPaddedBorderWidth, for callers whose version stops
// there. It is measured with offsetof because GetNonClient and SetNonClient copy this many bytes
// of the structure as declared here, whatever Windows number the caller wrote in cbSize.
constexpr UINT kOldMetricsSize = offsetof(NONCLIENTMETRICSW, iPaddedBorderWidth);

// Fills the few fields that matter and leaves the rest zero. A negative height asks for a
// character height instead of a cell height: -12 means 12 pixels, which is 9 points at 96 DPI (12
// * 72 / 96).
LOGFONTW UiFont(LONG height, LONG weight) {
  LOGFONTW font{};
  font.lfHeight = height;
  font.lfWeight = weight;
  font.lfCharSet = DEFAULT_CHARSET;
  font.lfQuality = DEFAULT_QUALITY;
  // Copying at most LF_FACESIZE - 1 characters leaves the last element at its zero from the
  // initialiser, so the name stays terminated.
  std::wcsncpy(font.lfFaceName, L"Segoe UI", LF_FACESIZE - 1);
  return font;
}

// Starting values until SetNonClient replaces them. The heights are stored without the border line
// that NonClientMetric adds: a caption of 22 here is reported as SM_CYCAPTION 23, and a menu of 19
// as SM_CYMENU 20.
NONCLIENTMETRICSW DefaultNonClientMetrics() {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  metrics.iBorderWidth = 1;
  metrics.iScrollWidth = 17;
  metrics.iScrollHeight = 17;
  metrics.iCaptionWidth = 18;
  metrics.iCaptionHeight = 22;
  metrics.lfCaptionFont = UiFont(-12, FW_NORMAL);
  metrics.iSmCaptionWidth = 12;
  metrics.iSmCaptionHeight = 22;
  metrics.lfSmCaptionFont = UiFont(-12, FW_NORMAL);
  metrics.iMenuWidth = 19;
  metrics.iMenuHeight = 19;
  metrics.lfMenuFont = UiFont(-12, FW_NORMAL);
  metrics.lfStatusFont = UiFont(-12, FW_NORMAL);
  metrics.lfMessageFont = UiFont(-12, FW_NORMAL);
  metrics.iPaddedBorderWidth = 0;
  return metrics;
}

// The settings a program can change; they last for the process.
struct Settings {
  // Guards the fields below. It is not recursive, so code that holds it must not call
  // NonClientMetrics, GetSetting or SetSetting, which would lock it again.
  std::mutex lock;
  NONCLIENTMETRICSW metrics = DefaultNonClientMetrics();
  BOOL screen_saver_active = TRUE;
  DWORD foreground_lock_timeout = 200000;
};

Settings& CurrentSettings() {
  static Settings* const settings = new Settings;  // never destroyed: used until the process ends
  return *settings;
}

// Answers a copy made under the lock, so a caller works on one consistent set of values while
// another thread may be changing them.
NONCLIENTMETRICSW NonClientMetrics() {
  Settings& settings = CurrentSettings();
  const std::lock_guard guard(settings.lock);
  return settings.metrics;
}

int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }

// Constant metrics of the classic look at 96 DPI.
constexpr int kBorder = 1;
constexpr int kEdge = 2;
constexpr int kFixedFrame = 3;
constexpr int kSizeFrame = 4;

// The last lookup in Metric, so the 0 of its default case is also what GetSystemMetrics answers
// for an index that no table knows.
int FixedMetric(int index) {
  switch (index) {
    case SM_CXBORDER: case SM_CYBORDER: case SM_CXFOCUSBORDER: case SM_CYFOCUSBORDER: return kBorder;
    case SM_CXEDGE: case SM_CYEDGE: return kEdge;
    case SM_CXFIXEDFRAME: case SM_CYFIXEDFRAME: return kFixedFrame;
    case SM_CXSIZEFRAME: case SM_CYSIZEFRAME: return kSizeFrame;
    case SM_CXICON: case SM_CYICON: case SM_CXCURSOR: case SM_CYCURSOR: return 32;
    case SM_CXSMICON: case SM_CYSMICON: return 16;
    case SM_CXICONSPACING: case SM_CYICONSPACING: return 75;
    case SM_CXDRAG: case SM_CYDRAG: case SM_CXDOUBLECLK: case SM_CYDOUBLECLK: return 4;
    case SM_CXMENUCHECK: case SM_CYMENUCHECK: return 13;
    case SM_CXMIN: return 136;
    case SM_CYMIN: return 39;
    case SM_CXMINTRACK: return 136;
    case SM_CYMINTRACK: return 39;
    case SM_MOUSEPRESENT: case SM_MOUSEWHEELPRESENT: case SM_SAMEDISPLAYFORMAT: return 1;
    case SM_CMOUSEBUTTONS: return 5;
    default: return 0;
  }
}

// Metrics that follow the non-client settings.
std::optional<int> NonClientMetric(int index) {
  // One copy serves the whole switch, and the lock is already released when a value is picked. An
  // index outside this group gives nullopt, not 0, because 0 is a real answer here, for instance
  // for SM_CXPADDEDBORDER with the default settings.
  const NONCLIENTMETRICSW m = NonClientMetrics();
  switch (index) {
    case SM_CXVSCROLL: case SM_CXHTHUMB: case SM_CXHSCROLL: return m.iScrollWidth;
    case SM_CYHSCROLL: case SM_CYVTHUMB: case SM_CYVSCROLL: return m.iScrollHeight;
    case SM_CYCAPTION: return m.iCaptionHeight + kBorder;
    case SM_CXSIZE: return m.iCaptionWidth;
    case SM_CYSIZE: return m.iCaptionHeight;
    case SM_CYSMCAPTION: return m.iSmCaptionHeight + kBorder;
    case SM_CXSMSIZE: return m.iSmCaptionWidth;
    case SM_CYSMSIZE: return m.iSmCaptionHeight;
    case SM_CYMENU: return m.iMenuHeight + kBorder;
    case SM_CXMENUSIZE: return m.iMenuWidth;
    case SM_CYMENUSIZE: return m.iMenuHeight;
    case SM_CXPADDEDBORDER: return m.iPaddedBorderWidth;
    default: return std::nullopt;
  }
}

// Metrics that follow the screens.
std::optional<int> ScreenMetric(int index) {
  const std::vector<HostScreen> screens = kp::ui::CurrentScreens();
  // The first screen counts as the primary one; front() requires that the list is not empty.
  const HostScreen& primary = screens.front();
  const RECT virtual_screen = kp::ui::VirtualScreen(screens);
  // Thickness of a sizing frame on one side: 4 with the default padding of 0. The maximized and
  // maximum tracking sizes add it twice, once for each side, so a work area 1920 wide gives
  // SM_CXMAXIMIZED 1928.
  const int frame = kSizeFrame + NonClientMetrics().iPaddedBorderWidth;
  switch (index) {
    case SM_CXSCREEN: return Width(primary.monitor);
    case SM_CYSCREEN: return Height(primary.monitor);
    case SM_CXFULLSCREEN: return Width(primary.work);
    // NonClientMetric has a case for SM_CYCAPTION, so the optional holds a value and may be
    // dereferenced. With the default caption, a work area 1040 high leaves 1040 - 23 = 1017.
    case SM_CYFULLSCREEN: return Height(primary.work) - *NonClientMetric(SM_CYCAPTION);
    case SM_CXMAXIMIZED: return Width(primary.work) + 2 * frame;
    case SM_CYMAXIMIZED: return Height(primary.work) + 2 * frame;
    case SM_CXMAXTRACK: return Width(virtual_screen) + 2 * frame;
    case SM_CYMAXTRACK: return Height(virtual_screen) + 2 * frame;
    case SM_XVIRTUALSCREEN: return virtual_screen.left;
    case SM_YVIRTUALSCREEN: return virtual_screen.top;
    case SM_CXVIRTUALSCREEN: return Width(virtual_screen);
    case SM_CYVIRTUALSCREEN: return Height(virtual_screen);
    case SM_CMONITORS: return static_cast<int>(screens.size());
    default: return std::nullopt;
  }
}

// Asks the changeable groups first and falls back to the constants. The test is whether the
// optional holds a value, not whether the value is nonzero, so a metric that is really 0 ends the
// search.
int Metric(int index) {
  if (const auto value = NonClientMetric(index)) return *value;
  if (const auto value = ScreenMetric(index)) return *value;
  return FixedMetric(index);
}

BOOL InvalidParameter() {
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}

template <class T>
BOOL Answer(void* out, T value) {
  // Every query answered through here rejects a null buffer in the same way, with
  // ERROR_INVALID_PARAMETER.
  if (!out) return InvalidParameter();
  // The type of the value decides how many bytes are written, so call sites must pass exactly the
  // type the action promises: UINT{400} writes 4 bytes, a RECT writes 16. memcpy also works when
  // the caller's buffer is not aligned for that type.
  std::memcpy(out, &value, sizeof value);
  return TRUE;
}

// The number of bytes of NONCLIENTMETRICSW that cbSize stands for; 0 for a wrong size.
size_t MetricsBytes(UINT size) {
  // Both accepted numbers for the full structure lead to the size of the local declaration, since
  // the caller's object has that type even when cbSize holds the Windows number.
  if (size == sizeof(NONCLIENTMETRICSW) || size == kWindowsMetricsSize) return sizeof(NONCLIENTMETRICSW);
  if (size == kOldMetricsSize || size == kWindowsOldMetricsSize) return kOldMetricsSize;
  return 0;
}

// The caller must set cbSize first, as it decides how much is written. A null pointer counts as
// size 0 and fails like a wrong size, before anything is touched.
BOOL GetNonClient(void* out) {
  auto* const metrics = static_cast<NONCLIENTMETRICSW*>(out);
  const size_t bytes = metrics ? MetricsBytes(metrics->cbSize) : 0;
  if (bytes == 0) return InvalidParameter();
  const UINT size = metrics->cbSize;
  const NONCLIENTMETRICSW current = NonClientMetrics();
  std::memcpy(metrics, &current, bytes);
  // The copy has overwritten cbSize with the stored full size, so the caller's own number is put
  // back.
  metrics->cbSize = size;
  return TRUE;
}

BOOL SetNonClient(const void* in) {
  const auto* const metrics = static_cast<const NONCLIENTMETRICSW*>(in);
  const size_t bytes = metrics ? MetricsBytes(metrics->cbSize) : 0;
  // Scroll bar sizes must be positive; the other fields are taken as given. The check for 0 bytes
  // comes first because it also covers a null pointer, which the later tests would dereference.
  if (bytes == 0 || metrics->iScrollWidth <= 0 || metrics->iScrollHeight <= 0) return InvalidParameter();
  Settings& settings = CurrentSettings();
  const std::lock_guard guard(settings.lock);
  // With the shorter size, the stored iPaddedBorderWidth keeps its former value.
  std::memcpy(&settings.metrics, metrics, bytes);
  // The stored copy describes the full structure whichever size the caller used.
  settings.metrics.cbSize = sizeof(NONCLIENTMETRICSW);
  return TRUE;
}

// Writes one field, chosen by a pointer to member, under the settings lock; it cannot fail.
template <class Field>
BOOL SetSetting(Field Settings::*field, Field value) {
  Settings& settings = CurrentSettings();
  const std::lock_guard guard(settings.lock);
  settings.*field = value;
  return TRUE;
}

template <class Field>
BOOL GetSetting(Field Settings::*field, void* out) {
  Settings& settings = CurrentSettings();
  // Held until Answer has copied the field out, so the value cannot change halfway.
  const std::lock_guard guard(settings.lock);
  return Answer(out, settings.*field);
}

// The program never switches the user's screen saver off for the whole session: turning it off
// asks the host to inhibit it for as long as the process runs, turning it on ends that.
BOOL SetScreenSaverActive(BOOL active) {
  Settings& settings = CurrentSettings();
  {
    const std::lock_guard guard(settings.lock);
    // A repeated request ends here, so the host is asked only when the state really changes.
    if (settings.screen_saver_active == active) return TRUE;
    settings.screen_saver_active = active;
  }
  // The host is called after the lock is released, so other threads can read settings meanwhile.
  // Without a host the new state is still stored and reported by SPI_GETSCREENSAVEACTIVE.
  if (kp::ui::WindowHost* const host = kp::ui::CurrentWindowHost()) host->InhibitScreenSaver(!active);
  return TRUE;
}

// Each action has its own convention for where its argument travels: most use `data` as a buffer,
// SPI_SETSCREENSAVEACTIVE takes its flag from `number`, and SPI_GETDESKWALLPAPER uses both.
// Unlisted actions fail with ERROR_INVALID_PARAMETER.
BOOL Parameter(UINT action, UINT number, void* data, UINT flags) {
  switch (action) {
    case SPI_GETNONCLIENTMETRICS: return GetNonClient(data);
    case SPI_SETNONCLIENTMETRICS: return SetNonClient(data);
    case SPI_GETWORKAREA: return Answer(data, kp::ui::CurrentScreens().front().work);
    case SPI_GETMENUSHOWDELAY: case SPI_GETMOUSEHOVERTIME: return Answer(data, UINT{400});
    case SPI_GETMOUSEHOVERWIDTH: case SPI_GETMOUSEHOVERHEIGHT: return Answer(data, UINT{4});
    case SPI_GETWHEELSCROLLLINES: case SPI_GETWHEELSCROLLCHARS: return Answer(data, UINT{3});
    case SPI_GETCARETWIDTH: return Answer(data, DWORD{1});
    case SPI_GETSCREENSAVEACTIVE: return GetSetting(&Settings::screen_saver_active, data);
    case SPI_SETDESKWALLPAPER: return kp::ui::SetDeskWallpaper(static_cast<const wchar_t*>(data), flags);
    case SPI_GETDESKWALLPAPER: return kp::ui::GetDeskWallpaper(static_cast<wchar_t*>(data), number);
    case SPI_SETSCREENSAVEACTIVE: return SetScreenSaverActive(number ? TRUE : FALSE);
    case SPI_GETFOREGROUNDLOCKTIMEOUT: return GetSetting(&Settings::foreground_lock_timeout, data);
    case SPI_SETFOREGROUNDLOCKTIMEOUT:
      // The timeout is carried in the pointer argument itself, which is therefore converted to a
      // number and never dereferenced.
      return SetSetting(&Settings::foreground_lock_timeout, static_cast<DWORD>(reinterpret_cast<uintptr_t>(data)));
    default: return InvalidParameter();
  }
}

// Keeps a query that carries SPIF_SENDCHANGE from being announced. A new setter in Parameter must
// be listed here too, or its change is never broadcast.
bool ChangesSetting(UINT action) {
  return action == SPI_SETNONCLIENTMETRICS || action == SPI_SETSCREENSAVEACTIVE ||
         action == SPI_SETFOREGROUNDLOCKTIMEOUT || action == SPI_SETDESKWALLPAPER;
}

BOOL SendSettingChange(HWND hwnd, LPARAM action) {
  SendMessageW(hwnd, WM_SETTINGCHANGE, static_cast<WPARAM>(action), 0);
  // Returning TRUE keeps EnumWindows going, whatever the window answered to the message.
  return TRUE;
}

// Tells every top-level window that a setting changed, as a program that changed it asked.
void BroadcastSettingChange(UINT action) { EnumWindows(SendSettingChange, static_cast<LPARAM>(action)); }

// Brushes of the system colours, made once and made again if a caller deleted one.
HBRUSH SysColorBrush(int index) {
  constexpr int kNoColor = 25;  // the one index below COLOR_MENUBAR without a colour
  // Must come before the array access below, which has one slot for each index from 0 to
  // COLOR_MENUBAR.
  if (index < 0 || index > COLOR_MENUBAR || index == kNoColor) return nullptr;
  static std::mutex lock;
  static std::array<HBRUSH, COLOR_MENUBAR + 1> brushes{};
  const std::lock_guard guard(lock);
  HBRUSH& brush = brushes[static_cast<size_t>(index)];
  LOGBRUSH description{};
  // A cached handle may have been deleted by a caller and its value may now name another object.
  // It is reused only if it still describes a brush of the current system colour.
  const bool alive = brush && GetObjectW(brush, sizeof description, &description) == sizeof description &&
                     description.lbColor == GetSysColor(index);
  if (!alive) brush = CreateSolidBrush(GetSysColor(index));
  return brush;
}

}  // namespace

int GetSystemMetrics(int nIndex) { return kp::ui::RunGuarded<int>(0, [&] { return Metric(nIndex); }); }

BOOL SystemParametersInfoW(UINT uiAction, UINT uiParam, PVOID pvParam, UINT fWinIni) {
  return kp::ui::RunGuarded<BOOL>(FALSE, [&] {
    if (!Parameter(uiAction, uiParam, pvParam, fWinIni)) return FALSE;
    // Sent only after the change succeeded and the settings lock is free, so a window that handles
    // WM_SETTINGCHANGE can call GetSystemMetrics and read the new values.
    if ((fWinIni & SPIF_SENDCHANGE) && ChangesSetting(uiAction)) BroadcastSettingChange(uiAction);
    return TRUE;
  });
}

HBRUSH GetSysColorBrush(int nIndex) { return kp::ui::RunGuarded<HBRUSH>(nullptr, [&] { return SysColorBrush(nIndex); }); }
