// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/acquire/capture/screen_capture_dialog.h"

#include <cwctype>
#include <iterator>

#include "kba/registry.h"
#include "klu/acquire/capture/screen_capture_controller.h"
#include "klu/acquire/capture/screen_capture_settings.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/system_info.h"
#include "klu/utils/text_helpers.h"
#include "platform/ui/button.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace {

// Names the two combo boxes load their histories by; under another name the dialog no longer finds
// the folders and prefixes already remembered.
constexpr wchar_t kFolderHistory[] = L"ScreenCaptureFolder";
constexpr wchar_t kPrefixHistory[] = L"ScreenCapturePrefix";
constexpr UINT kDefaultPrefixText = 31374, kBrowseTitle = 31364;
constexpr UINT kBrowseBitmap = 4019;
constexpr COLORREF kBitmapMask = RGB(192, 192, 192);
// The shared icons of the preset buttons: delete, save as, defaults.
constexpr int kDeleteIcon = 36, kSaveIcon = 17, kDefaultsIcon = 34;

// The 26 values of the settings, as the dialog stores them.
constexpr const char* kValueNames[] = {
    "CaptureMode", "OpenEditor", "NameAsk", "IncludeCursor", "Start", "Step", "Digits",
    "UseBackground", "IncludeWindowShadow", "ColorBackground", "UseFolder", "BrowseToCustomFolder",
    "OnTimer", "TimerInterval", "Format", "CompressionType", "CompressionQuality", "ColorConfig",
    "Flags", "SpecificFlags", "ExtendedInfo", "BitDepth", "Palette", "Dithering", "UserFolder", "Prefix"};
// MoveOldSettings walks this list, so a value that LoadSettings and SaveSettings handle but the
// list lacks stays behind under the old key. The count catches an entry dropped or added by
// accident, not a misspelt one.
static_assert(std::size(kValueNames) == 26);

// Controls that saving to files enables, and those that prefix-and-counter naming enables too.
constexpr int kFileControls[] = {22158, 22159, 22129, 22128, 22172, 22123, 22135, 22136, 22171, 22170, 22124, 22140,
                                 22165};
constexpr int kCounterControls[] = {22160, 22161, 22162, 22163, 22164, 22142, 22153, 22156, 22126};

// Compares character by character after lowering both, since Windows paths ignore case: "D:\Shots"
// equals "d:\shots", while a trailing backslash makes the lengths differ and the texts unequal.
bool SameText(const std::wstring& a, const std::wstring& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::towlower(a[i]) != std::towlower(b[i])) return false;
  return true;
}

// Folds the button state to 0 or 1, the form the settings are stored in; an indeterminate box
// counts as 0.
int Checked(HWND dialog, int id) { return ::IsDlgButtonChecked(dialog, id) == BST_CHECKED ? 1 : 0; }

void Check(HWND dialog, int id, bool on) { ::CheckDlgButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED); }

int LoadInt(const wchar_t* key, const wchar_t* name, int def) { return KbaLoadRegIntW(key, name, def, 0, 0, 0); }

// The loaded text is copied before KbaFreeLoadedStringW releases it, so the result owns its
// memory. A null result gives an empty string, not the default.
std::wstring LoadString(const wchar_t* key, const wchar_t* name, const std::wstring& def) {
  wchar_t* const text = KbaLoadRegStringW(key, name, def.c_str(), 0);
  std::wstring value = text ? text : L"";
  KbaFreeLoadedStringW(text);
  return value;
}

std::wstring ComboText(CComboBox& combo) { return ComboGetCurrentText(combo).GetString(); }

}  // namespace

