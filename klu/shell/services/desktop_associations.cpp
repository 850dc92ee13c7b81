// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/shell/services/desktop_associations.h"

#include <gio/gio.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>
#include <vector>

#include "platform/win/library_functions.h"
#include "platform/win/registry.h"

namespace {

namespace fs = std::filesystem;

// Mirrors the program's file associations into two desktop files: its own desktop entry, which
// lists the MIME types, and the user's mimeapps.list, which names the default application for a
// type. Adding and releasing a type run the same course: check that mimeapps.list is well formed,
// rewrite the entry with the changed type list, then edit the defaults group. The default that an
// association displaces waits in the registry until the release takes it out again. The files are
// read anew on each call, so no copy of them is held between calls.
constexpr char kDefaultsGroup[] = "[Default Applications]";
// Where the previous defaults are kept, value name = MIME type, below the current user.
constexpr char kPreviousDefaultsKey[] = "Software\\Applications\\kelvo.desktop\\PreviousDefaults";
constexpr char kReservedInExec[] = " \t\n\"'\\><~|&;$*?#()`";

// GIO, loaded on the first type question: the types come from the shared MIME database through
// it, and a start that asks none maps neither it nor the libraries under it.
#define KLU_GIO_FUNCTIONS(X) X(g_content_type_guess) X(g_content_type_get_mime_type) X(g_free)
struct GioFunctions {
  KLU_GIO_FUNCTIONS(KP_FUNCTION_SLOT)
};
KP_FUNCTION_TABLE(GioFunctions, Gio, KLU_GIO_FUNCTIONS, L"" KLU_GIO_FILE, L"" KLU_GLIB_FILE)

std::string XdgFolder(const char* variable, const char* fallback) {
  // Only an absolute path in the variable counts; an unset, empty or relative one gives way to the
  // fallback below HOME, so with HOME=/home/u the data folder becomes /home/u/.local/share.
  const char* value = std::getenv(variable);
  if (value && *value == '/') return value;
  const char* home = std::getenv("HOME");
  return std::string(home ? home : "") + "/" + fallback;
}

// A file that is missing or cannot be opened reads as empty text. IsWellFormedKeyFile accepts
// that, so a user without a mimeapps.list can still get a first association.
std::string ReadText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> ReadLines(const std::string& path) { return SplitLines(ReadText(path)); }

// The lead byte gives the length of the sequence, and the bytes after it must carry the bits 10 on
// top. For C3 A9, C3 >> 5 is 6, so the length is 2, and A9 >> 6 is 2, so the pair passes; a stray
// A9 in lead position gets length 0 and fails.
bool IsUtf8(const std::string& text) {
  for (size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || i + length > text.size()) return false;
    for (size_t k = 1; k < length; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) >> 6) != 0x2) return false;
    }
    i += length;
  }
  return true;
}

// Writes the lines through a temporary file beside the target and a rename, so that a reader
// never sees half a file.
bool WriteLines(const std::string& path, const std::vector<std::string>& lines) {
  std::error_code error;
  fs::create_directories(fs::path(path).parent_path(), error);
  const std::string temporary = path + ".kelvo-new";
  {
    std::ofstream file(temporary, std::ios::trunc);
    for (const std::string& line : lines) file << line << '\n';
    // The stream buffers, so a full disk may show only at the flush; testing before it could let a
    // cut-off file replace the good one. The block then closes the file ahead of the rename.
    file.flush();
    if (!file) {
      fs::remove(temporary, error);
      return false;
    }
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    fs::remove(temporary, error);
    return false;
  }
  return true;
}

std::vector<std::string> SplitList(const std::string& value) {
  std::vector<std::string> items;
  std::istringstream stream(value);
  for (std::string item; std::getline(stream, item, ';');) {
    if (!item.empty()) items.push_back(item);
  }
  return items;
}

// The MIME types the desktop entry lists now.
std::vector<std::string> ListedTypes() {
  for (const std::string& line : ReadLines(DesktopEntryPath())) {
    if (line.rfind("MimeType=", 0) == 0) return SplitList(line.substr(9));
  }
  return {};
}

// A desktop entry string: backslashes and control characters escaped.
std::string EscapeString(const std::string& text) {
  std::string escaped;
  for (char c : text) {
    switch (c) {
      case '\\': escaped += "\\\\"; break;
      case '\n': escaped += "\\n"; break;
      case '\t': escaped += "\\t"; break;
      case '\r': escaped += "\\r"; break;
      default: escaped += c;
    }
  }
  return escaped;
}

