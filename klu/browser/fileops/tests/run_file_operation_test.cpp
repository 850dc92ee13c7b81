// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/browser/fileops/run_file_operation.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "kba/album.h"
#include "klu/browser/fileops/file_operation_owner.h"
#include "klu/browser/fileops/tests/finish_file_operations.h"
#include "klu/dialogs/progress/modal_progress.h"
#include "klu/browser/web/bad_name_dialogs.h"
#include "klu/tests/owned_dialog_test.h"
#include "platform/ui/queue.h"
#include "platform/ui/host_null.h"
#include "platform/ui/styles.h"
#include "platform/ui/tests/dialog_items.h"
#include "platform/ui/user.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using kelvo::test::ReadFileBytes;
using kelvo::test::WriteFileBytes;
namespace null_host = kp::ui::null_host;

// Notes the user-interface side of the events, tagged with a name.
class LogHandler : public CFileOperationCookieHandler {
 public:
  // The log is borrowed, so it must outlive the events of the operation. Several handlers may
  // share one log, and the name in front of each entry tells them apart.
  LogHandler(std::vector<std::string>* log, std::string name) : log_(log), name_(std::move(name)) {}
  void OnUIBegin() override { log_->push_back(name_ + " begin"); }
  void OnUIPause() override { log_->push_back(name_ + " pause"); }
  void OnUIResume() override { log_->push_back(name_ + " resume"); }
  // A BOOL prints as a number, so a full success logs "copy end 1" and a skip or a cancel logs
  // "copy end 0". The tests compare these exact strings.
  void OnUIEnd(BOOL success) override { log_->push_back(name_ + " end " + std::to_string(success)); }

 private:
  // No lock guards the vector. It relies on the events arriving while the test's own thread
  // dispatches its messages.
  std::vector<std::string>* log_;
  std::string name_;
};

// Builds a list in the shell's style, with a NUL behind each path. The second NUL that ends the
// list is the one c_str() supplies: /a and /b give six characters, "/a", NUL, "/b", NUL, and then
// the terminator. Pass the result on by c_str() and keep the string alive during the call.
std::wstring List(const std::vector<fs::path>& paths) {
  std::wstring list;
  for (const fs::path& path : paths) list += path.wstring() + L'\0';
  return list;
}

// Starts a background copy whose cookie logs under the name; answers its progress.
std::shared_ptr<CFileOperationProgress> StartCopy(std::vector<std::string>* log, const std::string& name,
                                                  const std::vector<fs::path>& files, const fs::path& target,
                                                  HWND owner = nullptr) {
  // The handler is added before the start, so no event can come too early to be logged.
  CFileOperationCookieImpl* cookie = CreateFileOperationCookie();
  AddCookieHandler(cookie, new LogHandler(log, name));
  const std::wstring list = List(files);
  // An EXPECT, because an ASSERT returns without a value and so does not compile in a function
  // that returns one.
  EXPECT_TRUE(RunFileOperationWithCookie(cookie, owner, target.wstring().c_str(), list.c_str(), FileOperationCopy,
                                         FALSE, FALSE, FALSE));
  // Gives up only this function's reference. The events of the running copy still reach the
  // handler afterwards.
  cookie->Release();
  // Takes the newest operation to be the last in the list, which holds as long as nothing else
  // starts one between the call above and this line.
  return RunningFileOperations().back();
}

