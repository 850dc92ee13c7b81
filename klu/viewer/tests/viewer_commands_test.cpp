// SPDX-License-Identifier: GPL-3.0-or-later
// The viewer's image commands on a real slide show over JPEGs on the headless host: which
// command runs what (seen in the position, the zoom, the bars and the file on disk), which
// commands ask for the settings to be saved, Shift turning delete into a permanent delete, and the
// update handlers' enabled and check states for a list, a single file and no file.
#include "klu/viewer/viewer_commands.h"

#include "kba/kim_info.h"
#include "klu/dialogs/delete/delete_dialog.h"
#include "klu/gps/show_gps_dialog.h"
#include "klu/viewer/tests/slide_show_fixture.h"
#include "platform/ui/clipboard.h"
#include "platform/win/text.h"
#include "platform/win/global_memory.h"
#include "platform/ui/keys.h"
#include "platform/ui/tests/dialog_items.h"

namespace {

namespace fs = std::filesystem;
namespace null_host = kp::ui::null_host;
namespace cmd = viewer_command;
using slide_show_test::RecordingCmdUI;
using slide_show_test::RunTool;

class ViewerCommands : public slide_show_test::SlideShowFixture {
 protected:
  // Runs the command as the frame does; whether it was one of the image commands.
  BOOL Command(UINT id) {
    busy_ = 0;
    saved_ = FALSE;
    const BOOL handled = RunViewerImageCommand(*show_, id, &busy_, &saved_);
    EXPECT_EQ(busy_, 0) << "busy ends with the command";
    Settle();
    return handled;
  }
  RecordingCmdUI Update(UINT id, const ViewerCommandState& state) {
    RecordingCmdUI ui(id);
    EXPECT_TRUE(UpdateViewerImageCommand(*show_, &ui, state)) << id;
    return ui;
  }
  BOOL busy_ = 0;
  BOOL saved_ = FALSE;
};

TEST_F(ViewerCommands, CommandsRunTheSlideShowsActionsAndSayWhenTheSettingsAreSaved) {
  Photos(4);
  CKluSlideShow& show = Show(1);
  const struct Step {
    UINT id;
    int index;  // one-based position afterwards
    bool saves;
  } steps[] = {
      {cmd::kNext, 3, false},       {cmd::kLast, 4, false},       {cmd::kPrevious, 3, false},
      {cmd::kFirst, 1, false},      {cmd::kHeaderBar, 1, true},   {cmd::kFooterBar, 1, true},
      {cmd::kThumbnailStrip, 1, true}, {cmd::kInfoPanel, 1, true}, {cmd::kHistogram, 1, true},
      {cmd::kBlowOuts, 1, false},   {cmd::kImageSound, 1, true},  {cmd::kMusic, 1, true},
      {cmd::kZoomIn, 1, false},     {cmd::kZoomLock, 1, false},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.id);
    EXPECT_TRUE(Command(step.id));
    EXPECT_EQ(show.GetCurrentIndex(), step.index);
    EXPECT_EQ(saved_ != FALSE, step.saves);
  }
  EXPECT_TRUE(show.IsZoomLocked());
  EXPECT_TRUE(settings_.InformationInputPanel);
  EXPECT_GT(show.GetPreviewCtrl().GetZoom(), 0.0f) << "zoomed in";

  // The displayed photo goes to the clipboard at its size.
  EXPECT_TRUE(Command(cmd::kCopyToClipboard));
  ASSERT_TRUE(OpenClipboard(nullptr));
  const auto* header = static_cast<const BITMAPINFOHEADER*>(GlobalLock(GetClipboardData(CF_DIB)));
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(header->biWidth, 320);
  EXPECT_EQ(std::abs(header->biHeight), 240);
  GlobalUnlock(GetClipboardData(CF_DIB));
  CloseClipboard();

  // The frame's own commands are left to it.
  for (UINT id : {cmd::kOpen, cmd::kPlayPause, cmd::kEdit, cmd::kShowInBrowser, cmd::kClose, cmd::kNoLabel}) {
    EXPECT_FALSE(Command(id)) << id;
  }
}

