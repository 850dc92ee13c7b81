// SPDX-License-Identifier: GPL-3.0-or-later
// The view's selection commands as one undo step each (select all, invert, deselect), left to
// the geometry tools while one is current; the combine-mode commands reaching every selection
// tool; the rating and the colour label written into the picture, read back by exiftool from
// the saved file, and undone; a selection loaded from a picture file, checked against
// ImageMagick's grey of it; the properties dialog's changes kept only when it answers so; the
// GPS dialog's position as one step, the picture's file untouched.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kba/folder_items.h"
#include "kba/kim_info.h"
#include "kba/registry.h"
#include "klu/editor/editor_command_ids.h"
#include "klu/editor/editor_view.h"
#include "klu/editor/new_image_dialogs.h"
#include "klu/editor/tests/editor_view_fixture.h"
#include "klu/gps/gps_import_dialog.h"
#include "klu/wizards/selection_dialogs.h"
#include "platform/ui/clipboard.h"
#include "platform/win/global_memory.h"
#include "platform/ui/file_dialog.h"
#include "tests/support/test_support.h"

namespace {

using editor_view_test::StoredSelectionMask;
namespace fs = std::filesystem;
namespace null_host = kp::ui::null_host;

class SelectionCommandsTest : public editor_view_test::EditorViewFixture {
 protected:
  void Command(UINT id) {
    SendMessageW(view_->GetSafeHwnd(), WM_COMMAND, id, 0);
    null_host::PumpMessages();
  }
  // What exiftool reads from the picture saved as a JPEG.
  std::string SavedTag(const std::string& tag) {
    const fs::path file = folder_ / ("saved" + std::to_string(++saves_) + ".jpg");
    EXPECT_EQ(SaveWithShownFormat(kp::Utf8ToWide(file.string())), 1);
    const auto run = kelvo::test::RunProgram("/usr/bin/exiftool", {"-s3", "-" + tag, file.string()});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    return run.out.substr(0, run.out.find('\n'));
  }
  // The rectangle tool drags the selection x 40 to 139, y 30 to 89 of the picture.
  void SelectPictureRectangle() {
    ASSERT_EQ(view_->SelectTool(12, kSelectNormal), 1);
    const POINT from = Screen(350 + 40, 300 + 30), to = Screen(350 + 140, 300 + 90);
    null_host::MoveMouse(from);
    null_host::MouseDown(from);
    null_host::MoveMouse(to);
    null_host::MouseUp(to);
  }
  int saves_ = 0;
};

TEST_F(SelectionCommandsTest, SelectAllInvertAndDeselectAreOneStepEach) {
  Open("xc:#336699", "300x200");
  ASSERT_EQ(view_->SelectTool(12, kSelectNormal), 1);
  // A rectangle of the picture's own left half, drawn by the tool.
  const POINT from = Screen(350, 300), to = Screen(500, 500);
  null_host::MoveMouse(from);
  null_host::MouseDown(from);
  null_host::MoveMouse(to);
  null_host::MouseUp(to);
  const std::vector<uint8_t> half = StoredSelectionMask(view_->Document());
  ASSERT_EQ(half[0], 255);
  ASSERT_EQ(half[299], 0);
  struct Case {
    UINT command;
    std::wstring step;
    int left, right;  // the mask's first and last pixel of the top row after it
  };
  const Case cases[] = {
      {IDM_EDITOR_SELECTIONINVERT, L"Invert selection", 0, 255},
      {IDM_EDITOR_SELECTALL, L"Select all", 255, 255},
      {IDM_EDITOR_DESELECT, L"Deselect", 0, 0},
  };
  for (const Case& c : cases) {
    const int before = Steps();
    EXPECT_EQ(view_->QueryCommandState(c.command), 1) << c.command;
    Command(c.command);
    EXPECT_EQ(Steps(), before + 1) << c.command;
    EXPECT_EQ(NewestStep(), c.step);
    const std::vector<uint8_t> mask = StoredSelectionMask(view_->Document());
    if (c.command == IDM_EDITOR_SELECTIONINVERT) {
      for (size_t i = 0; i < mask.size(); ++i) ASSERT_EQ(mask[i], 255 - half[i]) << i;
    }
    EXPECT_EQ(mask.front(), c.left) << c.command;
    EXPECT_EQ(mask[299], c.right) << c.command;
  }
  // Without a selection, deselect and invert are disabled and change nothing.
  EXPECT_EQ(view_->QueryCommandState(IDM_EDITOR_DESELECT), 0);
  EXPECT_EQ(view_->QueryCommandState(IDM_EDITOR_SELECTIONINVERT), 0);
  const int before = Steps();
  Command(IDM_EDITOR_SELECTIONINVERT);
  EXPECT_EQ(Steps(), before);

  // The crop tool owns select all and deselect while it is current.
  ASSERT_EQ(view_->SelectTool(3, kSelectNormal), 1);
  EXPECT_EQ(view_->QueryCommandState(IDM_EDITOR_SELECTALL), 0);
  Command(IDM_EDITOR_SELECTALL);
  EXPECT_EQ(Steps(), before);
  EXPECT_FALSE(view_->HasSelection());
}

TEST_F(SelectionCommandsTest, DeleteMakesTheSelectedPixelsTransparent) {
  Open("xc:#336699", "300x200");
  ASSERT_EQ(view_->SelectTool(12, kSelectNormal), 1);
  SetFocus(view_->GetSafeHwnd());
  null_host::PressKey(VK_DELETE);
  EXPECT_EQ(Steps(), 0) << "nothing without a selection";
  const POINT from = Screen(350 + 40, 300 + 30), to = Screen(350 + 140, 300 + 90);
  null_host::MoveMouse(from);
  null_host::MouseDown(from);
  null_host::MoveMouse(to);
  null_host::MouseUp(to);
  null_host::PressKey(VK_DELETE);
  EXPECT_EQ(NewestStep(), L"Make the selection transparent");
  const fs::path file = folder_ / "deleted.png";
  ASSERT_EQ(SaveWithShownFormat(kp::Utf8ToWide(file.string())), 1);
  const std::string alpha =
      kelvo::test::RunProgram("/usr/bin/convert", {file.string(), "-alpha", "extract", "-depth", "8", "gray:-"}).out;
  ASSERT_EQ(alpha.size(), 300u * 200u);
  int wrong = 0;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 300; ++x) {
      const bool inside = x >= 40 && x < 140 && y >= 30 && y < 90;
      wrong += static_cast<uint8_t>(alpha[static_cast<size_t>(y) * 300 + x]) != (inside ? 0 : 255) ? 1 : 0;
    }
  }
  EXPECT_EQ(wrong, 0);
}

