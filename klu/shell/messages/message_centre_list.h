// SPDX-License-Identifier: GPL-3.0-or-later
// The message-centre news list: the short messages the updater downloads for the product into
// an XML file, read into a flat list of messages and group headings, with the ids of the
// messages the user has opened kept in the updater's settings ("SkipMessages" as ";id;id;").
#pragma once

#include <string>
#include <vector>

// Bits of SMsgCenterMessage::flags; the low byte is the nesting depth.
constexpr int kMsgDepthMask = 0xFF;
constexpr int kMsgMessage = 0x100;
constexpr int kMsgGroup = 0x200;
constexpr int kMsgPopup = 0x1000;  // the updater shows it instead of a web browser
constexpr int kMsgNew = 0x2000;

struct SMsgCenterMessage {
  std::wstring id, title, url;
  int flags = 0;
};

class CMsgCenterMessages {
 public:
  const std::vector<SMsgCenterMessage>& Messages() const { return m_messages; }
  int GetCount() const { return static_cast<int>(m_messages.size()); }
  void RemoveAll() { m_messages.clear(); }

 protected:
  std::vector<SMsgCenterMessage> m_messages;
};

class CMsgCenterMessagesInKLU : public CMsgCenterMessages {
 public:
  // Reads the file (the root "messages" with "item" and nested "group" elements) for the
  // product: a message whose id is not among the opened ones is new. The stored ids are then
  // rewritten with only those still in the file. A file that is missing or not such a document
  // leaves the list empty and the settings untouched.
  void Load(const wchar_t* path, int product);
  // Records the message at the index as opened (an index outside the list does nothing).
  void MarkRead(int index);
  void MarkAllRead();
  int GetNewCount() const { return m_newCount; }
  // The updater's settings key of the product the list was loaded for (below the current user).
  const std::wstring& UpdaterKey() const { return m_updaterKey; }

 private:
  // Adds the message's id to the opened ones unless it stands there; true when it was added.
  bool RecordOpened(SMsgCenterMessage& message, std::wstring& skip);

  std::wstring m_updaterKey;
  int m_newCount = 0;
};

// Opens the message at the index (nothing for an index outside the list): marks it read, then
// starts the updater to show a popup message, or hands any other message's address to the
// user's browser. Only http and https addresses are opened: true when the message went to
// the updater or the browser.
bool OpenMessage(CMsgCenterMessagesInKLU& messages, int index);
