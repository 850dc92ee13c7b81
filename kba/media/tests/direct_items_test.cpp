// SPDX-License-Identifier: GPL-3.0-or-later
// Direct image items over images a caller holds, and loaded records freed and copied by kind.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>

#include "kba/direct_items.h"
#include "kba/folder_items.h"
#include "kba/kim.h"
#include "kba/kim_formats.h"
#include "kba/kim_info.h"
#include "kba/kim_saving.h"
#include "kba/media/media_context.h"
#include "kba/media/notify.h"
#include "kba/media_events.h"
#include "kba/runtime/cross_thread_calls.h"
#include "kba/thread_calls.h"
#include "platform/ui/clipboard.h"
#include "platform/win/clock.h"
#include "platform/win/global_memory.h"
#include "platform/win/process.h"
#include "platform/win/sync.h"
#include "tests/support/started_media.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

// Stores the delivered handle through user, which must point to an HIMAGE that is still alive when
// the event arrives. The handle travels in data itself, so it is cast and not dereferenced. The
// receiver deletes the image.
HRESULT Collect(void* user, tagKdaContext*, int32_t code, KdaOperation*, void* data) {
  EXPECT_EQ(code, KDA_EVENT_THUMBNAIL);
  *static_cast<HIMAGE*>(user) = reinterpret_cast<HIMAGE>(data);
  return S_OK;
}

// Adds JPEG files in a folder of their own to the started media; the inherited context_ is what
// the tests pass to LoadImage and RequestImage.
class DirectItems : public StartedMedia {
 protected:
  // Saves an image of which only the size matters and returns its path. A failed save is recorded
  // by EXPECT_TRUE but does not stop the caller, which then goes on with a path that may have no
  // file.
  fs::path SavedJpeg(const std::string& name, int width, int height) {
    const fs::path path = dir_ / name;
    const HIMAGE image = KIMCreateImage(width, height, 24);
    const tagKbaFormatInfo jpeg{kKimFormatJPEG, 0, 90, 0, 0, 0, 0};
    EXPECT_TRUE(KimSaveImageToFileW(path.wstring().c_str(), image, &jpeg, nullptr, nullptr, nullptr));
    KIMDeleteImage(image);
    return path;
  }

  const fs::path dir_ = kelvo::test::MakeTempDir("direct_items");
};

TEST_F(DirectItems, NamesSizesAndImageInfoComeFromThePathAndThePreview) {
  const fs::path file = SavedJpeg("photo one.jpg", 32, 16);
  const HIMAGE preview = KIMCreateImage(100, 480, 24);
  // The width is given as 640 while height and bit depth are -1, so those two fall back to the
  // preview: 480 and 24. The file is 32 x 16, so none of the expected numbers can come from it.
  IKdaItem* item = KdaCreateDirectKdaItemExternalWHB(preview, 0, TRUE, file.wstring().c_str(), 640, -1, -1, nullptr);
  ASSERT_NE(item, nullptr);
  int32_t type = 0, width = 0, height = 0, bits = 0;
  uint32_t flags = 0;
  ASSERT_EQ(item->GetImageInfo(&type, &width, &height, &bits, &flags), S_OK);
  EXPECT_EQ(type, 1);
  EXPECT_EQ(width, 640);
  EXPECT_EQ(height, 480);
  EXPECT_EQ(bits, 24);
  EXPECT_EQ(flags, 3u);
  wchar_t text[260];
  ASSERT_EQ(item->GetDisplayName(text, 260), S_OK);
  EXPECT_EQ(std::wstring(text), L"photo one.jpg");
  EXPECT_EQ(item->GetTypeName(text, 260), S_FALSE);
  // The high half starts at 9 so that the zero expected below proves GetFileSize wrote it.
  uint32_t low = 0, high = 9;
  ASSERT_EQ(item->GetFileSize(&low, &high), S_OK);
  EXPECT_EQ(low, fs::file_size(file));
  EXPECT_EQ(high, 0u);
  int32_t kind = 0;
  EXPECT_EQ(item->GetKind(&kind), S_OK);
  EXPECT_EQ(kind, KDA_KIND_FILE);
  IKluPath* path = nullptr;
  EXPECT_EQ(item->GetPath(&path), E_NOTIMPL);
  EXPECT_EQ(item->CommitChanges(), S_FALSE);
  item->Release();

  // Width 10 and depth 8 are given, but a height of -1 has no preview to fall back on, and the
  // query fails as a whole.
  item = KdaCreateDirectKdaItemExternalWHB(0, 0, FALSE, (dir_ / "missing.jpg").wstring().c_str(), 10, -1, 8, nullptr);
  EXPECT_EQ(item->GetImageInfo(&type, &width, &height, &bits, &flags), E_UNEXPECTED);
  EXPECT_EQ(item->GetFileSize(&low, nullptr), E_FAIL);
  EXPECT_EQ(item->CommitChanges(), E_ACCESSDENIED);
  item->Release();
  // The items only borrow the preview: releasing them leaves it alive, and the test deletes it
  // once they are gone.
  KIMDeleteImage(preview);
}

