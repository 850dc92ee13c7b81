// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/dialogs/file_operations/file_operation_dialog.h"

#include <cstdio>
#include <utility>

#include "kba/strings.h"
#include "klu/shell/shell_helpers.h"
#include "platform/com/com.h"
#include "platform/ui/dialog.h"
#include "platform/ui/styles.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/user.h"

namespace {

// Shows and steers a running copy or move, and asks the questions that come up during it. The
// operation's thread calls ShowExamined while measuring and Refresh while transferring; both pass
// through ShowWhenDue, which decides once when the hidden window appears. Refresh pulls the
// figures from the IFileOperationControl, and the buttons act back on that same object. The free
// functions at the end are independent of the window class and turn message box answers into a
// bool or a button id.
constexpr auto kShowAfter = std::chrono::milliseconds(1000);
constexpr auto kSpeedWindow = std::chrono::milliseconds(2000);
constexpr auto kExaminedEvery = std::chrono::milliseconds(50);
constexpr uint64_t kSmallFile = 64000;  // bytes up to which a file's own bar is not followed

enum : UINT {
  IDS_RESUME = 30509, IDS_COPYING_TO = 30510, IDS_MOVING_TO = 30514, IDS_PAUSE = 30521, IDS_PAUSED = 30522,
  IDS_PREPARING = 30524, IDS_QUEUE = 30525, IDS_WAITING = 30526, IDS_CANCEL_QUESTION = 30527,
  IDS_START_NOW = 30528, IDS_SPEED = 30531, IDS_REMAINING = 30534, IDS_ELAPSED = 30535, IDS_COPYING = 30536,
  IDS_MOVING = 30537, IDS_FILES_OF = 30538, IDS_LITTLE_ROOM = 30518, IDS_DISK_FULL = 30519, IDS_NOT_WRITTEN = 30506,
  IDS_IN_USE = 30530, IDS_NO_FOLDER = 30501, IDS_NOT_DELETED = 30507,
};

// The values match what IFileOperationControl::State returns, so they must change together with
// it.
enum { kRunning = 0, kPaused = 1, kWaiting = 2 };
enum { kRunNow = 0, kPause = 1, kQueue = 2 };

std::wstring SizeText(uint64_t bytes, int64_t* shown = nullptr) {
  wchar_t text[64] = {};
  Kba::GenerateFileSizeTextW(static_cast<int64_t>(bytes), text, 64, 1, Kba::FileSizeAutomatic, 0, shown);
  return text;
}

std::wstring Duration(std::chrono::seconds length) {
  const long long seconds = length.count();
  wchar_t text[32];
  // 3725 seconds give 01:02:05. Hours are not wrapped into days, so 100 hours give 100:00:00.
  std::swprintf(text, 32, L"%02lld:%02lld:%02lld", seconds / 3600, seconds / 60 % 60, seconds % 60);
  return text;
}

// Nothing measured yet (a copy paused or queued before it started) shows as nothing done.
int Percent(uint64_t done, uint64_t total) {
  // Capping `done` first keeps the result within the bars' range: 50 of 200 gives 25, and 250 of
  // 200 gives 100.
  return total == 0 ? 0 : static_cast<int>(std::min<uint64_t>(done, total) * 100 / total);
}

}  // namespace

// `control` is kept as a plain pointer and not deleted here, so it must outlive the window's use
// of it. The clock is read through the member now_, since the parameter has been moved from; this
// relies on now_ being declared before start_, and start_ before windowStart_.
CFileOperationExDlg::CFileOperationExDlg(IFileOperationControl* control, bool move, std::wstring sources,
                                         std::wstring target, ClockReader now)
    : CDialog(kTemplate),
      control_(control),
      now_(std::move(now)),
      move_(move),
      sources_(std::move(sources)),
      target_(std::move(target)),
      start_(now_()),
      windowStart_(start_) {}

