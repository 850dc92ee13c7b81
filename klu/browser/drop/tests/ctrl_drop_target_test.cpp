// SPDX-License-Identifier: GPL-3.0-or-later
// The browser controls' drop target on a real window of the headless host, with real items of
// real folders: the effects offered for files from this and another file system and each key
// state, drops of folders into themselves refused, copies and moves carried out on disk, a
// move reported back as done here, the control's own drags told apart, virtual files written
// only inside the target folder with the overwrite question, and scrolling near the edges.
#include "klu/browser/drop/ctrl_drop_target.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "kba/album.h"
#include "kba/drag_drop.h"
#include "kba/folder_items.h"
#include "kba/orv_unknown.h"
#include "klu/browser/drop/own_drag_block.h"
#include "klu/browser/drop/tests/drop_data.h"
#include "klu/browser/fileops/run_file_operation.h"
#include "klu/dialogs/drop_overwrite/drop_overwrite_dialog.h"
#include "klu/shell/shell_helpers.h"
#include "klu/tests/language_module.h"
#include "klu/utils/path_helpers.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/button.h"
#include "platform/ui/host_null.h"
#include "platform/ui/keys.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_log.h"
#include "platform/ui/scroll.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/tests/dialog_items.h"
#include "platform/ui/user.h"
#include "platform/win/global_memory.h"
#include "platform/win/module.h"
#include "platform/win/text.h"
#include "tests/support/started_media.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;
namespace null_host = kp::ui::null_host;

namespace {

constexpr int kLeft = 100, kTop = 100;  // the window's place on the screen
constexpr DWORD kSourceAllows = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;

// A control of two cells: the left half shows the subfolder "sub", the right half the file
// "a.jpg"; the control's own folder is the open folder.
class TestTarget final : public CKdaCtrlDropTarget {
 public:
  TestTarget(tagKdaContext* context, fs::path folder) : context_(context), folder_(std::move(folder)) {}
  // Plays the part of a control that has started a drag, without running one.
  void SetOwnDrag(DWORD marker, IDataObject* data) { m_ownDrag = {marker, data}; }
  void NotifySiteBar() override { ++siteBarNotices; }

  DropItemHandle GetDropHilite() override { return hilite_; }
  void SetDropHilite(DropItemHandle item) override { hilite_ = item; }
  // The window is 300 wide, so 150 is its middle. Every point hits one of the two cells; the null
  // handle, for the open folder itself, never comes from here.
  DropItemHandle HitTestItem(POINT client) override { return client.x < 150 ? kFolderCell : kFileCell; }
  // Creates a new item on each call and hands its reference to the caller. The null handle, or any
  // other that is not a cell, gives the open folder.
  HRESULT GetDropTargetItem(DropItemHandle item, IKdaItem** target, DWORD) override {
    const fs::path path = item == kFolderCell ? folder_ / "sub" : item == kFileCell ? folder_ / "a.jpg" : folder_;
    *target = KdaCreateShellItem(context_, path.wstring().c_str(), item == kFileCell ? 0 : KDA_ITEM_OPTIONS_FOLDER);
    return *target ? S_OK : E_FAIL;
  }
  // The internal mark covers the upper 100 pixels in rows of 50: y 70 gives row 70 / 50 = 1, and y
  // 150 lies outside it.
  BOOL HitTestInternalTarget(POINT client, uint64_t target[2], DWORD) override {
    target[0] = static_cast<uint64_t>(client.y / 50);
    target[1] = 0;
    return client.y < 100;
  }
  BOOL DropInternal(const uint64_t target[2], HGLOBAL data) override {
    // Notes the row and the number of items instead of moving anything, so a test can tell which
    // drop arrived with which block.
    internalDrops.push_back({target[0], ReadOwnDragHeader(data)->count});
    return TRUE;
  }
  int AskOverwriteDroppedFile(const std::wstring& path) override {
    asked.push_back(fs::path(path).filename().string());
    // Answers are used up from the front. With none left the answer is skip, so a question the
    // test did not expect leaves the file as it is and still shows up in `asked`.
    const int answer = answers.empty() ? kDropOverwriteSkip : answers.front();
    if (!answers.empty()) answers.erase(answers.begin());
    return answer;
  }

  // The right-button menu: what it was offered, and the command the user picks.
  UINT TrackDropMenu(DWORD allowed, POINT) override {
    menuAllowed.push_back(allowed);
    return menuChoice;
  }
  std::vector<DWORD> menuAllowed;
  UINT menuChoice = 0;

  // The handles are mere tags, never dereferenced; they only have to differ from each other and
  // from null.
  static inline const DropItemHandle kFolderCell = reinterpret_cast<DropItemHandle>(1);
  static inline const DropItemHandle kFileCell = reinterpret_cast<DropItemHandle>(2);
  std::vector<std::pair<uint64_t, DWORD>> internalDrops;
  int siteBarNotices = 0;
  std::vector<std::string> asked;
  std::vector<int> answers;

