// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/shell/messages/message_centre_list.h"

#include <algorithm>
#include <cwchar>

#include "kba/xml_document.h"
#include "klu/shell/updater_start.h"
#include "klu/utils/markup.h"
#include "klu/utils/shell_open_url.h"
#include "platform/win/format.h"
#include "platform/ui/styles.h"
#include "platform/win/registry.h"

namespace {

constexpr wchar_t kSkipValue[] = L"SkipMessages";
constexpr wchar_t kNoneSkipped[] = L";";

std::wstring ReadSkipText(const std::wstring& key) {
  HKEY opened = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS) return kNoneSkipped;
  DWORD type = 0, size = 0;
  std::wstring text = kNoneSkipped;
  if (RegQueryValueExW(opened, kSkipValue, nullptr, &type, nullptr, &size) == ERROR_SUCCESS && type == REG_SZ) {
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

void WriteSkipText(const std::wstring& key, const std::wstring& text) {
  HKEY opened = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &opened, nullptr) !=
      ERROR_SUCCESS) {
    return;
  }
  RegSetValueExW(opened, kSkipValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                 static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(opened);
}

// Whole ids compare: the id enclosed in semicolons must stand in the text.
bool IsListed(const std::wstring& skip, const std::wstring& id) { return skip.find(L';' + id + L';') != std::wstring::npos; }

// Whether the comma-separated flags hold the token "popup".
bool HasPopupToken(const std::wstring& flags) {
  size_t start = 0;
  while (start <= flags.size()) {
    const size_t comma = std::min(flags.find(L',', start), flags.size());
    if (flags.compare(start, comma - start, L"popup") == 0) return true;
    start = comma + 1;
  }
  return false;
}

bool IsWebAddress(const std::wstring& url) {
  return wcsncasecmp(url.c_str(), L"http://", 7) == 0 || wcsncasecmp(url.c_str(), L"https://", 8) == 0;
}

}  // namespace

void CMsgCenterMessagesInKLU::Load(const wchar_t* path, int product) {
  m_updaterKey = kp::FormatW(L"Software\\KELVO\\Autoupdater\\product.%04d", product);
  const std::wstring stored = ReadSkipText(m_updaterKey);
  RemoveAll();
  m_newCount = 0;
  std::wstring text;
  CMarkup document;
  if (!path || !KbaReadXmlFileText(path, &text) || !document.SetDoc(text) || !document.FindElem(L"messages")) return;
  document.IntoElem();
  // Depth first in document order, without recursion: a group's children form the level
  // walked next, and the walk climbs back when a level has no more elements.
  std::wstring skip = kNoneSkipped;
  int depth = 0;
  for (;;) {
    if (!document.FindElem()) {
      if (depth == 0) break;
      document.OutOfElem();
      --depth;
      continue;
    }
    const std::wstring name = document.GetTagName();
    const bool group = name == L"group";
    if (!group && name != L"item") continue;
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
    if (HasPopupToken(document.GetAttrib(L"flags"))) message.flags |= kMsgPopup;
    if (IsListed(stored, message.id)) {
      skip += message.id + L';';
    } else {
      message.flags |= kMsgNew;
      ++m_newCount;
    }
    m_messages.push_back(std::move(message));
  }
  WriteSkipText(m_updaterKey, skip);
}

bool CMsgCenterMessagesInKLU::RecordOpened(SMsgCenterMessage& message, std::wstring& skip) {
  if (!(message.flags & kMsgMessage) || IsListed(skip, message.id)) return false;
  skip += message.id + L';';
  if (message.flags & kMsgNew) {
    message.flags &= ~kMsgNew;
    --m_newCount;
  }
  return true;
}

void CMsgCenterMessagesInKLU::MarkRead(int index) {
  if (index < 0 || index >= GetCount()) return;
  std::wstring skip = ReadSkipText(m_updaterKey);
  RecordOpened(m_messages[static_cast<size_t>(index)], skip);
  WriteSkipText(m_updaterKey, skip);
}

void CMsgCenterMessagesInKLU::MarkAllRead() {
  if (m_updaterKey.empty()) return;  // never loaded
  std::wstring skip = ReadSkipText(m_updaterKey);
  for (SMsgCenterMessage& message : m_messages) RecordOpened(message, skip);
  WriteSkipText(m_updaterKey, skip);
}

bool OpenMessage(CMsgCenterMessagesInKLU& messages, int index) {
  if (index < 0 || index >= messages.GetCount()) return false;
  messages.MarkRead(index);
  const SMsgCenterMessage& message = messages.Messages()[static_cast<size_t>(index)];
  if (message.flags & kMsgPopup) {
    StartUpdater(L"showmessage", message.id.c_str());
    return true;
  }
  // A link from the downloaded file may only reach the browser, never a program or a file.
  return IsWebAddress(message.url) && ShellOpenUrl(message.url.c_str(), SW_SHOWNORMAL) > 32;
}
