// SPDX-License-Identifier: GPL-3.0-or-later
// The slide show settings dialog on the headless host: it opens with the last used settings,
// its pages write each change into the record, OK remembers the record under its key and
// Cancel writes nothing; the interval kept within its bounds, the running show's restricted
// form, the presets, the caption-only form, the caption fonts, the effects on a shallow screen
// and the music list edited with real files.
#include "klu/viewer/slide_show_sheet.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "kba/registry.h"
#include "kba/runtime.h"
#include "klu/utils/language_loader.h"
#include "klu/viewer/slide_show_effects.h"
#include "klu/viewer/tests/sheet_controls.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/text.h"
#include "platform/ui/button.h"
#include "platform/ui/combobox.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/font_dialog.h"
#include "platform/ui/host_null.h"
#include "platform/ui/list_view.h"
#include "platform/ui/listbox.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/tests/dialog_items.h"
#include "platform/ui/user.h"
#include "platform/win/mul_div.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
namespace null_host = kp::ui::null_host;
using namespace sheet_controls;

// The tests reach the registry below the root that SetUp sets and empties, so a record found under
// this key was written by the running test, either to seed it or by OK.
constexpr wchar_t kLastUsed[] = L"Dialogs\\Slideshow\\LastUsed";

// The sheet is reached as the parent of the page that holds the first options check box. The
// caption-only form has no options page, so its test goes by way of the header page instead.
HWND PropertySheetOf(HWND dialog) { return ::GetParent(WindowWith(dialog, CSlideshowOptionsPage::kCheckIds[0])); }

// Whether the settings were written under the key.
bool Written(const wchar_t* key) { return KbaLoadRegIntW(key, L"Header", -7, 0, 0, 0) != -7; }

// The paths of a music list, in order.
std::vector<std::wstring> Paths(const DoubleZeroList& list) {
  std::vector<std::wstring> paths;
  // The list is a run of zero-terminated strings closed by an empty one: for "a\0b\0\0" the step
  // of length plus one lands on b, then on the closing zero, which ends the loop. A null list
  // gives an empty vector.
  for (const wchar_t* at = list.get(); at && *at; at += std::wcslen(at) + 1) paths.emplace_back(at);
  return paths;
}

// The fixture gives each test an emptied registry root, the loaded language resources and a parent
// window for the dialog. The tests seed records under that root, work the dialog through Run, then
// compare the caller's record with what Stored reads back.
class SlideShowSheetTest : public testing::Test {
 protected:
  void SetUp() override {
    KbaInit();
    KbaSetRegRoot("Software\\KelvoSlideShowSheetTest");
    // Removes what an aborted earlier run may have left. The root has to be set first, as the
    // delete names no key of its own and works from the root.
    KbaDeleteRegKeyW(nullptr, nullptr);
    ASSERT_EQ(S_OK, LoadLanguageResourceDll("KLURes", &module_));
    // The dialog's templates and strings are looked up through this handle, so it has to be set
    // before a sheet is made.
    AfxSetResourceHandle(module_);
    // The parent window below is of the Static class, so the classes must be registered before it
    // is created.
    ASSERT_TRUE(kp::ui::RegisterStandardControlClasses());
    parent_ = CreateWindowExW(0, L"Static", nullptr, WS_POPUP | WS_VISIBLE, 100, 100, 400, 300, nullptr, nullptr,
                              nullptr, nullptr);
  }
  void TearDown() override {
    DestroyWindow(parent_);
    // The handle is taken back before the module is freed, so that no resource lookup can go to an
    // unloaded module. The parent window goes first, and the registry is emptied while the runtime
    // is still up.
    AfxSetResourceHandle(nullptr);
    FreeLanguageResourceDll(module_);
    KbaDeleteRegKeyW(nullptr, nullptr);
    KbaDone();
  }

