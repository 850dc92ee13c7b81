// SPDX-License-Identifier: GPL-3.0-or-later
// String resources of any length and printf-style formatting into callers' buffers.
#include <cstdarg>
#include <new>
#include <optional>
#include <string>

#include "kba/runtime/library_frame.h"
#include "kba/strings.h"
#include "platform/win/format.h"
#include "platform/win/resource.h"
#include "platform/win/text.h"

namespace {

// Whole texts are loaded into growing buffers up to this many characters.
constexpr int kLoadStep = 256;
constexpr int kLongestLoad = 16384;

HMODULE ModuleOrLibrary(HMODULE module) { return module ? module : KbaGetResourceModule(); }

// The whole text of a string resource: loaded into buffers of 256, 512, ... characters until
// one leaves at least two characters free, which proves the text was not cut. Nothing for a
// missing or empty string or a text that not even the largest buffer holds.
std::optional<std::wstring> LoadWholeString(HMODULE module, UINT id) {
  for (int size = kLoadStep; size <= kLongestLoad; size += kLoadStep) {
    std::wstring buffer(static_cast<size_t>(size), L'\0');
    const int length = LoadStringW(ModuleOrLibrary(module), id, buffer.data(), size);
    if (length == 0) return std::nullopt;
    if (size - length > 1) {
      buffer.resize(static_cast<size_t>(length));
      return buffer;
    }
  }
  return std::nullopt;
}

// Loads the whole text and hands it to `use`; 0 when there is none or memory runs out.
template <typename Use>
int WithWholeString(HMODULE module, UINT id, Use use) {
  try {
    const std::optional<std::wstring> text = LoadWholeString(module, id);
    return text ? use(*text) : 0;
  } catch (const std::bad_alloc&) {
    return 0;
  }
}

// Writes the whole formatted text and a terminator; -1 when memory runs out.
int FormatInto(wchar_t* buffer, const wchar_t* format, va_list args) {
  try {
    const std::wstring text = kp::VFormatW(format, args);
    text.copy(buffer, text.size());
    buffer[text.size()] = L'\0';
    return static_cast<int>(text.size());
  } catch (const std::bad_alloc&) {
    return -1;
  }
}

}  // namespace

namespace Kba {

int LoadStringExW(HMODULE module, UINT id, wchar_t* buffer, int length) {
  if (buffer) return length > 0 ? LoadStringW(ModuleOrLibrary(module), id, buffer, length) : 0;
  return WithWholeString(module, id, [](const std::wstring& text) { return static_cast<int>(text.size()); });
}

int LoadStringExA(HMODULE module, UINT id, char* buffer, int size) {
  if (buffer) return LoadStringA(ModuleOrLibrary(module), id, buffer, size);
  return WithWholeString(module, id,
                         [](const std::wstring& text) { return static_cast<int>(kp::WideToUtf8(text).size()); });
}

int LoadStringExW(HMODULE module, UINT id, std::wstring& text) {
  return WithWholeString(module, id, [&text](const std::wstring& loaded) {
    text = loaded;
    return static_cast<int>(loaded.size());
  });
}

int LoadStringAddToEndW(HMODULE module, UINT id, std::wstring& text) {
  return WithWholeString(module, id, [&text](const std::wstring& loaded) {
    text += loaded;
    return static_cast<int>(loaded.size());
  });
}

}  // namespace Kba

int KbaSPrintfW(wchar_t* buffer, const wchar_t* format, ...) {
  if (!buffer || !format) return -1;
  va_list args;
  va_start(args, format);
  const int written = FormatInto(buffer, format, args);
  va_end(args);
  return written;
}
