// SPDX-License-Identifier: GPL-3.0-or-later
#include "helpers/kdisc/kdisc_dialog.h"

#include <new>
#include <vector>

#include "helpers/kdisc/burn_engine.h"
#include "helpers/kdisc/burn_texts.h"
#include "helpers/kdisc/burner.h"
#include "helpers/kdisc/disc_drive.h"
#include "helpers/kdisc/medium_types.h"
#include "helpers/kdisc/volume_config.h"
#include "klu/utils/ini_registry.h"
#include "klu/utils/markup.h"
#include "platform/shell/special_folders.h"
#include "platform/ui/afx/afxfiledlg.h"
#include "platform/ui/button.h"
#include "platform/ui/combobox.h"
#include "platform/ui/cursor.h"
#include "platform/ui/listbox.h"
#include "platform/ui/messages.h"
#include "platform/ui/progress.h"
#include "platform/win/clock.h"
#include "platform/win/format.h"
#include "platform/win/registry.h"
#include "platform/win/text.h"

namespace {

// Connects one dialog to a burn engine that works on another thread. The constructor makes the
// settings and the engine, and OnInitDialog starts it once there is a window to report to. Reports
// arrive through EngineCallback as window messages, and OnEngineNotify turns them into texts,
// lists, bars and m_nState, from which UpdateControls derives what is enabled. The user's choices
// go back as posted commands. Closing takes several steps: the engine is cancelled, and the dialog
// ends only once Stop reports that it has ended.
constexpr size_t kImageFolderCharacters = 520;
constexpr DWORD_PTR kMaximumSpeed = kre::kFastest;

std::wstring Text(int id) { return kp::Utf8ToWide(BurnText(id)); }

// A numbered text with one text put into its "%s".
std::wstring Text(int id, const std::wstring& argument) {
  std::wstring text = Text(id);
  const size_t place = text.find(L"%s");
  // Only the first "%s" is replaced; a text without one is returned as it is and the argument is
  // dropped.
  return place == std::wstring::npos ? text : text.replace(place, 2, argument);
}

std::wstring YesNo(bool value) { return Text(value ? kTextYes : kTextNo); }

int PerMille(uint64_t total, uint64_t done) {
  // A total of 0 gives an empty bar instead of a division by zero. The division rounds down: 1234
  // of 10000 gives 1234 * 1000 / 10000 = 123.
  return total == 0 ? 0 : static_cast<int>(done * CKdiscDlg::kBarRange / total);
}

}  // namespace

// A negative descriptor becomes an empty document, so it takes the same path through LoadProject
// as any other project. The engine is made last and only after the settings have loaded; after a
// failure before that m_pEngine stays null, which the other methods check for.
CKdiscDlg::CKdiscDlg(int projectFile) : CDialog(kTemplate) {
  CMarkup project;
  project.SetDoc(projectFile < 0 ? std::wstring() : ProjectTextFromBytes(ReadWholeFile(projectFile)));
  m_pSettings = new (std::nothrow) CKREVolumeConfig;
  if (!m_pSettings) {
    m_error.result = E_OUTOFMEMORY;
  } else if (!m_pSettings->LoadProject(project)) {
    m_error.result = E_INVALIDARG;
  } else if (!(m_pEngine = new (std::nothrow) CKRE(EngineCallback, this))) {
    m_error.result = E_OUTOFMEMORY;
  }
}

CKdiscDlg::~CKdiscDlg() {
  // The worker calls back into this object: it must have ended before the object goes. A
  // cancelled burn ends at its next check; reports it sends meanwhile are answered here.
  if (m_pEngine) {
    m_pEngine->Cancel();
    while (!m_pEngine->Stop()) {
      MSG message{};
      // PeekMessageW delivers messages sent by other threads even though PM_NOREMOVE leaves the
      // queue alone. Without the call, a worker waiting in SendMessageW for this thread could not
      // go on to its end, and this loop would not finish.
      PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);
    }
  }
  ReleaseEngine();
}