 private:
  tagKdaContext* context_;
  fs::path folder_;
  DropItemHandle hilite_ = nullptr;
};

class CtrlDropTarget : public StartedMedia {
 protected:
  void SetUp() override {
    // The base comes first, because the target made below is given its context.
    StartedMedia::SetUp();
    root_ = kelvo::test::MakeTempDir("ctrl-drop");
    // /dev/shm is a file system in memory, so its files lie on another device than the temporary
    // folder, and that difference is what makes a plain drop copy. The process id and the root's
    // name keep parallel runs apart.
    other_ = fs::path("/dev/shm") / ("kelvo-" + std::to_string(::getpid()) + "-" + root_.filename().string());
    fs::create_directories(root_ / "open" / "sub");
    fs::create_directories(other_);
    std::ofstream(root_ / "open" / "a.jpg") << "in the open folder";
    std::ofstream(root_ / "here.jpg") << "on this file system";
    std::ofstream(other_ / "there.jpg") << "on another file system";
    // A popup without a frame has its client area at the window's own corner, which Screen relies
    // on. It has a vertical scroll bar and no horizontal one; the scrolling test needs both facts.
    window_ = CreateWindowExW(0, log_.ClassName().c_str(), L"Drop", WS_POPUP | WS_VISIBLE | WS_VSCROLL, kLeft, kTop,
                              300, 200, nullptr, nullptr, nullptr, nullptr);
    target_ = new TestTarget(context_, root_ / "open");
    // The test's own reference, given back in TearDown.
    target_->AddRef();
    ASSERT_TRUE(target_->Register(window_));
  }
  void TearDown() override {
    // A copy a drop started may still be ending on its thread after its file is in place.
    EXPECT_TRUE(WaitFor([] { return RunningFileOperations().empty(); }));
    // The target is revoked while its window still exists, and the folders go last, after the file
    // operations have ended.
    target_->Revoke();
    target_->Release();
    DestroyWindow(window_);
    fs::remove_all(other_);
    fs::remove_all(root_);
    StartedMedia::TearDown();
  }
  // The effect offered over the client point, after entering at the same point.
  DWORD Offered(IDataObject* data, DWORD keys, POINT client, DWORD allowed = kSourceAllows) {
    // The effect goes in as what the source allows and comes out as the choice, so it must be set
    // again before each call; otherwise the second call would see only the first one's answer.
    DWORD effect = allowed;
    EXPECT_EQ(target_->DragEnter(data, keys, Screen(client), &effect), S_OK);
    effect = allowed;
    EXPECT_EQ(target_->DragOver(keys, Screen(client), &effect), S_OK);
    // The leave ends the drag, so each call of this helper starts from a fresh one.
    target_->DragLeave();
    return effect;
  }
  // The drop target receives screen coordinates: client point 60, 150 becomes 160, 250.
  static POINTL Screen(POINT client) { return {client.x + kLeft, client.y + kTop}; }
  // Waits for a background file operation to reach the state.
  static bool WaitFor(const std::function<bool()>& done) {
    // Gives up after 1000 rounds of 10 milliseconds, about ten seconds. Messages are pumped in
    // each round so that work posted to the window can run meanwhile.
    for (int i = 0; i < 1000 && !done(); ++i) {
      kp::ui::null_host::PumpMessages();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kp::ui::null_host::PumpMessages();
    return done();
  }

  // Declared before the message log and the window handle: members are built in this order, so the
  // host is there first and goes last.
  kp::ui::null_host::Scope host_;
  kp::ui::null_host::MessageLog log_{L"CtrlDropTargetTest"};
  HWND window_ = nullptr;
  TestTarget* target_ = nullptr;
  fs::path root_, other_;
};

// Both points have y 150: below the internal mark, which ends at 100, and above the lower scroll
// zone, which starts at 180. Neither interferes with the effect under test.
constexpr POINT kOnFolder{60, 150};  // over "sub"
constexpr POINT kOnFile{220, 150};   // over "a.jpg": the open folder receives the drop

TEST_F(CtrlDropTarget, FilesGetTheEffectOfTheirKeysVolumesAndTarget) {
  const auto here = FileData({root_ / "here.jpg"});
  const auto there = FileData({other_ / "there.jpg"});
  const auto inside = FileData({root_ / "open" / "a.jpg"});
  const auto folder = FileData({root_ / "open" / "sub"});
  struct Case {
    const char* what;
    IDataObject* data;
    DWORD keys;
    POINT at;
    DWORD effect;
  };
  // The two refusals differ. Without a key a.jpg would be moved into the folder it is already in,
  // which only a copy may do; the folder sub would land inside itself, which is refused for the
  // copy too.
  const Case cases[] = {
      {"the same file system moves", here.Get(), 0, kOnFolder, DROPEFFECT_MOVE},
      {"another file system copies", there.Get(), 0, kOnFolder, DROPEFFECT_COPY},
      {"Ctrl copies", here.Get(), MK_CONTROL, kOnFolder, DROPEFFECT_COPY},
      {"Shift moves", there.Get(), MK_SHIFT, kOnFolder, DROPEFFECT_MOVE},
      {"Ctrl+Shift links", there.Get(), MK_CONTROL | MK_SHIFT, kOnFolder, DROPEFFECT_LINK},
      {"Alt links", here.Get(), MK_ALT, kOnFolder, DROPEFFECT_LINK},
      {"a file cell gives the open folder", there.Get(), 0, kOnFile, DROPEFFECT_COPY},
      {"a move into the files' own folder is refused", inside.Get(), 0, kOnFile, DROPEFFECT_NONE},
      {"Ctrl copies into the files' own folder", inside.Get(), MK_CONTROL, kOnFile, DROPEFFECT_COPY},
      {"a folder onto itself is refused", folder.Get(), MK_CONTROL, kOnFolder, DROPEFFECT_NONE},
  };
  for (const Case& c : cases) EXPECT_EQ(Offered(c.data, c.keys, c.at), c.effect) << c.what;
  // With move alone allowed the volume is not consulted, so a file from the other file system is
  // moved although it would otherwise be copied.
  EXPECT_EQ(Offered(there.Get(), 0, kOnFolder, DROPEFFECT_MOVE), DROPEFFECT_MOVE) << "a source that allows only move";

  kp::ComPtr<IDataObject> text;
  ASSERT_EQ(Kda::CreateDataObject(text.Put()), S_OK);
  // Three characters: the two letters and the closing zero.
  SetBlock(text.Get(), CF_UNICODETEXT, L"hi", sizeof(wchar_t) * 3);
  EXPECT_EQ(Offered(text.Get(), 0, kOnFolder), DROPEFFECT_NONE) << "data that is no file list";
  EXPECT_EQ(target_->Kind(), DragKind::None);
  EXPECT_EQ(target_->GetDropHilite(), nullptr) << "the leave restores the highlight";
}

TEST_F(CtrlDropTarget, ADragLooksAtItsFilesOnceWhenItEnters) {
  const auto here = FileData({root_ / "here.jpg"});
  DWORD effect = kSourceAllows;
  ASSERT_EQ(target_->DragEnter(here.Get(), 0, Screen(kOnFolder), &effect), S_OK);
  EXPECT_EQ(effect, DROPEFFECT_MOVE);
  // What the files were when the drag entered holds for every move of it.
  fs::rename(root_ / "here.jpg", root_ / "gone.jpg");
  // The file is gone under its old name by now. A fresh look would fail and give copy, so the move
  // seen over both cells proves that the answer from the enter is kept.
  for (const POINT at : {kOnFile, kOnFolder}) {
    effect = kSourceAllows;
    ASSERT_EQ(target_->DragOver(0, Screen(at), &effect), S_OK);
    EXPECT_EQ(effect, DROPEFFECT_MOVE);
  }
  target_->DragLeave();
  // The path can no longer be looked at, so its device is unknown, it does not count as the same
  // volume, and the choice falls to copy.
  EXPECT_EQ(Offered(here.Get(), 0, kOnFolder), DROPEFFECT_COPY) << "a new drag looks again: a file not found copies";
}

TEST_F(CtrlDropTarget, AnAlbumTakesLinksUnlessAKeyAsksOtherwise) {
  const std::wstring sub = (root_ / "open" / "sub").wstring();
  tagKdaAlbumAttr album{};
  album.mask = KDA_ALBUM_NAMESPACE_EXTENSION;
  album.namespaceExtension = GUID{0x5A1B2C3D, 0x1111, 0x2222, {1, 2, 3, 4, 5, 6, 7, 8}};
  ASSERT_TRUE(KdaAlbumMakeSystemFolderW(sub.c_str()));
  ASSERT_TRUE(KdaAlbumSetAlbumAttrW(sub.c_str(), &album));
  // Checks the preparation itself: were sub no album, the link expectations below would fail for a
  // reason that has nothing to do with the drop.
  ASSERT_TRUE(KdaAlbumIsAlbumPathW(sub.c_str()));
  const auto here = FileData({root_ / "here.jpg"});
  const auto there = FileData({other_ / "there.jpg"});
  // The album puts link before the volume's choice, so files from both file systems give the same
  // effect.
  EXPECT_EQ(Offered(here.Get(), 0, kOnFolder), DROPEFFECT_LINK);
  EXPECT_EQ(Offered(there.Get(), 0, kOnFolder), DROPEFFECT_LINK);
  // The keys are looked at before the album is, so Ctrl and Shift still copy and move.
  EXPECT_EQ(Offered(there.Get(), MK_CONTROL, kOnFolder), DROPEFFECT_COPY);
  EXPECT_EQ(Offered(here.Get(), MK_SHIFT, kOnFolder), DROPEFFECT_MOVE);
  EXPECT_EQ(Offered(there.Get(), 0, kOnFolder, DROPEFFECT_COPY | DROPEFFECT_MOVE), DROPEFFECT_COPY)
      << "a source that allows no links: the volume decides";

  DWORD effect = kSourceAllows;
  ASSERT_EQ(target_->DragEnter(here.Get(), 0, Screen(kOnFolder), &effect), S_OK);
  effect = kSourceAllows;
  ASSERT_EQ(target_->Drop(here.Get(), 0, Screen(kOnFolder), &effect), S_OK);
  EXPECT_EQ(effect, DROPEFFECT_LINK);
  // Looks for a name that contains the photo's name, so the test does not depend on how exactly
  // the link is called. An empty path means that it is not there yet.
  const auto linked = [&] {
    for (const auto& entry : fs::directory_iterator(sub)) {
      if (entry.path().filename().string().find("here") != std::string::npos) return entry.path();
    }
    return fs::path();
  };
  ASSERT_TRUE(WaitFor([&] { return !linked().empty(); }));
  EXPECT_TRUE(fs::exists(root_ / "here.jpg")) << "a link leaves the photo where it is";
  EXPECT_TRUE(fs::is_symlink(linked()));
  // The comparison follows the link, so it holds only if the link reaches the very file that was
  // dropped.
  EXPECT_TRUE(fs::equivalent(linked(), root_ / "here.jpg")) << "the link leads to the dropped photo";
}

TEST_F(CtrlDropTarget, DropsCopyAndMoveOnDiskAndAMoveIsReportedAsDoneHere) {
  const auto there = FileData({other_ / "there.jpg"});
  DWORD effect = kSourceAllows;
  ASSERT_EQ(target_->DragEnter(there.Get(), 0, Screen(kOnFolder), &effect), S_OK);
  effect = kSourceAllows;
  ASSERT_EQ(target_->Drop(there.Get(), 0, Screen(kOnFolder), &effect), S_OK);
  EXPECT_EQ(effect, DROPEFFECT_COPY);
  // The drop may return before the copy is finished on its thread, so the file is waited for.
  EXPECT_TRUE(WaitFor([&] { return fs::exists(root_ / "open" / "sub" / "there.jpg"); }));
  EXPECT_TRUE(fs::exists(other_ / "there.jpg"));
  EXPECT_EQ(target_->siteBarNotices, 1) << "the site bar hears of the files put into the folder";

  const auto here = FileData({root_ / "here.jpg"});
  effect = kSourceAllows;
  // Shift is held although the file system would choose move anyway, and the file cell makes the
  // open folder the target.
  ASSERT_EQ(target_->DragEnter(here.Get(), MK_SHIFT, Screen(kOnFile), &effect), S_OK);
  effect = kSourceAllows;
  ASSERT_EQ(target_->Drop(here.Get(), MK_SHIFT, Screen(kOnFile), &effect), S_OK);
  EXPECT_EQ(effect, DROPEFFECT_NONE) << "the files were moved here: the source must not delete them";
  // The default of 99 separates a stored 0 from no value at all: only a target that really wrote
  // the performed effect passes.
  EXPECT_EQ(Kda::DataObj_GetDWORD(here.Get(), Kda::GetCF_PERFORMEDDROPEFFECT(), 99), DROPEFFECT_NONE);
  // Both halves are needed: the file at its new place alone would also fit a copy.
  EXPECT_TRUE(WaitFor([&] { return fs::exists(root_ / "open" / "here.jpg") && !fs::exists(root_ / "here.jpg"); }));
  EXPECT_EQ(target_->Kind(), DragKind::None) << "a drop ends with the leave";
}

TEST_F(CtrlDropTarget, TheControlsOwnDragIsToldApartAndDroppedInternally) {
  const auto own = FileData({root_ / "open" / "a.jpg"});
  DWORD marker = 0;
  // The block is added to a data object that already offers a file list, as a control's own drag
  // does. That is why each drag below is still of the kind Files.
  ASSERT_EQ(SetOwnDragBlock(own.Get(), KDA_KIND_FILE, {0x1111, 0x2222}, &marker), S_OK);
  const std::optional<OwnDragHeader> header = ReadOwnDragHeader(own.Get());
  ASSERT_TRUE(header);
  EXPECT_EQ(header->marker, marker);
  EXPECT_EQ(header->count, 2u);
  EXPECT_EQ(header->kind, static_cast<DWORD>(KDA_KIND_FILE));
  const std::optional<OwnDragBlock> whole = ReadOwnDragBlock(own.Get());
  ASSERT_TRUE(whole);
  // The handles come back in the order in which they were given.
  EXPECT_EQ(whole->items, (std::vector<uint64_t>{0x1111, 0x2222}));
  // A block whose header counts more handles than it holds is broken: its header reads, the
  // whole block does not.
  const auto broken = FileData({root_ / "open" / "a.jpg"});
  STGMEDIUM medium{};
  medium.tymed = TYMED_HGLOBAL;
  medium.hGlobal = MakeOwnDragBlock(marker, KDA_KIND_FILE, {0x1111});
  // Only the count is changed; the block still has the 24 bytes of a single handle. The header
  // check needs 16 bytes and passes, while the whole block would need 32.
  static_cast<OwnDragHeader*>(GlobalLock(medium.hGlobal))->count = 2;
  GlobalUnlock(medium.hGlobal);
  FORMATETC format{static_cast<CLIPFORMAT>(GetInternalDragFormat()), nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  // The data object owns the block from here on, so the test does not free it.
  ASSERT_EQ(broken->SetData(&format, &medium, TRUE), S_OK);
  EXPECT_TRUE(ReadOwnDragHeader(broken.Get()));
  EXPECT_FALSE(ReadOwnDragBlock(broken.Get()));

  // The same block offered by another program: the host hands it over as a data object of its
  // own, which the control never made.
  const kp::ComPtr<IDataObject> foreign = kp::ui::MakeItemsDataObject(kp::ui::DataObjectItems(own.Get()));
  // The marker is the same, so only the identity of the data object can tell the copy from the
  // original.
  ASSERT_EQ(ReadOwnDragHeader(foreign.Get())->marker, marker);
  struct Offer {
    const char* what;
    DWORD controlMarker;
    IDataObject* offered;
    bool ours;
  };
  // Each of the first two offers spoils one condition, the marker or the data object; the last one
  // meets both.
  for (const Offer& offer : {Offer{"another control's drag", marker + 1, own.Get(), false},
                             Offer{"another program's copy of the block", marker, foreign.Get(), false},
                             Offer{"the control's own drag", marker, own.Get(), true}}) {
    SCOPED_TRACE(offer.what);
    target_->SetOwnDrag(offer.controlMarker, own.Get());
    DWORD effect = kSourceAllows;
    // Point 220, 70 lies over the file cell and also inside the internal mark, so what decides
    // between the two is whether the drag is recognised as the control's own.
    ASSERT_EQ(target_->DragEnter(offer.offered, 0, Screen({220, 70}), &effect), S_OK);
    const bool ours = offer.ours;
    EXPECT_EQ(target_->Kind(), DragKind::Files);
    EXPECT_EQ(target_->OwnDragInProgress(), ours);
    EXPECT_EQ(target_->InternalMarkShown(), ours);
    // Ours: the mark shows and gives move; another control's: a move into the own folder.
    EXPECT_EQ(effect, ours ? DROPEFFECT_MOVE : DROPEFFECT_NONE);
    if (ours) EXPECT_EQ(target_->OwnDragSource(), static_cast<DWORD>(KDA_KIND_FILE));
    effect = kSourceAllows;
    ASSERT_EQ(target_->Drop(offer.offered, 0, Screen({220, 70}), &effect), S_OK);
    EXPECT_EQ(effect, ours ? DROPEFFECT_MOVE : DROPEFFECT_NONE);
  }
  // Three drops were made and one arrived internally, which shows that the two foreign ones never
  // reached DropInternal.
  ASSERT_EQ(target_->internalDrops.size(), 1u);
  EXPECT_EQ(target_->siteBarNotices, 0) << "nothing came into the folder";
  // Row 1 comes from y 70, and 2 is the number of handles in the block.
  EXPECT_EQ(target_->internalDrops[0], (std::pair<uint64_t, DWORD>{1, 2}));
  EXPECT_TRUE(fs::exists(root_ / "open" / "a.jpg"));
}

// A descriptor block for the names, and each file's bytes as "FileContents" of its index.
kp::ComPtr<IDataObject> VirtualFiles(const std::vector<std::pair<std::wstring, std::string>>& files) {
  // The header part up to the first descriptor, then one descriptor per file, all zero at first.
  std::vector<uint8_t> block(offsetof(FILEGROUPDESCRIPTORW, fgd) + files.size() * sizeof(FILEDESCRIPTORW), 0);
  const UINT count = static_cast<UINT>(files.size());
  std::memcpy(block.data(), &count, sizeof count);
  kp::ComPtr<IDataObject> data;
  EXPECT_EQ(Kda::CreateDataObject(data.Put()), S_OK);
  for (size_t i = 0; i < files.size(); ++i) {
    FILEDESCRIPTORW descriptor{};
    // Copies at most one character less than the array holds; the descriptor was zeroed, so the
    // name stays terminated.
    files[i].first.copy(descriptor.cFileName, MAX_PATH - 1);
    std::memcpy(block.data() + offsetof(FILEGROUPDESCRIPTORW, fgd) + i * sizeof descriptor, &descriptor,
                sizeof descriptor);
    // The bytes are stored under the same index as the descriptor, the pairing by which the target
    // finds them.
    SetBlock(data.Get(), Kda::GetCF_FILECONTENTS(), files[i].second.data(), files[i].second.size(),
             static_cast<LONG>(i));
  }
  SetBlock(data.Get(), Kda::GetCF_FILEDESCRIPTOR(), block.data(), block.size());
  return data;
}

std::string Contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(CtrlDropTarget, VirtualFilesAreWrittenOnlyInsideTheTargetFolder) {
  std::ofstream(root_ / "open" / "sub" / "taken1.jpg") << "old 1";
  std::ofstream(root_ / "open" / "sub" / "taken2.jpg") << "old 2";
  std::ofstream(root_ / "open" / "sub" / "taken3.jpg") << "old 3";
  // Four names that must not be written stand between good ones, so the test also shows that
  // skipping them does not shift the contents: taken1.jpg must still get new 1.
  const auto data = VirtualFiles({{L"new.jpg", "new"},
                                  {L"../escaped.jpg", "x"},
                                  {L"..", "x"},
                                  {L"a/b.jpg", "x"},
                                  {L"", "x"},
                                  {L"taken1.jpg", "new 1"},
                                  {L"taken2.jpg", "new 2"},
                                  {L"taken3.jpg", "new 3"}});
  struct Case {
    const char* what;
    std::vector<int> answers;
    std::vector<std::string> asked;
    const char* taken[3];
  };
  // In the second case two questions cover three files: the answer for all is given at taken2.jpg
  // and lets taken3.jpg be replaced unasked.
  const Case cases[] = {
      {"skip each", {kDropOverwriteSkip, kDropOverwriteSkip, kDropOverwriteSkip},
       {"taken1.jpg", "taken2.jpg", "taken3.jpg"}, {"old 1", "old 2", "old 3"}},
      {"this one, then all", {kDropOverwriteThis, kDropOverwriteAll}, {"taken1.jpg", "taken2.jpg"},
       {"new 1", "new 2", "new 3"}},
      {"cancel stops at once", {kDropOverwriteCancel}, {"taken1.jpg"}, {"old 1", "old 2", "old 3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each round starts from the old contents, since an earlier round may have replaced them.
    for (int i = 1; i <= 3; ++i) std::ofstream(root_ / "open" / "sub" / ("taken" + std::to_string(i) + ".jpg")) << "old " << i;
    target_->asked.clear();
    target_->answers = c.answers;
    DWORD effect = DROPEFFECT_COPY;
    ASSERT_EQ(target_->DragEnter(data.Get(), 0, Screen(kOnFolder), &effect), S_OK);
    EXPECT_EQ(target_->Kind(), DragKind::VirtualFiles);
    EXPECT_EQ(effect, DROPEFFECT_COPY);
    effect = DROPEFFECT_COPY;
    ASSERT_EQ(target_->Drop(data.Get(), 0, Screen(kOnFolder), &effect), S_OK);
    // new.jpg comes first in the list and its name is free, so it is on disk before the first
    // question is asked.
    EXPECT_EQ(effect, DROPEFFECT_COPY) << "new.jpg was written, also before a cancel";
    EXPECT_EQ(target_->asked, c.asked);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(Contents(root_ / "open" / "sub" / ("taken" + std::to_string(i + 1) + ".jpg")), c.taken[i]);
    }
    EXPECT_EQ(Contents(root_ / "open" / "sub" / "new.jpg"), "new");
    // Left in place, the file would be found by the next round and cause a question that the case
    // does not list.
    fs::remove(root_ / "open" / "sub" / "new.jpg");
  }
  // The place that ../escaped.jpg would have reached from sub.
  EXPECT_FALSE(fs::exists(root_ / "open" / "escaped.jpg"));
  EXPECT_FALSE(fs::exists(root_ / "open" / "sub" / "a"));
  size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(root_ / "open" / "sub")) ++entries;
  // The three taken files are all that remains once new.jpg is removed, so a leftover temporary
  // file would raise the count.
  EXPECT_EQ(entries, 3u) << "no half-written or stray files are left";
  // The rule itself, tried directly: a leading dot is fine, while an empty name, the two dot names
  // and anything with a slash are not.
  for (const wchar_t* name : {L"", L".", L"..", L"a/b", L"../x", L"ok.jpg", L".hidden"}) {
    const bool safe = std::wstring(name) == L"ok.jpg" || std::wstring(name) == L".hidden";
    EXPECT_EQ(IsAcceptableItemName(name), safe) << kp::WideToUtf8(name);
  }
  // The length is given so that the zero becomes part of the name. As a C string the path would
  // end after the a and name another file.
  EXPECT_FALSE(IsAcceptableItemName(std::wstring(L"a\0b", 3)));
}

TEST_F(CtrlDropTarget, VirtualFilesAnswerCopyOnlyWhenWrittenAndAReplacedPhotoKeepsItsPermissions) {
  const fs::path sub = root_ / "open" / "sub";
  struct Case {
    const char* what;
    std::vector<std::pair<std::wstring, std::string>> files;
    std::vector<int> answers;
    DWORD effect;
  };
  // The effect must tell whether anything was written: the first two cases go through the whole
  // drop and leave the folder as it was.
  const Case cases[] = {
      {"only names that would leave the folder", {{L"..", "x"}, {L"a/b.jpg", "x"}}, {}, DROPEFFECT_NONE},
      {"the taken photo skipped", {{L"private.jpg", "x"}}, {kDropOverwriteSkip}, DROPEFFECT_NONE},
      {"the taken photo replaced, a new one beside it", {{L"private.jpg", "replaced"}, {L"fresh.jpg", "fresh"}},
       {kDropOverwriteThis}, DROPEFFECT_COPY},
  };
  // The mask belongs to the whole process, so the old one is kept and put back after the loop.
  // With 027 a new file of mode 0666 gets 0640, which differs from the photo's 0600 and lets the
  // two be told apart.
  const mode_t mask = ::umask(027);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream(sub / "private.jpg") << "mine";
    // Set in every round, because the stream above creates the file in the first round with what
    // the mask leaves.
    fs::permissions(sub / "private.jpg", fs::perms::owner_read | fs::perms::owner_write);
    const auto data = VirtualFiles(c.files);
    target_->answers = c.answers;
    DWORD effect = DROPEFFECT_COPY;
    ASSERT_EQ(target_->DragEnter(data.Get(), 0, Screen(kOnFolder), &effect), S_OK);
    effect = DROPEFFECT_COPY;
    ASSERT_EQ(target_->Drop(data.Get(), 0, Screen(kOnFolder), &effect), S_OK);
    EXPECT_EQ(effect, c.effect);
    // Holds in the replacing case as well: the new contents take over the 0600 of the file they
    // replace and not the 0640 of a new file.
    EXPECT_EQ(fs::status(sub / "private.jpg").permissions(), fs::perms::owner_read | fs::perms::owner_write);
  }
  ::umask(mask);
  // Reads what the last case left, the only one that writes.
  EXPECT_EQ(Contents(sub / "private.jpg"), "replaced");
  EXPECT_EQ(Contents(sub / "fresh.jpg"), "fresh");
  EXPECT_EQ(fs::status(sub / "fresh.jpg").permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read)
      << "a new file gets what the creation mask leaves";
}

// A stream that can only be read.
class ReadOnlyStream : public COrvUnknown<IStream, IID_IStream> {
 public:
  // Everything but Read is refused, and Read is left to the derived streams. A drop that asked for
  // the size first or went back to the start would fail on such a stream.
  HRESULT Write(const void*, ULONG, ULONG*) override { return E_NOTIMPL; }
  HRESULT Seek(LARGE_INTEGER, DWORD, ULARGE_INTEGER*) override { return E_NOTIMPL; }
  HRESULT SetSize(ULARGE_INTEGER) override { return E_NOTIMPL; }
  HRESULT CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) override { return E_NOTIMPL; }
  HRESULT Commit(DWORD) override { return E_NOTIMPL; }
  HRESULT Revert() override { return E_NOTIMPL; }
  HRESULT LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
  HRESULT UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
  HRESULT Stat(STATSTG*, DWORD) override { return E_NOTIMPL; }
  HRESULT Clone(IStream**) override { return E_NOTIMPL; }
};

// A drop of one file of the name whose contents the stream gives (the data object takes the
// stream's reference).
kp::ComPtr<IDataObject> StreamedFile(const std::wstring& name, IStream* stream) {
  std::vector<uint8_t> block(offsetof(FILEGROUPDESCRIPTORW, fgd) + sizeof(FILEDESCRIPTORW), 0);
  const UINT count = 1;
  std::memcpy(block.data(), &count, sizeof count);
  FILEDESCRIPTORW descriptor{};
  name.copy(descriptor.cFileName, MAX_PATH - 1);
  std::memcpy(block.data() + offsetof(FILEGROUPDESCRIPTORW, fgd), &descriptor, sizeof descriptor);
  kp::ComPtr<IDataObject> data;
  EXPECT_EQ(Kda::CreateDataObject(data.Put()), S_OK);
  SetBlock(data.Get(), Kda::GetCF_FILEDESCRIPTOR(), block.data(), block.size());
  // Index 0 belongs to the single descriptor. The contents are offered as a stream only, so the
  // target cannot fall back on global memory.
  FORMATETC contents{static_cast<CLIPFORMAT>(Kda::GetCF_FILECONTENTS()), nullptr, DVASPECT_CONTENT, 0, TYMED_ISTREAM};
  STGMEDIUM medium{};
  medium.tymed = TYMED_ISTREAM;
  medium.pstm = stream;
  // TRUE hands over the reference held in the medium, which is why callers add one for it
  // beforehand.
  EXPECT_EQ(data->SetData(&contents, &medium, TRUE), S_OK);
  return data;
}

// A stream that hands out its first bytes and then fails, as a source that breaks off does.
class BreakingStream final : public ReadOnlyStream {
 public:
  HRESULT Read(void* pv, ULONG cb, ULONG* pcbRead) override {
    // The first call gives up to four bytes with success and the second gives none with an error.
    // The target has thus already written something when the stream breaks.
    const ULONG count = reads_++ == 0 ? std::min<ULONG>(cb, 4) : 0;
    std::memset(pv, 'x', count);
    if (pcbRead) *pcbRead = count;
    return count ? S_OK : STG_E_READFAULT;
  }

