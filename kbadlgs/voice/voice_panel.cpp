// SPDX-License-Identifier: GPL-3.0-or-later
#include "kbadlgs/voice/voice_panel.h"

#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "kba/change_journal.h"
#include "kba/kim_streams.h"
#include "kbadlgs/res/voice_ids.h"
#include "kbadlgs/voice/new_sound_dialog.h"
#include "kbadlgs/voice/voice_files.h"
#include "klu/utils/message_pump.h"
#include "platform/ui/afx/afxapp.h"
#include "platform/ui/queue.h"
#include "platform/ui/user.h"
#include "platform/win/file_ops.h"
#include "platform/win/process.h"
#include "platform/win/sync.h"
#include "platform/win/text.h"

namespace {

constexpr UINT_PTR kMarkerTimer = 1;
// OnPlay divides the duration by a literal 100 to count ticks, so the two have to change together.
constexpr UINT kMarkerTick = 100;  // milliseconds
constexpr COLORREF kBitmapMask = RGB(192, 192, 192);
constexpr int kAllButtons[] = {IDC_AUDIO_PLAY,   IDC_AUDIO_STOP,   IDC_AUDIO_STOP2, IDC_AUDIO_RECORD,
                               IDC_AUDIO_RECORD_OVER, IDC_AUDIO_DELETE, IDC_AUDIO_EDIT,  IDC_AUDIO_FORMAT};

// Deletes a file of the panel's; one that stays is told to the change journal.
void DeleteOwnFile(const wchar_t* name) {
  DeleteFileW(name);
  if (GetFileAttributesW(name) != INVALID_FILE_ATTRIBUTES) KluJournalNotifyChangeOrAddFileOrFolder(name, 0, nullptr);
}

// Waits for the thread to end, answering the messages it sends meanwhile: the sound thread's
// window is a child of the panel and tells it of its coming and going, so a panel that only
// waited would never see the thread end. The queue is looked at again every kLookMs too, for a
// message sent between a look and the wait.
void WaitForThreadEnd(HANDLE thread) {
  constexpr DWORD kLookMs = 50;
  for (;;) {
    MSG message;
    // Called for its side effect: it hands over sent messages that are waiting, while PM_NOREMOVE
    // leaves the posted ones in the queue.
    PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);
    const DWORD woke = MsgWaitForMultipleObjects(1, &thread, FALSE, kLookMs, QS_SENDMESSAGE);
    // A message or the timeout goes round again. A failed wait has to end the loop, as it would
    // fail at once each time.
    if (woke == WAIT_OBJECT_0 || woke == WAIT_FAILED) return;
  }
}

}  // namespace

// The buttons post requests to the sound thread's window and its answers come back through the
// WM_SOUND_ handlers: ready brings the window handle, recorded and played unlock the samples and
// free the buttons, progress moves the marker, and closed lets EndSoundThread go on.
BEGIN_MESSAGE_MAP(CAudioDlg, CDialog)
  ON_WM_DESTROY()
  ON_WM_TIMER()
  ON_BN_CLICKED(IDC_AUDIO_PLAY, OnPlay)
  ON_BN_CLICKED(IDC_AUDIO_STOP, OnStop)
  ON_BN_CLICKED(IDC_AUDIO_STOP2, OnStop)
  ON_BN_CLICKED(IDC_AUDIO_RECORD_OVER, OnRecordOver)
  ON_BN_CLICKED(IDC_AUDIO_RECORD, OnRecordNew)
  ON_BN_CLICKED(IDC_AUDIO_DELETE, OnDelete)
  ON_BN_CLICKED(IDC_AUDIO_FORMAT, OnFormat)
  ON_BN_CLICKED(IDC_AUDIO_EDIT, OnEditOutside)
  ON_MESSAGE(WM_SOUND_READY, OnSoundReady)
  ON_MESSAGE(WM_SOUND_RECORDED, OnSoundRecorded)
  ON_MESSAGE(WM_SOUND_PLAYED, OnSoundPlayed)
  ON_MESSAGE(WM_SOUND_PROGRESS, OnSoundProgress)
  ON_MESSAGE(WM_SOUND_CLOSED, OnSoundClosed)
  ON_MESSAGE(WM_WAVEVIEW_REDRAW, OnWaveViewRedraw)