void CKdiscDlg::ReleaseEngine() {
  // Runs after a failed start and again in the destructor, so each pointer is tested here and
  // cleared below; a second call then does nothing.
  if (m_pEngine) m_pEngine->Release();
  if (m_pSettings) m_pSettings->Release();
  m_pEngine = nullptr;
  m_pSettings = nullptr;
}

int CKdiscDlg::EngineCallback(int code, const void* data, void* user) {
  auto* dialog = static_cast<CKdiscDlg*>(user);
  // SendMessageW, unlike a posted message, holds the calling thread until the dialog has answered.
  // That keeps data valid while the handlers read it, and lets the answer to a question travel
  // back as the return value.
  return static_cast<int>(
      SendMessageW(dialog->m_hWnd, kEngineMessage, static_cast<WPARAM>(code), reinterpret_cast<LPARAM>(data)));
}

BOOL CKdiscDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_hIcon = LoadIconW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kIcon));
  SendMessageW(m_hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon));
  SendMessageW(m_hWnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hIcon));
  SendMessageW(Item(kBufferBar), PBM_SETRANGE32, 0, kBarRange);
  SendMessageW(Item(kProgressBar), PBM_SETRANGE32, 0, kBarRange);
  // Started only now because the reports are sent to m_hWnd, which does not exist in the
  // constructor.
  if (!m_error.Failed()) m_pEngine->Start(m_error, m_pSettings->projectKind == kVideoProject, m_pSettings->saveAsImage);
  // Report is handed the engine, so the release has to come after it. From here on null pointers
  // mark the failed start, and the block below is skipped.
  if (m_error.Report(m_pEngine)) ReleaseEngine();
  if (m_pSettings) {
    SetDlgItemText(kLabelEdit, m_pSettings->volumeLabel.c_str());
    m_bImageMode = m_pSettings->saveAsImage;
    m_bDvdVideo = m_pSettings->projectKind == kVideoProject;
    SetDlgItemText(kBurnButton, Text(m_bImageMode ? kTextSaveImageButton : kTextBurnButton).c_str());
    CheckDlgButton(kOptionCheck, BST_CHECKED);  // a disc that was written well comes out
  }
  if (!m_error.Failed()) {
    m_strStatus = Text(m_bImageMode ? (m_bDvdVideo ? kTextVideoImage : kTextDataImage)
                                    : (m_bDvdVideo ? kTextVideoDisc : kTextDataDisc));
    m_strDrive = Text(kTextSearchingDrives);
    m_strMedium.clear();
    SendMessageW(Item(kDriveList), CB_RESETCONTENT, 0, 0);
    // A placeholder entry that OnDrives replaces with the first list of drives.
    SendMessageW(Item(kDriveList), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(m_strDrive.c_str()));
    SendMessageW(Item(kDriveList), CB_SETCURSEL, 0, 0);
  }
  UpdateControls();
  UpdateInfoText();
  return TRUE;
}

void CKdiscDlg::UpdateControls() {
  const int s = m_nState;
  // Image mode switches off the drive, speed, option and buffer rows in each state, since no disc
  // is involved. The close button covers states 1 to kCancelling (10), so it is disabled before
  // the engine's first state and again in kClosing (11).
  const bool disc = !m_bImageMode, busy = s >= kStateBurning && s <= kStateErasing + 1;
  const struct {
    int control;
    bool enabled;
  } table[] = {
      {kDriveList, disc && (s == kStateOpeningDrive || s == kStateDriveOpen || s == kStateReady)},
      {kSpeedCaption, disc && s == kStateReady},
      {kSpeedList, disc && s == kStateReady},
      {kOptionCheck, disc && (s == kStateDriveOpen || s == kStateReady)},
      {kLabelCaption, s == kStateReady},
      {kLabelEdit, s == kStateReady},
      {kBurnButton, s == kStateReady},
      {kBufferCaption, disc && busy},
      {kBufferBar, disc && busy},
      {kProgressCaption, busy},
      {kProgressBar, busy},
      {kCloseButton, s >= 1 && s <= kCancelling},
  };
  // Read before the loop so that the test below can tell a focus lost through disabling from none
  // at all; if this thread had no focus before, none is taken.
  const HWND focused = ::GetFocus();
  for (const auto& row : table) ::EnableWindow(Item(row.control), row.enabled);
  // A control that was just disabled takes no keys: the focus moves on to the close button, so
  // that Escape and the mnemonics keep working during and after a burn.
  const HWND focus = ::GetFocus();
  if (focused && (!focus || !::IsWindowEnabled(focus))) {
    ::SetFocus(::IsWindowEnabled(Item(kCloseButton)) ? Item(kCloseButton) : m_hWnd);
  }
}

