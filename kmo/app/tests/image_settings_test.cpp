// SPDX-License-Identifier: GPL-3.0-or-later
// The pictures page's image settings in the main wizard on the headless host: each control
// written into the selected pictures and nothing else, three pictures given 7 s by a typed key
// with the status line and one refresh a third of a second later, a spin's repeated commit, a
// group heading and the transition "none", the fit mode beside a custom motion, the
// information-field dialog confirmed and cancelled, the title and subtitle fonts, the colour,
// the menu picture, showing the selection writing nothing back, and what the preview plays
// with each sub-page in front.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "kba/media_context.h"
#include "kmo/app/font_select_dialog.h"
#include "kmo/app/images_page.h"
#include "kmo/app/tests/images_page_fixture.h"
#include "kmo/engine/code_names.h"
#include "klu/dialogs/exif_replace/exif_replace_dialog.h"
#include "platform/ui/combobox.h"
#include "platform/ui/edit.h"
#include "platform/ui/hooks.h"
#include "platform/ui/tests/dialog_items.h"

namespace {

using namespace images_page_test;
using Images = std::list<SKmoImageFile>;

// Walks the list from its start, so the index must be below the picture count; stepping past the
// end is undefined. The reference stays good while that picture remains in the list, whatever is
// added around it.
SKmoImageFile& At(Images& images, int index) { return *std::next(images.begin(), index); }

// Sets the control's text as a program does; the edit tells its parent of the change.
void SetText(CWnd& control, const wchar_t* text) {
  // The reason has to be in place before the text is set, because the change notification arrives
  // while SetWindowTextW is still running. A control that is not a CSpinEdit skips both casts and
  // just gets its text.
  if (auto* spin = dynamic_cast<CSpinEdit*>(&control)) spin->SetChangeReason(SPIN_TYPED);
  ::SetWindowTextW(control.m_hWnd, text);
  // Back to no reason, so that text set later by the program is not taken for typing.
  if (auto* spin = dynamic_cast<CSpinEdit*>(&control)) spin->SetChangeReason(SPIN_NONE);
}

// Chooses the chooser's item as the user does.
void Choose(CComboBox& chooser, int item) {
  ::SendMessageW(chooser.m_hWnd, CB_SETCURSEL, static_cast<WPARAM>(item), 0);
  ::SendMessageW(::GetParent(chooser.m_hWnd), WM_COMMAND,
                 MAKEWPARAM(::GetDlgCtrlID(chooser.m_hWnd), CBN_SELCHANGE), reinterpret_cast<LPARAM>(chooser.m_hWnd));
}

// Finds an item by the code stored with it rather than by its position, so group headings and the
// order of the chooser do not matter. The first match wins. An unknown code gives -1, and choosing
// that clears the chooser instead of selecting something.
int ItemOf(CComboBox& chooser, DWORD_PTR data) {
  for (int item = 0; item < chooser.GetCount(); ++item) {
    if (chooser.GetItemData(item) == data) return item;
  }
  return -1;
}

// The click is sent, so the button's handler has finished when this returns. For a button that
// opens a modal dialog that would be only after the dialog closes, which is why the tests below
// post BM_CLICK for those.
void Click(HWND dialog, UINT id) { ::SendDlgItemMessageW(dialog, static_cast<int>(id), BM_CLICK, 0, 0); }

// The refreshes of the preview the images page's timers ask for.
HWND g_countedPage = nullptr;
// The hook procedure receives no pointer of the caller's, so the window to watch and the count
// have to be globals. The test that installs the hook sets both of them.
int g_refreshes = 0;
// A WH_GETMESSAGE procedure, run for each message the thread takes from its queue. Counting the
// timer messages here measures how often a refresh is asked for without depending on what the
// refresh does.
LRESULT CountRefreshes(int code, WPARAM wParam, LPARAM lParam) {
  const MSG* message = reinterpret_cast<const MSG*>(lParam);
  // A message can be peeked at first and removed later; counting only PM_REMOVE keeps it from
  // being counted twice.
  if (code >= 0 && wParam == PM_REMOVE && message->hwnd == g_countedPage && message->message == WM_TIMER &&
      (message->wParam == CKmoPImages::kRefreshTimer || message->wParam == CKmoPImages::kPlayTimer)) {
    ++g_refreshes;
  }
  // The hook contract wants the message passed on in each case, and untouched when the code is
  // negative.
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

// Adds shortcuts to the image settings sub-page. Sub() and SubItem() are for use inside the steps
// of Run, when the windows exist, while Pictures() and Saved() work on the project and can be
// called before and after it as well. Pictures() is fixed to the first slideshow, whichever one is
// current.
class ImageSettings : public ImagesPage {
 protected:
  CKmoPImages_Image& Sub() { return wizard_.ImagesPage().ImagePage(); }
  HWND SubItem(UINT id) { return ::GetDlgItem(Sub().m_hWnd, static_cast<int>(id)); }
  Images& Pictures() { return wizard_.Project().slideshows[0].images; }
  // The whole project as text. Comparing two of these catches a stray write to any saved field,
  // not just to the fields a test thought of.
  std::wstring Saved() {
    std::wstring text;
    wizard_.Project().SaveToXml(text);
    return text;
  }
};

// Rows 0 and 2 are selected and row 1 between them is not, so code that filled the range from the
// first to the last selected row would be caught.
TEST_F(ImageSettings, EachControlReachesEverySelectedPictureAndNoOther) {
  AddPhotos(0, {"a.jpg", "b.jpg", "c.jpg"});
  // One setting: how to edit it through its control, and how to recognise the new value in a
  // picture. The predicate must be false for a freshly added picture, as with 7 s against the
  // initial 5 s, or the check on the unselected picture fails.
  struct Case {
    const char* name;
    std::function<void(CKmoPImages_Image&)> edit;
    std::function<bool(const SKmoImageFile&)> changed;
  };
  const int code = 10;
  const std::vector<Case> cases = {
      {"length", [](CKmoPImages_Image& sub) { SetText(sub.length, L"7"); },
       [](const SKmoImageFile& image) { return image.dImageUserLength == 7.0 && image.dLength == 7.0; }},
      {"transition duration", [](CKmoPImages_Image& sub) { SetText(sub.transitionDuration, L"2.5"); },
       [](const SKmoImageFile& image) { return image.dTransitionDuration == 2.5; }},
      {"title", [](CKmoPImages_Image& sub) { ::SetDlgItemTextW(sub.m_hWnd, CKmoPImages_Image::kTitle, L"Harbour"); },
       [](const SKmoImageFile& image) { return image.cImageTitle == L"Harbour"; }},
      {"subtitle", [](CKmoPImages_Image& sub) { ::SetDlgItemTextW(sub.m_hWnd, CKmoPImages_Image::kSubtitle, L"at dawn"); },
       [](const SKmoImageFile& image) { return image.cImageSubtitle == L"at dawn"; }},
      {"transition", [code](CKmoPImages_Image& sub) { Choose(sub.transition, ItemOf(sub.transition, code)); },
       [code](const SKmoImageFile& image) { return image.eTransition == code; }},
      {"fit mode", [](CKmoPImages_Image& sub) { Choose(sub.fitMode, ItemOf(sub.fitMode, 4)); },
       [](const SKmoImageFile& image) { return image.eImageFitMode == 4; }},
  };
  Run({[&] {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      SelectRows(wizard_.ImagesPage(), {0, 2});
      // Cleared before each edit, so that the flag found afterwards was set by this edit and not
      // by an earlier case.
      wizard_.Project().bModified = 0;
      c.edit(Sub());
      EXPECT_TRUE(c.changed(At(Pictures(), 0)));
      EXPECT_TRUE(c.changed(At(Pictures(), 2)));
      EXPECT_FALSE(c.changed(At(Pictures(), 1))) << "an unselected picture keeps its value";
      EXPECT_NE(wizard_.Project().bModified, 0);
    }
  }});
}

// Follows one key press through the length spin: the pictures and the status line change at once,
// the preview only after the restart delay. The clock is the host's own and moves only by
// AdvanceClock, so the timing does not depend on the machine's speed.
TEST_F(ImageSettings, ThreePicturesGivenSevenSecondsByAKeyShowTheNewTotalAndRefreshThePreviewOnce) {
  AddPhotos(0, {"a.jpg", "b.jpg", "c.jpg"});
  const HHOOK hook = ::SetWindowsHookExW(WH_GETMESSAGE, CountRefreshes, nullptr, ::GetCurrentThreadId());
  ASSERT_NE(hook, nullptr);
  Run({[&] {
         // The page has no window until the wizard runs, so the handle is taken inside the first
         // step.
         g_countedPage = wizard_.ImagesPage().m_hWnd;
         SelectRows(wizard_.ImagesPage(), {0, 1, 2});
         ::SetFocus(Sub().length.m_hWnd);
         ::SendMessageW(Sub().length.m_hWnd, EM_SETSEL, 0, -1);
         // Reset after the selection and the focus change, so that timers they set off earlier are
         // not counted.
         g_refreshes = 0;
         // All of the old text was selected just before, so the key replaces it; otherwise the 7
         // would be inserted into the old length.
         null_host::TypeText(L"7");
         for (const SKmoImageFile& image : Pictures()) EXPECT_EQ(image.dImageUserLength, 7.0);
         // 24.0 s is three times 7 s of picture plus three times 1 s of transition.
         EXPECT_EQ(ItemText(wizard_.m_hWnd, CKmoMainWizard::kStatusText), L"3 pictures, 24.0 s; 0 sounds, 0.0 s");
         // Stops one millisecond short of the timer. Its message is taken from the queue by the
         // wizard's loop after a step returns, so each advance is checked in the step that follows
         // it.
         null_host::AdvanceClock(CKmoPImages::kRestartDelay - 1);
       },
       [&] {
         EXPECT_EQ(g_refreshes, 0) << "not before a third of a second";
         null_host::AdvanceClock(2);
       },
       [&] {
         EXPECT_EQ(g_refreshes, 1);
         // Much longer than the delay, so a timer that was left running would fire again and raise
         // the count.
         null_host::AdvanceClock(2000);
       },
       [&] { EXPECT_EQ(g_refreshes, 1) << "one refresh for the edit"; }});
  ::UnhookWindowsHookEx(hook);
  // The window is gone once Run returns, and its handle must not match a later one.
  g_countedPage = nullptr;
}

// A spin sets its text again when the focus leaves it, with SPIN_FOCUSOUT as the reason. With two
// pictures selected, acting on that would overwrite both though nobody typed anything.
TEST_F(ImageSettings, ASpinsCommitOnLettingGoChangesNothing) {
  AddPhotos(0, {"a.jpg", "b.jpg"});
  Run({[&] {
    SelectRows(wizard_.ImagesPage(), {0, 1});
    const std::wstring before = Saved();
    wizard_.Project().bModified = 0;
    for (CSpinEdit* spin : {&Sub().length, &Sub().transitionDuration}) {
      // The 3 set under this reason differs from the initial 5 s and 1 s, so it would show up in
      // the saved text if it were applied.
      spin->SetChangeReason(SPIN_FOCUSOUT);
      ::SetWindowTextW(spin->m_hWnd, L"3");
      spin->SetChangeReason(SPIN_NONE);
    }
    EXPECT_EQ(Saved(), before);
    EXPECT_EQ(wizard_.Project().bModified, 0);
  }});
}

TEST_F(ImageSettings, AGroupHeadingChangesNothingAndTransitionNoneDisablesItsDuration) {
  AddPhotos(0, {"a.jpg", "b.jpg"});
  Run({[&] {
    CKmoPImages_Image& sub = Sub();
    SelectRows(wizard_.ImagesPage(), {0, 1});
    EXPECT_TRUE(::IsWindowEnabled(sub.transitionDuration.m_hWnd));
    const std::wstring before = Saved();
    // Headings are items of the same chooser and can be chosen like the others; they are told
    // apart by kHeaderData in place of a transition code.
    Choose(sub.transition, ItemOf(sub.transition, CTransitionsComboBox::kHeaderData));
    EXPECT_EQ(Saved(), before) << "a group heading is no transition";
    Choose(sub.transition, ItemOf(sub.transition, 0));
    for (const SKmoImageFile& image : Pictures()) EXPECT_EQ(image.eTransition, 0);
    EXPECT_FALSE(::IsWindowEnabled(sub.transitionDuration.m_hWnd));
    EXPECT_EQ(ItemText(sub.m_hWnd, CKmoPImages_Image::kTransitionDuration), L"");
    // With a real transition the spin is enabled again and shows the 1.0 s that the pictures had
    // at the start.
    Choose(sub.transition, ItemOf(sub.transition, 7));
    EXPECT_TRUE(::IsWindowEnabled(sub.transitionDuration.m_hWnd));
    EXPECT_EQ(ItemText(sub.m_hWnd, CKmoPImages_Image::kTransitionDuration), L"1.0 s");
  }});
}

TEST_F(ImageSettings, AFitModeRecomputesTheRectanglesOfEveryMotionButTheCustomOne) {
  AddPhotos(0, {"a.jpg", "b.jpg"});
  Images& images = Pictures();
  At(images, 0).ePanAndZoomMode = kKmoCustomPanAndZoom;
  At(images, 1).ePanAndZoomMode = 2;
  for (SKmoImageFile& image : images) {
    // Marker values written straight into the rectangles. Whether they survive tells a recomputed
    // picture from one left alone.
    image.drcBegin[0] = 0.125;
    image.drcEnd[3] = 0.625;
  }
  // The expected result comes from the same preset function, given the new fit mode first and the
  // project's frame size. The ASSERT below makes sure it does not happen to equal the marker,
  // which would make the comparison prove nothing.
  SKmoImageFile expected = At(images, 1);
  expected.eImageFitMode = 11;
  expected.ApplyPanAndZoomPreset(wizard_.Project().iFrameWidth, wizard_.Project().iFrameHeight);
  ASSERT_NE(expected.drcBegin[0], 0.125);
  Run({[&] {
    SelectRows(wizard_.ImagesPage(), {0, 1});
    Choose(Sub().fitMode, ItemOf(Sub().fitMode, 11));
  }});
  EXPECT_EQ(At(images, 0).drcBegin[0], 0.125) << "a custom motion keeps its rectangles";
  EXPECT_EQ(At(images, 0).drcEnd[3], 0.625);
  EXPECT_EQ(At(images, 1).drcBegin[0], expected.drcBegin[0]);
  EXPECT_EQ(At(images, 1).drcEnd[3], expected.drcEnd[3]);
}

TEST_F(ImageSettings, TheInformationFieldDialogsTextGoesToEverySelectedPictureAndCancelKeepsTheEditsText) {
  ASSERT_EQ(KdaInit(), 1);
  wizard_.Project().cCacheFolder = Wide(dir_ / "KmoImagesCache.dat");
  wizard_.Project().OpenPreviewContext(wizard_.Project().cCacheFolder, 768, 576);
  AddPhotos(0, {"a.jpg", "b.jpg", "c.jpg"});
  At(Pictures(), 0).cImageTitle = L"first";
  At(Pictures(), 2).cImageTitle = L"third";
  const SKmoImageFile unselected = At(Pictures(), 1);
  std::wstring offered;
  // While a modal dialog is open it is the active window. The check on its text field tells the
  // information-field dialog from another box or from the wizard itself.
  const auto dialog = [] {
    const HWND box = ::GetActiveWindow();
    EXPECT_NE(::GetDlgItem(box, CExifReplaceDlg::kTextId), nullptr) << "the information-field dialog is open";
    return box;
  };
  Run({[&] {
         SelectRows(wizard_.ImagesPage(), {0, 2});
         EXPECT_EQ(ItemText(Sub().m_hWnd, CKmoPImages_Image::kTitle), L"") << "the titles differ";
         wizard_.Project().bModified = 0;
         ::PostMessageW(SubItem(CKmoPImages_Image::kTitleInsert), BM_CLICK, 0, 0);
       },
       [&] {
         const HWND box = dialog();
         offered = ItemText(box, CExifReplaceDlg::kTextId);
         ::SetDlgItemTextW(box, CExifReplaceDlg::kTextId, L"never taken");
         Press(box, IDCANCEL);
       },
       [&] {
         EXPECT_EQ(offered, L"");
         // Cancelling still writes the edit's text, not the dialog's. The edit was empty because
         // the titles differed, so "first" and "third" both become empty.
         EXPECT_EQ(At(Pictures(), 0).cImageTitle, L"") << "the edit's own text goes to the selected pictures";
         EXPECT_EQ(At(Pictures(), 2).cImageTitle, L"");
         EXPECT_EQ(At(Pictures(), 1).cImageTitle, unselected.cImageTitle);
         ::SetDlgItemTextW(Sub().m_hWnd, CKmoPImages_Image::kSubtitle, L"Day ");
         ::PostMessageW(SubItem(CKmoPImages_Image::kSubtitleInsert), BM_CLICK, 0, 0);
       },
       [&] {
         const HWND box = dialog();
         offered = ItemText(box, CExifReplaceDlg::kTextId);
         ::SetDlgItemTextW(box, CExifReplaceDlg::kTextId, L"Day {II} of {IC}");
         Press(box, IDOK);
       },
       [&] {
         EXPECT_EQ(offered, L"Day ");
         EXPECT_EQ(ItemText(Sub().m_hWnd, CKmoPImages_Image::kSubtitle), L"Day {II} of {IC}");
         EXPECT_EQ(At(Pictures(), 0).cImageSubtitle, L"Day {II} of {IC}");
         EXPECT_EQ(At(Pictures(), 2).cImageSubtitle, L"Day {II} of {IC}");
         EXPECT_EQ(At(Pictures(), 1).cImageSubtitle, unselected.cImageSubtitle);
       }});
  // The preview context is closed before the library behind it is stopped.
  wizard_.Project().ClosePreviewContext();
  KdaDone();
}

TEST_F(ImageSettings, TheFontButtonsEditTheSlideshowsTitleOrSubtitleLookLiveAndCancelPutsItBack) {
  AddPhotos(0, {"a.jpg"});
  struct Case {
    UINT button;
    // A pointer to member, so one test body can follow either text of the slideshow.
    SKmoTextParams SKmoSlideshow::*edited;
  };
  for (const Case c : {Case{CKmoPImages_Image::kTitleFont, &SKmoSlideshow::titleParams},
                       Case{CKmoPImages_Image::kSubtitleFont, &SKmoSlideshow::subtitleParams}}) {
    SCOPED_TRACE(c.button);
    SKmoSlideshow& slideshow = wizard_.Project().slideshows[0];
    // A copy, since the dialog changes the slideshow's own parameters while it is open.
    const SKmoTextParams before = slideshow.*c.edited;
    int sizeWhileOpen = 0;
    Run({[&] { ::PostMessageW(SubItem(c.button), BM_CLICK, 0, 0); },
         [&] {
           const HWND box = ::GetActiveWindow();
           ASSERT_NE(::GetDlgItem(box, CKmoFontSelectDlg::kSize), nullptr) << "the font dialog is open";
           ::SetDlgItemTextW(box, CKmoFontSelectDlg::kSize, L"41");
           // Read before Cancel is pressed, which is the only moment that shows the edit being
           // applied live.
           sizeWhileOpen = (slideshow.*c.edited).iSize;
           Press(box, IDCANCEL);
         }});
    EXPECT_EQ(sizeWhileOpen, 41) << "the dialog edits this text's look";
    EXPECT_EQ(slideshow.*c.edited, before);
  }
}

TEST_F(ImageSettings, TheColourAndTheMenuPictureGoToTheCurrentSlideshow) {
  AddPhotos(0, {"a.jpg", "b.jpg"});
  Run({[&] {
    CKmoPImages_Image& sub = Sub();
    // Setting the colour is followed by the button's click notification, sent by hand, on which
    // the page takes the colour over. No picture has been selected by then, as the colour belongs
    // to the slideshow.
    sub.backgroundColour.SetColor(RGB(12, 34, 56));
    ::SendMessageW(sub.m_hWnd, WM_COMMAND, MAKEWPARAM(CKmoPImages_Image::kBackgroundColour, BN_CLICKED),
                   reinterpret_cast<LPARAM>(sub.backgroundColour.m_hWnd));
    EXPECT_EQ(wizard_.Project().slideshows[0].clImageBGColor, RGB(12, 34, 56));
    SelectRows(wizard_.ImagesPage(), {0, 1});
    EXPECT_FALSE(::IsWindowEnabled(SubItem(CKmoPImages_Image::kMenuPicture))) << "two pictures make no menu picture";
    // The second picture is used, so that a page which simply took the slideshow's first one would
    // fail.
    SelectRows(wizard_.ImagesPage(), {1});
    ASSERT_TRUE(::IsWindowEnabled(SubItem(CKmoPImages_Image::kMenuPicture)));
    wizard_.Project().bModified = 0;
    Click(sub.m_hWnd, CKmoPImages_Image::kMenuPicture);
    EXPECT_EQ(wizard_.Project().slideshows[0].cMenuImageFileName, At(Pictures(), 1).cImageFileName);
    EXPECT_NE(wizard_.Project().bModified, 0);
  }});
}

TEST_F(ImageSettings, ShowingTheSelectionWritesNothingBackAndEmptiesWhatDiffers) {
  AddPhotos(0, {"a.jpg", "b.jpg", "c.jpg"});
  Images& images = Pictures();
  At(images, 0).cImageTitle = At(images, 1).cImageTitle = L"Harbour";
  At(images, 2).cImageTitle = L"Hill";
  // Both lengths are set because the page, which would otherwise derive one from the other, is not
  // involved here.
  At(images, 1).dImageUserLength = At(images, 1).dLength = 8.0;
  At(images, 2).eTransition = 7;
  const std::wstring before = Saved();
  struct Case {
    std::initializer_list<int> rows;
    const wchar_t *title, *length, *duration;
    bool transitionShown;
  };
  Run({[&] {
    CKmoPImages_Image& sub = Sub();
    wizard_.Project().bModified = 0;
    // Rows 0 and 1 share the title but last 5 s and 8 s, so the length is empty. Rows 0 and 2
    // share the length but differ in title and transition, so the title is empty and the chooser
    // has no selection. Row 1 alone shows all its values.
    for (const Case& c : {Case{{0, 1}, L"Harbour", L"", L"1.0 s", true}, Case{{0, 2}, L"", L"5.0 s", L"1.0 s", false},
                          Case{{1}, L"Harbour", L"8.0 s", L"1.0 s", true}}) {
      SelectRows(wizard_.ImagesPage(), c.rows);
      EXPECT_EQ(ItemText(sub.m_hWnd, CKmoPImages_Image::kTitle), c.title);
      EXPECT_EQ(ItemText(sub.m_hWnd, CKmoPImages_Image::kLength), c.length);
      EXPECT_EQ(ItemText(sub.m_hWnd, CKmoPImages_Image::kTransitionDuration), c.duration);
      EXPECT_EQ(sub.transition.GetCurSel() >= 0, c.transitionShown);
      // An emptied length can still be typed into, which is how differing pictures are given a
      // common one.
      EXPECT_TRUE(::IsWindowEnabled(sub.length.m_hWnd));
    }
    wizard_.Project().slideshows[0].eSoundMode = 2;
    SelectRows(wizard_.ImagesPage(), {0});
    EXPECT_FALSE(::IsWindowEnabled(sub.length.m_hWnd)) << "the pictures follow the sounds";
    // Put back before the saved text is compared with the earlier one.
    wizard_.Project().slideshows[0].eSoundMode = 1;
    SelectRows(wizard_.ImagesPage(), {});
    for (const UINT id : {CKmoPImages_Image::kTitle, CKmoPImages_Image::kSubtitle, CKmoPImages_Image::kTitleInsert,
                          CKmoPImages_Image::kLength, CKmoPImages_Image::kFitMode, CKmoPImages_Image::kTransition}) {
      EXPECT_FALSE(::IsWindowEnabled(SubItem(id))) << id << ": nothing selected";
    }
    // Checked inside the step, because the closing step of Run clears the flag itself.
    EXPECT_EQ(wizard_.Project().bModified, 0);
  }});
  EXPECT_EQ(Saved(), before);
}

// The previous picture (row 0, 5 s) ends half a second before the transition of 1 s into the
// last one (row 1, 5 s).
TEST_F(ImageSettings, TheImageSettingsPreviewTheTransitionAndThePanAndZoomTheWholePicture) {
  AddPhotos(0, {"a.jpg", "b.jpg"});
  struct Case {
    int subPage;
    bool button;
    double from, to;
  };
  Run({[&] {
    CKmoPImages& page = wizard_.ImagesPage();
    EXPECT_EQ(::SendMessageW(PageItem(CKmoPImages::kSettingsSheet), PSM_GETCURRENTPAGEHWND, 0, 0),
              reinterpret_cast<LRESULT>(Sub().m_hWnd))
        << "the image settings come first";
    // The previous picture fills 0 to 5 s, the transition 5 to 6 s and the picture 6 to 11 s. A
    // refresh under the image settings plays 4.5 to 6, the transition only; the button plays on to
    // 11. Under the pan and zoom the picture is alone, so its 1 s transition and 5 s length run
    // from 0 to 6.
    for (const Case c : {Case{0, false, 4.5, 6.0}, Case{1, false, 0.0, 6.0}, Case{0, true, 4.5, 11.0}}) {
      SCOPED_TRACE(c.subPage);
      ShowSubPage(c.subPage);
      SelectRows(page, {1});
      if (c.button) {
        Click(page.m_hWnd, CKmoPImages::kPreviewButton);
      } else {
        page.RefreshPreview(TRUE, FALSE, FALSE);
      }
      EXPECT_DOUBLE_EQ(page.Preview().PlayFrom(), c.from);
      EXPECT_DOUBLE_EQ(page.Preview().PlayTo(), c.to);
    }
  }});
}

}  // namespace