// Previews that fit keep their size and larger ones shrink in proportion: 640 x 480 becomes 160 x
// 120 at a quarter, 300 x 600 becomes 60 x 120 at a fifth. Each case is run through the direct
// load and then through the request with a notification.
TEST_F(DirectItems, ThumbnailsFitTheContextSizeAndArriveThroughTheWorker) {
  struct Case {
    int width, height, thumbWidth, thumbHeight;
  };
  for (const Case& c : {Case{100, 80, 100, 80}, Case{640, 480, 160, 120}, Case{300, 600, 60, 120}}) {
    const HIMAGE preview = KIMCreateImage(c.width, c.height, 24);
    IKdaItem* item = KdaCreateDirectKdaItem(preview, L"");
    // Kind starts at 7 so that the check after the refused load proves the record is reset on
    // failure too.
    KdaLoadedImage record{7, nullptr, 0};
    EXPECT_EQ(item->LoadImage(context_, KDA_LOAD_SCREEN_PREVIEW, &record), E_NOTIMPL);
    EXPECT_EQ(record.kind, KDA_LOADED_NONE);
    ASSERT_EQ(item->LoadImage(context_, KDA_LOAD_THUMBNAIL, &record), S_OK);
    ASSERT_EQ(record.kind, KDA_LOADED_IMAGE);
    const auto thumbnail = reinterpret_cast<HIMAGE>(record.object);
    // Even a preview that needs no scaling yields a separate image; otherwise freeing the record
    // would take the caller's preview with it.
    EXPECT_NE(thumbnail, preview);
    EXPECT_EQ(KIMWidth(thumbnail), c.thumbWidth);
    EXPECT_EQ(KIMHeight(thumbnail), c.thumbHeight);
    KdaFreeLoadedImage(&record);
    EXPECT_EQ(record.object, nullptr);

    HIMAGE delivered = 0;
    // The notification keeps the address of delivered, so it has to be closed before that variable
    // goes out of scope.
    KdaNotify* notify = KdaNotifyCreateFromCallback(context_, Collect, &delivered);
    KdaOperation* operation = nullptr;
    EXPECT_EQ(item->RequestImage(context_, KDA_LOAD_LARGE_PREVIEW, notify, &operation), E_NOTIMPL);
    ASSERT_EQ(item->RequestImage(context_, KDA_LOAD_THUMBNAIL, notify, &operation), S_OK);
    ASSERT_NE(operation, nullptr);
    // The answer to the request comes as an event, so delivered can be relied on only after this
    // call.
    KdaCheckForEvents(0);
    ASSERT_NE(delivered, 0u);
    EXPECT_EQ(KIMWidth(delivered), c.thumbWidth);
    KIMDeleteImage(delivered);
    KdaNotifyClose(notify);
    item->Release();
    KIMDeleteImage(preview);
  }
}