bool CFileOperationExDlg::CreateHidden(HWND owner) {
  if (!Create(kTemplate, owner ? CWnd::FromHandle(owner) : nullptr)) return false;
  RECT place{};
  ::GetWindowRect(m_hWnd, &place);
  // Only the position changes: on a screen 1920 wide, a window 400 wide gets its left edge at 760.
  const int width = place.right - place.left, height = place.bottom - place.top;
  ::SetWindowPos(m_hWnd, nullptr, (GetSystemMetrics(SM_CXSCREEN) - width) / 2,
                 (GetSystemMetrics(SM_CYSCREEN) - height) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  return true;
}

// Both styles are added to those the template gave. WS_EX_APPWINDOW is what gives the window a
// taskbar button even when it has an owner.
void CFileOperationExDlg::PreSubclassWindow() {
  CDialog::PreSubclassWindow();
  ::SetWindowLongPtrW(m_hWnd, GWL_STYLE, ::GetWindowLongPtrW(m_hWnd, GWL_STYLE) | WS_MINIMIZEBOX);
  ::SetWindowLongPtrW(m_hWnd, GWL_EXSTYLE, ::GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE) | WS_EX_APPWINDOW);
}

BOOL CFileOperationExDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // The bars wrap controls that the template created; WindowProc detaches them again on
  // WM_DESTROY.
  bar_.Attach(::GetDlgItem(m_hWnd, kOverallBarId));
  bar_.SetRange32(0, 100);
  fileBar_.Attach(::GetDlgItem(m_hWnd, kFileBarId));
  fileBar_.SetRange32(0, 100);
  // The window's thread (its own for an operation in the background) uses COM while it lives:
  // for the taskbar object and the shell's objects of the transfer.
  comInitialised_ = SUCCEEDED(CoInitialize(nullptr));
  taskbar_.Init(m_hWnd);  // without a taskbar object the window alone shows the progress
  SetItemText(kPauseId, LoadText(IDS_PAUSE));
  SetItemText(kMainTextId, LoadText(IDS_PREPARING));
  ::SetWindowTextW(m_hWnd, LoadText(move_ ? IDS_MOVING : IDS_COPYING).c_str());
  return TRUE;
}

// Writes only when the text differs, because Refresh calls this for several controls each time and
// needless writes would make them flicker. The comparison sees 511 characters, so a longer text is
// written again on each call.
void CFileOperationExDlg::SetItemText(int id, const std::wstring& text) {
  HWND item = ::GetDlgItem(m_hWnd, id);
  wchar_t current[512] = {};
  ::GetWindowTextW(item, current, 512);
  if (text != current) ::SetWindowTextW(item, text.c_str());
}

// Collects bytes until more than two seconds have passed, then turns them into one sample of bytes
// per second and shows the average of up to five samples. With 10,000,000 bytes in 2500 ms the
// sample is 4,000,000.
void CFileOperationExDlg::SampleSpeed(uint64_t done, Clock::time_point now) {
  // A count that went backwards adds nothing; the unsigned subtraction would otherwise wrap to a
  // huge number.
  windowBytes_ += done >= lastDone_ ? done - lastDone_ : 0;
  lastDone_ = done;
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now - windowStart_);
  // Returning here also guarantees that the division below has a divisor above 2000.
  if (elapsed <= kSpeedWindow) return;
  samples_[sample_] = windowBytes_ * 1000 / static_cast<uint64_t>(elapsed.count());
  // The index runs round the five slots, so a new sample replaces the oldest.
  sample_ = (sample_ + 1) % 5;
  windowStart_ = now;
  windowBytes_ = 0;
  uint64_t sum = 0, counted = 0;
  // Zero slots, whether not yet filled or from a window without progress, are left out of the
  // average: 4,000,000 and 2,000,000 beside three zeros give 3,000,000.
  for (const uint64_t sample : samples_) sum += sample, counted += sample != 0;
  if (counted == 0 || sum == 0) return;
  int64_t shown = 0;
  const std::wstring speed = SizeText(sum / counted, &shown);
  shownSpeed_ = shown > 0 ? static_cast<uint64_t>(shown) : 0;
  SetItemText(kSpeedId, LoadTextFilled(IDS_SPEED, {speed}));
  // Without a speed the remaining time cannot be divided out, so the previous text stays.
  if (shownSpeed_ == 0) return;
  // `left` stops at zero when more was done than measured. With 300,000,000 bytes left at a speed
  // of 3,000,000, the text shows 00:01:40.
  const uint64_t total = control_->BytesTotal(), left = total > done ? total - done : 0;
  SetItemText(kRemainingId, LoadTextFilled(IDS_REMAINING, {Duration(std::chrono::seconds(left / shownSpeed_))}));
}

