// SPDX-License-Identifier: GPL-3.0-or-later
// The text and picture overlay pages in a real sheet on the headless host with the
// application's templates: their values between two queues, the position codes behind the
// corner pickers, the text page's unit conversion, typing pause, toggles, picked colours and
// token button, the overlay page's enabling and file choice. Where a text or a picture lands
// for each of the nine positions is checked as the box of the pixels ImageMagick's compare
// finds changed, after a chain of the element run over a file made here.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include "klu/controls/corner_control.h"
#include "klu/controls/ext_color_button.h"
#include "klu/controls/values/spin_edit.h"
#include "klu/dialogs/exif_replace/exif_replace_dialog.h"
#include "klu/filters/driver/filter_chain_run.h"
#include "klu/filters/filter_registry.h"
#include "klu/filters/filter_queue.h"
#include "klu/filters/pages/overlay_page.h"
#include "klu/filters/tests/filter_dialog_support.h"
#include "kba/registry.h"
#include "platform/ui/afx/afxsheet.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/host_null.h"
#include "platform/ui/tree_view.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace {

namespace null_host = kp::ui::null_host;
namespace fs = std::filesystem;
using filters_test::MakePhoto;
using filters_test::Wide;

// A page that counts what it commits.
template <class Page>
class Counting : public Page {
 public:
  void CommitToElement(int immediate) override {
    ++commits;
    Page::CommitToElement(immediate);
  }
  int commits = 0;
};

std::wstring TextOf(HWND window) {
  wchar_t text[512] = {};
  ::GetWindowTextW(window, text, 512);
  return text;
}

template <class Page>
class OverlayPagesTest : public filters_test::FilterDialogFixture {
 protected:
  void SetUp() override {
    FilterDialogFixture::SetUp();
    sheet_ = std::make_unique<CPropertySheet>(L"Page");
    page_ = std::make_unique<Counting<Page>>();
    sheet_->AddPage(page_.get());
    ASSERT_TRUE(sheet_->Create(Owner()));
    ASSERT_NE(page_->m_hWnd, nullptr);
  }
  void TearDown() override {
    queue_.ClearChain();
    sheet_->DestroyWindow();
    sheet_.reset();
    page_.reset();
    FilterDialogFixture::TearDown();
  }
  HWND Item(int id) const { return ::GetDlgItem(page_->m_hWnd, id); }
  void Command(int id, int code) {
    ::SendMessageW(page_->m_hWnd, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(Item(id)));
  }
  // A click as the user makes it: the button changes its state and tells the page.
  void Click(int id) { ::SendMessageW(Item(id), BM_CLICK, 0, 0); }
  void Choose(int id, int index) {
    ::SendMessageW(Item(id), CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    Command(id, CBN_SELCHANGE);
  }
  // Loads the page from a chain of one element with the settings.
  void Load(const std::wstring& chain, int defaults = 0) {
    ASSERT_TRUE(LoadChainText(queue_, chain));
    page_->LoadFromElement(&queue_, 0, defaults, 0);
  }
  int Saved(const wchar_t* key) {
    page_->SaveToElement(&queue_, 0);
    int value = -12345;
    queue_.GetIntParam(0, key, &value);
    return value;
  }
  float SavedFloat(const wchar_t* key) {
    page_->SaveToElement(&queue_, 0);
    float value = -12345;
    queue_.GetFloatParam(0, key, &value);
    return value;
  }
  std::wstring SavedText(const wchar_t* key) {
    page_->SaveToElement(&queue_, 0);
    const wchar_t* value = nullptr;
    queue_.GetStringParam(0, key, &value);
    return value != nullptr ? value : L"";
  }
  CCornerControl* Picker(int id) const {
    return dynamic_cast<CCornerControl*>(CWnd::FromHandlePermanent(Item(id)));
  }
  // Moves the picker's mark to the cell as a click does, telling the page.
  void PickCell(int id, int cell) {
    Picker(id)->SetCorner(cell);
    Command(id, EN_CHANGE);
  }

  std::unique_ptr<CPropertySheet> sheet_;
  std::unique_ptr<Counting<Page>> page_;
  CFilterQueue queue_;
};

using TextPageTest = OverlayPagesTest<CTextFilterPage>;
using OverlayPageTest = OverlayPagesTest<COverlayFilterPage>;

}  // namespace