// Dispatches this thread's messages (the cookies' hand-offs) until the condition holds.
template <typename Condition>
bool PumpUntil(Condition condition, std::chrono::milliseconds patience = std::chrono::seconds(60)) {
  // The steady clock keeps the deadline right when the system time is changed meanwhile.
  const auto end = std::chrono::steady_clock::now() + patience;
  MSG message;
  // The condition is tested before anything is dispatched, so one that already holds skips the
  // wait, though not the dispatch below.
  while (!condition() && std::chrono::steady_clock::now() < end) {
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
  // Evaluated again after the last dispatch. An operation can report that it has finished while
  // its end event still lies in the queue, so that dispatch gets the event into the log before the
  // caller looks at it.
  return condition();
}

TEST(RunFileOperation, TheLaterOfTwoCopiesRunsFirstAndTheEarlierOneFollows) {
  const fs::path from = kelvo::test::MakeTempDir("queue-from"), to = kelvo::test::MakeTempDir("queue-to");
  WriteFileBytes(from / "a.jpg", std::string(1 << 20, 'a'));
  WriteFileBytes(from / "b.jpg", "b");
  std::vector<std::string> log;
  // Neither can pass its begin before this thread dispatches its messages.
  const auto first = StartCopy(&log, "first", {from / "a.jpg"}, to);
  // Started before any message is dispatched, so the first copy is still held at its begin when
  // this one joins the queue.
  const auto second = StartCopy(&log, "second", {from / "b.jpg"}, to);
  ASSERT_TRUE(PumpUntil([&] { return first->Finished() && second->Finished(); }));
  // The first may begin before the second is registered, but it copies nothing until the
  // second has ended.
  const auto at = [&](const std::string& event) { return std::find(log.begin(), log.end(), event) - log.begin(); };
  // An event that is missing from the log gets the position log.size(), which is behind all the
  // others. A missing "first end 1" would therefore pass the next comparison, and the check of the
  // last entry is what catches it.
  EXPECT_LT(at("second begin"), at("second end 1"));
  EXPECT_LT(at("second end 1"), at("first end 1"));
  EXPECT_EQ(log.back(), "first end 1");
  EXPECT_EQ(ReadFileBytes(to / "a.jpg"), ReadFileBytes(from / "a.jpg"));
  EXPECT_EQ(ReadFileBytes(to / "b.jpg"), "b");
  EXPECT_TRUE(RunningFileOperations().empty());
}

// A copy with an owner window on the headless host with the application's texts: it asks.
class AskingCopy : public OwnedDialogTest {
 protected:
  AskingCopy() : OwnedDialogTest("Software\\KelvoAskingCopyTest", L"AskingCopyOwner") {}
};

// Copies one file onto a taken name once per button, and compares the whole target folder as well
// as the reported success. A skipped file counts as no success, even when the skip was the user's
// choice.
TEST_F(AskingCopy, EachButtonOfTheTakenNameQuestionDoesWhatItSays) {
  struct Case {
    int button;
    std::vector<std::pair<std::string, std::string>> result;  // the target folder afterwards
    int success;
  } const cases[] = {
      {CFileOperationOverwriteDlg::kReplaceId, {{"a.jpg", "new"}}, 1},
      {CFileOperationOverwriteDlg::kReplaceAllId, {{"a.jpg", "new"}}, 1},
      {CFileOperationOverwriteDlg::kSkipId, {{"a.jpg", "old"}}, 0},
      {CFileOperationOverwriteDlg::kSkipAllId, {{"a.jpg", "old"}}, 0},
      {CFileOperationOverwriteDlg::kRenameAllId, {{"a (2).jpg", "new"}, {"a.jpg", "old"}}, 1},
      {IDCANCEL, {{"a.jpg", "old"}}, 0},
  };
  const fs::path from = kelvo::test::MakeTempDir("answer-from");
  WriteFileBytes(from / "a.jpg", "new");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    // A fresh target for each case, so that no answer sees what an earlier one left. The source
    // can be shared because a copy leaves it in place.
    const fs::path to = kelvo::test::MakeTempDir("answer-to");
    WriteFileBytes(to / "a.jpg", "old");
    std::vector<std::string> log;
    // The owner window is what makes the copy ask.
    StartCopy(&log, "copy", {from / "a.jpg"}, to, window_);
    ASSERT_TRUE(FinishFileOperations(c.button));
    // The list of running operations may be empty before the end event is dispatched, so the log
    // is awaited separately. rfind with position 0 is a test for a prefix and accepts both "copy
    // end 0" and "copy end 1".
    ASSERT_TRUE(PumpUntil([&] { return !log.empty() && log.back().rfind("copy end", 0) == 0; }));
    std::vector<std::pair<std::string, std::string>> result;
    for (const fs::directory_entry& entry : fs::directory_iterator(to)) {
      result.emplace_back(entry.path().filename().string(), ReadFileBytes(entry.path()));
    }
    // A directory is iterated in no defined order. Sorted by bytes, "a (2).jpg" comes before
    // "a.jpg", because a space (0x20) is less than a dot (0x2E); the table above lists them that
    // way.
    std::sort(result.begin(), result.end());
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(log.back(), "copy end " + std::to_string(c.success));
  }
}

