// SPDX-License-Identifier: GPL-3.0-or-later
// The rating and colour-label commands of the browser, on its selected photos.
#include "klu/browser/browser_frame.h"
#include "klu/browser/photo_edits/rating_label_edits.h"
#include "klu/browser/plugins/file_loop_prompts.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"

namespace {

// The label table holds at most this many labels (one command each after "no label").
constexpr int kMaxLabels = static_cast<int>(kKluCommandLabelLast - kKluCommandLabelNone);

}  // namespace

BOOL CKluBrowser::OnPhotoEditCommand(UINT id) {
  if (!m_folder.HasFolder()) return FALSE;
  // The loop's questions over the browser; these commands show no progress and no shortcut warning.
  CBrowserFileLoopPrompts loop(this, 0, 0);
  if (const int rating = KluRatingOfCommand(id); rating >= 0) {
    KluSetRatingOfSelection(m_folder.GetFolder(), rating, KluBrowserSelectionEditPrompts(loop, m_hWnd));
    return TRUE;
  }
  if (id < kKluCommandLabelNone || id > kKluCommandLabelLast) return FALSE;
  sLabelInfo table[kMaxLabels] = {};
  int count = 0;
  const CKluCoordinator* coordinator = GetCoordinator();
  if (coordinator == nullptr || !coordinator->GetLabelInfo(&count, nullptr) || count <= 0 ||
      !coordinator->GetLabelInfo(&count, table)) {
    count = 0;
  }
  std::wstring label;
  // A label the table does not hold does nothing.
  if (KluLabelOfCommand(id, table, count, label)) {
    KluSetLabelOfSelection(m_folder.GetFolder(), label, KluBrowserSelectionEditPrompts(loop, m_hWnd));
  }
  return TRUE;
}