 private:
  int reads_ = 0;
};

TEST_F(CtrlDropTarget, AVirtualFileWhoseStreamBreaksOffLeavesThePhotoItWouldReplace) {
  const fs::path photo = root_ / "open" / "sub" / "taken.jpg";
  std::ofstream(photo) << "the user's photo";
  IStream* stream = new BreakingStream;
  // The reference that the data object takes over in StreamedFile.
  stream->AddRef();
  const auto data = StreamedFile(L"taken.jpg", stream);

  // The user agrees to the replacement, so only the broken stream can keep the old photo.
  target_->answers = {kDropOverwriteThis};
  DWORD effect = DROPEFFECT_COPY;
  ASSERT_EQ(target_->DragEnter(data.Get(), 0, Screen(kOnFolder), &effect), S_OK);
  effect = DROPEFFECT_COPY;
  ASSERT_EQ(target_->Drop(data.Get(), 0, Screen(kOnFolder), &effect), S_OK);
  EXPECT_EQ(target_->asked, std::vector<std::string>{"taken.jpg"});
  EXPECT_EQ(effect, DROPEFFECT_NONE) << "nothing was written";
  EXPECT_EQ(Contents(photo), "the user's photo");
  size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(photo.parent_path())) ++entries;
  // The four bytes that did arrive must be gone as well: only the photo is in the folder.
  EXPECT_EQ(entries, 1u) << "no half-written file is left";
}

