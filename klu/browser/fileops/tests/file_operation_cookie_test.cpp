// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/browser/fileops/file_operation_cookie.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "kba/album.h"
#include "kba/drag_drop.h"
#include "platform/ui/queue.h"
#include "platform/ui/user.h"
#include "platform/win/process.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

// Writes each hook as "<hook>@<ui|worker>" into a shared log.
class RecordingHandler : public CFileOperationCookieHandler {
 public:
  // Keeps only the pointer to the log, so the log has to outlive the handler.
  RecordingHandler(std::vector<std::string>* log, DWORD uiThread) : log_(log), uiThread_(uiThread) {}
  void OnUIBegin() override { Note("UIBegin"); }
  void OnUIEnd(BOOL success) override { Note("UIEnd" + std::to_string(success)); }
  void OnUIPause() override { Note("UIPause"); }
  void OnUIResume() override { Note("UIResume"); }
  void OnThreadBegin() override { Note("ThreadBegin"); }
  void OnThreadEnd(BOOL success) override { Note("ThreadEnd" + std::to_string(success)); }
  void OnThreadPause() override { Note("ThreadPause"); }
  void OnThreadResume() override { Note("ThreadResume"); }

 private:
  // Pushes without a lock. This relies on the worker waiting while an owner-thread hook runs, so
  // that two threads never append at once.
  void Note(const std::string& hook) {
    log_->push_back(hook + (GetCurrentThreadId() == uiThread_ ? "@ui" : "@worker"));
  }
  std::vector<std::string>* log_;
  DWORD uiThread_;
};

// Raises one whole life of an operation on the calling thread; only the end carries the success
// value, which the log shows as 0 or 1.
void RaiseAll(CFileOperationCookieImpl* cookie, BOOL success) {
  cookie->OnOperationBegin();
  cookie->OnOperationPause();
  cookie->OnOperationResume();
  cookie->OnOperationEnd(success);
}

// Begin and resume count as entry, pause and end as leaving. The same order is expected whether
// the events come from the owner thread or from a worker.
TEST(FileOperationCookie, EventsReachTheOwnerThreadFirstOnEntryAndTheWorkerFirstOnLeaving) {
  std::vector<std::string> log;
  CFileOperationCookieImpl* cookie = CreateFileOperationCookie();
  ASSERT_NE(cookie, nullptr);
  AddCookieHandler(cookie, new RecordingHandler(&log, GetCurrentThreadId()));
  // Raised on the owner thread itself, both halves of each event run directly: the log is complete
  // here although no message has been dispatched.
  RaiseAll(cookie, FALSE);
  EXPECT_EQ(log, (std::vector<std::string>{"UIBegin@ui", "ThreadBegin@ui", "ThreadPause@ui", "UIPause@ui",
                                           "UIResume@ui", "ThreadResume@ui", "ThreadEnd0@ui", "UIEnd0@ui"}));

  // From a worker, the owner-thread parts run inside this thread's message dispatch while
  // the worker waits; the worker's release is the last one.
  log.clear();
  // The worker's reference is taken before its thread starts, so the release below cannot destroy
  // the cookie under it.
  cookie->AddRef();
  std::atomic<bool> done{false};
  std::thread worker([&] {
    RaiseAll(cookie, TRUE);
    cookie->Release();
    done = true;
  });
  // The worker cannot have released yet: its first event waits for this thread to dispatch
  // messages, which starts only in the loop below.
  cookie->Release();
  MSG message;
  // Joining here instead of dispatching would deadlock, with the worker waiting for its
  // owner-thread hooks and this thread for the worker.
  while (!done) {
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    std::this_thread::yield();
  }
  // Messages posted between the last peek and the end of the worker may still be queued, so the
  // queue is emptied once more after the join.
  worker.join();
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
  EXPECT_EQ(log, (std::vector<std::string>{"UIBegin@ui", "ThreadBegin@worker", "ThreadPause@worker", "UIPause@ui",
                                           "UIResume@ui", "ThreadResume@worker", "ThreadEnd1@worker",
                                           "UIEnd1@ui"}));
}

TEST(FileOperationCookie, RescansGoToTheFoldersEachOperationTouched) {
  const struct {
    std::wstring path, parent;
  } parents[] = {
      {L"/photos/a.jpg", L"/photos/"}, {L"/photos/album/", L"/photos/"}, {L"/photos", L"/"},
      {L"/", L""},                     {L"\\\\?\\/photos/b.jpg", L"/photos/"},
  };
  for (const auto& c : parents) EXPECT_EQ(ParentFolderOf(c.path), c.parent) << kp::WideToUtf8(c.path);

  const struct {
    int type;
    const wchar_t* target;
    const wchar_t* files;
    // Whether a handler is expected instead of null. With the same target /, copying /in/a.jpg
    // makes none while moving /a.jpg makes one; deleting the root makes none either, as it has no
    // parent folder.
    bool made;
  } handlers[] = {
      {FileOperationCopy, L"/photos", L"/in/a.jpg\0", true},
      {FileOperationCopy, L"/", L"/in/a.jpg\0", false},
      {FileOperationDelete, nullptr, L"/\0", false},
      {FileOperationDelete, nullptr, L"/in/a.jpg\0", true},
      {FileOperationMove, L"/", L"/a.jpg\0", true},
      {FileOperationCreateLinks, L"/photos", L"/in/a.jpg\0", false},
  };
  // These handlers are never added to a cookie, so the loop deletes them itself; deleting null
  // does nothing.
  for (const auto& c : handlers) {
    CFileOperationCookieHandler* handler = CreateForceRescanHandler(c.type, c.target, c.files);
    EXPECT_EQ(handler != nullptr, c.made) << c.type << " " << kp::WideToUtf8(c.files);
    if (handler) handler->OnUIEnd(TRUE);  // tells the folder journal without a media context
    delete handler;
  }
}