// Decides whether the user changed something. Folder and prefix ignore case, so retyping "Shot" as
// "shot" is no change; the timer interval is compared exactly. A new setting must be added here
// too, or editing it goes unnoticed.
bool CScreenCaptureDlg::Values::operator==(const Values& other) const {
  return captureMode == other.captureMode && openEditor == other.openEditor && nameAsk == other.nameAsk &&
         includeCursor == other.includeCursor && start == other.start && step == other.step &&
         digits == other.digits && useBackground == other.useBackground &&
         includeWindowShadow == other.includeWindowShadow && colorBackground == other.colorBackground &&
         useFolder == other.useFolder && browseToCustomFolder == other.browseToCustomFolder &&
         onTimer == other.onTimer && timerInterval == other.timerInterval &&
         format.info.format_id == other.format.info.format_id &&
         format.info.compression == other.format.info.compression && format.info.quality == other.format.info.quality &&
         format.info.mode == other.format.info.mode && format.info.flags == other.format.info.flags &&
         format.bitDepth == other.format.bitDepth && format.palette == other.format.palette &&
         format.dithering == other.format.dithering && specificFlags == other.specificFlags &&
         extendedInfo == other.extendedInfo && SameText(folder, other.folder) && SameText(prefix, other.prefix);
}

// values_ is the working copy of the settings: LoadSettings fills it from the registry, ShowValues
// puts it into the controls, ReadControls takes it back and SaveSettings writes it. stored_ holds
// the last state seen, for telling real changes from repeated notifications. The controller is
// kept by reference and must outlive the dialog; a null browser folder becomes an empty one.
CScreenCaptureDlg::CScreenCaptureDlg(CWnd* parent, const wchar_t* browserFolder, CScreenCaptureController& controller)
    : CDialog(kTemplate, parent), controller_(controller), browserFolder_(browserFolder ? browserFolder : L"") {}

CScreenCaptureDlg::~CScreenCaptureDlg() = default;

// Moves the values from the main key to the last-used key one by one. The registry call takes
// narrow strings, hence the conversion to UTF-8.
void CScreenCaptureDlg::MoveOldSettings() {
  const std::string key = kp::WideToUtf8(kScreenCaptureKey);
  const std::string lastUsed = kp::WideToUtf8(kScreenCaptureLastUsedKey);
  for (const char* name : kValueNames) KbaMoveRegKey(key.c_str(), name, lastUsed.c_str(), 0);
}

BOOL CScreenCaptureDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  MoveOldSettings();
  presets_.SubclassDlgItem(kPresetsId, this);
  deletePreset_.SubclassDlgItem(kDeletePresetId, this);
  savePreset_.SubclassDlgItem(kSavePresetId, this);
  defaults_.SubclassDlgItem(kDefaultsId, this);
  // The preset list and the delete button are handed over by address, so both are subclassed
  // before this call.
  CPresetManager::Attach(this, &presets_, &deletePreset_, kScreenCaptureKey, TRUE);
  deletePreset_.SetStockIcon(kDeleteIcon, FALSE);
  savePreset_.SetStockIcon(kSaveIcon, FALSE);
  defaults_.SetStockIcon(kDefaultsIcon, FALSE);
  folders_.SubclassDlgItem(kFolderId, this);
  folders_.LoadHistory(kFolderHistory);
  if (values_.useFolder == 1) folders_.AddToHistory(browserFolder_.c_str(), TRUE);
  prefixes_.SubclassDlgItem(kPrefixId, this);
  prefixes_.LoadHistoryWithDefault(kPrefixHistory, kDefaultPrefixText);
  if (prefixes_.GetCount() > 0) {
    CString first;
    prefixes_.GetLBText(0, first);
    // The first entry of the list becomes the prefix that later LoadSettings calls start from when
    // the key has none.
    defaultPrefix_ = first.GetString();
  }
  browse_.SubclassDlgItem(kBrowseId, this);
  browse_.SetBitmaps(kBrowseBitmap, kBitmapMask, FALSE, FALSE);
  SetUpSpinEdits();
  // Read once, before ApplySettingsToControls, because UpdateControlStates greys the shadow box by
  // it; OnOK uses it again.
  composition_ = IsCompositionEnabled();
  colour_.SubclassDlgItem(kColourId, this);
  colour_.SetNotifyWnd(m_hWnd);
  ApplySettingsToControls();
  // Comes last because OnSettingChanged does nothing while ready_ is false: filling the controls
  // must not pass for user input.
  ready_ = true;
  return TRUE;
}

