// SPDX-License-Identifier: GPL-3.0-or-later
// A message with one optional recipient and attached files, handed to the user's mail program
// through xdg-email, so that the user reviews and sends it there.
#pragma once

#include <string>
#include <vector>

#include "platform/win/types.h"

// Starts xdg-email with each value as an argument of its own (never through a shell) and waits
// for it, with the owner's top-level window disabled and the messages dispatched meanwhile. The attachment reaches the mail
// program under the display name: a copy in a private temporary folder, since the mail program
// may read it after xdg-email has returned; the copy goes when the application exits. Narrow
// texts are UTF-8. TRUE when xdg-email handed the message over. Without xdg-email on the path
// (message 61840) or without a mail program it can start (message 61841) the user is told here
// and the answer is FALSE; any other failure is FALSE for the caller to report.
BOOL SendMailWithAttachment(HWND owner, const char* address, const char* subject, const char* note,
                            const wchar_t* attachment, const char* displayName);

// A file to attach and the name it travels under (UTF-8; empty: the file's own name).
struct MailAttachment {
  std::wstring path;
  std::string displayName;
};

// The same with any number of attachments, each one --attach argument. Each copy lies in a
// folder of its own inside the private folder, so two attachments of one name both arrive.
// FALSE, sending nothing, when an attachment cannot be copied.
BOOL SendMailWithAttachments(HWND owner, const char* address, const char* subject, const char* note,
                             const std::vector<MailAttachment>& attachments);

// Whether xdg-email is on the path; when it is not, the user is told (message 61840).
BOOL CanSendMail(HWND owner);
