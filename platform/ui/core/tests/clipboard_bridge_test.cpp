// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/gdi/bitmap.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/metafile.h"
#include "platform/gdi/objects.h"
#include "platform/ui/clipboard.h"
#include "platform/win/errors.h"
#include "platform/win/global_memory.h"

namespace {

using kp::ui::ClipboardItem;

// Stands in for the desktop: keeps what was published and hands out what "another program"
// put there.
class FakeBridge : public kp::ui::ClipboardBridge {
 public:
  // Each call adds one whole set, so published.size() counts the publications and published[0] is
  // the first of them. The flag is cleared because the process's own contents are now what the
  // desktop holds.
  void Publish(std::vector<ClipboardItem> items) override {
    published.push_back(std::move(items));
    foreign = false;
  }
  bool HasForeignContents() override { return foreign; }
  // Hands out a copy of desktop and clears the flag, so the next open finds nothing new. The
  // counter is how a test tells a fresh import from contents kept since an earlier one.
  std::vector<ClipboardItem> Import() override {
    ++imports;
    foreign = false;
    return desktop;
  }

  std::vector<std::vector<ClipboardItem>> published;
  std::vector<ClipboardItem> desktop;
  // Tests set this after filling desktop, which plays the part of another program's copy.
  bool foreign = false;
  int imports = 0;
};

// No terminator is added: "text" gives 4 bytes. A test that needs one passes a view that includes
// it.
std::vector<uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

// Fills a moveable block, whose address is valid only while it is locked. A successful
// SetClipboardData hands the block to the clipboard, so the tests don't free it.
HGLOBAL Block(const std::vector<uint8_t>& bytes) {
  const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
  std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
  GlobalUnlock(block);
  return block;
}

// Copies as many bytes as the block holds, not up to a terminator. The copy stays usable after the
// clipboard is closed or emptied, when the handle may no longer be.
std::vector<uint8_t> BlockBytes(HANDLE block) {
  const auto* bytes = static_cast<const uint8_t*>(GlobalLock(block));
  std::vector<uint8_t> copy(bytes, bytes + GlobalSize(block));
  GlobalUnlock(block);
  return copy;
}

// A device-dependent bitmap, as programs put on the clipboard, with the given rows of
// pixels (0x00RRGGBB), top row first.
HBITMAP Bitmap(int width, int height, const std::vector<uint32_t>& pixels) {
  // One plane of 32 bits, so each vector element is one pixel and rows need no padding; pixels
  // must hold width * height elements.
  return CreateBitmap(width, height, 1, 32, pixels.data());
}

class ClipboardBridgeTest : public testing::Test {
 protected:
  // The clipboard outlives a single test, so it is emptied first. The bridge is installed only
  // after the close, which keeps this emptying from being published and lets each test start with
  // no publications.
  void SetUp() override {
    ASSERT_TRUE(OpenClipboard(nullptr));
    ASSERT_TRUE(EmptyClipboard());
    ASSERT_TRUE(CloseClipboard());
    kp::ui::SetClipboardBridge(&bridge_);
  }
  // The bridge is a member of the fixture and is destroyed with it, so the clipboard must let go
  // of the pointer before that.
  void TearDown() override { kp::ui::SetClipboardBridge(nullptr); }

  FakeBridge bridge_;
};

TEST_F(ClipboardBridgeTest, PublishesACopyWhenTheFilledClipboardIsClosed) {
  const UINT custom = RegisterClipboardFormatW(L"Kelvo Test Items");
  ASSERT_NE(custom, 0u);
  ASSERT_TRUE(OpenClipboard(nullptr));
  ASSERT_TRUE(EmptyClipboard());
  // The bytes are only carried and compared here, not read as text, so they need not be
  // well-formed wide characters.
  ASSERT_TRUE(SetClipboardData(CF_UNICODETEXT, Block(Bytes("text"))));
  ASSERT_TRUE(SetClipboardData(custom, Block(Bytes("items"))));
  // Filling alone publishes nothing: the set goes out as a whole at the close, so the desktop does
  // not see it half filled.
  EXPECT_TRUE(bridge_.published.empty());
  ASSERT_TRUE(CloseClipboard());

  ASSERT_EQ(bridge_.published.size(), 1u);
  const std::vector<ClipboardItem>& items = bridge_.published[0];
  // Two items, in the order they were set. The CF_TEXT form that could be made from the wide text
  // is not published as a third.
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].format, CF_UNICODETEXT);
  EXPECT_TRUE(items[0].name.empty());
  EXPECT_EQ(items[0].bytes, Bytes("text"));
  // The number of a registered format is assigned at run time, so the item carries the name as
  // well. A predefined format such as CF_UNICODETEXT has a fixed number and an empty name.
  EXPECT_EQ(items[1].format, custom);
  EXPECT_EQ(items[1].name, L"Kelvo Test Items");
  EXPECT_EQ(items[1].bytes, Bytes("items"));
}

