// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/gps/position_clipboard.h"

#include <cstring>
#include <vector>

#include "kba/direct_items.h"
#include "kba/kim.h"
#include "kba/text_templates.h"
#include "klu/gps/gps_metadata.h"
#include "klu/gps/position_text.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/user.h"
#include "platform/win/global_memory.h"
#include "platform/win/text.h"

namespace {

// Moves a position between a GPS dialog and the clipboard as plain text. Copying expands a field
// template against a temporary image that carries the position, then hands the result to the
// clipboard in a global memory block. Pasting takes a bounded copy of the clipboard text and
// parses it only after the clipboard is closed again. The chain handler keeps the paste button in
// step with the clipboard and works on a next-viewer handle that the caller stores.
constexpr size_t kTextCapacity = 1024;
constexpr size_t kPasteCapacity = 16384;

// The clipboard's text, at most `capacity` - 1 bytes of it.
bool ReadClipboardText(HWND window, size_t capacity, std::string& text) {
  // A capacity of 0 is refused because capacity - 1 would wrap round to the largest size_t.
  if (capacity == 0 || !::OpenClipboard(window)) return false;
  bool found = false;
  if (HANDLE data = ::GetClipboardData(CF_TEXT)) {
    if (const char* held = static_cast<const char*>(::GlobalLock(data))) {
      // The clipboard keeps its handle, so the text is copied out before closing. With 16384 as
      // capacity, a longer text is cut to 16383 bytes.
      text.assign(held, ::strnlen(held, capacity - 1));
      found = true;
    }
    ::GlobalUnlock(data);
  }
  ::CloseClipboard();
  return found;
}

}  // namespace

std::wstring ExpandPositionTemplate(const TrackPosition& position, const wchar_t* source) {
  HIMAGE image = KIMCreateImage(1, 1, 1);
  if (!image) return {};
  WriteCoordinatesToImage(image, position);
  std::wstring text;
  if (IKdaItem* item = KdaCreateDirectKdaItem(image, L"")) {
    std::vector<wchar_t> output(kTextCapacity, L'\0');
    wchar_t* outputs[] = {output.data()};
    const size_t capacity = output.size();
    Kda::ReplaceExifInStringsW(item, 1, &source, outputs, &capacity, 0, nullptr, 0, 0, nullptr);
    text = output.data();
    // The item was made on the image, so it goes first and the image after it.
    item->Release();
  }
  KIMDeleteImage(image);
  return text;
}

std::wstring PositionClipboardText(const TrackPosition& position) {
  return ExpandPositionTemplate(position, L"{CAM_LATITUDE#F:C}, {CAM_LONGITUDE#F:C}");
}

bool CopyPositionToClipboard(HWND window, const TrackPosition& position) {
  const std::string text = kp::WideToUtf8(PositionClipboardText(position));
  HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
  if (!memory) return false;
  std::memcpy(::GlobalLock(memory), text.c_str(), text.size() + 1);
  ::GlobalUnlock(memory);
  if (!::OpenClipboard(window)) {
    ::GlobalFree(memory);
    return false;
  }
  ::EmptyClipboard();
  const bool taken = ::SetClipboardData(CF_TEXT, memory) != nullptr;
  // Once SetClipboardData succeeds the system owns the block; it is freed here only when refused.
  if (!taken) ::GlobalFree(memory);
  ::CloseClipboard();
  return taken;
}

bool PastePositionFromClipboard(HWND window, TrackPosition& position) {
  std::string text;
  if (!ReadClipboardText(window, kPasteCapacity, text)) return false;
  // The reader reports no failure: text without a number still returns true and leaves 0, 0 north
  // and east. "48.5, -11.25" sets the west hemisphere.
  ParsePositionText(text.c_str(), position);
  return true;
}

bool PasteGlobePlacemark(HWND window, GlobePoint& point) {
  std::string text;
  return ReadClipboardText(window, kPasteCapacity, text) && ReadGlobePlacemark(text, point);
}

bool HandleClipboardChain(HWND window, int pasteId, HWND& nextViewer, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_DRAWCLIPBOARD:
      ::EnableWindow(::GetDlgItem(window, pasteId), ::IsClipboardFormatAvailable(CF_TEXT));
      if (nextViewer) ::SendMessageW(nextViewer, message, wParam, lParam);
      return true;
    case WM_CHANGECBCHAIN:
      // wParam is the viewer leaving the chain and lParam the one after it. If the leaving one is
      // our neighbour, its successor takes its place; otherwise the news travels on.
      if (reinterpret_cast<HWND>(wParam) == nextViewer) {
        nextViewer = reinterpret_cast<HWND>(lParam);
      } else if (nextViewer) {
        ::SendMessageW(nextViewer, message, wParam, lParam);
      }
      return true;
    case WM_DESTROY:
      ::ChangeClipboardChain(window, nextViewer);
      nextViewer = nullptr;
      // False lets the caller carry on with its own handling of the destruction.
      return false;
    default:
      return false;
  }
}
