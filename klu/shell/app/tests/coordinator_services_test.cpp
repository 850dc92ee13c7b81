// SPDX-License-Identifier: GPL-3.0-or-later
// The coordinator's module services in the started application on the headless host: pictures
// of a paste reach an editor that takes images, or nothing opens; a module at work; windows
// under a disabled one; locations opened in the main browser and the Manager's active one;
// the items of a real folder of photos asked about, opened and their selection read.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kba/drag_drop.h"
#include "kba/folder_items.h"
#include "kba/kim_image_ref.h"
#include "klu/browser/browser_frame.h"
#include "klu/browser/frame/tests/photo_folder.h"
#include "klu/browser/navigator_window.h"
#include "klu/editor/editor_frame.h"
#include "klu/shell/app/klu_app.h"
#include "klu/shell/frame/coordinator_names.h"
#include "klu/shell/frame/main_frame.h"
#include "klu/shell/frame/module_tab_set.h"
#include "klu/shell/options/options_record.h"
#include "platform/ui/afx/afxstr.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/host_null.h"
#include "platform/ui/ole.h"
#include "platform/ui/window_host.h"
#include "platform/win/global_memory.h"
#include "platform/win/text.h"
#include "klu/editor/tests/clipboard_data.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
namespace host = kp::ui::null_host;

std::wstring Wide(const fs::path& path) { return kp::Utf8ToWide(path.string()); }

// Expected texts are loaded by resource id, so the tests compare with the string table and not
// with wording copied here.
std::wstring Text(UINT id) {
  CString text;
  text.LoadStringW(AfxGetResourceHandle(), id);
  return text.GetString();
}

// A null browser and a failed query both give "(none)", which equals no real path, so a comparison
// simply fails where a null pointer would have been followed.
std::wstring FolderOf(const CKluBrowser* browser) {
  wchar_t text[MAX_PATH] = {};
  return browser != nullptr && browser->GetCurrentFolderText(text, MAX_PATH) ? text : L"(none)";
}

// Runs `action` while a message box it opens is answered with Enter; what the box said on the
// headless host's error output.
template <typename Action>
std::string AnsweringBoxes(Action action) {
  // The answer is queued before the action runs, because a modal box keeps `action` from returning
  // until it is answered. If no box opens, the queued answer stays behind for the next wait.
  host::WhenIdle([] {
    kp::ui::InjectKey(VK_RETURN, true);
    kp::ui::InjectKey(VK_RETURN, false);
  });
  testing::internal::CaptureStderr();
  action();
  return testing::internal::GetCapturedStderr();
}

// An editor that takes images, as the editor module does: it keeps what it was given.
class TakingEditor : public CKluEditor {
 public:
  ~TakingEditor() override { KIMDeleteImage(image); }
  // Ownership of the handle passes to this editor: the previous image is deleted, and the new one
  // lives until the next call or the destructor. Passing 0 empties the editor between two checks.
  // Handing in the image already held would delete it and then keep the dead handle.
  BOOL TakeImage(HIMAGE taken, const wchar_t* takenPath) override {
    KIMDeleteImage(image);
    image = taken;
    path = takenPath != nullptr ? takenPath : L"(none)";
    return TRUE;
  }
  HIMAGE image = 0;
  std::wstring path;
};


// The editor's header for rows of 8-bit blue, green and red pixels without alpha.
std::vector<uint8_t> EditorHeader(uint32_t width, uint32_t height) {
  // Five 32-bit fields fill bytes 0 to 19, the channel count and the bit depth are bytes 20 and
  // 21, and the 64-bit byte count fills 22 to 29. The last eight bytes stay zero.
  std::vector<uint8_t> block(38);
  // For 3 by 2 pixels this is 3 * 3 * 2 = 18 bytes. The cast makes the whole product 64 bits wide,
  // so large claimed sizes do not wrap.
  const uint64_t rows = static_cast<uint64_t>(width) * 3 * height;
  const uint32_t fields[] = {38, 0, 0, width, height};
  std::memcpy(block.data(), fields, sizeof fields);
  block[20] = 3;
  block[21] = 8;
  // Offset 22 is not aligned for a 64-bit value, so it is copied bytewise and not stored through a
  // cast pointer.
  std::memcpy(block.data() + 22, &rows, 8);
  return block;
}

