// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's filter commands on the headless host, over a plasma picture ImageMagick wrote:
// the quick actions, the stored presets and the modal filter dialog apply the filter engine's
// own result as one undo step (Negative also equals ImageMagick's -negate of the file), Cancel
// leaves the document as it was, and the live dialog shows its result in the document while it
// is open and ends as one undo step or none.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "kba/kim_image_ref.h"
#include "kba/kim_loading.h"
#include "kba/media_context.h"
#include "kba/registry.h"
#include "klu/editor/editor_command_ids.h"
#include "klu/editor/editor_filter_dialogs.h"
#include "klu/editor/tests/editor_view_fixture.h"
#include "klu/editor/tests/filter_dialog_steps.h"
#include "klu/editor/tests/plugin_command_steps.h"
#include "klu/filters/filter_dialog.h"
#include "klu/filters/filter_page.h"
#include "klu/filters/filter_queue.h"
#include "klu/filters/filter_registry.h"
#include "klu/filters/tests/element_runner.h"
#include "klu/shell/presets/preset_list.h"
#include "platform/ui/tests/dialog_items.h"
#include "tests/support/picture_files.h"

namespace {

using editor_view_test::EditorViewFixture;
using plugin_command_test::PagePixels;
using filter_dialog_steps::PressInFilterDialog;
using filter_dialog_steps::WhenModalFilterDialog;
namespace fs = std::filesystem;
namespace null_host = kp::ui::null_host;

// Sends filter commands to the editor view and compares the document's raw pixel bytes with a
// result computed beside it. OpenPicture keeps the opened picture twice, as the image page_ and as
// the bytes before_; EngineResult runs a filter straight on page_ to give the expected bytes. The
// tests then send a command, compare PagePixels (the page itself) or BlendedPixels (page and
// layers) with either one, and count the undo steps. UseModalDialogs makes a new view, so it comes
// before OpenPicture. Answers to a modal dialog are registered before the command that opens it,
// while a live dialog is followed by pumping messages with PumpUntil.
constexpr UINT kToolCropCommand = 10449, kZoomInCommand = 10352;
// The id the blur filter's dialog page reports; PickingPage takes it over and the switch test
// expects it from the reopened dialog.
constexpr int kBlurPage = 3108;

// The filter engine's result of the filter (by its UID, default settings) on the picture.
std::vector<BYTE> EngineResult(const wchar_t* uid, HIMAGE picture) {
  // An element that cannot be made, or a run without a result, gives an empty vector, which never
  // equals the bytes of an opened picture.
  std::unique_ptr<CFilterBaseClass> element(CreateFilterElement(nullptr, uid));
  if (!element) return {};
  const KimImageRef result(RunElement(*element, picture));
  return result ? imageops_test::PixelBytes(result.Get()) : std::vector<BYTE>{};
}

// The document's layers blended, as the view shows them.
std::vector<BYTE> BlendedPixels(CKluImageDocument& document) {
  // A failure at any step returns no bytes. That compares unequal to a real picture, so a
  // PumpUntil condition built on this function just goes on waiting.
  SIZE size{};
  if (FAILED(document.GetSize(size))) return {};
  const KimImageRef composite(KIMCreateImage(size.cx, size.cy, 24));
  STIEImageDataBufferEx buffer;
  if (!composite || !document.MakeBufferDescriptor(composite.Get(), buffer)) return {};
  // The descriptor stands for the composite's own pixels, so the blend lands in that image and the
  // bytes are read from there afterwards.
  if (FAILED(document.CopyBlendedTo(&buffer, 1))) return {};
  return imageops_test::PixelBytes(composite.Get());
}

// Pumps the messages until the state holds, for at most a minute.
bool PumpUntil(const std::function<bool()>& state) {
  // The state is tested before the deadline in each round, so a state that already holds returns
  // true without pumping, and one reached during the last pause still counts. The steady clock
  // keeps the limit independent of changes to the system time.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (!state()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    null_host::PumpMessages();
    // The pause keeps the wait from taking a whole processor.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// Switches the live dialog's Preview check box as the user does.
void SetLivePreview(CFilterDialog2* dialog, bool on) {
  // CheckDlgButton changes the box but notifies nobody, so the click notification follows by hand,
  // after the new state is set. It is sent and not posted: the dialog has handled it when this
  // function returns, and callers can check the switched-off preview at once.
  CheckDlgButton(dialog->m_hWnd, CFilterDialog2::kPreviewId, on ? BST_CHECKED : BST_UNCHECKED);
  SendMessageW(dialog->m_hWnd, WM_COMMAND, MAKEWPARAM(CFilterDialog2::kPreviewId, BN_CLICKED), 0);
}

// A page that records the colours and points handed to it, in order of arrival. It carries the
// blur page's id but is built from another template.
class PickingPage : public CFilterPage2 {
 public:
  static constexpr UINT kEmptyTemplate = 3102;
  PickingPage() : CFilterPage2(kBlurPage) { Construct(kEmptyTemplate); }
  void OnPickedColor(COLORREF colour) override { colours.push_back(colour); }
  void OnPreviewPoint(int x, int y) override { points.push_back(POINT{x, y}); }
  // The id asked for is ignored: while this is the page maker, a PickingPage is made for whatever
  // page the dialog wants. The latest one is left in made, which does not own it, so a test reads
  // it before closing the dialog.
  static CFilterPage2* Make(UINT) { return made = new PickingPage; }

  static inline PickingPage* made = nullptr;
  std::vector<COLORREF> colours;
  std::vector<POINT> points;
};

// Keeps what the tests compare against. page_ and before_ are the same picture as image and as
// bytes, taken before a filter command runs.
class EditorFilterTest : public EditorViewFixture {
 protected:
  // The filter engine reads its pictures through the media layer.
  void SetUp() override {
    EditorViewFixture::SetUp();
    KdaInit();
  }
  void TearDown() override {
    // The view and the page image go while the media layer is still up, the reverse of the order
    // in which they came.
    view_.reset();
    // The page maker is static, so one left set would put a PickingPage into the dialogs of later
    // tests.
    CFilterDialog2::SetPageMaker(nullptr);
    page_.Reset();
    KdaDone();
    EditorViewFixture::TearDown();
  }
  // The view made again with filter dialogs opening modal or live.
  void UseModalDialogs(bool modal) {
    // The old view has to go before the value is written, because a view stores its own choice
    // there as it goes and would overwrite the new one. MakeView then starts with the value just
    // saved.
    view_.reset();
    KbaSaveRegBOOLW(L"Preferences", L"EditorModalFilterDlg11", modal ? 1 : 0, 0);
    MakeView();
  }
  // The picture opened, with the page image the filters get.
  void OpenPicture() {
    source_ = OpenPlasma(7, "48x32");
    HIMAGE page = 0;
    // A failed ASSERT here leaves only this helper; the calling test goes on.
    ASSERT_EQ(view_->Document().CopyOutBackground(&page), S_OK);
    page_.Reset(page);
    before_ = imageops_test::PixelBytes(page);
    // Tool id 0 means that no tool is current; a tool already chosen is kept.
    if (view_->GetCurrentToolId() == 0) view_->SelectTool(kToolPan, kSelectNormal);
  }
  // Calls the view directly and returns once the handler is done. With modal dialogs that is after
  // the dialog has closed.
  void Command(UINT id) { view_->OnCmdMsg(id, 0, nullptr, nullptr); }
  // The chain of the one filter stored under the key, as the filter dialog stores chains.
  static void StoreChain(const wchar_t* key, const wchar_t* uid) {
    CFilterQueue queue;
    queue.SetSingleElement(uid);
    // Stops a UID the queue did not accept from being stored as an empty chain.
    ASSERT_EQ(queue.GetCount(), 1);
    queue.SaveChain(key);
  }

  // Path of the picture file, for handing the same picture to ImageMagick.
  std::string source_;
  KimImageRef page_;
  std::vector<BYTE> before_;
};

TEST_F(EditorFilterTest, QuickActionsAndPresetsApplyTheEnginesResultAsOneStep) {
  StoreChain(L"Dialogs\\Filter2\\LastUsed", L"Negative");
  StoreChain(L"Dialogs\\Filter2\\Preset4", L"Negative");
  // Entry 0 ties the shown title to the key that holds the chain. The number in the key need not
  // match the entry: the first preset command finds entry 0 and from it the chain under Preset4.
  SavePresetEntry(L"Dialogs\\Filter2", 0, {L"Darkroom", L"Preset4"});
  // With a count of 1, the second preset command has no entry, which the last case relies on.
  SavePresetCount(L"Dialogs\\Filter2", 1);
  OpenPicture();
  const std::vector<BYTE> negative = EngineResult(L"Negative", page_.Get());
  const std::vector<BYTE> quickFix = EngineResult(L"QuickFix", page_.Get());
  ASSERT_FALSE(negative.empty());
  // If the filter left the picture alone, a command that did nothing would pass the checks below.
  ASSERT_NE(negative, before_);
  const struct {
    const char* what;
    UINT command;
    // Refers to the vectors above, which outlive the table.
    const std::vector<BYTE>& expected;
    std::wstring title;
  } cases[] = {
      {"negative", IDM_GLOBAL_NEGATIVE, negative, L""},
      {"quick fix", IDM_GLOBAL_QUICKFIX, quickFix, L""},
      {"last used settings", kFilterLastUsedCommand, negative, L"Last used settings"},
      {"the first stored preset", kFirstFilterPresetCommand, negative, L"Darkroom"},
      {"a preset number nothing is stored under runs the last used", kFirstFilterPresetCommand + 1, negative,
       L"Last used settings"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const int steps = Steps();
    Command(c.command);
    EXPECT_EQ(PagePixels(view_->Document()), c.expected);
    EXPECT_EQ(Steps(), steps + 1) << "one undo step";
    // An empty title marks a case whose step name is not checked.
    if (!c.title.empty()) {
      EXPECT_EQ(NewestStep(), c.title);
    }
    // Also sets up the next round, which expects a filter applied to the untouched picture and not
    // on top of the last result.
    view_->OnCmdMsg(IDM_EDITOR_UNDO, 0, nullptr, nullptr);
    EXPECT_EQ(PagePixels(view_->Document()), before_) << "undo brings the picture back";
  }
}

TEST_F(EditorFilterTest, NegativeEqualsImageMagicksNegateOfTheFile) {
  OpenPicture();
  Command(IDM_GLOBAL_NEGATIVE);
  const fs::path negated = folder_ / "negated.png";
  ASSERT_EQ(kelvo::test::RunProgram("/usr/bin/convert", {source_, "-negate", negated.string()}).exit_code, 0);
  // Reading the file back through the program's own loader puts both sides into the form
  // PixelBytes gives, so they can be compared byte for byte.
  const KimImageRef expected(KIMLoadImageW(nullptr, kp::Utf8ToWide(negated.string()).c_str(), nullptr, 0, 0));
  ASSERT_TRUE(expected);
  EXPECT_EQ(PagePixels(view_->Document()), imageops_test::PixelBytes(expected.Get()));
}

TEST_F(EditorFilterTest, TheModalDialogChangesTheDocumentOnlyOnOk) {
  UseModalDialogs(true);
  OpenPicture();
  const std::vector<BYTE> blurred = EngineResult(L"Blur", page_.Get());
  ASSERT_NE(blurred, before_);
  // Cancel comes first: after Apply the document would be modified and blurred, and neither the
  // unmodified check nor before_ would fit.
  for (const int button : {IDCANCEL, CFilterDialog2::kApplyId}) {
    SCOPED_TRACE(button);
    const int steps = Steps();
    // Has to be arranged first, since the command does not return while the modal dialog waits for
    // a button.
    PressInFilterDialog(button);
    Command(IDM_GLOBAL_BLUR);
    const bool ok = button != IDCANCEL;
    EXPECT_EQ(PagePixels(view_->Document()), ok ? blurred : before_);
    EXPECT_EQ(Steps(), steps + (ok ? 1 : 0));
    EXPECT_EQ(view_->Document().IsModified(), ok);
  }
}

TEST_F(EditorFilterTest, TheChainCommandAppliesTheLastUsedChainOfTheModalChainDialog) {
  StoreChain(L"Dialogs\\Filter2\\LastUsed", L"Negative");
  UseModalDialogs(true);
  OpenPicture();
  // No page has the id -1 here, so the 0 expected below proves that the callback ran.
  int page = -1;
  WhenModalFilterDialog([&](CFilterDialog2& dialog) {
    page = dialog.GetPageId();
    Press(dialog.m_hWnd, CFilterDialog2::kApplyId);
  });
  Command(IDM_GLOBAL_MULTIFILTER);
  EXPECT_EQ(page, 0) << "the dialog's own chain page";
  EXPECT_EQ(PagePixels(view_->Document()), EngineResult(L"Negative", page_.Get()));
  EXPECT_EQ(Steps(), 1);
}

TEST_F(EditorFilterTest, TheLiveDialogShowsItsResultInTheDocumentAndEndsAsOneStepOrNone) {
  UseModalDialogs(false);
  OpenPicture();
  const std::vector<BYTE> blurred = EngineResult(L"Blur", page_.Get());
  for (const int button : {IDCANCEL, CFilterDialog2::kApplyId}) {
    SCOPED_TRACE(button);
    const int steps = Steps();
    Command(IDM_GLOBAL_BLUR);
    ASSERT_TRUE(view_->IsFilterDialogOpen());
    // The result arrives through messages some time after the dialog opens, so it is waited for
    // and not checked at once.
    EXPECT_TRUE(PumpUntil([&] { return BlendedPixels(view_->Document()) == blurred; }))
        << "the dialog's result shows in the document";
    EXPECT_EQ(PagePixels(view_->Document()), before_) << "as a layer over the picture, which stays";
    SetLivePreview(view_->LiveFilterDialog(), false);
    EXPECT_EQ(BlendedPixels(view_->Document()), before_) << "without the preview the picture shows";
    SetLivePreview(view_->LiveFilterDialog(), true);
    EXPECT_TRUE(PumpUntil([&] { return BlendedPixels(view_->Document()) == blurred; }));
    EXPECT_EQ(view_->QueryCommandState(kToolCropCommand), 0) << "the crop tool waits for the dialog";
    EXPECT_EQ(view_->QueryCommandState(kZoomInCommand), 1) << "zooming goes on";
    EXPECT_EQ(view_->QueryCommandState(IDM_GLOBAL_BLUR), 0) << "one filter dialog at a time";
    EXPECT_TRUE(view_->NeedsCloseQuestion());
    EXPECT_FALSE(view_->CanCloseDocument()) << "the document stays while the dialog works on it";
    // The option bar's layer buttons end the dialog as its own buttons do.
    Command(button == IDCANCEL ? IDM_EDITOR_LAYER_CANCEL : IDM_EDITOR_LAYER_APPLY);
    EXPECT_TRUE(PumpUntil([&] { return !view_->IsFilterDialogOpen(); })) << "the dialog tells the view it ended";
    const bool ok = button != IDCANCEL;
    // After Apply the page itself holds the blur and blending adds nothing to it; after Cancel
    // both are the old picture again.
    EXPECT_EQ(PagePixels(view_->Document()), ok ? blurred : before_);
    EXPECT_EQ(BlendedPixels(view_->Document()), ok ? blurred : before_);
    EXPECT_EQ(Steps(), steps + (ok ? 1 : 0));
  }
}

TEST_F(EditorFilterTest, ALiveResultOfAnotherSizeReplacesThePictureUntilTheDialogEnds) {
  UseModalDialogs(false);
  OpenPicture();
  // The canvas page fits an editor's picture when it opens; the stored settings widen it.
  KbaSaveRegBOOLW(L"Dialogs\\Filter2", L"NoLastUsedEx", TRUE, 0);
  std::unique_ptr<CFilterBaseClass> canvas(CreateFilterElement(nullptr, L"Canvas"));
  ASSERT_NE(canvas, nullptr);
  const KimImageRef widened(RunElement(*canvas, page_.Get()));
  ASSERT_TRUE(widened);
  const SIZE wide{KIMWidth(widened.Get()), KIMHeight(widened.Get())};
  // The waits below recognise the result by its width, so a canvas still 48 wide would end them
  // before anything had happened.
  ASSERT_NE(wide.cx, 48);
  for (const int button : {IDCANCEL, CFilterDialog2::kApplyId}) {
    SCOPED_TRACE(button);
    const int steps = Steps();
    Command(IDM_GLOBAL_CANVASSIZE);
    ASSERT_TRUE(view_->IsFilterDialogOpen());
    EXPECT_TRUE(PumpUntil([&] { return view_->DocumentSize().cx == wide.cx && view_->DocumentSize().cy == wide.cy; }))
        << "the wider canvas shows in the document";
    // Unlike the blur, which lies over an unchanged page, a result of another size is found in the
    // page itself while the dialog is open.
    EXPECT_EQ(PagePixels(view_->Document()), imageops_test::PixelBytes(widened.Get()));
    SetLivePreview(view_->LiveFilterDialog(), false);
    EXPECT_EQ(PagePixels(view_->Document()), before_) << "without the preview the picture shows";
    SetLivePreview(view_->LiveFilterDialog(), true);
    EXPECT_TRUE(PumpUntil([&] { return view_->DocumentSize().cx == wide.cx; }));
    Press(view_->LiveFilterDialog()->m_hWnd, button);
    // The next round can open its dialog only when this one has gone, hence ASSERT.
    ASSERT_TRUE(PumpUntil([&] { return !view_->IsFilterDialogOpen(); }));
    const bool ok = button != IDCANCEL;
    EXPECT_EQ(view_->DocumentSize().cx, ok ? wide.cx : 48);
    EXPECT_EQ(PagePixels(view_->Document()), ok ? imageops_test::PixelBytes(widened.Get()) : before_);
    EXPECT_EQ(Steps(), steps + (ok ? 1 : 0));
  }
  // The loop ended with Apply, so a single undo must lead back to the picture as opened.
  view_->OnCmdMsg(IDM_EDITOR_UNDO, 0, nullptr, nullptr);
  EXPECT_EQ(PagePixels(view_->Document()), before_) << "the applied canvas is one step";
}

TEST_F(EditorFilterTest, TheCropToolGivesWayToPanWhileTheLiveDialogIsOpen) {
  UseModalDialogs(false);
  OpenPicture();
  view_->SelectTool(kToolCrop, kSelectNormal);
  ASSERT_EQ(view_->GetCurrentToolId(), kToolCrop);
  Command(IDM_GLOBAL_BLUR);
  ASSERT_TRUE(view_->IsFilterDialogOpen());
  EXPECT_EQ(view_->GetCurrentToolId(), kToolPan);
  Command(kToolCropCommand);
  EXPECT_EQ(view_->GetCurrentToolId(), kToolPan) << "the crop command waits for the dialog";
  Press(view_->LiveFilterDialog()->m_hWnd, IDCANCEL);
  ASSERT_TRUE(PumpUntil([&] { return !view_->IsFilterDialogOpen(); }));
  EXPECT_EQ(view_->GetCurrentToolId(), kToolCrop) << "and comes back when it has gone";
  // While the crop tool drags, a filter command does nothing.
  null_host::MouseDown(Screen(300, 300));
  // Lets the press reach the crop tool, so that the drag is under way when the command comes.
  null_host::PumpMessages();
  Command(IDM_GLOBAL_BLUR);
  EXPECT_FALSE(view_->IsFilterDialogOpen());
  null_host::MouseUp(Screen(320, 320));
  null_host::PumpMessages();
}

TEST_F(EditorFilterTest, AColourPickedInTheViewReachesTheLiveDialogsPage) {
  UseModalDialogs(false);
  OpenPicture();
  // Set before the command, because the dialog makes its page while it opens.
  CFilterDialog2::SetPageMaker(&PickingPage::Make);
  Command(IDM_GLOBAL_BLUR);
  ASSERT_TRUE(view_->IsFilterDialogOpen());
  ASSERT_NE(PickingPage::made, nullptr);
  view_->SendPickedColor(RGB(10, 20, 30), 7, 5);
  EXPECT_EQ(PickingPage::made->colours, std::vector<COLORREF>{RGB(10, 20, 30)});
  // Guards the index below: an empty list ends the test here.
  ASSERT_EQ(PickingPage::made->points.size(), 1u);
  EXPECT_EQ(PickingPage::made->points[0].x, 7);
  EXPECT_EQ(PickingPage::made->points[0].y, 5);
  Press(view_->LiveFilterDialog()->m_hWnd, IDCANCEL);
  EXPECT_TRUE(PumpUntil([&] { return !view_->IsFilterDialogOpen(); }));
}

TEST_F(EditorFilterTest, SwitchingTheLiveDialogReopensTheSamePageModalAndTheViewKeepsTheChoice) {
  UseModalDialogs(false);
  OpenPicture();
  Command(IDM_GLOBAL_BLUR);
  ASSERT_TRUE(view_->IsFilterDialogOpen());
  int reopened = -1;
  // The switch ends the live dialog; the view opens the modal one, which is cancelled.
  WhenModalFilterDialog([&](CFilterDialog2& dialog) {
    reopened = dialog.GetPageId();
    Press(dialog.m_hWnd, IDCANCEL);
  });
  Press(view_->LiveFilterDialog()->m_hWnd, CFilterDialog2::kSwitchId);
  // Both halves are needed. Once the live dialog has ended, the second could hold before the modal
  // one has opened; the first waits until the callback has seen it.
  EXPECT_TRUE(PumpUntil([&] { return reopened != -1 && !view_->IsFilterDialogOpen(); }));
  EXPECT_EQ(reopened, kBlurPage);
  EXPECT_TRUE(view_->IsModalFilterDialogs());
  EXPECT_EQ(PagePixels(view_->Document()), before_);
  EXPECT_EQ(Steps(), 0);
  // The choice is written as the view goes, so the view is destroyed before the value is read.
  view_.reset();
  EXPECT_EQ(KbaLoadRegBOOLW(L"Preferences", L"EditorModalFilterDlg11", 0, 0), 1) << "kept when the view goes";
}

TEST_F(EditorFilterTest, TheHistogramAndBlownOutAreasPassBetweenTheViewAndTheLiveDialog) {
  UseModalDialogs(false);
  OpenPicture();
  const wchar_t* blurKey = L"Dialogs\\Filters\\Blur";
  // Returns whether the dialog closed, so that the test itself can assert on it; an ASSERT inside
  // would leave only the lambda.
  const auto closeLive = [&] {
    Press(view_->LiveFilterDialog()->m_hWnd, IDCANCEL);
    return PumpUntil([&] { return !view_->IsFilterDialogOpen(); });
  };
  // The dialog's options menu switches the view's displays.
  Command(IDM_GLOBAL_BLUR);
  ASSERT_TRUE(view_->IsFilterDialogOpen());
  view_->LiveFilterDialog()->OnOptionsCommand(CFilterDialog2::kHistogramCommand);
  view_->LiveFilterDialog()->OnOptionsCommand(CFilterDialog2::kBlowoutCommand);
  EXPECT_TRUE(view_->IsHistogramVisible());
  EXPECT_TRUE(view_->IsBlowoutDisplayOn());
  ASSERT_TRUE(closeLive());
  // The default passed is the opposite of the value expected, here 0 against 1 and further down 1
  // against 0, so a value that was never stored fails the check. Cancel was pressed, yet the
  // displays are kept.
  EXPECT_EQ(KbaLoadRegBOOLW(blurKey, L"histogram", 0, 0), 1) << "the filter's page keeps the displays it had";
  EXPECT_EQ(KbaLoadRegBOOLW(blurKey, L"blowout", 0, 0), 1);
  // The view's own commands tell the dialog, which keeps their state for the filter.
  Command(IDM_GLOBAL_BLUR);
  ASSERT_TRUE(view_->IsFilterDialogOpen());
  EXPECT_TRUE(view_->IsHistogramVisible()) << "the filter's page brings its histogram";
  // Both commands toggle. The displays came back on with the filter's page, so one call each
  // switches them off.
  Command(IDM_GLOBAL_SHOWHISTOGRAM);
  Command(IDM_GLOBAL_BLOWOUTDETECTOR);
  EXPECT_FALSE(view_->IsHistogramVisible());
  EXPECT_FALSE(view_->IsBlowoutDisplayOn());
  ASSERT_TRUE(closeLive());
  EXPECT_EQ(KbaLoadRegBOOLW(blurKey, L"histogram", 1, 0), 0);
  EXPECT_EQ(KbaLoadRegBOOLW(blurKey, L"blowout", 1, 0), 0);
}

}  // namespace
