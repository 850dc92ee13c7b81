// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/dialogs/preferences/colour_management_page.h"

#include <filesystem>
#include <system_error>

#include "kba/kim_icm.h"
#include "kba/registry.h"
#include "klu/controls/dialogs/dialog_init.h"
#include "klu/dialogs/preferences/page_controls.h"
#include "klu/dialogs/warning/warning_dialog.h"
#include "klu/editor/color_profile_list.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/services/xps_printing.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/window_placement.h"
#include "platform/ui/afx/afxfiledlg.h"
#include "platform/win/file_ops.h"
#include "platform/win/text.h"

namespace {

namespace fs = std::filesystem;
using C = CKluCoordinator;

constexpr wchar_t kWarningValue[] = L"HideICCOnOfWarning";
constexpr UINT kWarningHeading = 31684, kWarningBody = 31685;

// The record's profile of a list's role.
std::wstring StoredProfile(const C& options, int role) {
  // kCMYKOut is served by the default branch, so a new role needs a case of its own here and in
  // SetProfile.
  switch (role) {
    case CSetupICMPage::kWorkingSpace: return options.GetWorkingSpaceProfile();
    case CSetupICMPage::kMonitor: return options.GetMonitorProfile();
    case CSetupICMPage::kCamera: return options.GetCameraProfile();
    case CSetupICMPage::kScanner: return options.GetScannerProfile();
    case CSetupICMPage::kPrinter: return options.GetPrinterProfile();
    case CSetupICMPage::kCMYKIn: return options.GetCMYKInProfile();
    default: return options.GetCMYKOutProfile();
  }
}

// The path into the record and the bitmap core.
void SetProfile(C& options, int role, const wchar_t* path) {
  // Both calls of a case get the same path; making just one would leave the record and the bitmap
  // core with different profiles. For a list's first entry OnOK passes an empty path.
  switch (role) {
    case CSetupICMPage::kWorkingSpace: options.SetWorkingSpaceProfile(path), KimICMSetWorkingProfilePath(path); break;
    case CSetupICMPage::kMonitor: options.SetMonitorProfile(path), KimICMSetMonitorProfilePath(path); break;
    case CSetupICMPage::kCamera: options.SetCameraProfile(path), KimICMSetCameraProfilePath(path); break;
    case CSetupICMPage::kScanner: options.SetScannerProfile(path), KimICMSetScannerProfilePath(path); break;
    case CSetupICMPage::kPrinter: options.SetPrinterProfile(path), KimICMSetPrinterProfilePath(path); break;
    case CSetupICMPage::kCMYKIn: options.SetCMYKInProfile(path), KimICMSetCMYKInProfilePath(path); break;
    default: options.SetCMYKOutProfile(path), KimICMSetCMYKOutProfilePath(path); break;
  }
}

struct Choice {
  UINT text;
  int value;
};
// The values are not list positions, so entries are found by their item data: value 8 is the
// fourth entry.
constexpr Choice kIntents[] = {{30823, 4}, {30825, 1}, {30824, 2}, {30822, 8}};
constexpr int kBalloonWidth = 600;
// Value 5 is kXpsPrintMode, which OnInitDialog leaves out when XPS printing is not available.
constexpr Choice kPrintModes[] = {{30758, 0}, {30762, 2}, {30761, 3}, {30759, 4}, {30763, 5}};

// Either separator counts: a/b\c.icc gives c.icc. A path without one is returned whole, and one
// that ends in a separator gives an empty name.
std::wstring FileNameOf(const std::wstring& path) {
  const size_t slash = path.find_last_of(L"/\\");
  return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

// The size is counted in bytes of UTF-16, two to a character.
std::wstring ColourFolder() {
  wchar_t folder[MAX_PATH] = {};
  DWORD size = MAX_PATH * 2;
  KimICMGetColorDirectory(folder, &size);
  return folder;
}

std::string FourCC(const BYTE* at) { return std::string(reinterpret_cast<const char*>(at), 4); }

HWND Item(const CWnd* page, int id) { return ::GetDlgItem(page->m_hWnd, id); }

// The data is set at the index CB_ADDSTRING returns, which is right even if the list sorts its
// entries.
void AddChoice(HWND list, UINT text, int value) {
  const std::wstring label = LoadText(text);
  const LRESULT at = ::SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(label.c_str()));
  ::SendMessageW(list, CB_SETITEMDATA, static_cast<WPARAM>(at), value);
}

// A value without an entry leaves found at -1, which clears the selection; SelectedData then
// answers with its fallback.
void SelectByData(HWND list, int value) {
  const int count = static_cast<int>(::SendMessageW(list, CB_GETCOUNT, 0, 0));
  int found = -1;
  for (int i = 0; i < count && found < 0; ++i) {
    if (::SendMessageW(list, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) == value) found = i;
  }
  ::SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(found), 0);
}

