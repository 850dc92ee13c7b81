// SPDX-License-Identifier: GPL-3.0-or-later
// The message-centre news list: the short messages the updater downloads for the product into
// an XML file, read into a flat list of messages and group headings, with the ids of the
// messages the user has opened kept in the updater's settings ("SkipMessages" as ";id;id;").
#pragma once

#include "klu/utils/message_centre.h"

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

 private:
  // Adds the message's id to the opened ones unless it stands there; true when it was added.
  bool RecordOpened(SMsgCenterMessage& message, std::wstring& skip);
};

// Opens the message at the index (nothing for an index outside the list): marks it read, then
// starts the updater to show a popup message, or hands any other message's address to the
// user's browser. Only http and https addresses are opened: true when the message went to
// the updater or the browser.
bool OpenMessage(CMsgCenterMessagesInKLU& messages, int index);