// A stream of many chunks that, at its end, notes how much of it already lay in a hidden file of
// the folder: a drop that writes while it reads holds only a chunk in memory.
class WatchedStream final : public ReadOnlyStream {
 public:
  WatchedStream(fs::path folder, uint64_t size) : folder_(std::move(folder)), left_(size) {}
  HRESULT Read(void* pv, ULONG cb, ULONG* pcbRead) override {
    // Gives what is asked for until the size is used up; the call after that gives 0 bytes with
    // S_OK, which is how a stream ends without an error.
    const ULONG count = static_cast<ULONG>(std::min<uint64_t>(cb, left_));
    std::memset(pv, 'p', count);
    left_ -= count;
    if (count == 0) {
      // Runs on the empty read at the end, before the target can put the finished file in place.
      // The data is then still under a name that begins with a dot, and its size shows how much
      // has been written.
      for (const auto& entry : fs::directory_iterator(folder_)) {
        if (entry.path().filename().string().front() == '.') writtenAtEnd = std::max(writtenAtEnd, entry.file_size());
      }
    }
    if (pcbRead) *pcbRead = count;
    return S_OK;
  }

  uint64_t writtenAtEnd = 0;

 private:
  fs::path folder_;
  uint64_t left_;
};

TEST_F(CtrlDropTarget, AStreamedVirtualFileReachesTheDiskWhileItIsRead) {
  const fs::path sub = root_ / "open" / "sub";
  // 8 MiB, which is 2048 chunks of 4096 bytes, far more than the copy's buffer.
  constexpr uint64_t kSize = 8 << 20;
  auto* stream = new WatchedStream(sub, kSize);
  stream->AddRef();  // kept by the test to read what it noted
  // The second reference is the one the data object takes, so the stream outlives the drop and can
  // be read below.
  stream->AddRef();
  const auto data = StreamedFile(L"scan.tif", stream);
  DWORD effect = DROPEFFECT_COPY;
  ASSERT_EQ(target_->DragEnter(data.Get(), 0, Screen(kOnFolder), &effect), S_OK);
  effect = DROPEFFECT_COPY;
  ASSERT_EQ(target_->Drop(data.Get(), 0, Screen(kOnFolder), &effect), S_OK);
  EXPECT_EQ(effect, DROPEFFECT_COPY);
  EXPECT_EQ(fs::file_size(sub / "scan.tif"), kSize);
  // Had the target gathered the stream in memory first, the hidden file would have been empty or
  // absent at the last read.
  EXPECT_EQ(stream->writtenAtEnd, kSize) << "every chunk was on its way to the disk before the stream ended";
  stream->Release();
}