class CoordinatorServices : public testing::Test {
 protected:
  void SetUp() override {
    // The runtime directory is in the environment before InitInstance, so each test's start sees a
    // fresh one.
    runtime_ = kelvo::test::MakeTempDir("services-run");
    ::setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
    root_ = kelvo::test::MakeTempDir("services");
    fs::create_directories(root_ / "other");
    browser_test::MakePhoto(root_ / "a.jpg", "64x48");
    std::ofstream(root_ / "notes.txt") << "not a photo\n";
    ASSERT_TRUE(app_.InitInstance());
    coordinator_ = &app_.GetCoordinatorRecord();
    coordinator_->SetDisplayAllFiles(0);
    coordinator_->ApplyChanges(true);
    browser_ = theModuleTabSet.GetActiveBrowser();
    ASSERT_NE(browser_, nullptr);
  }
  void TearDown() override {
    // The frame may be missing here: TearDown also runs after a failed assertion in SetUp. The
    // window closes before ExitInstance, and the folders go only once the application has ended.
    if (app_.GetFrame() != nullptr) ::SendMessageW(app_.GetFrame()->GetSafeHwnd(), WM_CLOSE, 0, 0);
    app_.ExitInstance();
    fs::remove_all(root_);
    fs::remove_all(runtime_);
  }

  // The browser shows the folder with that many items.
  bool Listed(const fs::path& folder, int32_t items) {
    // The item count alone could come from the previous folder or a half-read listing. The path,
    // the folder's existence and its completeness are therefore checked first, in an order that
    // also keeps the later calls off a null folder.
    return browser_test::WaitUntil(
        [&] {
          int32_t count = 0;
          return FolderOf(browser_) == Wide(folder) && browser_->Folder().GetFolder() != nullptr &&
                 browser_->Folder().GetFolder()->IsComplete() &&
                 SUCCEEDED(browser_->Folder().GetFolder()->GetItemCount(&count, KDA_LIST_ITEMS)) && count == items;
        },
        true);
  }

  // Finding an item moves the browser's focus to it. A failed search is reported but does not stop
  // the test, and the result is then whatever has the focus.
  KDAITEM ItemNamed(const wchar_t* name) {
    EXPECT_TRUE(browser_->Folder().FocusItemByName(name)) << kp::WideToUtf8(name);
    return browser_->Folder().GetFocusItem();
  }

  fs::path runtime_, root_;
  // Declared before the application, so the headless host is constructed first and destroyed last.
  host::Scope host_;
  CKluApp app_;
  CKluCoordinator* coordinator_ = nullptr;
  CKluBrowser* browser_ = nullptr;
};