// The transparency questions answered with OK: setting gives the whole picture (without a
// selection) the opacity (100 - t) / 100, removing flattens it onto the colour asked for; each is
// one step, and a cancelled question changes nothing.
TEST_F(SelectionCommandsTest, TheTransparencyCommandsAskAndAreOneStepEach) {
  Open("xc:#336699", "60x40");
  KbaSaveRegIntW(L"Dialogs\\TransparencySet", L"transparency", 75, 0);
  KbaSaveRegIntW(L"Dialogs\\TransparencyRemove", L"bgcolor", RGB(255, 0, 0), 0);
  const auto answer = [](UINT button) {
    null_host::WhenIdle([button] { ::PostMessageW(::GetActiveWindow(), WM_COMMAND, button, 0); });
  };
  const auto saved = [&](const char* name, const std::vector<std::string>& extract) {
    const fs::path file = folder_ / name;
    EXPECT_EQ(SaveWithShownFormat(kp::Utf8ToWide(file.string())), 1);
    std::vector<std::string> args{file.string()};
    args.insert(args.end(), extract.begin(), extract.end());
    return kelvo::test::RunProgram("/usr/bin/convert", args).out;
  };
  answer(IDCANCEL);
  Command(IDM_EDITOR_TRANSPARENCY_SET);
  EXPECT_EQ(Steps(), 0);
  answer(IDOK);
  Command(IDM_EDITOR_TRANSPARENCY_SET);
  ASSERT_EQ(Steps(), 1);
  EXPECT_FALSE(view_->HasSelection());
  const std::string alpha = saved("set.png", {"-alpha", "extract", "-depth", "8", "gray:-"});
  ASSERT_EQ(alpha.size(), 60u * 40u);
  EXPECT_EQ(std::count_if(alpha.begin(), alpha.end(), [](char a) { return std::abs(static_cast<uint8_t>(a) - 64) > 1; }), 0)
      << "75 percent transparent everywhere";
  answer(IDOK);
  Command(IDM_EDITOR_TRANSPARENCY_REMOVE);
  ASSERT_EQ(Steps(), 2);
  EXPECT_EQ(NewestStep(), L"Remove transparency");
  // A quarter of #336699 over red: 0.25 * (51, 102, 153) + 0.75 * (255, 0, 0).
  const std::string flat = saved("flat.png", {"-alpha", "off", "-depth", "8", "-crop", "1x1+30+20", "rgb:-"});
  ASSERT_EQ(flat.size(), 3u);
  EXPECT_NEAR(static_cast<uint8_t>(flat[0]), 204, 2);
  EXPECT_NEAR(static_cast<uint8_t>(flat[1]), 26, 2);
  EXPECT_NEAR(static_cast<uint8_t>(flat[2]), 38, 2);
}