END_MESSAGE_MAP()

CAudioDlg::CAudioDlg() : CDialog(IDD_AUDIO_PANEL) {}

CAudioDlg::~CAudioDlg() { EndSoundThread(); }

BOOL CAudioDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  wave_view_.SubclassDlgItem(IDC_AUDIO_WAVE, this);
  // Nothing can be pressed until SetSound, or the thread's ready message when there is a sound,
  // enables the buttons.
  for (int id : kAllButtons) ::EnableWindow(::GetDlgItem(m_hWnd, id), FALSE);
  if (sound_) sound_->SetModified(false);
  const std::pair<CKBitmapButton*, std::pair<int, UINT>> buttons[] = {
      {&play_, {IDC_AUDIO_PLAY, IDB_AUDIO_PLAY}},
      {&stop_, {IDC_AUDIO_STOP, IDB_AUDIO_STOP}},
      {&stop2_, {IDC_AUDIO_STOP2, IDB_AUDIO_STOP_RECORDING}},
      {&record_, {IDC_AUDIO_RECORD, IDB_AUDIO_RECORD}}};
  for (const auto& [button, ids] : buttons) {
    button->SubclassDlgItem(ids.first, this);
    button->SetBitmaps(ids.second, kBitmapMask, FALSE, FALSE);
  }
  StartSoundThread();
  return TRUE;
}

// The thread starts suspended so that its owner and m_bAutoDelete are set before it runs. setup_
// may be filled after the resume, because the ready message is handled on this thread and
// OnSoundReady is what passes setup_ on. Without a thread sound_window_ stays null, and play and
// record return early.
void CAudioDlg::StartSoundThread() {
  thread_ = static_cast<CKamSoundThread*>(
      AfxBeginThread(RUNTIME_CLASS(CKamSoundThread), THREAD_PRIORITY_HIGHEST, 0, CREATE_SUSPENDED));
  if (!thread_) return;
  thread_->m_hOwner = m_hWnd;
  // The panel keeps the object to wait on its thread and deletes it itself.
  thread_->m_bAutoDelete = FALSE;
  thread_->ResumeThread();
  setup_ = tagSoundSetup{m_hWnd, nullptr, nullptr, 22050, 16, 1, 1000};
}

// The order matters: the sound window is told to shut down, messages are pumped until
// OnSoundClosed clears sound_window_, the thread gets WM_QUIT, and the object is deleted after its
// thread has ended. A second call finds thread_ null and returns.
void CAudioDlg::EndSoundThread() {
  if (!thread_) return;
  if (sound_window_ && ::IsWindow(sound_window_)) {
    ::PostMessageW(sound_window_, WM_SOUND_SHUTDOWN, reinterpret_cast<WPARAM>(m_hWnd), 0);
    while (sound_window_) {
      PumpMessages();
      if (sound_window_) MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    }
  }
  thread_->PostThreadMessage(WM_QUIT, 0, 0);
  WaitForThreadEnd(thread_->m_hThread);
  // The thread no longer uses the samples, even when its last answer was not read.
  if (sound_ && sound_->IsBusy()) sound_->UnlockData();
  delete thread_;
  thread_ = nullptr;
  sound_window_ = nullptr;
}

// The thread is ended while the panel's window still exists, because the closing message that
// EndSoundThread waits for is sent to it.
void CAudioDlg::Close() {
  KillMarkerTimer();
  OnStop();
  EndSoundThread();
  CDialog::OnCancel();
}

void CAudioDlg::OnCancel() { Close(); }