TEST_F(AskingCopy, AModalCopyShowsItsProgressWindowAndItsCancelStopsTheCopy) {
  const fs::path from = kelvo::test::MakeTempDir("modal-from");
  {
    // The inner block closes the stream, so the file is complete on disk before the copy reads it.
    std::ofstream out(from / "scan.tif", std::ios::binary);
    // 8 << 20 is 8,388,608 bytes, and 32 pieces make 268,435,456. The size matters: the copy must
    // still be running when the cancel reaches it.
    const std::string piece(8 << 20, 's');
    for (int i = 0; i < 32; ++i) out << piece;  // 256 MB of data, no holes
  }
  WriteFileBytes(from / "small.jpg", "small");
  // The strings need names because the table below keeps pointers to them.
  const std::wstring big = List({from / "scan.tif"}), small = List({from / "small.jpg"});
  struct Case {
    const std::wstring* files;
    bool cancel;
    // Null for the cancelled case, where it is not read.
    const char* arrives;
  } const cases[] = {{&small, false, "small.jpg"}, {&big, true, nullptr}};
  for (const Case& c : cases) {
    const fs::path to = kelvo::test::MakeTempDir("modal-to");
    std::wstring caption;
    HWND owner = nullptr;
    // Armed before the call below, which does not return until the copy is over. The callback
    // works on locals of this loop pass by reference.
    kp::ui::null_host::WhenIdle([&] {
      const HWND shown = ::GetActiveWindow();
      // The small copy may be over before its window is seen. The callback then gives up without
      // arming itself again and the caption stays empty, which is why the caption and the owner
      // are checked only for the cancelled copy.
      if (!::GetDlgItem(shown, CModalProgress::kBarId)) return;
      wchar_t text[128] = {};
      ::GetWindowTextW(shown, text, 128);
      caption = text;
      owner = ::GetWindow(shown, GW_OWNER);
      // Posted rather than sent, so the callback returns before the window handles the cancel.
      if (c.cancel) ::PostMessageW(shown, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    });
    EXPECT_EQ(RunFileOperationModal(window_, to.wstring().c_str(), c.files->c_str(), FileOperationCopy, FALSE, FALSE),
              !c.cancel);
    if (c.cancel) {
      EXPECT_EQ(caption, L"Copying");
      EXPECT_EQ(owner, window_);
      EXPECT_TRUE(fs::is_empty(to)) << "what was half copied is removed";
    } else {
      EXPECT_EQ(ReadFileBytes(to / c.arrives), "small");
    }
  }
  // Without an owner the copy shows nothing and is done when the call returns.
  const fs::path silent = kelvo::test::MakeTempDir("modal-silent");
  EXPECT_TRUE(RunFileOperationModal(nullptr, silent.wstring().c_str(), small.c_str(), FileOperationCopy, FALSE, FALSE));
  EXPECT_EQ(ReadFileBytes(silent / "small.jpg"), "small");
}

// Answers the question on a taken name with the button once it is open, and notes whether it
// was asked over the modal progress window.
void AnswerTakenNameWhenAsked(int button, bool* overProgress) {
  // The callback runs once, so it arms itself again through this function until the question is
  // the active window. The flag is written through the pointer at that later time and has to live
  // until then.
  kp::ui::null_host::WhenIdle([button, overProgress] {
    const HWND shown = ::GetActiveWindow();
    if (!::GetDlgItem(shown, CFileOperationOverwriteDlg::kReplaceId)) {
      // The short sleep keeps the repeated idle calls from taking a whole processor.
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      return AnswerTakenNameWhenAsked(button, overProgress);
    }
    *overProgress = ::GetDlgItem(::GetWindow(shown, GW_OWNER), CModalProgress::kBarId) != nullptr;
    ::PostMessageW(shown, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
  });
}

TEST_F(AskingCopy, AModalCopyAsksAboutATakenNameOverItsProgressWindow) {
  const fs::path from = kelvo::test::MakeTempDir("modal-taken-from");
  WriteFileBytes(from / "a.jpg", "new");
  const std::wstring list = List({from / "a.jpg"});
  struct Case {
    int button;
    // What the modal call returns: FALSE as soon as a file was skipped, although nothing failed.
    BOOL whole;
    const char* target;
  } const cases[] = {
      {CFileOperationOverwriteDlg::kReplaceId, TRUE, "new"},
      {CFileOperationOverwriteDlg::kSkipId, FALSE, "old"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    const fs::path to = kelvo::test::MakeTempDir("modal-taken-to");
    WriteFileBytes(to / "a.jpg", "old");
    bool overProgress = false;
    // Has to come before the modal call, which blocks this thread until the question is answered.
    // The callback runs from inside that call.
    AnswerTakenNameWhenAsked(c.button, &overProgress);
    EXPECT_EQ(RunFileOperationModal(window_, to.wstring().c_str(), list.c_str(), FileOperationCopy, FALSE, FALSE),
              c.whole);
    EXPECT_TRUE(overProgress);
    EXPECT_EQ(ReadFileBytes(to / "a.jpg"), c.target);
  }
}

TEST(RunFileOperation, APausedCopyWaitsUntilResumedAndACancelledOneLeavesNothing) {
  const fs::path from = kelvo::test::MakeTempDir("pause-from"), to = kelvo::test::MakeTempDir("pause-to");
  // 3 << 20 is 3,145,728 bytes.
  WriteFileBytes(from / "a.jpg", std::string(3 << 20, 'p'));
  std::vector<std::string> log;
  const auto paused = StartCopy(&log, "copy", {from / "a.jpg"}, to);
  // The button toggles: this press pauses and the next one resumes.
  paused->PressPauseButton();
  // Failure is the expected outcome here. The full 300 ms are spent dispatching messages, so a
  // copy that ignored the pause would have had its chance to finish.
  EXPECT_FALSE(PumpUntil([&] { return paused->Finished(); }, std::chrono::milliseconds(300)));
  EXPECT_FALSE(fs::exists(to / "a.jpg"));
  paused->PressPauseButton();  // nothing else runs: it runs now
  ASSERT_TRUE(PumpUntil([&] { return paused->Finished(); }));
  // The worker may announce its beginning before or after the pause was pressed; the end comes
  // only after the resume.
  const auto at = [&log](const char* entry) { return std::find(log.begin(), log.end(), entry) - log.begin(); };
  // Exactly begin, pause, resume and end. The count rules out doubled events, and it also makes
  // sure that none of the positions compared below belongs to a missing entry.
  ASSERT_EQ(log.size(), 4u) << testing::PrintToString(log);
  EXPECT_LT(at("copy pause"), at("copy resume"));
  EXPECT_LT(at("copy begin"), at("copy end 1"));
  EXPECT_EQ(log.back(), "copy end 1");
  EXPECT_EQ(ReadFileBytes(to / "a.jpg"), ReadFileBytes(from / "a.jpg"));

  log.clear();
  const fs::path other = kelvo::test::MakeTempDir("cancel-to");
  const auto cancelled = StartCopy(&log, "cancelled", {from / "a.jpg"}, other);
  // Cancelled before this thread dispatches anything, so the copy is stopped at its very
  // beginning. It still reports an end, with 0.
  cancelled->Cancel();
  ASSERT_TRUE(PumpUntil([&] { return cancelled->Finished(); }));
  EXPECT_EQ(log.back(), "cancelled end 0");
  EXPECT_TRUE(fs::is_empty(other));
}

TEST_F(AskingCopy, ABackgroundCopysHiddenOwnerHoldsItsProgressAndBringsItBackToTheFront) {
  const fs::path from = kelvo::test::MakeTempDir("owner-from"), to = kelvo::test::MakeTempDir("owner-to");
  WriteFileBytes(from / "a.jpg", std::string(3 << 20, 'o'));
  EXPECT_EQ(FindFileOperationOwner(), nullptr) << "no operation runs";
  std::vector<std::string> log;
  const auto copy = StartCopy(&log, "copy", {from / "a.jpg"}, to, window_);
  // Paused so that the operation and its window stay there for all the checks that follow.
  copy->PressPauseButton();
  // Asks for the handle anew each time, because the window does not have to exist yet when the
  // copy has just been started.
  const auto progress = [&] { return copy->ProgressWindow(); };
  ASSERT_TRUE(PumpUntil([&] { return progress() && ::IsWindowVisible(progress()); }));
  const HWND owner = FindFileOperationOwner();
  ASSERT_NE(owner, nullptr);
  EXPECT_FALSE(::IsWindowVisible(owner));
  EXPECT_EQ(::GetWindow(progress(), GW_OWNER), owner);
  wchar_t title[16] = {};
  ::GetWindowTextW(owner, title, 16);
  // The hidden owner carries the process id as a hexadecimal title: "1092" would stand for process
  // 4242. That ties the window found to this very process.
  EXPECT_EQ(std::wcstoul(title, nullptr, 16), static_cast<unsigned long>(getpid()));
  // Paused before it got far, the copy shows as not done.
  wchar_t caption[128] = {};
  // The caption may be set later than the window is shown, so a text is awaited before it is
  // judged.
  ASSERT_TRUE(PumpUntil([&] { return ::GetWindowTextW(progress(), caption, 128) > 0; }));
  // rfind with position 0 finds the text only at the very start, so any result other than 0 means
  // that the caption does not begin with "(100 %".
  EXPECT_NE(std::wstring(caption).rfind(L"(100 %", 0), 0u) << caption;

  // Minimised by its button, the progress comes back restored and in front.
  ::PostMessageW(progress(), WM_COMMAND, MAKEWPARAM(CFileOperationExDlg::kMinimiseId, BN_CLICKED), 0);
  // The click was only posted, so the window is minimised some time later.
  ASSERT_TRUE(PumpUntil([&] { return ::IsIconic(progress()) != FALSE; }));
  ::SetForegroundWindow(window_);
  // The test's own window was put in front just before. Otherwise the progress might already be
  // the foreground window and the check below would prove nothing.
  BringFileOperationForward(owner);
  EXPECT_TRUE(PumpUntil([&] { return !::IsIconic(progress()) && ::GetForegroundWindow() == progress(); }));

  copy->Cancel();
  ASSERT_TRUE(PumpUntil([&] { return copy->Finished() && RunningFileOperations().empty(); }));
  // The hidden owner goes away with the last operation, possibly a little after the list of
  // operations is empty, hence a wait of its own.
  EXPECT_TRUE(PumpUntil([&] { return FindFileOperationOwner() == nullptr; }));
  EXPECT_TRUE(fs::is_empty(to));
}

TEST(RunFileOperation, DeletesTrashOrRemoveAndRenamesNeverReplace) {
  const fs::path photos = kelvo::test::MakeTempDir("delete");
  // Each file holds its own name as its content, so a renamed or replaced file can still be
  // recognised.
  for (const char* name : {"trash.jpg", "gone.jpg", "old.jpg", "taken.jpg"}) WriteFileBytes(photos / name, name);
  const std::wstring trash = List({photos / "trash.jpg"}), gone = List({photos / "gone.jpg"});
  // The target of a rename is a plain path, not a list, so this one is built without List().
  const std::wstring old = List({photos / "old.jpg"}), taken = (photos / "taken.jpg").wstring();
  const struct {
    const wchar_t* target;
    const wchar_t* files;
    int type;
    BOOL result;
  } refused[] = {
      {L"/somewhere", trash.c_str(), FileOperationDelete, FALSE},
      {nullptr, trash.c_str(), FileOperationCopy, FALSE},
      {nullptr, L"\0", FileOperationDelete, FALSE},
      {taken.c_str(), old.c_str(), FileOperationRename, FALSE},
  };
  // Refused are a delete with a target, a copy without one, an empty list (the literal L"\0" is
  // two NULs in a row) and a rename onto a taken name. They run first, so the files must still be
  // there for the calls that succeed.
  for (const auto& c : refused) {
    EXPECT_EQ(RunFileOperation(nullptr, c.target, c.files, c.type, FALSE, FALSE), c.result) << c.type;
  }
  EXPECT_EQ(ReadFileBytes(photos / "taken.jpg"), "taken.jpg");
  EXPECT_TRUE(fs::exists(photos / "old.jpg"));

  ASSERT_TRUE(RunFileOperation(nullptr, nullptr, trash.c_str(), FileOperationDelete, FALSE, FALSE));
  ASSERT_TRUE(RunFileOperation(nullptr, nullptr, gone.c_str(), FileOperationDeletePermanently, FALSE, FALSE));
  ASSERT_TRUE(RunFileOperation(nullptr, (photos / "new.jpg").wstring().c_str(), old.c_str(), FileOperationRename, FALSE, FALSE));
  // The content "old.jpg" under the new name shows that the file was renamed and not made anew.
  EXPECT_EQ(ReadFileBytes(photos / "new.jpg"), "old.jpg");
  EXPECT_FALSE(fs::exists(photos / "trash.jpg"));
  EXPECT_FALSE(fs::exists(photos / "gone.jpg"));
  // Both deletes make the file vanish from its folder, so only the listing of the trash tells them
  // apart. The leading space and the line end in the searches make the whole path match, not a
  // part of a longer one.
  const std::string listed = kelvo::test::RunProgram("/usr/bin/trash-list").out;
  EXPECT_NE(listed.find(" " + (photos / "trash.jpg").string() + "\n"), std::string::npos) << listed;
  EXPECT_EQ(listed.find(" " + (photos / "gone.jpg").string() + "\n"), std::string::npos) << listed;
  EXPECT_TRUE(FilesWithoutTrash(List({photos / "new.jpg"}).c_str()).empty());

  // The home folder is never deleted, into the trash or otherwise.
  const std::wstring home = List({std::getenv("HOME")});
  EXPECT_FALSE(RunFileOperation(nullptr, nullptr, home.c_str(), FileOperationDeletePermanently, FALSE, FALSE));
  EXPECT_TRUE(fs::is_directory(std::getenv("HOME")));
}

TEST(RunFileOperation, AModalMoveCrossesFileSystemsAndADropCopiesWhenCopyAndMoveAreOffered) {
  if (!fs::is_directory("/dev/shm")) GTEST_SKIP() << "no tmpfs at /dev/shm";
  // The process id keeps test runs at the same time out of each other's folder.
  const fs::path shm = fs::path("/dev/shm") / ("kelvo-run-" + std::to_string(::getpid()));
  fs::create_directories(shm);
  WriteFileBytes(shm / "a.jpg", "across");
  const fs::path to = kelvo::test::MakeTempDir("modal-to");
  const std::wstring list = List({shm / "a.jpg"});
  // A rename cannot cross from one file system to another, so this move has to copy the file and
  // then remove the source. Both halves are checked.
  ASSERT_TRUE(RunFileOperationModal(nullptr, to.wstring().c_str(), list.c_str(), FileOperationMove, FALSE, FALSE));
  EXPECT_EQ(ReadFileBytes(to / "a.jpg"), "across");
  EXPECT_FALSE(fs::exists(shm / "a.jpg"));

  const std::wstring back = List({to / "a.jpg"});
  CFileOperationCookieImpl* cookie = CreateFileOperationCookie();
  // The return value is the effect chosen out of those offered, and the work itself runs in the
  // background. The files are therefore checked only after the wait below.
  EXPECT_EQ(RunDropEffectOperation(cookie, nullptr, shm.wstring().c_str(), back.c_str(), DROPEFFECT_COPY | DROPEFFECT_MOVE,
                                   FALSE),
            DROPEFFECT_COPY);
  // No effect offered means that nothing starts, and the answer is 0. The same cookie serves both
  // calls and is released after the second.
  EXPECT_EQ(RunDropEffectOperation(cookie, nullptr, shm.wstring().c_str(), back.c_str(), 0, FALSE), 0u);
  cookie->Release();
  ASSERT_TRUE(PumpUntil([&] { return RunningFileOperations().empty(); }));
  EXPECT_EQ(ReadFileBytes(shm / "a.jpg"), "across");
  EXPECT_TRUE(fs::exists(to / "a.jpg"));
  // This folder was not made by MakeTempDir, so the test removes it itself.
  fs::remove_all(shm);
}

TEST_F(AskingCopy, ADropOrPasteIntoAWebSiteAlbumAsksAboutEachUnsafeName) {
  const fs::path site = kelvo::test::MakeTempDir("site"), from = kelvo::test::MakeTempDir("dropped");
  ASSERT_TRUE(KdaAlbumMakeSystemFolderW(site.wstring().c_str()));
  tagKdaAlbumAttr attributes{};
  // The mask names the field that is to be set; the rest of the structure stays zero.
  attributes.mask = KDA_ALBUM_HTML_SITE;
  attributes.htmlSiteAlbum = 1;
  ASSERT_TRUE(KdaAlbumSetAlbumAttrW(site.wstring().c_str(), &attributes));
  WriteFileBytes(from / "day one.jpg", "day");
  WriteFileBytes(from / "plain.jpg", "plain");
  std::vector<std::wstring> asked;
  const auto answer = [&](int button) {
    // Arms an answer to one question only, so it is called again before each drop. The button is
    // captured by value because the parameter is gone by the time the callback runs.
    null_host::WhenIdle([&asked, button] {
      const HWND open = GetActiveWindow();
      // The name is read before the button is pressed, while the dialog is still open.
      asked.push_back(ItemText(open, CHtmlSiteBadNameDlg::kNameId));
      if (button == IDCANCEL) {
        Press(open, IDCANCEL);
      } else {
        SendDlgItemMessageW(open, button, BM_CLICK, 0, 0);
      }
    });
  };
  const std::wstring files = List({from / "day one.jpg", from / "plain.jpg"});
  CFileOperationCookieImpl* cookie = CreateFileOperationCookie();

  // A cancelled question drops nothing.
  answer(IDCANCEL);
  // Cancelling the question about "day one.jpg" calls off the whole drop: "plain.jpg" stays behind
  // too, although its name is fine.
  EXPECT_EQ(RunDropEffectOperation(cookie, window_, site.wstring().c_str(), files.c_str(), DROPEFFECT_MOVE, FALSE), 0u);
  ASSERT_TRUE(PumpUntil([&] { return RunningFileOperations().empty(); }));
  EXPECT_FALSE(fs::exists(site / "plain.jpg"));
  EXPECT_TRUE(fs::exists(from / "day one.jpg"));

  answer(CHtmlSiteBadNameDlg::kUseSafeNameId);
  EXPECT_EQ(RunDropEffectOperation(cookie, window_, site.wstring().c_str(), files.c_str(), DROPEFFECT_MOVE, FALSE),
            DROPEFFECT_MOVE);
  cookie->Release();
  ASSERT_TRUE(PumpUntil([&] { return RunningFileOperations().empty(); }));
  // One entry for each of the two drops. A question about "plain.jpg" would have added more.
  EXPECT_EQ(asked, (std::vector<std::wstring>{L"day one.jpg", L"day one.jpg"})) << "a web-safe name asks nothing";
  // The space in "day one.jpg" has become an underscore; the content is unchanged.
  EXPECT_EQ(ReadFileBytes(site / "day_one.jpg"), "day");
  EXPECT_EQ(ReadFileBytes(site / "plain.jpg"), "plain");
  EXPECT_FALSE(fs::exists(from / "day one.jpg"));
}

TEST(RunFileOperation, ACameraImportCopiesToOneDestinationEachReadOnlyAndADropBlockMovesItsNarrowNames) {
  const fs::path card = kelvo::test::MakeTempDir("card"), library = kelvo::test::MakeTempDir("library");
  WriteFileBytes(card / "IMG_1.JPG", "one");
  WriteFileBytes(card / "IMG_2.JPG", "two");
  fs::create_directories(library / "2026");
  const std::wstring files = List({card / "IMG_1.JPG", card / "IMG_2.JPG"});
  // Runs parallel to the list of files: the first target belongs to the first file and the second
  // to the second. Each is a full path with a new name, and they may lie in different folders.
  const std::wstring targets = List({library / "2026" / "first.jpg", library / "second.jpg"});
  // With both flags TRUE the first list is read as one destination per file, and the copies end up
  // read-only.
  ASSERT_TRUE(RunFileOperationModal(nullptr, targets.c_str(), files.c_str(), FileOperationCopy, TRUE, TRUE));
  EXPECT_EQ(ReadFileBytes(library / "2026" / "first.jpg"), "one");
  EXPECT_EQ(ReadFileBytes(library / "second.jpg"), "two");
  constexpr fs::perms kWrite = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
  // Masks out everything but the three write bits. A mode of 0444 leaves 0 here, while 0644 would
  // leave 0200 and fail.
  EXPECT_EQ(fs::status(library / "second.jpg").permissions() & kWrite, fs::perms::none);

  // A DROPFILES block with narrow names, offered for a move only.
  const std::string name = (card / "IMG_1.JPG").string();
  // The header starts as zeros, which leaves fWide at 0 and so marks the names as narrow.
  std::string block(sizeof(DROPFILES), '\0');
  // pFiles is the offset in bytes from the start of the block to the first name, here right behind
  // the header.
  reinterpret_cast<DROPFILES*>(block.data())->pFiles = sizeof(DROPFILES);
  // One NUL ends the name and the second ends the list. Appending may move the string's memory, so
  // the calls below take data() afresh rather than keep the earlier pointer.
  block += name + '\0' + '\0';
  CFileOperationCookieImpl* cookie = CreateFileOperationCookie();
  EXPECT_EQ(RunDropFilesOperation(cookie, nullptr, library.wstring().c_str(),
                                  reinterpret_cast<const DROPFILES*>(block.data()), block.size(), DROPEFFECT_MOVE,
                                  FALSE),
            DROPEFFECT_MOVE);
  // A length of 8 bytes is less than the header alone, so the block is refused with 0 before any
  // name in it counts.
  EXPECT_EQ(RunDropFilesOperation(cookie, nullptr, library.wstring().c_str(),
                                  reinterpret_cast<const DROPFILES*>(block.data()), 8, DROPEFFECT_MOVE, FALSE),
            0u);
  cookie->Release();
  ASSERT_TRUE(PumpUntil([&] { return RunningFileOperations().empty(); }));
  EXPECT_EQ(ReadFileBytes(library / "IMG_1.JPG"), "one");
  EXPECT_FALSE(fs::exists(card / "IMG_1.JPG"));
}

TEST(RunFileOperation, APhotoMovesWithItsSideFilesAndLinkedFoldersAreCopiedAsFolders) {
  // Without stored preferences side files travel and links are followed.
  const fs::path from = kelvo::test::MakeTempDir("side-from"), to = kelvo::test::MakeTempDir("side-to");
  WriteFileBytes(from / "IMG_7.dng", "raw");
  WriteFileBytes(from / "IMG_7.xmp", "<x:xmpmeta/>");
  fs::create_directories(from / "trip" / "day");
  WriteFileBytes(from / "trip" / "day" / "a.jpg", "a");
  // The link's target is relative and resolves inside "trip", so a link copied as a link would
  // work in the new place as well.
  fs::create_directory_symlink("day", from / "trip" / "shortcut");
  // Names only the raw file. The .xmp with the same stem has to come along by itself.
  const std::wstring moved = List({from / "IMG_7.dng"});
  ASSERT_TRUE(RunFileOperationModal(nullptr, to.wstring().c_str(), moved.c_str(), FileOperationMove, FALSE, FALSE));
  EXPECT_EQ(ReadFileBytes(to / "IMG_7.xmp"), "<x:xmpmeta/>");
  EXPECT_FALSE(fs::exists(from / "IMG_7.xmp"));
  EXPECT_FALSE(fs::exists(from / "IMG_7.dng"));
  const std::wstring copied = List({from / "trip"});
  ASSERT_TRUE(RunFileOperationModal(nullptr, to.wstring().c_str(), copied.c_str(), FileOperationCopy, FALSE, FALSE));
  // Needed besides the content check: reading through a link that was merely copied would give the
  // same "a". is_symlink looks at the entry itself and does not follow it.
  EXPECT_FALSE(fs::is_symlink(to / "trip" / "shortcut"));
  EXPECT_EQ(ReadFileBytes(to / "trip" / "shortcut" / "a.jpg"), "a");
}

TEST(RunFileOperation, TheMainWindowsEndCancelsEveryBackgroundCopyAndWaitsForItsThread) {
  const fs::path from = kelvo::test::MakeTempDir("end-from"), to = kelvo::test::MakeTempDir("end-to");
  WriteFileBytes(from / "a.jpg", std::string(3 << 20, 'e'));
  std::vector<std::string> log;
  const auto paused = StartCopy(&log, "paused", {from / "a.jpg"}, to);
  paused->PressPauseButton();
  // The target folder does not exist, and the copy is ended before it makes one: the check that
  // the parent is still empty covers this too.
  const auto waiting = StartCopy(&log, "waiting", {from / "a.jpg"}, to / "missing");
  waiting->PressPauseButton();  // the first one's turn again, paused too
  EndFileOperations();          // dispatches the hand-offs itself
  EXPECT_TRUE(RunningFileOperations().empty());
  EXPECT_TRUE(paused->Finished() && waiting->Finished());
  // Exactly one end per copy, so ending them neither loses the event nor reports it twice.
  EXPECT_EQ(std::count(log.begin(), log.end(), "paused end 0"), 1);
  EXPECT_EQ(std::count(log.begin(), log.end(), "waiting end 0"), 1);
  EXPECT_TRUE(fs::is_empty(to));
  EndFileOperations();  // nothing left: returns at once
}

}  // namespace

namespace {

TEST_F(AskingCopy, TwoBackgroundCopiesRunToTheirEndsWhileTheWindowThreadWaitsInAModalLoop) {
  const fs::path from = kelvo::test::MakeTempDir("modal-loop-from");
  const fs::path first = kelvo::test::MakeTempDir("modal-loop-first");
  const fs::path second = kelvo::test::MakeTempDir("modal-loop-second");
  WriteFileBytes(from / "a.jpg", "new");
  // Each copy asks about a taken name in its own progress window, on its own thread.
  WriteFileBytes(first / "a.jpg", "old");
  WriteFileBytes(second / "a.jpg", "old");
  std::vector<std::string> log;
  StartCopy(&log, "first", {from / "a.jpg"}, first, window_);
  StartCopy(&log, "second", {from / "a.jpg"}, second, window_);
  // Counts only successful ends. A copy that ended with 0 would never satisfy it, and the loop
  // below would then run into its time limit.
  const auto ended = [&log] {
    return std::count_if(log.begin(), log.end(), [](const std::string& entry) {
             return entry.find(" end 1") != std::string::npos;
           }) == 2;
  };
  // The window thread waits in a modal window of its own until both copies have told it
  // their ends, which only its modal loop hands over.
  CModalProgress waiting(CWnd::FromHandle(window_), -1, -1);
  const auto start = std::chrono::steady_clock::now();
  // A std::function with a name, because the callback has to pass itself on again, which a lambda
  // held by auto cannot do in its own initializer. It captures by reference and lives until
  // DoModal() has returned.
  std::function<void()> watch = [&] {
    AnswerTakenNameQuestions(CFileOperationOverwriteDlg::kReplaceId);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // The limit of 60 seconds closes the window even if a copy hangs, so the test fails at the
    // check of ended() instead of blocking for good.
    if (ended() || std::chrono::steady_clock::now() - start > std::chrono::seconds(60)) {
      waiting.Finish();
    } else {
      // An idle callback runs once, so it is armed anew for the next round. Once Finish() has been
      // called, this is left out and the chain ends.
      kp::ui::null_host::WhenIdle(watch);
    }
  };
  // Armed before DoModal(), which holds this thread until Finish() is called from the callback.
  kp::ui::null_host::WhenIdle(watch);
  waiting.DoModal();
  EXPECT_TRUE(ended()) << testing::PrintToString(log);
  EXPECT_EQ(ReadFileBytes(first / "a.jpg"), "new");
  EXPECT_EQ(ReadFileBytes(second / "a.jpg"), "new");
  // The ends have been logged by now, but the operations may still be listed for a moment, so this
  // waits until the list is empty.
  EXPECT_TRUE(FinishFileOperations());
}

}  // namespace
