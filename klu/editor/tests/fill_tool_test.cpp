// SPDX-License-Identifier: GPL-3.0-or-later
// The fill tool in the view: a click fills the joined area like ImageMagick's floodfill at the
// same fuzz (on colours whose distance is the same under both measures), or every matching
// pixel as numpy marks them, within the selection when there is one; each fill is one undo
// step; a one-channel document takes the colour's grey; Ctrl turns the click into a pick; and
// the settings come back from the registry.
#include "klu/editor/fill_tool.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kba/registry.h"
#include "klu/editor/editor_command_ids.h"
#include "klu/editor/selection_tools.h"
#include "klu/editor/tests/document_fixture.h"
#include "klu/editor/tests/editor_view_fixture.h"
#include "platform/win/text.h"

namespace {

using editor_view_test::EditorViewFixture;
namespace fs = std::filesystem;

constexpr int kFillTool = 15, kW = 120, kH = 90;
constexpr COLORREF kOrange = RGB(255, 102, 0);

// A blue ground (60, 120, 180) with areas off it by the same amount in every channel, so that
// the wand's per-channel tolerance and ImageMagick's fuzz measure them alike: 4 (near), 25 and
// 35; a red wall with a staircase of ground pixels through it that touch only at corners, the
// ground again beyond it, and a red ring round a ground-coloured hole.
const std::vector<std::string> kDrawing = {
    "xc:#3C78B4",
    "-fill", "#407CB8", "-draw", "rectangle 10,10 40,30",
    "-fill", "#5591CD", "-draw", "rectangle 10,35 40,45",
    "-fill", "#5F9BD7", "-draw", "rectangle 60,5 100,25",
    "-fill", "#C83228", "-draw", "rectangle 50,0 54,89",
    "-fill", "#C83228", "-draw", "rectangle 5,55 30,80",
    "-fill", "#3C78B4", "-draw", "rectangle 12,62 22,72",
    "-draw", "point 50,44", "-draw", "point 51,45", "-draw", "point 52,46", "-draw", "point 53,47",
    "-draw", "point 54,48"};

class FillToolTest : public EditorViewFixture {
 protected:
  void SetUp() override {
    EditorViewFixture::SetUp();
    tool_ = static_cast<CKluEditorTool_Fill*>(view_->GetToolById(kFillTool));
  }

  fs::path Draw(const std::vector<std::string>& drawing, const std::string& name, const std::string& colourType) {
    const fs::path file = folder_ / name;
    std::vector<std::string> args{"-size", std::to_string(kW) + "x" + std::to_string(kH)};
    args.insert(args.end(), drawing.begin(), drawing.end());
    args.insert(args.end(), {"-depth", "8", "-define", "png:color-type=" + colourType, file.string()});
    EXPECT_EQ(kelvo::test::RunProgram("/usr/bin/convert", args).exit_code, 0);
    return file;
  }

  void OpenFile(const fs::path& file) {
    ASSERT_EQ(view_->OpenFile(kp::Utf8ToWide(file.string()).c_str()), S_OK);
    SendMessageW(view_->GetSafeHwnd(), WM_COMMAND, IDM_EDITOR_ZOOM_100, 0);
    editor_view_test::null_host::PumpMessages();
    if (view_->GetCurrentToolId() != kFillTool) ASSERT_EQ(view_->SelectTool(kFillTool, kSelectNormal), 1);
  }

  void Click(POINT at, unsigned keys = 0) {
    POINT client{};
    view_->ViewMapping().ImageToClient(at.x, at.y, 0, &client);
    SendMessageW(view_->GetSafeHwnd(), WM_LBUTTONDOWN, MK_LBUTTON | keys, MAKELPARAM(client.x, client.y));
    SendMessageW(view_->GetSafeHwnd(), WM_LBUTTONUP, keys, MAKELPARAM(client.x, client.y));
  }