void CAudioDlg::OnDestroy() {
  KillMarkerTimer();
  // A panel destroyed without Close still ends its thread while its window exists.
  if (sound_window_) ::PostMessageW(sound_window_, WM_SOUND_STOP, 0, 0);
  EndSoundThread();
  CDialog::OnDestroy();
}

void CAudioDlg::StopAndWait() {
  OnStop();
  // OnStop just posts the request. The busy flag falls when the thread's answer is dispatched by
  // PumpMessages and its handler calls UnlockData; sleeping alone would not end this loop.
  while (sound_ && sound_->IsBusy()) {
    PumpMessages();
    Sleep(50);
  }
}

// play also stands for having a sound: delete, format and edit follow it. A note that is not
// editable keeps play and the two stop buttons.
void CAudioDlg::EnableButtons(BOOL play, BOOL record, BOOL stop, BOOL stop2) {
  const BOOL editable = editable_ ? TRUE : FALSE;
  const auto enable = [this](int id, BOOL on) { ::EnableWindow(::GetDlgItem(m_hWnd, id), on ? TRUE : FALSE); };
  enable(IDC_AUDIO_PLAY, play);
  enable(IDC_AUDIO_RECORD_OVER, editable && record);
  enable(IDC_AUDIO_RECORD, editable && record);
  enable(IDC_AUDIO_STOP, stop);
  enable(IDC_AUDIO_STOP2, stop2);
  enable(IDC_AUDIO_DELETE, editable && play);
  enable(IDC_AUDIO_FORMAT, editable && play);
  enable(IDC_AUDIO_EDIT, editable && play && !m_editor.empty());
}

// Without a sound only the recording buttons stay, and only for an editable note.
void CAudioDlg::EnableForNoSound() { EnableButtons(FALSE, TRUE, FALSE, FALSE); }

void CAudioDlg::EnableWhileBusy() {
  for (int id : kAllButtons)
    ::EnableWindow(::GetDlgItem(m_hWnd, id), id == IDC_AUDIO_STOP || id == IDC_AUDIO_STOP2 ? TRUE : FALSE);
}

// Takes ownership of the sound; null means none. The old one is freed here, so a request on it has
// to be over first (StopAndWait). Before the window exists the sound is just kept, and
// OnSoundReady shows it later.
void CAudioDlg::SetSound(CWaveFileText* sound) {
  sound_.reset(sound);
  if (!m_hWnd) return;
  RedrawWaveform();
  if (sound_) {
    EnableButtons(TRUE, TRUE, TRUE, TRUE);
  } else {
    EnableForNoSound();
  }
  UpdatePositionText();
}

void CAudioDlg::RedrawWaveform() {
  if (!wave_view_.m_hWnd) return;
  const HDC dc = wave_view_.BeginPicture();
  if (!dc) return;
  const SIZE size = wave_view_.ClientSize();
  if (sound_) sound_->DrawWaveform(dc, size.cx, size.cy);
  wave_view_.EndPicture();
}

// GetDurationMs takes 0 as the whole sound, so a stopped panel shows the full length and progress
// reports show the place reached; 1500 ms reads "1.50 s".
void CAudioDlg::UpdatePositionText(int32_t bytes) {
  wchar_t text[32] = {};
  if (sound_) std::swprintf(text, 32, L"%.2f s", sound_->GetDurationMs(bytes) / 1000.0);
  ::SetDlgItemTextW(m_hWnd, IDC_AUDIO_POSITION, text);
}

void CAudioDlg::KillMarkerTimer() {
  if (!timer_) return;
  KillTimer(timer_);
  timer_ = 0;
}

void CAudioDlg::OnStop() {
  if (sound_window_) ::PostMessageW(sound_window_, WM_SOUND_STOP, 0, 0);
  KillMarkerTimer();
  marker_ = 0;
  if (wave_view_.m_hWnd) wave_view_.SetMarker(0);
  // KillTimer does not take back a tick already in the queue; this makes OnTimer drop it, so the
  // marker stays at 0.
  skip_tick_ = true;
  UpdatePositionText();
}

