// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/web_page.h"

#include <atomic>
#include <cstdlib>
#include <cwctype>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>

#include "platform/ui/queue.h"
#include "platform/ui/user.h"
#include "platform/win/clock.h"
#include "platform/win/process.h"
#include "platform/win/text.h"

namespace kp::ui {
namespace {

// Holds a plain pointer that nothing here deletes, so whoever installs a host keeps ownership. It
// must outlive its time as the installed host.
std::atomic<WebPageHost*> g_host{nullptr};

// Guards the map behind Schemes(), which hands out a bare reference: take this lock before calling
// it and hold it while the reference is in use.
std::mutex g_schemes_lock;
// Built on first use, so that loading the library builds nothing, and never destroyed: it
// holds only memory.
std::map<std::string, SchemeRequestMaker>& Schemes() {
  static auto* const schemes = new std::map<std::string, SchemeRequestMaker>;
  return *schemes;
}

std::mutex g_folders_lock;
// Built on first use, so that loading the library builds nothing, and never destroyed: it
// holds only memory.
std::vector<std::filesystem::path>& OwnFolders() {
  static auto* const folders = new std::vector<std::filesystem::path>;
  return *folders;
}

bool StartsWithNoCase(std::wstring_view text, std::wstring_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (towlower(text[i]) != towlower(prefix[i])) return false;
  }
  return true;
}

// Gives -1 for anything but a hex digit, so callers have to test the sign before they use the
// value.
int HexValue(wchar_t c) {
  if (c >= L'0' && c <= L'9') return c - L'0';
  if (c >= L'a' && c <= L'f') return c - L'a' + 10;
  if (c >= L'A' && c <= L'F') return c - L'A' + 10;
  return -1;
}

// The path of a file address, its escapes decoded; none when it is not a local file address.
std::optional<std::filesystem::path> FilePath(std::wstring_view url) {
  constexpr std::wstring_view kFile = L"file://";
  if (!StartsWithNoCase(url, kFile)) return std::nullopt;
  std::wstring_view rest = url.substr(kFile.size());
  if (rest.empty() || rest.front() != L'/') return std::nullopt;  // a host other than this machine
  // The query and fragment are cut off before the escapes are decoded, so an escaped %3F or %23
  // stays part of the file name.
  rest = rest.substr(0, rest.find_first_of(L"?#"));
  std::string bytes;
  for (size_t i = 0; i < rest.size(); ++i) {
    // An escape needs both hex digits; a lone % or one before other characters is kept as it
    // stands. "%20" gives 2 * 16 + 0 = 32, a space. Decoding yields bytes, not characters, so
    // several escapes can together form one UTF-8 character.
    if (rest[i] == L'%' && i + 2 < rest.size() && HexValue(rest[i + 1]) >= 0 && HexValue(rest[i + 2]) >= 0) {
      bytes.push_back(static_cast<char>(HexValue(rest[i + 1]) * 16 + HexValue(rest[i + 2])));
      i += 2;
    } else {
      bytes += WideToUtf8(std::wstring_view(&rest[i], 1));
    }
  }
  // Normalizing comes after decoding, so that ".." steps written as %2e%2e are resolved too:
  // "/a/%2e%2e/b" becomes "/b".
  return std::filesystem::path(bytes).lexically_normal();
}

bool UnderFolder(const std::filesystem::path& file, const std::filesystem::path& folder) {
  // Compares whole path components, not text: "/srv/pagesX/a.html" relative to "/srv/pages" is
  // "../pagesX/a.html" and fails, while "/srv/pages/a.html" gives "a.html". Both paths must
  // already be normalized.
  const auto relative = file.lexically_relative(folder);
  return !relative.empty() && *relative.begin() != "..";
}

// The suite's own folders: the program's, and its data and cache folders (g_folders_lock held).
void TrustSuiteFolders() {
  static bool done = false;
  if (done) return;
  done = true;
  std::error_code error;
  const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) OwnFolders().push_back(program.parent_path().lexically_normal());
  const char* const home = getenv("HOME");
  for (const auto& [variable, fallback] : {std::pair{"XDG_DATA_HOME", ".local/share"}, std::pair{"XDG_CACHE_HOME", ".cache"}}) {
    const char* const value = getenv(variable);
    // A variable that is set but empty counts as unset. With HOME=/home/u and no XDG_CACHE_HOME
    // the base is /home/u/.cache; with neither variable nor HOME it stays empty and no folder is
    // added.
    std::filesystem::path base = value && *value ? std::filesystem::path(value)
                                 : home          ? std::filesystem::path(home) / fallback
                                                 : std::filesystem::path();
    if (!base.empty()) OwnFolders().push_back((base / "kelvo").lexically_normal());
  }
}

}  // namespace

WebPageHost* SetWebPageHost(WebPageHost* host) { return g_host.exchange(host); }

