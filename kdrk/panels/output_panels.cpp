// SPDX-License-Identifier: GPL-3.0-or-later
#include "kdrk/panels/output_panels.h"

#include <algorithm>

#include "kba/registry.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/controls/themed/theme_button.h"
#include "klu/utils/path_helpers.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/text.h"
#include "platform/ui/dialog.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace kdrk {
namespace {

enum : UINT {
  kDemosaic = 14,
  kArtifactFilter = 15,
  kConversionReset = 78,
  kFormat = 16,
  kColourSpace = 17,
  kDestPath = 34,
  kFileOp = 36,
  kSizeIndex = 83,
  kProfileGroup = 61,
  kProfileReset = 79,
  kInfoEdit = 8205,
};

// The number of stored paths, which are numbered from 0: two profiles are kept as DCPCnt = 2, DCP0
// and DCP1.
constexpr wchar_t kProfileCount[] = L"DCPCnt";

std::wstring ProfileValueName(size_t index) { return L"DCP" + std::to_wstring(index); }

// Copies the loaded text before giving it back, so callers own an ordinary string. A null result
// becomes an empty one.
std::wstring LoadRegText(const std::wstring& key, const std::wstring& name) {
  wchar_t* text = KbaLoadRegStringW(key.c_str(), name.c_str(), nullptr, 0);
  std::wstring value = text ? text : L"";
  KbaFreeLoadedStringW(text);
  return value;
}

bool SamePath(const std::wstring& a, const std::wstring& b) { return kp::EqualsNoCase(a, b); }

// The file name without its extension (cut at the last dot unless that starts the name).
std::wstring WithoutExtension(std::wstring name) {
  const size_t dot = name.rfind(L'.');
  if (dot != std::wstring::npos && dot != 0) name.resize(dot);
  return name;
}

}  // namespace

// The folders go first, so that a dot in a folder's name is not taken for the extension.
std::wstring ProfileDisplayName(const std::wstring& path) {
  std::wstring name = path;
  // Cuts at each kind of separator in turn, so mixed paths work too: D:\sets.v2/Neutral.dcp
  // becomes Neutral.dcp and finally Neutral.
  for (const wchar_t separator : {L'\\', L'/'}) {
    const size_t last = name.rfind(separator);
    if (last != std::wstring::npos) name.erase(0, last + 1);
  }
  return WithoutExtension(name);
}

CConversionPanelGroup::CConversionPanelGroup() : CBasePanelGroup(0, kConversionReset) {}

void CConversionPanelGroup::CreateControls(CParamLib* /*settings*/) {
  tab_ = 2;
  const std::wstring plus = L"+";
  // Values 3 and 4 reuse the names of 0 and 2 with a plus sign added.
  AddListItem(kDemosaic, 31265, FALSE,
              {{LoadText(30262), 0},
               {LoadText(30265), 1},
               {LoadText(30263), 2},
               {LoadText(30262) + plus, 3},
               {LoadText(30263) + plus, 4},
               {LoadText(30264), 5},
               {L"IDCD", 6}});
  AddSliderItem(kArtifactFilter, 0, 5, 1, L"%4.0f", 0, 31264);
  Bind(kDemosaic, BoundKind::kList);
  Bind(kArtifactFilter, BoundKind::kIntSlider);
}

CDCPPanelGroup::CDCPPanelGroup() : CBasePanelGroup(kProfileGroup, kProfileReset) {}

void CDCPPanelGroup::CreateControls(CParamLib* /*settings*/) {
  tab_ = 2;
  // This entry has to come first. paths_ starts with one empty path, and from here on row i of the
  // list and paths_[i] must belong together.
  AddListItem(kList, 31263, FALSE, {{LoadText(31253), 0}});
  AddButtonFromString(kAdd, 31319, 0x101);
  AddButtonFromString(kRemove, 31320, 0x101);
  const UINT count = static_cast<UINT>(KbaLoadRegIntW(SettingsKey().c_str(), kProfileCount, 0, 0, 0, 0));
  for (UINT i = 0; i < count; ++i) {
    const std::wstring path = LoadRegText(SettingsKey(), ProfileValueName(i));
    // An empty value is skipped and the later ones move up, so the list can end up shorter than
    // the stored count.
    if (!path.empty()) Append(path);
  }
}

// Gives -1 both without a list control and with nothing selected, as CB_GETCURSEL then returns
// CB_ERR, which is -1.
int CDCPPanelGroup::Selection() const {
  CWnd* list = GetItemWnd(kList);
  return list ? static_cast<int>(::SendMessageW(list->m_hWnd, CB_GETCURSEL, 0, 0)) : -1;
}