// Fill and stroke need a selection and are one step each: the fill paints the rectangle red,
// a 4-pixel stroke outside it paints the band around it green; a cancelled dialog paints nothing.
TEST_F(SelectionCommandsTest, FillAndStrokePaintTheSelectionAsOneStepEach) {
  Open("xc:#336699", "300x200");
  EXPECT_EQ(view_->QueryCommandState(IDM_EDITOR_SELECTION_FILL), 0) << "nothing to fill without a selection";
  SelectPictureRectangle();
  ASSERT_TRUE(view_->HasSelection());
  KbaSaveRegIntW(L"Dialogs\\SelectionFill", L"Color", RGB(255, 0, 0), 0);
  KbaSaveRegIntW(L"Dialogs\\SelectionStroke", L"Color", RGB(0, 255, 0), 0);
  KbaSaveRegIntW(L"Dialogs\\SelectionStroke", L"Width", 4, 0);
  KbaSaveRegIntW(L"Dialogs\\SelectionStroke", L"Position", 2, 0);
  const auto answer = [](UINT button) {
    null_host::WhenIdle([button] { ::PostMessageW(::GetActiveWindow(), WM_COMMAND, button, 0); });
  };
  const int before = Steps();
  answer(IDCANCEL);
  Command(IDM_EDITOR_SELECTION_FILL);
  EXPECT_EQ(Steps(), before);
  answer(IDOK);
  Command(IDM_EDITOR_SELECTION_FILL);
  EXPECT_EQ(Steps(), before + 1);
  answer(IDOK);
  Command(IDM_EDITOR_SELECTION_STROKE);
  EXPECT_EQ(Steps(), before + 2);
  const fs::path file = folder_ / "painted.png";
  ASSERT_EQ(SaveWithShownFormat(kp::Utf8ToWide(file.string())), 1);
  const std::string rgb = kelvo::test::RunProgram("/usr/bin/convert", {file.string(), "-depth", "8", "rgb:-"}).out;
  ASSERT_EQ(rgb.size(), 300u * 200u * 3u);
  const auto pixel = [&](int x, int y) {
    const size_t at = (static_cast<size_t>(y) * 300 + x) * 3;
    return RGB(static_cast<uint8_t>(rgb[at]), static_cast<uint8_t>(rgb[at + 1]), static_cast<uint8_t>(rgb[at + 2]));
  };
  const struct {
    int x, y;
    COLORREF colour;
  } points[] = {{90, 60, RGB(255, 0, 0)},  {41, 31, RGB(255, 0, 0)},   {37, 60, RGB(0, 255, 0)},
                {90, 27, RGB(0, 255, 0)},  {142, 60, RGB(0, 255, 0)}, {10, 10, RGB(0x33, 0x66, 0x99)},
                {90, 100, RGB(0x33, 0x66, 0x99)}};
  for (const auto& p : points) EXPECT_EQ(pixel(p.x, p.y), p.colour) << p.x << "," << p.y;
}