void CKdiscDlg::UpdateInfoText() {
  std::wstring text = m_strStatus;
  if (!m_strDrive.empty()) text += L"\n\n" + m_strDrive;
  if (!m_strMedium.empty()) text += L"\n\n" + m_strMedium;
  std::wstring shown;
  // The parts are joined with plain "\n" and converted in this one place; a part that already held
  // "\r\n" would come out with a doubled "\r".
  for (const wchar_t c : text) shown += c == L'\n' ? std::wstring(L"\r\n") : std::wstring(1, c);
  SetDlgItemText(kInfoText, shown.c_str());
}

LRESULT CKdiscDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The result must be passed on unchanged, because for a question it is the user's answer.
  if (message == kEngineMessage) return OnEngineNotify(static_cast<int>(wParam), reinterpret_cast<const void*>(lParam));
  if (message == WM_TIMER) {
    OnTimer(wParam);
    return 0;
  }
  if (message == WM_COMMAND) {
    const int id = LOWORD(wParam), code = HIWORD(wParam);
    if (id == kDriveList && code == CBN_SELCHANGE) OnDriveChanged();
    if (id == kSpeedList && code == CBN_SELCHANGE) OnSpeedChanged();
    if (id == kBurnButton && code == BN_CLICKED) OnBurn();
    if (id == kCloseButton && code == BN_CLICKED) OnCancel();
    // Other notifications of these four controls end here as well; the label field and the
    // remaining controls go on to the base class.
    if (id == kDriveList || id == kSpeedList || id == kBurnButton || id == kCloseButton) return 0;
  }
  return CDialog::WindowProc(message, wParam, lParam);
}

LRESULT CKdiscDlg::OnEngineNotify(int code, const void* data) {
  // Cases that break go on to refresh the controls and the info text at the end; those that return
  // have either done their own update or changed nothing shown there.
  switch (code) {
    case kNotifyDrives: OnDrives(data); break;
    case kNotifyMedium: OnMedium(data); break;
    case kNotifyCommandDone: {
      const auto* result = static_cast<const SKRECommandResult*>(data);
      // Of the finished commands only two kinds alter the window: OnCommandDone resets the bars
      // for 4 and shows the drive for 2.
      if (result->kind != 2 && result->kind != 4) return 0;
      OnCommandDone(data);
      break;
    }
    case kNotifyQuestion: {
      const auto* question = static_cast<const SKREQuestion*>(data);
      CString caption;
      GetWindowText(caption);
      return MessageBoxW(m_hWnd, kp::Utf8ToWide(question->text).c_str(), caption.GetString(), question->style);
    }
    case kNotifyState:
      // Once the dialog is closing, late state reports must not replace kClosing, or
      // UpdateControls would enable controls again. kCancelling has no such protection and gives
      // way to the next report.
      if (m_nState != kClosing) {
        m_nState = *static_cast<const int*>(data);
        UpdateControls();
      }
      return 0;
    case kNotifyLogLine: OnLogLine(static_cast<const SKRELogLine*>(data)->text); return 0;
    case kNotifyProgress:
    case kNotifyBuffer: {
      const auto* progress = static_cast<const SKREProgress*>(data);
      SetBar(code == kNotifyProgress ? kProgressBar : kBufferBar, progress->total, progress->done);
      return 0;
    }
    // The engine is still inside its callback at this moment, so the dialog is not ended here;
    // OnTimer does that once Stop succeeds.
    case kNotifyThreadEnded: SetTimer(kCloseTimer, kCloseTimerPeriod, nullptr); return 0;
    default: return 0;
  }
  UpdateControls();
  UpdateInfoText();
  return 0;
}

