// SPDX-License-Identifier: GPL-3.0-or-later
// Settings kept as groups of values in the current user's hive: fonts and rectangles in a
// subkey "<key>\<name>", window placements in the settings key itself.
#include <algorithm>
#include <cwchar>
#include <memory>
#include <string>

#include "kba/registry.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/user.h"
#include "platform/win/registry.h"
#include "kba/runtime/registry_access.h"

using kba::registry::NoThrow;

namespace {

// Saves and loads fonts, rectangles and window placements as separate integer values, plus one
// string for a font's face name. Each field is loaded with its own fallback, taken from the
// caller's font or rectangle, the window's current placement or the screen size, so a partly
// stored group still loads. The window functions first ask the window for its placement; loading
// then overlays the stored fields and applies the result in one call.
std::wstring GroupKey(const wchar_t* key, const wchar_t* name) {
  // A null key or name counts as empty but the separator stays: a null key with the name "Font"
  // gives "\Font".
  return std::wstring(key ? key : L"") + L'\\' + (name ? name : L"");
}

// The face name up to its terminator or the end of the field.
std::wstring FaceName(const LOGFONTW& font) {
  // A face name that fills all LF_FACESIZE units has no terminator, so the length search must stop
  // at the end of the field.
  return std::wstring(font.lfFaceName, wcsnlen(font.lfFaceName, LF_FACESIZE));
}

// An integer of the current user's hive, unclamped.
int LoadField(const wchar_t* key, const wchar_t* name, int current) { return KbaLoadRegIntW(key, name, current, 0, 0, 0); }

int LoadField(const std::wstring& group, const wchar_t* name, int current) { return LoadField(group.c_str(), name, current); }

BYTE LoadByteField(const std::wstring& group, const wchar_t* name, BYTE current) {
  // Keeps only the low byte of the stored integer: 300 comes back as 44 and -1 as 255.
  return static_cast<BYTE>(LoadField(group, name, current));
}

// Copies the face name back, cut to fit the field with its terminator.
void StoreFaceName(LOGFONTW& font, const wchar_t* face) {
  // One unit is reserved for the terminator: with LF_FACESIZE at 32, a face of 40 units is cut to
  // 31 and the terminator goes to index 31.
  const size_t length = std::min(std::wcslen(face), static_cast<size_t>(LF_FACESIZE - 1));
  std::wmemcpy(font.lfFaceName, face, length);
  font.lfFaceName[length] = L'\0';
}

constexpr UINT kShowMinimized = 2;
constexpr UINT kShowMaximized = 3;

// The normal rectangle stored in the key; without one, the primary screen less a tenth of its
// size on every side.
RECT LoadNormalRect(const wchar_t* key) {
  const int width = GetSystemMetrics(SM_CXSCREEN);
  const int height = GetSystemMetrics(SM_CYSCREEN);
  RECT rect;
  // Each side falls back by itself. On a 1920 by 1080 screen with nothing stored, the rectangle is
  // left 192, right 1728, top 108, bottom 972.
  rect.left = LoadField(key, L"NormalPositionLeft", width / 10);
  rect.right = LoadField(key, L"NormalPositionRight", width - width / 10);
  rect.top = LoadField(key, L"NormalPositionTop", height / 10);
  rect.bottom = LoadField(key, L"NormalPositionBottom", height - height / 10);
  return rect;
}

// The stored placement over the window's current one, read in one batch; a top-level window
// stored minimised comes back maximised.
void LoadPlacement(const wchar_t* key, HWND window, WINDOWPLACEMENT& placement) {
  // Must stay alive until the last field is read, including those read inside LoadNormalRect.
  const kp::RegistryBatch batch(HKEY_CURRENT_USER, kp::RegistryBatch::Kind::kRead);
  // Drops the flags that GetWindowPlacement reported, so SetWindowPlacement does not apply them
  // again.
  placement.flags = 0;
  // The fallback is maximised, not the window's present state.
  placement.showCmd = static_cast<UINT>(LoadField(key, L"ShowState", static_cast<int>(kShowMaximized)));
  // A window with a parent keeps a stored minimised state.
  if (placement.showCmd == kShowMinimized && !GetParent(window)) placement.showCmd = kShowMaximized;
  placement.ptMinPosition.x = LoadField(key, L"MinPositionX", placement.ptMinPosition.x);
  placement.ptMinPosition.y = LoadField(key, L"MinPositionY", placement.ptMinPosition.y);
  placement.ptMaxPosition.x = LoadField(key, L"MaxPositionX", placement.ptMaxPosition.x);
  placement.ptMaxPosition.y = LoadField(key, L"MaxPositionY", placement.ptMaxPosition.y);
  // Unlike the minimised and maximised positions, the normal rectangle falls back to the
  // screen-based default and not to the window's current rectangle.
  placement.rcNormalPosition = LoadNormalRect(key);
}

// The stored show state, maximised by default; a minimised one is answered as maximised.
UINT LoadShowState(const wchar_t* key) {
  const auto state = static_cast<UINT>(LoadField(key, L"ShowState", static_cast<int>(kShowMaximized)));
  // There is no window here to test for a parent, so a minimised state is replaced in every case,
  // which LoadPlacement does only for windows without one.
  return state == kShowMinimized ? kShowMaximized : state;
}

}  // namespace