// Refining grows the selection as one step; a cancelled refine leaves the selection it began
// with, previews and all.
TEST_F(SelectionCommandsTest, RefineGrowsTheSelectionAndCancelPutsItBack) {
  Open("xc:#336699", "300x200");
  SelectPictureRectangle();
  const std::vector<uint8_t> started = StoredSelectionMask(view_->Document());
  ASSERT_EQ(started[60 * 300 + 36], 0);
  const auto refine = [&](UINT end) {
    null_host::WhenIdle([end] {
      const HWND dialog = ::GetActiveWindow();
      auto* refine = dynamic_cast<CRefineSelectionDlg*>(CWnd::FromHandlePermanent(dialog));
      if (refine != nullptr) refine->Slider(CRefineSelectionDlg::kGrowId).SetValue(5);
      ::PostMessageW(dialog, WM_COMMAND, end, 0);
    });
    Command(IDM_EDITOR_SELECTION_REFINE);
  };
  const int before = Steps();
  refine(IDCANCEL);
  EXPECT_EQ(Steps(), before);
  EXPECT_EQ(StoredSelectionMask(view_->Document()), started) << "the preview is undone";
  refine(IDOK);
  EXPECT_EQ(Steps(), before + 1);
  EXPECT_EQ(NewestStep(), L"Refine selection");
  const std::vector<uint8_t> grown = StoredSelectionMask(view_->Document());
  EXPECT_EQ(grown[60 * 300 + 36], 255) << "4 pixels outside the left edge";
  EXPECT_EQ(grown[60 * 300 + 30], 0) << "10 pixels outside";
  EXPECT_EQ(grown[60 * 300 + 90], 255);
}

TEST_F(SelectionCommandsTest, TheModeCommandsReachEverySelectionTool) {
  Open("xc:#336699", "300x200");
  const int tools[] = {12, 23, 10, 13, 20, 11};
  struct Case {
    UINT command;
    int mode;
  };
  const Case cases[] = {{IDM_EDITOR_SELECTION_ADD, 1},
                        {IDM_EDITOR_SELECTION_SUBTRACT, 2},
                        {IDM_EDITOR_SELECTION_INTERSECT, 3},
                        {IDM_EDITOR_SELECTION_NORMAL, 0}};
  ASSERT_EQ(view_->SelectTool(12, kSelectNormal), 1);
  for (const Case& c : cases) {
    Command(c.command);
    EXPECT_EQ(view_->QueryCommandCheck(c.command), 1) << c.command;
    for (const int id : tools) {
      EXPECT_EQ(dynamic_cast<CKluEditorTool_SelectionBase*>(view_->GetToolById(id))->Mode(), c.mode) << id;
    }
  }
  ASSERT_EQ(view_->SelectTool(1, kSelectNormal), 1);
  EXPECT_EQ(view_->QueryCommandState(IDM_EDITOR_SELECTION_ADD), 0) << "only with a selection tool";
}

