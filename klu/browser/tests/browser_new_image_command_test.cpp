// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's commands that bring new pictures in through the main frame, on the headless
// host: the clipboard's picture in a new editor tab, offered only while the clipboard holds a
// picture and handed to the frame, also when the browser's paste meets a bitmap; and the scan,
// which hands the frame the folder the browser shows and the browser as the dialogs' parent.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kba/drag_drop.h"
#include "klu/browser/tests/idle_module_host.h"
#include "klu/browser/operations/clipboard_operations.h"
#include "klu/browser/tests/browser_window_test.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/host_null.h"
#include "platform/ui/ole.h"
#include "platform/win/global_memory.h"
#include "platform/win/text.h"

namespace {

constexpr UINT kPasteCommand = 10420, kScanCommand = 10011;

// Records the data objects the browser hands over for a new editor image, and its scans.
class RecordingHost : public IdleModuleHost {
 public:
  BOOL PasteAsNewEditorImage(IDataObject* data) override {
    FORMATETC format{CF_DIB, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    offeredBitmaps.push_back(data != nullptr && data->QueryGetData(&format) == S_OK);
    return TRUE;
  }
  BOOL ScanIntoFolder(CWnd* browser, const wchar_t* folder) override {
    scanParent = browser;
    scannedFolders.push_back(folder);
    return TRUE;
  }
  std::vector<bool> offeredBitmaps;
  CWnd* scanParent = nullptr;
  std::vector<std::wstring> scannedFolders;
};

class BrowserNewImageTest : public BrowserWindowTest {
 protected:
  BrowserNewImageTest() : BrowserWindowTest("Software\\KelvoBrowserNewImageTest", L"BrowserNewImageTestMain", "image") {}
  void SetUp() override {
    BrowserWindowTest::SetUp();
    SetBrowserModuleHost(&host_);
    browser_.BrowseToPath(kp::Utf8ToWide(root_.string()).c_str());
  }
  void TearDown() override {
    SetBrowserModuleHost(nullptr);
    BrowserWindowTest::TearDown();
  }
  // Replaces the clipboard's contents with one block of the format.
  static void PutOnClipboard(UINT format, const void* bytes, size_t size) {
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    const HGLOBAL block = GlobalAlloc(GHND, size);
    std::memcpy(GlobalLock(block), bytes, size);
    GlobalUnlock(block);
    ASSERT_TRUE(SetClipboardData(format, block));
    CloseClipboard();
  }
  static void PutBitmap() {
    BITMAPINFOHEADER header{sizeof(BITMAPINFOHEADER), 2, 2, 1, 32, 0, 16, 0, 0, 0, 0};
    std::vector<BYTE> dib(sizeof header + 16, 0x7f);
    std::memcpy(dib.data(), &header, sizeof header);
    PutOnClipboard(CF_DIB, dib.data(), dib.size());
  }

  RecordingHost host_;
};

}  // namespace

TEST_F(BrowserNewImageTest, OfferedOnlyForAPictureAndHandingTheClipboardToTheMainFrame) {
  const wchar_t text[] = L"plain text";
  PutOnClipboard(CF_UNICODETEXT, text, sizeof text);
  EXPECT_FALSE(Enabled(kNewImageFromClipboardCommand)) << "a text is no picture";
  const char header[16] = {};
  PutOnClipboard(Kda::GetCF_KLU_EDITOR_HEADER(), header, sizeof header);
  EXPECT_TRUE(Enabled(kNewImageFromClipboardCommand)) << "the editor's own image";
  PutBitmap();
  EXPECT_TRUE(Enabled(kNewImageFromClipboardCommand)) << "a bitmap";
  ::SendMessageW(browser_.GetSafeHwnd(), WM_COMMAND, kNewImageFromClipboardCommand, 0);
  EXPECT_EQ(host_.offeredBitmaps, std::vector<bool>{true});
}

TEST_F(BrowserNewImageTest, ABitmapPastedIntoTheFolderBecomesANewEditorImage) {
  PutBitmap();
  ::SendMessageW(browser_.GetSafeHwnd(), WM_COMMAND, kPasteCommand, 0);
  kp::ui::null_host::PumpMessages();
  EXPECT_EQ(host_.offeredBitmaps, std::vector<bool>{true});
}

TEST_F(BrowserNewImageTest, TheScanGoesToTheMainFrameWithTheShownFolderAndTheBrowser) {
  ::SendMessageW(browser_.GetSafeHwnd(), WM_COMMAND, kScanCommand, 0);
  EXPECT_EQ(host_.scannedFolders, (std::vector<std::wstring>{kp::Utf8ToWide(root_.string())}));
  EXPECT_EQ(host_.scanParent, &browser_);
}