void CKdiscDlg::OnDrives(const void* data) {
  const auto& drives = *static_cast<const std::vector<SKREDriveInfo>*>(data);
  const HWND list = Item(kDriveList);
  const int selected = static_cast<int>(SendMessageW(list, CB_GETCURSEL, 0, 0));
  // The choice is kept by drive identifier, because positions can change between two lists. If
  // identifier 5 was selected and the new list holds 3 and then 5, the second entry is selected;
  // if 5 is gone, the first one is.
  const DWORD_PTR remembered = selected < 0 ? 0 : static_cast<DWORD_PTR>(SendMessageW(list, CB_GETITEMDATA, selected, 0));
  SendMessageW(list, CB_RESETCONTENT, 0, 0);
  int select = 0;
  for (const SKREDriveInfo& drive : drives) {
    const auto index = static_cast<int>(
        SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kp::Utf8ToWide(drive.name).c_str())));
    SendMessageW(list, CB_SETITEMDATA, index, static_cast<LPARAM>(drive.identifier));
    if (drive.identifier == remembered) select = index;
  }
  if (drives.empty()) {
    m_strDrive = Text(kTextNoDrive);
    // This entry is only a text: no identifier is stored with it, and no drive is opened for it.
    SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(m_strDrive.c_str()));
  }
  SendMessageW(list, CB_SETCURSEL, select, 0);
  // CB_SETCURSEL sends no CBN_SELCHANGE, so the command to open the selected drive has to be
  // posted explicitly.
  if (!drives.empty()) OnDriveChanged();
}

void CKdiscDlg::OnMedium(const void* data) {
  const auto& medium = *static_cast<const SKREMediaInfo*>(data);
  const HWND list = Item(kSpeedList);
  const int selected = static_cast<int>(SendMessageW(list, CB_GETCURSEL, 0, 0));
  const DWORD_PTR remembered = selected < 0 ? 0 : static_cast<DWORD_PTR>(SendMessageW(list, CB_GETITEMDATA, selected, 0));
  // Emptied before the test for a medium, so without one no speed can be chosen. The next medium
  // then finds nothing to remember and starts at the maximum.
  SendMessageW(list, CB_RESETCONTENT, 0, 0);
  if (medium.type == 0 || medium.type == kNoMedium) {
    m_strMedium = Text(kTextNoMedium);
    return;
  }
  const char* name = MediumTypeInfo(medium.type).name;
  m_strMedium = Text(kTextMediumInfo, name ? kp::Utf8ToWide(name) : Text(kTextUnknownMedium)) + L"\n" +
                Text(kTextBlank, YesNo(medium.blank)) + L", " + Text(kTextWritable, YesNo(medium.writable)) + L", " +
                Text(kTextErasable, YesNo(medium.erasable)) + L"\n" + Text(kTextUsable, YesNo(medium.usable));
  SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"Maximum"));
  SendMessageW(list, CB_SETITEMDATA, 0, kMaximumSpeed);
  // Entry 0 is the maximum, which also serves when the speed chosen before is not offered by this
  // medium.
  int select = 0;
  for (const auto& [mediumClass, speed] : medium.speeds) {
    const auto index = static_cast<int>(SendMessageW(
        list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(FormatSpeed(mediumClass, speed, false).c_str())));
    SendMessageW(list, CB_SETITEMDATA, index, speed);
    if (speed == remembered) select = index;
  }
  m_strMedium += L"\n" + Text(kTextSpeeds, SpeedList(medium));
  SendMessageW(list, CB_SETCURSEL, select, 0);
  // Selecting by message raises no notification, so the engine is told the speed here.
  OnSpeedChanged();
}