void CAudioDlg::OnPlay() {
  KillMarkerTimer();
  if (!sound_) return;
  OnStop();
  if (!sound_window_) return;
  PostRequest(WM_SOUND_PLAY, false);
  timer_ = SetTimer(kMarkerTimer, kMarkerTick, nullptr);
  skip_tick_ = false;
  // The marker's step per tick; a note shorter than a tick passes the end at the first one.
  const int ticks = sound_->GetDurationMs(0) / 100;
  // The marker runs from 0 to 100: 1500 ms are 15 ticks of 6.67 each, and 50 ms are 0 ticks, which
  // the branch keeps from being divided by.
  step_ = ticks > 0 ? 100.0 / ticks : 100.0;
}

bool CAudioDlg::MakeNewSound() {
  CDlgNewAudio dialog(this);
  if (dialog.DoModal() != IDOK) return false;
  OnStop();
  const int block = dialog.m_channels * dialog.m_bits / 8;
  const WAVEFORMATEX format{WAVE_FORMAT_PCM,
                            static_cast<WORD>(dialog.m_channels),
                            static_cast<DWORD>(dialog.m_rate),
                            static_cast<DWORD>(dialog.m_rate * block),
                            static_cast<WORD>(block),
                            static_cast<WORD>(dialog.m_bits),
                            0};
  // Built aside and moved in at the end, so a failed CreateEmpty leaves sound_ as it was.
  auto sound = std::make_unique<CWaveFileText>();
  if (!sound->CreateEmpty(&format, dialog.m_duration)) return false;
  sound->SetModified(true);
  sound->SetCompressed(dialog.m_compressed);
  sound_ = std::move(sound);
  return true;
}

void CAudioDlg::OnRecordOver() {
  if (!sound_) {
    if (!MakeNewSound()) return;
    RedrawWaveform();
  }
  OnStop();
  if (!sound_window_) return;
  sound_->SetModified(true);
  // The request carries the locked samples and their length, so the recording goes over the
  // existing ones in place.
  PostRequest(WM_SOUND_RECORD, false);
}

void CAudioDlg::OnRecordNew() {
  if (!sound_ && !MakeNewSound()) return;
  OnStop();
  if (!sound_window_) return;
  // The view goes blank while the new note is recorded.
  wave_view_.BeginPicture();
  wave_view_.EndPicture();
  // No buffer goes along, just the format of the present sound; the samples come back as a file
  // that OnSoundRecorded takes in.
  PostRequest(WM_SOUND_RECORD, true);
}

// The callers have checked sound_ and sound_window_. The sound is locked for a new recording too,
// since the request points at its format and both answers unlock it. request_ is a member because
// the posted message carries its address, which is read after this returns; the disabled buttons
// keep a second request from overwriting it.
void CAudioDlg::PostRequest(UINT message, bool newRecording) {
  int32_t length = 0;
  BYTE* data = sound_->LockData(&length);
  request_ = newRecording ? tagSoundRequest{1, nullptr, 0, &sound_->WorkingFormat(), m_hWnd}
                          : tagSoundRequest{0, data, length, &sound_->WorkingFormat(), m_hWnd};
  ::PostMessageW(sound_window_, message, 0, reinterpret_cast<LPARAM>(&request_));
  EnableWhileBusy();
}

void CAudioDlg::OnDelete() {
  OnStop();
  sound_.reset();
  RedrawWaveform();
  EnableForNoSound();
  UpdatePositionText();
}