std::unique_ptr<WebPage> CreateWebPage(HWND child, WebPageEvents& events, const WebPageOptions& options) {
  // Loaded once, so the null test and the call below see the same host even if another thread
  // swaps it in between.
  WebPageHost* const host = g_host.load();
  if (!host || !IsWindow(child)) return nullptr;
  return host->CreatePage(child, events, options);
}

void SetSchemeContent(const char* scheme, SchemeRequestMaker maker) {
  const std::lock_guard lock(g_schemes_lock);
  if (maker) {
    Schemes()[scheme] = std::move(maker);
  } else {
    Schemes().erase(scheme);
  }
}

std::unique_ptr<SchemeRequest> CreateSchemeRequest(const char* scheme) {
  SchemeRequestMaker maker;
  {
    const std::lock_guard lock(g_schemes_lock);
    const auto found = Schemes().find(scheme);
    if (found == Schemes().end()) return nullptr;
    // The maker is copied and then called with the lock released, so it may itself call
    // SetSchemeContent without a deadlock. A maker replaced in that moment can still serve this
    // one request.
    maker = found->second;
  }
  return maker();
}

bool WaitWithMessages(const std::function<bool()>& done, DWORD timeout_ms) {
  const uint64_t deadline = GetTickCount64() + timeout_ms;
  // The condition is tested before the clock, so one that already holds gives true even with a
  // timeout of 0.
  while (!done()) {
    const uint64_t now = GetTickCount64();
    if (now >= deadline) return false;
    // Sleeps only for what is left: with a deadline at tick 1200 and a wake-up at 1150, the next
    // wait is 50 ms. The difference never exceeds timeout_ms, so it fits a DWORD.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(deadline - now), QS_ALLINPUT);
    MSG msg;
    // `done` is asked again before each message, so once it holds the remaining messages stay
    // queued for the outer loop. The null window also lets through messages posted to the thread,
    // such as the WM_NULL from RunScriptAndWait.
    while (!done() && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        // The quit belongs to the loop that waits outside this one.
        PostQuitMessage(static_cast<int>(msg.wParam));
        // Leaves at once, since another round would only pick up the quit just posted again.
        return done();
      }
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
  return true;
}

ScriptAnswer RunScriptAndWait(WebPage& page, const std::wstring& script, DWORD timeout_ms) {
  // The answer may come after the wait gave up: it then lands in the shared state, not here.
  struct State {
    // Kept apart from `answer` because an empty answer is an answer too: a page that cannot run
    // the script may report none before RunScript even returns, and the wait then ends
    // immediately.
    bool answered = false;
    ScriptAnswer answer;
  };
  auto state = std::make_shared<State>();
  const DWORD thread = GetCurrentThreadId();
  page.RunScript(script, [state, thread](ScriptAnswer answer) {
    state->answer = std::move(answer);
    state->answered = true;
    PostThreadMessageW(thread, WM_NULL, 0, 0);  // ends the message wait
  });
  if (!WaitWithMessages([&] { return state->answered; }, timeout_ms)) return std::nullopt;
  return state->answer;
}

std::wstring JsonString(std::wstring_view text) {
  std::wstring json = L"\"";
  for (const wchar_t c : text) {
    switch (c) {
      case L'"': json += L"\\\""; break;
      case L'\\': json += L"\\\\"; break;
      case L'\n': json += L"\\n"; break;
      case L'\r': json += L"\\r"; break;
      case L'\t': json += L"\\t"; break;
      default:
        // Control characters, the two line separators that scripts read as line ends, and the
        // angle bracket (so that a text can never close a script element it stands in).
        if (c < 0x20 || c == 0x2028 || c == 0x2029 || c == L'<' || c == L'>') {
          wchar_t escape[8];
          std::swprintf(escape, 8, L"\\u%04x", static_cast<unsigned>(c));
          json += escape;
        } else if (c > 0xFFFF) {
          // Splits the code point into a surrogate pair. For U+1F600, v is 0xF600: the upper bits
          // give 0xD800 + 0x3D = 0xD83D, the lower ten 0xDC00 + 0x200 = 0xDE00.
          const unsigned v = static_cast<unsigned>(c) - 0x10000;
          wchar_t escape[16];
          std::swprintf(escape, 16, L"\\u%04x\\u%04x", 0xD800 + (v >> 10), 0xDC00 + (v & 0x3FF));
          json += escape;
        } else {
          json += c;
        }
    }
  }
  return json + L"\"";
}

std::optional<std::wstring> ParseJsonString(std::wstring_view json) {
  if (json.size() < 2 || json.front() != L'"' || json.back() != L'"') return std::nullopt;
  std::wstring text;
  unsigned high = 0;
  for (size_t i = 1; i + 1 < json.size(); ++i) {
    wchar_t c = json[i];
    if (c == L'"') return std::nullopt;
    if (c != L'\\') {
      text += c;
      continue;
    }
    // A backslash right before the last quote escapes that quote, so the string has no end and is
    // refused.
    if (++i >= json.size() - 1) return std::nullopt;
    c = json[i];
    switch (c) {
      case L'n': text += L'\n'; break;
      case L'r': text += L'\r'; break;
      case L't': text += L'\t'; break;
      case L'b': text += L'\b'; break;
      case L'f': text += L'\f'; break;
      case L'u': {
        if (i + 4 >= json.size()) return std::nullopt;
        unsigned v = 0;
        for (int k = 1; k <= 4; ++k) {
          const int h = HexValue(json[i + k]);
          if (h < 0) return std::nullopt;
          v = v * 16 + static_cast<unsigned>(h);
        }
        i += 4;
        if (v >= 0xD800 && v < 0xDC00) {
          high = v;
        } else if (v >= 0xDC00 && v < 0xE000 && high) {
          // Joins the pair again: 0xD83D and 0xDE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600.
          text += static_cast<wchar_t>(0x10000 + ((high - 0xD800) << 10) + (v - 0xDC00));
          high = 0;
        } else {
          text += static_cast<wchar_t>(v);
        }
        break;
      }
      // Drops the backslash and keeps the character, which covers the escaped quote, backslash and
      // slash.
      default: text += c;
    }
  }
  return text;
}

namespace {

// The end of the JSON value that starts at `at` (a string, or anything up to the next comma or
// closing bracket at its own depth).
size_t ValueEnd(std::wstring_view json, size_t at) {
  int depth = 0;
  bool in_string = false;
  for (size_t i = at; i < json.size(); ++i) {
    const wchar_t c = json[i];
    if (in_string) {
      // Skips the escaped character, so that an escaped quote does not end the string.
      if (c == L'\\') ++i;
      else if (c == L'"') in_string = false;
      continue;
    }
    if (c == L'"') in_string = true;
    else if (c == L'{' || c == L'[') ++depth;
    else if (c == L'}' || c == L']') {
      // A closing bracket at depth 0 belongs to the enclosing object or array. Its index is
      // returned, like that of a comma, and is not part of the value.
      if (depth == 0) return i;
      --depth;
    } else if (c == L',' && depth == 0) return i;
  }
  return json.size();
}

}  // namespace

std::optional<std::wstring> JsonMemberText(std::wstring_view json, std::wstring_view name) {
  if (json.size() < 2 || json.front() != L'{' || json.back() != L'}') return std::nullopt;
  size_t at = 1;
  while (at < json.size() - 1) {
    while (at < json.size() && iswspace(json[at])) ++at;
    // A colon does not stop ValueEnd, so this is the end of the whole member, and a colon found
    // beyond it belongs to a later one.
    const size_t key_end = ValueEnd(json, at);
    const size_t colon = json.find(L':', at);
    if (colon == std::wstring_view::npos || colon > key_end) return std::nullopt;
    const auto key = ParseJsonString(json.substr(at, json.find_last_not_of(L" \t\r\n", colon - 1) - at + 1));
    const size_t value_at = json.find_first_not_of(L" \t\r\n", colon + 1);
    if (value_at == std::wstring_view::npos) return std::nullopt;
    const size_t value_end = ValueEnd(json, value_at);
    // The first member of that name wins. Its value is returned as raw JSON text, so a string
    // keeps its quotes and needs ParseJsonString.
    if (key && *key == name) {
      std::wstring value(json.substr(value_at, value_end - value_at));
      while (!value.empty() && iswspace(value.back())) value.pop_back();
      return value;
    }
    // Steps over the comma; after the last member this passes the closing brace and ends the loop.
    at = value_end + 1;
  }
  return std::nullopt;
}

bool IsOwnContent(std::wstring_view url) {
  if (url == L"about:blank") return true;
  for (const char* scheme : {kResourceScheme, kMemoryImageScheme, kActionScheme, kMenuScheme}) {
    // The colon is part of the comparison, so a longer scheme that merely begins with one of these
    // names does not match.
    if (StartsWithNoCase(url, Utf8ToWide(scheme) + L":")) return true;
  }
  const auto file = FilePath(url);
  if (!file) return false;
  const std::lock_guard lock(g_folders_lock);
  TrustSuiteFolders();
  for (const auto& folder : OwnFolders()) {
    if (UnderFolder(*file, folder)) return true;
  }
  return false;
}

void TrustContentFolder(const std::wstring& folder) {
  const std::lock_guard lock(g_folders_lock);
  TrustSuiteFolders();
  // Normalized like the paths from FilePath, as UnderFolder compares them by their text alone.
  // Folders are only ever added, so this one counts until the process ends.
  OwnFolders().push_back(std::filesystem::path(WideToUtf8(folder)).lexically_normal());
}

}  // namespace kp::ui