// Start, step and digits are whole numbers; the interval shows one decimal, as in "2.5 s". The
// step begins at 1 because a step of 0 would not advance a counter, and six digits are just enough
// for the largest start number, 999999.
void CScreenCaptureDlg::SetUpSpinEdits() {
  startEdit_.CreateFromPlaceholderInt(kStartId, this, 0, 999999, 1, L"%6.0f", 0, FALSE);
  stepEdit_.CreateFromPlaceholderInt(kStepId, this, 1, 999999, 1, L"%6.0f", 0, FALSE);
  digitsEdit_.CreateFromPlaceholderInt(kDigitsId, this, 1, 6, 1, L"%1.0f", 0, FALSE);
  intervalEdit_.CreateFromPlaceholder(kIntervalId, this, 1, 99, 1, L"%2.1f s", 0, FALSE);
}

// Starts from fresh values, so nothing of the preset chosen before survives. Each read passes the
// current member as its default: a key without "Digits" keeps the default digits. With useDefaults
// set, the registry is not read at all.
void CScreenCaptureDlg::LoadSettings(CString key, BOOL useDefaults, BOOL /*isLastUsed*/) {
  values_ = Values{};
  values_.folder = browserFolder_;
  values_.prefix = defaultPrefix_;
  if (!useDefaults) {
    const wchar_t* const k = key.GetString();
    values_.captureMode = LoadInt(k, L"CaptureMode", values_.captureMode);
    values_.openEditor = LoadInt(k, L"OpenEditor", values_.openEditor);
    values_.nameAsk = LoadInt(k, L"NameAsk", values_.nameAsk);
    values_.includeCursor = KbaLoadRegBOOLW(k, L"IncludeCursor", values_.includeCursor, 0);
    values_.start = LoadInt(k, L"Start", values_.start);
    values_.step = LoadInt(k, L"Step", values_.step);
    values_.digits = LoadInt(k, L"Digits", values_.digits);
    values_.useBackground = KbaLoadRegBOOLW(k, L"UseBackground", values_.useBackground, 0);
    values_.includeWindowShadow = KbaLoadRegBOOLW(k, L"IncludeWindowShadow", values_.includeWindowShadow, 0);
    // The registry call works with int. A COLORREF uses only its low 24 bits, so white, 16777215,
    // passes through int and back unchanged.
    values_.colorBackground =
        static_cast<COLORREF>(LoadInt(k, L"ColorBackground", static_cast<int>(values_.colorBackground)));
    values_.useFolder = LoadInt(k, L"UseFolder", values_.useFolder);
    values_.browseToCustomFolder = KbaLoadRegBOOLW(k, L"BrowseToCustomFolder", values_.browseToCustomFolder, 0);
    values_.onTimer = KbaLoadRegBOOLW(k, L"OnTimer", values_.onTimer, 0);
    values_.timerInterval = KbaLoadRegFloatW(k, L"TimerInterval", values_.timerInterval, 0, 0, 0);
    values_.format.Load(k);
    values_.specificFlags = LoadInt(k, L"SpecificFlags", values_.specificFlags);
    values_.extendedInfo = LoadInt(k, L"ExtendedInfo", values_.extendedInfo);
    values_.folder = LoadString(k, L"UserFolder", values_.folder);
    values_.prefix = LoadString(k, L"Prefix", values_.prefix);
  }
  // Keeps the loaded folder before the browser's folder may replace it in the next line;
  // PutFolderOnTop needs it when the user switches back to the own folder.
  ownFolder_ = values_.folder;
  if (values_.useFolder == 1) values_.folder = browserFolder_;
}