  // Runs the dialog on the record; while it shows, `act` works it, then `button` answers it.
  INT_PTR Run(SlideShowSettings& settings, const std::function<void(HWND)>& act, int button,
              BOOL restrictContent = FALSE, BOOL captionsOnly = FALSE) {
    // DoModal does not return until the dialog is answered, so the work is queued beforehand and
    // runs from the modal loop once it is idle. The captured references stay valid because Run is
    // still waiting in DoModal at that point.
    null_host::WhenIdle([&] {
      // The modal dialog is the active window when the queue runs dry, so no handle has to be
      // passed in.
      const HWND dialog = ::GetActiveWindow();
      // The act comes before the button's click, as the click ends the dialog and its controls can
      // no longer be read. A failed EXPECT inside the act still reaches the click, so the modal
      // loop ends.
      act(dialog);
      ::SendDlgItemMessageW(dialog, button, BM_CLICK, 0, 0);
    });
    // The sheet gets the address of the caller's record, and its pages write there directly. That
    // is why a test can read the record while the dialog is still open, as the music test does
    // after each step.
    CSlideshowSheet sheet(CWnd::FromHandle(parent_), nullptr, &settings, restrictContent, captionsOnly);
    return sheet.DoModal();
  }

  // Reads the key into a fresh record. For a key that was not written, the defaults remain, which
  // the Cancel test relies on when it expects ManualMode11 to be off.
  static SlideShowSettings Stored(const wchar_t* key = kLastUsed) {
    SlideShowSettings stored;
    LoadSlideShowSettings(key, stored, FALSE, FALSE);
    return stored;
  }

  HMODULE module_ = nullptr;
  // As a member, the host is there before SetUp creates the parent window and is still there after
  // TearDown has destroyed it.
  null_host::Scope host_;
  HWND parent_ = nullptr;
};

TEST_F(SlideShowSheetTest, OpensWithTheLastUsedSettingsAndOkStoresWhatThePagesWrote) {
  SlideShowSettings last;
  LoadSlideShowSettings(kLastUsed, last, TRUE, FALSE);
  // The seeded values differ from what the act later sets, so each check below can tell a stored
  // change from a value left alone.
  last.Type = 2;
  last.Interval11 = 3000;
  last.CursorDelay = 2500;
  last.Loop = FALSE;
  last.Header = TRUE;
  SaveSlideShowSettings(kLastUsed, last, FALSE);

  SlideShowSettings settings;  // the caller's own values give way to the last used ones
  settings.Type = 0;
  struct Seen {
    bool folderAndSubfolders, interval, cursor, loop, headerEnabled;
    std::wstring intervalText;
  } seen{};
  EXPECT_EQ(IDOK, Run(settings,
                      [&](HWND dialog) {
                        seen.folderAndSubfolders = IsChecked(dialog, CSlideshowGeneralPage::kTypeIds[2]);
                        seen.intervalText = Text(dialog, CSlideshowGeneralPage::kIntervalId);
                        seen.cursor = IsChecked(dialog, CSlideshowOptionsPage::kCheckIds[0]);
                        seen.loop = IsChecked(dialog, CSlideshowOptionsPage::kCheckIds[2]);
                        // The index of a type button is not the record's Type: entry 0 writes 1,
                        // while entry 2 was the one checked for Type 2.
                        Click(dialog, CSlideshowGeneralPage::kTypeIds[0]);
                        // The field shows "3.0 s" for 3000 but also takes a bare number of
                        // seconds: "2.25" is written as 2250 milliseconds.
                        Type(dialog, CSlideshowGeneralPage::kIntervalId, L"2.25");
                        // The box says show while the record says skip, so unticking it turns the
                        // skip flags on.
                        Click(dialog, CSlideshowGeneralPage::kShowVideoId);
                        // Loop was seeded off, so one click turns it on.
                        Click(dialog, CSlideshowOptionsPage::kCheckIds[2]);
                        // The header was seeded as visible, so this click hides it. The controls'
                        // state has to be read after it, and the three results are joined by "or"
                        // so that a single control left enabled fails the check.
                        Click(dialog, CSlideshowHeaderPage::kHeaderVisibleId);
                        seen.headerEnabled = IsEnabled(dialog, CSlideshowHeaderPage::kHeaderTemplateId) ||
                                             IsEnabled(dialog, CSlideshowHeaderPage::kHeaderWindowAlignId) ||
                                             IsEnabled(dialog, CSlideshowHeaderPage::kHeaderFontId);
                        Type(dialog, CSlideshowHeaderPage::kFooterTemplateId, L"{F}");
                        Click(dialog, CSlideshowEffectsPage::kAllOffId);
                      },
                      IDOK));
  EXPECT_TRUE(seen.folderAndSubfolders);
  EXPECT_EQ(seen.intervalText, L"3.0 s");
  EXPECT_TRUE(seen.cursor);
  EXPECT_FALSE(seen.loop);
  EXPECT_FALSE(seen.headerEnabled) << "a hidden header's controls are disabled";

  // The same checks run on the caller's record, which the pages wrote, and on the stored copy,
  // which OK wrote. A field missing from either the saving or the loading fails on the second
  // pass.
  for (const SlideShowSettings& s : {settings, Stored()}) {
    EXPECT_EQ(s.Type, 1);
    EXPECT_EQ(s.Interval11, 2250);
    EXPECT_TRUE(s.SkipVideo);
    EXPECT_TRUE(s.SkipAGifFlic) << "the video box stands for animations too";
    EXPECT_TRUE(s.Loop);
    EXPECT_EQ(s.CursorDelay, 1000) << "any delay becomes the usual one once the options page stores";
    EXPECT_FALSE(s.Header);
    EXPECT_EQ(s.szFooter, L"{F}");
    for (int i = 0; i < kSlideShowEffectCount; ++i) EXPECT_FALSE(s.Effect[i]) << i;
  }
}

