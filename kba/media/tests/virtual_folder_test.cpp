// SPDX-License-Identifier: GPL-3.0-or-later
// The folder object over real disk folders: listing, batches of reports and their
// notifications, navigation, caller data, sorting with the user's order, and selection.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "kba/cache_manager.h"
#include "kba/kim.h"
#include "kba/kim_formats.h"
#include "kba/kim_saving.h"
#include "kba/media/media_context.h"
#include "kba/media/notify.h"
#include "kba/media/shell_path.h"
#include "kba/media/tests/journal_listener.h"
#include "kba/media/virtual_folder.h"
#include "kba/media_context.h"
#include "kba/runtime/cross_thread_calls.h"
#include "kba/thread_calls.h"
#include "platform/win/files.h"
#include "platform/win/text.h"
#include "tests/support/started_media.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

// On a POSIX system path.string() hands over the name's bytes as they are, so even a name that is
// not valid UTF-8 goes through this conversion.
std::wstring Wide(const fs::path& path) { return kp::Utf8ToWide(path.string()); }

// A JPEG file of the size (black).
void SavePicture(const fs::path& path, int width, int height) {
  // Nothing is painted on the picture, so the tests tell thumbnails apart by width and height and
  // not by content.
  const HIMAGE image = KIMCreateImage(width, height, 24);
  const tagKbaFormatInfo settings{kKimFormatJPEG, 0, 90, 0, 0, 0, 0};
  // A failing ASSERT leaves this helper alone; the calling test runs on with the failure recorded.
  ASSERT_TRUE(KimSaveImageToFileW(Wide(path).c_str(), image, &settings, nullptr, nullptr, nullptr)) << path;
  KIMDeleteImage(image);
}

// The file need not exist: tests make paths for files already renamed or removed, because a report
// of a removal names the old place. EXPECT is used since ASSERT cannot leave a function that
// returns a value.
kp::ComPtr<IKluPath> PathOf(const fs::path& path) {
  kp::ComPtr<IKluPath> made;
  EXPECT_EQ(KluCreateShellPathFromPath(Wide(path).c_str(), made.Put()), S_OK);
  return made;
}

// Answers "?" when the folder will not give the item, so a bad handle shows up as a wrong name in
// a compared list instead of stopping the run. The recorder calls this while a 201 is being
// delivered, so a removed item must still give its name at that moment.
std::string NameOf(IKdaFolder* folder, KDAITEM item) {
  kp::ComPtr<IKdaItem> object;
  if (FAILED(folder->GetItem(item, object.Put(), 5))) return "?";
  wchar_t name[MAX_PATH] = {};
  object->GetDisplayName(name, MAX_PATH);
  return kp::WideToUtf8(name);
}

// Records the notifications of a folder as text: "200 a.jpg", "201 b.jpg r" (a rename half),
// "204" for the folder-wide ones.
struct Recorder {
  // Kept in order of arrival; many tests compare the whole sequence, not just its members.
  std::vector<std::string> events;
  // Static, because the sink takes a plain function and a user pointer, which here is the
  // Recorder. Names are looked up during the call, since the handle of a removed item is refused
  // once the batch is over.
  static HRESULT Callback(void* user, tagKdaContext*, int32_t code, KdaOperation*, void* data) {
    auto* self = static_cast<Recorder*>(user);
    std::string line = std::to_string(code);
    // Only codes in this range are taken to carry a KdaFolderItemChange; for others, such as 204
    // to 208, data is left untouched and the line is the bare number.
    if (code >= KDA_FOLDER_ITEM_ADDED && code <= KDA_FOLDER_THUMBNAIL) {
      const auto* change = static_cast<KdaFolderItemChange*>(data);
      line += " " + NameOf(change->folder, change->item) + ((change->flags & 1) ? " r" : "");
    }
    self->events.push_back(line);
    return S_OK;
  }
  // Leaves an empty list behind, so the next Take holds only what came after this one. Tests also
  // call it just to throw away the events of their preparations.
  std::vector<std::string> Take() { return std::exchange(events, {}); }
};

// Each test gets a context from the base class, an empty folder on disk, a cache folder and a
// recorder. The folder object itself is not opened in SetUp, so a test can put files in place
// first.
class VirtualFolder : public StartedMedia {
 protected:
  void SetUp() override {
    StartedMedia::SetUp();
    // The base class must be set up first, because the sink is made on its context. The sink keeps
    // the address of recorder_, which therefore has to live until KdaNotifyClose.
    sink_ = KdaNotifyCreateFromCallback(context_, &Recorder::Callback, &recorder_);
  }
  void TearDown() override {
    // Taken down in the reverse order of making: the folder that was advised to the sink, then the
    // sink, then the context that both were made with.
    folder_.Reset();
    KdaNotifyClose(sink_);
    StartedMedia::TearDown();
    // A test that left no such file passes here as well, as fs::remove answers false for a missing
    // one.
    fs::remove(kelvo::test::JournalPath());
  }
  // Opens the folder of `dir_`, advised to the recorder and listed once.
  void Open() {
    // The sink is advised before the listing so that the recorder hears of the first items too.
    // Tests that open the folder a second time reset folder_ beforehand, which gives them a new
    // object with nothing remembered from the old one.
    ASSERT_EQ(PathOf(dir_)->BindToObject(context_, IID_IKdaFolder, folder_.PutVoid()), S_OK);
    folder_->Advise(sink_, nullptr);
    folder_->Refresh();
    folder_->CheckForEvents();
  }
  // The default content is one byte, so files are equal in size unless a test passes its own
  // bytes.
  void Touch(const std::string& name, const std::string& bytes = "x") { kelvo::test::WriteFileBytes(dir_ / name, bytes); }
  // The names of a list in order.
  std::vector<std::string> Names(int32_t list = KDA_LIST_ITEMS, bool forward = true) {
    // Goes through an enumerator made for this call, so the answer reflects the folder's order at
    // this moment. The walk ends at the first answer that is not S_OK.
    std::vector<std::string> names;
    kp::ComPtr<IKdaFolderEnum> walk;
    EXPECT_EQ(folder_->EnumItems(list, forward, walk.Put()), S_OK);
    for (KDAITEM item = nullptr; walk->Next(&item) == S_OK;) names.push_back(NameOf(folder_.Get(), item));
    return names;
  }
  // Answers null after a recorded failure when the folder does not hold the name. The handle
  // belongs to the folder object it came from, so it has to be looked up again after a reopening.
  KDAITEM Find(const std::string& name) {
    KDAITEM item = nullptr;
    EXPECT_EQ(folder_->FindItem(PathOf(dir_ / name).Get(), &item), S_OK) << name;
    return item;
  }
  // Runs one batch of reports through the folder's updater.
  template <typename Reports>
  HRESULT Batch(Reports reports) {
    // The reports run on this thread between BeginUpdate and EndUpdate. The events are with the
    // recorder when EndUpdate returns, so callers can Take at once without CheckForEvents. The
    // result is S_FALSE when the batch changed nothing.
    kp::ComPtr<IKluFolderUpdater> updater;
    EXPECT_EQ(folder_->QueryInterface(IID_IKluFolderUpdater, updater.PutVoid()), S_OK);
    KluUpdateBatch* batch = nullptr;
    EXPECT_EQ(updater->BeginUpdate(&batch), S_OK);
    reports(updater.Get(), batch);
    return updater->EndUpdate(batch, 0);
  }