namespace {

struct IntValue {
  const wchar_t* key;
  int value;
};
struct FloatValue {
  const wchar_t* key;
  float value;
};

// Every value reaches another queue through the page; "AxisMode" is always written as 2.
TEST_F(TextPageTest, ValuesMakeARoundTripAndTheAxisModeIsTwo) {
  const int fonts = static_cast<int>(::SendMessageW(Item(CTextFilterPage::kFontId), CB_GETCOUNT, 0, 0));
  ASSERT_GT(fonts, 1) << "the font list is filled";
  wchar_t face[64] = {};
  ::SendMessageW(Item(CTextFilterPage::kFontId), CB_GETLBTEXT, 1, reinterpret_cast<LPARAM>(face));
  const IntValue ints[] = {{L"PTBold", 1},         {L"PTItalic", 1},    {L"PTUnderline", 1},
                           {L"PTSolidBG", 1},      {L"PTColorText", static_cast<int>(RGB(200, 10, 30))},
                           {L"PTColorBackground", static_cast<int>(RGB(1, 2, 3))},
                           {L"PTTransparency", 35}, {L"PTPosition", 6}, {L"PTRotation", 2},
                           {L"Positioning", 0},    {L"Align", 2}};
  const FloatValue floats[] = {{L"PTSize", 48}, {L"PTOffsetX", -120}, {L"PTOffsetY", 33}, {L"RowHeight", 1.5f}};
  Load(L"Text AxisMode=0");
  for (const IntValue& v : ints) queue_.SetIntParam(0, v.key, v.value);
  for (const FloatValue& v : floats) queue_.SetFloatParam(0, v.key, v.value);
  queue_.SetStringParam(0, L"OverlayText", L"{Title} on {Date}");
  queue_.SetStringParam(0, L"PTFont", face);
  page_->LoadFromElement(&queue_, 0, 0, 0);
  CFilterQueue target;
  ASSERT_TRUE(LoadChainText(target, L"Text"));
  page_->SaveToElement(&target, 0);
  for (const IntValue& v : ints) {
    int stored = -1;
    target.GetIntParam(0, v.key, &stored);
    EXPECT_EQ(stored, v.value) << kp::WideToUtf8(v.key);
  }
  for (const FloatValue& v : floats) {
    float stored = NAN;
    target.GetFloatParam(0, v.key, &stored);
    EXPECT_FLOAT_EQ(stored, v.value) << kp::WideToUtf8(v.key);
  }
  const wchar_t* text = nullptr;
  target.GetStringParam(0, L"OverlayText", &text);
  EXPECT_EQ(kp::WideToUtf8(text), "{Title} on {Date}");
  target.GetStringParam(0, L"PTFont", &text);
  EXPECT_EQ(kp::WideToUtf8(text), kp::WideToUtf8(face));
  int axis = -1;
  target.GetIntParam(0, L"AxisMode", &axis);
  EXPECT_EQ(axis, 2);
}

// Loading with the defaults flag shows the element's defaults; a face the font list does not
// hold is kept as the stored face.
TEST_F(TextPageTest, TheDefaultsComeFromTheElementAndArialStays) {
  Load(L"Text OverlayText=x PTFont=Other PTSize=70.0 Positioning=0 RowHeight=3.0 PTPosition=3", 1);
  EXPECT_EQ(kp::WideToUtf8(SavedText(L"OverlayText")), "Kelvo Lumiva");
  EXPECT_EQ(kp::WideToUtf8(SavedText(L"PTFont")), "Arial");
  EXPECT_FLOAT_EQ(SavedFloat(L"PTSize"), 5);
  EXPECT_FLOAT_EQ(SavedFloat(L"RowHeight"), 1);
  EXPECT_EQ(Saved(L"Positioning"), 1);
  EXPECT_EQ(Saved(L"PTPosition"), 0);
  EXPECT_EQ(::SendMessageW(Item(CTextFilterPage::kFontId), CB_GETCURSEL, 0, 0), CB_ERR);
}

// The position codes and the picker's cells, both ways; any other code shows the centre.
TEST_F(TextPageTest, PositionCodesShowTheirCellsAndCellsStoreTheirCodes) {
  struct Case {
    int code, cell;
  };
  const Case cases[] = {{0, 4}, {1, 0}, {2, 1}, {3, 2}, {4, 6}, {5, 7}, {6, 8}, {7, 3}, {8, 5}};
  for (const Case& c : cases) {
    Load(L"Text PTPosition=" + std::to_wstring(c.code));
    EXPECT_EQ(Picker(20440)->GetCorner(), c.cell) << "code " << c.code;
    PickCell(20440, c.cell == 4 ? 0 : 4);
    PickCell(20440, c.cell);
    EXPECT_EQ(Saved(L"PTPosition"), c.code) << "cell " << c.cell;
  }
  for (const int other : {9, -1, 100}) {
    Load(L"Text PTPosition=" + std::to_wstring(other));
    EXPECT_EQ(Picker(20440)->GetCorner(), 4) << "code " << other;
    EXPECT_EQ(Saved(L"PTPosition"), 0) << "code " << other;
  }
}

// Switching the unit converts the size and offsets for the image; the same unit again
// changes and commits nothing; without an image nothing is converted.
TEST_F(TextPageTest, SwitchingTheUnitConvertsSizeAndOffsets) {
  const HIMAGE image = KIMCreateImage(2000, 1000, 24);
  ASSERT_NE(image, 0u);
  page_->OnSourceImage(image, 0, 0, nullptr);
  Load(L"Text Positioning=0 PTSize=100.0 PTOffsetX=200.0 PTOffsetY=100.0");
  struct Case {
    int unit;
    float size, x, y;
    int commits;
  };
  const Case cases[] = {{1, 5, 10, 10, 1}, {1, 5, 10, 10, 0}, {0, 100, 200, 100, 1}};
  for (const Case& c : cases) {
    page_->commits = 0;
    Choose(CTextFilterPage::kUnitId, c.unit);
    EXPECT_EQ(page_->commits, c.commits) << "unit " << c.unit;
    EXPECT_NEAR(SavedFloat(L"PTSize"), c.size, 1e-3) << "unit " << c.unit;
    EXPECT_NEAR(SavedFloat(L"PTOffsetX"), c.x, 1e-3) << "unit " << c.unit;
    EXPECT_NEAR(SavedFloat(L"PTOffsetY"), c.y, 1e-3) << "unit " << c.unit;
    EXPECT_EQ(Saved(L"Positioning"), c.unit);
  }
  // A size in percent that is not a whole number of pixels is rounded back.
  Choose(CTextFilterPage::kUnitId, 1);
  page_->Spin(L"PTSize")->SetValue(2.6f);
  Choose(CTextFilterPage::kUnitId, 0);
  EXPECT_FLOAT_EQ(SavedFloat(L"PTSize"), 52);
  KIMDeleteImage(image);

  page_->OnSourceImage(0, 0, 0, nullptr);
  Load(L"Text Positioning=0 PTSize=100.0 PTOffsetX=200.0 PTOffsetY=100.0");
  page_->commits = 0;
  Choose(CTextFilterPage::kUnitId, 1);
  EXPECT_EQ(page_->commits, 1);
  EXPECT_FLOAT_EQ(SavedFloat(L"PTSize"), 100);
  EXPECT_FLOAT_EQ(SavedFloat(L"PTOffsetX"), 100);
}

// Ten quick keystrokes commit once, 100 ms after the last one.
TEST_F(TextPageTest, TypingCommitsOnceAfterAPause) {
  Load(L"Text OverlayText=");
  ::SetFocus(Item(CTextFilterPage::kTextId));
  page_->commits = 0;
  for (const wchar_t c : std::wstring(L"0123456789")) {
    null_host::TypeText(std::wstring(1, c));
    null_host::AdvanceClock(50);
    null_host::PumpMessages();
  }
  // The clock moves on from 50 ms after the last keystroke; the commits made by then.
  struct Step {
    uint32_t after;
    int commits;
  };
  const Step steps[] = {{0, 0}, {49, 0}, {1, 1}, {500, 1}};
  for (const Step& step : steps) {
    null_host::AdvanceClock(step.after);
    null_host::PumpMessages();
    EXPECT_EQ(page_->commits, step.commits) << "after " << step.after << " ms more";
  }
  EXPECT_EQ(kp::WideToUtf8(SavedText(L"OverlayText")), "0123456789");
}

// The style toggles flip their value; the alignment buttons choose one of three.
TEST_F(TextPageTest, TogglesFlipTheStyleAndChooseTheAlignment) {
  struct Case {
    int button;
    const wchar_t* key;
    int value;
  };
  const Case cases[] = {{CTextFilterPage::kBoldId, L"PTBold", 1},         {CTextFilterPage::kBoldId, L"PTBold", 0},
                        {CTextFilterPage::kItalicId, L"PTItalic", 1},     {CTextFilterPage::kUnderlineId, L"PTUnderline", 1},
                        {CTextFilterPage::kUnderlineId, L"PTUnderline", 0}, {CTextFilterPage::kCentreId, L"Align", 1},
                        {CTextFilterPage::kRightId, L"Align", 2},         {CTextFilterPage::kLeftId, L"Align", 0}};
  Load(L"Text");
  for (const Case& c : cases) {
    page_->commits = 0;
    Click(c.button);
    EXPECT_EQ(page_->commits, 1) << c.button;
    EXPECT_EQ(Saved(c.key), c.value) << c.button;
    auto* toggle = dynamic_cast<CKBitmapButton*>(CWnd::FromHandlePermanent(Item(c.button)));
    ASSERT_NE(toggle, nullptr);
    EXPECT_EQ(toggle->GetCheck(), std::wstring(c.key) == L"Align" ? 1 : c.value) << c.button;
  }
}

// A colour picked from the preview goes into the button that picks; starting with the other
// releases the first; with no button picking a picked colour is ignored.
TEST_F(TextPageTest, APickedColourGoesIntoThePickingButton) {
  constexpr int kText = 20438, kBackground = 20436;
  Load(L"Text");
  auto* text = dynamic_cast<CExtColorButton*>(CWnd::FromHandlePermanent(Item(kText)));
  auto* background = dynamic_cast<CExtColorButton*>(CWnd::FromHandlePermanent(Item(kBackground)));
  ASSERT_NE(text, nullptr);
  ASSERT_NE(background, nullptr);
  text->SetPressed();
  ::SendMessageW(page_->m_hWnd, WM_KLU_PICKSTARTED, kText, 0);
  page_->OnPickedColor(RGB(10, 20, 30));
  EXPECT_EQ(Saved(L"PTColorText"), static_cast<int>(RGB(10, 20, 30)));
  background->SetPressed();
  ::SendMessageW(page_->m_hWnd, WM_KLU_PICKSTARTED, kBackground, 0);
  EXPECT_FALSE(text->IsPicking()) << "the text button is released";
  page_->OnPickedColor(RGB(40, 50, 60));
  EXPECT_EQ(Saved(L"PTColorBackground"), static_cast<int>(RGB(40, 50, 60)));
  EXPECT_EQ(Saved(L"PTColorText"), static_cast<int>(RGB(10, 20, 30)));
  ::SendMessageW(page_->m_hWnd, WM_KLU_PICKENDED, kBackground, 0);
  page_->commits = 0;
  page_->OnPickedColor(RGB(70, 80, 90));
  EXPECT_EQ(page_->commits, 0);
  EXPECT_EQ(Saved(L"PTColorBackground"), static_cast<int>(RGB(40, 50, 60)));
}

POINT CentreOnScreen(HWND window) {
  RECT r{};
  ::GetWindowRect(window, &r);
  return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// The token button opens the token dialog on the text and its caret; a confirmed token is in
// the element at once, a cancelled dialog commits nothing.
TEST_F(TextPageTest, TheTokenButtonInsertsATokenAtTheCaret) {
  KbaSaveRegBOOLW(CExifReplaceDlg::kRegistryKey, L"Prompt", 0, 0);
  const fs::path photo = MakePhoto(dir_ / "pier.jpg", "16x16");
  page_->OnSourceImage(0, 0, 0, Wide(photo).c_str());
  Load(L"Text OverlayText=ab");
  const HWND edit = Item(CTextFilterPage::kTextId);
  for (const int confirm : {IDCANCEL, IDOK}) {
    ::SetFocus(edit);
    ::SendMessageW(edit, EM_SETSEL, 1, 1);
    null_host::PumpMessages();
    page_->commits = 0;
    std::string inserted;
    null_host::WhenIdle([&] {
      const HWND dialog = ::GetActiveWindow();
      const HWND tree = ::GetDlgItem(dialog, CExifReplaceDlg::kTreeId);
      const auto next = [tree](HTREEITEM item, UINT code) {
        return reinterpret_cast<HTREEITEM>(::SendMessageW(tree, TVM_GETNEXTITEM, code, reinterpret_cast<LPARAM>(item)));
      };
      const HTREEITEM root = next(nullptr, TVGN_ROOT);
      for (HTREEITEM item = root != nullptr ? next(root, TVGN_CHILD) : nullptr; item; item = next(item, TVGN_NEXT)) {
        TVITEMW tv{};
        tv.mask = TVIF_PARAM;
        tv.hItem = item;
        ::SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&tv));
        const auto* token = reinterpret_cast<const TokenItemData*>(tv.lParam);
        if (token == nullptr) continue;
        inserted = token->name;
        ::SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
        break;
      }
      ::SendDlgItemMessageW(dialog, CExifReplaceDlg::kInsertId, BM_CLICK, 0, 0);
      ::SendDlgItemMessageW(dialog, confirm, BM_CLICK, 0, 0);
    });
    null_host::Click(CentreOnScreen(Item(CTextFilterPage::kTokenId)));
    null_host::PumpMessages();
    ASSERT_FALSE(inserted.empty()) << "the dialog offers a token";
    if (confirm == IDCANCEL) {
      EXPECT_EQ(page_->commits, 0);
      EXPECT_EQ(kp::WideToUtf8(TextOf(edit)), "ab");
      continue;
    }
    EXPECT_GE(page_->commits, 1);
    const std::string text = kp::WideToUtf8(SavedText(L"OverlayText"));
    EXPECT_EQ(text.substr(0, 2), "a{");
    EXPECT_NE(text.find(inserted), std::string::npos) << text;
    EXPECT_EQ(text.back(), 'b') << text;
  }
}

}  // namespace