TEST_F(SlideShowSheetTest, CancelWritesNothingButTheRecordKeepsWhatThePagesWrote) {
  SlideShowSettings settings;
  EXPECT_EQ(IDCANCEL, Run(settings,
                          [](HWND dialog) {
                            Click(dialog, CSlideshowGeneralPage::kAdvanceIds[0]);
                            Click(dialog, CSlideshowOptionsPage::kCheckIds[3]);
                          },
                          IDCANCEL));
  // The pages write at once and Cancel does not roll the record back, so a caller that needs the
  // earlier values after Cancel has to keep its own copy.
  EXPECT_TRUE(settings.ManualMode11);
  EXPECT_TRUE(settings.RandomOrder);
  // Written asks for a value with -7 as the fallback, so an absent key is told apart from one that
  // holds the defaults.
  EXPECT_FALSE(Written(kLastUsed));
  EXPECT_FALSE(Stored().ManualMode11);
}

TEST_F(SlideShowSheetTest, TheIntervalStaysWithinHalfASecondAndFiveMinutes) {
  struct Row {
    const wchar_t* typed;
    int milliseconds;
  };
  // The rows cover both bounds: 0.1 s would be 100 ms and is raised to 500, 0.5 s sits on the
  // lower bound and stays, 12 s lies between, and 1000 s would be 1,000,000 ms and is cut to
  // 300,000.
  for (const Row& row : {Row{L"0.1", 500}, Row{L"0.5", 500}, Row{L"12", 12000}, Row{L"1000", 300000}}) {
    SCOPED_TRACE(kp::WideToUtf8(row.typed));
    // A new record does not mean a new start: OK of the row before has stored its interval, and
    // the dialog opens with that. The typed text therefore has to replace the field's content, not
    // add to it.
    SlideShowSettings settings;
    bool intervalEnabled = false;
    Run(settings,
        [&](HWND dialog) {
          // The interval field is usable when the show advances by itself, so this choice is made
          // before the field is read and typed into.
          Click(dialog, CSlideshowGeneralPage::kAdvanceIds[1]);
          intervalEnabled = IsEnabled(dialog, CSlideshowGeneralPage::kIntervalId);
          Type(dialog, CSlideshowGeneralPage::kIntervalId, row.typed);
        },
        IDOK);
    EXPECT_TRUE(intervalEnabled);
    EXPECT_EQ(settings.Interval11, row.milliseconds);
    EXPECT_FALSE(settings.ManualMode11);
  }
  // Advancing by hand leaves the interval nothing to say.
  SlideShowSettings settings;
  // Starts as the opposite of what is expected, so the test also fails if the act never ran.
  bool intervalEnabled = true;
  Run(settings,
      [&](HWND dialog) {
        Click(dialog, CSlideshowGeneralPage::kAdvanceIds[0]);
        intervalEnabled = IsEnabled(dialog, CSlideshowGeneralPage::kIntervalId);
      },
      IDOK);
  EXPECT_FALSE(intervalEnabled);
}

