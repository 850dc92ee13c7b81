// SPDX-License-Identifier: GPL-3.0-or-later
#include "kdrk/app/hand_off.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cwctype>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "kba/change_journal.h"
#include "kba/xml_document.h"
#include "kdrk/settings/settings_text.h"
#include "platform/win/sync.h"
#include "platform/win/text.h"

namespace kdrk {
namespace {

// The folder the main application writes its hand-off files into.
constexpr char kHandOffFolderName[] = "raw-converter";

// Picks the encoding by the mark FF FE, which is dropped from the text. An odd last byte is cut
// off: FF FE 41 00 42 leaves 5 - 2 = 3 bytes, masked to 2, which decode to "A".
std::wstring DecodedText(std::string_view bytes) {
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xFE) {
    return kp::Utf16LEBytesToWide(bytes.data() + 2, (bytes.size() - 2) & ~size_t{1});
  }
  return kp::Utf8ToWide(bytes);
}

bool HasHandOffExtension(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  const size_t dot = path.find_last_of('.');
  // A dot before the last slash belongs to a folder's name: /a.xml/photo has no extension.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
  std::string extension = path.substr(dot);
  std::transform(extension.begin(), extension.end(), extension.begin(), [](unsigned char c) { return std::tolower(c); });
  return extension == ".xml" || extension == ".xmp" || extension == ".tmp";
}

// A regular file (not a link) of this user directly inside the hand-off folder.
bool LiesInHandOffFolder(const std::string& path) {
  const std::string folder = HandOffFolder();
  if (folder.empty()) return false;
  struct stat info {};
  // lstat looks at the name itself, so a symbolic link fails the S_ISREG test instead of being
  // judged by its target.
  if (lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != geteuid()) return false;
  std::error_code error;
  // Both folders are resolved before they are compared, so different spellings of the same folder
  // still match. A bare file name has an empty parent, which canonical reports as an error, and is
  // refused.
  const std::filesystem::path parent = std::filesystem::canonical(std::filesystem::path(path).parent_path(), error);
  if (error) return false;
  const std::filesystem::path expected = std::filesystem::canonical(folder, error);
  return !error && parent == expected;
}

// The inner block closes the stream before the file is unlinked. The change journal hears of the
// removal only when unlink succeeded.
HandOff ReadAndDelete(const std::string& path) {
  HandOff hand_off;
  {
    std::ifstream file(path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    hand_off = ParseHandOff(bytes);
  }
  if (unlink(path.c_str()) == 0) KluJournalNotifyRemoveFileOrFolder(kp::Utf8ToWide(path).c_str(), 0, nullptr);
  return hand_off;
}

}  // namespace

HandOff ParseHandOff(std::string_view bytes) {
  const CLocaleScope locale;
  HandOff hand_off;
  CEDOMW doc;
  if (!doc.SetDoc(DecodedText(bytes))) return hand_off;
  // Without a klu element host_window stays 0 and the files element is still looked for, so a
  // hand-off can name photos without naming a frame.
  if (doc.FindElem(L"klu")) {
    unsigned long long window = 0;
    if (std::sscanf(kp::WideToUtf8(doc.GetAttrib(L"mainframe")).c_str(), "%llx", &window) == 1) {
      hand_off.host_window = window;
    }
  }
  if (!doc.FindElem(L"files")) return hand_off;
  int count = 0;
  std::sscanf(kp::WideToUtf8(doc.GetAttrib(L"filescount")).c_str(), "%d", &count);
  hand_off.focus = doc.GetAttrib(L"focus");
  if (count <= 0 || !doc.IntoElem()) return hand_off;
  // An element with an empty path does not use up the count: with filescount 2 and three elements,
  // the first of them empty, the second and third are taken.
  while (static_cast<int>(hand_off.paths.size()) < count && doc.FindElem(L"file")) {
    std::wstring path = doc.GetAttrib(L"path");
    if (!path.empty()) hand_off.paths.push_back(std::move(path));
  }
  return hand_off;
}

std::string HandOffFolder() {
  const std::optional<std::string> runtime = kp::PrivateRuntimeFolder();
  return runtime ? *runtime + "/" + kHandOffFolderName + "/" : std::string();
}

HandOff ReadCommandLine(std::wstring command_line) {
  std::erase(command_line, L'"');
  const std::string path = kp::WideToUtf8(command_line);
  struct stat info {};
  // stat follows links here, so a photo reached through a link is accepted; the stricter test on
  // the name itself applies to hand-off files.
  if (path.empty() || stat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) return {};
  // Both tests must pass, because ReadAndDelete removes the file: an .xmp lying beside the user's
  // photos goes on as an ordinary path and is kept.
  if (HasHandOffExtension(path) && LiesInHandOffFolder(path)) return ReadAndDelete(path);
  HandOff photo;
  photo.paths.push_back(command_line);
  return photo;
}

}  // namespace kdrk