TEST_F(CoordinatorServices, APastedPictureReachesAnIdleEditorAndDataWithoutOneOpensNothing) {
  TakingEditor editor;
  ASSERT_TRUE(editor.CreateIn(app_.GetFrame(), 0x7F01));
  coordinator_->AddEditor(&editor);
  const int tabs = theModuleTabSet.GetTabCount();
  const UINT header = Kda::GetCF_KLU_EDITOR_HEADER();
  const UINT rows = Kda::GetCF_KLU_EDITOR_IMAGE();

  // The 18 bytes of pixels match the header's 3 by 2 claim exactly.
  EXPECT_TRUE(PasteAsNewEditorImage(*coordinator_, DataObjectOf({{header, EditorHeader(3, 2)}, {rows, std::vector<uint8_t>(18, 7)}}).Get(), TRUE));
  ASSERT_NE(editor.image, 0u);
  EXPECT_EQ(KIMWidth(editor.image), 3);
  EXPECT_EQ(KIMHeight(editor.image), 2);
  EXPECT_EQ(editor.path, L"(none)");
  // An unchanged tab count shows that the registered editor was used and no new tab opened.
  EXPECT_EQ(theModuleTabSet.GetTabCount(), tabs);

  // A header that claims a large picture over a few bytes gives no picture: the message, no tab.
  editor.TakeImage(0, nullptr);
  // Starts as TRUE, so the FALSE expected below can only come from the call.
  BOOL opened = TRUE;
  const std::string said = AnsweringBoxes([&] {
    // The header claims 30000 * 30000 * 3 = 2,700,000,000 bytes, while 18 are supplied.
    opened = coordinator_->OpenDataObject(
        DataObjectOf({{header, EditorHeader(30000, 30000)}, {rows, std::vector<uint8_t>(18, 7)}}).Get(), TRUE);
  });
  EXPECT_FALSE(opened);
  EXPECT_NE(said.find(kp::WideToUtf8(Text(30443))), std::string::npos) << said;
  EXPECT_EQ(editor.image, 0u);
  EXPECT_EQ(theModuleTabSet.GetTabCount(), tabs);

  // An image made elsewhere keeps its proposed path.
  const HIMAGE made = KIMCreateImage(5, 4, 24);
  // The editor receives this very handle, not a copy, and from then on deletes it.
  EXPECT_TRUE(OpenImageInEditor(*coordinator_, made, L"/photos/card.jpg", TRUE));
  EXPECT_EQ(editor.image, made);
  EXPECT_EQ(editor.path, L"/photos/card.jpg");

  // A new tab is refused at sixteen editor tabs; the caller keeps the image.
  while (theModuleTabSet.CountTabsOfKind(ModuleTab::kEditor) < CMainFrame::kMaxEditorTabs) {
    // The assertion also ends the loop: if a tab failed to open, the count would never reach the
    // limit.
    ASSERT_NE(app_.GetFrame()->OpenInNewEditorTab(nullptr, nullptr), nullptr);
  }
  // The reference frees the image at the end of the test, which is right only because the refused
  // call leaves it with the caller.
  const KimImageRef kept(KIMCreateImage(5, 4, 24));
  BOOL refused = TRUE;
  EXPECT_NE(AnsweringBoxes([&] { refused = coordinator_->OpenImageInEditor(kept.Get(), nullptr, FALSE); })
                .find(kp::WideToUtf8(Text(30415))),
            std::string::npos);
  EXPECT_FALSE(refused);
  // The registered editor still holds the earlier image, so the refusal did not fall back to it.
  EXPECT_EQ(editor.image, made);
  // The editor is a local object and is gone before TearDown closes the application, so it must
  // leave the coordinator's record first.
  coordinator_->RemoveEditor(&editor);
  editor.DestroyWindow();
}

TEST_F(CoordinatorServices, AModuleAtWorkAndAWindowUnderADisabledOneAreSeen) {
  EXPECT_FALSE(coordinator_->IsAnyModuleBusy());
  auto* navigator = dynamic_cast<CKluNavigator*>(coordinator_->GetNavigator());
  ASSERT_NE(navigator, nullptr);
  navigator->EnterBusy();
  EXPECT_TRUE(coordinator_->IsAnyModuleBusy());
  navigator->LeaveBusy();
  CKluEditor* editor = app_.GetFrame()->OpenInNewEditorTab(nullptr, nullptr);
  ASSERT_NE(editor, nullptr);
  ASSERT_EQ(coordinator_->GetMainEditor(), editor);
  editor->SetBusy(TRUE);
  EXPECT_TRUE(coordinator_->IsAnyModuleBusy());
  editor->SetBusy(FALSE);
  // This needs both modules idle, so it also catches a navigator whose busy state was not left
  // above.
  EXPECT_FALSE(coordinator_->IsAnyModuleBusy());

  const HWND frame = app_.GetFrame()->GetSafeHwnd();
  EXPECT_FALSE(IsWindowDisabled(browser_->GetSafeHwnd()));
  ::EnableWindow(frame, FALSE);
  EXPECT_TRUE(IsWindowDisabled(frame));
  // Only the frame was disabled and the browser's own style is unchanged, so the answer has to
  // come from its ancestors.
  EXPECT_TRUE(IsWindowDisabled(browser_->GetSafeHwnd()));
  ::EnableWindow(frame, TRUE);
  EXPECT_FALSE(IsWindowDisabled(browser_->GetSafeHwnd()));
  // No window at all counts as disabled.
  EXPECT_TRUE(IsWindowDisabled(nullptr));
}