// The path is stored only once the row exists. A failed AddString returns a negative number and
// leaves both lists at the same length. New rows must land at the end, or rows and paths would no
// longer match.
int CDCPPanelGroup::Append(const std::wstring& path) {
  auto* list = dynamic_cast<CComboBox*>(GetItemWnd(kList));
  if (!list) return -1;
  const int index = list->AddString(ProfileDisplayName(path).c_str());
  if (index < 0) return -1;
  paths_.push_back(path);
  return index;
}

int CDCPPanelGroup::Find(const std::wstring& path) const {
  const auto found =
      std::find_if(paths_.begin(), paths_.end(), [&](const std::wstring& p) { return SamePath(p, path); });
  return found == paths_.end() ? -1 : static_cast<int>(found - paths_.begin());
}

void CDCPPanelGroup::LoadFromSettings(CParamLib* settings, int /*flags*/) {
  if (!settings) return;
  SetGroupState(settings->GetValue(kProfileGroup) != 0);
  // Read before the list is touched, as the fallback for when Append fails and returns -1.
  const int remembered = Selection();
  supported_ = settings->IsParamEnabled(kParamProfile);
  const wchar_t* stored = settings->GetString(kParamProfile);
  const std::wstring path = stored ? stored : L"";
  int index = Find(path);
  // A path not yet listed is added if its file exists; otherwise entry 0 is shown. The record
  // itself is not changed here, so it keeps the path of a file that is not found.
  if (index < 0) index = !path.empty() && FileExists(path.c_str()) ? Append(path) : 0;
  SetItemValue(kList, index >= 0 ? index : remembered);
  UpdateEnabling();
}

void CDCPPanelGroup::OnGroupReset() {
  CParamLib defaults;
  defaults.LoadDefaults(kAllGroups);
  const wchar_t* stored = defaults.GetString(kParamProfile);
  // A default profile that is not in the list gives -1, which becomes entry 0. The index is
  // therefore valid for paths_ below, since entry 0 is never removed.
  const int index = std::max(0, Find(stored ? stored : L""));
  SetItemValue(kList, index);
  EnableItem(kRemove, GroupOn() && supported_ && index > 0);
  SetStringParam(kParamProfile, paths_[static_cast<size_t>(index)].c_str(), FALSE);
  // Comes after the silent write of the profile, so the one notification finds the default already
  // in the record.
  SetIntParam(kProfileReset, 0, TRUE);
}

void CDCPPanelGroup::UpdateEnabling() {
  const BOOL on = GroupOn() && supported_;
  EnableItem(kList, on);
  EnableItem(kAdd, on);
  // Entry 0 stands for no file and cannot be removed. The test also covers -1, when nothing is
  // selected.
  EnableItem(kRemove, on && Selection() > 0);
}

void CDCPPanelGroup::OnChosen() {
  int index = 0;
  if (!GetItemValue(kList, &index)) return;
  // Entry 0 and an index beyond the paths are both written as an empty string.
  const bool known = index > 0 && index < static_cast<int>(paths_.size());
  EnableItem(kRemove, GroupOn() && supported_ && index > 0);
  SetStringParam(kParamProfile, known ? paths_[static_cast<size_t>(index)].c_str() : L"", TRUE);
}

void CDCPPanelGroup::AddProfile(const std::wstring& path) {
  int index = Find(path);
  if (index <= 0) index = Append(path);
  if (index < 0) return;
  SetItemValue(kList, index);
  // Called directly, because a combo box sends CBN_SELCHANGE for the user's choices and not for a
  // selection set by code.
  OnChosen();
}

void CDCPPanelGroup::RemoveSelected() {
  const int index = Selection();
  if (index <= 0 || index >= static_cast<int>(paths_.size())) return;
  // Path and row go together to keep the indices aligned. The profile file on disk is not touched.
  paths_.erase(paths_.begin() + index);
  ::SendMessageW(GetItemWnd(kList)->m_hWnd, CB_DELETESTRING, static_cast<WPARAM>(index), 0);
  // Removing entry 1 of 0 to 3 selects the former entry 2, now at 1. Removing the last one, 3,
  // leaves three paths, so min(3, 2) selects 2. The result is at least 0 because entry 0 stays.
  SetItemValue(kList, std::min(index, static_cast<int>(paths_.size()) - 1));
  OnChosen();
}

