// SPDX-License-Identifier: GPL-3.0-or-later
// Included files of text templates: paths relative to the program's folder, decoding by code
// page, and the process-wide cache that reads each file once per run of the media layer.
#include <sys/stat.h>

#include <array>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>

#include "kba/media/pattern_library.h"
#include "kba/media/template_controls.h"
#include "kba/media/template_options.h"
#include "platform/win/text.h"

namespace Kda::templates {

namespace {

constexpr size_t kIncludePathLimit = 259;
constexpr size_t kCodePageLimit = 15;
constexpr size_t kCacheSlots = 32;
constexpr int kCodePageAutomatic = -1;
constexpr int kCodePageUtf16 = -2;
constexpr int kCodePageUtf8 = 65001;
// The file that {_IRTL} includes from the program's folder.
constexpr const wchar_t* kFixedIncludeName = L"./irtl.txt";

struct IncludeNode {
  std::wstring path;
  int codePage;
  std::wstring text;
};

std::array<std::shared_ptr<const IncludeNode>, kCacheSlots>& CacheSlots() {
  static std::array<std::shared_ptr<const IncludeNode>, kCacheSlots> slots;
  return slots;
}

// The include path resolved against the program's folder: "./" (or ".\") is dropped and each
// leading "../" moves one folder up. Empty unless it starts with a point and names a file.
std::wstring ResolveIncludePath(std::wstring path) {
  if (path.empty() || path[0] != L'.') return {};
  for (wchar_t& c : path) {
    if (c == L'\\') c = L'/';
  }
  std::wstring folder = KdaProgramFolder();
  if (folder.empty()) return {};
  for (; path.starts_with(L"../"); path.erase(0, 3)) {
    const size_t slash = folder.find_last_of(L'/');
    if (slash == std::wstring::npos || slash == 0) return {};
    folder.resize(slash);
  }
  if (path.starts_with(L"./")) path.erase(0, 2);
  const std::wstring resolved = folder + L"/" + path;
  struct stat info{};
  if (stat(kp::WideToUtf8(resolved).c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return {};
  return resolved;
}

int CodePageOf(std::wstring_view token) {
  const size_t at = FindOption(token, L"CODEPAGE:");
  if (at == std::wstring_view::npos) return kCodePageAutomatic;
  if (StartsWithNoCase(token, at, L"UTF-8")) return kCodePageUtf8;
  if (StartsWithNoCase(token, at, L"UTF-16")) return kCodePageUtf16;
  const std::wstring_view number = token.substr(at, token.find(L'#', at) - at);
  if (number.empty() || number.size() > kCodePageLimit) return kCodePageAutomatic;
  int codePage = 0;
  for (wchar_t c : number) {
    if (c < L'0' || c > L'9') return kCodePageAutomatic;
    codePage = codePage * 10 + (c - L'0');
  }
  // A code page the system can convert from.
  return MultiByteToWideChar(codePage, 0, "a", 1, nullptr, 0) > 0 ? codePage : kCodePageAutomatic;
}

// Whether bytes without a byte-order mark look like UTF-16 text: an even count, and the high
// bytes of most units zero while no low byte is.
bool LooksLikeUtf16(const std::string& bytes) {
  if (bytes.size() % 2 != 0) return false;
  size_t zeroHigh = 0;
  for (size_t i = 0; i < bytes.size(); i += 2) {
    if (bytes[i] == '\0') return false;
    zeroHigh += bytes[i + 1] == '\0';
  }
  return zeroHigh * 2 >= bytes.size() / 2;
}

std::optional<std::wstring> DecodeInclude(std::string bytes, int codePage) {
  if (bytes.size() <= 3) return std::nullopt;
  const bool utf16Mark = bytes.size() % 2 == 0 && bytes.starts_with("\xFF\xFE");
  if (codePage == kCodePageAutomatic) {
    if (utf16Mark) codePage = kCodePageUtf16;
    else if (bytes.starts_with("\xEF\xBB\xBF")) codePage = kCodePageUtf8;
    else codePage = LooksLikeUtf16(bytes) ? kCodePageUtf16 : CP_ACP;
  }
  if (codePage == kCodePageUtf16) {
    const size_t skip = utf16Mark ? 2 : 0;
    return kp::Utf16LEBytesToWide(bytes.data() + skip, (bytes.size() - skip) & ~size_t{1});
  }
  if (codePage == kCodePageUtf8 || codePage == static_cast<int>(CP_ACP)) {
    if (bytes.starts_with("\xEF\xBB\xBF")) bytes.erase(0, 3);
    return kp::Utf8ToWide(bytes);
  }
  const int length = MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  if (length <= 0) return std::nullopt;
  std::wstring text(length, L'\0');
  MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), text.data(), length);
  return text;
}

std::shared_ptr<const IncludeNode> CachedInclude(const std::wstring& path, int codePage) {
  {
    std::lock_guard lock(KdaBindingsLock());
    for (const auto& node : CacheSlots()) {
      if (node && node->codePage == codePage && kp::EqualsNoCase(node->path, path)) return node;
    }
  }
  std::ifstream file(kp::WideToUtf8(path), std::ios::binary);
  std::optional<std::wstring> text =
      DecodeInclude(std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()), codePage);
  if (!text) return nullptr;
  auto node = std::make_shared<const IncludeNode>(IncludeNode{path, codePage, std::move(*text)});
  std::lock_guard lock(KdaBindingsLock());
  for (auto& slot : CacheSlots()) {
    if (!slot) {
      slot = node;
      break;
    }
  }
  return node;
}

size_t WriteInclude(EvaluationState& state, const std::wstring& relativePath, int codePage, bool replace,
                    wchar_t* output, size_t capacity) {
  if (state.Suppressed()) return 0;
  const std::wstring path = ResolveIncludePath(relativePath);
  if (path.empty()) return 0;
  const std::shared_ptr<const IncludeNode> node = CachedInclude(path, codePage);
  if (!node) return 0;
  return replace ? ScanNested(state, node->text, output, capacity) : CopyBounded(node->text, output, capacity);
}

}  // namespace

size_t IncludeValue(const wchar_t* token, wchar_t* output, size_t capacity, ReplaceKeywordTable& entry,
                    ValueModeFormating) {
  const std::wstring_view text(token);
  const std::optional<std::wstring> path = QuotedOption(text, L"PATH:", QuoteRule::UpToQuote, kIncludePathLimit);
  if (!path) return 0;
  const size_t replaceAt = FindOption(text, L"REPLACEEXIF:");
  const bool replace = replaceAt != std::wstring_view::npos && StartsWithNoCase(text, replaceAt, L"YES");
  return WriteInclude(StateOf(entry), *path, CodePageOf(text), replace, output, capacity);
}

size_t FixedIncludeValue(const wchar_t*, wchar_t* output, size_t capacity, ReplaceKeywordTable& entry,
                         ValueModeFormating) {
  return WriteInclude(StateOf(entry), kFixedIncludeName, kCodePageUtf8, true, output, capacity);
}

void ClearIncludeCache() {
  std::lock_guard lock(KdaBindingsLock());
  CacheSlots().fill(nullptr);
}

}  // namespace Kda::templates