TEST_F(CtrlDropTarget, ALinkOfTheDroppedNameIsAskedAboutAndReplacedNeverFollowed) {
  const fs::path sub = root_ / "open" / "sub", outside = root_ / "outside.jpg";
  struct Case {
    const char* what;
    bool leadsSomewhere;
  } const cases[] = {{"a link that leads nowhere", false}, {"a link to a file outside the folder", true}};
  // Both links must lead to a question. The first needs a look at the link itself, because
  // following it would report that no file is there.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(outside);
    if (c.leadsSomewhere) {
      std::ofstream(outside) << "outside";
      fs::permissions(outside, fs::perms::owner_read | fs::perms::owner_write);
    }
    // The round before left an ordinary file under this name, and a link cannot be created over
    // it.
    fs::remove(sub / "link.jpg");
    fs::create_symlink(outside, sub / "link.jpg");
    const auto data = VirtualFiles({{L"link.jpg", "dropped"}});
    target_->asked.clear();
    target_->answers = {kDropOverwriteThis};
    DWORD effect = DROPEFFECT_COPY;
    ASSERT_EQ(target_->DragEnter(data.Get(), 0, Screen(kOnFolder), &effect), S_OK);
    effect = DROPEFFECT_COPY;
    ASSERT_EQ(target_->Drop(data.Get(), 0, Screen(kOnFolder), &effect), S_OK);
    EXPECT_EQ(target_->asked, std::vector<std::string>{"link.jpg"});
    EXPECT_FALSE(fs::is_symlink(sub / "link.jpg"));
    EXPECT_EQ(Contents(sub / "link.jpg"), "dropped");
    // For the link that leads nowhere this also shows that the drop did not create the file the
    // link points to.
    EXPECT_EQ(fs::exists(outside), c.leadsSomewhere);
    if (c.leadsSomewhere) EXPECT_EQ(Contents(outside), "outside");
    // The linked file has mode 0600, so group read can come only from a file made anew. That holds
    // as long as the process's creation mask leaves this bit.
    EXPECT_NE(fs::status(sub / "link.jpg").permissions() & fs::perms::group_read, fs::perms::none)
        << "the new file's permissions are not the linked file's";
  }
}

