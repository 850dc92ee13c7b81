// SPDX-License-Identifier: GPL-3.0-or-later
// The project page inside the main wizard on the headless host: each control written into its
// field of the project (and the project marked changed), filling the page writing nothing, the
// frame of each norm and aspect, the menu preview drawn once a quarter second after the last
// change, the text being edited outlined at its place on the frame, a double click on the menu
// title opening its font dialog, leaving the overscan edit changing nothing more, pictures chosen
// through the file dialog, the per-title video settings locked in the comparison mode, and
// the menu preview as the page shows it, drawn with DejaVu Sans, against its golden picture.
#include "kmo/app/project_page.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "kba/registry.h"
#include "kba/runtime.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/tests/language_module.h"
#include "kmo/app/font_select_dialog.h"
#include "kmo/app/main_wizard.h"
#include "kmo/engine/menu_templates.h"
#include "platform/ui/button.h"
#include "platform/ui/combobox.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/host_null.h"
#include "platform/ui/listbox.h"
#include "platform/ui/messages.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/trackbar.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

namespace null_host = kp::ui::null_host;
using P = CKmoPProject;

// The fixture keeps one wizard and its project for a whole test. A test may call Run several
// times, and what one run writes into the project is still there for the next.
class ProjectPage : public testing::Test {
 protected:
  void SetUp() override {
    KbaInit();
    // Registry values go under a key named after a fresh temporary folder, so stored paths of
    // other runs cannot be read here.
    KbaSetRegRoot(root_.c_str());
    ASSERT_TRUE(kp::ui::RegisterStandardControlClasses());
    theThemeManager.Initialize(-1, -1, 100, 0);
    SKmoProject& project = wizard_.Project();
    SKmoMenuTemplate second = DefaultMenuTemplate();
    second.cName = L"Second";
    // Two templates give the page's list a second entry, and selecting the first makes a later
    // choice of index 1 a real change.
    project.menuTemplates = {DefaultMenuTemplate(), second};
    SelectMenuTemplate(project, 0);
  }
  void TearDown() override {
    wizardObject_.reset();
    theThemeManager.Release();
    KbaDone();
  }
  // Runs the wizard on its project page; `act` works on the page, then the wizard closes.
  void Run(std::function<void(P&, HWND)> act) {
    // The work is queued before DoModal because DoModal does not return until the wizard closes;
    // the callback runs from inside its message loop. An ASSERT that fails in `act` leaves only
    // `act`, so the wizard is still closed.
    null_host::WhenIdle([&, act] {
      auto* page = static_cast<P*>(wizard_.GetActivePage());
      act(*page, page->m_hWnd);
      // The mark is cleared before the wizard is cancelled, so a test that wants to see bModified
      // has to read it inside `act`.
      wizard_.Project().bModified = 0;
      ::PostMessageW(wizard_.m_hWnd, WM_COMMAND, IDCANCEL, 0);
    });
    wizard_.DoModal();
  }
  // Sends the page the notification a control would send. It is needed after changes made by
  // message, such as CB_SETCURSEL, which do not notify the parent by themselves.
  static void Command(HWND page, UINT id, UINT code) {
    ::SendMessageW(page, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(::GetDlgItem(page, id)));
  }
  static void Click(HWND page, UINT id) { ::SendDlgItemMessageW(page, id, BM_CLICK, 0, 0); }
  static bool Enabled(HWND page, UINT id) { return ::IsWindowEnabled(::GetDlgItem(page, id)) != FALSE; }
  // The project as XML text, so two states can be compared whole instead of field by field.
  std::wstring Saved() {
    std::wstring text;
    wizard_.Project().SaveToXml(text);
    return text;
  }

