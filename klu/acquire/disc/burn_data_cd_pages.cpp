// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/acquire/disc/burn_data_cd_pages.h"

#include <algorithm>
#include <climits>
#include <utility>

#include "kba/registry.h"
#include "kba/strings.h"
#include "klu/acquire/disc/burn_data_cd_save_dialog.h"
#include "klu/acquire/disc/burn_data_cd_wizard.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/path_helpers.h"
#include "platform/ui/user.h"

namespace {

// The option boxes with their settings and defaults, in the order of DiscViewerOptions.
struct ViewerSetting {
  int id;
  const wchar_t* name;
  int def;
  // The member this box fills in, so OnWizardNext can store every box in one loop without a case
  // for each.
  int DiscViewerOptions::*option;
};
// Loading, enabling, saving and collecting the options all loop over this table, so a row added
// here is covered by all four.
constexpr ViewerSetting kViewerSettings[] = {
    {CBurnDataCDCDViewer::kThumbnailsId, L"thumbnails", 1, &DiscViewerOptions::thumbnails},
    {CBurnDataCDCDViewer::kToolbarId, L"toolbar", 1, &DiscViewerOptions::toolbar},
    {CBurnDataCDCDViewer::kExifId, L"exif", 0, &DiscViewerOptions::exif},
    {CBurnDataCDCDViewer::kInfoId, L"info", 1, &DiscViewerOptions::info},
    {CBurnDataCDCDViewer::kAutoSlideshowId, L"autoSlideshow", 0, &DiscViewerOptions::autoSlideshow},
    {CBurnDataCDCDViewer::kLoopSlideshowId, L"loopSlideshow", 1, &DiscViewerOptions::loopSlideshow},
    {CBurnDataCDCDViewer::kForceIniId, L"forceINI", 1, &DiscViewerOptions::forceINI},
};
constexpr wchar_t kAddViewerName[] = L"addViewer", kIntervalName[] = L"interval";
constexpr int kDefaultInterval = 4, kMinInterval = 1, kMaxInterval = 999;
constexpr int kBurnIcon = 79, kImageIcon = 88, kCopyIcon = 17;

// The full int range is passed, so a caller that needs limits must apply them itself, as
// ShowSettings does for the interval.
int LoadSetting(const wchar_t* name, int def) {
  return KbaLoadRegIntW(CBurnDataCDCDViewer::kSettingsKey, name, def, INT_MIN, INT_MAX, 0);
}

bool ViewerProgramPresent() { return FileExists((ProgramFolderPath() + L"/" + kViewerProgram).c_str()) != FALSE; }

}  // namespace

// ---- CBurnDataCDCDViewer ----

CBurnDataCDCDViewer::CBurnDataCDCDViewer(CBurnDataCDWizard& wizard) : CPropertyPage(kTemplate), m_wizard(wizard) {}

// The order matters: both ShowSettings and UpdateControlStates read m_bViewerAvailable, the spin
// control must exist before it is given a value, and the control states depend on the box that
// ShowSettings ticks.
BOOL CBurnDataCDCDViewer::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  m_bViewerAvailable = ViewerProgramPresent();
  m_spinInterval.CreateFromPlaceholderInt(kIntervalId, this, kMinInterval, kMaxInterval, 1, L"%2.0f s", 0, FALSE);
  FillStartFolders();
  ShowSettings();
  // Ticking a box from code sends no BN_CLICKED, so the first update has to be called here.
  UpdateControlStates();
  return TRUE;
}

BOOL CBurnDataCDCDViewer::OnSetActive() {
  m_wizard.SetWizardButtons(PSWIZB_NEXT);
  return CPropertyPage::OnSetActive();
}

// Tells whether the start folder list offers a choice besides the disc root.
bool CBurnDataCDCDViewer::HasFolderEntry() const {
  for (const SCDFile& entry : m_wizard.DiscFiles().Entries()) {
    if (IsFolderEntry(entry)) return true;
  }
  return false;
}

