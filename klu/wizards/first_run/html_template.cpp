// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/wizards/first_run/html_template.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>

#include "platform/gdi/draw.h"
#include "platform/win/format.h"
#include "platform/win/text.h"

namespace {

// The file's bytes; none when it is missing, a folder or cannot be read.
bool ReadBytes(const std::wstring& path, std::string* bytes) {
  const std::filesystem::path file(kp::WideToUtf8(path));
  std::error_code error;
  // The error_code overload reports a missing path as false instead of throwing; the check also
  // turns away a folder, which an ifstream can open on some platforms.
  if (!std::filesystem::is_regular_file(file, error)) return false;
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// Needs at least two bytes, which the caller's size check ensures. An odd length cannot be whole
// UTF-16 units and is read as UTF-8.
std::wstring DecodeText(const std::string& bytes) {
  if (bytes.size() % 2 == 0 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
      static_cast<unsigned char>(bytes[1]) == 0xFE) {
    // The mark takes one unit: 10 bytes make 5 units, of which 4 are text. Each is built low byte
    // first, so 3C 00 becomes 0x003C whatever the machine's byte order.
    std::u16string units(bytes.size() / 2 - 1, u'\0');
    for (size_t i = 0; i < units.size(); ++i) {
      units[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 + 2 * i]) |
                                       static_cast<unsigned char>(bytes[3 + 2 * i]) << 8);
    }
    return kp::Utf16ToWide(units);
  }
  std::string_view text(bytes);
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  return kp::Utf8ToWide(text);
}

void ReplaceFirst(std::wstring& text, std::wstring_view placeholder, const std::wstring& value) {
  if (const size_t at = text.find(placeholder); at != std::wstring::npos) text.replace(at, placeholder.size(), value);
}

std::wstring ButtonFaceColour() {
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  // Two digits per channel keep the CSS form: 240, 240, 240 gives #F0F0F0, and a channel of 5
  // gives 05.
  return kp::FormatW(L"#%02X%02X%02X", GetRValue(face), GetGValue(face), GetBValue(face));
}

}  // namespace

std::wstring LoadHtmlTemplate(const wchar_t* path) {
  std::string bytes;
  if (path == nullptr || !ReadBytes(path, &bytes) || bytes.size() <= 3) return {};
  std::wstring text = DecodeText(bytes);
  ReplaceFirst(text, L"${BG_COLOR}", ButtonFaceColour());
  const std::wstring_view file(path);
  // A path without a slash leaves the placeholder in the text.
  if (const size_t slash = file.rfind(L'/'); slash != std::wstring_view::npos) {
    ReplaceFirst(text, L"${RESOURCES_PATH}", std::wstring(file.substr(0, slash)));
  }
  return text;
}
