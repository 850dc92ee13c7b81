// SPDX-License-Identifier: GPL-3.0-or-later
// The resize and border pages on the headless host with the application's templates: the
// size each page shows for the current image, the enabling that follows its choices, the
// widths the border page keeps in step; then one-element chains set through the pages over
// photos made here, whose outputs ImageMagick measures.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "kba/kim.h"
#include "klu/controls/dialogs/modeless_property_sheet.h"
#include "klu/controls/ext_color_button.h"
#include "klu/controls/values/spin_edit.h"
#include "klu/filters/filter_dialog.h"
#include "klu/filters/filter_helpers.h"
#include "klu/filters/filter_queue.h"
#include "klu/filters/filter_registry.h"
#include "klu/filters/pages/border_page.h"
#include "klu/filters/pages/size_pages.h"
#include "klu/filters/tests/filter_dialog_support.h"

namespace {

using filters_test::Identify;
using filters_test::MakePhoto;
using filters_test::Narrow;
using filters_test::Wide;
namespace fs = std::filesystem;
namespace null_host = kp::ui::null_host;
using Size = CSizeFilterPage;
using Border = CBorderFilterPage;

// A control missing from the template gives a null window, which reads as disabled, so a true
// result also proves that the control exists.
bool Enabled(HWND page, int id) { return ::IsWindowEnabled(::GetDlgItem(page, id)) != FALSE; }
bool Checked(HWND page, int id) { return ::IsDlgButtonChecked(page, id) == BST_CHECKED; }

// The buffer holds 127 characters and the terminator, and longer text is cut. It starts zeroed, so
// a control without text compares equal to an empty string.
std::wstring TextOf(HWND page, int id) {
  wchar_t text[128] = {};
  ::GetDlgItemTextW(page, id, text, 128);
  return text;
}

// SendMessage returns only after the page has handled the command, so a test can read the
// consequences on its next line without pumping messages. The id goes in the low word and the
// notification code in the high word, as a real control sends them.
void Notify(HWND page, int id, int code) {
  ::SendMessageW(page, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(::GetDlgItem(page, id)));
}

// CB_SETCURSEL changes the selection without notifying the parent, so the CBN_SELCHANGE a user's
// choice would cause is sent by hand. The selection comes first because the page may read it while
// handling the notification.
void Choose(HWND page, int id, int index) {
  ::SendDlgItemMessageW(page, id, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  Notify(page, id, CBN_SELCHANGE);
}

// Checks the radio button alone in its group, as a click does, and tells the page.
void ClickRadio(HWND page, int id, std::initializer_list<int> group) {
  // CheckDlgButton sends no BN_CLICKED, so the whole group is settled silently and the page then
  // hears of one click with exactly one button checked. The group has to list every radio button
  // of the choice, or an old one would stay checked.
  for (const int other : group) ::CheckDlgButton(page, other, other == id ? BST_CHECKED : BST_UNCHECKED);
  Notify(page, id, BN_CLICKED);
}

// Flips the box first and notifies afterwards, the order an automatic check box follows, so the
// page's handler reads the new state. Calling it twice restores the box.
void ClickCheck(HWND page, int id) {
  ::CheckDlgButton(page, id, Checked(page, id) ? BST_UNCHECKED : BST_CHECKED);
  Notify(page, id, BN_CLICKED);
}

// Types the text into a spin edit and lets it tell the page at once.
void Type(HWND page, int id, const std::wstring& text) {
  // The dialog id belongs to the spin edit's outer window, while the text lives in its first
  // child. The text is therefore set on the child and the flush message goes to the outer window,
  // after the text is in place.
  const HWND placeholder = ::GetDlgItem(page, id);
  ::SetWindowTextW(::GetWindow(placeholder, GW_CHILD), text.c_str());
  ::SendMessageW(placeholder, WM_EXT_FLUSHCHANGE, 0, 0);
}
void Type(HWND page, int id, int value) { Type(page, id, std::to_wstring(value)); }

// Reads the inner edit field of a spin edit, so it gives the formatted text the user sees. The
// number itself comes from Value; a width of 5 percent, for instance, is 5 there and "5.00" here.
std::wstring ShownText(HWND page, int id) {
  return TextOf(::GetDlgItem(page, id), static_cast<int>(kValueEditId));
}

// Looks the spin edit up by the element's parameter key, not by control id, so a check also covers
// the page's binding between the two.
float Value(CSimpleFilterPage& page, const wchar_t* key) { return page.Spin(key)->GetValue(); }

// The fixture owns the sheet and the images, while queues and pages are locals of each test.
// Position 0 of a queue is the element under test throughout, and the helpers rely on that.
class SizeBorderPagesTest : public filters_test::FilterDialogFixture {
 protected:
  // The sheet goes first because its page has been handed some of these images through
  // OnSourceImage, and because it is a child of the owner window, so it has to go before the base
  // fixture's own teardown.
  void TearDown() override {
    sheet_.reset();
    for (HIMAGE image : images_) KIMDeleteImage(image);
    FilterDialogFixture::TearDown();
  }
  // The page in a sheet inside the owner window, loaded from the element at position 0.
  HWND Show(CFilterPage2& page, CFilterQueue& queue) {
    // Assigning a new sheet destroys the one from an earlier call, so the fixture holds one at a
    // time. A page window returned earlier must not be used after the next Show.
    sheet_ = std::make_unique<CModelessPropertySheet>();
    sheet_->AddPage(&page);
    // The page's window comes into being with the sheet, so the sheet has to be created before the
    // element is loaded into the controls and before m_hWnd is returned.
    EXPECT_TRUE(CreatePropertySheetEx(sheet_.get(), Owner(), WS_CHILD | WS_VISIBLE, WS_EX_CONTROLPARENT));
    page.LoadFromElement(&queue, 0, 0, 0);
    return page.m_hWnd;
  }
  // The same for the chain of the text.
  HWND ShowChain(CFilterPage2& page, CFilterQueue& queue, const std::wstring& chain) {
    // An EXPECT and not an ASSERT, because googletest's fatal checks can only be used in functions
    // that return void.
    EXPECT_TRUE(LoadChainText(queue, chain)) << Narrow(chain);
    return Show(page, queue);
  }
  // Makes an image of which the tests use only the dimensions. The fixture keeps the handle and
  // deletes it in TearDown, so callers pass it on without freeing it.
  HIMAGE Image(int width, int height) {
    images_.push_back(KimCreateImageEx(width, height, 24, 0, 1));
    return images_.back();
  }
  // The photo read as the filter dialog reads its current file.
  HIMAGE Photo(const fs::path& path) {
    // The handle is stored even when loading fails; the check below then marks the test as failed
    // but lets it run on.
    images_.push_back(KIMLoadImageW(nullptr, Wide(path).c_str(), nullptr, 0, 0));
    EXPECT_NE(images_.back(), 0);
    return images_.back();
  }
  // Appends a Path element that sends the output to the given folder. The tested element stays at
  // position 0, where Show loads it and SaveToElement writes it. A failed ASSERT here leaves only
  // this helper, not the calling test.
  static void Chain(CFilterQueue& queue, const std::wstring& text, const fs::path& out) {
    ASSERT_TRUE(LoadChainText(queue, text + L" | Path PPFolderR=1 PPFolder=" + Wide(out)));
  }
  static int IntParam(CFilterQueue& queue, const wchar_t* key) {
    // Starts at a number no test expects, so a lookup that writes nothing shows up as a mismatch
    // instead of passing as 0.
    int value = -12345;
    queue.GetIntParam(0, key, &value, 0);
    return value;
  }
  static float FloatParam(CFilterQueue& queue, const wchar_t* key) {
    float value = -12345;
    queue.GetFloatParam(0, key, &value, 0);
    return value;
  }

  // Tests that go on to process files reset this themselves, after saving the page to the queue
  // and before the chain runs.
  std::unique_ptr<CModelessPropertySheet> sheet_;
  // Every handle made by Image or Photo, kept until TearDown so that each outlives the sheet whose
  // page was given it.
  std::vector<HIMAGE> images_;
};

// Builds the text in the form of the pages' result label, so tests compare the whole label and its
// separator along with the numbers.
std::wstring Pair(int w, int h) { return std::to_wstring(w) + L" x " + std::to_wstring(h); }

}  // namespace

// No window is created here, so the page id and the settings key have to be right from
// construction alone.
TEST_F(SizeBorderPagesTest, TheRegistryMakesThePagesForTheirElements) {
  for (const auto& [uid, templateId] : {std::pair{L"Size", Size::kTemplate}, std::pair{L"Border", Border::kTemplate}}) {
    const sFilterRegistryEntry* row = nullptr;
    // Scans the whole table without stopping at a match; were a uid listed twice, the later row
    // would be the one tested.
    for (int i = 0; i < kFilterRegistryRows; ++i)
      if (std::wstring(GetFilterRegistryEntry(i)->uid) == uid) row = GetFilterRegistryEntry(i);
    ASSERT_NE(row, nullptr);
    // The factory returns a raw pointer that the caller owns, hence the unique_ptr.
    std::unique_ptr<CFilterPage2> page(row->createPage());
    ASSERT_NE(page, nullptr) << Narrow(uid);
    // A page's id is its dialog template's id, the same number the dialog tests below pass to
    // CFilterDialog2 to open that page.
    EXPECT_EQ(page->GetPageId(), static_cast<int>(templateId));
    EXPECT_EQ(std::wstring(page->GetKey().GetString()), row->settingsKey);
  }
}

// ---- The Size page ----

TEST_F(SizeBorderPagesTest, TheSizePageShowsWhatTheElementMakesOfTheImage) {
  // Worked numbers for the 1000 x 500 image: fitting it into 800 x 600 scales by the smaller of
  // 0.8 and 1.2, giving 800 x 400. With the width switched off only the height counts, 600 / 500 =
  // 1.2, giving 1200 x 600. Crop size mode 2 fits instead of cutting, so 300 x 100 scales by 0.2
  // to 200 x 100.
  const struct {
    const wchar_t* chain;
    int imageWidth, imageHeight;  // 0: no source image
    std::wstring shown;
  } cases[] = {
      // Filled out to the box the result is the box, although the image scales to 800 x 400.
      {L"PSRadio=0 PSNoCropWidth=800 PSNoCropHeight=600 PSIResizeMode=1", 1000, 500, Pair(800, 600)},
      {L"PSRadio=0 PSNoCropWidth=800 PSNoCropHeight=600 PSIResizeMode=0", 1000, 500, Pair(800, 400)},
      {L"PSRadio=0 PSNoCropWidth=800 PSNoCropHeight=600 PSIResizeMode=2", 1000, 500, Pair(800, 600)},
      {L"PSRadio=0 PSNoCropWidth=800 PSNoCropHeight=600 PSBNoCropWidth=0", 1000, 500, Pair(1200, 600)},
      {L"PSRadio=0 PSNoCropWidth=800 PSNoCropHeight=600 PSBNoCropHeight=0", 1000, 500, Pair(800, 400)},
      {L"PSRadio=0 PSNoCropWidth=800 PSNoCropHeight=600 PSBNoCropWidth=0 PSBNoCropHeight=0", 1000, 500,
       Pair(1000, 500)},
      {L"PSRadio=1 PSCropWidth=300 PSCropHeight=300 PSICropSizeMode=0", 1000, 500, Pair(300, 300)},
      {L"PSRadio=1 PSCropWidth=300 PSCropHeight=100 PSICropSizeMode=1", 1000, 500, Pair(300, 100)},
      {L"PSRadio=1 PSCropWidth=300 PSCropHeight=100 PSICropSizeMode=2", 1000, 500, Pair(200, 100)},
      {L"PSRadio=2 PSPercent=50", 1000, 500, Pair(500, 250)},
      // Without an image the requested pair stands.
      {L"PSRadio=2 PSPercent=50", 0, 0, Pair(50, 50)},
      {L"PSRadio=0 PSNoCropWidth=800 PSNoCropHeight=600", 0, 0, Pair(800, 600)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Narrow(c.chain));
    // Queue and page are new for each row, so parameters a chain leaves out take their defaults
    // and not the values of the row before.
    CFilterQueue queue;
    Size page;
    const HWND p = ShowChain(page, queue, std::wstring(L"Size ") + c.chain);
    // Rows with a width of 0 still make the call, with a null handle, so the page is told
    // explicitly that there is no image.
    page.OnSourceImage(c.imageWidth > 0 ? Image(c.imageWidth, c.imageHeight) : 0, 0, 0, nullptr);
    EXPECT_EQ(TextOf(p, Size::kResult), c.shown);
  }
}

TEST_F(SizeBorderPagesTest, TheSizePageEnablesTheControlsOfItsChoice) {
  // Every control judged by the cases below. One that is in this list but not in a case's set has
  // to be disabled, so each row checks both directions; a control to be covered must be added here
  // too.
  const std::vector<int> all = {Size::kUseWidth,  Size::kUseHeight,   Size::kCropRule,  Size::kCropWidth,
                                Size::kCropHeight, Size::kCropPosition, Size::kPercent,   Size::kBoxWidth,
                                Size::kBoxHeight,  Size::kResizeRule,   Size::kBackground};
  const struct {
    const wchar_t* chain;
    // Stands for a box choice that is checked but not available. Only the two side switches stay
    // enabled then; the box sizes, the rule and the background go.
    bool firstRadioDisabled;
    std::set<int> enabled;
  } cases[] = {
      {L"PSRadio=0 PSIResizeMode=1", false,
       {Size::kUseWidth, Size::kUseHeight, Size::kBoxWidth, Size::kBoxHeight, Size::kResizeRule, Size::kBackground}},
      {L"PSRadio=0 PSIResizeMode=0", false,
       {Size::kUseWidth, Size::kUseHeight, Size::kBoxWidth, Size::kBoxHeight, Size::kResizeRule}},
      {L"PSRadio=0 PSIResizeMode=1 PSBNoCropWidth=0", false, {Size::kUseWidth, Size::kUseHeight, Size::kBoxHeight}},
      {L"PSRadio=0 PSBNoCropHeight=0", false, {Size::kUseWidth, Size::kUseHeight, Size::kBoxWidth}},
      // The box's own controls need the box choice to be open.
      {L"PSRadio=0 PSIResizeMode=1", true, {Size::kUseWidth, Size::kUseHeight}},
      {L"PSRadio=1", false, {Size::kCropRule, Size::kCropWidth, Size::kCropHeight, Size::kCropPosition}},
      {L"PSRadio=2", false, {Size::kPercent}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Narrow(c.chain));
    CFilterQueue queue;
    Size page;
    const HWND p = ShowChain(page, queue, std::wstring(L"Size ") + c.chain);
    if (c.firstRadioDisabled) {
      ::EnableWindow(::GetDlgItem(p, Size::kBoxRadio), FALSE);
      // Disabling the radio button directly sends the page no notification, so it has to be asked
      // to work out the enabling again.
      page.UpdateControls();
    }
    for (const int id : all) EXPECT_EQ(Enabled(p, id), c.enabled.count(id) == 1) << id;
  }
}

TEST_F(SizeBorderPagesTest, TheSizePageFollowsTheUsersChoicesAtOnce) {
  CFilterQueue queue;
  Size page;
  // The chain leaves out the choice, the side switches and the resize mode, so the first
  // expectation also pins their defaults: box, both sides used, fitted without filling.
  const HWND p = ShowChain(page, queue, L"Size PSNoCropWidth=800 PSNoCropHeight=600");
  page.OnSourceImage(Image(1000, 500), 0, 0, nullptr);
  EXPECT_EQ(TextOf(p, Size::kResult), Pair(800, 400));
  // A box of 500 x 600 scales the image by 0.5, so the height becomes 250 and the box height of
  // 600 no longer limits anything.
  Type(p, Size::kBoxWidth, 500);
  EXPECT_EQ(TextOf(p, Size::kResult), Pair(500, 250));
  // Without the width only the height of 600 counts: 600 / 500 = 1.2, and 1000 x 1.2 = 1200.
  ClickCheck(p, Size::kUseWidth);
  EXPECT_EQ(TextOf(p, Size::kResult), Pair(1200, 600));
  EXPECT_FALSE(Enabled(p, Size::kBoxWidth));
  ClickRadio(p, Size::kPercentRadio, {Size::kBoxRadio, Size::kCropRadio, Size::kPercentRadio});
  EXPECT_TRUE(Enabled(p, Size::kPercent));
  EXPECT_FALSE(Enabled(p, Size::kUseWidth));
  // No percentage has been typed yet, so the full image size means the default is 100 percent.
  EXPECT_EQ(TextOf(p, Size::kResult), Pair(1000, 500));
  Type(p, Size::kPercent, 20);
  EXPECT_EQ(TextOf(p, Size::kResult), Pair(200, 100));
}

TEST_F(SizeBorderPagesTest, ImagesInMemoryNeverDropTheirData) {
  CFilterQueue queue;
  ASSERT_TRUE(LoadChainText(queue, L"Size PSDropData=1"));
  Size page;
  // Set before the page is shown, because the switch has to be off as soon as the element is
  // loaded, although the chain asks for dropping the data.
  page.inMemoryImages = 1;
  const HWND p = Show(page, queue);
  EXPECT_FALSE(Checked(p, Size::kDropData));
  EXPECT_FALSE(Enabled(p, Size::kDropData));
  page.EnableAllControls(1);
  EXPECT_FALSE(Enabled(p, Size::kDropData)) << "enabling every control keeps the switch off";
  // Saving has to write the forced 0 over the 1 from the chain; a merely disabled check box would
  // leave the element still asking for the data to be dropped.
  page.SaveToElement(&queue, 0);
  EXPECT_EQ(IntParam(queue, L"PSDropData"), 0);

  // Files on disc may drop it.
  CFilterQueue files;
  Size filePage;
  const HWND f = ShowChain(filePage, files, L"Size PSDropData=1");
  EXPECT_TRUE(Checked(f, Size::kDropData));
  EXPECT_TRUE(Enabled(f, Size::kDropData));
}

TEST_F(SizeBorderPagesTest, InTheFilterDialogTheSizePageCommitsEveryChange) {
  const fs::path photo = MakePhoto(dir_ / "photo.png", "100x50");
  CFilterDialog2 dialog(Owner(), Size::kTemplate);
  const std::wstring name = Wide(photo);
  const wchar_t* names[] = {name.c_str()};
  dialog.AddFiles(names, nullptr, 1);
  // Results are copied into locals and checked after the dialog has closed. A fatal check inside
  // the callback would return from it before the cancel command, and the modal loop would not end.
  bool isSizePage = false;
  int width = 0, radio = -1;
  std::wstring shown;
  // Registered before DoModal, which blocks until the dialog closes; the callback runs inside its
  // loop. The cancel at its end is sent even when the page is not the expected one, so the test
  // can finish and report that.
  null_host::WhenIdle([&] {
    auto* page = dynamic_cast<Size*>(dialog.GetActivePage());
    isSizePage = page != nullptr;
    if (page != nullptr) {
      const HWND p = page->m_hWnd;
      Type(p, Size::kBoxWidth, 640);
      // Read from the dialog's own queue right after typing, with no SaveToElement in between,
      // which is what shows that the page commits on each change.
      width = IntParam(dialog.Queue(), L"PSNoCropWidth");
      ClickRadio(p, Size::kPercentRadio, {Size::kBoxRadio, Size::kCropRadio, Size::kPercentRadio});
      radio = IntParam(dialog.Queue(), L"PSRadio");
      // 40 percent of the 100 x 50 photo is 40 x 20. That result is only possible if the dialog
      // handed its current file to the page as the source image.
      Type(p, Size::kPercent, 40);
      shown = TextOf(p, Size::kResult);
    }
    ::SendMessageW(::GetActiveWindow(), WM_COMMAND, IDCANCEL, 0);
  });
  dialog.DoModal();
  ASSERT_TRUE(isSizePage) << "the Size element opens its page";
  EXPECT_EQ(width, 640);
  EXPECT_EQ(radio, 2);
  EXPECT_EQ(shown, Pair(40, 20)) << "the dialog's photo is the page's image";
}

TEST_F(SizeBorderPagesTest, TheSizeThePageShowsIsTheSizeOfTheWrittenFile) {
  const fs::path photo = MakePhoto(dir_ / "photo.png", "200x100", "plasma:", {"-seed", "3"});
  // No expected sizes are listed, because the page's own answer is compared with the file. For the
  // 200 x 100 photo the first chain gives 160 x 80, the fourth 180 x 90 (height only), and 35
  // percent gives 70 x 35.
  const wchar_t* chains[] = {
      L"PSRadio=0 PSNoCropWidth=160 PSNoCropHeight=120 PSIResizeMode=0",
      L"PSRadio=0 PSNoCropWidth=160 PSNoCropHeight=120 PSIResizeMode=1",
      L"PSRadio=0 PSNoCropWidth=160 PSNoCropHeight=120 PSIResizeMode=2",
      L"PSRadio=0 PSNoCropWidth=160 PSNoCropHeight=90 PSBNoCropWidth=0",
      L"PSRadio=0 PSBNoCropWidth=0 PSBNoCropHeight=0",
      L"PSRadio=1 PSCropWidth=90 PSCropHeight=90 PSICropSizeMode=0 PSICropMode=3",
      L"PSRadio=1 PSCropWidth=120 PSCropHeight=40 PSICropSizeMode=1",
      L"PSRadio=1 PSCropWidth=120 PSCropHeight=40 PSICropSizeMode=2",
      L"PSRadio=2 PSPercent=35",
  };
  for (const wchar_t* chain : chains) {
    SCOPED_TRACE(Narrow(chain));
    // A new folder for each chain, so an output left by an earlier one cannot be measured by
    // mistake.
    const fs::path out = kelvo::test::MakeTempDir("out");
    CFilterQueue queue;
    Chain(queue, std::wstring(L"Size ") + chain, out);
    Size page;
    Show(page, queue);
    page.OnSourceImage(Photo(photo), 0, 0, nullptr);
    // The shown size and the saved parameters are both taken while the page's window exists; the
    // sheet is closed only after them, and the chain then runs on what the queue holds.
    const SIZE shown = page.ShownResult();
    page.SaveToElement(&queue, 0);
    sheet_.reset();
    // Comparing with a vector of a single 1 checks two things: that exactly one file was handled
    // and that its save reported 1.
    ASSERT_EQ(RunChainOverFiles(queue, {Wide(photo)}).saveResults, std::vector<int>{1});
    EXPECT_EQ(Identify(out / "photo.png", "%w %h"), std::to_string(shown.cx) + " " + std::to_string(shown.cy));
  }
}

// ---- The Border page ----

TEST_F(SizeBorderPagesTest, TheRingsStayInsideTheBorderWhileTheUserTypes) {
  // In the default mode the canvas width includes both rings, so inner + outer may not exceed it.
  // Starting from 50, 10 and 20: a canvas of 25 keeps the inner 10 and leaves 15 for the outer; a
  // canvas of 5 cuts the inner to 5 and the outer to 0; an outer of 60 pushes the canvas to 10 +
  // 60 = 70; an inner of 45 pushes it to 45 + 20 = 65.
  const struct {
    const char* name;
    int typed;  // into the spin edit of the band
    const wchar_t* key;
    float canvas, inner, outer;
  } cases[] = {
      {"canvas narrower: the outer band gives way", Border::kCanvas[0], L"CanvasL", 25, 10, 15},
      {"canvas narrower than the inner band", Border::kCanvas[0], L"CanvasL", 5, 5, 0},
      {"outer band wider: the canvas grows", Border::kOuter[0], L"OuterL", 70, 10, 60},
      {"inner band wider: the canvas grows", Border::kInner[0], L"InnerL", 65, 45, 20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CFilterQueue queue;
    Border page;
    const HWND p = ShowChain(page, queue, L"Border PBSymmetric=0 CanvasL=50 InnerL=10 OuterL=20");
    // The number typed is the expected final value of the edited band: the band the user touches
    // keeps what was typed, and the others adapt to it.
    const float typed = std::wstring(c.key) == L"CanvasL" ? c.canvas : std::wstring(c.key) == L"InnerL" ? c.inner : c.outer;
    Type(p, c.typed, static_cast<int>(typed));
    EXPECT_EQ(Value(page, L"CanvasL"), c.canvas);
    EXPECT_EQ(Value(page, L"InnerL"), c.inner);
    EXPECT_EQ(Value(page, L"OuterL"), c.outer);
    // The other sides had nothing to fit.
    EXPECT_EQ(Value(page, L"CanvasT"), 0);
  }
  // Separate bands are never adjusted.
  CFilterQueue queue;
  Border page;
  // In mode 1 the three widths are independent, so a canvas of 5 may stand beside an inner band of
  // 10.
  const HWND p = ShowChain(page, queue, L"Border PBSymmetric=0 PBMode=1 CanvasL=50 InnerL=10 OuterL=20");
  Type(p, Border::kCanvas[0], 5);
  EXPECT_EQ(Value(page, L"InnerL"), 10);
  EXPECT_EQ(Value(page, L"OuterL"), 20);
}

TEST_F(SizeBorderPagesTest, SwitchingTheWayOfDescribingTheBandsKeepsTheBorder) {
  CFilterQueue queue;
  // Mode 0 gives the total width with the rings inside it; mode 1 gives three bands side by side.
  // On the switch the Canvas fields take the inner ring's 10 and the Inner fields take what lies
  // between the rings, 50 - 10 - 20 = 20. The sum 10 + 20 + 20 is still 50, so the border looks
  // the same.
  ASSERT_TRUE(LoadChainText(queue, L"Border PBSymmetric=1 CanvasL=50 InnerL=10 OuterL=20 PBColorCanvas=255 "
                                   L"PBColorInner=65280 PBColorOuter=16711680"));
  Border page;
  const HWND p = Show(page, queue);
  EXPECT_EQ(TextOf(p, Border::kLabels[0]), Text(30213));
  Choose(p, Border::kMode, 1);
  // The chain sets only the left widths; all four sides are checked because a symmetric border
  // spreads them.
  for (const wchar_t* side : {L"L", L"T", L"R", L"B"}) {
    SCOPED_TRACE(Narrow(side));
    EXPECT_EQ(Value(page, (std::wstring(L"Canvas") + side).c_str()), 10);
    EXPECT_EQ(Value(page, (std::wstring(L"Inner") + side).c_str()), 20);
    EXPECT_EQ(Value(page, (std::wstring(L"Outer") + side).c_str()), 20);
  }
  // The colours of the canvas and the inner band change places together with their widths;
  // otherwise the ring next to the picture would be drawn in the canvas colour.
  EXPECT_EQ(page.ColourButton(L"PBColorCanvas")->GetColor(), 65280u);
  EXPECT_EQ(page.ColourButton(L"PBColorInner")->GetColor(), 255u);
  EXPECT_EQ(TextOf(p, Border::kLabels[0]), Text(30216));
  EXPECT_EQ(TextOf(p, Border::kLabels[2]), Text(30218));
  Choose(p, Border::kMode, 0);
  // Going back adds the bands up again, 10 + 20 + 20 = 50. The right side is read this time, so
  // the return trip is covered for a side other than the left.
  EXPECT_EQ(Value(page, L"CanvasR"), 50);
  EXPECT_EQ(Value(page, L"InnerR"), 10);
  EXPECT_EQ(Value(page, L"OuterR"), 20);
  EXPECT_EQ(page.ColourButton(L"PBColorCanvas")->GetColor(), 255u);
  EXPECT_EQ(page.ColourButton(L"PBColorOuter")->GetColor(), 16711680u);
  EXPECT_EQ(TextOf(p, Border::kLabels[1]), Text(30214));
}

TEST_F(SizeBorderPagesTest, SwitchingUnitsConvertsTheWidthsByTheImageSides) {
  // The steps run in order on one page, each converting from the unit before it. For a 2000 x 1000
  // image 100 pixels are 5 percent of the width and 10 percent of the height; the last step has to
  // arrive at the 100 pixels it started from, so an error in any conversion would carry through.
  const struct {
    int units;
    float left, top;
    std::wstring shownLeft;
  } steps[] = {
      {1, 5, 10, L"5.00"},    // left and right by the width, top and bottom by the height
      {2, 10, 10, L"10.00"},  // all by the height
      {3, 5, 5, L"5.00"},     // all by the width
      {0, 100, 100, L"100"},
  };
  CFilterQueue queue;
  Border page;
  const HWND p = ShowChain(page, queue, L"Border PBSymmetric=1 CanvasL=100");
  page.OnSourceImage(Image(2000, 1000), 0, 0, nullptr);
  for (const auto& s : steps) {
    SCOPED_TRACE(s.units);
    Choose(p, Border::kUnits, s.units);
    EXPECT_FLOAT_EQ(Value(page, L"CanvasL"), s.left);
    EXPECT_FLOAT_EQ(Value(page, L"CanvasT"), s.top);
    // The format follows the unit as well: two decimals for percentages, whole numbers for pixels.
    EXPECT_EQ(ShownText(p, Border::kCanvas[0]), s.shownLeft);
    if (s.units == 1) {
      EXPECT_FALSE(Checked(p, Border::kSymmetric)) << "the sides differ in percent of each side";
    }
  }
  // Without an image the numbers stay; only the form changes.
  CFilterQueue unseen;
  Border other;
  const HWND o = ShowChain(other, unseen, L"Border CanvasL=100");
  // With no image there is no side to convert by, so 100 pixels become 100 percent, and only the
  // two decimals show that the unit has changed.
  Choose(o, Border::kUnits, 3);
  EXPECT_EQ(Value(other, L"CanvasL"), 100);
  EXPECT_EQ(ShownText(o, Border::kCanvas[0]), L"100.00");
}

TEST_F(SizeBorderPagesTest, SymmetricSidesTakeTheLeftWidth) {
  CFilterQueue queue;
  Border page;
  // Only the top has a width, so aligning to the left side's 0 has to overwrite the 7. Had the
  // left taken the top's value instead, the next check would fail.
  const HWND p = ShowChain(page, queue, L"Border PBSymmetric=0 CanvasT=7");
  EXPECT_TRUE(Enabled(p, Border::kCanvas[1]));
  ClickCheck(p, Border::kSymmetric);
  EXPECT_EQ(Value(page, L"CanvasT"), 0) << "the click aligns the sides";
  Type(p, Border::kCanvas[0], 30);
  for (int side = 1; side < 4; ++side) {
    // The index binds before the plus, so a single letter of "LTRB" is appended. That order of the
    // sides is also the order of the control arrays: index 0 is left, 1 top, 2 right, 3 bottom.
    EXPECT_EQ(page.Spin((std::wstring(L"Canvas") + L"LTRB"[side]).c_str())->GetValue(), 30);
    EXPECT_FALSE(Enabled(p, Border::kCanvas[side]));
    EXPECT_FALSE(Enabled(p, Border::kOuter[side]));
  }
  EXPECT_TRUE(Enabled(p, Border::kOuter[0]));
}

TEST_F(SizeBorderPagesTest, ClearingABandEmptiesItAndResetsItsColour) {
  // Clearing the canvas empties the rings too, since they lie inside it. Clearing a ring leaves
  // the canvas at 50 and the other ring alone. The canvas colour goes back to white, a ring's to
  // black, and all three start from another colour so that the reset is visible.
  const struct {
    int button;
    float canvas, inner, outer;
    const wchar_t* colourKey;
    COLORREF colour;
  } cases[] = {
      {Border::kClearCanvas, 0, 0, 0, L"PBColorCanvas", RGB(255, 255, 255)},
      {Border::kClearInner, 50, 0, 20, L"PBColorInner", RGB(0, 0, 0)},
      {Border::kClearOuter, 50, 10, 0, L"PBColorOuter", RGB(0, 0, 0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    CFilterQueue queue;
    ASSERT_TRUE(LoadChainText(queue, L"Border PBSymmetric=1 CanvasL=50 InnerL=10 OuterL=20 PBColorCanvas=255 "
                                     L"PBColorInner=255 PBColorOuter=255"));
    Border page;
    const HWND p = Show(page, queue);
    // A push button has no state to set first, so the notification alone is the click.
    Notify(p, c.button, BN_CLICKED);
    // The left side is the one that is edited and the bottom one follows it, so both the clearing
    // and the symmetric copy are checked.
    for (const wchar_t* side : {L"L", L"B"}) {
      EXPECT_EQ(Value(page, (std::wstring(L"Canvas") + side).c_str()), c.canvas);
      EXPECT_EQ(Value(page, (std::wstring(L"Inner") + side).c_str()), c.inner);
      EXPECT_EQ(Value(page, (std::wstring(L"Outer") + side).c_str()), c.outer);
    }
    EXPECT_EQ(page.ColourButton(c.colourKey)->GetColor(), c.colour);
  }
}

TEST_F(SizeBorderPagesTest, APickedColourGoesToTheButtonThatPicks) {
  CFilterQueue queue;
  Border page;
  const HWND p = ShowChain(page, queue, L"Border PBColorCanvas=1 PBColorInner=2 PBColorOuter=3");
  ::SendMessageW(p, CFilterPage2::kPickedColourMessage, RGB(9, 9, 9), 0);
  // Without a button in picking state the colour is dropped, and no button serves as a default.
  EXPECT_EQ(page.ColourButton(L"PBColorCanvas")->GetColor(), 1u) << "no button picks";
  ::SendMessageW(p, WM_KLU_PICKSTARTED, Border::kCanvasColour, 0);
  ::SendMessageW(p, WM_KLU_PICKSTARTED, Border::kOuterColour, 0);
  // The second start message arrives with no end for the first; the latest button simply takes
  // over.
  EXPECT_EQ(page.PickingId(), Border::kOuterColour);
  ::SendMessageW(p, CFilterPage2::kPickedColourMessage, RGB(12, 34, 56), 0);
  EXPECT_EQ(page.ColourButton(L"PBColorOuter")->GetColor(), RGB(12, 34, 56));
  // The canvas button was the first to start picking, so its unchanged colour shows that the pick
  // went to one button only.
  EXPECT_EQ(page.ColourButton(L"PBColorCanvas")->GetColor(), 1u);
  ::SendMessageW(p, WM_KLU_PICKENDED, Border::kOuterColour, 0);
  ::SendMessageW(p, CFilterPage2::kPickedColourMessage, RGB(1, 2, 3), 0);
  EXPECT_EQ(page.ColourButton(L"PBColorOuter")->GetColor(), RGB(12, 34, 56)) << "picking has ended";
}

TEST_F(SizeBorderPagesTest, TheBordersSetOnThePageAreTheBordersOfTheWrittenFile) {
  const fs::path photo = MakePhoto(dir_ / "photo.png", "200x100", "xc:rgb(0,0,255)");
  // All rows ask for the same pixel widths, so the written file has to be the same whichever unit
  // carries them. On the 200 x 100 photo the left 20 is 10 percent of the width but 20 percent of
  // the height.
  const struct {
    const char* name;
    int units;  // switched to on the page after typing the pixel widths
    int left, top, right, bottom;
  } cases[] = {
      {"pixels", 0, 20, 10, 6, 4},
      {"percent of each side", 1, 20, 10, 6, 4},
      {"percent of the height", 2, 20, 10, 6, 4},
      {"percent of the width", 3, 20, 10, 6, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path out = kelvo::test::MakeTempDir("out");
    CFilterQueue queue;
    // Red canvas, green ring by the picture, white ring at the edge.
    Chain(queue, L"Border PBSymmetric=0 PBColorCanvas=255 PBColorInner=65280 PBColorOuter=16777215", out);
    Border page;
    const HWND p = Show(page, queue);
    page.OnSourceImage(Photo(photo), 0, 0, nullptr);
    const int widths[4] = {c.left, c.top, c.right, c.bottom};
    for (int side = 0; side < 4; ++side) {
      // The canvas is typed before the rings. They take 2 + 1 = 3 pixels, less than the narrowest
      // side of 4, so the page has no reason to adjust any width on the way.
      Type(p, Border::kCanvas[side], widths[side]);
      Type(p, Border::kInner[side], 2);
      Type(p, Border::kOuter[side], 1);
    }
    // Switched only after typing, so the page converts the pixel widths by the photo's sides;
    // choosing the unit first would make the typed numbers percentages.
    Choose(p, Border::kUnits, c.units);
    page.SaveToElement(&queue, 0);
    sheet_.reset();
    ASSERT_EQ(RunChainOverFiles(queue, {Wide(photo)}).saveResults, std::vector<int>{1});
    const fs::path file = out / "photo.png";
    // The border is added around the picture: 200 + 20 + 6 = 226 wide and 100 + 10 + 4 = 114 high.
    EXPECT_EQ(Identify(file, "%w %h"), std::to_string(200 + c.left + c.right) + " " + std::to_string(100 + c.top + c.bottom));
    const auto pixel = [&](int x, int y) {
      return Identify(file, "%[pixel:p{" + std::to_string(x) + "," + std::to_string(y) + "}]");
    };
    // The row through the middle of the picture, 50 + 10 = 60, stays clear of the top and bottom
    // bands, so along it only the left border is crossed.
    const int middle = 100 / 2 + c.top;
    EXPECT_EQ(pixel(0, middle), "srgb(255,255,255)") << "the outer ring at the edge";
    EXPECT_EQ(pixel(c.left / 2, middle), "srgb(255,0,0)") << "the canvas between the rings";
    // The inner ring is 2 wide, so it covers columns 18 and 19; column 20 is the first of the
    // picture.
    EXPECT_EQ(pixel(c.left - 1, middle), "srgb(0,255,0)") << "the inner ring by the picture";
    EXPECT_EQ(pixel(c.left, middle), "srgb(0,0,255)") << "the picture";
  }
}

// ---- The Size2 page ----

namespace {

using Size2 = CSize2FilterPage;

}  // namespace

TEST_F(SizeBorderPagesTest, SwitchingTheSizeUnitConvertsByTheImageSides) {
  // For the 4000 x 3000 image a width of 2000 is 50 percent, and a height of 1200 is 40 percent.
  const struct {
    const wchar_t* chain;
    int percentWidth, percentHeight;
  } cases[] = {
      {L"Size2 KeepProportions=0 Width=2000 Height=1500", 50, 50},
      {L"Size2 KeepProportions=0 Width=2000 Height=1200", 50, 40},
      // Kept proportions take the smaller percentage for both sides.
      {L"Size2 KeepProportions=1 Width=2000 Height=1200", 40, 40},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Narrow(c.chain));
    CFilterQueue queue;
    Size2 page;
    const HWND p = ShowChain(page, queue, c.chain);
    page.OnSourceImage(Image(4000, 3000), 0, 0, nullptr);
    Choose(p, Size2::kSizeUnit, 1);
    EXPECT_EQ(page.Int(L"Width"), c.percentWidth);
    EXPECT_EQ(page.Int(L"Height"), c.percentHeight);
    EXPECT_EQ(ShownText(p, Size2::kWidth), std::to_wstring(c.percentWidth));
    Choose(p, Size2::kSizeUnit, 0);
    // One percent is 40 pixels of width and 30 of height. With proportions kept, 2000 x 1200
    // becomes 40 percent on both sides and returns as 1600 x 1200, so that round trip yields the
    // fitted size and not the typed one.
    EXPECT_EQ(page.Int(L"Width"), c.percentWidth * 40);
    EXPECT_EQ(page.Int(L"Height"), c.percentHeight * 30);
  }
}

TEST_F(SizeBorderPagesTest, PrintSizeResolutionAndPixelsMoveTogether) {
  CFilterQueue queue;
  Size2 page;
  // 300 per inch, print sizes in inches.
  const HWND p = ShowChain(page, queue, L"Size2 KeepProportions=0 Width=3000 Height=1500 Resolution=300 ResUnit=0");
  Choose(p, Size2::kPrintUnit, 1);
  // Loading again works the print sizes out from the element in the unit just chosen: 3000 / 300 =
  // 10 inches and 1500 / 300 = 5.
  page.LoadFromElement(&queue, 0, 0, 0);
  EXPECT_FLOAT_EQ(page.PrintWidth(), 10);
  EXPECT_FLOAT_EQ(page.PrintHeight(), 5);
  // In centimetres.
  Choose(p, Size2::kPrintUnit, 0);
  EXPECT_FLOAT_EQ(page.PrintWidth(), 25.4f);
  EXPECT_NEAR(page.PrintHeight(), 12.7f, 1e-4);
  // A print width of 5.08 cm at 300 per inch is 600 pixels.
  Type(p, Size2::kPrintWidth, L"5.08");
  // 5.08 / 2.54 = 2 inches, times 300 gives 600.
  EXPECT_EQ(page.Int(L"Width"), 600);
  EXPECT_EQ(page.Int(L"Height"), 1500) << "proportions are not kept";
  // A resolution of 150 halves the pixels of the print sizes.
  Type(p, Size2::kResolution, 150);
  // The print size is held and the pixels follow: 2 inches at 150 are 300 pixels, and the
  // untouched height of 5 inches gives 750.
  EXPECT_EQ(page.Int(L"Width"), 300);
  EXPECT_EQ(page.Int(L"Height"), 750);
}

TEST_F(SizeBorderPagesTest, WithoutResamplingThePrintSizeChangesOnlyTheResolution) {
  CFilterQueue queue;
  Size2 page;
  // The stored 640 x 480 differs from the image on purpose, so the result label shows which of the
  // two the page goes by.
  const HWND p = ShowChain(page, queue, L"Size2 Resample=0 Width=640 Height=480 Resolution=100");
  page.OnSourceImage(Image(1000, 500), 0, 0, nullptr);
  EXPECT_EQ(TextOf(p, Size2::kResult), Pair(1000, 500)) << "the pixels stay the image's";
  for (const int id : {Size2::kWidth, Size2::kHeight, Size2::kKeepProportions, Size2::kSizeUnit, Size2::kQuality,
                       Size2::kSharpen, Size2::kLumaSharpen, Size2::kDropData})
    EXPECT_FALSE(Enabled(p, id)) << id;
  EXPECT_TRUE(Enabled(p, Size2::kResolution));
  Choose(p, Size2::kPrintUnit, 1);
  // 1000 pixels over 5 inches.
  Type(p, Size2::kPrintWidth, 5);
  // With the pixels fixed, only the resolution can give way: 1000 / 5 = 200 per inch, which makes
  // the print height 500 / 200 = 2.5 inches.
  EXPECT_FLOAT_EQ(page.Float(L"Resolution"), 200);
  EXPECT_FLOAT_EQ(page.PrintHeight(), 2.5f);
  // The element's own pixel size is left as it was, so it is still there if resampling is switched
  // on later.
  EXPECT_EQ(page.Int(L"Width"), 640);
  EXPECT_EQ(page.Int(L"Height"), 480);
  EXPECT_EQ(TextOf(p, Size2::kResult), Pair(1000, 500));

  // Resampling images handed over in memory: everything but their data can change.
  CFilterQueue memory;
  Size2 inMemory;
  inMemory.inMemoryImages = 1;
  const HWND m = ShowChain(inMemory, memory, L"Size2 Resample=1 DropData=0");
  EXPECT_TRUE(Enabled(m, Size2::kWidth));
  EXPECT_TRUE(Enabled(m, Size2::kQuality));
  EXPECT_FALSE(Enabled(m, Size2::kDropData));
}

TEST_F(SizeBorderPagesTest, SwitchingTheResolutionUnitConvertsTheResolution) {
  CFilterQueue queue;
  Size2 page;
  const HWND p = ShowChain(page, queue, L"Size2 Resolution=300 ResUnit=0");
  Choose(p, Size2::kResolutionUnit, 1);
  // 300 / 2.54 = 118.1102, shown with three decimals. Converting back starts from the shown text,
  // 118.110 x 2.54 = 299.9994, hence the tolerance in the next check.
  EXPECT_EQ(ShownText(p, Size2::kResolution), L"118.110");
  Choose(p, Size2::kResolutionUnit, 0);
  // The shown 118.110 times 2.54.
  EXPECT_NEAR(page.Float(L"Resolution"), 300, 1e-2);
  // A stored resolution of 0 is the default of its unit.
  for (const auto& [chain, resolution] : {std::pair{L"Size2 Resolution=0 ResUnit=0", 72.0f},
                                          std::pair{L"Size2 Resolution=0 ResUnit=1", 28.346457f}}) {
    CFilterQueue stored;
    Size2 other;
    ShowChain(other, stored, chain);
    // Both defaults are the same density: 72 per inch divided by 2.54 is 28.346457 per centimetre.
    EXPECT_NEAR(other.Float(L"Resolution"), resolution, 1e-3) << Narrow(chain);
  }
}

TEST_F(SizeBorderPagesTest, ThePrintAndResolutionUnitsLastFromOneUseOfThePageToTheNext) {
  {
    CFilterQueue queue;
    Size2 page;
    const HWND p = ShowChain(page, queue, L"Size2 ResUnit=1");
    Choose(p, Size2::kPrintUnit, 1);
    // Closed inside the block, while the page object still exists, so the first use is over before
    // the next page is made.
    sheet_.reset();
  }
  Size2 next;
  // The second page is neither shown nor loaded, so the remembered units have to be in place after
  // construction. The print unit was chosen by the user, while the resolution unit only came in
  // with the chain; both are kept.
  EXPECT_EQ(next.PrintUnit(), 1);
  EXPECT_EQ(next.Int(L"ResUnit"), 1);
}

TEST_F(SizeBorderPagesTest, OneElementsDialogOverAPhotoTakesItsSizeAndResolution) {
  const fs::path photo = MakePhoto(dir_ / "photo.png", "120x80", "gradient:navy-orange", {"-units", "PixelsPerInch",
                                                                                          "-density", "150"});
  CFilterDialog2 dialog(Owner(), Size2::kTemplate);
  const std::wstring name = Wide(photo);
  const wchar_t* names[] = {name.c_str()};
  dialog.AddFiles(names, nullptr, 1);
  bool isPage = false, follows = false;
  int width = 0, height = 0, storedWidth = 0, storedHeight = 0, printedWidth = 0, printedHeight = 0;
  int defaultWidth = 0, defaultHeight = 0;
  float resolution = 0, defaultResolution = 0;
  std::wstring shown;
  null_host::WhenIdle([&] {
    auto* page = dynamic_cast<Size2*>(dialog.GetActivePage());
    isPage = page != nullptr;
    if (page != nullptr) {
      follows = page->Follows() != FALSE;
      // Read before anything is typed, so these are the values the page took from the photo on
      // opening.
      width = page->Int(L"Width"), height = page->Int(L"Height");
      resolution = page->Float(L"Resolution");
      // Kept proportions follow a typed width.
      Type(page->m_hWnd, Size2::kWidth, 60);
      // The width of 60 is half of the photo's 120, so the height in the queue has to be 40
      // without being typed.
      storedWidth = IntParam(dialog.Queue(), L"Width");
      storedHeight = IntParam(dialog.Queue(), L"Height");
      shown = TextOf(page->m_hWnd, Size2::kResult);
      // An inch of print at the photo's 150 per inch, the height in proportion.
      Choose(page->m_hWnd, Size2::kPrintUnit, 1);
      Type(page->m_hWnd, Size2::kPrintWidth, 1);
      // One inch at 150 per inch is 150 pixels, and the height follows in proportion: 150 x 80 /
      // 120 = 100.
      printedWidth = IntParam(dialog.Queue(), L"Width");
      printedHeight = IntParam(dialog.Queue(), L"Height");
      // The element's defaults fitted to the photo go into the element at once.
      dialog.Queue().SetIntParam(0, L"Width", 9), dialog.Queue().SetIntParam(0, L"Height", 9);
      // Unlike the other loads in these tests this one passes 1 as the third argument, which asks
      // for the defaults. The two 9s written before it make it visible that the queue itself was
      // updated, not just the controls.
      page->LoadFromElement(&dialog.Queue(), 0, 1, 0);
      defaultWidth = IntParam(dialog.Queue(), L"Width");
      defaultHeight = IntParam(dialog.Queue(), L"Height");
      defaultResolution = page->Float(L"Resolution");
    }
    ::SendMessageW(::GetActiveWindow(), WM_COMMAND, IDCANCEL, 0);
  });
  dialog.DoModal();
  ASSERT_TRUE(isPage) << "the Size2 element opens its page";
  EXPECT_TRUE(follows);
  EXPECT_EQ(width, 120);
  EXPECT_EQ(height, 80);
  // 150 per inch is 5905.5 pixels per metre, and rounding that to a whole number shifts the value
  // by about 0.013 per inch, well inside the tolerance.
  EXPECT_NEAR(resolution, 150, 0.05) << "PNG stores whole pixels per metre";
  EXPECT_EQ(storedWidth, 60);
  EXPECT_EQ(storedHeight, 40);
  EXPECT_EQ(shown, Pair(60, 40));
  EXPECT_EQ(printedWidth, 150);
  EXPECT_EQ(printedHeight, 100);
  EXPECT_EQ(defaultWidth, 120);
  EXPECT_EQ(defaultHeight, 80);
  EXPECT_NEAR(defaultResolution, 150, 0.05);
}

TEST_F(SizeBorderPagesTest, TheSizeAndResolutionSetOnTheSize2PageAreTheWrittenFiles) {
  const fs::path photo = MakePhoto(dir_ / "photo.png", "200x100", "plasma:", {"-seed", "4"});
  // PNG keeps the resolution per centimetre.
  const struct {
    const wchar_t* chain;
    // What the file should report, converted where the chain gives it per inch: 96 / 2.54 is about
    // 37.8. The last row is already per centimetre.
    double perCentimetre;
  } cases[] = {
      {L"KeepProportions=1 Width=150 Height=150 Resolution=300", 300 / 2.54},
      {L"KeepProportions=0 Width=150 Height=150 Resolution=96", 96 / 2.54},
      {L"ScrUnit=1 Width=30 Height=30 Resolution=200", 200 / 2.54},
      {L"Resample=0 Width=30 Height=30 Resolution=120", 120 / 2.54},
      {L"KeepProportions=1 Width=80 Height=80 ResUnit=1 Resolution=50", 50},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Narrow(c.chain));
    const fs::path out = kelvo::test::MakeTempDir("out");
    CFilterQueue queue;
    Chain(queue, std::wstring(L"Size2 ") + c.chain, out);
    Size2 page;
    const HWND p = Show(page, queue);
    page.OnSourceImage(Photo(photo), 0, 0, nullptr);
    Notify(p, Size2::kQuality, CBN_SELCHANGE);
    const std::wstring shown = TextOf(p, Size2::kResult);
    // The size rule's answer for the element's choice.
    int w = page.Int(L"Width"), h = page.Int(L"Height");
    // The percent unit is tested first and wins over the proportions switch, which matters for the
    // row that sets only ScrUnit.
    const int code = page.Int(L"ScrUnit") == 1 ? 7 : page.Int(L"KeepProportions") != 0 ? 1 : 4;
    if (page.Int(L"Resample") == 0) {
      // Without resampling the stored 30 x 30 is ignored and the photo keeps its own size; only
      // the resolution is written.
      w = 200, h = 100;
    } else {
      ASSERT_EQ(ComputeTargetSize(200, 100, &w, &h, code), 1);
    }
    EXPECT_EQ(shown, Pair(w, h));
    page.SaveToElement(&queue, 0);
    sheet_.reset();
    ASSERT_EQ(RunChainOverFiles(queue, {Wide(photo)}).saveResults, std::vector<int>{1});
    int fileWidth = 0, fileHeight = 0;
    double resolution = 0;
    // Requiring three conversions makes an unreadable answer fail here, before the zeros the
    // variables start with could be compared.
    ASSERT_EQ(std::sscanf(Identify(out / "photo.png", "%w %h %x").c_str(), "%d %d %lf", &fileWidth, &fileHeight,
                          &resolution), 3);
    EXPECT_EQ(fileWidth, w);
    EXPECT_EQ(fileHeight, h);
    // Whole pixels per metre are steps of 0.01 per centimetre, so rounding accounts for at most
    // 0.005.
    EXPECT_NEAR(resolution, c.perCentimetre, 0.01);
  }
}