  const std::string root_ = "Software\\KmoProjectPageTest\\" + kelvo::test::MakeTempDir("root").filename().string();
  null_host::Scope host_;
  const KluLanguageModule texts_;
  // The wizard's pages hold their pictures until it is deleted; it goes in TearDown, before the
  // library stops, as the application's wizard goes before the program stops the library.
  std::optional<CKmoMainWizard> wizardObject_;
  // The wizard is built together with the fixture, before SetUp runs. The reference holds until
  // TearDown resets the optional and must not be used after that.
  CKmoMainWizard& wizard_ = wizardObject_.emplace();
};

TEST_F(ProjectPage, EachControlWritesItsFieldAndMarksTheProject) {
  // `change` works the control as a user would, and `written` tells whether the project's field
  // has the expected value. Both run while the wizard is open.
  struct Case {
    const char* name;
    std::function<void(P&, HWND)> change;
    std::function<bool(const SKmoProject&)> written;
  };
  const Case cases[] = {
      {"NTSC", [](P&, HWND p) { Click(p, P::kNtsc); }, [](const SKmoProject& s) { return s.eNorm == 4; }},
      {"16:9", [](P&, HWND p) { Click(p, P::kAspect169); }, [](const SKmoProject& s) { return s.eAspect == 3; }},
      {"interlaced", [](P&, HWND p) { Click(p, P::kInterlaced); }, [](const SKmoProject& s) { return s.bInterlaced == 1; }},
      {"anti-flicker",
       [](P&, HWND p) {
         // Setting a trackbar's position by message sends no scroll notification, so WM_HSCROLL is
         // sent by hand with the bar as its source.
         const HWND bar = ::GetDlgItem(p, P::kAntiflicker);
         ::SendMessageW(bar, TBM_SETPOS, TRUE, 2);
         ::SendMessageW(p, WM_HSCROLL, 0, reinterpret_cast<LPARAM>(bar));
       },
       [](const SKmoProject& s) { return s.iAntiflickering == 2; }},
      {"overscan", [](P&, HWND p) { ::SetDlgItemTextW(p, P::kOverscan, L"90 %"); },
       [](const SKmoProject& s) { return s.dOverscan > 0.899 && s.dOverscan < 0.901; }},
      {"subtitle margin", [](P&, HWND p) { ::SetDlgItemTextW(p, P::kSubtitlesBorder, L"12 %"); },
       [](const SKmoProject& s) { return s.dSubtitlesBorder > 0.119 && s.dSubtitlesBorder < 0.121; }},
      {"subtitles in the picture", [](P&, HWND p) { Click(p, P::kSubtitlesInVideo); },
       [](const SKmoProject& s) { return s.bSubtitlesInVideo == 1; }},
      {"template",
       [](P&, HWND p) {
         ::SendDlgItemMessageW(p, P::kTemplate, CB_SETCURSEL, 1, 0);
         // CB_SETCURSEL raises no CBN_SELCHANGE, and without this the page would not learn of the
         // choice.
         Command(p, P::kTemplate, CBN_SELCHANGE);
       },
       [](const SKmoProject& s) { return s.iCurrentMenuTemplate == 1; }},
      {"menu title", [](P&, HWND p) { ::SetDlgItemTextW(p, P::kMenuTitle, L"Summer"); },
       [](const SKmoProject& s) { return s.cMenuTitle == L"Summer"; }},
      {"fit mode",
       [](P&, HWND p) {
         ::SendDlgItemMessageW(p, P::kFitMode, CB_SETCURSEL, 2, 0);
         // The list index is not the stored value: index 2 is written as 4, and the test of
         // filling the page finds 11 at index 1.
         Command(p, P::kFitMode, CBN_SELCHANGE);
       },
       [](const SKmoProject& s) { return s.eMenuBGFitMode == 4; }},
      {"background colour",
       [](P& page, HWND p) {
         // The button gets its colour first and the click is reported after, since the page takes
         // the colour when it is notified.
         page.BackgroundColourButton().SetColor(RGB(1, 2, 3));
         Command(p, P::kBackgroundColour, BN_CLICKED);
       },
       [](const SKmoProject& s) { return s.clMenuBGColor == RGB(1, 2, 3); }},
      {"highlight colour",
       [](P& page, HWND p) {
         page.HighlightColourButton().SetColor(RGB(4, 5, 6));
         Command(p, P::kHighlightColour, BN_CLICKED);
       },
       [](const SKmoProject& s) { return s.clMenuSelColor == RGB(4, 5, 6); }},
      {"menu shadow off", [](P&, HWND p) { Click(p, P::kMenuShadow); },
       [](const SKmoProject& s) { return s.bMenuShadow == 0; }},
      {"title name", [](P&, HWND p) { ::SetDlgItemTextW(p, P::kTitleName, L"Beach"); },
       [](const SKmoProject& s) { return s.slideshows[0].cName == L"Beach"; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The project is shared by all cases, so the mark left by the one before has to go first.
    wizard_.Project().bModified = 0;
    bool written = false, marked = false;
    Run([&](P& page, HWND p) {
      c.change(page, p);
      // Both results are read here because Run clears the mark before it closes the wizard.
      written = c.written(wizard_.Project());
      marked = wizard_.Project().bModified != 0;
    });
    EXPECT_TRUE(written);
    EXPECT_TRUE(marked);
  }
}

TEST_F(ProjectPage, FillingThePageWritesNothing) {
  SKmoProject& project = wizard_.Project();
  // The fields are set before the wizard opens, so the page is filled from them and the checks
  // below can look for them in its controls.
  project.eNorm = 4;
  project.eAspect = 3;
  project.UpdateVideoFormat();
  project.dOverscan = 0.85;
  project.clMenuBGColor = RGB(9, 8, 7);
  project.eMenuBGFitMode = 11;
  std::wstring before, after;
  Run([&](P& page, HWND p) {
    // The title changes behind the page's back, so the next fill has a new text to put into its
    // edit. Setting that text can raise a change notification, which must not be taken for the
    // user's typing.
    project.cMenuTitle = L"Kept";
    project.bModified = 0;
    // The text is taken after the title was set, so any difference from `after` comes from
    // OnSetActive alone.
    before = Saved();
    page.OnSetActive();
    after = Saved();
    EXPECT_EQ(project.bModified, 0);
    EXPECT_TRUE(::IsDlgButtonChecked(p, P::kNtsc));
    EXPECT_TRUE(::IsDlgButtonChecked(p, P::kAspect169));
    EXPECT_EQ(::SendDlgItemMessageW(p, P::kFitMode, CB_GETCURSEL, 0, 0), 1);
  });
  EXPECT_EQ(after, before);
}

// Leaving the overscan edit commits the value already applied: the project is not marked again.
TEST_F(ProjectPage, LeavingTheOverscanEditChangesNothingMore) {
  Run([&](P&, HWND p) {
    ::SetDlgItemTextW(p, P::kOverscan, L"90 %");
    // Typing the value has already marked the project; the mark is cleared so that only the focus
    // change below could set it again.
    wizard_.Project().bModified = 0;
    auto* edit = static_cast<CSpinEdit*>(CWnd::FromHandle(::GetDlgItem(p, P::kOverscan)));
    // The edit reports leaving the field as a change with its own reason. The test sets that
    // reason and sends EN_CHANGE itself instead of moving the focus.
    edit->SetChangeReason(SPIN_FOCUSOUT);
    Command(p, P::kOverscan, EN_CHANGE);
    // The reason is put back, so later notifications are not taken for leaving the field.
    edit->SetChangeReason(SPIN_NONE);
    EXPECT_EQ(wizard_.Project().bModified, 0);
  });
}

TEST_F(ProjectPage, NormAndAspectGiveTheFrame) {
  struct Case {
    UINT norm, aspect;
    int width, height;
    double rate;
  };
  // The width follows from the height and the aspect: 480 * 16 / 9 = 853.3, cut to 853, 576 * 4 /
  // 3 = 768 and 576 * 16 / 9 = 1024.
  for (const Case& c : {Case{P::kNtsc, P::kAspect169, 853, 480, 29.97}, Case{P::kPal, P::kAspect43, 768, 576, 25},
                        Case{P::kPal, P::kAspect169, 1024, 576, 25}}) {
    Run([&](P&, HWND p) {
      Click(p, c.norm);
      Click(p, c.aspect);
    });
    // The project belongs to the wizard object and not to its window, so it can be read after the
    // dialog has closed.
    EXPECT_EQ(wizard_.Project().iFrameWidth, c.width);
    EXPECT_EQ(wizard_.Project().iFrameHeight, c.height);
    EXPECT_NEAR(wizard_.Project().dFrameRate, c.rate, 0.001);
  }
}

TEST_F(ProjectPage, ThePreviewIsDrawnOnceAQuarterSecondAfterTheLastChange) {
  Run([&](P& page, HWND p) {
    // A full second lets the drawing due after opening happen, so it cannot be mistaken for the
    // one under test.
    null_host::AdvanceClock(1000);
    ASSERT_FALSE(IsRectEmpty(&page.Preview().ShownRect()));
    // Clearing empties the shown rectangle, which then serves as the sign of a new drawing.
    page.Preview().Clear();
    ::SetDlgItemTextW(p, P::kMenuTitle, L"A");
    null_host::AdvanceClock(200);
    ::SetDlgItemTextW(p, P::kMenuTitle, L"AB");
    // The second change came 200 ms after the first and restarts the wait. Now 449 ms have passed
    // since the first but 249 since the second, so a wait that was not restarted would already
    // have drawn.
    null_host::AdvanceClock(249);
    ::UpdateWindow(page.Preview().m_hWnd);
    EXPECT_TRUE(IsRectEmpty(&page.Preview().ShownRect()));
    // This millisecond completes the 250 since the last change. The shown rectangle is set in
    // painting, hence the UpdateWindow before each check.
    null_host::AdvanceClock(1);
    ::UpdateWindow(page.Preview().m_hWnd);
    EXPECT_FALSE(IsRectEmpty(&page.Preview().ShownRect()));
  });
}

TEST_F(ProjectPage, TheTextBeingEditedIsOutlinedAtItsPlaceOnTheFrame) {
  Run([&](P& page, HWND p) {
    ::SetDlgItemTextW(p, P::kOverscan, L"90 %");
    const RECT title = wizard_.Project().rcMenuTitle;
    const RECT area = page.MenuTitleArea();
    // At 90 % a tenth of the frame is lost, half of it on each side: 768 * 0.05 = 38.4 and 576 *
    // 0.05 = 28.8, cut to 38 and 28. The project's title rectangle is measured from that inner
    // area, MenuTitleArea from the whole frame.
    EXPECT_EQ(area.left - title.left, 38);
    EXPECT_EQ(area.top - title.top, 28);
    // The outline is placed on the shown picture, so the preview has to be drawn before the edit
    // gets the focus.
    null_host::AdvanceClock(1000);
    Command(p, P::kMenuTitle, EN_SETFOCUS);
    ::UpdateWindow(page.Preview().m_hWnd);
    EXPECT_FALSE(IsRectEmpty(&page.Preview().ShownHighlight()));
    Command(p, P::kMenuTitle, EN_KILLFOCUS);
    ::UpdateWindow(page.Preview().m_hWnd);
    EXPECT_TRUE(IsRectEmpty(&page.Preview().ShownHighlight()));
  });
}

TEST_F(ProjectPage, ADoubleClickOnTheMenuTitleOpensItsFontDialog) {
  bool opened = false;
  Run([&](P& page, HWND p) {
    null_host::AdvanceClock(1000);
    const RECT area = page.MenuTitleArea();
    const RECT& shown = page.Preview().ShownRect();
    const int frameWidth = wizard_.Project().iFrameWidth;
    const int shownWidth = shown.right - shown.left;
    // The title's centre is scaled from frame to preview. One factor serves both axes because the
    // picture keeps its aspect. Multiplying before dividing keeps the precision of whole numbers:
    // with 384 pixels shown of a 768 frame, 300 becomes 300 * 384 / 768 = 150, while 384 / 768
    // alone would be 0.
    const POINT point{shown.left + (area.left + area.right) / 2 * shownWidth / frameWidth,
                      shown.top + (area.top + area.bottom) / 2 * shownWidth / frameWidth};
    // Queued before the double click, because that SendMessage does not return while the font
    // dialog is open.
    null_host::WhenIdle([&] {
      const HWND dialog = ::GetActiveWindow();
      // The dialog is recognised by its face control. Cancelling it ends its loop and lets the
      // double click return.
      opened = ::GetDlgItem(dialog, CKmoFontSelectDlg::kFace) != nullptr;
      ::SendMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    ::SendMessageW(page.Preview().m_hWnd, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(point.x, point.y));
  });
  EXPECT_TRUE(opened);
}

TEST_F(ProjectPage, TheComparisonModeLocksThePerTitleVideoSettings) {
  for (BOOL comparison : {FALSE, TRUE}) {
    // The mode is set before the wizard opens, so the page is filled with it already in force.
    wizard_.Project().bComparisonMode = comparison;
    Run([&](P&, HWND p) {
      for (UINT id : {P::kInterlaced, P::kAntiflicker, P::kOverscan, P::kTitles, P::kTitleName}) {
        EXPECT_EQ(Enabled(p, id), !comparison) << id;
      }
      if (comparison) {
        wchar_t text[64] = {};
        ::GetDlgItemTextW(p, P::kTitleName, text, 64);
        // With several titles compared there is no single name to edit, so the field is empty as
        // well as disabled.
        EXPECT_STREQ(text, L"");
      }
    });
  }
}

// Each picture button takes the path typed into the file dialog and remembers it; the background
// box ticked without a picture asks for one at once and stays clear when the dialog is cancelled.
TEST_F(ProjectPage, PicturesAreChosenThroughTheFileDialog) {
  const auto dir = kelvo::test::MakeTempDir("kmo-project-images");
  const auto picture = dir / "back.png";
  // The file holds one letter and is no picture; the test looks at paths only.
  std::ofstream(picture) << "x";
  SKmoProject& project = wizard_.Project();
  const auto choose = [&](const std::filesystem::path& path) {
    // The callback runs after `choose` has returned, so it keeps its own copy of the path. Each
    // call answers one dialog and has to come before the click that opens it.
    null_host::WhenIdle([path] {
      const HWND dialog = ::GetActiveWindow();
      ::SetDlgItemTextW(dialog, kFileNameId, kp::Utf8ToWide(path.string()).c_str());
      ::SetFocus(::GetDlgItem(dialog, kFileNameId));
      ::SendDlgItemMessageW(dialog, IDOK, BM_CLICK, 0, 0);
    });
  };
  const auto cancel = [] { null_host::WhenIdle([] { ::SendMessageW(::GetActiveWindow(), WM_COMMAND, IDCANCEL, 0); }); };
  Run([&](P&, HWND p) {
    cancel();
    Click(p, P::kUseBackground);
    // The cancelled dialog must leave the field and the tick box in agreement, both off.
    EXPECT_EQ(project.bUseMenuBGFile, 0);
    EXPECT_FALSE(::IsDlgButtonChecked(p, P::kUseBackground));
    choose(picture);
    Click(p, P::kUseBackground);
    EXPECT_EQ(project.bUseMenuBGFile, 1);
    EXPECT_EQ(project.cMenuBGFileName, kp::Utf8ToWide(picture.string()));
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(p, P::kBackgroundBrowse)));
    choose(picture);
    Command(p, P::kTitleImageBrowse, BN_CLICKED);
    EXPECT_EQ(project.slideshows[0].cMenuImageFileName, kp::Utf8ToWide(picture.string()));
  });
  for (const wchar_t* value : {L"LastBGImagePath", L"LastMenuImagePath"}) {
    // The loaded string belongs to the caller; it is copied for the comparison and then given back
    // with KbaFreeLoadedStringW.
    wchar_t* stored = KbaLoadRegStringW(L"PProject", value, L"", 0);
    EXPECT_EQ(std::wstring(stored), kp::Utf8ToWide(picture.string()));
    KbaFreeLoadedStringW(stored);
  }
}

// The preview window's surface after the page drew the menu, pixel for pixel against the golden
// PNG of tests/data as ImageMagick compares them; with KELVO_WRITE_GOLDENS set to a folder it is
// written there instead, to be looked at and copied into tests/data.
TEST_F(ProjectPage, TheMenuPreviewMatchesItsGoldenPicture) {
  SKmoProject& project = wizard_.Project();
  // The face is named for the title and for every slideshow's text, since another font would
  // change the pixels.
  project.menuTitleParams.cFaceName = L"DejaVu Sans";
  for (SKmoSlideshow& slideshow : project.slideshows) slideshow.menuTextParams.cFaceName = L"DejaVu Sans";
  project.slideshows[0].cName = L"Summer 2026";
  project.clMenuBGColor = RGB(30, 60, 120);
  const auto dir = kelvo::test::MakeTempDir("kmo-project-golden");
  project.cCacheFolder = kp::Utf8ToWide((dir / "KmoImagesCache.dat").string());
  const auto shot = dir / "preview.png";
  // The crop is worked out while the windows exist and used after Run, when they are gone.
  std::string crop;
  Run([&](P& page, HWND p) {
    ::SetDlgItemTextW(p, P::kMenuTitle, L"Holidays");
    null_host::AdvanceClock(1000);
    ::UpdateWindow(page.Preview().m_hWnd);
    // The whole wizard's surface is written, and the preview, a child window in it, is cut out
    // afterwards.
    ASSERT_TRUE(null_host::DumpSurfacePng(wizard_.m_hWnd, (dir / "wizard.png").string()));
    RECT frame{}, place{};
    ::GetWindowRect(wizard_.m_hWnd, &frame);
    ::GetWindowRect(page.Preview().m_hWnd, &place);
    // ImageMagick wants width x height + left + top, measured from the picture's corner, so the
    // wizard's screen position is subtracted. A preview of 360 x 288 at (110, 140) in a wizard at
    // (100, 100) gives 360x288+10+40.
    crop = std::to_string(place.right - place.left) + "x" + std::to_string(place.bottom - place.top) + "+" +
           std::to_string(place.left - frame.left) + "+" + std::to_string(place.top - frame.top);
  });
  // +repage drops the offset that cropping leaves in the picture, so the result starts at (0, 0)
  // like a picture of its own.
  const auto cut = kelvo::test::RunProgram("/usr/bin/convert", {(dir / "wizard.png").string(), "-crop", crop, "+repage",
                                                                shot.string()});
  ASSERT_EQ(cut.exit_code, 0) << cut.err;
  const char* write = std::getenv("KELVO_WRITE_GOLDENS");
  const auto golden = write ? std::filesystem::path(write) / "project_menu_preview.png"
                            : kelvo::test::SourceDir() / "kmo/app/tests/data/project_menu_preview.png";
  if (write) {
    std::filesystem::copy_file(shot, golden, std::filesystem::copy_options::overwrite_existing);
    // When the golden picture is written there is nothing to compare it with, so the test ends
    // here.
    return;
  }
  const auto compared =
      kelvo::test::RunProgram("/usr/bin/compare", {"-metric", "AE", shot.string(), golden.string(), "null:"});
  // The AE metric counts differing pixels and `compare` prints it to the error stream, hence `err`
  // in the message. The exit code is 0 only when the pictures match.
  EXPECT_EQ(compared.exit_code, 0) << "the preview differs from its golden picture in " << compared.err << " pixels";
}

}  // namespace