TEST_F(CoordinatorServices, LocationsOpenInTheMainAndTheActiveBrowserAndItemsOpenByTheirType) {
  kp::ComPtr<IKluPath> other;
  ASSERT_EQ(KluCreateShellPathFromPath(Wide(root_ / "other").c_str(), other.Put()), S_OK);
  ASSERT_TRUE(coordinator_->OpenInBrowserPane(other.Get()));
  // Zero items is a real result here, since the wait also requires a complete listing.
  EXPECT_TRUE(Listed(root_ / "other", 0));
  kp::ComPtr<IKluPath> photos;
  ASSERT_EQ(KluCreateShellPathFromPath(Wide(root_).c_str(), photos.Put()), S_OK);
  ASSERT_EQ(coordinator_->GetMainBrowser(), browser_);
  ASSERT_TRUE(coordinator_->OpenInMainBrowser(photos.Get()));
  // The three items are the folder "other", a.jpg and notes.txt.
  ASSERT_TRUE(Listed(root_, 3));

  // Held without a reference of its own, so it is used only while the browser stays in this
  // folder.
  IUnknown* folder = browser_->Folder().GetFolder();
  const KDAITEM photo = ItemNamed(L"a.jpg");
  const KDAITEM notes = ItemNamed(L"notes.txt");
  EXPECT_TRUE(CKluCoordinator::CanOpenItem(folder, photo));
  EXPECT_FALSE(CKluCoordinator::CanOpenItem(folder, notes));
  EXPECT_TRUE(CKluCoordinator::CanOpenPath(Wide(root_ / "a.jpg").c_str()));

  EXPECT_FALSE(coordinator_->OpenViewItem(folder, notes, TRUE));
  EXPECT_EQ(theModuleTabSet.CountTabsOfKind(ModuleTab::kEditor), 0);
  // No editor tab exists yet, as checked just before, so opening the photo has to create the
  // first.
  EXPECT_TRUE(coordinator_->OpenViewItem(folder, photo, TRUE));
  ASSERT_EQ(theModuleTabSet.CountTabsOfKind(ModuleTab::kEditor), 1);
  const auto* editor = dynamic_cast<const CKluEditor*>(coordinator_->GetMainEditor());
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->GetFileName(), Wide(root_ / "a.jpg"));

  // Selecting everything and inverting gives an empty selection whatever was selected before.
  browser_->Folder().SelectAll();
  browser_->Folder().InvertSelection();
  EXPECT_FALSE(HasSelectedItem(*browser_));
  EXPECT_EQ(GetFirstSelectedItem(*browser_), nullptr);
  browser_->Folder().SelectByKeyboard(notes, false, false, false);
  EXPECT_TRUE(HasSelectedItem(*browser_));
  EXPECT_EQ(GetFirstSelectedItem(*browser_), notes);
  // With every item selected the first is the first shown.
  browser_->Folder().SelectAll();
  // The expected item is read from the browser's own list, so the check does not depend on the
  // sort order.
  EXPECT_EQ(GetFirstSelectedItem(*browser_), browser_->Folder().GetItemArray(KDA_LIST_ITEMS).front());
}

}  // namespace
