// SPDX-License-Identifier: GPL-3.0-or-later
// The message-centre news that the updater receives with every update check and the main
// application lists: one XML document per product ("messages" with "item" and nested "group"
// elements), stored as $XDG_DATA_HOME/kelvo/product.<nnnn>/messages.xml, and the ids of the
// messages the user has seen, kept in the updater's settings ("SkipMessages" as ";id;id;").
// Both programs load it by the same rules through this one file.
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

// "Software\KELVO\Autoupdater\product.<nnnn>" below the current user: the updater's settings.
std::wstring UpdaterProductKey(int product);
// The product's data folder, "$XDG_DATA_HOME/kelvo/product.<nnnn>", which holds the stored
// messages and the updater's downloads.
std::wstring ProductDataFolder(int product);
// Makes the folder and those above it that are missing (new ones mode 0700); 0 or the errno.
int MakeProductFolder(const std::wstring& folder);
// The stored messages document of the product.
std::wstring StoredMessagesPath(int product);
// Replaces the stored document by the text (written whole to a new file renamed over the old
// one, in a folder made for it when missing); 0 or the errno of the step that failed.
int StoreMessagesDocument(int product, const std::wstring& document);

// The seen ids of the settings key (";" when none are stored or the value is no string).
std::wstring ReadSkipMessages(const std::wstring& key);
void WriteSkipMessages(const std::wstring& key, const std::wstring& text);
// Whether the id is among the seen ones: the id framed by semicolons stands in the text.
bool IsSkippedMessage(const std::wstring& skip, const std::wstring& id);
// Adds the id to the product's seen ids unless it stands there already.
void MarkMessageSeen(int product, const std::wstring& id);

class CMsgCenterMessages {
 public:
  // Replaces the list by the entries of the document for the product: each group before its
  // children, an item not among the seen ids marked new. The seen ids are then rewritten with
  // only those still in the document. Text that is no such document empties the list and leaves
  // the settings untouched.
  void LoadFromXml(const std::wstring& text, int product);

  const std::vector<SMsgCenterMessage>& Messages() const { return m_messages; }
  int GetCount() const { return static_cast<int>(m_messages.size()); }
  void RemoveAll() { m_messages.clear(); }
  int GetNewCount() const { return m_newCount; }
  // The updater's settings key of the product the list was loaded for (below the current user).
  const std::wstring& UpdaterKey() const { return m_updaterKey; }

 protected:
  std::vector<SMsgCenterMessage> m_messages;
  std::wstring m_updaterKey;
  int m_newCount = 0;
};
