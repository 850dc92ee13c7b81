// SPDX-License-Identifier: GPL-3.0-or-later
// The slide show's file and metadata commands on the headless host over real JPEGs: deleting
// into the trash or for good, copying and moving through the folder dialog, renaming through
// the rename dialog and turning the file losslessly, each checked on disk (ImageMagick's
// identify for the turned pixels), then the rating and the colour label written into the file
// and read back by exiftool, with the update handlers' enabled and check states.
#include "klu/viewer/slide_show_wnd.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "kba/kim_info.h"
#include "kba/media_context.h"
#include "kba/media_events.h"
#include "kba/registry.h"
#include "kba/runtime.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/dialogs/copy_move/copy_move_dialog.h"
#include "klu/dialogs/delete/delete_dialog.h"
#include "klu/dialogs/file_operations/overwrite_read_only_dialog.h"
#include "klu/dialogs/rename/rename_dialog.h"
#include "platform/ui/controls/src/control_classes.h"
#include "platform/ui/host_null.h"
#include "platform/ui/message_log.h"
#include "platform/ui/tests/dialog_items.h"
#include "platform/ui/user.h"
#include "platform/win/module.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
namespace null_host = kp::ui::null_host;
using Entry = CKluPreviewImageCache::Entry;

constexpr int kWidth = 640, kHeight = 480;

struct RecordingCmdUI : CCmdUI {
  explicit RecordingCmdUI(UINT id) { m_nID = id; }
  void Enable(BOOL on) override { enabled = on; }
  void SetCheck(int check) override { checked = check; }
  BOOL enabled = -1;
  int checked = -1;
};

std::string RunTool(const std::vector<std::string>& command) {
  const auto run = kelvo::test::RunProgram("/usr/bin/env", command);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  return run.out;
}

class SlideShowFileActions : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = kelvo::test::MakeTempDir("slide_show_file_actions");
    KbaInit();
    KbaSetRegRoot("Software\\KelvoSlideShowFileActionsTest");
    // The question about changing original files is answered once and for all.
    KbaSaveRegBOOLW(L"Dialogs\\ShowOnce", L"HideChangeOrigFileWarning", TRUE, 0);
    KbaSaveRegBOOLW(L"Dialogs\\ShowOnce", L"HideRotateROWarning", FALSE, 0);
    ASSERT_EQ(KdaInit(), 1);
    ASSERT_TRUE(kp::ui::RegisterStandardControlClasses());
    theThemeManager.Initialize(1, 0, 100, 0);
    module_ = LoadLibraryW(L"KLURes.res");
    ASSERT_NE(module_, nullptr) << "the resource module lies beside the tests";
    AfxSetResourceHandle(module_);
    context_ = KdaContextCreate_V6W(0, 0);
    ASSERT_NE(context_, nullptr);
    parent_ = CreateWindowExW(0, log_.ClassName().c_str(), nullptr, WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight,
                              nullptr, nullptr, nullptr, nullptr);
    parentWnd_.Attach(parent_);
    log_.SetHandler([](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
      if (message == WM_CLOSE) return 0;
      return std::nullopt;
    });
    settings_.UseEffects = FALSE;
    settings_.CursorDelay = 0;
    settings_.PlayImageAudio = FALSE;
    settings_.NoScreenSaver = FALSE;
  }
  void TearDown() override {
    show_.reset();
    list_.RemoveAll();
    parentWnd_.Detach();
    DestroyWindow(parent_);
    KdaContextClose(context_);
    AfxSetResourceHandle(nullptr);
    FreeLibrary(module_);
    theThemeManager.Release();
    KdaDone();
    KbaDone();
    fs::remove_all(dir_);
  }

  // Photos photo0.jpg ... of 320 by 240 pixels in the test folder, listed in that order.
  std::vector<fs::path> Photos(int count) {
    std::vector<fs::path> files;
    for (int i = 0; i < count; ++i) {
      files.push_back(dir_ / ("photo" + std::to_string(i) + ".jpg"));
      RunTool({"convert", "-size", "320x240", "gradient:red-blue", files.back().string()});
      ViewerImageEntry entry;
      wcsncpy(entry.path, files.back().wstring().c_str(), MAX_PATH - 1);
      EXPECT_EQ(KluCreateShellPathFromPath(entry.path, &entry.pathObject), S_OK);
      list_.Append(entry);
    }
    return files;
  }
  CKluSlideShow& Show(int startIndex) {
    settings_.StartIndex = startIndex;
    show_ = std::make_unique<CKluSlideShow>(TRUE);
    EXPECT_TRUE(show_->Create(&parentWnd_, RECT{0, 0, kWidth, kHeight}, 0));
    EXPECT_TRUE(show_->Init(context_, &coordinator_, FALSE));
    ShowWindow(show_->m_hWnd, SW_SHOW);
    show_->Attach(&list_, &settings_, nullptr);
    Settle();
    return *show_;
  }
  // Delivers the media layer's events until the shown entry's image is there.
  void Settle() {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    Entry* entry;
    while ((entry = show_->GetCurrentEntry()) && entry->pending && std::chrono::steady_clock::now() < give_up) {
      KdaCheckForEvents(0);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    null_host::PumpMessages();
  }
  // Runs the action; once a dialog is open, `answer` gets it.
  void Act(unsigned action, const std::function<void(HWND)>& answer = {}) {
    if (answer) null_host::WhenIdle([answer] { answer(::GetActiveWindow()); });
    show_->DoAction(action);
    Settle();
  }
  std::string ShownName() {
    return show_->GetCurrent() ? fs::path(show_->GetCurrent()->entry.path).filename().string() : "";
  }
  std::vector<std::string> ListedNames() {
    std::vector<std::string> names;
    for (int i = 0; ViewerImageNode* node = list_.GetAt(i); ++i) {
      names.push_back(fs::path(node->entry.path).filename().string());
    }
    return names;
  }
  static bool InTrash(const fs::path& path) {
    const std::string listed = kelvo::test::RunProgram("/usr/bin/trash-list").out;
    return listed.find(" " + path.string() + "\n") != std::string::npos;
  }
  std::string Tag(const fs::path& file, const std::string& tag) {
    std::string value = RunTool({"exiftool", "-s3", "-" + tag, file.string()});
    while (!value.empty() && value.back() == '\n') value.pop_back();
    return value;
  }

  fs::path dir_;
  null_host::Scope host_;
  null_host::MessageLog log_{L"SlideShowFileActionsViewer"};
  HMODULE module_ = nullptr;
  tagKdaContext* context_ = nullptr;
  HWND parent_ = nullptr;
  CWnd parentWnd_;
  CKluCoordinator coordinator_;
  SlideShowSettings settings_;
  ViewerImageList list_;
  std::unique_ptr<CKluSlideShow> show_;
};