  // GoogleTest builds a new fixture object for each test, so this initialiser runs anew each time.
  const fs::path dir_ = kelvo::test::MakeTempDir("virtual_folder");
  // Kept outside dir_, since cache files written there would be listed as items and upset the
  // expected names and events.
  const fs::path cache_ = kelvo::test::MakeTempDir("virtual_folder_cache");
  KdaNotify* sink_ = nullptr;
  Recorder recorder_;
  kp::ComPtr<IKdaFolder> folder_;
};

TEST_F(VirtualFolder, ListsEveryEntryOfARealFolder) {
  // Awkward names never hide the rest of the folder.
  const std::vector<std::string> names = {"a.jpg", "with space.png", "\xC3\xA9t\xC3\xA9.jpg", "line\nbreak.jpg",
                                          "bad\xFF" "byte.jpg"};
  for (const std::string& name : names) Touch(name);
  fs::create_directory(dir_ / "sub");
  // Open() is not used here because the folder has to be looked at between advising and the first
  // listing.
  ASSERT_EQ(PathOf(dir_)->BindToObject(context_, IID_IKdaFolder, folder_.PutVoid()), S_OK);
  folder_->Advise(sink_, nullptr);
  int32_t count = -1;
  EXPECT_EQ(folder_->GetItemCount(&count, KDA_LIST_ITEMS), S_OK);
  EXPECT_EQ(count, 0) << "nothing is listed before a listing is asked for";
  // S_FALSE says that no event was waiting; after Refresh the same call answers S_OK.
  EXPECT_EQ(folder_->CheckForEvents(), S_FALSE);

  folder_->Refresh();
  EXPECT_EQ(folder_->CheckForEvents(), S_OK);
  EXPECT_EQ(folder_->GetItemCount(&count, KDA_LIST_ITEMS), S_OK);
  // Five files and the subfolder, which counts as an item like the rest.
  EXPECT_EQ(count, 6);
  const std::vector<std::string> events = recorder_.Take();
  // Six additions and the two folder-wide events. This is an ASSERT because the next lines index
  // up to 7. The order of the six is left open.
  ASSERT_EQ(events.size(), 8u);
  EXPECT_EQ(events[6], "205");
  EXPECT_EQ(events[7], "204");

  // Backwards is the reverse; lists 1, 3 and 4 need a position.
  std::vector<std::string> backwards = Names(KDA_LIST_ITEMS, false);
  std::reverse(backwards.begin(), backwards.end());
  EXPECT_EQ(backwards, Names());
  KDAITEM item = nullptr;
  // The position is null: the plain item list accepts that and gives an item, while the selection
  // list refuses it.
  EXPECT_EQ(folder_->GetNextItem(&item, nullptr, KDA_LIST_SELECTION), E_INVALIDARG);
  EXPECT_EQ(folder_->GetNextItem(&item, nullptr, KDA_LIST_ITEMS), S_OK);
  // 7 is no list number, and both calls must say so instead of answering with an empty list.
  EXPECT_EQ(folder_->GetNextItem(&item, nullptr, 7), E_INVALIDARG);
  EXPECT_EQ(folder_->GetItemCount(&count, 7), E_INVALIDARG);
}