TEST(FileOperationCookie, FilesLeavingADiscAlbumLowerItsStoredSizeByWhatReallyLeft) {
  const fs::path album = kelvo::test::MakeTempDir("disc");
  ASSERT_TRUE(KdaAlbumMakeSystemFolderW(album.wstring().c_str()));
  tagKdaAlbumAttr attributes{};
  // The mask names the fields a call deals with, here both the disc flag and the stored size.
  attributes.mask = KDA_ALBUM_CD_BURN | KDA_ALBUM_CD_BURN_SIZE;
  attributes.cdBurnAlbum = 1;
  attributes.cdBurnSize = 1000;
  ASSERT_TRUE(KdaAlbumSetAlbumAttrW(album.wstring().c_str(), &attributes));
  kelvo::test::WriteFileBytes(album / "a.jpg", std::string(100, 'a'));
  kelvo::test::WriteFileBytes(album / "b.jpg", std::string(50, 'b'));
  const std::wstring files = (album / "a.jpg").wstring() + L'\0' + (album / "b.jpg").wstring() + L'\0';
  // The handler has to be created while both files are still in the album: by OnUIEnd a.jpg is
  // gone from its path and can no longer be measured there.
  const auto storedAfter = [&](BOOL success) {
    CFileOperationCookieHandler* handler = CreateCDBurnSizeHandler(FileOperationMove, files.c_str(), TRUE);
    EXPECT_NE(handler, nullptr);
    fs::rename(album / "a.jpg", album.parent_path() / "a.jpg");  // only one file left the album
    if (handler) handler->OnUIEnd(success);
    delete handler;
    // Puts the file back, and the attributes are reset to 1000 below, so the second call starts
    // from the same state as the first.
    fs::rename(album.parent_path() / "a.jpg", album / "a.jpg");
    tagKdaAlbumAttr read{};
    read.mask = KDA_ALBUM_CD_BURN_SIZE;
    KdaAlbumGetAlbumAttrW(album.wstring().c_str(), &read);
    KdaAlbumSetAlbumAttrW(album.wstring().c_str(), &attributes);
    return read.cdBurnSize;
  };
  // Success takes the whole list as gone, 1000 - 100 - 50 = 850, even though b.jpg is still there.
  // After a failure only the missing a.jpg counts, 1000 - 100 = 900.
  EXPECT_EQ(storedAfter(TRUE), 850u);
  EXPECT_EQ(storedAfter(FALSE), 900u);
  // A copy takes nothing out of the album, so there is no handler; a FALSE last argument gives
  // none even for a delete.
  EXPECT_EQ(CreateCDBurnSizeHandler(FileOperationCopy, files.c_str(), TRUE), nullptr);
  EXPECT_EQ(CreateCDBurnSizeHandler(FileOperationDelete, files.c_str(), FALSE), nullptr);
}

TEST(FileOperationCookie, APasteTellsItsDataObjectWhatItPerformed) {
  const struct {
    DWORD effect, performed;
  } cases[] = {{DROPEFFECT_COPY, 1}, {DROPEFFECT_MOVE, 2}, {DROPEFFECT_LINK, 4}, {3, 0}};
  // The effect 3 is copy and move together, not one single effect, and is reported as 0.
  for (const auto& c : cases) {
    IDataObject* data = nullptr;
    ASSERT_EQ(Kda::CreateDataObject(&data), S_OK);
    CFileOperationCookieHandler* handler = CreatePasteHandler(data, c.effect);
    ASSERT_NE(handler, nullptr);
    handler->OnUIEnd(FALSE);
    delete handler;
    // 99 is the default for a value that is not set. The performed effect is expected although the
    // operation ended with FALSE.
    EXPECT_EQ(Kda::DataObj_GetDWORD(data, Kda::GetCF_PERFORMEDDROPEFFECT(), 99), c.performed) << c.effect;
    EXPECT_EQ(Kda::DataObj_GetDWORD(data, Kda::GetCF_LOGICALPERFORMEDDROPEFFECT(), 99), c.performed) << c.effect;
    // Only a move writes this value, 0 after the failed end; for the other effects the default 99
    // comes back.
    EXPECT_EQ(Kda::DataObj_GetDWORD(data, Kda::GetCF_PASTESUCCEEDED(), 99), c.effect == DROPEFFECT_MOVE ? 0u : 99u);
    data->Release();
  }
  EXPECT_EQ(CreatePasteHandler(nullptr, DROPEFFECT_COPY), nullptr);
}

}  // namespace