// Writes values_ as it stands without looking at the controls, so ReadControls has to run first,
// as in OnOK. The value names must match those in LoadSettings.
void CScreenCaptureDlg::SaveSettings(CString key, BOOL /*isLastUsed*/) {
  const wchar_t* const k = key.GetString();
  KbaSaveRegIntW(k, L"CaptureMode", values_.captureMode, 0);
  KbaSaveRegIntW(k, L"OpenEditor", values_.openEditor, 0);
  KbaSaveRegIntW(k, L"NameAsk", values_.nameAsk, 0);
  KbaSaveRegBOOLW(k, L"IncludeCursor", values_.includeCursor, 0);
  KbaSaveRegIntW(k, L"Start", values_.start, 0);
  KbaSaveRegIntW(k, L"Step", values_.step, 0);
  KbaSaveRegIntW(k, L"Digits", values_.digits, 0);
  KbaSaveRegBOOLW(k, L"UseBackground", values_.useBackground, 0);
  KbaSaveRegBOOLW(k, L"IncludeWindowShadow", values_.includeWindowShadow, 0);
  KbaSaveRegIntW(k, L"ColorBackground", static_cast<int>(values_.colorBackground), 0);
  KbaSaveRegIntW(k, L"UseFolder", values_.useFolder, 0);
  KbaSaveRegBOOLW(k, L"BrowseToCustomFolder", values_.browseToCustomFolder, 0);
  KbaSaveRegBOOLW(k, L"OnTimer", values_.onTimer, 0);
  KbaSaveRegFloatW(k, L"TimerInterval", values_.timerInterval, 0);
  values_.format.Save(k);
  KbaSaveRegIntW(k, L"SpecificFlags", values_.specificFlags, 0);
  KbaSaveRegIntW(k, L"ExtendedInfo", values_.extendedInfo, 0);
  KbaSaveRegStringW(k, L"UserFolder", values_.folder.c_str(), 0);
  KbaSaveRegStringW(k, L"Prefix", values_.prefix.c_str(), 0);
  // The histories can be saved only while the combo boxes are attached to their windows.
  if (folders_.m_hWnd) folders_.SaveHistory();
  if (prefixes_.m_hWnd) prefixes_.SaveHistory();
}

void CScreenCaptureDlg::ApplySettingsToControls() {
  // What the controls report while they take the values is no change of the user's.
  const bool wasReady = ready_;
  ready_ = false;
  if (!values_.folder.empty()) folders_.AddToHistory(values_.folder.c_str(), TRUE);
  if (values_.useFolder == 1) folders_.AddToHistory(browserFolder_.c_str(), TRUE);
  if (!values_.prefix.empty()) prefixes_.AddToHistory(values_.prefix.c_str(), TRUE);
  ShowFormatName();
  ShowValues();
  UpdateControlStates();
  // Puts back the earlier state instead of true, so that the call from OnInitDialog does not
  // switch change handling on too early.
  ready_ = wasReady;
}

void CScreenCaptureDlg::ShowValues() {
  // CheckDlgButton does not clear the other buttons of a group, so each radio button is set or
  // cleared explicitly.
  for (int mode = 0; mode < 4; ++mode) Check(m_hWnd, kModeIds[mode], values_.captureMode == mode);
  // The numbers run against the name: openEditor is 0 for the editor and 1 for files. Likewise
  // nameAsk is 0 for asking and 1 for the counter, and useFolder is 0 for the own folder and 1 for
  // the browser's.
  Check(m_hWnd, kEditorId, values_.openEditor == 0);
  Check(m_hWnd, kFilesId, values_.openEditor == 1);
  Check(m_hWnd, kAskNameId, values_.nameAsk == 0);
  Check(m_hWnd, kCounterNameId, values_.nameAsk == 1);
  Check(m_hWnd, kOwnFolderId, values_.useFolder == 0);
  Check(m_hWnd, kBrowserFolderId, values_.useFolder == 1);
  Check(m_hWnd, kCursorId, values_.includeCursor);
  Check(m_hWnd, kBackgroundId, values_.useBackground);
  Check(m_hWnd, kShadowId, values_.includeWindowShadow);
  Check(m_hWnd, kBrowseToFolderId, values_.browseToCustomFolder);
  Check(m_hWnd, kTimerId, values_.onTimer);
  startEdit_.SetValue(static_cast<float>(values_.start));
  stepEdit_.SetValue(static_cast<float>(values_.step));
  digitsEdit_.SetValue(static_cast<float>(values_.digits));
  intervalEdit_.SetValue(values_.timerInterval);
  colour_.SetColor(values_.colorBackground);
  folders_.SetWindowText(values_.folder.c_str());
  prefixes_.SetWindowText(values_.prefix.c_str());
  // What was just shown becomes the baseline that OnSettingChanged compares with.
  stored_ = values_;
}

