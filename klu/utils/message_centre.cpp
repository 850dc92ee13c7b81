// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/utils/message_centre.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "klu/utils/markup.h"
#include "platform/shell/special_folders.h"
#include "platform/win/file_replace.h"
#include "platform/win/format.h"
#include "platform/win/registry.h"
#include "platform/win/text.h"

namespace {

// Keeps one product's message document on disk and its seen ids in the registry, and turns a
// document into a flat list. LoadFromXml reads the seen ids, walks the document while comparing
// against them, and writes back those that still occur. MarkMessageSeen is what adds an id, so a
// message stays new on later loads until that is called. The seen ids travel as one text framed by
// semicolons, which both the search and the appending rely on.
constexpr wchar_t kSkipValue[] = L"SkipMessages";
constexpr wchar_t kNoneSkipped[] = L";";

// Whether the comma-separated flags hold the word "popup" (no blanks trimmed).
bool HasPopupWord(const std::wstring& flags) {
  size_t start = 0;
  while (start <= flags.size()) {
    // A missing comma gives npos, which min turns into the end of the text; start then passes the
    // end and the loop stops. In "a,popup" the second round compares positions 2 to 7; "popups"
    // does not match, as the whole word is compared.
    const size_t comma = std::min(flags.find(L',', start), flags.size());
    if (flags.compare(start, comma - start, L"popup") == 0) return true;
    start = comma + 1;
  }
  return false;
}

}  // namespace

std::wstring UpdaterProductKey(int product) { return kp::FormatW(L"Software\\KELVO\\Autoupdater\\product.%04d", product); }

std::wstring ProductDataFolder(int product) {
  return kp::shell::DataHomeFolder() + kp::FormatW(L"/kelvo/product.%04d", product);
}

int MakeProductFolder(const std::wstring& folder) {
  const std::string path = kp::WideToUtf8(folder);
  // The search starts at 1 to pass over the leading slash, so "/a/b" makes "/a" and then "/a/b".
  // On the last round slash is npos and substr yields the whole path.
  for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    if (mkdir(path.substr(0, slash).c_str(), 0700) != 0 && errno != EEXIST) return errno;
    if (slash == std::string::npos) return 0;
  }
}

std::wstring StoredMessagesPath(int product) { return ProductDataFolder(product) + L"/messages.xml"; }

int StoreMessagesDocument(int product, const std::wstring& document) {
  // The folder must exist before the file can be placed in it; a nonzero errno ends the call
  // before any document is written.
  if (const int error = MakeProductFolder(ProductDataFolder(product))) return error;
  const std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + kp::WideToUtf8(document) + "\n";
  return kp::ReplaceFileContent(kp::WideToUtf8(StoredMessagesPath(product)), text);
}

std::wstring ReadSkipMessages(const std::wstring& key) {
  HKEY opened = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS) return kNoneSkipped;
  DWORD type = 0, size = 0;
  std::wstring text = kNoneSkipped;
  // The first query fetches just the type and the size in bytes; a value of another type leaves
  // the default ";".
  if (RegQueryValueExW(opened, kSkipValue, nullptr, &type, nullptr, &size) == ERROR_SUCCESS && type == REG_SZ) {
    // The extra zeroed character guarantees an end even if the value was stored without one, and
    // c_str() below cuts the text at the first terminator.
    std::wstring value(size / sizeof(wchar_t) + 1, L'\0');
    size = static_cast<DWORD>(value.size() * sizeof(wchar_t));
    if (RegQueryValueExW(opened, kSkipValue, nullptr, &type, reinterpret_cast<BYTE*>(value.data()), &size) ==
        ERROR_SUCCESS) {
      text = value.c_str();
    }
  }
  RegCloseKey(opened);
  return text;
}

void WriteSkipMessages(const std::wstring& key, const std::wstring& text) {
  HKEY opened = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &opened, nullptr) !=
      ERROR_SUCCESS) {
    return;
  }
  // The size is in bytes and includes the terminator, as REG_SZ expects.
  RegSetValueExW(opened, kSkipValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                 static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(opened);
}

bool IsSkippedMessage(const std::wstring& skip, const std::wstring& id) {
  // The framing keeps a part of an id from matching: "12" is not found in ";123;".
  return skip.find(L';' + id + L';') != std::wstring::npos;
}

void MarkMessageSeen(int product, const std::wstring& id) {
  const std::wstring key = UpdaterProductKey(product);
  const std::wstring skip = ReadSkipMessages(key);
  // The closing semicolon of the old text serves as the opening one of the new id: ";7;" and "9"
  // give ";7;9;".
  if (!IsSkippedMessage(skip, id)) WriteSkipMessages(key, skip + id + L';');
}

void CMsgCenterMessages::LoadFromXml(const std::wstring& text, int product) {
  m_updaterKey = UpdaterProductKey(product);
  const std::wstring stored = ReadSkipMessages(m_updaterKey);
  RemoveAll();
  // RemoveAll clears the entries but not this count, so it is reset separately.
  m_newCount = 0;
  CMarkup document;
  if (!document.SetDoc(text) || !document.FindElem(L"messages")) return;
  document.IntoElem();
  // Depth first in document order, without recursion: a group's children form the level
  // walked next, and the walk climbs back when a level has no more elements.
  std::wstring skip = kNoneSkipped;
  // Counts the groups entered and not yet left; it must change together with IntoElem and
  // OutOfElem, or the walk would end too early or never.
  int depth = 0;
  for (;;) {
    if (!document.FindElem()) {
      if (depth == 0) break;
      // Leaving makes the group the current element again, so the next FindElem goes on with the
      // sibling after it.
      document.OutOfElem();
      --depth;
      continue;
    }
    const std::wstring name = document.GetTagName();
    const bool group = name == L"group";
    // Elements of other names are passed over together with their contents, since they are never
    // entered.
    if (!group && name != L"item") continue;
    // The depth is capped at 255 so that it cannot run into the flag bits above the low byte; a
    // group at depth 300 is stored with 255.
    SMsgCenterMessage message{document.GetAttrib(L"id"), document.GetAttrib(L"title"), document.GetAttrib(L"url"),
                              std::min(depth, kMsgDepthMask)};
    if (group) {
      message.flags |= kMsgGroup;
      m_messages.push_back(std::move(message));
      document.IntoElem();
      ++depth;
      continue;
    }
    message.flags |= kMsgMessage;
    if (HasPopupWord(document.GetAttrib(L"flags"))) message.flags |= kMsgPopup;
    if (IsSkippedMessage(stored, message.id)) {
      skip += message.id + L';';
    } else {
      message.flags |= kMsgNew;
      ++m_newCount;
    }
    m_messages.push_back(std::move(message));
  }
  // Just the ids that were seen before and occurred in this document are written, which keeps the
  // value from growing as messages are withdrawn.
  WriteSkipMessages(m_updaterKey, skip);
}