void CAudioDlg::OnFormat() {
  if (!sound_) return;
  CDlgNewAudio dialog(this);
  const WAVEFORMATEX& format = sound_->WorkingFormat();
  dialog.m_rate = static_cast<int>(format.nSamplesPerSec);
  dialog.m_bits = format.wBitsPerSample;
  dialog.m_channels = format.nChannels;
  dialog.m_compressed = sound_->IsCompressed();
  dialog.m_title = static_cast<const wchar_t*>(CString(MAKEINTRESOURCEW(IDS_AUDIO_FORMAT_TITLE)));
  if (dialog.DoModal() != IDOK) return;
  sound_->ChangeFormat(dialog.m_channels, dialog.m_rate, dialog.m_bits);
  sound_->SetModified(true);
  // Takes effect when the sound is written; the samples in memory stay PCM.
  sound_->SetCompressed(dialog.m_compressed);
  RedrawWaveform();
}

HWND CAudioDlg::WindowToDisable() const {
  CWnd* main = AfxGetMainWnd();
  return main && main->m_hWnd ? main->m_hWnd : m_hWnd;
}

int CAudioDlg::Ask(UINT textId, UINT type) {
  CString caption;
  if (const HWND parent = ::GetParent(m_hWnd)) {
    wchar_t text[256] = {};
    ::GetWindowTextW(parent, text, 256);
    caption = text;
  } else {
    caption = CString(MAKEINTRESOURCEW(IDS_AUDIO_CAPTION));
  }
  return ::MessageBoxW(m_hWnd, CString(MAKEINTRESOURCEW(textId)), caption, type);
}