TEST_F(ClipboardBridgeTest, PublishesNothingWhenTheClipboardWasOnlyRead) {
  ASSERT_TRUE(OpenClipboard(nullptr));
  // The clipboard is empty, so the answer doesn't matter; what counts is that an open without a
  // change leaves the desktop's contents alone.
  GetClipboardData(CF_UNICODETEXT);
  ASSERT_TRUE(CloseClipboard());
  EXPECT_TRUE(bridge_.published.empty());
}

TEST_F(ClipboardBridgeTest, PublishesABitmapAsADib) {
  ASSERT_TRUE(OpenClipboard(nullptr));
  ASSERT_TRUE(EmptyClipboard());
  ASSERT_TRUE(SetClipboardData(CF_BITMAP, Bitmap(1, 1, {0x00123456})));
  ASSERT_TRUE(CloseClipboard());
  ASSERT_EQ(bridge_.published.size(), 1u);
  ASSERT_EQ(bridge_.published[0].size(), 1u);
  EXPECT_EQ(bridge_.published[0][0].format, CF_DIB);
  // The 40-byte header and one 32-bit pixel make 44 bytes; no colour table follows the header at
  // this depth.
  EXPECT_EQ(bridge_.published[0][0].bytes.size(), sizeof(BITMAPINFOHEADER) + 4);
}

// A metafile picture is a handle of this process: the desktop gets only the other formats, and
// bytes another program offers under that format are not taken in as a picture.
TEST_F(ClipboardBridgeTest, MetafilePicturesStayInTheProcess) {
  constexpr UINT kMetafilePicture = 3;
  HDC recorder = CreateMetaFileW(nullptr);
  Rectangle(recorder, 0, 0, 10, 10);
  // Closing ends the recording: the recorder can't be used any more, and the metafile handle takes
  // its place.
  const HMETAFILE metafile = CloseMetaFile(recorder);
  HGLOBAL picture = GlobalAlloc(GMEM_MOVEABLE, sizeof(METAFILEPICT));
  *static_cast<METAFILEPICT*>(GlobalLock(picture)) = METAFILEPICT{MM_ANISOTROPIC, 100, 100, metafile};
  GlobalUnlock(picture);
  ASSERT_TRUE(OpenClipboard(nullptr));
  ASSERT_TRUE(EmptyClipboard());
  ASSERT_TRUE(SetClipboardData(kMetafilePicture, picture));
  // Text is set beside the picture to show that only the picture is left out, not the whole set.
  ASSERT_TRUE(SetClipboardData(CF_UNICODETEXT, Block(Bytes("text"))));
  ASSERT_TRUE(CloseClipboard());
  ASSERT_EQ(bridge_.published.size(), 1u);
  ASSERT_EQ(bridge_.published[0].size(), 1u);
  EXPECT_EQ(bridge_.published[0][0].format, CF_UNICODETEXT);

  // These bytes hold the handle value of this process's own metafile, so a null answer below comes
  // from the format being refused and not from a made-up handle.
  METAFILEPICT forged{MM_ANISOTROPIC, 100, 100, metafile};
  std::vector<uint8_t> bytes(sizeof forged);
  std::memcpy(bytes.data(), &forged, sizeof forged);
  bridge_.desktop = {ClipboardItem{kMetafilePicture, L"", bytes}};
  bridge_.foreign = true;
  ASSERT_TRUE(OpenClipboard(nullptr));
  EXPECT_EQ(GetClipboardData(kMetafilePicture), nullptr);
  ASSERT_TRUE(CloseClipboard());
  // With no buffer the call answers the size, and 0 means the handle no longer names a metafile.
  // Taking in the desktop's contents emptied the clipboard, which deleted the metafile inside the
  // picture too.
  EXPECT_EQ(GetMetaFileBitsEx(metafile, 0, nullptr), 0u) << "the process's picture went with its contents";
}