int SelectedData(HWND list, int fallback) {
  const LRESULT at = ::SendMessageW(list, CB_GETCURSEL, 0, 0);
  return at < 0 ? fallback : static_cast<int>(::SendMessageW(list, CB_GETITEMDATA, static_cast<WPARAM>(at), 0));
}

}  // namespace

CSetupICMPage::CSetupICMPage() : CPropertyPage(kTemplate) {}
CSetupICMPage::~CSetupICMPage() = default;

// The CMYK roles are added first and kept for every device class. A CMYK printer profile gives
// kCMYKIn and kCMYKOut, an RGB one kPrinter and kWorkingSpace, and a grey one nothing, so
// AddProfile drops it. An RGB scanner profile gives kScanner alone. An RGB monitor profile gives
// kMonitor, kWorkingSpace, kCamera, kPrinter and kScanner; RGB profiles of the remaining classes
// give the same without kMonitor.
std::vector<CSetupICMPage::Role> CSetupICMPage::RolesFor(const std::string& deviceClass, const std::string& colourSpace) {
  std::vector<Role> roles;
  const bool rgb = colourSpace == "RGB ";
  if (colourSpace == "CMYK" || colourSpace == "CMY ") roles = {kCMYKIn, kCMYKOut};
  if (deviceClass == "prtr") {
    if (rgb) roles.insert(roles.end(), {kPrinter, kWorkingSpace});
    return roles;
  }
  if (deviceClass == "scnr") {
    roles.push_back(kScanner);
    return roles;
  }
  if (deviceClass == "mntr") roles.push_back(kMonitor);
  if (rgb) roles.insert(roles.end(), {kWorkingSpace, kCamera, kPrinter});
  roles.push_back(kScanner);
  return roles;
}

// The lists must be filled before ToControls, which selects among the entries that exist. The flag
// ready is set last, so that notifications raised on the way go to the base class instead of
// marking the page modified.
BOOL CSetupICMPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  InitDialogFromTemplate(this, MAKEINTRESOURCEW(kTemplate), AfxGetResourceHandle());
  balloon.Create(this, kBalloonWidth);
  FillLists();
  AddChoice(Item(this, kConvertId), kConvertOffText, FALSE);
  AddChoice(Item(this, kConvertId), kConvertOnText, TRUE);
  for (const Choice& intent : kIntents) AddChoice(Item(this, kIntentId), intent.text, intent.value);
  for (const Choice& mode : kPrintModes) {
    if (mode.value != kXpsPrintMode || XpsPrintAvailable()) AddChoice(Item(this, kPrintModeId), mode.text, mode.value);
  }
  Values stored;
  if (const CKluCoordinator* options = GetCoordinator()) {
    for (int role = 0; role < kRoles; ++role) stored.profiles[role] = StoredProfile(*options, role);
    stored.useICM = options->GetUseICM();
    stored.convert = options->GetConvertToWorkingSpace();
    stored.intent = options->GetIntent();
    stored.autoAssign = options->GetAutoAssign();
    stored.printMode = options->GetPrintMode();
  }
  ToControls(stored);
  // Read back from the controls rather than copied from stored, so that a value the lists cannot
  // show does not count as a change. With a stored print mode of 5 and no XPS printing, the list
  // has no selection; this reading and later ones give 0, so OnOK leaves the stored 5 alone.
  committed = FromControls();
  EnableControls();
  ready = true;
  return TRUE;
}

// The text doubles as the value for "no stored path": ValueOf returns it and PathOf turns it into
// an empty path.
std::wstring CSetupICMPage::FirstEntryText(int role) const {
  if (role == kWorkingSpace) return LoadText(kBuiltInWorkingSpaceText);
  return LoadText(role == kMonitor || role == kPrinter ? kDeviceProfileText : kNoProfileText);
}