TEST_F(SlideShowSheetTest, ARunningShowLocksWhatItShowsWhileTheDefaultsStillApply) {
  SlideShowSettings last;
  LoadSlideShowSettings(kLastUsed, last, TRUE, FALSE);
  last.Type = 2;
  // Type, SkipAudio and Monitor are seeded away from the defaults, so the values checked after the
  // click on the defaults button can't be ones that were there already.
  last.SkipAudio = TRUE;
  last.Monitor = 3;
  SaveSlideShowSettings(kLastUsed, last, FALSE);
  SlideShowSettings settings;
  std::vector<int> enabled;
  bool presetChosen = true;
  Run(
      settings,
      [&](HWND dialog) {
        // Collects the enabled ids instead of stopping at the first, so that a failure can say how
        // many controls were left open.
        for (const int id : CSlideshowGeneralPage::kContentIds) {
          if (IsEnabled(dialog, id)) enabled.push_back(id);
        }
        // The defaults come first and the single change after them: the change has to survive in
        // the record, and it is what empties the preset combo. CB_GETCURSEL answers CB_ERR when no
        // entry is chosen.
        Click(dialog, CSlideshowSheet::kDefaultsId);
        Click(dialog, CSlideshowOptionsPage::kCheckIds[1]);
        presetChosen = ::SendDlgItemMessageW(dialog, CSlideshowSheet::kPresetComboId, CB_GETCURSEL, 0, 0) != CB_ERR;
      },
      IDOK, TRUE);
  EXPECT_TRUE(enabled.empty()) << enabled.size() << " content controls enabled";
  // Locking the content controls does not keep the defaults button from writing the content
  // fields: Type goes from the seeded 2 to 0 and SkipAudio from on to off.
  EXPECT_EQ(settings.Type, 0) << "the defaults";
  EXPECT_FALSE(settings.SkipAudio);
  EXPECT_TRUE(settings.ShowHistogram);
  EXPECT_FALSE(presetChosen) << "a change clears the preset's choice";
}

// The host has one monitor: the combo offers only its entry for no monitor chosen.
TEST_F(SlideShowSheetTest, OneMonitorLeavesTheComboDisabledOnItsFirstEntry) {
  SlideShowSettings settings;
  bool comboEnabled = true;
  std::wstring shown;
  Run(settings,
      [&](HWND dialog) {
        comboEnabled = IsEnabled(dialog, CSlideshowGeneralPage::kMonitorId);
        shown = Text(dialog, CSlideshowGeneralPage::kMonitorId);
        // Turning audio off shows that the page still stores its changes while the monitor combo
        // is disabled, and that Monitor stays 0 when it does.
        Click(dialog, CSlideshowGeneralPage::kShowAudioId);
      },
      IDOK);
  EXPECT_FALSE(comboEnabled);
  EXPECT_EQ(shown, L"Default monitor");
  EXPECT_EQ(settings.Monitor, 0);
  EXPECT_TRUE(settings.SkipAudio);
}

