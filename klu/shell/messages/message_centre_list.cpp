// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/shell/messages/message_centre_list.h"

#include <algorithm>
#include <cwchar>

#include "kba/xml_document.h"
#include "klu/shell/updater_start.h"
#include "klu/utils/shell_open_url.h"
#include "platform/win/format.h"
#include "platform/ui/styles.h"
#include "platform/win/registry.h"

namespace {

bool IsWebAddress(const std::wstring& url) {
  return wcsncasecmp(url.c_str(), L"http://", 7) == 0 || wcsncasecmp(url.c_str(), L"https://", 8) == 0;
}

}  // namespace

void CMsgCenterMessagesInKLU::Load(const wchar_t* path, int product) {
  std::wstring text;
  if (!path || !KbaReadXmlFileText(path, &text)) text.clear();
  LoadFromXml(text, product);
}

bool CMsgCenterMessagesInKLU::RecordOpened(SMsgCenterMessage& message, std::wstring& skip) {
  if (!(message.flags & kMsgMessage) || IsSkippedMessage(skip, message.id)) return false;
  skip += message.id + L';';
  if (message.flags & kMsgNew) {
    message.flags &= ~kMsgNew;
    --m_newCount;
  }
  return true;
}

void CMsgCenterMessagesInKLU::MarkRead(int index) {
  if (index < 0 || index >= GetCount()) return;
  std::wstring skip = ReadSkipMessages(m_updaterKey);
  RecordOpened(m_messages[static_cast<size_t>(index)], skip);
  WriteSkipMessages(m_updaterKey, skip);
}

void CMsgCenterMessagesInKLU::MarkAllRead() {
  if (m_updaterKey.empty()) return;  // never loaded
  std::wstring skip = ReadSkipMessages(m_updaterKey);
  for (SMsgCenterMessage& message : m_messages) RecordOpened(message, skip);
  WriteSkipMessages(m_updaterKey, skip);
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