TEST_F(ClipboardBridgeTest, AnswersABitmapAsABottomUpDib) {
  // Six different colours in a 3 by 2 picture, so that swapped rows and mirrored columns would
  // both show.
  const std::vector<uint32_t> top_down = {0x00FF0000, 0x0000FF00, 0x000000FF,  // top row
                                          0x00102030, 0x00405060, 0x00708090};
  ASSERT_TRUE(OpenClipboard(nullptr));
  ASSERT_TRUE(EmptyClipboard());
  ASSERT_TRUE(SetClipboardData(CF_BITMAP, Bitmap(3, 2, top_down)));
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_DIB));
  // One format was set and one can be made from it. The DIB counts before anyone has asked for it.
  EXPECT_EQ(CountClipboardFormats(), 2);
  const HANDLE dib = GetClipboardData(CF_DIB);
  ASSERT_NE(dib, nullptr);
  EXPECT_EQ(GetClipboardData(CF_DIB), dib);  // made once, then kept
  // The handle belongs to the clipboard, so the bytes are copied while it is still open.
  const std::vector<uint8_t> bytes = BlockBytes(dib);
  ASSERT_TRUE(CloseClipboard());

  // 40 bytes of header and 6 pixels of 4 bytes: 64 in all.
  ASSERT_EQ(bytes.size(), sizeof(BITMAPINFOHEADER) + top_down.size() * 4);
  BITMAPINFOHEADER header{};
  std::memcpy(&header, bytes.data(), sizeof header);
  EXPECT_EQ(header.biSize, sizeof(BITMAPINFOHEADER));
  EXPECT_EQ(header.biWidth, 3);
  // A positive height means that the bottom row comes first, which is the order of bottom_up
  // below.
  EXPECT_EQ(header.biHeight, 2);
  EXPECT_EQ(header.biBitCount, 32);
  EXPECT_EQ(header.biCompression, BI_RGB);
  std::vector<uint32_t> rows(top_down.size());
  std::memcpy(rows.data(), bytes.data() + sizeof header, rows.size() * 4);
  const std::vector<uint32_t> bottom_up = {0x00102030, 0x00405060, 0x00708090, 0x00FF0000, 0x0000FF00, 0x000000FF};
  // The top byte of a BI_RGB pixel carries no colour, so it is masked off before comparing.
  for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i] & 0xFFFFFF, bottom_up[i]) << i;
}

TEST_F(ClipboardBridgeTest, AMonochromeBitmapTooLargeForA32BitDibIsNotConverted) {
  // 350 MB of 1-bit pixels would need 11 GB as 32-bit pixels.
  ASSERT_TRUE(OpenClipboard(nullptr));
  ASSERT_TRUE(EmptyClipboard());
  // 70000 * 40000 is 2.8 billion pixels, already more than a signed 32-bit number holds. At 4
  // bytes each the 11.2 billion bytes would wrap in 32 bits to about 2.6 billion, so the size has
  // to be worked out in a wider type.
  const HBITMAP huge = CreateBitmap(70000, 40000, 1, 1, nullptr);
  ASSERT_NE(huge, nullptr);
  ASSERT_TRUE(SetClipboardData(CF_BITMAP, huge));
  EXPECT_EQ(GetClipboardData(CF_DIB), nullptr);
  EXPECT_EQ(GetClipboardData(CF_BITMAP), huge);
  ASSERT_TRUE(CloseClipboard());
  // The close still publishes one set, but an empty one: a bitmap leaves the process only as a
  // DIB, and none could be made.
  ASSERT_EQ(bridge_.published.size(), 1u);
  EXPECT_TRUE(bridge_.published[0].empty());
}

