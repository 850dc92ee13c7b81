// SPDX-License-Identifier: GPL-3.0-or-later
// The "RICHEDIT" class: an edit control whose rich-edit messages carry narrow text, with one
// character format for the whole control (its font and colour shown by the edit), a background colour and
// an event mask kept per window; like a rich edit it takes text past its width.
#include "platform/ui/controls/src/rich_edit_control.h"

#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/ui/controls/src/control_classes.h"
#include "platform/ui/controls/src/edit_control.h"
#include "platform/ui/edit.h"
#include "platform/ui/richedit.h"
#include "platform/ui/user.h"
#include "platform/win/mul_div.h"
#include "platform/win/text.h"

namespace kp::ui {
namespace {

struct RichState {
  CHARFORMATA format{sizeof(CHARFORMATA), 0, 0, 0, 0, 0, 0, 0, {}};
  COLORREF background = 0xFFFFFF;
  DWORD event_mask = 0;
  HFONT font = nullptr;
};

std::mutex& StatesLock() {
  static std::mutex lock;
  return lock;
}

std::map<HWND, RichState>& States() {
  static std::map<HWND, RichState> states;
  return states;
}

// Runs `use` on the window's state under the lock.
template <typename Use>
auto WithState(HWND hwnd, Use use) {
  std::lock_guard<std::mutex> guard(StatesLock());
  return use(States()[hwnd]);
}

std::wstring WideOf(const char* text) {
  if (text == nullptr) return {};
  const int length = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
  std::wstring wide(static_cast<size_t>(length > 0 ? length : 1), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text, -1, wide.data(), length);
  wide.resize(length > 0 ? static_cast<size_t>(length - 1) : 0);
  return wide;
}

std::string NarrowOf(const std::wstring& text) {
  const int length = WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<size_t>(length > 0 ? length : 1), '\0');
  WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, narrow.data(), length, nullptr, nullptr);
  narrow.resize(length > 0 ? static_cast<size_t>(length - 1) : 0);
  return narrow;
}

std::wstring WholeText(HWND hwnd) {
  const LRESULT length = EditWindowProc(hwnd, WM_GETTEXTLENGTH, 0, 0);
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  EditWindowProc(hwnd, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<size_t>(length));
  return text;
}

std::wstring SelectedText(HWND hwnd) {
  DWORD start = 0, end = 0;
  EditWindowProc(hwnd, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  const std::wstring text = WholeText(hwnd);
  if (start > text.size()) return {};
  return text.substr(start, end > start ? end - start : 0);
}

// The character format's font given to the edit (the face, the height from twips to pixels
// at 96 dots per inch and the effects) and its colour.
void ShowFormat(HWND hwnd, const CHARFORMATA& format) {
  const int height = -MulDiv(format.yHeight, 96, 1440);
  const HFONT font = CreateFontW(height, 0, 0, 0, (format.dwEffects & CFE_BOLD) != 0 ? 700 : 400,
                                 (format.dwEffects & CFE_ITALIC) != 0, (format.dwEffects & CFE_UNDERLINE) != 0,
                                 (format.dwEffects & CFE_STRIKEOUT) != 0, format.bCharSet, 0, 0, 0,
                                 format.bPitchAndFamily, WideOf(format.szFaceName).c_str());
  EditWindowProc(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  SetEditTextColour(hwnd, (format.dwMask & CFM_COLOR) != 0 ? format.crTextColor : CLR_INVALID);
  const HFONT old = WithState(hwnd, [&](RichState& state) { return std::exchange(state.font, font); });
  if (old != nullptr) DeleteObject(old);
}

LRESULT RichMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case EM_EXSETSEL: {
      const auto* range = reinterpret_cast<const CHARRANGE*>(lParam);
      if (range == nullptr) return 0;
      EditWindowProc(hwnd, EM_SETSEL, static_cast<WPARAM>(range->cpMin), range->cpMax);
      DWORD end = 0;
      EditWindowProc(hwnd, EM_GETSEL, 0, reinterpret_cast<LPARAM>(&end));
      return static_cast<LRESULT>(end);
    }
    case EM_REPLACESEL: {
      const std::wstring wide = WideOf(reinterpret_cast<const char*>(lParam));
      return EditWindowProc(hwnd, EM_REPLACESEL, wParam, reinterpret_cast<LPARAM>(wide.c_str()));
    }
    case EM_GETSELTEXT: {
      auto* buffer = reinterpret_cast<char*>(lParam);
      if (buffer == nullptr) return 0;
      const std::string narrow = NarrowOf(SelectedText(hwnd));
      narrow.copy(buffer, narrow.size());
      buffer[narrow.size()] = '\0';
      return static_cast<LRESULT>(narrow.size());
    }
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(NarrowOf(WholeText(hwnd)).size());
    case EM_SETCHARFORMAT: {
      const auto* format = reinterpret_cast<const CHARFORMATA*>(lParam);
      if (format == nullptr || format->cbSize != sizeof(CHARFORMATA)) return 0;
      WithState(hwnd, [&](RichState& state) { return state.format = *format, 0; });
      ShowFormat(hwnd, *format);
      return 1;
    }
    case EM_GETCHARFORMAT: {
      auto* format = reinterpret_cast<CHARFORMATA*>(lParam);
      if (format == nullptr || format->cbSize != sizeof(CHARFORMATA)) return 0;
      *format = WithState(hwnd, [](RichState& state) { return state.format; });
      return static_cast<LRESULT>(format->dwMask);
    }
    case EM_SETBKGNDCOLOR: {
      const COLORREF colour = wParam != 0 ? GetSysColor(COLOR_WINDOW) : static_cast<COLORREF>(lParam);
      return static_cast<LRESULT>(WithState(hwnd, [&](RichState& state) { return std::exchange(state.background, colour); }));
    }
    case EM_SETEVENTMASK:
      return static_cast<LRESULT>(
          WithState(hwnd, [&](RichState& state) { return std::exchange(state.event_mask, static_cast<DWORD>(lParam)); }));
    case WM_NCCREATE:
      // A rich edit takes text past its width, scrolling it.
      SetWindowLongW(hwnd, GWL_STYLE, GetWindowLongW(hwnd, GWL_STYLE) | ES_AUTOHSCROLL);
      return EditWindowProc(hwnd, message, wParam, lParam);
    case WM_NCDESTROY: {
      const LRESULT result = EditWindowProc(hwnd, message, wParam, lParam);
      HFONT font = nullptr;
      {
        std::lock_guard<std::mutex> guard(StatesLock());
        font = States()[hwnd].font;
        States().erase(hwnd);
      }
      if (font != nullptr) DeleteObject(font);
      return result;
    }
    default:
      return EditWindowProc(hwnd, message, wParam, lParam);
  }
}

}  // namespace

LRESULT RichEditWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
  try {
    return RichMessage(hwnd, message, wParam, lParam);
  } catch (...) {
    return 0;
  }
}

bool RegisterRichEditClass() { return RegisterControlClass(RICHEDIT_CLASSW, CS_DBLCLKS, RichEditWindowProc); }

}  // namespace kp::ui
