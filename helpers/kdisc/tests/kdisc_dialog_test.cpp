// SPDX-License-Identifier: GPL-3.0-or-later
// The burn dialog on the headless host over the real engine (image mode, or the stdio drive
// under the test setting): the controls each state enables, what the engine's reports put into
// the window, the speed kept across media, the per-mille bars, Enter and Escape, the erase
// question and stopping an erase, the save dialog cancelled and accepted (the image read by
// isoinfo), the focus leaving a disabled control, an engine whose worker cannot start, and
// closing on the virtual clock.
#include "helpers/kdisc/kdisc_dialog.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <thread>

#include "helpers/kdisc/burn_engine.h"
#include "helpers/kdisc/burn_texts.h"
#include "helpers/kdisc/burner.h"
#include "helpers/kdisc/disc_drive.h"
#include "helpers/kdisc/medium_types.h"
#include "helpers/kdisc/tests/kdisc_test_support.h"
#include "klu/utils/burn_project.h"
#include "klu/utils/ini_registry.h"
#include "klu/utils/language_loader.h"
#include "platform/ui/button.h"
#include "platform/ui/combobox.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/host_null.h"
#include "platform/ui/keys.h"
#include "platform/ui/listbox.h"
#include "platform/ui/progress.h"
#include "platform/ui/tests/dialog_items.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"
#include "tests/support/thread_refusal.h"