TEST_F(CtrlDropTarget, TheCursorNearAnEdgeScrollsWhereTheBarCan) {
  // The range is 0 to 1000, the page 200 and the position 0, so there is room to scroll down and
  // none to scroll up.
  SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 1000, 200, 0, 0};
  SetScrollInfo(window_, SB_VERT, &info, FALSE);
  const auto there = FileData({other_ / "there.jpg"});
  DWORD effect = kSourceAllows;
  // The window is 200 high and y 195 lies in the last 20 pixels, so the scroll bit is expected
  // beside copy.
  ASSERT_EQ(target_->DragEnter(there.Get(), 0, Screen({60, 195}), &effect), S_OK);
  EXPECT_EQ(effect, DROPEFFECT_COPY | DROPEFFECT_SCROLL) << "near the bottom, with room to scroll down";
  const auto scrolls = [&] { return log_.MessagesOf(window_, {WM_VSCROLL}).size(); };
  effect = kSourceAllows;
  target_->DragOver(0, Screen({60, 195}), &effect);
  EXPECT_EQ(scrolls(), 0u) << "the cursor has not rested half a second yet";
  // The host's clock moves only as the test says, so the limit can be met exactly: 500
  // milliseconds do not scroll, and one more does.
  null_host::AdvanceClock(500);
  effect = kSourceAllows;
  target_->DragOver(0, Screen({60, 195}), &effect);
  EXPECT_EQ(scrolls(), 0u) << "half a second is not yet more than half a second";
  null_host::AdvanceClock(1);
  for (size_t over = 1; over <= 2; ++over) {
    effect = kSourceAllows;
    target_->DragOver(0, Screen({60, 195}), &effect);
    // Each drag-over adds two messages, so the count is 2 after the first and 4 after the second;
    // the wait is not begun again in between.
    EXPECT_EQ(scrolls(), 2 * over) << "one line and the end of the scroll on every drag-over from now on";
  }
  const std::vector<kp::ui::null_host::LoggedMessage> entries = log_.Entries();
  std::vector<WPARAM> codes;
  for (const auto& entry : entries) {
    if (entry.message == WM_VSCROLL) codes.push_back(entry.wParam);
  }
  // The order matters as well: every line down is closed by its own end of scroll.
  EXPECT_EQ(codes, (std::vector<WPARAM>{SB_LINEDOWN, SB_ENDSCROLL, SB_LINEDOWN, SB_ENDSCROLL}));
  effect = kSourceAllows;
  // y 5 is within 20 pixels of the upper edge, but the position is still 0, so no scroll is
  // offered.
  target_->DragOver(0, Screen({60, 5}), &effect);
  EXPECT_EQ(effect, DROPEFFECT_COPY) << "at the top the bar is already at its start";
  effect = kSourceAllows;
  // x 5 is near the left edge, where a horizontal bar would be needed.
  target_->DragOver(0, Screen({5, 100}), &effect);
  EXPECT_EQ(effect, DROPEFFECT_COPY) << "no horizontal bar";
  target_->DragLeave();
}

}  // namespace