void CDCPPanelGroup::BrowseForProfile() {
  std::wstring filter = LoadText(30285);
  // The dialog wants the filter's parts separated by null characters and the whole ended by two.
  // The text has bars instead, so these are replaced; the null added below and the string's own
  // terminator make up the end.
  std::replace(filter.begin(), filter.end(), L'|', L'\0');
  filter.push_back(L'\0');
  wchar_t file[MAX_PATH + 1] = {};
  OPENFILENAMEW request{};
  request.lStructSize = sizeof(request);
  request.hwndOwner = m_hWnd;
  request.lpstrFilter = filter.c_str();
  request.lpstrFile = file;
  request.nMaxFile = MAX_PATH;
  request.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
  const int before = Selection();
  if (GetOpenFileNameW(&request) && *file) {
    AddProfile(file);
  } else {
    // Cancelled or failed: the selection from before the dialog is put back and nothing is
    // written.
    SetItemValue(kList, before);
  }
}

// The list's paths go back under the settings key; a list left empty keeps the stored one.
void CDCPPanelGroup::SaveList() const {
  size_t written = 0;
  // Starts at 1 to leave out entry 0, while the stored names count from 0: paths_[1] goes into
  // DCP0. Values left over from a longer list are not read again, as loading stops at the count.
  for (size_t i = 1; i < paths_.size(); ++i) {
    KbaSaveRegStringW(SettingsKey().c_str(), ProfileValueName(written++).c_str(), paths_[i].c_str(), 0);
  }
  if (written > 0) KbaSaveRegIntW(SettingsKey().c_str(), kProfileCount, static_cast<int>(written), 0);
}

BOOL CDCPPanelGroup::OnControl(UINT id, UINT code) {
  if (id == kList && code == CBN_SELCHANGE) {
    OnChosen();
  } else if (id == kAdd && code == BN_CLICKED) {
    BrowseForProfile();
  } else if (id == kRemove && code == BN_CLICKED) {
    RemoveSelected();
  } else {
    return FALSE;
  }
  return TRUE;
}

LRESULT CDCPPanelGroup::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The list is saved when the window goes, not at each change, and before the base class handles
  // the message.
  if (message == WM_DESTROY) SaveList();
  return CBasePanelGroup::WindowProc(message, wParam, lParam);
}

CFileopPanelGroup::CFileopPanelGroup() : CBasePanelGroup(0, kActionOutputReset) {}

void CFileopPanelGroup::CreateControls(CParamLib* /*settings*/) {
  tab_ = 3;
  // Created empty; LoadFromSettings fills it through FillFormats.
  AddListItem(kPrefFormat, 31268, TRUE, {});
  AddListItem(
      kPrefColourSpace, 31266, FALSE,
      {{L"sRGB", 0}, {L"Adobe RGB", 1}, {L"ProPhoto RGB", 2}, {L"Colormatch RGB", 3}, {L"Linear ProPhoto RGB", 4}});
  AddEdit(kPrefDestPath, LoadText(31269).c_str(), 1, FALSE, 0x100);
  AddIconButtonItem(kBrowse, 30063, 4019, RGB(192, 192, 192));
  AddListItem(kPrefFileOp, 31267, TRUE, Entries({{31214, 0}, {31215, 1}}));
  Bind(kPrefFormat, BoundKind::kList);
  Bind(kPrefColourSpace, BoundKind::kList);
  Bind(kPrefDestPath, BoundKind::kText);
  Bind(kPrefFileOp, BoundKind::kList);
}

void CFileopPanelGroup::FillFormats() {
  auto* list = dynamic_cast<CComboBox*>(GetItemWnd(kPrefFormat));
  if (!list) return;
  // Clearing first keeps repeated loads from doubling the entries. It also drops the selection, so
  // LoadFromSettings sets the format after this call.
  list->ResetContent();
  const std::pair<const wchar_t*, int> formats[] = {
      {L"TIFF 48", 0}, {L"TIFF 24", 1}, {L"TIFF 24 ZIP", 2}, {L"JPEG", 3}, {L"JPEG XR", 4}};
  for (const auto& [text, data] : formats) {
    const int index = list->AddString(text);
    if (index >= 0) list->SetItemData(index, static_cast<DWORD_PTR>(data));
  }
}