TEST_F(SlideShowSheetTest, APresetChosenReloadsEveryPage) {
  SlideShowSettings preset;
  LoadSlideShowSettings(L"Dialogs\\Slideshow\\Preset0", preset, TRUE, FALSE);
  preset.RandomOrder = TRUE;
  preset.PlayMusic = TRUE;
  preset.UseEffects = FALSE;
  SaveSlideShowSettings(L"Dialogs\\Slideshow\\Preset0", preset, FALSE);
  // A preset takes two parts: its settings under a key of their own, and a numbered entry below
  // the manager key that gives the shown name and the name of that settings key. The count says
  // how many entries there are.
  KbaSaveRegIntW(L"Dialogs\\Slideshow\\Manager", L"count", 1, 0);
  KbaSaveRegIntW(L"Dialogs\\Slideshow\\Manager", L"unique", 1, 0);
  KbaSaveRegStringW(L"Dialogs\\Slideshow\\Manager\\0", L"name", L"Party", 0);
  KbaSaveRegStringW(L"Dialogs\\Slideshow\\Manager\\0", L"keyName", L"Preset0", 0);
  SlideShowSettings settings;
  struct Seen {
    bool random, music, effectsListEnabled;
  } seen{};
  Run(settings,
      [&](HWND dialog) {
        // The one preset is entry 2 of the combo, behind two entries that are there without it.
        Choose(dialog, CSlideshowSheet::kPresetComboId, 2);
        seen.random = IsChecked(dialog, CSlideshowOptionsPage::kCheckIds[3]);
        seen.music = IsChecked(dialog, CSlideshowMusicPage::kPlayMusicId);
        seen.effectsListEnabled = IsEnabled(dialog, CSlideshowEffectsPage::kListId);
      },
      IDOK);
  EXPECT_TRUE(seen.random);
  EXPECT_TRUE(seen.music);
  EXPECT_FALSE(seen.effectsListEnabled);
  // The choice of a preset goes through the record, so OK stores the preset's values as the last
  // used ones.
  EXPECT_TRUE(Stored().RandomOrder);
  EXPECT_TRUE(Stored().Effect[0]) << "switched-off effects keep their choices";
}

TEST_F(SlideShowSheetTest, ReopensOnThePageLeftOpen) {
  SlideShowSettings settings;
  // The page is changed and the dialog cancelled. Each Run builds a new sheet, so the index must
  // be kept outside the sheet object, and Cancel must not prevent that.
  Run(settings, [](HWND dialog) { ::SendMessageW(PropertySheetOf(dialog), PSM_SETCURSEL, 3, 0); }, IDCANCEL);
  int active = -1;
  Run(settings,
      [&](HWND dialog) {
        active = static_cast<int>(::SendMessageW(
            reinterpret_cast<HWND>(::SendMessageW(PropertySheetOf(dialog), PSM_GETTABCONTROL, 0, 0)), TCM_GETCURSEL,
            0, 0));
      },
      IDCANCEL);
  EXPECT_EQ(active, 3);
}

TEST_F(SlideShowSheetTest, TheCaptionOnlyFormShowsOnePageUnderTheViewersKey) {
  SlideShowSettings settings;
  struct Seen {
    std::wstring title;
    int pages;
    bool general;
  } seen{};
  EXPECT_EQ(IDOK, Run(
                      settings,
                      [&](HWND dialog) {
                        seen.title = [&] {
                          wchar_t title[64] = {};
                          ::GetWindowTextW(dialog, title, 64);
                          return std::wstring(title);
                        }();
                        // PSM_GETTABCONTROL returns the tab control's handle as a message result.
                        // The sheet is found from the header page, the one page this form has.
                        const HWND tabs = reinterpret_cast<HWND>(::SendMessageW(
                            ::GetParent(WindowWith(dialog, CSlideshowHeaderPage::kHeaderVisibleId)),
                            PSM_GETTABCONTROL, 0, 0));
                        seen.pages = static_cast<int>(::SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0));
                        // WindowWith gives null for a control that no page holds, which shows that
                        // the general page was not created at all.
                        seen.general = WindowWith(dialog, CSlideshowGeneralPage::kIntervalId) != nullptr;
                        // The bar to the right, its text to the left: the combos' entries come
                        // from the template.
                        Choose(dialog, CSlideshowHeaderPage::kHeaderWindowAlignId, 2);
                        Choose(dialog, CSlideshowHeaderPage::kHeaderTextAlignId, 0);
                        Click(dialog, CSlideshowHeaderPage::kFooterVisibleId);
                      },
                      IDOK, FALSE, TRUE));
  EXPECT_EQ(seen.title, L"Viewer");
  EXPECT_EQ(seen.pages, 1);
  EXPECT_FALSE(seen.general);
  EXPECT_FALSE(settings.Footer);
  EXPECT_EQ(settings.HeaderWndAlign, 2);
  EXPECT_EQ(settings.HeaderTxtAlign, 0);
  EXPECT_FALSE(Written(L"Dialogs\\Viewer\\LastUsed")) << "the preferences store the captions themselves";
  EXPECT_FALSE(Written(kLastUsed));
}