// The root is added and selected first; OnWizardNext takes index 0 to mean the root and leaves the
// start folder unset for it.
void CBurnDataCDCDViewer::FillStartFolders() {
  const HWND combo = ::GetDlgItem(m_hWnd, kStartFolderId);
  SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(LoadText(kDiscRootText).c_str()));
  for (const SCDFile& entry : m_wizard.DiscFiles().Entries()) {
    // The first character of the entry's name is left out, both in the list and in the start
    // folder later read back from it.
    if (IsFolderEntry(entry)) SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.name + 1));
  }
  SendMessageW(combo, CB_SETCURSEL, 0, 0);
}

void CBurnDataCDCDViewer::ShowSettings() {
  // No disc viewer to put on the disc: the option stays off.
  const BOOL addViewer = m_bViewerAvailable && LoadSetting(kAddViewerName, 1);
  ::CheckDlgButton(m_hWnd, kAddViewerId, addViewer ? BST_CHECKED : BST_UNCHECKED);
  for (const ViewerSetting& setting : kViewerSettings) {
    ::CheckDlgButton(m_hWnd, setting.id, LoadSetting(setting.name, setting.def) ? BST_CHECKED : BST_UNCHECKED);
  }
  const int interval = LoadSetting(kIntervalName, kDefaultInterval);
  // A stored number may lie outside the control's range: 0 becomes 1 and 5000 becomes 999.
  m_spinInterval.SetValue(static_cast<float>(std::clamp(interval, kMinInterval, kMaxInterval)));
}

// Runs at start and after each click on the viewer box. The start folder needs both the viewer and
// at least one folder on the disc.
void CBurnDataCDCDViewer::UpdateControlStates() {
  const BOOL addViewer = ::IsDlgButtonChecked(m_hWnd, kAddViewerId) == BST_CHECKED;
  ::EnableWindow(::GetDlgItem(m_hWnd, kAddViewerId), m_bViewerAvailable);
  for (const ViewerSetting& setting : kViewerSettings) ::EnableWindow(::GetDlgItem(m_hWnd, setting.id), addViewer);
  m_spinInterval.EnableWindow(addViewer);
  ::EnableWindow(::GetDlgItem(m_hWnd, kStartFolderId), addViewer && HasFolderEntry());
}

void CBurnDataCDCDViewer::SaveSettings() const {
  // Takes the flag from the wizard, not from the box, so SetAddViewer must have run before.
  KbaSaveRegIntW(kSettingsKey, kAddViewerName, m_wizard.GetAddViewer(), 0);
  for (const ViewerSetting& setting : kViewerSettings) {
    KbaSaveRegIntW(kSettingsKey, setting.name, ::IsDlgButtonChecked(m_hWnd, setting.id) == BST_CHECKED, 0);
  }
  // The const_cast lets this const method call GetValue; the conversion to int drops any fraction.
  KbaSaveRegIntW(kSettingsKey, kIntervalName, static_cast<int>(const_cast<CExtSpinEdit&>(m_spinInterval).GetValue()), 0);
}

// Collects the options from the controls, stages the viewer if it is wanted, and only then records
// the choice and saves it for the next wizard.
LRESULT CBurnDataCDCDViewer::OnWizardNext() {
  DiscViewerOptions options;
  for (const ViewerSetting& setting : kViewerSettings) {
    options.*setting.option = ::IsDlgButtonChecked(m_hWnd, setting.id) == BST_CHECKED ? 1 : 0;
  }
  options.interval = static_cast<int>(m_spinInterval.GetValue());
  const HWND combo = ::GetDlgItem(m_hWnd, kStartFolderId);
  const LRESULT selected = SendMessageW(combo, CB_GETCURSEL, 0, 0);
  // Leaves out both the root at 0 and CB_ERR, which is -1 when nothing is selected.
  if (selected > 0) {
    wchar_t folder[MAX_PATH] = {};
    // CB_GETLBTEXT takes no buffer size, so the length is checked first. It excludes the
    // terminating null: 259 characters just fit in 260, and a longer name leaves the folder empty.
    if (SendMessageW(combo, CB_GETLBTEXTLEN, selected, 0) < MAX_PATH) {
      SendMessageW(combo, CB_GETLBTEXT, selected, reinterpret_cast<LPARAM>(folder));
    }
    options.startFolder = folder;
  }
  const BOOL addViewer = ::IsDlgButtonChecked(m_hWnd, kAddViewerId) == BST_CHECKED;
  // Staged once per wizard: a later pass keeps the first staging.
  if (addViewer && m_wizard.ViewerFiles().IsEmpty()) m_wizard.StageDiscViewer(options);
  // Clearing the box on a later pass does not empty the staged list; this flag is what keeps those
  // files out of the summary.
  m_wizard.SetAddViewer(addViewer);
  SaveSettings();
  return CPropertyPage::OnWizardNext();
}