void CFileOperationExDlg::ShowExamined(const std::wstring& folder) {
  if (!m_hWnd) return;
  const Clock::time_point now = now_();
  // Comes before the throttle below, so the window can appear on a call whose folder is not shown.
  ShowWhenDue(now, false);
  // examining_ lets the first folder through whatever the clock reads, as examinedShown_ holds no
  // real time until then.
  if (examining_ && now - examinedShown_ <= kExaminedEvery) return;
  examining_ = true;
  examinedShown_ = now;
  SetItemText(kMainTextId, LoadText(IDS_PREPARING) + L"\n\n" + folder);
}

void CFileOperationExDlg::ShowWhenDue(Clock::time_point now, bool showNow) {
  // The window is still held back at exactly 1000 ms; it becomes due after that.
  if (!hidden_ || (!showNow && now - start_ <= kShowAfter)) return;
  // Cleared before the visibility test, so this decision is taken once and later refreshes do not
  // bring the window to the front again.
  hidden_ = false;
  // A question about the operation has shown the window already and holds the keyboard in
  // front of it: the window's own time to show must not take it back.
  if (::IsWindowVisible(m_hWnd)) return;
  ::ShowWindow(m_hWnd, SW_SHOWNA);
  ::SetForegroundWindow(m_hWnd);
}

// Safe to call before the window exists, when it does nothing. Each call reads the control anew
// and rewrites only the bars and texts that changed.
void CFileOperationExDlg::Refresh(bool showNow) {
  if (!m_hWnd) return;
  const Clock::time_point now = now_();
  ShowWhenDue(now, showNow);
  const uint64_t done = control_->BytesDone(), total = control_->BytesTotal();
  const int percent = Percent(done, total);
  if (bar_.GetPos() != percent) bar_.SetPos(percent);
  taskbar_.SetProgressValue(percent, 100);
  // A small file shows as done at once: its bar would only flicker. No file begun shows empty.
  const uint64_t fileSize = control_->FileBytesSize();
  // 32,000 of 128,000 bytes shows 25, while a file of 50,000 bytes shows 100 from its start.
  const int filePercent = fileSize > kSmallFile ? Percent(control_->FileBytesDone(), fileSize) : fileSize > 0 ? 100 : 0;
  if (fileBar_.GetPos() != filePercent) fileBar_.SetPos(filePercent);
  SetItemText(kMainTextId, LoadTextFilled(move_ ? IDS_MOVING_TO : IDS_COPYING_TO, {sources_, target_}));
  SetItemText(kCountId, LoadTextFilled(IDS_FILES_OF, {std::to_wstring(control_->FilesDone()),
                                                      std::to_wstring(control_->FilesTotal()), SizeText(total)}));
  const int state = control_->State();
  taskbar_.SetProgressState(state == kPaused || state == kWaiting ? TBPF_PAUSED : TBPF_NORMAL);
  if (state == kRunning) {
    SampleSpeed(done, now);
  } else {
    windowStart_ = now;  // a pause does not count as slow transfer
    windowBytes_ = 0;
    // Keeps bytes counted while the operation was held out of the first speed window after it
    // resumes.
    lastDone_ = done;
  }
  // Measured from start_, which does not move, so pauses count in the elapsed time although they
  // do not count in the speed.
  SetItemText(kElapsedId,
              LoadTextFilled(IDS_ELAPSED, {Duration(std::chrono::duration_cast<std::chrono::seconds>(now - start_))}));
  // At 42 percent a running operation puts "(42 %) " before the title; a held one adds the state's
  // text inside the brackets.
  wchar_t prefix[128];
  if (state == kRunning) {
    std::swprintf(prefix, 128, L"(%i %%) ", percent);
  } else {
    std::swprintf(prefix, 128, L"(%i %% - %ls) ", percent, LoadText(state == kPaused ? IDS_PAUSED : IDS_WAITING).c_str());
  }
  const std::wstring caption = prefix + LoadText(move_ ? IDS_MOVING : IDS_COPYING);
  wchar_t current[256] = {};
  ::GetWindowTextW(m_hWnd, current, 256);
  if (caption != current) ::SetWindowTextW(m_hWnd, caption.c_str());
  UINT button = IDS_PAUSE;
  // Pressing the button while paused either queues the operation or resumes it, so the label
  // follows what the control says it will do.
  if (state == kPaused) button = control_->ButtonAction() == kQueue ? IDS_QUEUE : IDS_RESUME;
  if (state == kWaiting) button = IDS_START_NOW;
  SetItemText(kPauseId, LoadText(button));
}