// The Exec path goes through two layers in this order: argument quoting first, then string
// escaping, which doubles the backslashes the quoting added. A path /opt/a$b becomes "/opt/a\$b"
// and is stored as "/opt/a\\$b". The entry is built from scratch, so callers must pass the full
// type list, not just the new type.
bool WriteDesktopEntry(const std::string& program, const std::vector<std::string>& types) {
  std::string list;
  for (const std::string& type : types) list += type + ";";
  std::vector<std::string> lines{"[Desktop Entry]",
                                 "Type=Application",
                                 "Name=Kelvo",
                                 "Exec=" + EscapeString(DesktopExecArgument(program)) + " %F",
                                 "Terminal=false",
                                 "NoDisplay=true"};
  if (!list.empty()) lines.push_back("MimeType=" + list);
  return WriteLines(DesktopEntryPath(), lines);
}

// The position of the type's line in the defaults group and the group's end (the line after
// its last entry), or the lines' end for both when the group is missing.
struct DefaultLine {
  size_t line;
  size_t groupEnd;
  // Needed because a missing group and a group that runs to the end of the file both leave
  // groupEnd at the line count.
  bool groupFound;
};
DefaultLine FindDefault(const std::vector<std::string>& lines, const std::string& mimeType) {
  DefaultLine found{lines.size(), lines.size(), false};
  bool inGroup = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (!lines[i].empty() && lines[i][0] == '[') {
      if (inGroup) {
        found.groupEnd = i;
        return found;
      }
      inGroup = lines[i] == kDefaultsGroup;
      found.groupFound = found.groupFound || inGroup;
      continue;
    }
    // The equals sign in the search text keeps image/x from matching a line for image/x-icon. When
    // the type is listed twice in the group, the later line is the one returned.
    if (inGroup && lines[i].rfind(mimeType + "=", 0) == 0) found.line = i;
  }
  return found;
}

// Sets (or with an empty value removes) the user's default of the type; a damaged list is
// left as it is.
bool SetUserDefault(const std::string& mimeType, const std::string& value) {
  const std::string text = ReadText(MimeAppsListPath());
  if (!IsWellFormedKeyFile(text)) return false;
  std::vector<std::string> lines = SplitLines(text);
  const DefaultLine found = FindDefault(lines, mimeType);
  const std::string entry = mimeType + "=" + value;
  if (found.line < lines.size()) {
    if (value.empty()) {
      lines.erase(lines.begin() + static_cast<long>(found.line));
    } else {
      lines[found.line] = entry;
    }
  } else if (!value.empty()) {
    if (!found.groupFound) {
      lines.push_back(kDefaultsGroup);
      lines.push_back(entry);
    } else {
      // After the group's last non-empty line.
      size_t at = found.groupEnd;
      while (at > 0 && lines[at - 1].empty()) --at;
      // Blank lines before the next header are stepped over: with the group's header at 0, an
      // entry at 1, a blank at 2 and the next header at 3, the position goes from 3 to 2 and the
      // new entry lands right after the existing one.
      lines.insert(lines.begin() + static_cast<long>(at), entry);
    }
  }
  return WriteLines(MimeAppsListPath(), lines);
}

std::string UserDefault(const std::string& mimeType) { return DefaultsInMimeApps(ReadText(MimeAppsListPath()), mimeType); }

bool NamesEntry(const std::string& defaults) {
  const std::vector<std::string> items = SplitList(defaults);
  // Only the first name decides, as the list is in order of preference:
  // "other.desktop;kelvo.desktop;" does not count as ours.
  return !items.empty() && items.front() == kDesktopEntryName;
}

// The default kept for the type, or nothing when none was kept.
bool TakePreviousDefault(const std::string& mimeType, std::string* value) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kPreviousDefaultsKey, 0, KEY_READ | KEY_SET_VALUE, &key) != ERROR_SUCCESS) {
    return false;
  }
  char data[4096] = {};
  DWORD size = sizeof data - 1, type = 0;
  const bool found = RegQueryValueExA(key, mimeType.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data), &size) ==
                         ERROR_SUCCESS &&
                     type == REG_SZ;
  if (found) {
    *value = data;
    // KeepPreviousDefault writes only where no value exists, so leaving this one would block the
    // next association from keeping a newer default.
    RegDeleteValueA(key, mimeType.c_str());
  }
  RegCloseKey(key);
  return found;
}