TEST_F(ClipboardBridgeTest, ForeignContentsReplaceTheProcessContentsAtOpen) {
  // The process's contents get an owner that isn't null, so that the null owner after the import
  // shows that it was reset. The value is only passed as a handle.
  const HWND window = reinterpret_cast<HWND>(uintptr_t{0x10010});
  ASSERT_TRUE(OpenClipboard(window));
  ASSERT_TRUE(EmptyClipboard());
  ASSERT_TRUE(SetClipboardData(CF_TEXT, Block(Bytes("ours"))));
  ASSERT_TRUE(CloseClipboard());
  ASSERT_EQ(bridge_.published.size(), 1u);
  const std::wstring theirs = L"theirs";
  // One more element than the text has, left at zero as the terminator: 7 wide characters for
  // "theirs".
  std::vector<uint8_t> wide(sizeof(wchar_t) * (theirs.size() + 1), 0);
  std::memcpy(wide.data(), theirs.data(), sizeof(wchar_t) * theirs.size());
  // The second item has no number, only a name. The receiving side finds its own number by
  // registering that name.
  bridge_.desktop = {ClipboardItem{CF_UNICODETEXT, L"", wide},
                     ClipboardItem{0, L"Kelvo Foreign Format", Bytes("named")}};
  bridge_.foreign = true;

  ASSERT_TRUE(OpenClipboard(nullptr));
  EXPECT_EQ(bridge_.imports, 1);
  const HANDLE text = GetClipboardData(CF_UNICODETEXT);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(BlockBytes(text), wide);
  // The 7 takes in the literal's terminator. The process had set CF_TEXT itself, so "ours" here
  // would mean that old and new contents were mixed.
  EXPECT_EQ(BlockBytes(GetClipboardData(CF_TEXT)), Bytes(std::string_view("theirs", 7)));  // made from theirs
  // Format names are compared without regard to case, so this gives the number under which the
  // import stored the item.
  const UINT named = RegisterClipboardFormatW(L"KELVO FOREIGN FORMAT");
  const HANDLE data = GetClipboardData(named);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(BlockBytes(data), Bytes("named"));
  EXPECT_EQ(GetClipboardOwner(), nullptr);
  ASSERT_TRUE(CloseClipboard());
  EXPECT_EQ(bridge_.published.size(), 1u);  // taking contents in is no change to publish

  ASSERT_TRUE(OpenClipboard(nullptr));  // nothing new on the desktop: nothing taken in
  EXPECT_EQ(bridge_.imports, 1);
  // The same handle as before: contents taken in stay in place from one open to the next.
  EXPECT_EQ(GetClipboardData(CF_UNICODETEXT), text);
  ASSERT_TRUE(CloseClipboard());
}

TEST_F(ClipboardBridgeTest, AvailabilityChecksTakeInForeignContents) {
  bridge_.desktop = {ClipboardItem{CF_HDROP, L"", Bytes("files")}};
  bridge_.foreign = true;
  // The clipboard isn't opened here: the check itself brings the contents in. The count after it
  // finds nothing new, so one import serves both.
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_HDROP));
  EXPECT_EQ(CountClipboardFormats(), 1);
  EXPECT_EQ(bridge_.imports, 1);
}

TEST_F(ClipboardBridgeTest, AnotherThreadCannotOpenWhileItIsOpen) {
  bridge_.desktop = {ClipboardItem{CF_HDROP, L"", Bytes("files")}};
  ASSERT_TRUE(OpenClipboard(nullptr));
  // Set after the open, which would otherwise have taken the contents in already.
  bridge_.foreign = true;
  // The variables start with values the checks below reject, so a thread that failed to write them
  // could not pass.
  BOOL opened = TRUE;
  DWORD error = 0;
  BOOL available = TRUE;
  std::thread other([&] {
    opened = OpenClipboard(nullptr);
    // The last error is kept per thread, so it has to be read on the thread whose call failed.
    error = GetLastError();
    available = IsClipboardFormatAvailable(CF_HDROP);  // no import while someone has it open
  });
  // Joining first makes the other thread's writes to these locals visible here, and the clipboard
  // stays open until that thread is done.
  other.join();
  EXPECT_FALSE(opened);
  EXPECT_EQ(error, static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_FALSE(available);
  EXPECT_EQ(bridge_.imports, 0);
  ASSERT_TRUE(CloseClipboard());
}

}  // namespace