// Overwrites values_ from the controls, so a value set only in values_ is lost here if a control
// holds another. The format, the specific flags and the extended info have no control to read and
// stay as they are. If no mode button is checked, the old mode stays.
void CScreenCaptureDlg::ReadControls() {
  for (int mode = 0; mode < 4; ++mode)
    if (Checked(m_hWnd, kModeIds[mode])) values_.captureMode = mode;
  values_.openEditor = Checked(m_hWnd, kFilesId);
  values_.nameAsk = Checked(m_hWnd, kCounterNameId);
  values_.useFolder = Checked(m_hWnd, kBrowserFolderId);
  values_.includeCursor = Checked(m_hWnd, kCursorId);
  values_.useBackground = Checked(m_hWnd, kBackgroundId);
  values_.includeWindowShadow = Checked(m_hWnd, kShadowId);
  values_.browseToCustomFolder = Checked(m_hWnd, kBrowseToFolderId);
  values_.onTimer = Checked(m_hWnd, kTimerId);
  // The spin edits return float and the cast cuts off decimals, so half is added to round: 2.9999
  // becomes 3.4999 and then 3, not 2. This works because the ranges have no negative numbers.
  values_.start = static_cast<int>(startEdit_.GetValue() + 0.5f);
  values_.step = static_cast<int>(stepEdit_.GetValue() + 0.5f);
  values_.digits = static_cast<int>(digitsEdit_.GetValue() + 0.5f);
  values_.timerInterval = intervalEdit_.GetValue();
  values_.colorBackground = colour_.GetColor();
  values_.folder = ComboText(folders_);
  values_.prefix = ComboText(prefixes_);
}

void CScreenCaptureDlg::Enable(int id, bool enabled) { ::EnableWindow(::GetDlgItem(m_hWnd, id), enabled); }

// Works from values_, not from the controls, so values_ must be current. The counter controls need
// both choices: with files chosen but names asked for, the file controls are enabled and the
// counter controls are greyed.
void CScreenCaptureDlg::UpdateControlStates() {
  const bool files = values_.openEditor == 1;
  for (const int id : kFileControls) Enable(id, files);
  for (const int id : kCounterControls) Enable(id, files && values_.nameAsk == 1);
  Enable(kShadowId, composition_);
  Enable(kIntervalId, values_.onTimer != 0);
}

void CScreenCaptureDlg::OnSettingChanged() {
  if (!ready_) return;
  ReadControls();
  // Notifications also arrive when nothing differs, so the delete button is updated only on a real
  // change. stored_ then moves along, which makes the next comparison one with the previous state,
  // not with the saved preset.
  if (!(values_ == stored_)) UpdateDeleteButton();
  stored_ = values_;
}

// Needs values_.useFolder to be set already. An empty folder is not added, and the combo box keeps
// its text; either way values_.folder is taken from what the box shows.
void CScreenCaptureDlg::PutFolderOnTop() {
  const std::wstring& folder = values_.useFolder == 1 ? browserFolder_ : ownFolder_;
  if (!folder.empty()) folders_.AddToHistory(folder.c_str(), TRUE);
  values_.folder = ComboText(folders_);
}

void CScreenCaptureDlg::OnBrowse() {
  wchar_t folder[MAX_PATH] = {};
  SafeWcsNCpy(folder, ComboText(folders_).c_str(), MAX_PATH);
  // Cancelling or an empty result leaves the folder as it was.
  if (!BrowseForFolder(m_hWnd, kBrowseTitle, folder) || !*folder) return;
  // The combo box must get the folder before OnSettingChanged, because ReadControls there replaces
  // values_.folder with the box's text.
  folders_.AddToHistory(folder, TRUE);
  values_.folder = folder;
  OnSettingChanged();
}

void CScreenCaptureDlg::ShowFormatName() {
  ::SetDlgItemTextW(m_hWnd, kFormatNameId, values_.format.Name().c_str());
}

