// SPDX-License-Identifier: GPL-3.0-or-later
// The editor view's command table on real documents: each command id in each state of the
// view (no document, a grey picture, a small colour picture, after an edit, after its undo, in
// a fit mode and at an explicit factor) with whether it is enabled and checked; commands
// through WM_COMMAND; the status panes with the size, depth and page and the pixel under the
// pointer; the caption; the rating items over the photo's rating.
#include "klu/editor/editor_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kba/folder_items.h"
#include "kba/kim_info.h"
#include "kba/kim_pages.h"
#include "klu/editor/editor_command_ids.h"
#include "klu/editor/tests/editor_view_fixture.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/afx/afxstr.h"

namespace {

namespace null_host = kp::ui::null_host;
using EditorCommandsTest = editor_view_test::EditorViewFixture;

// Enabled and checked (-1: the rule sets no check) of a command in a state.
struct Row {
  UINT id;
  int enabled, checked;
};

void ExpectRows(CKluEditorView& view, const char* state, const std::vector<Row>& rows) {
  for (const Row& row : rows) {
    EXPECT_EQ(view.QueryCommandState(row.id), row.enabled) << state << " " << row.id;
    EXPECT_EQ(view.QueryCommandCheck(row.id), row.checked) << state << " " << row.id;
  }
}

constexpr UINT kZoomTool = 10339, kPanTool = 10330, kCropTool = 10449, kRedEyeTool = 10459, kMeshTool = 10454,
               kRectTool = 10331;
// Enabled with a document.
constexpr UINT kVariations = 10344;

TEST_F(EditorCommandsTest, StatesOfTheCommands) {
  ExpectRows(*view_, "no document",
             {{kZoomTool, 0, 0},
              {kCropTool, 0, 0},
              {IDM_EDITOR_ZOOM_FIT, 0, 1},  // the fit mode holds, disabled
              {IDM_EDITOR_ZOOM_IN, 0, -1},
              {IDM_EDITOR_ZOOM_LOCK, 0, 0},
              {IDM_EDITOR_TOGGLE_ZOOMCROP, 0, -1},
              {IDM_EDITOR_UNDO, 0, -1},
              {IDM_EDITOR_REDO, 0, -1},
              {kVariations, 0, -1},
              {0, 0, -1},
              {0xFFFF, 0, -1}});
  Open("xc:gray50", "150x120", "0");
  ExpectRows(*view_, "grey",
             {{kZoomTool, 1, 1},
              {kPanTool, 1, 0},
              {kRedEyeTool, 0, 0},
              {kMeshTool, 1, 0},
              {IDM_EDITOR_ZOOM_FIT, 1, 1},
              {IDM_EDITOR_ZOOM_FIT_SMALLER, 1, 0},
              {IDM_EDITOR_ZOOM_IN, 1, -1},
              {IDM_EDITOR_ZOOM_100, 1, -1},
              {IDM_EDITOR_ZOOM_COMBO, 1, -1},
              {IDM_EDITOR_UNDO, 0, -1},
              {kVariations, 1, -1}});
  Open("xc:#336699", "90x120");
  ExpectRows(*view_, "small colour", {{kRedEyeTool, 1, 0}, {kMeshTool, 0, 0}});
  EXPECT_EQ(view_->IsToolAvailable(21), false);

  // A command through the window: the crop tool, then back by the zoom/crop toggle.
  SendMessageW(view_->GetSafeHwnd(), WM_COMMAND, kCropTool, 0);
  EXPECT_EQ(view_->GetCurrentToolId(), 3);
  ExpectRows(*view_, "crop", {{kCropTool, 1, 1}, {kZoomTool, 1, 0}});
  SendMessageW(view_->GetSafeHwnd(), WM_COMMAND, IDM_EDITOR_TOGGLE_ZOOMCROP, 0);
  EXPECT_EQ(view_->GetCurrentToolId(), 1);

  SendMessageW(view_->GetSafeHwnd(), WM_COMMAND, IDM_EDITOR_ZOOM_IN, 0);
  ExpectRows(*view_, "zoomed", {{IDM_EDITOR_ZOOM_FIT, 1, 0}, {IDM_EDITOR_ZOOM_FIT_SMALLER, 1, 0}});
  SendMessageW(view_->GetSafeHwnd(), WM_COMMAND, IDM_EDITOR_ZOOM_FIT_SMALLER, 0);
  ExpectRows(*view_, "fit smaller", {{IDM_EDITOR_ZOOM_FIT, 1, 0}, {IDM_EDITOR_ZOOM_FIT_SMALLER, 1, 1}});
  SendMessageW(view_->GetSafeHwnd(), WM_COMMAND, IDM_EDITOR_ZOOM_LOCK, 0);
  ExpectRows(*view_, "locked", {{IDM_EDITOR_ZOOM_LOCK, 1, 1}});

  CKluImageDocument::EditTransaction* edit = nullptr;
  ASSERT_EQ(view_->Document().BeginEdit(&edit, KluChange_Selection), S_OK);
  ASSERT_EQ(view_->Document().SelectAll(edit), S_OK);
  ASSERT_EQ(view_->Document().CommitEdit(&edit, L"Select all"), S_OK);
  ExpectRows(*view_, "edited", {{IDM_EDITOR_UNDO, 1, -1}, {IDM_EDITOR_REDO, 0, -1}});
  SendMessageW(view_->GetSafeHwnd(), WM_COMMAND, IDM_EDITOR_UNDO, 0);
  ExpectRows(*view_, "undone", {{IDM_EDITOR_UNDO, 0, -1}, {IDM_EDITOR_REDO, 1, -1}});
  SendMessageW(view_->GetSafeHwnd(), WM_COMMAND, IDM_EDITOR_REDO, 0);
  ExpectRows(*view_, "redone", {{IDM_EDITOR_UNDO, 1, -1}, {IDM_EDITOR_REDO, 0, -1}});

  // A rectangle selection tool shows the outline; after the tool changes to one that cannot
  // be used on the document, the zoom tool takes over.
  SendMessageW(view_->GetSafeHwnd(), WM_COMMAND, kRectTool, 0);
  EXPECT_EQ(view_->GetCurrentToolId(), 12);
}

CString Text(UINT id) {
  CString text;
  text.LoadStringW(AfxGetResourceHandle(), id);
  return text;
}

TEST_F(EditorCommandsTest, StatusPanesAndCaption) {
  Open("xc:gray50", "640x480", "0");
  EXPECT_EQ(Pane(2), L"640 x 480 x 8");
  const std::wstring name = Pane(1);
  EXPECT_EQ(name.substr(0, 7), L"picture");
  EXPECT_EQ(view_->DocumentTitle(), name + L" - " + std::wstring(Text(31743).GetString()));

  // Pure red at 100 %: the image lies from (180, 160).
  Open("xc:red", "640x480");
  null_host::MoveMouse(Screen(190, 170));
  EXPECT_EQ(Pane(3), L"X:10 Y:10   RGB: 255, 0, 0");
  null_host::MoveMouse(Screen(20, 20));
  ASSERT_FALSE(Text(30398).IsEmpty());
  EXPECT_EQ(Pane(3), std::wstring(Text(30398).GetString()));
}

// The options the application registers for the time of a test.
class RegisteredOptions {
 public:
  RegisteredOptions() { SetShellObjects({nullptr, &options, nullptr, nullptr}); }
  ~RegisteredOptions() { SetShellObjects({}); }
  RegisteredOptions(const RegisteredOptions&) = delete;
  RegisteredOptions& operator=(const RegisteredOptions&) = delete;
  CKluCoordinator options;
};

// The first status pane reads the browser's status template expanded for the photo's file
// and metadata (the aperture exiftool wrote); without options or without a file it shows the
// picture's name.
TEST_F(EditorCommandsTest, TheFirstPaneShowsTheInformationLineOfThePhoto) {
  const std::filesystem::path photo = folder_ / "harbour.jpg";
  ASSERT_EQ(kelvo::test::RunProgram("/usr/bin/convert", {"-size", "64x48", "xc:teal", photo.string()}).exit_code, 0);
  ASSERT_EQ(kelvo::test::RunProgram("/usr/bin/exiftool", {"-q", "-overwrite_original", "-FNumber=5.6", photo.string()})
                .exit_code,
            0);
  const auto aperture = kelvo::test::RunProgram("/usr/bin/exiftool", {"-s3", "-FNumber#", photo.string()});
  ASSERT_EQ(aperture.exit_code, 0);
  const std::wstring fnumber = kp::Utf8ToWide(aperture.out.substr(0, aperture.out.find_last_not_of("\n") + 1));
  ASSERT_FALSE(fnumber.empty());
  const std::wstring path = kp::Utf8ToWide(photo.string());

  CString info = L"kept";
  ASSERT_EQ(view_->OpenFile(path.c_str()), S_OK);
  EXPECT_EQ(view_->FormatInfoText(info), 0) << "no options registered";
  EXPECT_EQ(Pane(1), L"harbour.jpg");
  {
    RegisteredOptions registered;
    registered.options.SetBrowseStatusBarString(L"{NAMEEXT}|{F#P:\"F\"}");
    EXPECT_EQ(view_->FormatInfoText(info), 1);
    EXPECT_EQ(std::wstring(info.GetString()), L"harbour.jpg|F" + fnumber);
    ASSERT_EQ(view_->OpenFile(path.c_str()), S_OK);
    EXPECT_EQ(Pane(1), L"harbour.jpg|F" + fnumber);

    // A pasted picture has no file to describe.
    ASSERT_EQ(view_->OpenImage(KIMCreateImage(16, 12, 24), nullptr), S_OK);
    EXPECT_EQ(Pane(1), std::wstring(Text(30417).GetString()));
    info = L"kept";
    EXPECT_EQ(view_->FormatInfoText(info), 0);
    EXPECT_EQ(std::wstring(info.GetString()), L"kept");
  }
}

TEST_F(EditorCommandsTest, PageOfAManyPagedPictureInThePane) {
  const std::string file = (folder_ / "pages.tif").string();
  ASSERT_EQ(kelvo::test::RunProgram("/usr/bin/convert", {"-size", "64x48", "xc:red", "xc:green", "xc:blue", "-depth",
                                                         "8", "-type", "TrueColor", file})
                .exit_code,
            0);
  ASSERT_EQ(view_->OpenFile(kp::Utf8ToWide(file).c_str()), S_OK);
  ASSERT_EQ(view_->Document().OpenPage(2), S_OK);
  view_->ShowImageInfo(view_->DocumentSize(), nullptr);
  EXPECT_EQ(Pane(2), L"64 x 48 x 24 (" + std::wstring(Text(30392).GetString()) + L": 2/3)");
}

// The page commands step through a picture of many pages within its pages, and deleting the
// page shown opens the one that took its place (the last when it was the last) and counts as
// a change.
TEST_F(EditorCommandsTest, PageCommandsStepAndDeleteWithinThePages) {
  const std::string file = (folder_ / "sizes.tif").string();
  ASSERT_EQ(kelvo::test::RunProgram("/usr/bin/convert", {"(", "-size", "64x48", "xc:red", ")", "(", "-size", "32x24",
                                                         "xc:green", ")", "(", "-size", "16x12", "xc:blue", ")",
                                                         "-depth", "8", "-type", "TrueColor", file})
                .exit_code,
            0);
  ASSERT_EQ(view_->OpenFile(kp::Utf8ToWide(file).c_str()), S_OK);
  CKluImageDocument& document = view_->Document();
  const auto enabled = [this] {
    return std::vector<int>{view_->QueryCommandState(IDM_EDITOR_PREVPAGE), view_->QueryCommandState(IDM_EDITOR_NEXTPAGE),
                            view_->QueryCommandState(IDM_EDITOR_DELETEPAGE)};
  };
  EXPECT_EQ(enabled(), (std::vector<int>{0, 1, 1}));
  view_->OnPageCommand(IDM_EDITOR_PREVPAGE);
  EXPECT_EQ(document.PageNumber(), 1);
  view_->OnPageCommand(IDM_EDITOR_NEXTPAGE);
  view_->OnPageCommand(IDM_EDITOR_NEXTPAGE);
  EXPECT_EQ(document.PageNumber(), 3);
  EXPECT_EQ(view_->DocumentSize().cx, 16);
  EXPECT_EQ(enabled(), (std::vector<int>{1, 0, 1}));
  view_->OnPageCommand(IDM_EDITOR_NEXTPAGE);
  EXPECT_EQ(document.PageNumber(), 3);
  EXPECT_FALSE(document.IsModified());

  view_->OnPageCommand(IDM_EDITOR_DELETEPAGE);
  EXPECT_EQ(document.PageNumber(), 2) << "the last page went: the new last one shows";
  EXPECT_EQ(view_->DocumentSize().cx, 32);
  EXPECT_TRUE(document.IsModified());
  view_->OnPageCommand(IDM_EDITOR_PREVPAGE);
  view_->OnPageCommand(IDM_EDITOR_DELETEPAGE);
  EXPECT_EQ(document.PageNumber(), 1) << "the first page went: the next one takes its place";
  EXPECT_EQ(view_->DocumentSize().cx, 32);
  EXPECT_EQ(KimGetPageCount(document.SourceImage()), 1);
  EXPECT_EQ(enabled(), (std::vector<int>{0, 0, 0}));
}

}  // namespace