TEST_F(ViewerCommands, UpdateHandlersFollowTheListTheFileAndWhatShows) {
  const sLabelInfo labels[] = {{L"Approved", RGB(0, 160, 0)}, {L"Second", RGB(200, 0, 0)}};
  ASSERT_TRUE(KimInfoSetLabelInfo(2, labels));
  Photos(2);
  Show(0);
  const ViewerCommandState list{TRUE, FALSE, TRUE, &settings_};
  const ViewerCommandState single{TRUE, TRUE, TRUE, &settings_};
  const ViewerCommandState none{FALSE, FALSE, FALSE, &settings_};
  Command(cmd::kZoomLock);
  Command(cmd::kRatingOne + 2);
  ASSERT_TRUE(show_->SetLabel(L"Second"));
  const struct Case {
    UINT id;
    const ViewerCommandState& state;
    BOOL enabled;
    int checked;  // -1: left alone
  } cases[] = {
      {cmd::kNext, list, TRUE, -1},
      {cmd::kNext, single, FALSE, -1},
      {cmd::kFirst, none, FALSE, -1},
      {cmd::kZoomIn, single, TRUE, -1},
      {cmd::kZoomIn, none, FALSE, -1},
      {cmd::kZoomLock, list, TRUE, 1},
      {cmd::kTurnRight, single, TRUE, -1},
      {cmd::kCopyToClipboard, none, TRUE, -1},
      {cmd::kTurnFileLeft, single, TRUE, -1},
      {cmd::kDelete, list, TRUE, -1},
      {cmd::kRename, single, TRUE, -1},
      {cmd::kImageProperties, single, TRUE, -1},
      {cmd::kHeaderBar, list, TRUE, 1},
      {cmd::kHeaderBar, none, FALSE, 1},
      {cmd::kThumbnailStrip, list, TRUE, 0},
      {cmd::kInfoPanel, list, TRUE, 0},
      {cmd::kMusic, list, FALSE, 0},  // the settings hold no music
      {cmd::kImageSound, list, TRUE, 0},
      {cmd::kRatingOne + 2, list, TRUE, 1},
      {cmd::kRatingOne, list, TRUE, 0},
      {cmd::kRatingNone, list, TRUE, 0},
      {cmd::kNoLabel, list, TRUE, 0},
      {cmd::kNoLabel + 2, list, TRUE, 1},
  };
  for (const Case& c : cases) {
    const RecordingCmdUI ui = Update(c.id, c.state);
    EXPECT_EQ(ui.enabled, c.enabled) << c.id;
    EXPECT_EQ(ui.checked, c.checked) << c.id;
  }
  BOOL readOnly = 1;
  EXPECT_EQ(show_->GetRating(&readOnly), 3);
  RecordingCmdUI other(10000);
  EXPECT_FALSE(UpdateViewerImageCommand(*show_, &other, list));
}

TEST_F(ViewerCommands, DeleteWithShiftHeldDeletesForGood) {
  for (const bool shift : {false, true}) {
    SCOPED_TRACE(shift ? "Shift held" : "no Shift");
    const std::vector<fs::path> files = Photos(2);
    Show(0);
    if (shift) null_host::KeyDown(VK_SHIFT);
    null_host::WhenIdle([] { Press(::GetActiveWindow(), CFileDeleteDlg::kDeleteId); });
    EXPECT_TRUE(Command(cmd::kDelete));
    if (shift) null_host::KeyUp(VK_SHIFT);
    EXPECT_FALSE(fs::exists(files[0]));
    EXPECT_EQ(InTrash(files[0]), !shift);
    EXPECT_EQ(show_->GetImageCount(), 1);
    TearDown();
    SetUp();
  }
}

// The properties command opens the metadata dialog of the shown photo over the show, with the
// viewer busy meanwhile.
TEST_F(ViewerCommands, ThePropertiesCommandOpensTheMetadataDialogWhileBusy) {
  Photos(2);
  Show(1);
  HWND dialog = nullptr;
  BOOL busyMeanwhile = 0;
  null_host::WhenIdle([&] {
    dialog = ::GetActiveWindow();
    busyMeanwhile = busy_;
    ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_TRUE(Command(cmd::kImageProperties));
  ASSERT_NE(dialog, nullptr) << "no dialog came up";
  EXPECT_NE(dialog, show_->m_hWnd);
  EXPECT_FALSE(IsWindow(dialog));
  EXPECT_EQ(busyMeanwhile, 1);
  EXPECT_EQ(show_->GetCurrentIndex(), 2) << "the photo stays";
}

// The GPS command opens the map dialog on the shown photo's position, with the viewer busy
// meanwhile; it is enabled only for a photo with a position.
TEST_F(ViewerCommands, TheGpsCommandShowsTheShownPhotosPositionOnTheMap) {
  const std::vector<fs::path> files = Photos(2);
  RunTool({"exiftool", "-q", "-overwrite_original", "-GPSLatitude=47.5", "-GPSLatitudeRef=S", "-GPSLongitude=12.25",
           "-GPSLongitudeRef=E", files[1].string()});
  Show(0);
  const ViewerCommandState state{.hasFile = TRUE, .hasPath = TRUE};
  EXPECT_EQ(Update(cmd::kGpsPosition, state).enabled, FALSE) << "no position";
  show_->DoAction(CKluSlideShow::kNext);
  Settle();
  ASSERT_EQ(ShownName(), "photo1.jpg");
  EXPECT_EQ(Update(cmd::kGpsPosition, state).enabled, TRUE);
  HWND dialog = nullptr;
  BOOL busyMeanwhile = 0;
  wchar_t position[256] = {};
  null_host::WhenIdle([&] {
    dialog = ::GetActiveWindow();
    busyMeanwhile = busy_;
    ::GetDlgItemTextW(dialog, CShowGPSDlg::kPositionTextId, position, 256);
    ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_TRUE(Command(cmd::kGpsPosition));
  ASSERT_NE(dialog, nullptr) << "no dialog came up";
  EXPECT_NE(dialog, show_->m_hWnd);
  EXPECT_FALSE(IsWindow(dialog));
  EXPECT_EQ(busyMeanwhile, 1);
  const std::wstring text = position;
  EXPECT_NE(text.find(L"47"), std::wstring::npos) << kp::WideToUtf8(text);
  EXPECT_NE(text.find(L"12"), std::wstring::npos) << kp::WideToUtf8(text);
}

}  // namespace
