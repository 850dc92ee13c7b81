// SPDX-License-Identifier: GPL-3.0-or-later
// Checks before something is written or read: that a target file can be created (asking
// before an existing one is replaced), that an output folder exists and is writable, and what
// the user wants done when a folder item cannot be read for lack of access. The questions are
// modal; everything runs on the user-interface thread.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/com/unknown.h"
#include "platform/win/types.h"

struct IKdaItem;

// Texts of the language module and the access question's dialog.
constexpr UINT kFolderNotCreatedText = 30501;   // %1: the folder
constexpr UINT kFileNotWritableText = 30506;    // %1: the file
constexpr UINT kFolderNotWritableText = 30572;  // %1: the folder
constexpr UINT kReplaceFileQuestion = 30827;    // %s: the file
constexpr UINT kInvalidFileNameText = 30989;
constexpr UINT kAccessErrorHeading = 31679;
constexpr UINT kAccessErrorBody = 31680;        // %s: the file
constexpr UINT kAccessErrorTemplate = 3075;

// The outcome in the top four bits of an item-access state word; the low 28 bits carry the
// caller's operation code (kListAccess, kSingleAccess) unchanged.
constexpr uint32_t kAccessOutcomeMask = 0xF0000000u;
constexpr uint32_t kAccessSkip = 0x10000000u;
constexpr uint32_t kAccessAbort = 0x20000000u;
constexpr uint32_t kAccessSkipRest = 0x30000000u;
constexpr uint32_t kAccessRetried = 0xF0000000u;
constexpr uint32_t kListAccess = 15;
constexpr uint32_t kSingleAccess = 5;

// The answers of AskFileAccessError.
constexpr int kAccessAnswerAbort = 1;
constexpr int kAccessAnswerSkip = 2;
constexpr int kAccessAnswerRetry = 4;
constexpr int kAccessAnswerClosed = 8;

// TRUE when the volume holding the path has a recycle bin (the desktop's trash) that deleted
// files can go to; FALSE for a null or empty path.
BOOL IsRecycleBinAvailable(const wchar_t* rootPath);

// TRUE when the file may be written: a well-formed absolute path naming a file, whose folder
// exists or is made, and which does not exist or may be replaced (the question, or without it
// with deleteFirst). Without an owner only the path is looked at and nothing is touched.
BOOL CheckCanWriteFile(const wchar_t* path, HWND owner, BOOL deleteFirst);
// TRUE when a file can be made in the folder and deleted again; otherwise says so.
BOOL CheckFolderWritable(const wchar_t* folder, HWND owner);
// Makes the missing folders of the path and checks the folder as above.
BOOL EnsureWritableFolder(const wchar_t* folder, HWND owner);

// Asks what to do about a file that cannot be read: abort (1), skip it (2), try again (4);
// closing the question answers 8.
int AskFileAccessError(HWND owner, const wchar_t* fileName);
// Whoever answers that question for a list of items: the dialog over a window, or a script.
using FileAccessQuestion = std::function<int(const wchar_t* fileName)>;
// Reads the item's file, asking on access errors until the user stops retrying; the outcome
// goes into the state word's top bits. TRUE when the first attempt succeeded.
BOOL TryItemAccess(HWND owner, IKdaItem* item, uint32_t* state);
BOOL TryItemAccessOnce(HWND owner, IKdaItem* item);
// Keeps, packed from the start in their order, only the items that can be read or that the
// user had retried successfully; the others are released. Abort releases every item and
// leaves none.
void FilterAccessibleItems(HWND owner, IKdaItem** items, int* count);
void FilterAccessibleItemList(HWND owner, std::vector<kp::ComPtr<IKdaItem>>& items);
// The same with the question's answers coming from `ask`.
void FilterAccessibleItemList(const FileAccessQuestion& ask, std::vector<kp::ComPtr<IKdaItem>>& items);

// Readies an item before its metadata is written: its information is read again from its file,
// asking on access errors until the user stops retrying. TRUE when the item may be written (also
// after a successful retry); `state` (optional) receives the outcome, kAccessAbort when the user
// chose to stop altogether.
BOOL PrepareItemForWrite(HWND owner, IKdaItem* item, uint32_t* state = nullptr);
// Readies a list of items for an update: the list procedure of FilterAccessibleItems under the
// name the commands use.
inline void PrepareItemsForUpdate(HWND owner, IKdaItem** items, int* count) { FilterAccessibleItems(owner, items, count); }
inline void PrepareItemsForUpdate(HWND owner, std::vector<kp::ComPtr<IKdaItem>>& items) {
  FilterAccessibleItemList(owner, items);
}