// Each list starts with its first entry and the Browse entry, then the profiles of the user's
// folder and of the system's, each folder with its subfolders.
void CSetupICMPage::FillLists() {
  // These two entries have to keep the places 0 and 1: EntryFor starts its search at 2, and
  // OnCommand takes index 1 for Browse.
  for (int role = 0; role < kRoles; ++role) {
    AddEntry(role, FirstEntryText(role), nullptr);
    AddEntry(role, LoadText(kBrowseText), nullptr);
  }
  for (const std::wstring& folder : {UserColorProfileFolder(), std::wstring(kSystemColorProfileFolder)}) {
    // A missing folder sets error, so its loop does not run and the other folder is still listed.
    std::error_code error;
    fs::recursive_directory_iterator walk(kp::WideToUtf8(folder), fs::directory_options::skip_permission_denied, error);
    for (; !error && walk != fs::recursive_directory_iterator(); walk.increment(error)) {
      const std::string extension = walk->path().extension().string();
      if (!walk->is_regular_file(error) || (lstrcmpiW(kp::Utf8ToWide(extension).c_str(), L".icc") != 0 &&
                                            lstrcmpiW(kp::Utf8ToWide(extension).c_str(), L".icm") != 0)) {
        continue;
      }
      AddProfile(kp::Utf8ToWide(walk->path().string()));
    }
  }
}

// A file whose header cannot be read is left out; the entry shows the profile's description,
// else its file name without extension.
void CSetupICMPage::AddProfile(const std::wstring& path) {
  BYTE header[128] = {};
  if (!KimICMGetProfileHeader(path.c_str(), header)) return;
  // An ICC header holds the device class at bytes 12 to 15 and the colour space at 16 to 19.
  const std::vector<Role> roles = RolesFor(FourCC(header + 12), FourCC(header + 16));
  if (roles.empty()) return;
  const std::wstring text = ColorProfileDisplayName(path.c_str());
  // The item data of the lists points at this string. Each string has its own allocation, so its
  // address stays the same when the vector grows, and it lives as long as the page.
  profilePaths.push_back(std::make_unique<std::wstring>(path));
  for (const Role role : roles) AddEntry(role, text, profilePaths.back().get());
}

int CSetupICMPage::AddEntry(int role, const std::wstring& text, const std::wstring* path) {
  const HWND list = Item(this, kListIds[role]);
  const LRESULT at = ::SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
  ::SendMessageW(list, CB_SETITEMDATA, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(path));
  return static_cast<int>(at);
}