TEST_F(SelectionCommandsTest, TheRatingAndTheLabelReachTheSavedFile) {
  Open("xc:#336699", "120x80");
  Command(IDM_GLOBAL_RATING_1 + 2);
  EXPECT_EQ(NewestStep(), L"Rating");
  EXPECT_EQ(view_->GetRating(), 3);
  EXPECT_EQ(view_->QueryCommandCheck(IDM_GLOBAL_RATING_1 + 2), 1);
  EXPECT_EQ(SavedTag("XMP:Rating"), "3");

  int count = 0;
  ASSERT_TRUE(KimInfoGetLabelInfo(&count, nullptr));
  ASSERT_GE(count, 2);
  sLabelInfo table[kInfoMaxLabels] = {};
  int asked = kInfoMaxLabels;
  ASSERT_TRUE(KimInfoGetLabelInfo(&asked, table));
  Command(IDM_GLOBAL_LABEL_FIRST + 2);  // the table's second label
  EXPECT_EQ(NewestStep(), L"Colour label");
  EXPECT_EQ(view_->QueryCommandCheck(IDM_GLOBAL_LABEL_FIRST + 2), 1);
  EXPECT_EQ(view_->QueryCommandCheck(IDM_GLOBAL_LABEL_FIRST), 0);
  EXPECT_EQ(SavedTag("XMP:Label"), kp::WideToUtf8(table[1].name));

  // A label past the table removes it; rating none writes 0 as a step of its own.
  const int before = Steps();
  Command(IDM_GLOBAL_LABEL_FIRST + 1 + kInfoMaxLabels);
  EXPECT_EQ(view_->QueryCommandCheck(IDM_GLOBAL_LABEL_FIRST), 1);
  Command(IDM_GLOBAL_RATING_NONE);
  EXPECT_EQ(Steps(), before + 2);
  EXPECT_EQ(view_->GetRating(), 0);
  EXPECT_EQ(SavedTag("XMP:Label"), "");

  // Undo brings the rating and the label back.
  ASSERT_EQ(view_->Document().UndoSteps(2), S_OK);
  EXPECT_EQ(view_->GetRating(), 3);
  EXPECT_EQ(SavedTag("XMP:Label"), kp::WideToUtf8(table[1].name));
}

// The GPS dialog opens on the picture under its file's name; the position pasted and written
// there lands in the document as one step, while the picture's file keeps what it had.
TEST_F(SelectionCommandsTest, TheGpsDialogsPositionIsOneStepAndTheFileIsLeftAlone) {
  Open("xc:#336699", "120x80");
  const std::string original = kelvo::test::ReadFileBytes(folder_ / "picture1.png");
  const char text[] = "-33.75 151.25";
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, sizeof text);
  std::memcpy(GlobalLock(memory), text, sizeof text);
  GlobalUnlock(memory);
  SetClipboardData(CF_TEXT, memory);
  CloseClipboard();
  std::wstring caption;
  null_host::WhenIdle([&caption] {
    const HWND dialog = ::GetActiveWindow();
    wchar_t title[256] = {};
    ::GetWindowTextW(dialog, title, 256);
    caption = title;
    ::SendDlgItemMessageW(dialog, CImportGPSDlg::kPasteId, BM_CLICK, 0, 0);
    ::SendDlgItemMessageW(dialog, CImportGPSDlg::kApplyId, BM_CLICK, 0, 0);
  });
  Command(IDM_GLOBAL_SETGPS);
  EXPECT_EQ(caption, L"GPS Positions - picture1.png");
  EXPECT_EQ(Steps(), 1);
  EXPECT_EQ(NewestStep(), L"GPS Positions");
  EXPECT_EQ(SavedTag("GPSLatitudeRef"), "South");
  EXPECT_EQ(SavedTag("GPSLongitudeRef"), "East");
  const fs::path saved = folder_ / ("saved" + std::to_string(saves_) + ".jpg");
  EXPECT_EQ(kelvo::test::RunProgram("/usr/bin/exiftool", {"-n", "-s3", "-GPSLatitude", "-GPSLongitude", saved.string()})
                .out,
            "-33.75\n151.25\n");
  EXPECT_EQ(kelvo::test::ReadFileBytes(folder_ / "picture1.png"), original) << "the file is not written";

  null_host::WhenIdle([] { ::SendMessageW(::GetActiveWindow(), WM_COMMAND, IDCANCEL, 0); });
  Command(IDM_GLOBAL_SETGPS);
  EXPECT_EQ(Steps(), 1) << "a cancel records nothing";
}

}  // namespace

// Loading a selection from picture files ImageMagick writes: the mask is the picture's grey
// (or its inverse), fitted and placed as chosen, and nothing else of the document is selected.
constexpr int kLumaLevels = 3;

