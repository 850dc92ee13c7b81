// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/dialogs/preferences/misc_page.h"

#include "kba/kim_settings.h"
#include "kba/registry.h"
#include "klu/browser/keywords/keyword_store_setup.h"
#include "klu/shell/shell_helpers.h"
#include "platform/ui/button.h"

namespace {

using namespace setup_controls;
using C = CKluCoordinator;

// One row ties a check box to its getter and setter in the options record. Rows and values share
// their index, so values[i] always belongs to kSwitches[i]. A new switch needs a row and a higher
// kMiscSwitchCount; with too few rows the remaining ones would hold null member pointers, which
// the loops below would call.
struct Switch {
  int id;
  BOOL (C::*get)() const;
  void (C::*set)(BOOL);
  bool defaults;
  void (*bitmapCore)(int);  // also told at commit, when not null
};

// In the order in which a commit stores them.
constexpr Switch kSwitches[kMiscSwitchCount] = {
    {22430, &C::GetFileOperationClearRO, &C::SetFileOperationClearRO, true, nullptr},
    {22429, &C::GetFileOperationBeep, &C::SetFileOperationBeep, true, nullptr},
    {22433, &C::GetFSPreview, &C::SetFSPreview, false, KimSetUseFullScreenPreview},
    {22436, &C::GetLargePreview, &C::SetLargePreview, true, KimSetUseLargePreview},
    {22432, &C::GetFixCanonExp, &C::SetFixCanonExp, true, KimSetFixCanonExpositionValues},
    {22431, &C::GetFixAsymRes, &C::SetFixAsymRes, true, KimSetResizeOnAsymmetricResolution},
    {22438, &C::GetRenameQuickHint, &C::SetRenameQuickHint, true, nullptr},
    {22428, &C::GetTransferAuxFiles, &C::SetTransferAuxFiles, true, nullptr},
    {22434, &C::GetIgnoreSymbolicLinks, &C::SetIgnoreSymbolicLinks, true, nullptr},
    {22293, &C::GetBlowoutsShowUnderExposure, &C::SetBlowoutsShowUnderExposure, true, nullptr},
    {22291, &C::GetBlowoutsShowInChannels, &C::SetBlowoutsShowInChannels, true, nullptr},
    {22292, &C::GetBlowoutsDecolorize, &C::SetBlowoutsDecolorize, true, nullptr},
};

// The number of ids must not exceed the size of m_dividers, as PrepareControls uses one index for
// both.
constexpr int kDividerIds[] = {22613, 22624, 22635};
constexpr wchar_t kShowOnceKey[] = L"Dialogs\\ShowOnce";

}  // namespace

void CSetupMiscPage::PrepareControls() {
  for (size_t i = 0; i < std::size(kDividerIds); ++i) m_dividers[i].SubclassDlgItem(kDividerIds[i], this);
}

MiscValues CSetupMiscPage::FromRecord() {
  MiscValues values{};
  // The parentheses around the member access are required, since a call binds tighter than the .*
  // operator. Comparing with 0 turns any nonzero BOOL into true, so Store can compare plain bools.
  for (size_t i = 0; i < kMiscSwitchCount; ++i) values[i] = (Options().*kSwitches[i].get)() != 0;
  return values;
}

MiscValues CSetupMiscPage::FromControls() {
  MiscValues values{};
  for (size_t i = 0; i < kMiscSwitchCount; ++i) values[i] = Checked(m_hWnd, kSwitches[i].id);
  return values;
}

void CSetupMiscPage::Show(const MiscValues& values) {
  for (size_t i = 0; i < kMiscSwitchCount; ++i) Check(m_hWnd, kSwitches[i].id, values[i]);
}

MiscValues CSetupMiscPage::Defaults() {
  MiscValues values{};
  for (size_t i = 0; i < kMiscSwitchCount; ++i) values[i] = kSwitches[i].defaults;
  return values;
}

void CSetupMiscPage::Store(const MiscValues& now, const MiscValues& start) {
  for (size_t i = 0; i < kMiscSwitchCount; ++i) {
    // Unchanged switches are skipped. If only the third one is turned on, the calls made are
    // SetFSPreview(TRUE) and KimSetUseFullScreenPreview(1).
    if (now[i] == start[i]) continue;
    (Options().*kSwitches[i].set)(now[i] ? TRUE : FALSE);
    // Only four rows name a library function; for the others the record alone is told.
    if (kSwitches[i].bitmapCore != nullptr) kSwitches[i].bitmapCore(now[i] ? 1 : 0);
  }
}

void CSetupMiscPage::OnControl(UINT id, UINT code) {
  if (code != BN_CLICKED) return;
  // The id is tested first, so the question appears only for its own button. The reset does not
  // wait for a commit, and it is left out when no keywords folder is returned.
  if (id == kResetKeywordsId && Asked(kResetKeywordsQuestion)) {
    if (const wchar_t* folder = Options().GetKeywordsDataFolder(false)) ResetKeywordsToDefault(folder);
  }
  // Deleting the whole key drops every mark kept under it in one step, so no list of the
  // individual warnings is needed here.
  if (id == kShowWarningsId && Asked(kShowWarningsQuestion)) KbaDeleteRegKeyW(nullptr, kShowOnceKey);
}

bool CSetupMiscPage::Asked(UINT question) {
  return AppMessageBox(m_hWnd, LoadText(question).c_str(), MB_YESNO | MB_ICONQUESTION, nullptr) == IDYES;
}