// A caption's font button opens the font dialog on that caption's font and text colour; what
// OK chose there is the caption's and is stored, what Cancel left is not.
TEST_F(SlideShowSheetTest, AFontButtonStoresTheFontAndColourChosenInTheFontDialog) {
  SlideShowSettings last;
  LoadSlideShowSettings(kLastUsed, last, TRUE, FALSE);
  // Both captions must be visible, since a hidden caption's controls, its font button among them,
  // are disabled and would not open the dialog.
  last.Header = last.Footer = TRUE;
  last.HeaderFgColor = RGB(0, 0, 128);
  // Regular and upright to begin with, so that the bold italic style chosen later is a real change
  // in both fields.
  last.HeaderFont.lfWeight = FW_NORMAL;
  last.HeaderFont.lfItalic = 0;
  SaveSlideShowSettings(kLastUsed, last, FALSE);
  struct Answer {
    int button;
    std::wstring colorShown;
  } header{IDOK, {}}, footer{IDCANCEL, {}};
  // Queues the answer to the next font dialog. It has to be called before the click on the font
  // button, because that click opens a nested modal dialog and returns after it is answered.
  const auto answer = [](Answer& with) {
    null_host::WhenIdle([&with] {
      const HWND font = ::GetActiveWindow();
      wchar_t color[32] = {};
      ::SendDlgItemMessageW(font, kFontColorId, CB_GETLBTEXT,
                            static_cast<WPARAM>(::SendDlgItemMessageW(font, kFontColorId, CB_GETCURSEL, 0, 0)),
                            reinterpret_cast<LPARAM>(color));
      // The shown colour is recorded before anything is changed, as it proves which colour the
      // dialog was opened with. After that, style entry 3 (bold italic), 20 points and colour
      // entry 9 (red) are set, whichever button then answers.
      with.colorShown = color;
      ::SendDlgItemMessageW(font, kFontStyleId, LB_SETCURSEL, 3, 0);
      ::SetDlgItemTextW(font, kFontSizeId, L"20");
      ::SendDlgItemMessageW(font, kFontColorId, CB_SETCURSEL, 9, 0);
      ::SendDlgItemMessageW(font, with.button, BM_CLICK, 0, 0);
    });
  };
  SlideShowSettings settings;
  EXPECT_EQ(IDOK, Run(settings,
                      [&](HWND dialog) {
                        answer(header);
                        Click(dialog, CSlideshowHeaderPage::kHeaderFontId);
                        answer(footer);
                        Click(dialog, CSlideshowHeaderPage::kFooterFontId);
                      },
                      IDOK));
  EXPECT_EQ(header.colorShown, L"Navy");
  EXPECT_NE(footer.colorShown, L"") << "the footer's button opened the dialog too";
  HDC screen = ::GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ::ReleaseDC(nullptr, screen);
  for (const SlideShowSettings& s : {settings, Stored()}) {
    EXPECT_EQ(s.HeaderFont.lfWeight, FW_BOLD);
    EXPECT_EQ(s.HeaderFont.lfItalic, 1);
    // A negative lfHeight asks for the character height without the internal leading. At 96 dots
    // per inch 20 points give 20 * 96 / 72 = 26.67, rounded by MulDiv to 27, so the field holds
    // -27.
    EXPECT_EQ(s.HeaderFont.lfHeight, -MulDiv(20, dpi, 72));
    EXPECT_EQ(std::wstring(s.HeaderFont.lfFaceName), std::wstring(last.HeaderFont.lfFaceName));
    EXPECT_EQ(s.HeaderFgColor, RGB(255, 0, 0));
    // The footer's dialog got the same style, size and colour but was cancelled, so its three
    // fields must still equal the seeded ones.
    EXPECT_EQ(s.FooterFont.lfHeight, last.FooterFont.lfHeight);
    EXPECT_EQ(s.FooterFont.lfWeight, last.FooterFont.lfWeight);
    EXPECT_EQ(s.FooterFgColor, last.FooterFgColor);
  }
}