  // The picture's pixels as ImageMagick writes them (RGB), turned to the document's BGR order.
  Pixels RgbFileAsBgr(const fs::path& file) {
    const fs::path raw = folder_ / "out.rgb";
    EXPECT_EQ(kelvo::test::RunProgram("/usr/bin/convert", {file.string(), "-depth", "8", "rgb:" + raw.string()}).exit_code, 0);
    const std::string bytes = kelvo::test::ReadFileBytes(raw);
    Pixels rows(bytes.begin(), bytes.end());
    for (size_t i = 0; i + 2 < rows.size(); i += 3) std::swap(rows[i], rows[i + 2]);
    return rows;
  }

  CKluEditorTool_Fill* tool_ = nullptr;
};

TEST_F(FillToolTest, AJoinedFillEqualsImageMagicksFloodfillAtTheSameFuzz) {
  const fs::path file = Draw(kDrawing, "areas.png", "2");
  struct Case {
    POINT at;
    int tolerance;
    const char* fuzz;
  };
  // 30 takes the areas 4 and 25 off the ground and leaves 35 (12 % is 30.6); 3 takes none of
  // them (1 % is 2.55); a click on the near area takes the ground with it.
  const Case cases[] = {{{2, 2}, 30, "12%"}, {{2, 2}, 3, "1%"}, {{2, 2}, 0, "0%"}, {{20, 20}, 30, "12%"},
                        {{70, 60}, 0, "0%"},  {{15, 65}, 30, "12%"}, {{60, 10}, 12, "5%"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "click " << c.at.x << "," << c.at.y << " tolerance " << c.tolerance);
    OpenFile(file);
    const Pixels before = Background(view_->Document());
    tool_->SetFillColor(kOrange);
    tool_->SetTolerance(c.tolerance);
    tool_->SetContiguous(1);
    tool_->SetMatchMode(0);
    Click(c.at);
    const fs::path expected = folder_ / "expected.png";
    ASSERT_EQ(kelvo::test::RunProgram("/usr/bin/convert", {file.string(), "-fuzz", c.fuzz, "-fill", "#FF6600", "-draw",
                                                           "color " + std::to_string(c.at.x) + "," +
                                                               std::to_string(c.at.y) + " floodfill",
                                                           expected.string()})
                  .exit_code,
              0);
    EXPECT_EQ(Background(view_->Document()), RgbFileAsBgr(expected));
    EXPECT_EQ(Steps(), 1);
    EXPECT_EQ(NewestStep(), L"Fill");
    ASSERT_EQ(view_->Document().UndoSteps(1), S_OK);
    EXPECT_EQ(Background(view_->Document()), before);
  }
}

// numpy's fill: every pixel within the tolerance of the clicked one in each channel, and with a
// selection only those inside it.
Pixels NumpyFill(const fs::path& dir, const Pixels& bgr, POINT at, int tolerance, RECT selection) {
  kelvo::test::WriteFileBytes(dir / "in.bgr", std::string(bgr.begin(), bgr.end()));
  const std::string script =
      "import numpy as np, sys\n"
      "w, h, x, y, t, l, tp, r, b = map(int, sys.argv[1:])\n"
      "p = np.fromfile('in.bgr', np.uint8).reshape(h, w, 3).astype(int)\n"
      "m = (np.abs(p - p[y, x]) <= t).all(axis=2)\n"
      "inside = np.zeros((h, w), bool)\n"
      "inside[tp:b + 1, l:r + 1] = True\n"
      "p[m & inside] = (0, 102, 255)\n"
      "p.astype(np.uint8).tofile('out.bgr')\n";
  kelvo::test::WriteFileBytes(dir / "fill.py", script);
  std::vector<std::string> args{"fill.py"};
  for (const int v : {kW, kH, static_cast<int>(at.x), static_cast<int>(at.y), tolerance, static_cast<int>(selection.left),
                      static_cast<int>(selection.top), static_cast<int>(selection.right),
                      static_cast<int>(selection.bottom)}) {
    args.push_back(std::to_string(v));
  }
  const auto run = kelvo::test::RunProgram("/usr/bin/python3", args, {}, dir);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  const std::string bytes = kelvo::test::ReadFileBytes(dir / "out.bgr");
  return Pixels(bytes.begin(), bytes.end());
}

TEST_F(FillToolTest, AFillOfEveryMatchingPixelEqualsNumpysWithinTheSelection) {
  const fs::path file = folder_ / "plasma.png";
  ASSERT_EQ(kelvo::test::RunProgram("/usr/bin/convert", {"-seed", "5", "-size", "120x90", "plasma:", "-depth", "8",
                                                         "-define", "png:color-type=2", file.string()})
                .exit_code,
            0);
  struct Case {
    POINT at;
    int tolerance;
    RECT selection;  // inclusive; the whole picture for none
  };
  const RECT whole{0, 0, kW - 1, kH - 1};
  // The last click lies outside the selection and still fills inside it.
  const Case cases[] = {{{30, 40}, 25, whole}, {{90, 10}, 60, whole}, {{60, 45}, 0, whole},
                        {{30, 40}, 40, {40, 20, 99, 69}}, {{5, 5}, 40, {40, 20, 99, 69}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "click " << c.at.x << "," << c.at.y << " tolerance " << c.tolerance);
    OpenFile(file);
    const bool selected = c.selection.left != whole.left || c.selection.right != whole.right;
    if (selected) {
      const HIMAGE mask = view_->MakeBlankMask();
      ASSERT_NE(mask, 0);
      for (LONG y = c.selection.top; y <= c.selection.bottom; ++y) {
        BYTE* row = KIMGetBits(mask) + static_cast<ptrdiff_t>(kH - 1 - y) * KIMGetScanBytes(mask);
        std::fill(row + c.selection.left, row + c.selection.right + 1, 255);
      }
      CKluImageDocument::EditTransaction* edit = nullptr;
      ASSERT_EQ(view_->Document().BeginEdit(&edit, KluChange_Selection), S_OK);
      ASSERT_EQ(view_->Document().CombineSelectionWithMask(edit, kCombineNew, mask, POINT{0, 0}), S_OK);
      ASSERT_EQ(view_->Document().CommitEdit(&edit, L"Select"), S_OK);
      KIMDeleteImage(mask);
    }
    const Pixels before = Background(view_->Document());
    tool_->SetFillColor(kOrange);
    tool_->SetTolerance(c.tolerance);
    tool_->SetContiguous(0);
    Click(c.at);
    EXPECT_EQ(Background(view_->Document()), NumpyFill(folder_, before, c.at, c.tolerance, c.selection));
    EXPECT_EQ(NewestStep(), L"Fill");
    // The next picture opens without the questions about this one.
    if (selected) view_->Deselect();
    view_->Document().SetDocumentModified(false);
  }
}

TEST_F(FillToolTest, AJoinedFillOutsideTheSelectionOrThePictureDoesNothing) {
  OpenFile(Draw(kDrawing, "areas.png", "2"));
  const HIMAGE mask = view_->MakeBlankMask();
  ASSERT_NE(mask, 0);
  for (int y = 0; y < 20; ++y) {
    BYTE* row = KIMGetBits(mask) + static_cast<ptrdiff_t>(kH - 1 - y) * KIMGetScanBytes(mask);
    std::fill(row, row + 20, 255);
  }
  CKluImageDocument::EditTransaction* edit = nullptr;
  ASSERT_EQ(view_->Document().BeginEdit(&edit, KluChange_Selection), S_OK);
  ASSERT_EQ(view_->Document().CombineSelectionWithMask(edit, kCombineNew, mask, POINT{0, 0}), S_OK);
  ASSERT_EQ(view_->Document().CommitEdit(&edit, L"Select"), S_OK);
  KIMDeleteImage(mask);
  tool_->SetContiguous(1);
  const int steps = Steps();
  Click({60, 60});
  EXPECT_EQ(Steps(), steps) << "a joined fill outside the selection";
  const SKluViewMapping& m = view_->ViewMapping();
  SendMessageW(view_->GetSafeHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(m.right + 5, m.top + 5));
  SendMessageW(view_->GetSafeHwnd(), WM_LBUTTONUP, 0, MAKELPARAM(m.right + 5, m.top + 5));
  EXPECT_EQ(Steps(), steps) << "a click beside the picture";
  // Escape removes the selection first.
  EXPECT_TRUE(view_->HasSelection());
  EXPECT_EQ(tool_->OnKeyDown(VK_ESCAPE, 1, 0), 1);
  EXPECT_FALSE(view_->HasSelection());
  EXPECT_EQ(tool_->OnKeyDown(VK_ESCAPE, 1, 0), 0);
}

TEST_F(FillToolTest, AOneChannelDocumentTakesTheGreyOfTheColour) {
  OpenFile(Draw({"xc:#808080", "-fill", "#202020", "-draw", "rectangle 0,0 59,89"}, "grey.png", "0"));
  TIEImageBufferType type{};
  int alpha = 0;
  ASSERT_EQ(view_->Document().GetType(type, alpha), S_OK);
  ASSERT_EQ(TIEChannels(type), 1);
  tool_->SetFillColor(RGB(255, 0, 0));
  tool_->SetTolerance(0);
  tool_->SetContiguous(1);
  Click({10, 10});
  const Pixels after = Background(view_->Document());
  EXPECT_EQ(after[static_cast<size_t>(10) * kW + 10], 76);
  EXPECT_EQ(after[static_cast<size_t>(10) * kW + 59], 76);
  EXPECT_EQ(after[static_cast<size_t>(10) * kW + 60], 0x80);
}

TEST_F(FillToolTest, CtrlOrTheEyedropperPicksTheColourInsteadOfFilling) {
  OpenFile(Draw(kDrawing, "areas.png", "2"));
  tool_->SetFillColor(kOrange);
  EXPECT_EQ(tool_->OnKeyDown(VK_CONTROL, 1, 0), 0);
  Click({70, 10}, MK_CONTROL);
  EXPECT_EQ(tool_->FillColor(), RGB(0x5F, 0x9B, 0xD7));
  EXPECT_EQ(Steps(), 0);
  tool_->OnKeyUp(VK_CONTROL, 1, 0);
  tool_->SetPickMode(1);
  Click({52, 10});
  EXPECT_EQ(tool_->FillColor(), RGB(0xC8, 0x32, 0x28));
  EXPECT_EQ(tool_->PickMode(), 0) << "a pick ends the eyedropper";
  EXPECT_EQ(Steps(), 0);
  Click({2, 2});
  EXPECT_EQ(Steps(), 1) << "with Ctrl released the click fills";
}

TEST_F(FillToolTest, TheSettingsComeBackFromTheirKey) {
  CString key = L"ToolPresets\\Test";
  tool_->SetFillColor(RGB(1, 2, 3));
  tool_->SetTolerance(77);
  tool_->SetContiguous(0);
  tool_->SetMatchMode(2);
  tool_->SaveSettings(key, 0);
  EXPECT_EQ(KbaLoadRegIntW(key.GetString(), L"FillColor", -1, 0, 0, 0), static_cast<int>(RGB(1, 2, 3)));
  tool_->SetFillColor(0);
  tool_->SetTolerance(0);
  tool_->SetContiguous(1);
  tool_->SetMatchMode(0);
  tool_->LoadSettings(key, 0, 0);
  EXPECT_EQ(tool_->FillColor(), RGB(1, 2, 3));
  EXPECT_EQ(tool_->Tolerance(), 77);
  EXPECT_EQ(tool_->Contiguous(), 0);
  EXPECT_EQ(tool_->MatchMode(), 2);
  CString subkey;
  tool_->GetRegistrySubkey(subkey);
  EXPECT_EQ(std::wstring(subkey.GetString()), L"\\Fill");
}

}  // namespace