// Folders are ignored, so a profile is still found after it moved from one listed folder to
// another; of two files with the same name the first in the list wins. An empty stored path
// normally matches nothing from index 2 on and so gives 0. A list without entries gives -1, which
// means no selection.
int CSetupICMPage::EntryFor(int role, const std::wstring& value) const {
  const HWND list = Item(this, kListIds[role]);
  const std::wstring name = FileNameOf(value);
  const int count = static_cast<int>(::SendMessageW(list, CB_GETCOUNT, 0, 0));
  for (int i = 2; i < count; ++i) {
    const auto* path = reinterpret_cast<const std::wstring*>(::SendMessageW(list, CB_GETITEMDATA, i, 0));
    if (path && lstrcmpiW(FileNameOf(*path).c_str(), name.c_str()) == 0) return i;
  }
  for (int i = 2; i < count; ++i) {
    wchar_t text[512] = {};
    if (::SendMessageW(list, CB_GETLBTEXTLEN, i, 0) < 512) ::SendMessageW(list, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
    if (lstrcmpiW(text, name.c_str()) == 0) return i;
  }
  return count > 0 ? 0 : -1;
}

std::wstring CSetupICMPage::ValueOf(int role) const {
  const HWND list = Item(this, kListIds[role]);
  const LRESULT at = ::SendMessageW(list, CB_GETCURSEL, 0, 0);
  if (at < 0) return L"";
  if (const auto* path = reinterpret_cast<const std::wstring*>(::SendMessageW(list, CB_GETITEMDATA, at, 0))) return *path;
  wchar_t text[512] = {};
  if (::SendMessageW(list, CB_GETLBTEXTLEN, at, 0) < 512) ::SendMessageW(list, CB_GETLBTEXT, at, reinterpret_cast<LPARAM>(text));
  return text;
}

CSetupICMPage::Values CSetupICMPage::FromControls() const {
  Values values;
  for (int role = 0; role < kRoles; ++role) values.profiles[role] = ValueOf(role);
  values.useICM = ::IsDlgButtonChecked(m_hWnd, kUseICMId) == BST_CHECKED;
  values.convert = SelectedData(Item(this, kConvertId), FALSE);
  values.intent = SelectedData(Item(this, kIntentId), committed.intent);
  values.autoAssign = ::IsDlgButtonChecked(m_hWnd, kAutoAssignId) == BST_CHECKED;
  values.printMode = SelectedData(Item(this, kPrintModeId), committed.printMode);
  return values;
}

// While ready is false, OnCommand passes the controls' notifications on to the base class, so
// filling them neither marks the page nor opens the file dialog.
void CSetupICMPage::ToControls(const Values& values) {
  const bool wasReady = ready;
  ready = false;
  for (int role = 0; role < kRoles; ++role) {
    ::SendDlgItemMessageW(m_hWnd, kListIds[role], CB_SETCURSEL, static_cast<WPARAM>(EntryFor(role, values.profiles[role])), 0);
  }
  SetPageChecked(this, kUseICMId, values.useICM);
  // SelectByData compares exactly, so any nonzero value is first reduced to TRUE, the item data of
  // the "on" entry.
  SelectByData(Item(this, kConvertId), values.convert ? TRUE : FALSE);
  SelectByData(Item(this, kIntentId), values.intent);
  SetPageChecked(this, kAutoAssignId, values.autoAssign);
  SelectByData(Item(this, kPrintModeId), values.printMode);
  ready = wasReady;
}

// The CMYK lists serve the conversions to and from CMYK, which work without colour management.
void CSetupICMPage::EnableControls() {
  const BOOL on = IsPageChecked(this, kUseICMId);
  for (const int role : {kWorkingSpace, kMonitor, kCamera, kScanner, kPrinter}) EnableDlgItem(m_hWnd, kListIds[role], on);
  for (const int id : {kConvertId, kIntentId, kPrintModeId, kAutoAssignId}) EnableDlgItem(m_hWnd, id, on);
}

void CSetupICMPage::UpdateModified() {
  EnableControls();
  SetModified(!(FromControls() == committed));
}

// The Browse entry is selected while the file dialog is open, so each way out has to select
// another one; otherwise ValueOf would give the Browse text as the profile. Cancelling or a failed
// copy goes back to the committed profile.
void CSetupICMPage::BrowseForProfile(int role) {
  const std::wstring current = committed.profiles[role];
  const std::wstring folder = ColourFolder();
  const std::wstring filter = LoadText(kProfileFilter);
  CFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, filter.c_str(), this);
  dialog.m_ofn.lpstrInitialDir = folder.c_str();
  const HWND list = Item(this, kListIds[role]);
  const auto reselect = [&] { ::SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(EntryFor(role, current)), 0); };
  if (dialog.DoModal() != IDOK) return reselect();
  const std::wstring chosen = dialog.GetPathName().GetString();
  const std::wstring target = folder + L"/" + FileNameOf(chosen);
  std::error_code error;
  // A file of this name in the user's folder is taken in place of the chosen one, and nothing is
  // copied.
  if (fs::exists(kp::WideToUtf8(target), error)) {
    ::SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(EntryFor(role, target)), 0);
    return UpdateModified();
  }
  // Only a readable profile is copied; an existing file is never overwritten.
  BYTE header[128] = {};
  fs::create_directories(kp::WideToUtf8(folder), error);
  // The header is read before the copy, so a file that is no profile leaves nothing in the folder.
  // TRUE makes CopyFileW fail if the target has appeared in the meantime.
  if (!KimICMGetProfileHeader(chosen.c_str(), header) || !CopyFileW(chosen.c_str(), target.c_str(), TRUE)) {
    AppMessageBoxId(m_hWnd, kCopyFailed, MB_OK | MB_ICONERROR, -1);
    return reselect();
  }
  profilePaths.push_back(std::make_unique<std::wstring>(target));
  const int entry = AddEntry(role, ColorProfileDisplayName(target.c_str()), profilePaths.back().get());
  ::SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(entry), 0);
  UpdateModified();
}

// The first entry of every list stands for no stored path: the device's own profile, none, or
// the bitmap core's built-in working space.
std::wstring CSetupICMPage::PathOf(int role, const std::wstring& value) const {
  return value == FirstEntryText(role) ? std::wstring() : value;
}