class SelectionLoadTest : public SelectionCommandsTest {
 protected:
  // A picture file of ImageMagick's making.
  fs::path Picture(const std::vector<std::string>& make, const std::string& name) {
    const fs::path file = folder_ / name;
    std::vector<std::string> args = make;
    args.push_back(file.string());
    EXPECT_EQ(kelvo::test::RunProgram("/usr/bin/convert", args).exit_code, 0);
    return file;
  }
  // The picture's grey values as ImageMagick computes them, top row first: its video luma,
  // whose weights differ from the engine's by under one percent, three levels at the most.
  std::vector<uint8_t> Greys(const fs::path& file, bool invert) {
    std::vector<std::string> args{file.string(), "-grayscale", "Rec709Luma"};
    if (invert) args.push_back("-negate");
    args.insert(args.end(), {"-depth", "8", "gray:-"});
    const auto run = kelvo::test::RunProgram("/usr/bin/convert", args);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    return {run.out.begin(), run.out.end()};
  }
  void Load(const fs::path& file, const CKluEditorView::SelectionLoadChoice& choice) {
    view_->SetSelectionLoadAnswers(
        [file](std::wstring& path) {
          path = kp::Utf8ToWide(file.string());
          return true;
        },
        [choice](CKluEditorView::SelectionLoadChoice& asked) {
          asked = choice;
          return true;
        });
    Command(IDM_EDITOR_SELECTION_LOAD);
  }
};

TEST_F(SelectionLoadTest, AColourPictureBecomesTheGreyMaskAtItsPlacement) {
  Open("xc:#336699", "300x200");
  const fs::path colour = Picture({"-seed", "5", "-size", "100x60", "plasma:", "-depth", "8", "-define",
                                   "png:color-type=2"},
                                  "colour.png");
  struct Case {
    const char* name;
    bool invert;
    int placement;
    POINT at;  // where the picture's top left lands on the 300 x 200 document
  };
  const Case cases[] = {
      {"centred", false, 4, {100, 70}},
      {"bottom centre, inverted", true, 7, {100, 140}},
      {"bottom right", false, 8, {200, 140}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Command(IDM_EDITOR_DESELECT);
    const int before = Steps();
    Load(colour, {0, c.invert, 0, c.placement});
    ASSERT_EQ(Steps(), before + 1);
    EXPECT_EQ(NewestStep(), L"Load selection");
    const std::vector<uint8_t> mask = StoredSelectionMask(view_->Document());
    const std::vector<uint8_t> greys = Greys(colour, c.invert);
    ASSERT_EQ(mask.size(), 300u * 200u);
    ASSERT_EQ(greys.size(), 100u * 60u);
    int worst = 0, outside = 0;
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 300; ++x) {
        const int px = x - c.at.x, py = y - c.at.y;
        const int value = mask[static_cast<size_t>(y) * 300 + x];
        if (px < 0 || py < 0 || px >= 100 || py >= 60) {
          outside = std::max(outside, value);
        } else {
          worst = std::max(worst, std::abs(value - greys[static_cast<size_t>(py) * 100 + px]));
        }
      }
    }
    EXPECT_LE(worst, kLumaLevels) << "the mask is not ImageMagick's grey of the picture";
    EXPECT_EQ(outside, 0) << "pixels beside the picture are selected";
  }
}

TEST_F(SelectionLoadTest, APictureLargerThanALandscapeDocumentIsShrunkToItsHeight) {
  Open("xc:#336699", "300x200");
  // Twice the document's height and wider than its shape: a white left half and a black right
  // half. Shrunk to the height it becomes 400 x 200, its black half from column 200 on.
  const fs::path halves = Picture({"-size", "800x400", "xc:white", "-fill", "black", "-draw", "rectangle 400,0 799,399",
                                   "-depth", "8", "-define", "png:color-type=0"},
                                  "halves.png");
  struct Case {
    int adjust;
    int right;  // the mask at column 250, which is black only when the picture was shrunk
  };
  for (const Case c : {Case{2, 0}, Case{0, 255}}) {
    SCOPED_TRACE(c.adjust);
    Command(IDM_EDITOR_DESELECT);
    Load(halves, {0, false, c.adjust, 0});
    const std::vector<uint8_t> mask = StoredSelectionMask(view_->Document());
    ASSERT_EQ(mask.size(), 300u * 200u);
    for (const int y : {0, 100, 199}) {
      EXPECT_EQ(mask[static_cast<size_t>(y) * 300 + 100], 255) << y;
      EXPECT_EQ(mask[static_cast<size_t>(y) * 300 + 250], c.right) << y;
    }
  }
}