TEST_F(VirtualFolder, BatchesAnnounceWhatChanged) {
  for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg"}) Touch(name);
  Open();
  recorder_.Take();
  // Taken while the item still exists, to be tried again after the rename has made it stale.
  KDAITEM removedA = Find("a.jpg");

  // One rename is delivered as a pair after everything else; an item added and removed in the
  // same batch is never announced.
  Touch("e.jpg");
  Touch("temp.jpg");
  fs::rename(dir_ / "a.jpg", dir_ / "z.jpg");
  fs::remove(dir_ / "b.jpg");
  EXPECT_EQ(Batch([&](IKluFolderUpdater* updater, KluUpdateBatch* batch) {
              // The first half of the rename names both the old and the new path. Its second half,
              // the finding of z.jpg, is reported last, with four unrelated reports in between,
              // and the two must still be paired.
              updater->ItemRemoved(batch, PathOf(dir_ / "a.jpg").Get(), PathOf(dir_ / "z.jpg").Get(), 0);
              updater->ItemFound(batch, PathOf(dir_ / "e.jpg").Get(), nullptr, 0);
              updater->ItemRemoved(batch, PathOf(dir_ / "b.jpg").Get(), nullptr, 0);
              updater->ItemFound(batch, PathOf(dir_ / "temp.jpg").Get(), nullptr, 0);
              updater->ItemRemoved(batch, PathOf(dir_ / "temp.jpg").Get(), nullptr, 0);
              updater->ItemFound(batch, PathOf(dir_ / "z.jpg").Get(), nullptr, 0);
            }),
            S_OK);
  // Removals come before additions although e.jpg was reported ahead of b.jpg. The pair follows,
  // its halves marked "r", and the two folder-wide events close the batch. temp.jpg leaves no
  // trace.
  EXPECT_EQ(recorder_.Take(), (std::vector<std::string>{"201 b.jpg", "200 e.jpg", "201 a.jpg r", "200 z.jpg r",
                                                        "205", "204"}));
  // A handle of a removed item is refused, not followed.
  EXPECT_EQ(folder_->SetItemData(removedA, nullptr), E_INVALIDARG);
  // A living item has a generation other than 0, so 0 serves as the answer for a stale handle.
  EXPECT_EQ(folder_->GetItemGeneration(removedA), 0u);

  // Two renames in one batch are plain removals and additions.
  fs::rename(dir_ / "c.jpg", dir_ / "c2.jpg");
  fs::rename(dir_ / "d.jpg", dir_ / "d2.jpg");
  Batch([&](IKluFolderUpdater* updater, KluUpdateBatch* batch) {
    updater->ItemRemoved(batch, PathOf(dir_ / "c.jpg").Get(), PathOf(dir_ / "c2.jpg").Get(), 0);
    updater->ItemFound(batch, PathOf(dir_ / "c2.jpg").Get(), nullptr, 0);
    updater->ItemRemoved(batch, PathOf(dir_ / "d.jpg").Get(), PathOf(dir_ / "d2.jpg").Get(), 0);
    updater->ItemFound(batch, PathOf(dir_ / "d2.jpg").Get(), nullptr, 0);
  });
  // No line carries the "r" here, and the halves are pulled apart: both removals in the order
  // reported, then both additions.
  EXPECT_EQ(recorder_.Take(),
            (std::vector<std::string>{"201 c.jpg", "201 d.jpg", "200 c2.jpg", "200 d2.jpg", "205", "204"}));

  // A listing that finds everything again announces nothing but what is gone; an empty batch
  // sends nothing.
  fs::remove(dir_ / "e.jpg");
  Batch([&](IKluFolderUpdater* updater, KluUpdateBatch* batch) {
    // Marks every held item as gone; each ItemFound below takes the mark off again. What still
    // carries it at EndUpdate is removed, here e.jpg alone.
    updater->MarkAllRemoved(batch, nullptr, 0);
    for (const char* name : {"c2.jpg", "d2.jpg", "z.jpg"}) {
      updater->ItemFound(batch, PathOf(dir_ / name).Get(), nullptr, 0);
    }
  });
  // No 205 this time: the batch added nothing, and the remaining items keep their order.
  EXPECT_EQ(recorder_.Take(), (std::vector<std::string>{"201 e.jpg", "204"}));
  EXPECT_EQ(Batch([](IKluFolderUpdater*, KluUpdateBatch*) {}), S_FALSE);
  EXPECT_TRUE(recorder_.Take().empty());

  kp::ComPtr<IKluFolderUpdater> updater;
  folder_->QueryInterface(IID_IKluFolderUpdater, updater.PutVoid());
  KluUpdateBatch* open = nullptr;
  KluUpdateBatch* second = nullptr;
  ASSERT_EQ(updater->BeginUpdate(&open), S_OK);
  // One batch may be open at a time, so the second call is refused while the first batch is still
  // usable.
  EXPECT_EQ(updater->BeginUpdate(&second), E_UNEXPECTED);
  // A change report for an item the folder does not hold is ignored, so the batch stays empty and
  // its end answers S_FALSE too.
  EXPECT_EQ(updater->ItemChanged(open, PathOf(dir_ / "nowhere.jpg").Get(), nullptr, 0), S_FALSE);
  EXPECT_EQ(updater->EndUpdate(open, 0), S_FALSE);
}

// A source's count of the reports to come sizes the folder's tables only: too small, too
// large or none, a full listing that finds the held items again and new ones, or a listing of
// the new ones alone, announces the same.
TEST_F(VirtualFolder, ACountOfReportsToComeChangesNothingTheFolderShows) {
  const std::vector<std::string> held = {"a.jpg", "b.jpg", "c.jpg"};
  std::vector<std::string> found = held;
  std::vector<std::string> announced;
  // The numbers 100 to 139 all have three digits, so order by name is order by number and `found`
  // doubles as the expected listing.
  for (int i = 100; i < 140; ++i) {
    found.push_back("new" + std::to_string(i) + ".jpg");
    announced.push_back("200 " + found.back());
  }
  announced.insert(announced.end(), {"205", "204"});
  for (const bool full : {true, false}) {
    // 0 stands for giving no count at all. Of the others 2 is too small, 43 is exact for the full
    // listing and three too many for the new ones alone, and 1000 is far too large.
    for (const size_t expected : {size_t{0}, size_t{2}, found.size(), size_t{1000}}) {
      SCOPED_TRACE(std::string(full ? "full listing" : "new ones") + ", expected " + std::to_string(expected));
      // The disk still holds the files of the round before, so it is brought back to the three
      // held ones.
      for (const std::string& name : found) fs::remove(dir_ / name);
      for (const std::string& name : held) Touch(name);
      Open();
      // Made after Open(), so the folder does not know them until the batch reports them.
      for (size_t i = held.size(); i < found.size(); ++i) Touch(found[i]);
      recorder_.Take();
      Batch([&](IKluFolderUpdater* updater, KluUpdateBatch* batch) {
        if (full) updater->MarkAllRemoved(batch, nullptr, 0);
        kp::ComPtr<IKluBatchSizing> sizing;
        ASSERT_EQ(updater->QueryInterface(IID_IKluBatchSizing, sizing.PutVoid()), S_OK);
        if (expected > 0) EXPECT_EQ(sizing->ExpectFound(batch, expected), S_OK);
        // After MarkAllRemoved the held items must be reported again, or they would be announced
        // as removed; without it the reports start at index 3, the first new file.
        for (size_t i = full ? 0 : held.size(); i < found.size(); ++i) {
          updater->ItemFound(batch, PathOf(dir_ / found[i]).Get(), nullptr, 0);
        }
      });
      EXPECT_EQ(recorder_.Take(), announced);
      EXPECT_EQ(Names(), found);
      // The next round's Open() needs an empty folder_ and a folder object that has not grown its
      // tables yet.
      folder_.Reset();
    }
  }
}