bool CAudioDlg::RunEditor(const std::string& file) {
  // The editor's own command split into its arguments, the file one more argument as it
  // stands: blanks or quotes in its path never make other arguments.
  std::vector<std::string> arguments = kp::SplitCommandLine(kp::WideToUtf8(m_editor));
  arguments.push_back(file);
  PROCESS_INFORMATION editor{};
  if (!kp::CreateProcessFromArguments(arguments, &editor)) {
    ::MessageBoxW(m_hWnd, CString(MAKEINTRESOURCEW(IDS_AUDIO_EDITOR_FAILED)), nullptr, MB_OK);
    return false;
  }
  // Kept in a variable so that the window enabled afterwards is the one disabled here, even if the
  // main window changes while messages are pumped.
  const HWND disabled = WindowToDisable();
  ::EnableWindow(disabled, FALSE);
  wave_view_.Annotate(CString(MAKEINTRESOURCEW(IDS_AUDIO_EDITING)), 100, 40);
  while (WaitForSingleObject(editor.hProcess, 200) == WAIT_TIMEOUT) PumpMessages();
  CloseHandle(editor.hThread);
  CloseHandle(editor.hProcess);
  ::EnableWindow(disabled, TRUE);
  // Back to the top, without staying above every other window.
  if (disabled != m_hWnd) ::SetWindowPos(disabled, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  // True says that the editor ran and ended, not that it changed or saved anything.
  return true;
}

void CAudioDlg::AskForEditedSound(const std::string& file) {
  if (Ask(IDS_AUDIO_TAKE_EDITED, MB_YESNO | MB_ICONQUESTION) == IDYES) {
    // The present sound is replaced after a complete read; a refusal or an unreadable file leaves
    // it as it was.
    if (std::unique_ptr<CWaveFileText> edited = ReadSoundFile(kp::Utf8ToWide(file).c_str())) {
      edited->SetModified(true);
      sound_ = std::move(edited);
    } else {
      Ask(IDS_AUDIO_EDITED_UNREADABLE, MB_OK | MB_ICONERROR);
    }
  }
  RedrawWaveform();
}

void CAudioDlg::OnEditOutside() {
  if (!sound_) return;
  // The file lies in the user's own runtime folder, made exclusively: no other user can read
  // the note or put another file in its place.
  const std::wstring file = CreatePrivateSoundFile(L".wav");
  if (file.empty()) return;
  // The question comes after a written file and an ended editor, and the deletion below runs
  // whichever step failed.
  if (WriteSoundFile(*sound_, file.c_str()) && RunEditor(kp::WideToUtf8(file))) AskForEditedSound(kp::WideToUtf8(file));
  DeleteOwnFile(file.c_str());
}

// A report from a thread the panel has ended already (closed before it was read) names a
// window that is gone.
LRESULT CAudioDlg::OnSoundReady(WPARAM wParam, LPARAM) {
  if (!thread_) return 0;
  sound_window_ = reinterpret_cast<HWND>(wParam);
  ::PostMessageW(sound_window_, WM_SOUND_SETUP, 0, reinterpret_cast<LPARAM>(&setup_));
  RedrawWaveform();
  if (sound_) EnableButtons(TRUE, TRUE, TRUE, TRUE);
  UpdatePositionText();
  return 0;
}

void CAudioDlg::TakeRecordedFile(const wchar_t* name, int32_t length) {
  tagSTREAMCB file{};
  if (OpenFileStreamW(name, L"rb", &file, TRUE)) {
    auto* samples = new (std::nothrow) BYTE[length];
    // Only what the file holds is taken, however long the recording was said to be.
    const int32_t read = samples ? file.read(&file, samples, length) : 0;
    // SetData keeps the buffer when it accepts it, so the pointer is cleared and the delete[]
    // below frees only one that was not taken. It refuses while the sound is busy, which is why
    // OnSoundRecorded unlocks first.
    if (read > 0 && sound_->SetData(samples, read)) samples = nullptr;
    delete[] samples;
    CloseFileStream(&file, TRUE);
  }
  RedrawWaveform();
  sound_->SetModified(true);
  DeleteOwnFile(name);
}

// Three answers: -1 in both parameters leaves just the recording buttons, a file name with a
// length is a new recording, and anything else means the samples were recorded over in place.
LRESULT CAudioDlg::OnSoundRecorded(WPARAM wParam, LPARAM lParam) {
  EnableButtons(TRUE, TRUE, TRUE, TRUE);
  if (sound_) sound_->UnlockData();
  if (wParam == static_cast<WPARAM>(-1) && lParam == -1) {
    EnableForNoSound();
    RedrawWaveform();
    if (sound_) sound_->SetModified(true);
  } else if (wParam && lParam > 0 && sound_) {
    TakeRecordedFile(reinterpret_cast<const wchar_t*>(wParam), static_cast<int32_t>(lParam));
  } else if (sound_) {
    RedrawWaveform();
    sound_->SetModified(true);
  }
  marker_ = 0;
  wave_view_.SetMarker(0);
  UpdatePositionText();
  return 0;
}

LRESULT CAudioDlg::OnSoundPlayed(WPARAM, LPARAM) {
  EnableButtons(TRUE, TRUE, TRUE, TRUE);
  if (sound_) sound_->UnlockData();
  marker_ = 0;
  wave_view_.SetMarker(0);
  UpdatePositionText();
  KillMarkerTimer();
  return 0;
}

LRESULT CAudioDlg::OnSoundProgress(WPARAM wParam, LPARAM lParam) {
  // The same id restarts the running timer, so the next tick comes a full interval after the
  // report. The ticks in between move the marker by estimate, and each report sets it right.
  timer_ = SetTimer(kMarkerTimer, kMarkerTick, nullptr);
  marker_ = static_cast<double>(lParam);
  wave_view_.SetMarker(marker_);
  UpdatePositionText(static_cast<int32_t>(wParam));
  return 0;
}

void CAudioDlg::OnTimer(UINT_PTR id) {
  if (id != kMarkerTimer) return CDialog::OnTimer(id);
  if (skip_tick_) {
    skip_tick_ = false;
    return;
  }
  marker_ += step_;
  wave_view_.SetMarker(marker_);
  // Painted at once, as WM_PAINT would otherwise wait until the queue is empty.
  wave_view_.UpdateWindow();
}

LRESULT CAudioDlg::OnSoundClosed(WPARAM, LPARAM) {
  sound_window_ = nullptr;
  return 0;
}

LRESULT CAudioDlg::OnWaveViewRedraw(WPARAM, LPARAM) {
  RedrawWaveform();
  return 0;
}
