// SPDX-License-Identifier: GPL-3.0-or-later
// The image list on the headless host: records and checks, check-box clicks and Space spread to
// the selection with the parent told, Ctrl+A and Escape, two items of one web address filled
// from a server this test starts on loopback with one download, the answer's header lines
// shown by the list while Shift is held, the list filled from a real folder, and a keyed
// picture from the media layer shown composed onto white.
#include "klu/controls/lists/image_list_ctrl.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <utility>
#include <vector>

#include "kba/folder_api.h"
#include "kba/folder_items.h"
#include "kba/kim.h"
#include "kba/kim_loading.h"
#include "kba/kim_transparency.h"
#include "kba/media_context.h"
#include "kba/media_events.h"
#include "kba/runtime.h"
#include "klu/utils/tests/loopback_server.h"
#include "klu/utils/web_download.h"
#include "platform/com/unknown.h"
#include "platform/ui/button.h"
#include "platform/ui/dialog.h"
#include "platform/ui/host_null.h"
#include "platform/ui/keys.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"
#include "platform/win/process.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

namespace null_host = kp::ui::null_host;

// Records the messages about changed checks as pairs of item index and a flag. The flag is not the
// new state: it is 1 for the item the user acted on and 0 for the others that follow it. These
// messages stop here; the rest go to the base class.
class CheckParent : public CWnd {
 public:
  std::vector<std::pair<WPARAM, LPARAM>> told;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == CImageListCtrl::kCheckChangedMessage) {
      told.emplace_back(wParam, lParam);
      return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

class ImageListTest : public testing::Test {
 protected:
  void SetUp() override {
    KbaInit();
    ASSERT_TRUE(kp::ui::RegisterStandardControlClasses());
    dir_ = kelvo::test::MakeTempDir("pictures");
    picture_ = dir_ / "red.png";
    // The picture is made 40 pixels wide, which the download test checks later to tell that the
    // real picture arrived.
    ASSERT_EQ(0, kelvo::test::RunProgram("/usr/bin/convert", {"-size", "40x30", "xc:#C04020", picture_.string()})
                     .exit_code);
    ASSERT_TRUE(parent_.CreateEx(0, nullptr, L"Parent", WS_POPUP | WS_VISIBLE, 100, 100, 420, 300, nullptr, nullptr));
    ASSERT_TRUE(list_.Create(WS_CHILD | WS_VISIBLE | LVS_ICON, RECT{0, 0, 420, 300}, &parent_, 5));
    // The last argument is the media context. With null here the list loads files itself, at once;
    // one test below sets a real context instead.
    list_.SetThumbnailSize(68, 50, 5, 1, TRUE, nullptr);
  }
  void TearDown() override {
    // The list goes before its parent, and both before the runtime they were set up under is shut
    // down.
    list_.DestroyWindow();
    parent_.DestroyWindow();
    KbaDone();
  }
  POINT CheckBoxPoint(int index) {
    // The box is derived from the thumbnail's rectangle in client coordinates, while the simulated
    // mouse wants screen coordinates.
    const RECT box = list_.GetCheckBoxRect(list_.GetThumbnailRect(index));
    POINT point{(box.left + box.right) / 2, (box.top + box.bottom) / 2};
    ClientToScreen(list_.m_hWnd, &point);
    return point;
  }
  std::vector<BOOL> Checks() {
    std::vector<BOOL> checks;
    for (int i = 0; i < list_.GetItemCount(); ++i) checks.push_back(list_.GetItemRecord(i)->checked);
    return checks;
  }

  // Declared first so that it outlives the list and the parent.
  null_host::Scope host_;
  std::filesystem::path dir_, picture_;
  CheckParent parent_;
  CImageListCtrl list_;
};

TEST_F(ImageListTest, RecordsHoldTheirPicturesAndChecks) {
  const std::wstring path = kp::Utf8ToWide(picture_.string());
  int object = 0;
  EXPECT_EQ(0, list_.AddFile(L"red", path.c_str(), TRUE, &object, TRUE));
  EXPECT_EQ(1, list_.AddImage(L"bare", 0, L"", FALSE, FALSE, nullptr, TRUE));
  // A null record is refused with -1, and the two items already there keep their indexes.
  EXPECT_EQ(-1, list_.InsertRecord(nullptr));
  ASSERT_NE(nullptr, list_.GetItemRecord(0));
  EXPECT_NE(0u, list_.GetItemRecord(0)->image) << "loaded at once without a media context";
  EXPECT_FALSE(list_.GetItemRecord(1)->loadWanted) << "neither a picture nor a path";
  EXPECT_EQ(&object, list_.GetItemObject(0));
  EXPECT_EQ(nullptr, list_.GetItemRecord(2));
  EXPECT_EQ(nullptr, list_.GetItemObject(-1));
  EXPECT_EQ(1, list_.GetCheckedCount());
  list_.SetItemChecked(1, TRUE);
  // There is no item 7, so this call changes nothing and the count below is 2, not 3.
  list_.SetItemChecked(7, TRUE);
  EXPECT_EQ(2, list_.GetCheckedCount());
  EXPECT_EQ(L"red", std::wstring(list_.GetItemText(0, 0).GetString()));
  list_.DeleteAllItems();  // frees the records and the owned picture (the leak checker watches)
  EXPECT_EQ(0, list_.GetCheckedCount());
}

TEST_F(ImageListTest, ACheckOnASelectedItemGoesToTheWholeSelection) {
  for (int i = 0; i < 4; ++i) list_.AddImage(std::to_wstring(i).c_str(), 0, L"x.png", FALSE, FALSE, nullptr, FALSE);
  for (int i : {0, 1, 2}) list_.SetItemState(i, LVIS_SELECTED, LVIS_SELECTED);
  list_.UpdateWindow();
  null_host::Click(CheckBoxPoint(1));
  // The other selected items are told first, in index order and with flag 0; the clicked item 1
  // comes last with flag 1. A parent can thus take flag 1 as the end of one user action.
  EXPECT_EQ((std::vector<std::pair<WPARAM, LPARAM>>{{0, 0}, {2, 0}, {1, 1}}), parent_.told);
  EXPECT_EQ((std::vector<BOOL>{TRUE, TRUE, TRUE, FALSE}), Checks());
  parent_.told.clear();
  null_host::Click(CheckBoxPoint(3));
  EXPECT_EQ((std::vector<std::pair<WPARAM, LPARAM>>{{3, 1}}), parent_.told) << "an unselected item alone";
  EXPECT_EQ(3, list_.GetSelectedIndex());
  EXPECT_EQ(1u, list_.GetSelectedCount()) << "it became the only selected item";
  parent_.told.clear();
  // Adds item 0 to the selection, which then holds 0 and 3, both checked.
  list_.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
  // The simulated key press goes to the window with the focus.
  list_.SetFocus();
  null_host::PressKey(VK_SPACE);
  EXPECT_EQ((std::vector<BOOL>{FALSE, TRUE, TRUE, FALSE}), Checks()) << "the first selected item's new state";
  // Space acts on the first selected item, 0, and gives its new state to the rest of the
  // selection. Item 3 is therefore told first with flag 0, then item 0 with flag 1; items 1 and 2
  // are not selected and keep their checks.
  EXPECT_EQ((std::vector<std::pair<WPARAM, LPARAM>>{{3, 0}, {0, 1}}), parent_.told);
}

TEST_F(ImageListTest, ControlASelectsAllAndEscapeNone) {
  for (int i = 0; i < 3; ++i) list_.AddImage(L"", 0, L"", FALSE, FALSE, nullptr, FALSE);
  null_host::KeyDown(VK_CONTROL);
  // The message itself does not say whether Control is down, so the key is pressed on the host
  // beforehand. No message loop runs here: the test hands the message to PreTranslateMessage,
  // whose TRUE means it was used up.
  MSG selectAll{list_.m_hWnd, WM_KEYDOWN, 'A', 0};
  EXPECT_TRUE(list_.PreTranslateMessage(&selectAll));
  // Control must be up again before the plain A below, or that would select all once more.
  null_host::KeyUp(VK_CONTROL);
  EXPECT_EQ(3u, list_.GetSelectedCount());
  MSG escape{list_.m_hWnd, WM_KEYDOWN, VK_ESCAPE, 0};
  EXPECT_TRUE(list_.PreTranslateMessage(&escape));
  EXPECT_EQ(0u, list_.GetSelectedCount());
  MSG plainA{list_.m_hWnd, WM_KEYDOWN, 'A', 0};
  EXPECT_FALSE(list_.PreTranslateMessage(&plainA)) << "without Control";
}

TEST_F(ImageListTest, TwoItemsOfOneAddressMakeOneDownload) {
  klu::test::LoopbackServer server;
  ASSERT_TRUE(klu::test::StartTestWebServer(server, dir_));
  // The scheme is in capitals to check that web addresses are recognised whatever their case.
  const std::wstring address = L"HTTP://127.0.0.1:" + std::to_wstring(server.port()) + L"/image/red.png";
  const std::wstring secure = L"https://127.0.0.1:" + std::to_wstring(server.port()) + L"/image/red.png";
  list_.AddFile(L"first", address.c_str(), FALSE, nullptr, TRUE);
  list_.AddFile(L"second", address.c_str(), FALSE, nullptr, TRUE);
  list_.AddFile(L"secure", secure.c_str(), FALSE, nullptr, TRUE);
  list_.RequestRedraw(TRUE);
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // Waits for both pictures, so that the second cannot be missed when the first is filled a moment
  // earlier. The time limit uses the real clock, not the host's, which the loop itself moves.
  while (!(list_.GetItemRecord(0)->image && list_.GetItemRecord(1)->image) && std::chrono::steady_clock::now() < end) {
    list_.Invalidate(FALSE);
    // Two clocks are at work: the host's is moved on by one refresh interval so that the list's
    // refresh falls due, and the real sleep below gives the download time to proceed.
    null_host::AdvanceClock(CImageListCtrl::kRefreshMilliseconds);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_NE(0u, list_.GetItemRecord(0)->image);
  ASSERT_NE(0u, list_.GetItemRecord(1)->image);
  EXPECT_EQ(40, KIMWidth(list_.GetItemRecord(1)->image));
  EXPECT_EQ(0u, list_.GetItemRecord(2)->image) << "an https address is a file path here";
  // The server counts the requests for the picture. The answer must be 1 although two items show
  // it; the https item adds none.
  const auto hits = klu::web::HttpGet({.url = "http://127.0.0.1:" + std::to_string(server.port()) + "/imagehits/red.png"});
  EXPECT_EQ("1", std::string(hits.body.begin(), hits.body.end()));
  // The server is a local and goes at the end of this test, before the fixture's list, so loading
  // has to stop first.
  list_.StopLoading();
}

// With Shift held as the answer arrives, the worker keeps its header lines and the list shows
// them in a message box on its own thread; the picture arrives all the same.
TEST_F(ImageListTest, HeaderLinesHeldWithShiftAreShownByTheList) {
  klu::test::LoopbackServer server;
  ASSERT_TRUE(klu::test::StartTestWebServer(server, dir_));
  const std::wstring address = L"http://127.0.0.1:" + std::to_wstring(server.port()) + L"/image/red.png";
  std::wstring text, caption;
  DWORD boxThread = 0;
  // The message box runs its own modal loop and would wait for ever for a button. This callback
  // runs inside that loop: it reads the box and then presses OK. It is set before the item is
  // added, so that it is in place whenever the box opens.
  null_host::WhenIdle([&] {
    const HWND box = GetActiveWindow();
    wchar_t buffer[2048] = {};
    GetWindowTextW(GetDlgItem(box, 0xFFFF), buffer, 2048);
    // Copied out at once, because the buffer is used again for the caption.
    text = buffer;
    GetWindowTextW(box, buffer, 2048);
    caption = buffer;
    boxThread = GetWindowThreadProcessId(box, nullptr);
    // Posted rather than sent, so the box closes after this callback has returned.
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  });
  null_host::KeyDown(VK_SHIFT);
  list_.AddFile(L"web", address.c_str(), FALSE, nullptr, TRUE);
  list_.RequestRedraw(TRUE);
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // Waits for both the box and the picture, which can come in either order. Shift stays down the
  // whole time, since the answer may arrive in any round.
  while ((text.empty() || !list_.GetItemRecord(0)->image) && std::chrono::steady_clock::now() < end) {
    list_.Invalidate(FALSE);
    null_host::AdvanceClock(CImageListCtrl::kRefreshMilliseconds);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  null_host::KeyUp(VK_SHIFT);
  list_.StopLoading();
  EXPECT_EQ(L"HTTP", caption);
  EXPECT_EQ(GetCurrentThreadId(), boxThread) << "shown on the list's thread";
  // Position 0 means that the text begins with the status line, not merely that it contains one.
  EXPECT_EQ(0u, text.find(L"HTTP/1.")) << kp::WideToUtf8(text);
  EXPECT_NE(std::wstring::npos, text.find(L" 200 ")) << kp::WideToUtf8(text);
  EXPECT_NE(std::wstring::npos, text.find(L"Content-Type: image/png")) << kp::WideToUtf8(text);
  // The expected length is taken from the file on disk that the server hands out, so it holds
  // whatever size the encoder produced.
  const std::wstring length = L"Content-Length: " + std::to_wstring(std::filesystem::file_size(picture_));
  EXPECT_NE(std::wstring::npos, text.find(length)) << kp::WideToUtf8(text);
  EXPECT_NE(0u, list_.GetItemRecord(0)->image);
}

// The folder's pictures of the chosen image types, in the folder's order, captioned with their
// names; checked as selected once the folder has a selection, all checked without one.
TEST_F(ImageListTest, AFolderFillsTheListWithItsPicturesAndSelection) {
  ASSERT_EQ(1, KdaInit());
  tagKdaContext* context = KdaContextCreate_V6W(0, 0);
  const auto folderDir = dir_ / "folder";
  std::filesystem::create_directory(folderDir);
  // This folder has the name of a picture, and none of the expected lists below contains it.
  std::filesystem::create_directory(folderDir / "sub.png");  // a folder, whatever its name
  for (const char* name : {"a.png", "c.jpg"}) {
    const auto made =
        kelvo::test::RunProgram("/usr/bin/convert", {"-size", "8x6", "xc:#3060A0", (folderDir / name).string()});
    ASSERT_EQ(0, made.exit_code) << made.err;
  }
  kelvo::test::WriteFileBytes(folderDir / "b.pdf", "%PDF-1.4\n");
  kelvo::test::WriteFileBytes(folderDir / "notes.txt", "text");
  IUnknown* folder = KdaFolderOpenFromPathW(context, kp::Utf8ToWide(folderDir.string()).c_str());
  ASSERT_NE(nullptr, folder);
  // The rescan and the CheckForEvents below bring the folder's contents up to date before the
  // first enumeration.
  KdaFolderForceRescan(folder);
  kp::ComPtr<IKdaFolder> object;
  ASSERT_EQ(S_OK, folder->QueryInterface(IID_IKdaFolder, object.PutVoid()));
  object->CheckForEvents();

  auto fill = [&](BOOL type1, BOOL type2) {
    // Each call starts from an empty list, so the result holds just what this enumeration added.
    list_.StopLoading();
    list_.DeleteAllItems();
    EnumFolderImageFiles(folder, &AddFolderItem, &list_, type1, type2);
    std::vector<std::pair<std::wstring, BOOL>> items;
    for (int i = 0; i < list_.GetItemCount(); ++i) {
      const SImageListItem* record = list_.GetItemRecord(i);
      EXPECT_TRUE(record->loadWanted);
      // Ties the two fields together: the path must be the folder followed by the caption, so for
      // a.png it ends in folder/a.png.
      EXPECT_EQ(folderDir / kp::WideToUtf8(record->caption), std::filesystem::path(kp::WideToUtf8(record->path)));
      items.emplace_back(record->caption, record->checked);
    }
    return items;
  };
  using Items = std::vector<std::pair<std::wstring, BOOL>>;
  EXPECT_EQ((Items{{L"a.png", TRUE}, {L"c.jpg", TRUE}}), fill(TRUE, FALSE)) << "no selection: all checked";
  // The first flag chooses a.png and c.jpg, the second b.pdf. The text file belongs to neither and
  // appears in no result.
  EXPECT_EQ((Items{{L"b.pdf", TRUE}}), fill(FALSE, TRUE));
  EXPECT_EQ((Items{}), fill(FALSE, FALSE));
  // Starts with a null node and ends when no next item is returned. Items are found by file name,
  // so this does not depend on the folder's order.
  for (KDAITEM node = KdaFolderGetNextItem(folder, nullptr); node; node = KdaFolderGetNextItem(folder, node)) {
    kp::ComPtr<IKdaItem> item;
    ASSERT_EQ(S_OK, object->GetItem(node, item.Put(), 5));
    wchar_t path[260] = {};
    item->GetFilePath(path, 260);
    if (std::filesystem::path(kp::WideToUtf8(path)).filename() == "c.jpg") object->SelectItem(node);
  }
  // With both flags set, the pdf comes between the two pictures: the order is the folder's, not
  // one type after the other. Only c.jpg is selected, so the others arrive unchecked.
  EXPECT_EQ((Items{{L"a.png", FALSE}, {L"b.pdf", FALSE}, {L"c.jpg", TRUE}}), fill(TRUE, TRUE));
  EXPECT_NE(0u, list_.GetItemRecord(0)->image) << "loaded at once without a media context";

  // Nothing for a missing callback or an object that is no folder.
  list_.DeleteAllItems();
  EnumFolderImageFiles(folder, nullptr, &list_, TRUE, TRUE);
  // A real object that answers QueryInterface but stands for a path, which is different from the
  // null folder tried next.
  kp::ComPtr<IKluPath> notFolder;
  ASSERT_EQ(S_OK, KluCreateShellPathFromPath(kp::Utf8ToWide(folderDir.string()).c_str(), notFolder.Put()));
  EnumFolderImageFiles(notFolder.Get(), &AddFolderItem, &list_, TRUE, TRUE);
  EnumFolderImageFiles(nullptr, &AddFolderItem, &list_, TRUE, TRUE);
  EXPECT_EQ(0, list_.GetItemCount());

  // The interface is let go before the folder it came from is closed, and the folder before its
  // context.
  object = nullptr;
  KdaFolderClose(folder);
  KdaContextClose(context);
  KdaDone();
}

// A colour-keyed picture (its hidden colour black under a transparent left half) that the media
// layer loads reaches the list composed onto white, since the list copies its pixels without
// blending.
TEST_F(ImageListTest, AKeyedPictureFromTheMediaLayerIsComposedOntoWhite) {
  ASSERT_EQ(1, KdaInit());
  tagKdaContext* context = KdaContextCreate_V6W(0, 0);
  const auto keyed = dir_ / "keyed.png";
  const auto made =
      kelvo::test::RunProgram("/usr/bin/convert", {"-size", "60x40", "xc:black", "-fill", "rgb(200,40,40)", "-draw",
                                                   "rectangle 30,0 59,39", "-transparent", "black",
                                                   "PNG8:" + keyed.string()});
  ASSERT_EQ(0, made.exit_code) << made.err;
  // Replaces the fixture's null context, so the picture now comes through the media layer, later
  // and by events, instead of being loaded at once.
  list_.SetThumbnailSize(68, 50, 5, 1, TRUE, context);
  list_.AddFile(L"keyed", kp::Utf8ToWide(keyed.string()).c_str(), TRUE, nullptr, TRUE);
  list_.RequestRedraw(TRUE);
  // The pointer stays good during the wait, as no items are added or deleted; the loop sees the
  // image appear through it.
  const SImageListItem* record = list_.GetItemRecord(0);
  // At most 300 rounds of 100 ms, about 30 seconds. Each repaints the list, gives the media layer
  // time and then delivers its events on this thread.
  for (int round = 0; round < 300 && !record->image; ++round) {
    ::RedrawWindow(list_.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    KdaCheckForEvents(0);
  }
  ASSERT_NE(0u, record->image);
  EXPECT_FALSE(KIMIsImageTransparent(record->image));
  // The address computed below assumes three bytes a pixel, so another depth has to stop the test
  // here.
  ASSERT_EQ(24, KIMbpp(record->image));
  // Row 20, column 10 of the 60 x 40 picture: the left half is columns 0 to 29, and a row halfway
  // down lies in it whichever way up the rows are stored.
  const BYTE* hidden = KIMGetBits(record->image) + 20 * KIMGetScanBytes(record->image) + 10 * 3;
  // The sum reaches 765 only if all three bytes are 255; the hidden black would give 0.
  EXPECT_EQ(hidden[0] + hidden[1] + hidden[2], 3 * 255) << "the transparent half shows white";
  // The list belongs to the fixture and outlives this test's context, so loading is stopped and
  // the items are deleted before the context closes.
  list_.StopLoading();
  list_.DeleteAllItems();
  KdaContextClose(context);
  KdaDone();
}

}  // namespace