TEST_F(VirtualFolder, FollowsChangesOnDisk) {
  Touch("a.jpg");
  Open();
  EXPECT_EQ(folder_->SetChangeScanning(1), S_OK);
  // S_FALSE for scanning that is already on; the call is harmless to repeat.
  EXPECT_EQ(folder_->SetChangeScanning(1), S_FALSE);
  folder_->CheckForEvents();
  recorder_.Take();
  // Another process makes, renames and deletes files; the changes arrive through the monitor.
  kelvo::test::RunProgram("/bin/sh", {"-c", "cd '" + dir_.string() + "' && echo x > b.jpg && mv a.jpg c.jpg"});
  // Kept across the waits below: one round may bring events that a later wait asks for, and they
  // are not sent twice.
  std::vector<std::string> seen;
  auto waitFor = [&](const std::string& wanted) {
    // At most 100 pauses of 50 ms, about five seconds, before the wait gives up.
    for (int round = 0; round < 100; ++round) {
      folder_->CheckForEvents();
      for (const std::string& event : recorder_.Take()) seen.push_back(event);
      if (std::find(seen.begin(), seen.end(), wanted) != seen.end()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  };
  EXPECT_TRUE(waitFor("200 b.jpg"));
  // The system may report the move in one piece or as two separate changes, so both forms pass. If
  // the plain form came, the first wait runs to its end, but the event is in `seen` by then and
  // the second wait succeeds at once.
  EXPECT_TRUE(waitFor("200 c.jpg r") || waitFor("200 c.jpg"));
  // No wait is needed, because the removal is sent ahead of the addition that was just seen.
  EXPECT_TRUE(std::find(seen.begin(), seen.end(), "201 a.jpg r") != seen.end() ||
              std::find(seen.begin(), seen.end(), "201 a.jpg") != seen.end());
  fs::remove(dir_ / "b.jpg");
  EXPECT_TRUE(waitFor("201 b.jpg"));
  EXPECT_EQ(Names(), (std::vector<std::string>{"c.jpg"}));

  // The folder itself goes: 208.
  fs::remove_all(dir_);
  EXPECT_TRUE(waitFor("208"));
}

TEST_F(VirtualFolder, OwnItemIsKeptUntilChangesArrive) {
  Touch("a.jpg");
  Open();
  kp::ComPtr<IKdaItem> first;
  kp::ComPtr<IKdaItem> second;
  // A null handle asks for the item that stands for the folder itself.
  ASSERT_EQ(folder_->GetItem(nullptr, first.Put(), 5), S_OK);
  ASSERT_EQ(folder_->GetItem(nullptr, second.Put(), 5), S_OK);
  EXPECT_EQ(first.Get(), second.Get());
  folder_->Refresh();
  folder_->CheckForEvents();
  ASSERT_EQ(folder_->GetItem(nullptr, second.Put(), 5), S_OK);
  // `first` still holds the old object, so its address cannot have been reused and differing
  // pointers do prove a new object.
  EXPECT_NE(first.Get(), second.Get());
  // 0xC sets the bits 4 and 8 together, a combination the folder refuses.
  EXPECT_EQ(folder_->GetItem(Find("a.jpg"), second.Put(), 0xC), E_INVALIDARG);
  // Shared (flags 4) is the folder's item object; private items are new objects.
  kp::ComPtr<IKdaItem> shared;
  kp::ComPtr<IKdaItem> own;
  ASSERT_EQ(folder_->GetItem(Find("a.jpg"), shared.Put(), 4), S_OK);
  ASSERT_EQ(folder_->GetItem(Find("a.jpg"), own.Put(), 0), S_OK);
  wchar_t name[MAX_PATH];
  EXPECT_EQ(own->GetDisplayName(name, MAX_PATH), S_OK);
  EXPECT_STREQ(name, L"a.jpg");
}

TEST_F(VirtualFolder, CallerDataAndSlots) {
  Touch("a.jpg");
  Touch("b.jpg");
  Open();
  KDAITEM a = Find("a.jpg");
  KDAITEM b = Find("b.jpg");
  int marker = 0;
  EXPECT_EQ(folder_->SetItemData(a, &marker), S_OK);
  // The same pointer again changes nothing, hence S_FALSE.
  EXPECT_EQ(folder_->SetItemData(a, &marker), S_FALSE);
  KDAITEM item = nullptr;
  KDAPOSITION position = nullptr;
  // This list holds just the items with caller data, so the first one must be `a`.
  EXPECT_EQ(folder_->GetNextItem(&item, &position, KDA_LIST_ITEM_DATA), S_OK);
  EXPECT_EQ(item, a);
  void* data = nullptr;
  EXPECT_EQ(folder_->RemoveItemData(a, &data), S_OK);
  EXPECT_EQ(data, &marker);
  EXPECT_EQ(folder_->GetItemData(a, &data), S_FALSE);

  KdaDataSlot* first = nullptr;
  KdaDataSlot* second = nullptr;
  ASSERT_EQ(folder_->AllocDataSlot(&first), S_OK);
  ASSERT_EQ(folder_->AllocDataSlot(&second), S_OK);
  EXPECT_EQ(folder_->SetSlotData(b, first, nullptr, nullptr), S_OK) << "null on an item without values";
  EXPECT_EQ(folder_->GetSlotData(b, first, &data), S_FALSE);
  EXPECT_EQ(folder_->SetSlotData(a, first, &marker, nullptr), S_OK);
  // Any address that is not null will do as a value; it is not read through.
  EXPECT_EQ(folder_->SetSlotData(a, second, &data, nullptr), S_OK);
  EXPECT_EQ(folder_->FreeDataSlot(first), S_OK);
  EXPECT_EQ(folder_->GetSlotData(a, second, &data), S_OK) << "the other slot keeps its values";
  EXPECT_EQ(folder_->FreeDataSlot(second), S_OK);
  KdaDataSlot* again = nullptr;
  ASSERT_EQ(folder_->AllocDataSlot(&again), S_OK);
  // Slot numbers are given out again after freeing. The value `a` had under the first slot must
  // not turn up in the new slot of the same index.
  EXPECT_EQ(again->index, 0);
  EXPECT_EQ(folder_->GetSlotData(a, again, &data), S_FALSE);
}

TEST_F(VirtualFolder, RefusesOtherThreads) {
  Open();
  HRESULT answer = S_OK;
  // The join comes before `answer` is read, so there is no race. Its starting value S_OK would
  // fail the check if the call never stored a result.
  std::thread([&] { answer = folder_->Refresh(); }).join();
  EXPECT_EQ(answer, static_cast<HRESULT>(0xE0000488));
}

TEST_F(VirtualFolder, SortsByEveryKey) {
  // The files are chosen so that name, length, extension and age each give a different order: they
  // have 10, 2 and 5 bytes, and they are made three, one and two hours old below.
  Touch("file10.jpg", "1234567890");
  Touch("file2.png", "12");
  Touch("File1.gif", "12345");
  fs::create_directory(dir_ / "zfolder");
  // Set by hand, since files written one after another could carry times too close to tell apart.
  fs::last_write_time(dir_ / "file10.jpg", fs::file_time_type::clock::now() - std::chrono::hours(3));
  fs::last_write_time(dir_ / "file2.png", fs::file_time_type::clock::now() - std::chrono::hours(1));
  fs::last_write_time(dir_ / "File1.gif", fs::file_time_type::clock::now() - std::chrono::hours(2));
  Open();
  // Mode 2 reads digits as numbers and ignores case, so file2 stands before file10. Mode 3 goes by
  // length (2, 5, 10 bytes), 4 by extension (gif, jpg, png), 6 by time with the oldest first. A
  // negative mode reverses the files, but the subfolder stays in front.
  struct Case {
    int32_t mode;
    std::vector<std::string> order;
  } cases[] = {
      {2, {"zfolder", "File1.gif", "file2.png", "file10.jpg"}},
      {-2, {"zfolder", "file10.jpg", "file2.png", "File1.gif"}},
      {3, {"zfolder", "file2.png", "File1.gif", "file10.jpg"}},
      {4, {"zfolder", "File1.gif", "file10.jpg", "file2.png"}},
      {6, {"zfolder", "file10.jpg", "File1.gif", "file2.png"}},
      {-6, {"zfolder", "file2.png", "File1.gif", "file10.jpg"}},
  };
  for (const Case& c : cases) {
    recorder_.Take();
    EXPECT_EQ(folder_->SetSortMode(c.mode), S_OK) << c.mode;
    EXPECT_EQ(Names(), c.order) << c.mode;
    EXPECT_EQ(recorder_.Take(), (std::vector<std::string>{"205", "204"})) << c.mode;
  }
  // S_FALSE marks a mode that cannot be used, S_OK one that can. 999 and 1000, like -1180 and
  // -1181, lie on the two sides of a limit.
  for (const int32_t mode : {1, 8, 13, 999, 1181, -1181}) EXPECT_EQ(folder_->CheckSortMode(mode), S_FALSE) << mode;
  for (const int32_t mode : {0, -7, 12, 1000, -1180}) EXPECT_EQ(folder_->CheckSortMode(mode), S_OK) << mode;
  // Setting such a mode answers S_FALSE as well, not an error code.
  EXPECT_EQ(folder_->SetSortMode(8), S_FALSE);
}

// Names that differ only in case have the same order key: such pairs keep the order the sort
// has always given them, pair by pair ('a' where the lower-case name comes first).
TEST_F(VirtualFolder, NamesThatCompareEqualKeepTheirOrder) {
  constexpr int kPairs = 24;
  for (int i = 0; i < kPairs; ++i) {
    // Padded to two digits so that the pairs differ in nothing but their number. The test needs a
    // disk that tells "tie" from "TIE", or half of the 48 files would be missing.
    const std::string number = (i < 10 ? "0" : "") + std::to_string(i);
    Touch("tie" + number + ".jpg");
    Touch("TIE" + number + ".jpg");
  }
  Open();
  // One letter for each pair in listing order. For mode 2, "aaA" at the start means that tie00 and
  // tie01 precede their upper-case twins, while TIE02 precedes tie02.
  const struct {
    int32_t mode;
    std::string lowerFirst;
  } cases[] = {{2, "aaAAAAaAAAAAAAAAAAAAAAAA"}, {-2, "aaaaaAaaaaaAaaaaaaaaaaAa"}, {3, "AaAAAaAAAAAaaAAAAaaAAAAa"}};
  for (const auto& c : cases) {
    EXPECT_EQ(folder_->SetSortMode(c.mode), S_OK);
    const std::vector<std::string> names = Names();
    // An ASSERT, because the loop reads names two at a time and would run past the end of an odd
    // list.
    ASSERT_EQ(names.size(), 2u * kPairs);
    std::string lowerFirst;
    for (size_t i = 0; i < names.size(); i += 2) {
      // Both names of a step must be the same but for case; otherwise a pair was split and the
      // letter below would mean nothing.
      EXPECT_TRUE(kp::EqualsNoCase(kp::Utf8ToWide(names[i]), kp::Utf8ToWide(names[i + 1]))) << names[i];
      lowerFirst += names[i][0] == 't' ? 'a' : 'A';
    }
    EXPECT_EQ(lowerFirst, c.lowerFirst) << c.mode;
  }
}

TEST_F(VirtualFolder, UserOrderIsSavedAndReadBack) {
  for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg"}) Touch(name);
  Open();
  folder_->SetSortMode(2);
  KDAITEM moved[] = {Find("d.jpg"), Find("b.jpg")};
  // A null target means the front of the list. The moved items keep the order of the array, d
  // before b, and not the order they had in the folder.
  EXPECT_EQ(folder_->SortMoveItemsAfter(moved, 2, nullptr), S_OK);
  EXPECT_EQ(Names(), (std::vector<std::string>{"d.jpg", "b.jpg", "a.jpg", "c.jpg"}));
  const fs::path file = dir_ / "_@KdaSortData.kda";
  // Compared byte for byte: a heading, then one name a line, each ended by CR LF. The file does
  // not list itself.
  EXPECT_EQ(kelvo::test::ReadFileBytes(file), "[SortIndex]\r\nd.jpg\r\nb.jpg\r\na.jpg\r\nc.jpg\r\n");
  const DWORD attributes = GetFileAttributesW(Wide(file).c_str());
  // Both bits have to be set; other attributes the file may have are masked out.
  EXPECT_EQ(attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);

  // A new folder reads the order back, ascending even in mode -7; the listed sort file itself
  // is an item that has no place and comes last.
  folder_.Reset();
  Open();
  EXPECT_EQ(folder_->SetSortMode(-7), S_OK);
  std::vector<std::string> order = Names();
  // The sort file did not exist at the first listing but does at this one, so it is taken out
  // before the user's order is compared.
  order.erase(std::remove(order.begin(), order.end(), "_@KdaSortData.kda"), order.end());
  EXPECT_EQ(order, (std::vector<std::string>{"d.jpg", "b.jpg", "a.jpg", "c.jpg"}));
  EXPECT_EQ(folder_->ResetSortIndex(), S_OK);
  EXPECT_FALSE(fs::exists(file));
}

TEST_F(VirtualFolder, SelectionNotifiesOncePerAction) {
  for (const char* name : {"a.jpg", "b.png", "c.jpg", "d.png", "e.jpg"}) Touch(name);
  Open();
  folder_->SetSortMode(2);
  recorder_.Take();
  folder_->SelectItem(Find("a.jpg"));
  EXPECT_EQ(recorder_.Take(), (std::vector<std::string>{"207", "206"}));
  folder_->SelectItem(Find("a.jpg"));
  EXPECT_TRUE(recorder_.Take().empty()) << "an item already selected sends nothing";
  folder_->DeselectAll();
  recorder_.Take();

  folder_->SelectAll();
  // One 207 stands for all five items, and it follows the 206, whereas a single selection sends
  // the two the other way round.
  EXPECT_EQ(recorder_.Take(), (std::vector<std::string>{"206", "207"}));
  // The plain selection list runs backwards here; KDA_LIST_SELECTION_ORDERED, used below, gives
  // the items in the folder's order.
  EXPECT_EQ(Names(KDA_LIST_SELECTION), (std::vector<std::string>{"e.jpg", "d.png", "c.jpg", "b.png", "a.jpg"}));
  EXPECT_EQ(folder_->CheckSelection(TRUE), S_FALSE);

  // With everything selected, inverting leaves nothing selected, which is the empty start that the
  // range below needs.
  folder_->InvertSelection();
  EXPECT_EQ(recorder_.Take(), (std::vector<std::string>{"207", "206"}));
  EXPECT_EQ(folder_->CheckSelection(FALSE), S_FALSE);

  folder_->SelectRange(Find("b.png"), Find("d.png"));
  const std::vector<std::string> range = recorder_.Take();
  // A range sends one 207 for each item it selects: b, c and d.
  EXPECT_EQ(std::count(range.begin(), range.end(), "207"), 3);
  EXPECT_EQ(Names(KDA_LIST_SELECTION_ORDERED), (std::vector<std::string>{"b.png", "c.jpg", "d.png"}));

  // Mode 3 keeps only the selected JPEG files; mode 0 selects the matches alone.
  folder_->SelectByPatternSimple(3, L"*.jpg");
  // a.jpg and e.jpg match the pattern too, but they were not selected before and so stay out.
  EXPECT_EQ(Names(KDA_LIST_SELECTION_ORDERED), (std::vector<std::string>{"c.jpg"}));
  folder_->SelectByPatternSimple(0, L"*.png");
  EXPECT_EQ(Names(KDA_LIST_SELECTION_ORDERED), (std::vector<std::string>{"b.png", "d.png"}));
  // The name is matched without regard to case, and the earlier selection is replaced.
  folder_->SelectByName(L"E.JPG");
  EXPECT_EQ(Names(KDA_LIST_SELECTION_ORDERED), (std::vector<std::string>{"e.jpg"}));

  // Removing selected items sends their 201s and one 206, no 207.
  folder_->SelectAll();
  folder_->SetChangeScanning(1);
  folder_->CheckForEvents();
  recorder_.Take();
  fs::remove(dir_ / "a.jpg");
  fs::remove(dir_ / "b.png");
  folder_->Refresh();
  folder_->CheckForEvents();
  EXPECT_EQ(recorder_.Take(), (std::vector<std::string>{"201 a.jpg", "201 b.png", "204", "206"}));
  EXPECT_EQ(Names(KDA_LIST_SELECTION_ORDERED), (std::vector<std::string>{"c.jpg", "d.png", "e.jpg"}));
}

TEST_F(VirtualFolder, VisibleItemsGetThumbnailsThroughTheWorkerAndTheCache) {
  // The cache has to be open before the first item is made visible, since the cache-only requests
  // below look in it.
  ASSERT_EQ(KdaContextCacheManager(context_)->Open(kp::Utf8ToWide((cache_ / "cache").string()).c_str(), FALSE, 100),
            S_OK);
  SavePicture(dir_ / "a.jpg", 320, 240);
  SavePicture(dir_ / "b.jpg", 200, 300);
  // Stored landscape, tagged by exiftool as turned a quarter clockwise: its thumbnail stands.
  SavePicture(dir_ / "c.jpg", 320, 240);
  const auto tagged = kelvo::test::RunProgram("/usr/bin/exiftool", {"-q", "-overwrite_original", "-n",
                                                                     "-Orientation=6", (dir_ / "c.jpg").string()});
  ASSERT_EQ(tagged.exit_code, 0) << tagged.err;
  // Stands among the pictures but is not made visible, so no thumbnail event may name it.
  Touch("notes.txt", "not a picture");
  Open();
  recorder_.Take();
  const KDAITEM a = Find("a.jpg");
  const KDAITEM b = Find("b.jpg");
  const KDAITEM c = Find("c.jpg");
  HIMAGE thumbnail = 0;
  EXPECT_EQ(folder_->GetItemThumbnail(a, &thumbnail), S_FALSE);
  // Cache only: nothing is cached yet, so the item stays not visible.
  EXPECT_EQ(folder_->SetItemVisible(a, TRUE, TRUE), S_OK);
  EXPECT_EQ(folder_->SetItemVisible(a, TRUE, TRUE), S_OK) << "still not visible, so it is asked again";
  EXPECT_EQ(folder_->SetItemVisible(a, TRUE, FALSE), S_OK);
  EXPECT_EQ(folder_->SetItemVisible(b, TRUE, FALSE), S_OK);
  // S_FALSE, as b.jpg is already visible and its thumbnail has been asked for.
  EXPECT_EQ(folder_->SetItemVisible(b, TRUE, FALSE), S_FALSE);
  EXPECT_EQ(folder_->SetItemVisible(c, TRUE, FALSE), S_OK);
  // The events that came until every wanted one had (30 s at most), sorted.
  auto waitFor = [&](const std::vector<std::string>& wanted) {
    std::vector<std::string> seen;
    const auto complete = [&] {
      return std::all_of(wanted.begin(), wanted.end(),
                         [&](const std::string& event) { return std::count(seen.begin(), seen.end(), event) > 0; });
    };
    // Each round waits up to 100 ms for a call from the worker and then delivers the events on
    // this thread. Sorting afterwards makes the result independent of the order in which the
    // worker finishes.
    for (int round = 0; round < 300 && !complete(); ++round) {
      tcWaitForCall(100);
      KdaCheckForEvents(0);
      for (const std::string& event : recorder_.Take()) seen.push_back(event);
    }
    std::sort(seen.begin(), seen.end());
    return seen;
  };
  const std::vector<std::string> arrived{"203 a.jpg", "203 b.jpg", "203 c.jpg"};
  // Comparing the whole list also shows that no event came twice and none came for another item.
  EXPECT_EQ(waitFor(arrived), arrived);
  ASSERT_EQ(folder_->GetItemThumbnail(a, &thumbnail), S_OK);
  // The sizes follow from fitting a picture into 160 x 120 with its shape kept: 320 x 240 is
  // halved to 160 x 120, and 200 x 300 is limited by its height and becomes 80 x 120. The turned
  // c.jpg counts as 240 x 320 and gives 90 x 120.
  EXPECT_EQ(KIMWidth(thumbnail), 160);
  ASSERT_EQ(folder_->GetItemThumbnail(b, &thumbnail), S_OK);
  EXPECT_EQ(KIMHeight(thumbnail), 120);
  ASSERT_EQ(folder_->GetItemThumbnail(c, &thumbnail), S_OK);
  EXPECT_EQ(KIMWidth(thumbnail), 90) << "the thumbnail stands as the orientation tag says";
  EXPECT_EQ(KIMHeight(thumbnail), 120);

  // Out of view the thumbnail goes; back in view it comes from the cache.
  EXPECT_EQ(folder_->SetItemVisible(a, FALSE, FALSE), S_OK);
  EXPECT_EQ(folder_->GetItemThumbnail(a, &thumbnail), S_FALSE);
  // Asked for from the cache alone, so the 203 that follows proves that the first thumbnail was
  // stored there.
  EXPECT_EQ(folder_->SetItemVisible(a, TRUE, TRUE), S_OK);
  EXPECT_EQ(waitFor({"203 a.jpg"}), (std::vector<std::string>{"203 a.jpg"}));

  // A changed file drops its old thumbnail and brings a new one of its new shape.
  SavePicture(dir_ / "a.jpg", 240, 320);
  folder_->Refresh();
  folder_->CheckForEvents();
  // The item is still in view, so the new thumbnail comes without another SetItemVisible. Other
  // events may arrive in the same rounds, which is why the two are searched for and the list is
  // not compared.
  const std::vector<std::string> changed = waitFor({"202 a.jpg", "203 a.jpg"});
  EXPECT_NE(std::find(changed.begin(), changed.end(), "202 a.jpg"), changed.end());
  EXPECT_NE(std::find(changed.begin(), changed.end(), "203 a.jpg"), changed.end());
  // The handle found at the start still works: a change keeps the item, unlike a removal.
  ASSERT_EQ(folder_->GetItemThumbnail(a, &thumbnail), S_OK);
  EXPECT_EQ(KIMHeight(thumbnail), 120);
  EXPECT_EQ(KIMWidth(thumbnail), 90);
  EXPECT_EQ(folder_->GetItemThumbnail(nullptr, &thumbnail), E_INVALIDARG);
}

TEST_F(VirtualFolder, ThumbnailsArrivingInAnyOrderReachTheirOwnItemsInALargeFolder) {
  ASSERT_EQ(KdaContextCacheManager(context_)->Open(kp::Utf8ToWide((cache_ / "cache").string()).c_str(), FALSE, 400),
            S_OK);
  // Each picture has its own height, so a thumbnail given to the wrong item shows.
  constexpr int kPictures = 100;
  auto name = [](int i) { return "p" + std::to_string(1000 + i) + ".jpg"; };
  // Heights run from 10 to 109 at a width of 160, which fits 160 x 120 without scaling, so the
  // thumbnail of picture i is exactly 10 + i high.
  for (int i = 0; i < kPictures; ++i) SavePicture(dir_ / name(i), 160, 10 + i);
  Open();
  recorder_.Take();
  // Asked from the end backwards; every third is scrolled out again before its thumbnail comes.
  std::vector<KDAITEM> items;
  for (int i = 0; i < kPictures; ++i) items.push_back(Find(name(i)));
  for (int i = kPictures - 1; i >= 0; --i) ASSERT_EQ(folder_->SetItemVisible(items[i], TRUE, FALSE), S_OK);
  // No events are delivered between the two loops, so these items are withdrawn before a thumbnail
  // can have been handed to them.
  for (int i = 0; i < kPictures; i += 3) ASSERT_EQ(folder_->SetItemVisible(items[i], FALSE, FALSE), S_OK);
  // Withdrawn are 0, 3, up to 99, which is 102 / 3 = 34 items, so 66 thumbnails are to come.
  const size_t wanted = kPictures - (kPictures + 2) / 3;
  std::vector<std::string> seen;
  for (int round = 0; round < 600 && seen.size() < wanted; ++round) {
    tcWaitForCall(100);
    KdaCheckForEvents(0);
    for (const std::string& event : recorder_.Take()) seen.push_back(event);
  }
  EXPECT_EQ(seen.size(), wanted);
  for (int i = 0; i < kPictures; ++i) {
    HIMAGE thumbnail = 0;
    if (i % 3 == 0) {
      // A withdrawn item must stay without a thumbnail even if the worker had already begun on it.
      EXPECT_EQ(folder_->GetItemThumbnail(items[i], &thumbnail), S_FALSE) << name(i);
      continue;
    }
    ASSERT_EQ(folder_->GetItemThumbnail(items[i], &thumbnail), S_OK) << name(i);
    EXPECT_EQ(KIMHeight(thumbnail), 10 + i) << name(i);
  }
  // Back in view, a withdrawn item is asked again and gets its own picture.
  ASSERT_EQ(folder_->SetItemVisible(items[0], TRUE, FALSE), S_OK);
  // The condition itself takes the events, so the loop ends with the first one that arrives; what
  // counts afterwards is the thumbnail, not the event.
  for (int round = 0; round < 300 && recorder_.Take().empty(); ++round) {
    tcWaitForCall(100);
    KdaCheckForEvents(0);
  }
  HIMAGE thumbnail = 0;
  ASSERT_EQ(folder_->GetItemThumbnail(items[0], &thumbnail), S_OK);
  EXPECT_EQ(KIMHeight(thumbnail), 10);
}

TEST_F(VirtualFolder, AThumbnailFromTheCacheBringsTheItemsMetadataWithIt) {
  ASSERT_EQ(KdaContextCacheManager(context_)->Open(kp::Utf8ToWide((cache_ / "cache").string()).c_str(), FALSE, 50),
            S_OK);
  // One asked for in view (the cache is read at once), one ahead of the view (on the worker).
  const std::pair<std::string, bool> cases[] = {{"in-view.jpg", false}, {"ahead.jpg", true}};
  for (const auto& [name, ahead] : cases) {
    SavePicture(dir_ / name, 320, 240);
    const auto rated = kelvo::test::RunProgram(
        "/usr/bin/exiftool", {"-q", "-overwrite_original", "-XMP:Rating=4", (dir_ / name).string()});
    ASSERT_EQ(rated.exit_code, 0) << rated.err;
  }
  // Without `warm` both pictures are asked for in the ordinary way, to fill the cache. With it the
  // second goes through SetItemVisibleAhead, so both ways of reading the cache are covered.
  auto showAll = [&](bool warm) {
    for (const auto& [name, ahead] : cases) {
      // Looked up on each call, because the second run works on a new folder object with handles
      // of its own.
      const KDAITEM item = Find(name);
      const HRESULT asked =
          warm && ahead ? folder_->SetItemVisibleAhead(item) : folder_->SetItemVisible(item, TRUE, FALSE);
      ASSERT_EQ(asked, S_OK) << name;
    }
    // Asks for the thumbnails themselves instead of counting events, and does so before waiting,
    // since one read from the cache at once may be there already.
    for (int round = 0; round < 300; ++round) {
      KdaCheckForEvents(0);
      HIMAGE first = 0, second = 0;
      if (folder_->GetItemThumbnail(Find(cases[0].first), &first) == S_OK &&
          folder_->GetItemThumbnail(Find(cases[1].first), &second) == S_OK) {
        return;
      }
      tcWaitForCall(100);
    }
    FAIL() << "no thumbnails";
  };
  // The first folder makes the thumbnails and reads the metadata: the cache keeps both.
  Open();
  showAll(false);
  for (const auto& [name, ahead] : cases) {
    kp::ComPtr<IKdaItem> item;
    // Flag 4 gives the folder's shared item object, the one whose metadata is filled along with
    // its thumbnail; a private item would be a separate object.
    ASSERT_EQ(folder_->GetItem(Find(name), item.Put(), 4), S_OK);
    int32_t rating = 0;
    EXPECT_EQ(item->GetRating(&rating, FALSE), S_OK);
    EXPECT_EQ(rating, 4) << name;
  }
  // With the folder go its items and the ratings they had read, so the second folder can learn
  // them only from the cache or the files.
  folder_.Reset();
  // A new folder's items know no metadata until their thumbnails come from the cache with it.
  Open();
  for (const auto& [name, ahead] : cases) {
    kp::ComPtr<IKdaItem> item;
    ASSERT_EQ(folder_->GetItem(Find(name), item.Put(), 4), S_OK);
    int32_t rating = -1;
    // TRUE asks for what the item already knows, without reading the file. S_FALSE here shows that
    // the rating found later was not there from the start.
    EXPECT_EQ(item->GetRating(&rating, TRUE), S_FALSE) << name;
  }
  showAll(true);
  for (const auto& [name, ahead] : cases) {
    kp::ComPtr<IKdaItem> item;
    ASSERT_EQ(folder_->GetItem(Find(name), item.Put(), 4), S_OK);
    int32_t rating = 0;
    // Again without reading the file, so the 4 must have come in with the cached thumbnail.
    EXPECT_EQ(item->GetRating(&rating, TRUE), S_OK) << name;
    EXPECT_EQ(rating, 4) << name;
  }
}

TEST_F(VirtualFolder, LinkItemsFollowTheirTargets) {
  // The target lies outside the opened folder, so a change to it is noticed only if the folder
  // follows the link.
  const fs::path elsewhere = kelvo::test::MakeTempDir("virtual_folder_targets");
  kelvo::test::WriteFileBytes(elsewhere / "target.jpg", "first");
  fs::create_symlink(elsewhere / "target.jpg", dir_ / "link.jpg");
  Open();
  kp::ComPtr<IKdaItem> link;
  ASSERT_EQ(folder_->GetItem(Find("link.jpg"), link.Put(), 4), S_OK);
  uint32_t flags = 0;
  EXPECT_EQ(link->TestFlags(KDA_ITEM_LINK, &flags), S_OK);
  EXPECT_EQ(flags, KDA_ITEM_LINK);
  wchar_t target[MAX_PATH] = {};
  BOOL isFile = 0;
  EXPECT_EQ(link->GetTargetPath(target, MAX_PATH, &isFile), S_OK);
  EXPECT_EQ(std::wstring(target), Wide(elsewhere / "target.jpg"));
  folder_->SetChangeScanning(1);
  folder_->CheckForEvents();
  recorder_.Take();
  // Unlike a wait that collects, this one drops the events that it was not asked for, so the waits
  // must be made in the order in which things happen.
  auto waitFor = [&](const std::string& wanted) {
    for (int round = 0; round < 100; ++round) {
      folder_->CheckForEvents();
      const std::vector<std::string> events = recorder_.Take();
      if (std::find(events.begin(), events.end(), wanted) != events.end()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  };
  // Another process changes the target, then deletes it.
  kelvo::test::RunProgram("/bin/sh", {"-c", "echo changed-target > '" + (elsewhere / "target.jpg").string() + "'"});
  EXPECT_TRUE(waitFor("202 link.jpg"));
  fs::remove(elsewhere / "target.jpg");
  // The link itself is still in the folder on disk; losing its target is enough for the item to be
  // removed.
  EXPECT_TRUE(waitFor("201 link.jpg"));
}

}  // namespace