// A palette picture is made grey by its colours before it is stretched, not resampled by its
// colour indices.
TEST_F(SelectionLoadTest, APalettePictureIsStretchedByItsGreys) {
  Open("xc:#336699", "300x200");
  const fs::path palette = Picture({"-size", "60x40", "xc:#ff0000", "-fill", "#0000ff", "-draw", "rectangle 30,0 59,39",
                                    "-define", "png:color-type=3"},
                                   "palette.png");
  const auto grey = [](const char* colour) {
    const auto run = kelvo::test::RunProgram(
        "/usr/bin/convert", {"xc:" + std::string(colour), "-grayscale", "Rec709Luma", "-depth", "8", "gray:-"});
    return run.out.empty() ? -1 : static_cast<uint8_t>(run.out[0]);
  };
  Load(palette, {0, false, 1, 4});
  const std::vector<uint8_t> mask = StoredSelectionMask(view_->Document());
  ASSERT_EQ(mask.size(), 300u * 200u);
  for (const int y : {0, 100, 199}) {
    EXPECT_NEAR(mask[static_cast<size_t>(y) * 300 + 50], grey("#ff0000"), kLumaLevels) << y;
    EXPECT_NEAR(mask[static_cast<size_t>(y) * 300 + 250], grey("#0000ff"), kLumaLevels) << y;
  }
}

// The selection-load dialog's own choices reach the selection: a picture of white subtracted
// at the top left of a selection of everything.
TEST_F(SelectionLoadTest, TheDialogsChoicesReachTheSelection) {
  Open("xc:#336699", "300x200");
  Load(Picture({"-size", "300x200", "xc:white"}, "everything.png"), {});
  const fs::path corner = Picture({"-size", "100x60", "xc:white"}, "corner.png");
  view_->SetSelectionLoadAnswers(
      [corner](std::wstring& path) {
        path = kp::Utf8ToWide(corner.string());
        return true;
      },
      nullptr);
  null_host::WhenIdle([] {
    const HWND open = ::GetActiveWindow();
    ::SendDlgItemMessageW(open, 22259, BM_CLICK, 0, 0);  // the third mode: subtract
    static_cast<CCornerControl*>(CWnd::FromHandle(::GetDlgItem(open, CDlgSelectionLoad::kPlacementPicker)))
        ->SetCorner(0);
    ::SendDlgItemMessageW(open, IDOK, BM_CLICK, 0, 0);
  });
  Command(IDM_EDITOR_SELECTION_LOAD);
  EXPECT_EQ(Steps(), 2);
  const std::vector<uint8_t> mask = StoredSelectionMask(view_->Document());
  ASSERT_EQ(mask.size(), 300u * 200u);
  EXPECT_EQ(mask[0], 0);
  EXPECT_EQ(mask[59 * 300 + 99], 0);
  EXPECT_EQ(mask[60 * 300 + 99], 255);
  EXPECT_EQ(mask[59 * 300 + 100], 255);
  EXPECT_EQ(mask.back(), 255);
}