namespace {

namespace fs = std::filesystem;
namespace null_host = kp::ui::null_host;
using D = CKdiscDlg;

// Drives a real CKdiscDlg by window messages on the null host and reads the outcome back from its
// controls. Show writes a project file, hands its descriptor to the dialog and creates the window;
// Open also waits for a given engine state, and Close leaves by IDCANCEL. The engine works on its
// own thread, so its reports reach the window only while WaitFor pumps messages. Where a test
// needs a state or report the engine would not give at that moment, it sends one itself through
// Notify or State. After such a state the tests go back to kStateReady before Close, because
// IDCANCEL while burning or erasing brings up a question.
std::wstring Text(int id) { return kp::Utf8ToWide(BurnText(id)); }

class KdiscDialogTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(S_OK, LoadLanguageResourceDll("KLURes", &module_));
    AfxSetResourceHandle(module_);
    // The project reader keeps only files that exist, so without this one the data project would
    // be empty and refused.
    kelvo::test::WriteFileBytes(folder_ / "a.jpg", "a photo");
  }
  void TearDown() override {
    // The setting belongs to the process and would outlive the fixture: Show keeps a setting it
    // finds, so the next test would burn into this test's removed folder.
    unsetenv(kre::kTestDriveSetting);
    // A test that opens several dialogs closes the descriptor itself and puts -1 here, so that no
    // descriptor is closed twice.
    if (project_ >= 0) close(project_);
    AfxSetResourceHandle(nullptr);
    FreeLanguageResourceDll(module_);
    fs::remove_all(folder_);
  }

  // Opens the dialog on a data project of one file, burnt onto the stdio drive or into an
  // image, and waits until the engine is in the state.
  void Open(bool image, int state = kStateReady, bool video = false) {
    Show(image, video);
    ASSERT_TRUE(WaitFor([&] { return dialog_->State() == state; }));
  }
  void Show(bool image, bool video = false) {
    // A setting made before Show is kept, which lets a test choose its own drive.
    if (!image && !getenv(kre::kTestDriveSetting)) setenv(kre::kTestDriveSetting, (folder_ / "disc.iso").c_str(), 1);
    BurnVideoJob videoJob;
    videoJob.bSaveImage = image;
    videoJob.strSourcePath = kp::Utf8ToWide(folder_.string());
    BurnDataJob job;
    job.strVolumeLabel = L"TRIP";
    job.bSaveImage = image;
    // The entry starts zeroed and at most MAX_PATH - 1 characters are copied into each field, so a
    // terminator remains although copy writes none.
    BurnFileEntry entry{};
    kp::Utf8ToWide((folder_ / "a.jpg").string()).copy(entry.szSourcePath, MAX_PATH - 1);
    std::wstring(L"\\Trip\\a.jpg").copy(entry.szName, MAX_PATH - 1);
    job.entries.push_back(entry);
    const fs::path project = folder_ / "project.xml";
    // The video job is always handed over, but a null data job is what makes the project a video
    // project.
    ASSERT_TRUE(WriteBurnProjectFile(kp::Utf8ToWide(project.string()), BuildBurnProjectXml(video ? nullptr : &job, videoJob)));
    project_ = open(project.c_str(), O_RDONLY | O_CLOEXEC);
    dialog_ = std::make_unique<CKdiscDlg>(project_);
    ASSERT_FALSE(dialog_->StartFailed());
    ASSERT_TRUE(dialog_->Create(D::kTemplate));
    hwnd_ = dialog_->m_hWnd;
    ShowWindow(hwnd_, SW_SHOW);
  }

  // Pumps the messages the engine's thread sends until the condition holds (at most 20 s).
  bool WaitFor(const std::function<bool()>& condition) {
    // This is the real clock, not the host's virtual one, because the engine's thread runs in real
    // time. A timeout only returns false; the caller has to assert on it.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < until) {
      // Pumping comes before the check, so the condition already sees what the waiting messages
      // changed.
      null_host::PumpMessages();
      if (condition()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }

  // Escape, then the clock's ticks until the engine has ended and the dialog is gone.
  void Close() {
    SendMessageW(hwnd_, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    EXPECT_TRUE(WaitFor([&] {
      // The dialog's close timer runs on the virtual clock, so sleeping alone would not fire it;
      // each round moves that clock on by one period.
      null_host::AdvanceClock(D::kCloseTimerPeriod);
      return !IsWindowVisible(hwnd_);
    }));
    // The window is hidden but the object still exists, so its last state can be read before the
    // window is destroyed.
    EXPECT_EQ(D::kClosing, dialog_->State());
    dialog_->DestroyWindow();
  }

  LRESULT Notify(int code, const void* data) {
    // SendMessageW returns after the dialog has handled the report, so the data may be a local of
    // the caller. The result is the dialog's reply, for example IDYES or IDNO to a question.
    return SendMessageW(hwnd_, D::kEngineMessage, static_cast<WPARAM>(code), reinterpret_cast<LPARAM>(data));
  }
  // Changes only what the dialog believes: the engine keeps its own state, and no burn or erase is
  // started.
  void State(int state) { Notify(kNotifyState, &state); }

  std::set<int> Enabled() const {
    std::set<int> enabled;
    // The log and the info text are not in this list, so the expected sets of the tests leave them
    // out.
    for (const int id : {D::kBurnButton, D::kCloseButton, D::kOptionCheck, D::kDriveList, D::kSpeedList,
                         D::kLabelEdit, D::kBufferBar, D::kProgressBar, D::kBufferCaption, D::kProgressCaption,
                         D::kSpeedCaption, D::kLabelCaption}) {
      if (IsWindowEnabled(GetDlgItem(hwnd_, id))) enabled.insert(id);
    }
    return enabled;
  }
  // The text of the box the dialog shows while `action` runs, answered with `answer`.
  std::wstring AnswerBox(int answer, const std::function<void()>& action, std::wstring* caption = nullptr) {
    std::wstring text;
    // The box is modal and `action` returns only once it is answered. The answer must therefore be
    // queued first; it runs from within the box's own message loop, while the captured locals are
    // still alive.
    null_host::WhenIdle([&] {
      const HWND box = ActiveMessageBox();
      // The message of a message box is its item 0xFFFF.
      text = ItemText(box, 0xFFFF);
      wchar_t title[256] = {};
      GetWindowTextW(box, title, 256);
      if (caption) *caption = title;
      Press(box, answer);
    });
    action();
    return text;
  }
  LRESULT Item(int id, UINT message, WPARAM wParam = 0) const {
    return SendMessageW(GetDlgItem(hwnd_, id), message, wParam, 0);
  }
  std::wstring LogLine(int index) const {
    // LB_GETTEXT takes no buffer size, so a log line must fit into 1023 characters and the
    // terminator.
    wchar_t line[1024] = {};
    SendMessageW(GetDlgItem(hwnd_, D::kLog), LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(line));
    return line;
  }

  // Declared before dialog_, so the host is built first and destroyed last, after the dialog whose
  // windows live on it.
  null_host::Scope host_;
  HMODULE module_ = nullptr;
  const fs::path folder_ = kelvo::test::MakeTempDir("kdisc-dialog");
  int project_ = -1;
  std::unique_ptr<CKdiscDlg> dialog_;
  HWND hwnd_ = nullptr;
};

// Both modes go through the same rows. In kStateReady, for instance, a disc has eight controls
// enabled and an image four, as an image has no drive, speed or option to choose. State 0 disables
// even the close button.
TEST_F(KdiscDialogTest, EachStateEnablesItsControls) {
  const std::set<int> busyDisc = {D::kBufferCaption, D::kBufferBar, D::kProgressCaption, D::kProgressBar,
                                  D::kCloseButton};
  const struct {
    int state;
    std::set<int> disc;
    std::set<int> image;
  } table[] = {
      {0, {}, {}},
      {kStateSearching, {D::kCloseButton}, {D::kCloseButton}},
      {kStateNoDrive, {D::kCloseButton}, {D::kCloseButton}},
      {kStateOpeningDrive, {D::kDriveList, D::kCloseButton}, {D::kCloseButton}},
      {kStateDriveOpen, {D::kDriveList, D::kOptionCheck, D::kCloseButton}, {D::kCloseButton}},
      {kStateReady,
       {D::kDriveList, D::kSpeedCaption, D::kSpeedList, D::kOptionCheck, D::kLabelCaption, D::kLabelEdit,
        D::kBurnButton, D::kCloseButton},
       {D::kLabelCaption, D::kLabelEdit, D::kBurnButton, D::kCloseButton}},
      {kStateBurning, busyDisc, {D::kProgressCaption, D::kProgressBar, D::kCloseButton}},
      {kStateErasing, busyDisc, {D::kProgressCaption, D::kProgressBar, D::kCloseButton}},
      {D::kCancelling, {D::kCloseButton}, {D::kCloseButton}},
  };
  for (const bool image : {false, true}) {
    Open(image);
    for (const auto& row : table) {
      State(row.state);
      EXPECT_EQ(image ? row.image : row.disc, Enabled()) << "state " << row.state << (image ? " image" : " disc");
    }
    // The last row leaves the dialog in kCancelling; closing has to start from a state in which no
    // work is pending.
    State(kStateReady);
    Close();
    // The next Open puts a new descriptor into project_, so the old one is closed here or it would
    // be lost.
    close(project_);
    project_ = -1;
  }
}

TEST_F(KdiscDialogTest, TheStatusTextNamesTheJob) {
  const struct {
    bool image, video;
    int text;
  } table[] = {{false, false, kTextDataDisc}, {false, true, kTextVideoDisc}, {true, false, kTextDataImage},
               {true, true, kTextVideoImage}};
  for (const auto& row : table) {
    Open(row.image, kStateReady, row.video);
    // Finding the text at position 0 means the info text begins with it; the drive and medium
    // details may follow.
    EXPECT_EQ(0u, ItemText(hwnd_, D::kInfoText).find(Text(row.text))) << row.image << row.video;
    EXPECT_EQ(Text(row.image ? kTextSaveImageButton : kTextBurnButton), ItemText(hwnd_, D::kBurnButton));
    Close();
    close(project_);
    project_ = -1;
  }
}

TEST_F(KdiscDialogTest, TheEnginesReportsFillTheWindow) {
  Open(false);
  // The 11 characters cut off are the eight of the time, as in 12:34:56, and the three blanks
  // after it.
  EXPECT_EQ(Text(kTextEngineStarts), LogLine(0).substr(11));
  const std::wstring drive = L"File " + kp::Utf8ToWide((folder_ / "disc.iso").string());
  EXPECT_EQ(1, Item(D::kDriveList, CB_GETCOUNT));
  EXPECT_EQ(static_cast<LRESULT>(kDriveMark), Item(D::kDriveList, CB_GETITEMDATA, 0));
  const std::wstring info = ItemText(hwnd_, D::kInfoText);
  // The beginning is matched at position 0 and the medium's part anywhere, so the lines between
  // the two are left open.
  EXPECT_EQ(0u, info.find(Text(kTextDataDisc) + L"\r\n\r\nDrive: " + drive + L"\r\n")) << info;
  EXPECT_NE(std::wstring::npos, info.find(L"\r\n\r\nMedium: DVD+RW\r\nBlank: yes, writable: yes, erasable: yes\r\n"
                                          L"Usable for this project: yes"))
      << info;
  // Each log line starts with its time and three blanks.
  const std::wstring line = LogLine(1);
  EXPECT_TRUE(line.size() > 11 && line[2] == L':' && line[5] == L':' && line.substr(8, 3) == L"   ") << line;
  // The newest line is the selected one: with n lines the selection is n - 1, as the indexes start
  // at 0.
  EXPECT_EQ(Item(D::kLog, LB_GETCOUNT) - 1, Item(D::kLog, LB_GETCURSEL));
  Close();
}

TEST_F(KdiscDialogTest, WithoutADriveOnlyClosingIsLeft) {
  // Made before Open, since Show fills in a drive only when there is no setting yet.
  setenv(kre::kTestDriveSetting, "", 1);
  Open(false, kStateNoDrive);
  // The list is not left empty: its one entry is the text that there is no drive.
  EXPECT_EQ(1, Item(D::kDriveList, CB_GETCOUNT));
  EXPECT_EQ(Text(kTextNoDrive), ItemText(hwnd_, D::kDriveList));
  EXPECT_EQ(Text(kTextDataDisc) + L"\r\n\r\n" + Text(kTextNoDrive), ItemText(hwnd_, D::kInfoText));
  EXPECT_EQ(std::set<int>{D::kCloseButton}, Enabled());
  Close();
}

TEST_F(KdiscDialogTest, ADriveAnotherBurnerHoldsIsNotOpened) {
  const fs::path disc = folder_ / "disc.iso";
  const int held = open(disc.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  // An flock lock belongs to the open file description, so the engine's own open of the same file
  // conflicts with this one even within one process. That is how the test plays the other burner.
  ASSERT_EQ(0, flock(held, LOCK_EX | LOCK_NB));
  Open(false, kStateOpeningDrive);
  // The state alone proves nothing, as it is kStateOpeningDrive before the attempt as well as
  // after it has failed; only the info text tells that the drive was refused.
  ASSERT_TRUE(WaitFor([&] { return ItemText(hwnd_, D::kInfoText).find(Text(kTextDriveNotOpened)) != std::wstring::npos; }));
  EXPECT_EQ(kStateOpeningDrive, dialog_->State());
  EXPECT_EQ((std::set<int>{D::kDriveList, D::kCloseButton}), Enabled());  // another drive can be chosen
  close(held);
  State(kStateReady);
  Close();
}

TEST_F(KdiscDialogTest, ADialogDestroyedWhileTheEngineRunsEndsItFirst) {
  Open(false);
  // Neither Escape nor the clock comes first and nothing is pumped afterwards, so the worker must
  // have ended by the time the destructor returns.
  dialog_.reset();
  // The worker has given the drive back: another burner can take it at once.
  const int drive = open((folder_ / "disc.iso").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(drive, 0);
  // With LOCK_NB a lock still held by the worker fails the test at once instead of blocking it.
  EXPECT_EQ(0, flock(drive, LOCK_EX | LOCK_NB));
  close(drive);
}

TEST_F(KdiscDialogTest, TheChosenSpeedStaysWhileTheMediumOffersIt) {
  Open(false);
  auto medium = [&](std::vector<uint32_t> speeds) {
    SKREMediaInfo info;
    info.type = 2;  // CD-R
    info.blank = info.writable = true;
    info.usable = 1;
    for (const uint32_t speed : speeds) info.speeds.emplace_back(kCdClass, speed);
    Notify(kNotifyMedium, &info);
  };
  auto selected = [&] { return Item(D::kSpeedList, CB_GETITEMDATA, Item(D::kSpeedList, CB_GETCURSEL)); };
  // A CD's single speed counts as 176 kB/s here, so 8448 is 48 times and 7040 is 40 times that
  // speed.
  medium({8448, 7040});
  // The two speeds come after an entry of their own whose data is 0xFFFF, which is selected until
  // the user chooses.
  EXPECT_EQ(3, Item(D::kSpeedList, CB_GETCOUNT));
  EXPECT_EQ(0xFFFF, selected());
  EXPECT_NE(std::wstring::npos, ItemText(hwnd_, D::kInfoText).find(L"Write speeds: 48\u00D7, 40\u00D7"));
  // Index 0 is the 0xFFFF entry and index 1 is 8448, so index 2 is 7040.
  Item(D::kSpeedList, CB_SETCURSEL, 2);
  // CB_SETCURSEL sends no notification, so the dialog learns of the choice only through this
  // message.
  SendMessageW(hwnd_, WM_COMMAND, MAKEWPARAM(D::kSpeedList, CBN_SELCHANGE), 0);
  medium({8448, 7040, 5632});
  EXPECT_EQ(7040, selected());
  // 7040 is no longer offered, so the selection falls back to the 0xFFFF entry.
  medium({8448});
  EXPECT_EQ(0xFFFF, selected());
  SKREMediaInfo none;
  none.type = kNoMedium;
  Notify(kNotifyMedium, &none);
  // Without a medium the 0xFFFF entry goes as well.
  EXPECT_EQ(0, Item(D::kSpeedList, CB_GETCOUNT));
  EXPECT_NE(std::wstring::npos, ItemText(hwnd_, D::kInfoText).find(L"\r\n\r\n" + Text(kTextNoMedium)));
  State(kStateReady);
  Close();
}

TEST_F(KdiscDialogTest, TheFocusLeavesAControlTheStateDisables) {
  Open(false);
  // The burn button is enabled in kStateReady and disabled in kStateBurning. Had it kept the
  // focus, the keyboard would be left on a control that takes no input; the close button is
  // enabled in both states.
  SetFocus(GetDlgItem(hwnd_, D::kBurnButton));
  State(kStateBurning);
  EXPECT_EQ(GetDlgItem(hwnd_, D::kCloseButton), GetFocus());
  State(kStateReady);
  Close();
}

TEST_F(KdiscDialogTest, TheBarsShowPerMille) {
  Open(false);
  // Two of three is cut down to 666, not rounded to 667. A total of 0 gives 0 instead of a
  // division by zero and also takes the bar back from 666. The last row is beyond 32 bits, so the
  // sum needs 64.
  const struct {
    uint64_t total, done;
    int position;
  } table[] = {{1000, 250, 250}, {3, 2, 666}, {0, 0, 0}, {5'000'000'000, 5'000'000'000, 1000}};
  for (const int code : {kNotifyProgress, kNotifyBuffer}) {
    for (const auto& row : table) {
      const SKREProgress progress{row.total, row.done};
      Notify(code, &progress);
      EXPECT_EQ(row.position, Item(code == kNotifyProgress ? D::kProgressBar : D::kBufferBar, PBM_GETPOS));
    }
  }
  Close();
}

TEST_F(KdiscDialogTest, EnterNeverClosesAndEscapeDuringABurnAsksFirst) {
  Open(false);
  SendMessageW(hwnd_, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  // Anything the Enter message posted is handled before the window is looked at.
  null_host::PumpMessages();
  EXPECT_TRUE(IsWindowVisible(hwnd_));
  State(kStateBurning);
  // The burning state was only sent, so the caption is set by hand; the check after the answer
  // then shows that the dialog itself wrote the close text back.
  SetDlgItemTextW(hwnd_, D::kCloseButton, Text(kTextCancelButton).c_str());
  std::wstring question;
  null_host::WhenIdle([&] {
    const HWND box = ActiveMessageBox();
    question = ItemText(box, 0xFFFF);
    Press(box, IDNO);
  });
  SendMessageW(hwnd_, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  EXPECT_EQ(Text(kTextStopBurn), question);
  EXPECT_TRUE(IsWindowVisible(hwnd_));
  EXPECT_EQ(kStateBurning, dialog_->State());  // the burn goes on
  EXPECT_EQ(Text(kTextCloseButton), ItemText(hwnd_, D::kCloseButton));
  State(kStateReady);
  Close();
}

TEST_F(KdiscDialogTest, TheEraseQuestionGetsItsAnswerAndEscapeWhileErasingAsksFirst) {
  Open(false);
  wchar_t title[256] = {};
  GetWindowTextW(hwnd_, title, 256);
  // Before a written medium is erased the engine asks; the box stands over the dialog under its
  // caption, and the engine gets the user's answer.
  const SKREQuestion erase{BurnText(kTextEraseFirst), MB_YESNO | MB_ICONQUESTION};
  for (const int answer : {IDYES, IDNO}) {
    // Zero is neither IDYES nor IDNO, so an answer that got lost on its way back would show.
    LRESULT answered = 0;
    std::wstring caption;
    EXPECT_EQ(Text(kTextEraseFirst), AnswerBox(answer, [&] { answered = Notify(kNotifyQuestion, &erase); }, &caption));
    EXPECT_EQ(answer, answered);
    EXPECT_EQ(title, caption);
  }
  // While the medium is erased, Escape asks whether to stop the erasing: no lets it go on,
  // yes cancels the engine's work and the dialog waits for the engine's end of the burn.
  State(kStateErasing);
  const auto escape = [&] { SendMessageW(hwnd_, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0); };
  EXPECT_EQ(Text(kTextStopErase), AnswerBox(IDNO, escape));
  EXPECT_EQ(kStateErasing, dialog_->State());
  EXPECT_EQ(Text(kTextStopErase), AnswerBox(IDYES, escape));
  EXPECT_EQ(D::kCancelling, dialog_->State());
  EXPECT_TRUE(IsWindowVisible(hwnd_));
  EXPECT_EQ(Text(kTextCloseButton), ItemText(hwnd_, D::kCloseButton));
  // The erase exists only as a state sent by the test, so the test also sends the state that ends
  // the waiting.
  State(kStateReady);
  Close();
}

// In a process of its own, where no thread can start: the engine's failure is in the log, every
// control is disabled and Escape still closes the dialog.
TEST_F(KdiscDialogTest, AnEngineWhoseWorkerCannotStartLeavesOnlyClosing) {
  // In this style the child process runs the test binary anew, so the refusal of threads stays out
  // of the process that runs the other tests.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // This is a regular expression matched against what the child writes to stderr; the failure text
  // goes in unescaped, so special characters in it would act as such.
  const std::string expected = "failed=1 state=0 enabled=0 log=.*" + std::string(BurnText(kTextOperationFailed)) +
                               ".*HRESULT: .* closed=1";
  EXPECT_EXIT(
      {
        kelvo::test::RefuseNewThreads();
        Show(false);
        std::string log;
        for (int i = 0; i < Item(D::kLog, LB_GETCOUNT); ++i) log += kp::WideToUtf8(LogLine(i).substr(11)) + "|";
        std::fprintf(stderr, "failed=%d state=%d enabled=%zu log=%s", dialog_->StartFailed(), dialog_->State(),
                     Enabled().size(), log.c_str());
        SendMessageW(hwnd_, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        std::fprintf(stderr, " closed=%d\n", !IsWindowVisible(hwnd_));
        std::_Exit(0);  // no leak check: it would need a thread
      },
      testing::ExitedWithCode(0), expected);
}

TEST_F(KdiscDialogTest, TheSaveDialogChoosesTheImageAndCancellingStartsNothing) {
  Open(true);
  EXPECT_EQ(Text(kTextSaveImageButton), ItemText(hwnd_, D::kBurnButton));
  EXPECT_TRUE(Enabled().count(D::kBurnButton));
  SetDlgItemTextW(hwnd_, D::kLabelEdit, L"SUMMER");
  std::wstring proposed;
  // The file dialog is modal like a message box, so its answer is queued before the button is
  // pressed; when it runs, the file dialog is the active window.
  null_host::WhenIdle([&] {
    const HWND files = GetActiveWindow();
    proposed = ItemText(files, kFileNameId);
    Press(files, IDCANCEL);
  });
  SendMessageW(hwnd_, WM_COMMAND, MAKEWPARAM(D::kBurnButton, BN_CLICKED), 0);
  EXPECT_EQ(L"SUMMER.iso", proposed);
  EXPECT_EQ(kStateReady, dialog_->State());
  // A cancelled choice must not be remembered: the value is still missing and the default comes
  // back.
  EXPECT_EQ(L"", RegReadString(HKEY_CURRENT_USER, D::kSettingsKey, D::kImageFolderValue, L""));

  const fs::path image = folder_ / "images" / "summer.iso";
  fs::create_directories(image.parent_path());
  null_host::WhenIdle([&] {
    const HWND files = GetActiveWindow();
    SetDlgItemTextW(files, kFileNameId, kp::Utf8ToWide(image.string()).c_str());
    Press(files, IDOK);
  });
  SendMessageW(hwnd_, WM_COMMAND, MAKEWPARAM(D::kBurnButton, BN_CLICKED), 0);
  // Read before the wait for the burn, so the folder, with its closing slash, is stored when the
  // dialog is accepted and not when the image is finished.
  EXPECT_EQ(kp::Utf8ToWide(image.parent_path().string()) + L"/",
            RegReadString(HKEY_CURRENT_USER, D::kSettingsKey, D::kImageFolderValue, L""));
  // The state alone would not do, as it was kStateReady before the click too; the file has to be
  // there as well.
  ASSERT_TRUE(WaitFor([&] { return fs::exists(image) && dialog_->State() == kStateReady; }));
  EXPECT_EQ(Text(kTextCloseButton), ItemText(hwnd_, D::kCloseButton));
  const std::string volume = kdisc_test::RunTool("isoinfo", {"-d", "-i", image.string()});
  // The project's label was TRIP, so SUMMER shows that the text in the label control is what gets
  // written.
  EXPECT_NE(std::string::npos, volume.find("Volume id: SUMMER")) << volume;
  Close();
}

}  // namespace