// OnOK calls this after the setters, since it looks at the record's change mask. The warning
// appears only with editors open and while the registry value reads as 0; the dialog is given the
// name of that same value.
void CSetupICMPage::WarnWhenEditorsOpen(CKluCoordinator& options) {
  if (!(options.ChangeMask & OC_USE_ICM) || options.Editors().Empty()) return;
  if (KbaLoadRegIntW(kShowOnceKey, kWarningValue, 0, 0, 0, 0)) return;
  CWarningDlg warning(this, kWarningHeading, kWarningBody, kWarningValue, CWarningDlg::kNotice);
  warning.DoModal();
}

// Each value is written only where it differs from committed, so an untouched setting stays as
// stored. The profiles, useICM, convert and intent go to the record and the bitmap core,
// autoAssign and printMode to the record alone.
void CSetupICMPage::OnOK() {
  CKluCoordinator* options = GetCoordinator();
  if (m_hWnd && options) {
    const Values shown = FromControls();
    for (int role = 0; role < kRoles; ++role) {
      if (shown.profiles[role] != committed.profiles[role]) SetProfile(*options, role, PathOf(role, shown.profiles[role]).c_str());
    }
    if (shown.useICM != committed.useICM) {
      options->SetUseICM(shown.useICM);
      KimICMSetUseICM(shown.useICM);
    }
    if (shown.convert != committed.convert) {
      options->SetConvertToWorkingSpace(shown.convert);
      KimICMSetConvertToWorkingSpace(shown.convert);
    }
    if (shown.intent != committed.intent) {
      options->SetIntent(shown.intent);
      KimICMSetIntent(static_cast<DWORD>(shown.intent));
    }
    if (shown.autoAssign != committed.autoAssign) options->SetAutoAssign(shown.autoAssign);
    if (shown.printMode != committed.printMode) options->SetPrintMode(shown.printMode);
    committed = shown;
    SetModified(FALSE);
    WarnWhenEditorsOpen(*options);
  }
  CPropertyPage::OnOK();
}

// The result is true for a click or a new selection too, but OnCommand stops there only for a lost
// focus; the others go on to UpdateModified.
bool CSetupICMPage::TrackBalloon(int id, int code) {
  if (id == kUseICMId && code == BN_CLICKED) {
    if (::IsDlgButtonChecked(m_hWnd, kUseICMId) == BST_CHECKED) {
      balloon.Show(Item(this, kUseICMId), LoadText(kUseICMTip));
    } else {
      balloon.Hide();
    }
    return true;
  }
  if (id == kPrintModeId && code == CBN_SELCHANGE) {
    balloon.Show(Item(this, kPrintModeId), LoadText(kPrintModeTip));
    return true;
  }
  const bool focusLeft = (id == kUseICMId && code == BN_KILLFOCUS) || (id == kPrintModeId && code == CBN_KILLFOCUS);
  if (focusLeft) balloon.RequestHide();
  return focusLeft;
}

BOOL CSetupICMPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  const int code = HIWORD(wParam);
  if (id == kPreferencesDefaultsCommand) {
    Values defaults;
    // Every role but kCMYKOut defaults to its first entry. The path set for kCMYKOut is matched by
    // file name, so its list shows euroscalecoated.icc if it has that profile and its first entry
    // otherwise. The other defaults are the initialisers of Values.
    for (int role = 0; role < kRoles; ++role) defaults.profiles[role] = FirstEntryText(role);
    defaults.profiles[kCMYKOut] = ColourFolder() + L"/euroscalecoated.icc";
    ToControls(defaults);
    EnableControls();
    SetModified(TRUE);
    return TRUE;
  }
  // Until OnInitDialog is done, and while ToControls fills the page, changes come from the code
  // and not from the user.
  if (!ready) return CPropertyPage::OnCommand(wParam, lParam);
  if (TrackBalloon(id, code) && (code == CBN_KILLFOCUS || code == BN_KILLFOCUS)) return TRUE;
  if (code == CBN_SELCHANGE) {
    for (int role = 0; role < kRoles; ++role) {
      if (id != kListIds[role]) continue;
      if (::SendDlgItemMessageW(m_hWnd, id, CB_GETCURSEL, 0, 0) == 1) {
        BrowseForProfile(role);
      } else {
        UpdateModified();
      }
      return TRUE;
    }
  }
  const bool changed = (code == BN_CLICKED && (id == kUseICMId || id == kAutoAssignId)) ||
                       (code == CBN_SELCHANGE && (id == kConvertId || id == kIntentId || id == kPrintModeId));
  if (changed) {
    UpdateModified();
    return TRUE;
  }
  return CPropertyPage::OnCommand(wParam, lParam);
}