namespace {

// The light picker follows the watermark switch and the scale follows the resize switch; a
// disabled scale keeps its value.
TEST_F(OverlayPageTest, TheSwitchesEnableTheLightAndTheScale) {
  struct Case {
    int watermark, resize;
  };
  const Case cases[] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  for (const Case& c : cases) {
    Load(L"Overlay ResizeP=75.0 PIWatermark=" + std::to_wstring(1 - c.watermark) +
         L" Resize=" + std::to_wstring(1 - c.resize));
    // Each switch is loaded the other way round and clicked once.
    Click(COverlayFilterPage::kWatermarkId);
    Click(COverlayFilterPage::kResizeId);
    EXPECT_EQ(::IsWindowEnabled(Item(COverlayFilterPage::kLightId)) != 0, c.watermark != 0) << c.watermark;
    EXPECT_EQ(::IsWindowEnabled(Item(COverlayFilterPage::kScaleId)) != 0, c.resize != 0) << c.resize;
    EXPECT_FLOAT_EQ(SavedFloat(L"ResizeP"), 75);
  }
}

// Loading defaults, the blend list, the empty path and "AxisMode".
TEST_F(OverlayPageTest, ANewElementShowsItsDefaults) {
  Load(L"Overlay PIImage=/x.png PILight=5 PISizeToFit=0 ResizeP=90.0 Blend=4 AxisMode=0", 1);
  EXPECT_EQ(kp::WideToUtf8(TextOf(Item(COverlayFilterPage::kPathId))), "");
  EXPECT_EQ(kp::WideToUtf8(SavedText(L"PIImage")), "");
  const IntValue expected[] = {{L"PIPosition", 0}, {L"PILight", 0}, {L"PISizeToFit", 1}, {L"PIUseImageTransp", 1},
                               {L"Blend", 0},      {L"AxisMode", 2}, {L"Resize", 0}};
  for (const IntValue& v : expected) EXPECT_EQ(Saved(v.key), v.value) << kp::WideToUtf8(v.key);
  EXPECT_FLOAT_EQ(SavedFloat(L"ResizeP"), 20);
  const int blendIds[] = {30321, 30309, 30319, 30307, 30316, 30314, 30325, 30308, 30317, 30322, 30326,
                          30312, 30327, 30318, 30323, 30310, 30311, 30320, 30313, 30324, 30306, 30315};
  const HWND blend = Item(COverlayFilterPage::kBlendId);
  ASSERT_EQ(::SendMessageW(blend, CB_GETCOUNT, 0, 0), 22);
  for (int i = 0; i < 22; ++i) {
    wchar_t text[64] = {};
    ::SendMessageW(blend, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    EXPECT_EQ(kp::WideToUtf8(text), kp::WideToUtf8(Text(static_cast<UINT>(blendIds[i])))) << i;
  }
  Load(L"Overlay PILight=8 Blend=21 PIPosition=1");
  EXPECT_EQ(Picker(COverlayFilterPage::kLightId)->GetCorner(), 5);
  EXPECT_EQ(Picker(COverlayFilterPage::kPositionId)->GetCorner(), 0);
  EXPECT_EQ(Saved(L"Blend"), 21);
  PickCell(COverlayFilterPage::kLightId, 2);
  EXPECT_EQ(Saved(L"PILight"), 3);
}

// Choosing the file shows its path and commits it; cancelling changes and commits nothing.
TEST_F(OverlayPageTest, TheChosenFileIsShownAndCancellingChangesNothing) {
  const fs::path logo = MakePhoto(dir_ / "logo.png", "8x8");
  Load(L"Overlay PIImage=/old.png");
  EXPECT_EQ(kp::WideToUtf8(TextOf(Item(COverlayFilterPage::kPathId))), "/old.png");
  for (const int answer : {IDCANCEL, IDOK}) {
    page_->commits = 0;
    null_host::WhenIdle([&] {
      const HWND dialog = ::GetActiveWindow();
      ::SetDlgItemTextW(dialog, kFileNameId, Wide(logo).c_str());
      ::SendMessageW(dialog, WM_COMMAND, answer, 0);
    });
    Click(COverlayFilterPage::kChooseId);
    null_host::PumpMessages();
    const std::string expected = answer == IDOK ? logo.string() : "/old.png";
    EXPECT_EQ(page_->commits, answer == IDOK ? 1 : 0);
    EXPECT_EQ(kp::WideToUtf8(TextOf(Item(COverlayFilterPage::kPathId))), expected);
    EXPECT_EQ(kp::WideToUtf8(SavedText(L"PIImage")), expected);
  }
}

}  // namespace

namespace {

// The box of the pixels that differ between two pictures, as ImageMagick's compare finds them.
struct Box {
  int x = -1, y = -1, width = 0, height = 0;
};
Box ChangedBox(const fs::path& before, const fs::path& after, const fs::path& work) {
  const fs::path diff = work / "diff.png";
  const auto compared = kelvo::test::RunProgram("/usr/bin/compare",
                                                {"-metric", "AE", before.string(), after.string(), "-compose", "src",
                                                 "-highlight-color", "white", "-lowlight-color", "black", diff.string()});
  EXPECT_TRUE(compared.exit_code == 0 || compared.exit_code == 1) << compared.err;
  const std::string trim =
      kelvo::test::RunProgram("/usr/local/bin/convert", {diff.string(), "-format", "%@", "info:"}).out;
  Box box;
  char by = 0, plus = 0, plus2 = 0;
  std::istringstream in(trim);
  in >> box.width >> by >> box.height >> plus >> box.x >> plus2 >> box.y;
  return box;
}

// The nine cells of the corner picker, with their column and row (0 first, 1 middle, 2 last).
struct Anchor {
  int cell, column, row;
};
constexpr Anchor kAnchors[] = {{0, 0, 0}, {1, 1, 0}, {2, 2, 0}, {3, 0, 1}, {4, 1, 1},
                               {5, 2, 1}, {6, 0, 2}, {7, 1, 2}, {8, 2, 2}};
constexpr int kWidth = 300, kHeight = 200;

template <class Page>
class PlacementTest : public OverlayPagesTest<Page> {
 protected:
  // Runs the chain, set on the page with the picker at the cell, over a grey picture; the box
  // of what it changed.
  Box Placed(const std::wstring& element, int picker, int cell) {
    const fs::path base = this->dir_ / "in" / "grey.png";
    if (!fs::exists(base)) {
      fs::create_directories(base.parent_path());
      MakePhoto(base, std::to_string(kWidth) + "x" + std::to_string(kHeight), "xc:gray50");
    }
    const fs::path out = this->dir_ / ("out" + std::to_string(cell));
    fs::create_directories(out);
    this->Load(element + L" | Path PPFolderR=1 PPFolder=" + Wide(out));
    this->PickCell(picker, cell == 4 ? 0 : 4);
    this->PickCell(picker, cell);
    this->page_->SaveToElement(&this->queue_, 0);
    EXPECT_EQ(RunChainOverFiles(this->queue_, {Wide(base)}).saveResults, std::vector<int>{1});
    return ChangedBox(base, out / "grey.png", out);
  }
};
using TextPlacementTest = PlacementTest<CTextFilterPage>;
using OverlayPlacementTest = PlacementTest<COverlayFilterPage>;

// A picture set on the overlay page lands in each of the nine places, exactly at the edges
// and in the middle.
TEST_F(OverlayPlacementTest, TheOverlayLandsAtEachOfTheNinePositions) {
  const fs::path logo = MakePhoto(dir_ / "logo.png", "40x30", "xc:red");
  const int xs[] = {0, (kWidth - 40) / 2, kWidth - 40};
  const int ys[] = {0, (kHeight - 30) / 2, kHeight - 30};
  for (const Anchor& a : kAnchors) {
    const Box box = Placed(L"Overlay PISizeToFit=0 PIImage=" + Wide(logo), COverlayFilterPage::kPositionId, a.cell);
    EXPECT_EQ(box.width, 40) << "cell " << a.cell;
    EXPECT_EQ(box.height, 30) << "cell " << a.cell;
    EXPECT_EQ(box.x, xs[a.column]) << "cell " << a.cell;
    EXPECT_EQ(box.y, ys[a.row]) << "cell " << a.cell;
  }
}

// A text set on the text page lands in each of the nine places: against the edge it is set
// to, centred between the others.
TEST_F(TextPlacementTest, TheTextLandsAtEachOfTheNinePositions) {
  for (const Anchor& a : kAnchors) {
    const Box box = Placed(L"Text OverlayText=Hello Positioning=0 PTSize=40.0 PTColorText=0", 20440, a.cell);
    ASSERT_GT(box.width, 20) << "cell " << a.cell << ": the text is drawn";
    // The glyphs keep their side bearings and the line its leading: a few pixels from an edge.
    const int margins[2][2] = {{box.x, kWidth - box.x - box.width}, {box.y, kHeight - box.y - box.height}};
    const int places[2] = {a.column, a.row};
    for (int axis = 0; axis < 2; ++axis) {
      const auto [before, after] = margins[axis];
      const std::string where = "cell " + std::to_string(a.cell) + " axis " + std::to_string(axis);
      switch (places[axis]) {
        case 0:
          EXPECT_LT(before, 15) << where;
          EXPECT_GT(after, 100) << where;
          break;
        case 2:
          EXPECT_LT(after, 15) << where;
          EXPECT_GT(before, 100) << where;
          break;
        default:
          EXPECT_LE(std::abs(before - after), 3) << where;
      }
    }
  }
}

}  // namespace

namespace {


// The filter registry's rows of the two elements make their pages, which take the rows'
// settings keys.
TEST(OverlayPagesRegistryTest, TheElementsRowsMakeTheirPages) {
  struct Case {
    const wchar_t* uid;
    UINT templateId;
    const char* key;
    bool text;
  };
  const Case cases[] = {{L"Text", CTextFilterPage::kTemplate, "Dialogs\\Convert\\TextOverlay", true},
                        {L"Overlay", COverlayFilterPage::kTemplate, "Dialogs\\Convert\\ImageOverlay", false}};
  for (const Case& c : cases) {
    const sFilterRegistryEntry* entry = nullptr;
    for (int row = 0; row < kFilterRegistryRows; ++row)
      if (std::wstring(GetFilterRegistryEntry(row)->uid) == c.uid) entry = GetFilterRegistryEntry(row);
    ASSERT_NE(entry, nullptr) << kp::WideToUtf8(c.uid);
    std::unique_ptr<CFilterPage2> page(entry->createPage());
    ASSERT_NE(page, nullptr);
    const bool made = c.text ? dynamic_cast<CTextFilterPage*>(page.get()) != nullptr
                             : dynamic_cast<COverlayFilterPage*>(page.get()) != nullptr;
    EXPECT_TRUE(made) << kp::WideToUtf8(c.uid);
    EXPECT_EQ(page->GetPageId(), static_cast<int>(c.templateId));
    EXPECT_EQ(kp::WideToUtf8(page->GetKey().GetString()), c.key);
  }
}

}  // namespace