TEST_F(SlideShowFileActions, DeletingShowsTheNeighbourAndTakesOutEntriesWhoseFilesWentToo) {
  const struct Case {
    const char* what;
    unsigned action;
    int count, start;  // photos listed, zero-based start
    int gone;          // another photo whose file goes beforehand, -1 for none
    int button;        // of the delete dialog
    std::vector<std::string> listed;
    std::string shown;
    int index;  // one-based position afterwards
    bool trashed;
  } cases[] = {
      {"the middle photo to the trash", CKluSlideShow::kRecycle, 3, 1, -1, CFileDeleteDlg::kDeleteId,
       {"photo0.jpg", "photo2.jpg"}, "photo2.jpg", 2, true},
      {"the last photo for good", CKluSlideShow::kDelete, 3, 2, -1, CFileDeleteDlg::kDeleteId,
       {"photo0.jpg", "photo1.jpg"}, "photo1.jpg", 2, false},
      {"with a vanished photo before it", CKluSlideShow::kRecycle, 4, 2, 0, CFileDeleteDlg::kDeleteId,
       {"photo1.jpg", "photo3.jpg"}, "photo3.jpg", 2, true},
      {"the only photo", CKluSlideShow::kDelete, 1, 0, -1, CFileDeleteDlg::kDeleteId, {}, "", 0, false},
      {"cancelled", CKluSlideShow::kRecycle, 2, 0, -1, CFileDeleteDlg::kCancelId, {"photo0.jpg", "photo1.jpg"},
       "photo0.jpg", 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<fs::path> files = Photos(c.count);
    CKluSlideShow& show = Show(c.start);
    if (c.gone >= 0) fs::remove(files[c.gone]);
    Act(c.action, [&c](HWND dialog) { Press(dialog, c.button); });
    const bool deleted = c.button == CFileDeleteDlg::kDeleteId;
    EXPECT_EQ(fs::exists(files[c.start]), !deleted);
    EXPECT_EQ(InTrash(files[c.start]), c.trashed);
    EXPECT_EQ(ListedNames(), c.listed);
    EXPECT_EQ(ShownName(), c.shown);
    EXPECT_EQ(show.GetImageCount(), static_cast<int>(c.listed.size()));
    EXPECT_EQ(show.GetCurrentIndex(), c.index);
    TearDown();
    SetUp();
  }
}

TEST_F(SlideShowFileActions, CopyingLeavesTheListAndMovingTakesThePhotoOut) {
  const struct Case {
    const char* what;
    unsigned action;
    std::vector<std::string> listed;
    std::string shown;
    bool sourceKept;
  } cases[] = {
      {"copy", CKluSlideShow::kCopyTo, {"photo0.jpg", "photo1.jpg", "photo2.jpg"}, "photo1.jpg", true},
      {"move", CKluSlideShow::kMoveTo, {"photo0.jpg", "photo2.jpg"}, "photo2.jpg", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<fs::path> files = Photos(3);
    Show(1);
    // A folder that does not exist yet: it is made for the file.
    const fs::path target = dir_ / "chosen" / "new";
    Act(c.action, [&target](HWND dialog) {
      ::SetDlgItemTextW(dialog, CCopyMoveToDlg::kTargetId, target.wstring().c_str());
      Press(dialog, IDOK);
    });
    EXPECT_TRUE(fs::exists(target / "photo1.jpg"));
    EXPECT_EQ(fs::exists(files[1]), c.sourceKept);
    EXPECT_EQ(ListedNames(), c.listed);
    EXPECT_EQ(ShownName(), c.shown);
    EXPECT_EQ(show_->GetCurrentIndex(), 2);
    TearDown();
    SetUp();
  }
}

TEST_F(SlideShowFileActions, RenamingKeepsThePositionWithTheNewName) {
  const std::vector<fs::path> files = Photos(3);
  CKluSlideShow& show = Show(1);
  Act(CKluSlideShow::kRename, [](HWND dialog) {
    ::SetDlgItemTextW(dialog, CRenameDlg::kNameId, L"renamed.jpg");
    Press(dialog, IDOK);
  });
  EXPECT_FALSE(fs::exists(files[1]));
  EXPECT_TRUE(fs::exists(dir_ / "renamed.jpg"));
  EXPECT_EQ(ListedNames(), (std::vector<std::string>{"photo0.jpg", "renamed.jpg", "photo2.jpg"}));
  EXPECT_EQ(show.GetCurrentIndex(), 2);
  ASSERT_NE(show.GetCurrentEntry(), nullptr);
  EXPECT_EQ(fs::path(show.GetCurrentEntry()->filePath).filename(), "renamed.jpg") << "the new file is shown";

  // A cancelled rename changes nothing.
  Act(CKluSlideShow::kRename, [](HWND dialog) { Press(dialog, IDCANCEL); });
  EXPECT_TRUE(fs::exists(dir_ / "renamed.jpg"));
  EXPECT_EQ(ShownName(), "renamed.jpg");
}

TEST_F(SlideShowFileActions, TurningTheFileRewritesItUnlessARefusedReadOnlyFile) {
  const struct Case {
    const char* what;
    unsigned action;
    bool readOnly;
    int button;  // of the read-only question, 0 when none comes
    std::string size;
  } cases[] = {
      {"anticlockwise", CKluSlideShow::kTurnFileLeft, false, 0, "240x320"},
      {"clockwise", CKluSlideShow::kTurnFileRight, false, 0, "240x320"},
      {"read-only, allowed", CKluSlideShow::kTurnFileRight, true, COverwriteReadonlyFileDlg::kYesId, "240x320"},
      {"read-only, refused", CKluSlideShow::kTurnFileRight, true, COverwriteReadonlyFileDlg::kNoId, "320x240"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<fs::path> files = Photos(1);
    if (c.readOnly) ::chmod(files[0].c_str(), 0444);
    Show(0);
    std::wstring asked;
    Act(c.action, [&](HWND dialog) {
      if (c.button == 0) return;
      asked = ItemText(dialog, COverwriteReadonlyFileDlg::kMessageId);
      Press(dialog, c.button);
    });
    EXPECT_EQ(!asked.empty(), c.button != 0);
    EXPECT_EQ(RunTool({"identify", "-format", "%wx%h", files[0].string()}), c.size);
    ASSERT_NE(show_->GetCurrentEntry(), nullptr);
    EXPECT_FALSE(show_->GetCurrentEntry()->pending) << "the display follows the file";
    TearDown();
    SetUp();
  }
}

TEST_F(SlideShowFileActions, RatingAndLabelAreWrittenIntoTheFileAndMarkTheirCommands) {
  const sLabelInfo labels[] = {{L"Approved", RGB(0, 160, 0)}, {L"Second", RGB(200, 0, 0)}};
  ASSERT_TRUE(KimInfoSetLabelInfo(2, labels));
  const std::vector<fs::path> files = Photos(2);
  CKluSlideShow& show = Show(0);

  ASSERT_TRUE(show.SetRating(4));
  EXPECT_EQ(Tag(files[0], "XMP:Rating"), "4");
  BOOL readOnly = 1;
  EXPECT_EQ(show.GetRating(&readOnly), 4);
  EXPECT_EQ(readOnly, 0);
  for (int rating = 0; rating <= 5; ++rating) {
    RecordingCmdUI ui(0);
    show.OnUpdateRating(&ui, rating);
    EXPECT_EQ(ui.enabled, TRUE) << rating;
    EXPECT_EQ(ui.checked, rating == 4) << rating;
  }
  int indicated = -1;
  EXPECT_TRUE(show.OnUpdateRatingIndicator(&indicated));
  EXPECT_EQ(indicated, 4);

  ASSERT_TRUE(show.SetLabel(L"second"));
  EXPECT_EQ(Tag(files[0], "XMP:Label"), "second");
  std::wstring label;
  EXPECT_TRUE(show.GetLabelText(&label));
  EXPECT_EQ(label, L"second");
  const struct {
    UINT command;
    int checked;
  } marks[] = {{1924, 0}, {1925, 0}, {1926, 1}, {1927, 0}};
  for (const auto& mark : marks) {
    RecordingCmdUI ui(mark.command);
    show.OnUpdateLabel(&ui);
    EXPECT_EQ(ui.enabled, TRUE) << mark.command;
    EXPECT_EQ(ui.checked, mark.checked) << mark.command << " is checked when the label's name matches";
  }
  ASSERT_TRUE(show.SetLabel(L""));
  RecordingCmdUI none(1924);
  show.OnUpdateLabel(&none);
  EXPECT_EQ(none.checked, 1) << "no label";
  EXPECT_EQ(Tag(files[0], "XMP:Label"), "");
  ASSERT_TRUE(show.SetRating(0));
  EXPECT_EQ(show.GetRating(&readOnly), 0);

  // The other photo keeps its values; the photo has no GPS position.
  EXPECT_EQ(Tag(files[1], "XMP:Rating"), "");
  RecordingCmdUI gps(10439);
  show.OnUpdateShowGps(&gps);
  EXPECT_EQ(gps.enabled, FALSE);

  // A rating the file does not take is discarded and reported.
  show.DoAction(CKluSlideShow::kNext);
  Settle();
  ::chmod(files[1].c_str(), 0444);
  ::chmod(dir_.c_str(), 0555);
  bool reported = false;
  null_host::WhenIdle([&reported] {
    reported = ::GetActiveWindow() != nullptr;
    Press(::GetActiveWindow(), IDOK);
  });
  EXPECT_FALSE(show.SetRating(2));
  ::chmod(dir_.c_str(), 0755);
  EXPECT_TRUE(reported);
  EXPECT_EQ(Tag(files[1], "XMP:Rating"), "");
  EXPECT_EQ(show.GetRating(&readOnly), 0) << "the item forgot the rating it could not write";

  // Without a displayed photo everything is off.
  show.Deselect();
  RecordingCmdUI off(1925), ratingOff(0);
  show.OnUpdateLabel(&off);
  show.OnUpdateRating(&ratingOff, 0);
  EXPECT_EQ(off.enabled, FALSE);
  EXPECT_EQ(off.checked, 0);
  EXPECT_EQ(ratingOff.enabled, FALSE);
  EXPECT_FALSE(show.SetRating(3));
}

}  // namespace