void CScreenCaptureDlg::OnFormat() {
  // The chosen format lives only in values_.format; the dialog shows just its name, so the text is
  // refreshed by hand.
  if (!values_.format.Choose(this)) return;
  ShowFormatName();
  const PageOutputFormat chosen = values_.format;
  ReadControls();
  values_.format = chosen;
  if (!(values_ == stored_)) UpdateDeleteButton();
  stored_ = values_;
}

BOOL CScreenCaptureDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam), code = HIWORD(wParam);
  if (id == kPresetsId && code == CBN_SELCHANGE) {
    ApplySelected();
    return TRUE;
  }
  if ((id == kFolderId || id == kPrefixId) && (code == CBN_SELCHANGE || code == CBN_EDITCHANGE || code == CBN_EDITUPDATE)) {
    if (code == CBN_SELCHANGE) {
      CComboBox& combo = id == kFolderId ? static_cast<CComboBox&>(folders_) : prefixes_;
      CString text;
      if (combo.GetCurSel() >= 0) combo.GetLBText(combo.GetCurSel(), text);
      // At CBN_SELCHANGE the edit part still holds the old text, so the selected entry is written
      // into it first; otherwise ReadControls would pick up the previous folder or prefix.
      combo.SetWindowText(text);
    }
    OnSettingChanged();
    return TRUE;
  }
  if ((id == kStartId || id == kStepId || id == kDigitsId || id == kIntervalId) && code == EN_CHANGE) {
    OnSettingChanged();
    return TRUE;
  }
  if (code != BN_CLICKED) return CDialog::OnCommand(wParam, lParam);
  switch (id) {
    case kOwnFolderId:
    case kBrowserFolderId:
      // Set by hand because PutFolderOnTop picks the folder by it before OnSettingChanged reads
      // the buttons. stored_ still has the old choice, so the change is noticed.
      values_.useFolder = id == kBrowserFolderId ? 1 : 0;
      PutFolderOnTop();
      OnSettingChanged();
      return TRUE;
    case kBrowseId:
      OnBrowse();
      return TRUE;
    case kFormatId:
      OnFormat();
      return TRUE;
    case kSavePresetId:
      SaveAs();
      return TRUE;
    case kDeletePresetId:
      DeleteSelected();
      return TRUE;
    case kDefaultsId:
      SelectDefault();
      return TRUE;
    default:
      break;
  }
  // CDialog turns these two into OnOK and OnCancel; handled as ordinary buttons below, they would
  // not close the dialog.
  if (id == IDOK || id == IDCANCEL) return CDialog::OnCommand(wParam, lParam);
  OnSettingChanged();
  // OnSettingChanged reads nothing while ready_ is false, so the controls are read here in any
  // case before the states are derived. Ticking the timer box, for example, sets onTimer to 1 and
  // enables the interval.
  ReadControls();
  UpdateControlStates();
  return TRUE;
}

LRESULT CScreenCaptureDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // A colour choice arrives as a message of its own, not as WM_COMMAND, so OnCommand does not see
  // it.
  if (message == WM_KLU_COLORCHOSEN) {
    OnSettingChanged();
    return 0;
  }
  return CDialog::WindowProc(message, wParam, lParam);
}

void CScreenCaptureDlg::OnCancel() {
  // The data attached to the list items is released while the combo box still exists, before the
  // base class ends the dialog; OnOK keeps the same order.
  FreeItemData();
  CDialog::OnCancel();
}

void CScreenCaptureDlg::OnOK() {
  values_.folder = ComboText(folders_);
  // The folder matters only when captures go to files. If the check fails, the dialog stays open
  // and nothing has been saved or passed on.
  if (Checked(m_hWnd, kFilesId) && !CheckFileWritable(values_.folder.c_str(), m_hWnd)) return;
  ReadControls();
  SaveLastUsed();
  controller_.SetCaptureMode(values_.captureMode);
  // Without composition the controller is told to leave the shadow out, while the saved setting
  // keeps the user's tick: a ticked box is stored as 1 but passed as 0.
  controller_.SetWindowOptions(values_.useBackground, values_.colorBackground,
                               composition_ && values_.includeWindowShadow);
  FreeItemData();
  CDialog::OnOK();
}