void CKdiscDlg::OnCommandDone(const void* data) {
  const auto& result = *static_cast<const SKRECommandResult*>(data);
  if (result.kind == 4) {
    SendMessageW(Item(kBufferBar), PBM_SETPOS, 0, 0);
    SendMessageW(Item(kProgressBar), PBM_SETPOS, 0, 0);
    // Takes back the cancel caption that OnBurn gave the button.
    SetDlgItemText(kCloseButton, Text(kTextCloseButton).c_str());
    return;
  }
  // Without a drive record the open has failed, and the formats below could not be read.
  if (!result.drive) {
    m_strDrive = Text(kTextDriveNotOpened);
    return;
  }
  m_strDrive = Text(kTextDrive, kp::Utf8ToWide(result.drive->name)) + L"\n" +
               Text(kTextReadFormats, kp::Utf8ToWide(result.drive->readFormats)) + L"\n" +
               Text(kTextWriteFormats, kp::Utf8ToWide(result.drive->writeFormats));
}

void CKdiscDlg::OnLogLine(const char* text) {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  const std::wstring line = kp::FormatW(L"%02d:%02d:%02d   %s", now.wHour, now.wMinute, now.wSecond,
                                        kp::Utf8ToWide(text).c_str());
  const HWND log = Item(kLog);
  const auto index = SendMessageW(log, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
  // Selecting the new line scrolls the list so that the latest message stays visible.
  SendMessageW(log, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void CKdiscDlg::SetBar(int control, uint64_t total, uint64_t done) {
  const int position = PerMille(total, done);
  const HWND bar = Item(control);
  // Reports that do not move the bar by a whole thousandth are dropped, which avoids needless
  // repainting.
  if (SendMessageW(bar, PBM_GETPOS, 0, 0) != position) SendMessageW(bar, PBM_SETPOS, static_cast<WPARAM>(position), 0);
}

void CKdiscDlg::OnDriveChanged() {
  const HWND list = Item(kDriveList);
  const int selected = static_cast<int>(SendMessageW(list, CB_GETCURSEL, 0, 0));
  // The engine is null after a failed start, and CB_GETCURSEL gives -1 when nothing is selected.
  if (!m_pEngine || selected < 0) return;
  m_pEngine->PostCommand(kCommandOpenDrive, static_cast<uintptr_t>(SendMessageW(list, CB_GETITEMDATA, selected, 0)), 0);
}

void CKdiscDlg::OnSpeedChanged() {
  const HWND list = Item(kSpeedList);
  const int selected = static_cast<int>(SendMessageW(list, CB_GETCURSEL, 0, 0));
  if (!m_pEngine || selected < 0) return;
  m_pEngine->PostCommand(kCommandWriteSpeed, static_cast<uintptr_t>(SendMessageW(list, CB_GETITEMDATA, selected, 0)), 0);
}

void CKdiscDlg::OnBurn() {
  if (!m_pEngine || !m_pSettings) return;
  CString label;
  GetDlgItemText(kLabelEdit, label);
  // The command carries the address of the settings, not their contents, so the label, the option
  // and the image path all have to be in place before it is posted.
  m_pSettings->volumeLabel = label.GetString();
  m_pSettings->optionCheckBox = IsDlgButtonChecked(kOptionCheck) == BST_CHECKED;
  if (m_bImageMode && !AskImagePath()) return;
  m_pEngine->PostCommand(kCommandBurn, reinterpret_cast<uintptr_t>(m_pSettings), 0);
  SetDlgItemText(kCloseButton, Text(kTextCancelButton).c_str());
}

// The save dialog for the image file, starting in the folder of the last image; false when the
// user cancels.
bool CKdiscDlg::AskImagePath() {
  HKEY key = nullptr;
  std::optional<std::wstring> stored;
  // Creates the key if it is missing. When the key or the value cannot be read, stored stays empty
  // and the documents folder is used instead.
  if (RegCreateKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, KEY_READ, nullptr, &key, nullptr) == 0) {
    stored = RegQueryText(key, kImageFolderValue, kImageFolderCharacters);
    RegCloseKey(key);
  }
  std::wstring folder;
  if (stored) {
    folder = *stored;
  } else {
    wchar_t documents[MAX_PATH] = {};
    if (SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, 0, documents))) folder = documents;
  }
  if (!folder.empty() && folder.back() != L'/') folder += L'/';
  const std::wstring name = m_pSettings->volumeLabel + L".iso";
  CFileDialog dialog(FALSE, nullptr, name.c_str(), OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_EXPLORER |
                     OFN_ENABLESIZING, Text(kTextImageFilter).c_str(), this);
  // Only a pointer is stored, so folder must live and stay unchanged until DoModal returns. A null
  // pointer leaves the starting folder to the dialog.
  dialog.m_ofn.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
  if (dialog.DoModal() != IDOK) return false;
  m_pSettings->imagePath = dialog.GetPathName().GetString();
  const size_t slash = m_pSettings->imagePath.rfind(L'/');
  // The slash is kept: "/data/x.iso" is remembered as "/data/", to which the next call adds no
  // second one.
  const std::wstring chosenFolder = slash == std::wstring::npos ? L"" : m_pSettings->imagePath.substr(0, slash + 1);
  RegWriteString(HKEY_CURRENT_USER, kSettingsKey, kImageFolderValue, chosenFolder.c_str());
  return true;
}