TEST_F(SlideShowSheetTest, AShallowScreenNeverKeepsTheEffectsThatNeedThirtyTwoBits) {
  SlideShowSettings settings;
  std::vector<int> enabledEntries;
  Run(settings,
      [&](HWND dialog) {
        auto* page = PageWith<CSlideshowEffectsPage>(dialog, CSlideshowEffectsPage::kListId);
        // The depth is set before the click on the all-on button, so that the button has to leave
        // out the effects that need more than 24 bits.
        page->SetScreenDepth(24);
        Click(dialog, CSlideshowEffectsPage::kAllOnId);
        const HWND list = ::GetDlgItem(page->m_hWnd, CSlideshowEffectsPage::kListId);
        // FromHandlePermanent returns just the object already attached to the window and makes no
        // temporary one, so the cast reaches the page's own list with its state for each entry.
        auto* checks = dynamic_cast<CCheckListBox*>(CWnd::FromHandlePermanent(list));
        for (int i = 0; i < kSlideShowEffectCount; ++i) {
          if (checks->IsEnabled(i)) enabledEntries.push_back(i);
        }
      },
      IDOK);
  EXPECT_EQ(enabledEntries.size(), static_cast<size_t>(kSlideShowEffectCount - 4));
  for (int i = 0; i < kSlideShowEffectCount; ++i) {
    EXPECT_EQ(settings.Effect[i] != FALSE, SlideShowEffectRunsAt(i, 24)) << i;
  }
  // Names the four effects by index, apart from SlideShowEffectRunsAt, so that a mistake shared by
  // the dialog and that function would still show.
  EXPECT_FALSE(settings.Effect[0] || settings.Effect[1] || settings.Effect[25] || settings.Effect[26]);
}

TEST_F(SlideShowSheetTest, TheMusicListIsAddedToRemovedFromAndReordered) {
  const fs::path folder = kelvo::test::MakeTempDir("music");
  std::vector<std::wstring> files;
  for (const char* name : {"a.mp3", "b.ogg", "c.wav"}) {
    std::ofstream(folder / name) << "sound";
    files.push_back(kp::Utf8ToWide((folder / name).string()));
  }
  SlideShowSettings settings;
  // A snapshot of the record's list after each action, taken while the dialog is open, as the page
  // writes the list after each change.
  std::vector<std::vector<std::wstring>> steps;
  bool removeAllEnabled = true;
  Run(settings,
      [&](HWND dialog) {
        auto* page = PageWith<CSlideshowMusicPage>(dialog, CSlideshowMusicPage::kPlayMusicId);
        Click(dialog, CSlideshowMusicPage::kPlayMusicId);
        page->AddFiles(files);
        steps.push_back(Paths(settings.MusicFiles));
        // The last file dragged before the first: the list reports the end of the move.
        page->List().MoveItem(2, 0);
        ::SendMessageW(page->m_hWnd, WM_EXTLIST_NOTIFY, MAKEWPARAM(0, kExtListEndUpdate), 0);
        steps.push_back(Paths(settings.MusicFiles));
        // After the move the order is c, a, b, so index 1 is a.mp3 and its removal leaves c, b.
        page->List().SetCurSel(1, TRUE, FALSE);
        Click(dialog, CSlideshowMusicPage::kRemoveId);
        steps.push_back(Paths(settings.MusicFiles));
        Click(dialog, CSlideshowMusicPage::kRemoveAllId);
        removeAllEnabled = IsEnabled(dialog, CSlideshowMusicPage::kRemoveAllId);
      },
      IDOK);
  const std::vector<std::vector<std::wstring>> expected = {
      {files[0], files[1], files[2]}, {files[2], files[0], files[1]}, {files[2], files[1]}};
  EXPECT_EQ(steps, expected);
  EXPECT_FALSE(settings.MusicFiles) << "an empty list leaves no list at all";
  EXPECT_FALSE(removeAllEnabled);
  EXPECT_TRUE(settings.PlayMusic);
  EXPECT_FALSE(Stored().MusicFiles);

  // Reopened, the stored list comes back in its order.
  settings.MusicFiles.reset(nullptr);
  SlideShowSettings last = Stored();
  // The zeros are appended as characters, so the string keeps them and its size counts them: b,
  // zero, a, zero, and the zero that closes the list. Copying the whole size therefore brings the
  // terminators along.
  const std::wstring two = files[1] + L'\0' + files[0] + L'\0' + L'\0';
  auto* list = new wchar_t[two.size()];
  std::wmemcpy(list, two.data(), two.size());
  // The array passes to the record here, so the test does not delete it.
  last.MusicFiles.reset(list);
  SaveSlideShowSettings(kLastUsed, last, FALSE);
  std::vector<std::wstring> shown;
  Run(settings,
      [&](HWND dialog) {
        auto* page = PageWith<CSlideshowMusicPage>(dialog, CSlideshowMusicPage::kPlayMusicId);
        for (int i = 0; i < page->List().GetItemCount(); ++i) shown.emplace_back(page->List().GetItemFile(i));
      },
      IDCANCEL);
  // The stored order, b before a, is not alphabetical, so a list that sorted its files on loading
  // would fail.
  EXPECT_EQ(shown, (std::vector<std::wstring>{files[1], files[0]}));
  fs::remove_all(folder);
}