namespace {

TEST(DropResources, TheLanguageModuleHoldsTheDropMenuAndTexts) {
  const HMODULE texts = LoadLibraryW(L"KLURes.res");
  ASSERT_NE(texts, nullptr);
  // LoadText below takes its texts from the module set here, so it must be set before the loop and
  // taken back before the module is freed.
  AfxSetResourceHandle(texts);
  const HMENU menu = LoadMenuW(texts, MAKEINTRESOURCEW(IDR_DROP_MENU));
  ASSERT_NE(menu, nullptr);
  // The loaded menu is only a bar; the commands are in its first submenu, in the order copy, move,
  // link.
  const HMENU popup = GetSubMenu(menu, 0);
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(GetMenuItemID(popup, 0), ID_DROP_COPY);
  EXPECT_EQ(GetMenuItemID(popup, 1), ID_DROP_MOVE);
  EXPECT_EQ(GetMenuItemID(popup, 2), ID_DROP_LINK);
  DestroyMenu(menu);
  // Each text with an insert must still contain its placeholder, or the name put in at run time
  // would not appear. A null insert marks the text that takes none.
  const struct {
    UINT id;
    const wchar_t* insert;
  } strings[] = {{IDS_DROP_KEYWORDS, L"%1"}, {IDS_DROP_OWN_MOVE, nullptr}, {IDS_DROP_COPY, L"%1"},
                 {IDS_DROP_LINK, L"%1"},     {IDS_DROP_MOVE, L"%1"},      {IDS_DROP_OVERWRITE, L"%s"}};
  for (const auto& text : strings) {
    const std::wstring loaded = LoadText(text.id);
    EXPECT_FALSE(loaded.empty()) << text.id;
    if (text.insert) EXPECT_NE(loaded.find(text.insert), std::wstring::npos) << text.id;
  }
  AfxSetResourceHandle(nullptr);
  FreeLibrary(texts);
}

// A target that asks its overwrite question with the application's dialog.
class AskingTarget final : public CKdaCtrlDropTarget {
 public:
  // The cells and the highlight are empty stubs, since the test below calls nothing but the
  // question.
  DropItemHandle GetDropHilite() override { return nullptr; }
  void SetDropHilite(DropItemHandle) override {}
  DropItemHandle HitTestItem(POINT) override { return nullptr; }
  HRESULT GetDropTargetItem(DropItemHandle, IKdaItem**, DWORD) override { return E_FAIL; }
  using CKdaCtrlDropTarget::AskOverwriteDroppedFile;
};

TEST(DropOverwriteQuestion, TheDialogsButtonsGiveTheDropsAnswers) {
  null_host::Scope host;
  ASSERT_TRUE(kp::ui::RegisterStandardControlClasses());
  const KluLanguageModule texts;
  const struct {
    int button;
    int answer;
  } cases[] = {{IDOK, kDropOverwriteThis},
               {CFileDropOverwriteDialog::kReplaceAllId, kDropOverwriteAll},
               {CFileDropOverwriteDialog::kSkipId, kDropOverwriteSkip},
               {IDCANCEL, kDropOverwriteCancel}};
  auto* target = new AskingTarget;
  target->AddRef();
  for (const auto& test : cases) {
    std::wstring question;
    // The question blocks until its dialog closes, so the button press has to be arranged
    // beforehand. It runs once the dialog waits for input, reads the text first and then presses.
    null_host::WhenIdle([&] {
      const HWND open = ::GetActiveWindow();
      question = ItemText(open, CFileDropOverwriteDialog::kQuestionId);
      Press(open, test.button);
    });
    EXPECT_EQ(target->AskOverwriteDroppedFile(L"/photos/taken.jpg"), test.answer) << test.button;
    // The question must name the file in full, so that the user can see which one would be
    // replaced.
    EXPECT_NE(question.find(L"/photos/taken.jpg"), std::wstring::npos) << kp::WideToUtf8(question);
  }
  target->Release();
}

TEST_F(CtrlDropTarget, ARightButtonDropDoesWhatTheMenuChooses) {
  struct Case {
    const char* what;
    UINT choice;
    DWORD effect;
    bool copied;
  };
  // The copying case comes last: the two before it check that there.jpg is not in the folder.
  const Case cases[] = {{"closed without a choice", 0, DROPEFFECT_NONE, false},
                        {"Cancel", IDCANCEL, DROPEFFECT_NONE, false},
                        {"Copy here", ID_DROP_COPY, DROPEFFECT_COPY, true}};
  const auto there = FileData({other_ / "there.jpg"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    target_->menuChoice = c.choice;
    DWORD effect = kSourceAllows;
    // The right button is reported on the enter, while the drop comes with no button, as it has
    // been released by then. The target therefore has to remember it from the drag.
    ASSERT_EQ(target_->DragEnter(there.Get(), MK_RBUTTON, Screen(kOnFolder), &effect), S_OK);
    effect = kSourceAllows;
    ASSERT_EQ(target_->Drop(there.Get(), 0, Screen(kOnFolder), &effect), S_OK);
    EXPECT_EQ(effect, c.effect);
    // 1 for copy, 2 for move and 4 for link make 7; the high bit is the scroll flag.
    EXPECT_EQ(target_->menuAllowed.back(), 0x80000007u) << "copy, move and link are offered for files";
    if (c.copied) {
      EXPECT_TRUE(WaitFor([&] { return fs::exists(root_ / "open" / "sub" / "there.jpg"); }));
    } else {
      EXPECT_FALSE(fs::exists(root_ / "open" / "sub" / "there.jpg"));
    }
  }
  EXPECT_TRUE(fs::exists(other_ / "there.jpg"));
}

std::string Subjects(const fs::path& photo) {
  // The options print the bare values, joined by commas, so several keywords come back on one line
  // in the order stored in the photo.
  const auto tool = kelvo::test::RunProgram("/usr/bin/exiftool", {"-s3", "-sep", ",", "-XMP:Subject", photo.string()});
  std::string out = tool.out;
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

kp::ComPtr<IDataObject> KeywordData(const std::wstring& list) {
  kp::ComPtr<IDataObject> data;
  EXPECT_EQ(Kda::CreateDataObject(data.Put()), S_OK);
  // The size is taken from the string and not by looking for a zero, so the zeros between and
  // after the keywords go along.
  SetBlock(data.Get(), Kda::GetCF_KEYWORD_DRAGDROP(), list.data(), list.size() * sizeof(wchar_t));
  return data;
}

TEST_F(CtrlDropTarget, KeywordsDroppedOnAPhotoAddOnlyTheMissingOnes) {
  const fs::path photo = root_ / "open" / "a.jpg";
  // The fixture's a.jpg holds plain text. Keywords need a real image, so it is overwritten with a
  // small one.
  ASSERT_EQ(kelvo::test::RunProgram("/usr/bin/convert", {"-size", "32x24", "xc:teal", photo.string()}).exit_code, 0);
  ASSERT_EQ(kelvo::test::RunProgram("/usr/bin/exiftool", {"-q", "-overwrite_original", "-XMP:Subject=Beach",
                                                           "-XMP:Subject=sea", photo.string()})
                .exit_code,
            0);
  // Put together piece by piece, because a literal with a zero inside would be cut at that zero
  // when turned into a string.
  const auto data = KeywordData(std::wstring(L"beach") + L'\0' + L"Sunset" + L'\0' + L'\0');
  DWORD effect = DROPEFFECT_COPY;
  ASSERT_EQ(target_->DragEnter(data.Get(), 0, Screen(kOnFile), &effect), S_OK);
  EXPECT_EQ(effect, DROPEFFECT_NONE) << "keyword drops are off until enabled";
  target_->DragLeave();

  target_->EnableKeywordDrops();
  effect = DROPEFFECT_COPY;
  ASSERT_EQ(target_->DragEnter(data.Get(), 0, Screen(kOnFile), &effect), S_OK);
  EXPECT_EQ(target_->Kind(), DragKind::Keywords);
  EXPECT_EQ(effect, DROPEFFECT_COPY | DROPEFFECT_SCROLL) << "the photo itself receives them, not its folder";
  effect = DROPEFFECT_COPY;
  ASSERT_EQ(target_->Drop(data.Get(), 0, Screen(kOnFile), &effect), S_OK);
  EXPECT_EQ(effect, DROPEFFECT_COPY);
  // beach is already there as Beach and is not added again, the existing spelling and order stay,
  // and Sunset goes to the end.
  EXPECT_EQ(Subjects(photo), "Beach,sea,Sunset");

  // A list of exactly copy (the right-button menu's only choice) assigns nothing.
  EXPECT_EQ(target_->DropKeywords(L"Night\0", DROPEFFECT_COPY, Screen(kOnFile)), DROPEFFECT_NONE);
  // The refused drop must leave no trace in the file either: Night is not among the keywords.
  EXPECT_EQ(Subjects(photo), "Beach,sea,Sunset");
}

TEST_F(CtrlDropTarget, AFailedKeywordStoreAsksAndDiscardsUnlessRetried) {
  const fs::path photo = root_ / "open" / "a.jpg";
  const fs::path kept = root_ / "kept.jpg";
  ASSERT_EQ(kelvo::test::RunProgram("/usr/bin/convert", {"-size", "32x24", "xc:teal", photo.string()}).exit_code, 0);
  // Moves the image out of the folder, so that each round can start from an untouched copy.
  fs::rename(photo, kept);
  for (const int answer : {IDIGNORE, IDRETRY}) {
    SCOPED_TRACE(answer);
    fs::copy_file(kept, photo, fs::copy_options::overwrite_existing);
    kp::ComPtr<IKdaItem> item;
    // Attach takes over the reference that the creating call returned and adds none.
    item.Attach(KdaCreateShellItem(context_, photo.wstring().c_str(), 0));
    ASSERT_TRUE(item);
    InfoItemDetails read{};
    read.id = kKeywordsDetail;
    item->GetDetailValue(nullptr, &read);  // the photo's metadata is read while it is there
    fs::remove(photo);                     // and the store fails while it is gone
    std::vector<std::wstring> asked;
    // The literal ends in two zeros, the written one and the one the language adds, as the keyword
    // list requires.
    const BOOL stored = MergeItemKeywords(L"Harbour\0", item.Get(), [&](const std::wstring& path) {
      asked.push_back(path);
      // Only the retrying answer brings the photo back, and it does so while the question is open,
      // so the next commit finds the file again.
      if (answer == IDRETRY) fs::copy_file(kept, photo);
      return answer;
    });
    EXPECT_EQ(stored, answer == IDRETRY);
    // One question in both rounds: ignoring ends the attempts, and the retry succeeds at once.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], photo.wstring());
    if (answer == IDRETRY) EXPECT_EQ(Subjects(photo), "Harbour");
  }
}

}  // namespace
