// SPDX-License-Identifier: GPL-3.0-or-later
// Writing the same changes into many photos, one photo after the other: a progress window with
// a Cancel button, each photo's changes made pending in its item and written to its file once,
// and a question (Abort, Retry, Ignore) on a photo that cannot be written. Done flags remember
// the photos already written, so that a run that was cancelled or aborted goes on where it
// stopped and never writes a photo twice. The folder model is told of the batch: the
// coordinator's listeners hear that it begins and ends, and the media context's folder
// rescans wait until it has ended.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "kba/folder_items.h"
#include "platform/ui/afx/afxwnd.h"

// Makes one photo's changes pending in its item (IKdaItem::SetDetailValue); FALSE when a change
// cannot be made.
using AssignItemChanges = std::function<BOOL(IKdaItem* item)>;
// Answers the question on a photo that cannot be written (its file name as shown): IDABORT,
// IDRETRY or IDIGNORE.
using AssignFailurePrompt = std::function<int(const std::wstring& name)>;

// The changes made pending and written to the photo's file. When a change cannot be made or
// the file cannot be written, every pending change of the item is discarded, so that a photo
// is never written in part. TRUE when the photo was written.
BOOL AssignToItem(IKdaItem* item, const AssignItemChanges& changes);

struct AssignRun {
  static constexpr UINT kProgressText = 31153;  // "%d of %d" photos
  static constexpr UINT kFailedText = 30437;    // the photo's name in "%s"

  CWnd* owner = nullptr;  // owns the progress window and the question
  std::wstring caption;   // of the progress window and the question
  // The question on a failed photo; a message box owned by `owner` when not set.
  AssignFailurePrompt askFailure;

  // Writes every photo whose done flag is 0 (`done` holds one flag per item and is grown to
  // that size), setting its flag once written. TRUE when the run reached the last photo;
  // FALSE when it was cancelled in the progress window or aborted on a failed photo.
  BOOL Run(IKdaItem* const* items, int count, std::vector<int>& done, const AssignItemChanges& changes) const;

 private:
  int AskFailure(IKdaItem* item) const;
};