LRESULT CBurnDataCDCDViewer::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND && LOWORD(wParam) == kAddViewerId && HIWORD(wParam) == BN_CLICKED) {
    UpdateControlStates();
    return 0;
  }
  return CPropertyPage::WindowProc(message, wParam, lParam);
}

// ---- CBurnDataCDSummary ----

DiscSummary SummariseDisc(const CBurnDataCDWizard& wizard) {
  // Viewer files add to the size but not to the counts. Three files of 100 bytes with 50 bytes of
  // viewer files give 3 files and 350 bytes.
  DiscSummary summary;
  for (const SCDFile& entry : wizard.DiscFiles().Entries()) {
    // The conditional yields the counter itself, not a copy, so the increment lands in the chosen
    // member.
    ++(IsFolderEntry(entry) ? summary.folders : summary.files);
    summary.bytes += entry.size;
  }
  if (wizard.GetAddViewer()) {
    for (const SCDFile& entry : wizard.ViewerFiles().Entries()) summary.bytes += entry.size;
  }
  return summary;
}

CBurnDataCDSummary::CBurnDataCDSummary(CBurnDataCDWizard& wizard) : CPropertyPage(kTemplate), m_wizard(wizard) {}

BOOL CBurnDataCDSummary::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  // Each entry pairs a button with its control id and then its icon number.
  const std::pair<CTipButton*, std::pair<int, int>> buttons[] = {
      {&m_btnBurn, {kBurnId, kBurnIcon}}, {&m_btnImage, {kImageId, kImageIcon}}, {&m_btnCopy, {kCopyId, kCopyIcon}}};
  for (const auto& [button, idAndIcon] : buttons) {
    button->SubclassDlgItem(idAndIcon.first, this);
    button->SetIcon(idAndIcon.second);
  }
  return TRUE;
}

BOOL CBurnDataCDSummary::OnSetActive() {
  // The three outputs do the work; the wizard is left with Cancel.
  m_wizard.SetWizardButtons(PSWIZB_BACK);
  // Worked out again on each visit, because going back can change whether the viewer is added.
  ShowSummary();
  return CPropertyPage::OnSetActive();
}

void CBurnDataCDSummary::ShowSummary() {
  const DiscSummary summary = SummariseDisc(m_wizard);
  wchar_t size[64] = {};
  Kba::GenerateFileSizeTextW(static_cast<int64_t>(summary.bytes), size, 64, 1, Kba::FileSizeAutomatic, 0, nullptr);
  const std::wstring text =
      LoadTextFilled(kSummaryText, {std::to_wstring(summary.files), std::to_wstring(summary.folders), size});
  SetDlgItemTextW(m_hWnd, kSummaryId, text.c_str());
}

// Burning and writing an image share one wizard call, told apart by its flag; copying opens a
// dialog with the wizard's output list instead. Other clicks and messages go on to the base page.
LRESULT CBurnDataCDSummary::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
    switch (LOWORD(wParam)) {
      case kBurnId: m_wizard.Burn(FALSE); return 0;
      case kImageId: m_wizard.Burn(TRUE); return 0;
      case kCopyId: {
        CBurnDataCDSaveDialog dialog(this, m_wizard.OutputList());
        dialog.DoModal();
        return 0;
      }
      default: break;
    }
  }
  return CPropertyPage::WindowProc(message, wParam, lParam);
}