TEST_F(DirectItems, MetadataIsWrittenIntoTheCallersImageOnlyWhenWritable) {
  const HIMAGE image = KIMCreateImage(20, 10, 24);
  IKdaItem* item = KdaCreateDirectKdaItem(image, L"");
  std::wstring title = L"Harbour at dawn";
  InfoItemDetails details{};
  details.id = 4;
  details.type = kInfoTypeText;
  // The size is in bytes and includes the terminator: 15 characters make 16 wide units.
  details.size = static_cast<uint32_t>((title.size() + 1) * sizeof(wchar_t));
  ASSERT_EQ(item->SetDetailValue(title.c_str(), &details), S_OK);
  InfoItemDetails time{};
  time.id = KDA_DETAIL_MODIFIED;
  EXPECT_EQ(item->SetDetailValue(nullptr, &time), E_UNEXPECTED);
  wchar_t read[64] = {};
  InfoItemDetails readBack{};
  readBack.id = 4;
  readBack.size = sizeof read;
  // Reads from the image and not through the item, which shows that the item wrote into the
  // caller's image rather than into a copy.
  ASSERT_TRUE(KimInfoGetDataValue(image, read, &readBack));
  EXPECT_EQ(std::wstring(read), title);
  // Set again so that the second read offers the whole buffer, whatever the first one left in the
  // field.
  readBack.size = sizeof read;
  EXPECT_EQ(item->GetDetailValue(read, &readBack), S_OK);
  // The 7 must be replaced by 0: an item without a rating answers S_FALSE and still writes the
  // output.
  int32_t rating = 7;
  EXPECT_EQ(item->GetRating(&rating, FALSE), S_FALSE);
  EXPECT_EQ(rating, 0);
  // GetRating reads this same detail, so the 4 stored here comes back as the rating. An integer
  // travels inside the details, hence the null data pointer.
  InfoItemDetails stars{};
  stars.id = 91;
  stars.type = kInfoTypeInteger;
  stars.value.integer = 4;
  ASSERT_EQ(item->SetDetailValue(nullptr, &stars), S_OK);
  EXPECT_EQ(item->GetRating(&rating, FALSE), S_OK);
  EXPECT_EQ(rating, 4);
  uint32_t flags = 0;
  ASSERT_EQ(item->TestFlags(KDA_ITEM_METADATA_WRITABLE, &flags), S_OK);
  EXPECT_EQ(flags, KDA_ITEM_METADATA_WRITABLE) << "a writable item says its metadata can be written";
  item->Release();

  // The image is the one just written through the other item, so the refusal below comes from this
  // item's FALSE argument and not from the image.
  IKdaItem* readOnly = KdaCreateDirectKdaItemExternalWHB(image, image, FALSE, L"", -1, -1, -1, nullptr);
  EXPECT_EQ(readOnly->SetDetailValue(title.c_str(), &details), E_ACCESSDENIED);
  ASSERT_EQ(readOnly->TestFlags(0xFFFFFFFF, &flags), S_OK);
  EXPECT_EQ(flags & KDA_ITEM_METADATA_WRITABLE, 0u);
  readOnly->Release();
  KIMDeleteImage(image);
}

TEST_F(DirectItems, InformationImageLoadedFromTheFileIsTheItemsAndReadOnly) {
  const fs::path file = SavedJpeg("taken.jpg", 64, 48);
  // Needs exiftool at this path. The date has to be in the file before the item first reads its
  // information from there.
  const auto tool = kelvo::test::RunProgram(
      "/usr/bin/exiftool", {"-q", "-overwrite_original", "-DateTimeOriginal=2021:05:06 07:08:09", file.string()});
  ASSERT_EQ(tool.exit_code, 0) << tool.err;
  const HIMAGE preview = KIMCreateImage(64, 48, 24);
  IKdaItem* item = KdaCreateDirectKdaItemExternalWHB(preview, 0, TRUE, file.wstring().c_str(), -1, -1, -1, nullptr);
  uint32_t flags = 0;
  ASSERT_EQ(item->TestFlags(0xFFFFFFFF, &flags), S_OK);
  EXPECT_EQ(flags & (0x80 | KDA_ITEM_METADATA_WRITABLE), 0x80u) << "an item that loaded its own file writes nothing";
  InfoItemDetails date{};
  date.id = KDA_DETAIL_ITEM_DATE;
  ASSERT_EQ(item->GetDetailValue(nullptr, &date), S_OK);
  EXPECT_EQ(date.type, kInfoTypeFileTime);
  SYSTEMTIME when{};
  // Only the date is compared; the hour is not covered by this test.
  ASSERT_TRUE(FileTimeToSystemTime(&date.value.time, &when));
  EXPECT_EQ(when.wYear, 2021);
  EXPECT_EQ(when.wMonth, 5);
  EXPECT_EQ(when.wDay, 6);
  InfoItemDetails title{};
  title.id = 4;
  EXPECT_EQ(item->SetDetailValue(L"x", &title), E_UNEXPECTED);
  // A pointer that must not be followed; it only shows that Reconcile clears the output when it
  // has no replacement.
  IKdaItem* replacement = reinterpret_cast<IKdaItem*>(1);
  EXPECT_EQ(item->Reconcile(nullptr, &replacement, nullptr, nullptr), S_FALSE);
  EXPECT_EQ(replacement, nullptr);
  item->Release();

  IKdaItem* noFile = KdaCreateDirectKdaItemExternalWHB(preview, 0, TRUE, L"", -1, -1, -1, nullptr);
  EXPECT_EQ(noFile->TestFlags(0xFFFFFFFF, &flags), E_UNEXPECTED);
  noFile->Release();
  KIMDeleteImage(preview);
}