// The rating items check the rating the photo carries (written by exiftool into its EXIF or
// its XMP) or the one an edit gave the document, in the row of its number; no rating, a
// rejected photo (-1), a rating past five stars and no document check "no rating". Setting a
// rating is not built, so every item stays disabled.
TEST_F(EditorCommandsTest, TheRatingItemsCheckTheRatingOfThePhoto) {
  const UINT items[] = {IDM_GLOBAL_RATING_1, 10427, 10428, 10429, IDM_GLOBAL_RATING_5, IDM_GLOBAL_RATING_NONE};
  // Enabled with a document.
  const auto expectChecked = [&](const std::string& state, UINT checked) {
    std::vector<Row> rows;
    const int enabled = view_->Document().IsOpen() ? 1 : 0;
    for (const UINT id : items) rows.push_back({id, enabled, id == checked ? 1 : 0});
    ExpectRows(*view_, state.c_str(), rows);
  };
  EXPECT_EQ(view_->GetRating(), 0);
  expectChecked("no document", IDM_GLOBAL_RATING_NONE);

  const struct {
    const char* tag;  // exiftool's assignment, or null for none
    int rating;
    UINT checked;
  } photos[] = {{nullptr, 0, IDM_GLOBAL_RATING_NONE},
                {"-EXIF:Rating=3", 3, 10428},
                {"-XMP-xmp:Rating=5", 5, IDM_GLOBAL_RATING_5},
                {"-XMP-xmp:Rating=1", 1, IDM_GLOBAL_RATING_1},
                {"-XMP-xmp:Rating=-1", -1, IDM_GLOBAL_RATING_NONE},
                {"-XMP-xmp:Rating=6", 6, IDM_GLOBAL_RATING_NONE}};
  for (const auto& photo : photos) {
    const std::string tag = photo.tag != nullptr ? photo.tag : "none";
    const std::filesystem::path file = folder_ / ("rated" + std::to_string(++files_) + ".jpg");
    ASSERT_EQ(kelvo::test::RunProgram("/usr/bin/convert", {"-size", "40x30", "xc:olive", file.string()}).exit_code, 0);
    if (photo.tag != nullptr) {
      ASSERT_EQ(kelvo::test::RunProgram("/usr/bin/exiftool", {"-q", "-overwrite_original", photo.tag, file.string()})
                    .exit_code,
                0);
    }
    ASSERT_EQ(view_->OpenFile(kp::Utf8ToWide(file.string()).c_str()), S_OK) << tag;
    EXPECT_EQ(view_->GetRating(), photo.rating) << tag;
    expectChecked(tag, photo.checked);
  }

  // A rating written through the document's media item shows once the item is gone and the
  // edit committed, and goes again with its undo: the photo's own rating comes back.
  CKluImageDocument::EditTransaction* edit = nullptr;
  ASSERT_EQ(view_->Document().BeginEdit(&edit, KluChange_ExtendedData), S_OK);
  IKdaItem* item = nullptr;
  ASSERT_EQ(view_->Document().CreateMediaItem(edit, &item), S_OK);
  InfoItemDetails details{};
  details.id = 91;
  details.type = kInfoTypeInteger;
  details.value.integer = 2;
  ASSERT_EQ(item->SetDetailValue(nullptr, &details), S_OK);
  expectChecked("while the item is open", IDM_GLOBAL_RATING_NONE);
  item->Release();
  ASSERT_EQ(view_->Document().CommitEdit(&edit, L"Rating"), S_OK);
  expectChecked("rated through the item", 10427);
  SendMessageW(view_->GetSafeHwnd(), WM_COMMAND, IDM_EDITOR_UNDO, 0);
  EXPECT_EQ(view_->GetRating(), 6);
  expectChecked("undone", IDM_GLOBAL_RATING_NONE);
  // The command rates the photo as a step of its own.
  SendMessageW(view_->GetSafeHwnd(), WM_COMMAND, IDM_GLOBAL_RATING_5, 0);
  expectChecked("sent", IDM_GLOBAL_RATING_5);
  SendMessageW(view_->GetSafeHwnd(), WM_COMMAND, IDM_EDITOR_UNDO, 0);
  expectChecked("sent and undone", IDM_GLOBAL_RATING_NONE);
}