void KbaSaveRegWnd(const wchar_t* key, HWND window) {
  WINDOWPLACEMENT placement{};
  // GetWindowPlacement requires the length to be set before the call.
  placement.length = sizeof placement;
  if (!window || !GetWindowPlacement(window, &placement)) return;
  NoThrow([&] {
    // The state is stored as it is, even when minimised; the replacement by maximised happens on
    // loading.
    KbaSaveRegIntW(key, L"ShowState", static_cast<int>(placement.showCmd), 0);
    KbaSaveRegIntW(key, L"MinPositionX", placement.ptMinPosition.x, 0);
    KbaSaveRegIntW(key, L"MinPositionY", placement.ptMinPosition.y, 0);
    KbaSaveRegIntW(key, L"MaxPositionX", placement.ptMaxPosition.x, 0);
    KbaSaveRegIntW(key, L"MaxPositionY", placement.ptMaxPosition.y, 0);
    KbaSaveRegIntW(key, L"NormalPositionLeft", placement.rcNormalPosition.left, 0);
    KbaSaveRegIntW(key, L"NormalPositionRight", placement.rcNormalPosition.right, 0);
    KbaSaveRegIntW(key, L"NormalPositionTop", placement.rcNormalPosition.top, 0);
    KbaSaveRegIntW(key, L"NormalPositionBottom", placement.rcNormalPosition.bottom, 0);
  });
}

void KbaLoadRegWnd(const wchar_t* key, HWND window) {
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  // The current placement has to be fetched first because LoadPlacement uses its positions as
  // fallbacks.
  if (!window || !GetWindowPlacement(window, &placement)) return;
  NoThrow([&] {
    LoadPlacement(key, window, placement);
    // Runs only after all fields are read, so an exception while reading leaves the window as it
    // was.
    SetWindowPlacement(window, &placement);
  });
}

UINT KbaGetRegWndState(const wchar_t* key) {
  return NoThrow(kShowMaximized, [&] { return LoadShowState(key); });
}

RECT KbaGetRegWndNormalRect(const wchar_t* key) {
  return NoThrow(RECT{}, [&] { return LoadNormalRect(key); });
}

void KbaSaveRegFontW(const wchar_t* key, const wchar_t* name, const LOGFONTW* font) {
  // A null font leaves the stored group untouched; it does not delete it.
  if (!font) return;
  NoThrow([&] {
    const std::wstring group = GroupKey(key, name);
    // Only these seven fields are kept. Others, such as width, escapement and quality, are not
    // stored, and loading leaves them as the caller set them.
    KbaSaveRegIntW(group.c_str(), L"Height", font->lfHeight, 0);
    KbaSaveRegIntW(group.c_str(), L"CharSet", font->lfCharSet, 0);
    KbaSaveRegIntW(group.c_str(), L"Weight", font->lfWeight, 0);
    KbaSaveRegIntW(group.c_str(), L"Italic", font->lfItalic, 0);
    KbaSaveRegIntW(group.c_str(), L"Underline", font->lfUnderline, 0);
    KbaSaveRegIntW(group.c_str(), L"StrikeOut", font->lfStrikeOut, 0);
    KbaSaveRegStringW(group.c_str(), L"FaceName", FaceName(*font).c_str(), 0);
  });
}

// The font is both input and output: its fields serve as fallbacks, so the caller must fill it in
// before the call.
void KbaLoadRegFontW(const wchar_t* key, const wchar_t* name, LOGFONTW* font) {
  if (!font) return;
  NoThrow([&] {
    const std::wstring group = GroupKey(key, name);
    font->lfHeight = LoadField(group, L"Height", font->lfHeight);
    font->lfCharSet = LoadByteField(group, L"CharSet", font->lfCharSet);
    font->lfWeight = LoadField(group, L"Weight", font->lfWeight);
    font->lfItalic = LoadByteField(group, L"Italic", font->lfItalic);
    font->lfUnderline = LoadByteField(group, L"Underline", font->lfUnderline);
    font->lfStrikeOut = LoadByteField(group, L"StrikeOut", font->lfStrikeOut);
    // The returned array is owned here and freed with delete[]. A null result leaves the face name
    // unchanged.
    const std::unique_ptr<wchar_t[]> face(KbaLoadRegStringW(group.c_str(), L"FaceName", FaceName(*font).c_str(), 0));
    if (face) StoreFaceName(*font, face.get());
  });
}

void KbaSaveRegRECT(const wchar_t* key, const wchar_t* name, RECT rect) {
  NoThrow([&] {
    const std::wstring group = GroupKey(key, name);
    KbaSaveRegIntW(group.c_str(), L"left", rect.left, 0);
    KbaSaveRegIntW(group.c_str(), L"top", rect.top, 0);
    KbaSaveRegIntW(group.c_str(), L"right", rect.right, 0);
    KbaSaveRegIntW(group.c_str(), L"bottom", rect.bottom, 0);
  });
}

RECT KbaLoadRegRECT(const wchar_t* key, const wchar_t* name, RECT def) {
  return NoThrow(def, [&] {
    const std::wstring group = GroupKey(key, name);
    RECT rect;
    // With only left stored as 10 and a default of (0, 0, 100, 50), the result is (10, 0, 100,
    // 50).
    rect.left = LoadField(group, L"left", def.left);
    rect.top = LoadField(group, L"top", def.top);
    rect.right = LoadField(group, L"right", def.right);
    rect.bottom = LoadField(group, L"bottom", def.bottom);
    return rect;
  });
}