// An object that counts its releases and the thread of the last one.
class Counted : public IUnknown {
 public:
  HRESULT QueryInterface(REFIID, void** out) override {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++references; }
  // The thread is noted before the count drops, so whoever sees zero also sees the right thread.
  // Nothing is deleted, because the tests keep these objects on the stack.
  ULONG Release() override {
    releasedOn = GetCurrentThreadId();
    return --references;
  }
  std::atomic<ULONG> references{1};
  std::atomic<DWORD> releasedOn{0};
};

TEST_F(DirectItems, RecordsAreFreedByKindMediaObjectsOnTheirOwnersThread) {
  const HIMAGE image = KIMCreateImage(4, 4, 24);
  // A kind that is not known is only reset to none. Its object stays untouched, and the image is
  // used again below.
  KdaLoadedImage unknown{9, reinterpret_cast<void*>(image), 0};
  KdaFreeLoadedImage(&unknown);
  EXPECT_EQ(unknown.kind, KDA_LOADED_NONE);
  EXPECT_EQ(unknown.object, reinterpret_cast<void*>(image));
  KdaLoadedImage still{KDA_LOADED_IMAGE, reinterpret_cast<void*>(image), 0};
  ASSERT_TRUE(KdaCopyToClipboard(&still));
  ASSERT_TRUE(OpenClipboard(nullptr));
  const auto* header = static_cast<const BITMAPINFOHEADER*>(GlobalLock(GetClipboardData(CF_DIB)));
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(header->biWidth, 4);
  GlobalUnlock(GetClipboardData(CF_DIB));
  CloseClipboard();
  // Frames cannot go to the clipboard but can be freed. This record ends the image's life, so no
  // KIMDeleteImage follows.
  KdaLoadedImage frames{KDA_LOADED_FRAMES, reinterpret_cast<void*>(image), 0};
  EXPECT_FALSE(KdaCopyToClipboard(&frames));
  KdaFreeLoadedImage(&frames);
  EXPECT_EQ(frames.object, nullptr);

  Counted here;
  // The record names the current thread as owner, so the release has already happened when the
  // call returns.
  KdaLoadedImage audio{KDA_LOADED_AUDIO, &here, GetCurrentThreadId()};
  KdaFreeLoadedImage(&audio);
  EXPECT_EQ(here.references, 0u);

  // A thread that takes cross-thread calls gets its object's release.
  Counted there;
  std::atomic<DWORD> owner{0};
  const HANDLE released = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::thread thread([&] {
    tcAttachThread();
    // Published only after the thread is attached; the main thread waits for it, so the release is
    // not sent to a thread that cannot take calls yet.
    owner = GetCurrentThreadId();
    while (there.references != 0) {
      // The bounded wait lets the loop look at the count again even if no call arrives.
      tcWaitForCall(50);
      tcProcessCalls(0);
    }
    tcDetachThread();
    SetEvent(released);
  });
  while (owner == 0) std::this_thread::yield();
  KdaLoadedImage video{KDA_LOADED_VIDEO, &there, owner};
  KdaFreeLoadedImage(&video);
  EXPECT_EQ(video.object, nullptr);
  EXPECT_EQ(WaitForSingleObject(released, 30000), WAIT_OBJECT_0);
  thread.join();
  EXPECT_EQ(there.releasedOn, owner);
  CloseHandle(released);
}

}  // namespace