void CFileopPanelGroup::LoadFromSettings(CParamLib* settings, int flags) {
  if (!settings) return;
  // Whether a control is enabled is asked under kFormat and its companions, whereas the values
  // shown are read under the kPref ids.
  EnableItem(kPrefFormat, settings->IsParamEnabled(kFormat));
  EnableItem(kPrefColourSpace, settings->IsParamEnabled(kColourSpace));
  EnableItem(kPrefDestPath, settings->IsParamEnabled(kDestPath));
  EnableItem(kBrowse, settings->IsParamEnabled(kDestPath));
  EnableItem(kPrefFileOp, settings->IsParamEnabled(kFileOp));
  // Bit 0 of the flags keeps the entries that are already there.
  if (!(flags & 1)) FillFormats();
  SetItemValue(kPrefColourSpace, static_cast<int>(settings->GetValue(kPrefColourSpace)));
  SetItemText(kPrefDestPath, settings->GetString(kPrefDestPath));
  SetItemValue(kPrefFileOp, static_cast<int>(settings->GetValue(kPrefFileOp)));
  const int format = static_cast<int>(settings->GetValue(kPrefFormat));
  SetItemValue(kPrefFormat, format);
  int shown = format;
  // A format the list does not offer shows its first entry, which is then written.
  if (GetItemValue(kPrefFormat, &shown) && shown != format) {
    // Posted, not sent, so it arrives after loading has finished and takes the same way through
    // OnControl as a choice by the user. A stored format of 7, for instance, is not among the
    // entries 0 to 4 and ends up here.
    PostMessage(WM_COMMAND, MAKEWPARAM(kPrefFormat, CBN_SELCHANGE),
                reinterpret_cast<LPARAM>(GetItemWnd(kPrefFormat)->m_hWnd));
  }
}

BOOL CFileopPanelGroup::OnControl(UINT id, UINT code) {
  // Everything but the browse button is left to the base class, which knows the bound controls.
  if (id != kBrowse || code != BN_CLICKED) return CBasePanelGroup::OnControl(id, code);
  std::wstring folder = GetItemText(kPrefDestPath).GetString();
  if (BrowseForFolder(m_hWnd, 0, folder)) {
    // The edit's change writes the folder.
    if (CWnd* edit = GetItemWnd(kPrefDestPath)) edit->SetWindowText(folder.c_str());
  }
  return TRUE;
}

CResizePanelGroup::CResizePanelGroup() : CBasePanelGroup(0, kActionSizeReset) {}

void CResizePanelGroup::CreateControls(CParamLib* /*settings*/) {
  tab_ = 3;
  // The 100% entry carries 0, not 100, so a reader of this value must treat 0 as the unchanged
  // size.
  AddListItem(kPrefSize, 31294, TRUE,
              {{L"25%", 25}, {L"50%", 50}, {L"75%", 75}, {L"100%", 0}, {L"150%", 150}, {L"200%", 200}});
  SetItemValue(kPrefSize, 25);
  Bind(kPrefSize, BoundKind::kList);
}

void CResizePanelGroup::LoadFromSettings(CParamLib* settings, int /*flags*/) {
  if (!settings) return;
  supported_ = settings->IsParamEnabled(kSizeIndex);
  SetItemValue(kPrefSize, static_cast<int>(settings->GetValue(kPrefSize)));
  UpdateEnabling();
}

void CResizePanelGroup::OnGroupReset() {
  CParamLib defaults;
  defaults.LoadDefaults(kAllGroups);
  const int value = static_cast<int>(defaults.GetValue(kPrefSize));
  SetItemValue(kPrefSize, value);
  // The size is written with its own notification before the reset is announced, so the reset
  // finds the default in place.
  SetIntParam(kPrefSize, value, TRUE);
  SetIntParam(kActionSizeReset, 0, TRUE);
}

void CResizePanelGroup::UpdateEnabling() { EnableItem(kPrefSize, supported_); }

CGlobalSettingsInfoPanelGroup::CGlobalSettingsInfoPanelGroup() : CBasePanelGroup(0, 0) {}

void CGlobalSettingsInfoPanelGroup::CreateControls(CParamLib* /*settings*/) {
  tab_ = 3;
  const std::wstring text = LoadText(31219);
  // Used only if no device context can be had for measuring.
  int height = 100;
  if (const HDC dc = ::GetDC(m_hWnd)) {
    const HGDIOBJ old = SelectObject(dc, theThemeManager.GetDialogFont());
    RECT measure{0, 0, 280, 0};
    // Measures with the font and the width of 280 that the edit gets below, and breaks lines as an
    // edit control does. If font or width changes in one place only, the note is cut off or leaves
    // a gap.
    DrawTextW(dc, text.c_str(), -1, &measure, DT_CALCRECT | DT_WORDBREAK | DT_EDITCONTROL);
    SelectObject(dc, old);
    ::ReleaseDC(m_hWnd, dc);
    height = measure.bottom - measure.top + 2;
  }
  note_.useScheme = bUseScheme;
  if (!note_.Create(WS_CHILD | ES_MULTILINE | ES_READONLY, RECT{0, 0, 280, height}, this, kInfoEdit)) return;
  note_.SetFaceBackground(TRUE);
  ::SendMessageW(note_.m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(theThemeManager.GetDialogFont()), FALSE);
  note_.SetWindowText(text.c_str());
  note_.ShowWindow(SW_SHOW);
  AddWindow(&note_, kInfoEdit, nullptr);
}

}  // namespace kdrk