// An empty value is kept too: it records that the type had no default, and the release then
// removes the type's line.
void KeepPreviousDefault(const std::string& mimeType, const std::string& value) {
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, kPreviousDefaultsKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                      KEY_READ | KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS) {
    return;
  }
  // The first default found stays: a second association must not keep ourselves.
  if (RegQueryValueExA(key, mimeType.c_str(), nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) {
    RegSetValueExA(key, mimeType.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>(value.size() + 1));
  }
  RegCloseKey(key);
}

}  // namespace

std::string MimeTypeOfExtension(const std::string& extension) {
  if (extension.size() < 2 || extension[0] != '.') return {};
  const GioFunctions* gio = Gio();
  if (gio == nullptr) return {};
  gboolean uncertain = FALSE;
  // The file name is made up and no content is passed, so the guess rests on the name alone; a
  // result marked uncertain is dropped below.
  gchar* type = gio->g_content_type_guess(("file" + extension).c_str(), nullptr, 0, &uncertain);
  gchar* mime = type ? gio->g_content_type_get_mime_type(type) : nullptr;
  std::string result = mime && !uncertain ? mime : "";
  gio->g_free(mime);
  gio->g_free(type);
  return result == "application/octet-stream" ? std::string() : result;
}

std::string DesktopExecArgument(const std::string& program) {
  std::string argument;
  // A single % would start a field code such as %F, so it is doubled before the need for quotes is
  // decided.
  for (char c : program) argument += c == '%' ? std::string("%%") : std::string(1, c);
  if (argument.find_first_of(kReservedInExec) == std::string::npos) return argument;
  std::string quoted = "\"";
  for (char c : argument) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

std::string DesktopEntryPath() {
  return XdgFolder("XDG_DATA_HOME", ".local/share") + "/applications/" + kDesktopEntryName;
}

std::string MimeAppsListPath() { return XdgFolder("XDG_CONFIG_HOME", ".config") + "/mimeapps.list"; }

bool IsWellFormedKeyFile(const std::string& text) {
  if (text.find('\0') != std::string::npos || !IsUtf8(text)) return false;
  for (std::string line : SplitLines(text)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '[' ? line.back() != ']' : line.find('=') == std::string::npos || line[0] == '=') return false;
  }
  return true;
}

std::string DefaultsInMimeApps(const std::string& text, const std::string& mimeType) {
  const std::vector<std::string> lines = SplitLines(text);
  const DefaultLine found = FindDefault(lines, mimeType);
  return found.line < lines.size() ? lines[found.line].substr(mimeType.size() + 1) : std::string();
}

BOOL AddDesktopType(const std::string& program, const std::string& mimeType) {
  // Checked before anything is written, so a damaged list leaves the desktop entry as it was too.
  if (!IsWellFormedKeyFile(ReadText(MimeAppsListPath()))) return FALSE;
  std::vector<std::string> types = ListedTypes();
  if (std::find(types.begin(), types.end(), mimeType) == types.end()) types.push_back(mimeType);
  if (!WriteDesktopEntry(program, types)) return FALSE;
  const std::string current = UserDefault(mimeType);
  // Must run before SetUserDefault overwrites the line. When the entry is the default already,
  // there is nothing of another program's to keep.
  if (!NamesEntry(current)) KeepPreviousDefault(mimeType, current);
  return SetUserDefault(mimeType, kDesktopEntryName) ? TRUE : FALSE;
}

BOOL ReleaseDesktopType(const std::string& program, const std::string& mimeType) {
  if (!IsWellFormedKeyFile(ReadText(MimeAppsListPath()))) return FALSE;
  std::vector<std::string> types = ListedTypes();
  types.erase(std::remove(types.begin(), types.end(), mimeType), types.end());
  if (!WriteDesktopEntry(program, types)) return FALSE;
  std::string previous;
  // Taken out even when the user has since chosen another program, so that a stale default cannot
  // return after a later association.
  const bool kept = TakePreviousDefault(mimeType, &previous);
  if (!NamesEntry(UserDefault(mimeType))) return TRUE;
  return SetUserDefault(mimeType, kept ? previous : std::string()) ? TRUE : FALSE;
}