// The picture is chosen in the open dialog, which starts on the PNG row and remembers its
// folder under the command's own key.
TEST_F(SelectionLoadTest, ThePictureIsChosenInTheOpenDialog) {
  Open("xc:#336699", "120x80");
  const fs::path white = Picture({"-size", "120x80", "xc:white"}, "chosen.png");
  view_->SetSelectionLoadAnswers(nullptr, [](CKluEditorView::SelectionLoadChoice&) { return true; });
  std::wstring proposed;
  null_host::WhenIdle([&proposed, white] {
    const HWND dialog = ::GetActiveWindow();
    const HWND name = ::GetDlgItem(dialog, kFileNameId);
    const HWND types = ::GetDlgItem(dialog, kFileTypeId);
    const LRESULT row = ::SendMessageW(types, CB_GETCURSEL, 0, 0);
    wchar_t text[1024] = {};
    if (::SendMessageW(types, CB_GETLBTEXTLEN, static_cast<WPARAM>(row), 0) < 1024) {
      ::SendMessageW(types, CB_GETLBTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(text));
    }
    proposed = text;
    ::SetWindowTextW(name, kp::Utf8ToWide(white.string()).c_str());
    ::SetFocus(name);
    ::SendDlgItemMessageW(dialog, IDOK, BM_CLICK, 0, 0);
  });
  Command(IDM_EDITOR_SELECTION_LOAD);
  EXPECT_NE(proposed.find(L"PNG"), std::wstring::npos) << kp::WideToUtf8(proposed);
  EXPECT_EQ(Steps(), 1);
  EXPECT_EQ(StoredSelectionMask(view_->Document())[0], 255);
  wchar_t* folder = KbaLoadRegStringW(L"OpenSaveDlgs\\EditorSelectionLoad", L"InitPath", L"", 0);
  EXPECT_EQ(std::wstring(folder ? folder : L""), kp::Utf8ToWide(folder_.string()) + L"/");
  KbaFreeLoadedStringW(folder);
}

TEST_F(SelectionLoadTest, AFileThatIsNoPictureIsToldAndACancelChangesNothing) {
  Open("xc:#336699", "120x80");
  const fs::path text = folder_ / "not-a-picture.png";
  { std::ofstream(text) << "no picture here"; }
  std::wstring told;
  null_host::WhenIdle([&told] {
    const HWND box = ::GetActiveWindow();
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
      wchar_t line[512]{};
      GetWindowTextW(child, line, 512);
      if (wcslen(line) > told.size()) told = line;
    }
    SendDlgItemMessageW(box, IDOK, BM_CLICK, 0, 0);
  });
  Load(text, {});
  EXPECT_EQ(told, L"The selection picture could not be loaded.");
  EXPECT_EQ(Steps(), 0);

  const fs::path white = Picture({"-size", "120x80", "xc:white"}, "white.png");
  view_->SetSelectionLoadAnswers(
      [white](std::wstring& path) {
        path = kp::Utf8ToWide(white.string());
        return true;
      },
      [](CKluEditorView::SelectionLoadChoice&) { return false; });
  Command(IDM_EDITOR_SELECTION_LOAD);
  EXPECT_EQ(Steps(), 0);
  EXPECT_FALSE(view_->HasSelection());
}

// The properties dialog's writes land in the document as one step when it answers 1, and are
// given up with any other answer.
TEST_F(SelectionCommandsTest, ThePropertiesDialogsChangesAreOneStepOnlyWhenItAnswersOne) {
  Open("xc:#336699", "120x80");
  struct Case {
    int answer;
    int steps;
    const char* rating;
  };
  for (const Case c : {Case{2, 0, ""}, Case{0, 0, ""}, Case{1, 1, "4"}}) {
    SCOPED_TRACE(c.answer);
    view_->SetImagePropertiesAnswer([&c](IKdaItem* item) {
      InfoItemDetails value{};
      value.id = 91;
      value.size = sizeof(int32_t);
      value.type = kInfoTypeInteger;
      value.value.integer = 4;
      EXPECT_EQ(item->SetDetailValue(nullptr, &value), S_OK);
      return c.answer;
    });
    Command(IDM_EDITOR_IMAGEPROPERTIES);
    EXPECT_EQ(Steps(), c.steps);
    EXPECT_EQ(SavedTag("XMP:Rating"), c.rating);
  }
  EXPECT_EQ(NewestStep(), L"Image properties");

  // The real dialog, closed without a change, records nothing.
  view_->SetImagePropertiesAnswer(nullptr);
  std::wstring shown;
  null_host::WhenIdle([&shown] {
    const HWND dialog = ::GetActiveWindow();
    wchar_t title[256] = {};
    ::GetWindowTextW(dialog, title, 256);
    shown = title;
    ::SendMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
  });
  Command(IDM_EDITOR_IMAGEPROPERTIES);
  EXPECT_EQ(shown, L"Image Properties") << "the properties dialog did not open";
  EXPECT_EQ(Steps(), 1);
}