// The open dialog of the add button, on a folder of three sound files and a photo: two files
// chosen there are appended in the order the dialog gives them.
TEST_F(SlideShowSheetTest, AddAppendsTheFilesChosenInTheOpenDialog) {
  const fs::path folder = kelvo::test::MakeTempDir("chosen");
  for (const char* name : {"a.mp3", "b.ogg", "c.wav", "d.jpg"}) std::ofstream(folder / name) << "data";
  // The current folder belongs to the whole process, so it is remembered and put back before the
  // temporary folder is removed.
  const fs::path before = fs::current_path();
  fs::current_path(folder);  // the dialog opens on the current folder
  SlideShowSettings settings;
  int listed = 0;
  Run(settings,
      [&](HWND dialog) {
        Click(dialog, CSlideshowMusicPage::kPlayMusicId);
        // Queued before the click on the add button, which stays in the open dialog's modal loop
        // until the dialog is answered. The outer act goes on after that, and Run then clicks OK.
        null_host::WhenIdle([&] {
          const HWND open = ::GetActiveWindow();
          listed = static_cast<int>(::SendDlgItemMessageW(open, kFileListId, LVM_GETITEMCOUNT, 0, 0));
          // Items 0 and 2 are a.mp3 and c.wav. Leaving out the one between them shows that the
          // selection is taken item by item, not as a range.
          for (const int item : {0, 2}) {
            LVITEMW state{};
            state.state = state.stateMask = LVIS_SELECTED;
            ::SendDlgItemMessageW(open, kFileListId, LVM_SETITEMSTATE, static_cast<WPARAM>(item),
                                  reinterpret_cast<LPARAM>(&state));
          }
          ::SetFocus(::GetDlgItem(open, kFileNameId));
          ::SendDlgItemMessageW(open, IDOK, BM_CLICK, 0, 0);
        });
        Click(dialog, CSlideshowMusicPage::kAddId);
      },
      IDOK);
  fs::current_path(before);
  // The dialog gets its folder from the current path, which the system reports with symbolic links
  // resolved. The expected paths are resolved too, or they would differ where the temporary folder
  // lies behind a link.
  const std::wstring chosen = kp::Utf8ToWide(fs::canonical(folder).string());
  EXPECT_EQ(listed, 3) << "the sound files of the filter's first row";
  EXPECT_EQ(Paths(settings.MusicFiles), (std::vector<std::wstring>{chosen + L"/a.mp3", chosen + L"/c.wav"}));
  fs::remove_all(folder);
}

TEST(MusicPathFromSelectionTest, ADriveRootLosesItsSecondBackslash) {
  // In the source each backslash is doubled: the input holds two of them after the colon, as when
  // a separator is put behind a root that already ends in one, and the result holds one. The other
  // two paths have no doubled separator and come back unchanged.
  EXPECT_EQ(MusicPathFromSelection(L"C:\\\\song.mp3"), L"C:\\song.mp3");
  EXPECT_EQ(MusicPathFromSelection(L"C:\\music\\song.mp3"), L"C:\\music\\song.mp3");
  EXPECT_EQ(MusicPathFromSelection(L"/home/me/song.mp3"), L"/home/me/song.mp3");
}

}  // namespace