// Brings the window up, even before its second has passed, so the question has a visible owner.
// CDialog::OnCancel is not called: the window stays open, and the operation learns of the answer
// through control_->Cancel().
void CFileOperationExDlg::OnCancel() {
  Refresh(true);
  const std::wstring question = LoadText(IDS_CANCEL_QUESTION);
  if (AppMessageBox(m_hWnd, question.c_str(), MB_YESNO | MB_ICONQUESTION, nullptr) != IDNO) control_->Cancel();
}

LRESULT CFileOperationExDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
    switch (LOWORD(wParam)) {
      case kPauseId:
        control_->PressPauseButton();
        // Shows the new state and button label at once instead of at the operation's next refresh.
        Refresh();
        return 0;
      case kMinimiseId:
        ::ShowWindow(m_hWnd, SW_MINIMIZE);
        return 0;
      default: break;
    }
  }
  if (message == WM_DESTROY) {
    // The taskbar object is ended before COM is uninitialised, since it was set up under that
    // initialisation.
    taskbar_.End();
    // Balances the successful CoInitialize of OnInitDialog; the exchange clears the flag so that
    // it cannot be balanced twice.
    if (std::exchange(comInitialised_, false)) CoUninitialize();
    bar_.Detach();
    fileBar_.Detach();
  }
  return CDialog::WindowProc(message, wParam, lParam);
}

// Each amount is given both as a size text and as an exact byte count, so two amounts that read
// alike as sizes can still be told apart.
bool AskCopyDespiteLittleRoom(HWND owner, uint64_t needed, uint64_t available) {
  const std::wstring question = LoadTextFilled(IDS_LITTLE_ROOM, {SizeText(needed), ExactByteCountText(needed),
                                                                 SizeText(available), ExactByteCountText(available)});
  return AppMessageBox(owner, question.c_str(), MB_YESNO | MB_ICONQUESTION, nullptr) == IDYES;
}

bool AskRetryOnFullDisk(HWND owner, uint64_t bytes, const std::wstring& target) {
  const std::wstring question = LoadTextFilled(IDS_DISK_FULL, {SizeText(bytes), target});
  return AppMessageBox(owner, question.c_str(), MB_YESNO | MB_ICONQUESTION, nullptr) == IDYES;
}

namespace {

// The text with its "%1" replaced by the path.
std::wstring TextWithPath(int id, const std::wstring& path) {
  std::wstring text = LoadText(id);
  // Only the first "%1" is replaced, and a text without one is returned as loaded. The path is
  // inserted literally, so percent signs in it have no effect.
  if (const size_t at = text.find(L"%1"); at != std::wstring::npos) text.replace(at, 2, path);
  return text;
}

}  // namespace

// Hands back the message box's button id unchanged; the caller decides what it means for the
// operation.
int AskAfterWriteFailure(HWND owner, const std::wstring& target) {
  const std::wstring question = TextWithPath(IDS_NOT_WRITTEN, target);
  return AppMessageBox(owner, question.c_str(), MB_ABORTRETRYIGNORE | MB_ICONWARNING, nullptr);
}

namespace {

// Shared by the in-use and undeletable questions, which differ only in their text.
int AskAbortRetryIgnore(HWND owner, UINT text, const std::wstring& source) {
  const std::wstring question = LoadTextFilled(text, {source});
  return AppMessageBox(owner, question.c_str(), MB_ABORTRETRYIGNORE | MB_ICONWARNING, nullptr);
}

}  // namespace

int AskWhileInUse(HWND owner, const std::wstring& source) { return AskAbortRetryIgnore(owner, IDS_IN_USE, source); }

int AskWhileUndeletable(HWND owner, const std::wstring& source) {
  return AskAbortRetryIgnore(owner, IDS_NOT_DELETED, source);
}

bool AskRetryFolder(HWND owner, const std::wstring& folder) {
  const std::wstring question = TextWithPath(IDS_NO_FOLDER, folder);
  return AppMessageBox(owner, question.c_str(), MB_RETRYCANCEL | MB_ICONWARNING, nullptr) == IDRETRY;
}