// Returns false only when the user declines to stop a burn or an erase. In other states nothing is
// asked, and the engine is cancelled at once.
bool CKdiscDlg::StopBurning(bool ask) {
  if (ask) {
    CString caption;
    GetWindowText(caption);
    if (m_nState == kStateBurning || m_nState == kStateErasing) {
      const int question = m_nState == kStateBurning ? kTextStopBurn : kTextStopErase;
      if (MessageBoxW(m_hWnd, Text(question).c_str(), caption.GetString(), MB_YESNO | MB_ICONQUESTION) != IDYES) {
        return false;
      }
    } else if (m_nState == kClosing) {
      // The message box runs its own message loop, in which the timer would go on firing and could
      // end the dialog beneath the box.
      KillTimer(kCloseTimer);
      MessageBoxW(m_hWnd, Text(kTextStillClosing).c_str(), caption.GetString(), MB_OK | MB_ICONEXCLAMATION);
      SetTimer(kCloseTimer, kCloseTimerPeriod, nullptr);
    }
  }
  if (m_pEngine) {
    m_pEngine->Cancel();
    m_nState = kCancelling;
  }
  return true;
}

// Left empty so that Enter does not close the window, as CDialog::OnOK would.
void CKdiscDlg::OnOK() {}

void CKdiscDlg::OnCancel() {
  // While the engine is busy, the button or Escape only asks to stop and the window stays open;
  // closing takes another press once the work has ended.
  if (m_nState >= kStateBurning && m_nState <= kStateErasing + 1) {
    StopBurning(true);
    SetDlgItemText(kCloseButton, Text(kTextCloseButton).c_str());
    return;
  }
  if (!StopBurning(true)) return;
  m_nState = kClosing;
  UpdateControls();
  // If the engine is still running, the window remains in kClosing; the notice that its thread has
  // ended later starts the timer that finishes the job.
  if (!m_pEngine || m_pEngine->Stop()) EndDialog(IDCANCEL);
}

void CKdiscDlg::OnTimer(UINT_PTR id) {
  if (id != kCloseTimer) return;
  if (m_pEngine) m_pEngine->Cancel();
  m_nState = kClosing;
  UpdateControls();
  // Not ended yet: the timer keeps running and tries again after kCloseTimerPeriod, 250 ms.
  if (m_pEngine && !m_pEngine->Stop()) return;
  KillTimer(kCloseTimer);
  EndDialog(IDCANCEL);
}
