// SPDX-License-Identifier: GPL-3.0-or-later
// The slide show's settings in the registry: defaults, a full record written and read back,
// the stored kind of show, the monitor only with more than one, the captions alone and the
// music list.
#include "klu/viewer/slide_show_settings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kba/registry.h"
#include "kba/runtime.h"
#include "klu/controls/theme/theme_manager.h"
#include "platform/gdi/objects.h"
#include "platform/ui/window_host.h"

namespace {

// The key lies below Dialogs, the branch that SetUp and TearDown delete, so each test starts with
// nothing stored.
constexpr const wchar_t* kKey = L"Dialogs\\Slideshow\\LastUsed";
// Passed as the fallback when reading a raw value, so an absent value can be told from a stored 0.
// None of the tests stores this number.
constexpr int kMissing = -12345;

// A host with two screens, for the monitor value.
class TwoScreenHost final : public kp::ui::WindowHost {
 public:
  // The second screen begins at x = 1920, where the first ends. What matters to the test is that
  // there are two.
  std::vector<kp::ui::HostScreen> Screens() override {
    return {{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 96, true}, {{1920, 0, 3200, 1024}, {1920, 0, 3200, 1024}, 96, false}};
  }
  // The remaining members are stubs: the test that installs this host opens no window.
  uint64_t NowMs() override { return 0; }
  POINT CursorPos() override { return {}; }
  void SetCursorPos(POINT) override {}
  void SetCursorShape(HCURSOR) override {}
  void TopLevelCreated(HWND) override {}
  void TopLevelMoved(HWND, const RECT&) override {}
  void TopLevelShown(HWND, bool) override {}
  void TopLevelDestroyed(HWND) override {}
  void Present(HWND, const RECT&) override {}
};

// A record with every stored field away from its default.
SlideShowSettings Changed() {
  SlideShowSettings s;
  s.Type = 2;
  s.Loop = FALSE;
  s.ManualMode11 = s.RandomOrder = TRUE;
  s.Interval11 = 7500;
  s.CursorDelay = 0;
  s.Header = s.Footer = FALSE;
  s.SkipAudio = s.SkipVideo = s.SkipAGifFlic = s.SkipVector = s.SkipBitmap = s.RightButton = TRUE;
  s.PlayImageAudio = FALSE;
  s.ShowPreviewPane = TRUE;
  s.szHeader = L"{NAME} <b>&amp;</b>";
  s.szFooter = L"";
  s.HeaderWndAlign = 0;
  s.HeaderTxtAlign = 2;
  s.FooterWndAlign = 2;
  s.FooterTxtAlign = 0;
  // The two fonts differ from each other in height, weight, slant and face, so mixing up header
  // and footer would show.
  s.HeaderFont.lfHeight = -17;
  s.HeaderFont.lfWeight = 700;
  std::wcscpy(s.HeaderFont.lfFaceName, L"DejaVu Serif");
  s.FooterFont.lfItalic = 1;
  std::wcscpy(s.FooterFont.lfFaceName, L"DejaVu Sans Mono");
  // Three unequal bytes, so a change in their order on the way through the registry would show.
  s.HeaderBgColor = 0x102030;
  s.FooterBgColor = 0xFFFFFF;
  s.HeaderFgColor = 0xFF00FF;
  s.FooterFgColor = 0x00FF00;
  s.BgColor = 0x808080;
  s.ShowHistogram = TRUE;
  s.NoScreenSaver = s.RotateByFlag = FALSE;
  s.Monitor = 1;
  s.UseEffects = FALSE;
  // Turns on effects 1, 4, 7 and so on. Effect 0, the one that is on by default, is off here.
  for (int i = 0; i < kSlideShowEffectCount; ++i) s.Effect[i] = i % 3 == 1;
  s.MouseZoom = s.InformationInputPanel = s.DoNotShowMediaBar = s.PlayMusic = TRUE;
  // The written final \0 and the literal's own terminator together end the list with two zeros.
  // std::size counts them: 12 + 1 + 15 + 1 + 1 = 30 characters.
  static const wchar_t kMusic[] = L"/music/a.ogg\0/music/b c.flac\0";
  wchar_t* music = new wchar_t[std::size(kMusic)];
  std::wmemcpy(music, kMusic, std::size(kMusic));
  // The list takes over the heap array, which is why the static literal is copied first.
  s.MusicFiles.reset(music);
  return s;
}

std::wstring ListOf(const DoubleZeroList& list) {
  // Building the string from pointer and length keeps the zeros between the entries, where a plain
  // conversion would stop after the first file. A null list gets a text of its own, so it doesn't
  // compare equal to an empty one.
  return list ? std::wstring(list.get(), list.size()) : L"(null)";
}

// Every stored field of two records, compared one by one.
void ExpectSameStored(const SlideShowSettings& a, const SlideShowSettings& b) {
  // StartIndex and ProgressWindow are left out on purpose: they belong to the running show and
  // loading doesn't touch them.
  EXPECT_EQ(a.Type, b.Type);
  // Pointers to members let one loop compare the switches. A failure reports the position in this
  // array, counted from 0, so "switch 4" is Footer. A new stored switch has to be added here to be
  // covered.
  const BOOL SlideShowSettings::*switches[] = {
      &SlideShowSettings::Loop,          &SlideShowSettings::ManualMode11,    &SlideShowSettings::RandomOrder,
      &SlideShowSettings::Header,        &SlideShowSettings::Footer,          &SlideShowSettings::SkipAudio,
      &SlideShowSettings::SkipVideo,     &SlideShowSettings::SkipAGifFlic,    &SlideShowSettings::SkipVector,
      &SlideShowSettings::SkipBitmap,    &SlideShowSettings::RightButton,     &SlideShowSettings::PlayImageAudio,
      &SlideShowSettings::ShowPreviewPane, &SlideShowSettings::ShowHistogram, &SlideShowSettings::NoScreenSaver,
      &SlideShowSettings::RotateByFlag,  &SlideShowSettings::UseEffects,      &SlideShowSettings::MouseZoom,
      &SlideShowSettings::InformationInputPanel, &SlideShowSettings::DoNotShowMediaBar, &SlideShowSettings::PlayMusic};
  for (size_t i = 0; i < std::size(switches); ++i) EXPECT_EQ(a.*switches[i], b.*switches[i]) << "switch " << i;
  EXPECT_EQ(a.Interval11, b.Interval11);
  EXPECT_EQ(a.CursorDelay, b.CursorDelay);
  EXPECT_EQ(a.szHeader, b.szHeader);
  EXPECT_EQ(a.szFooter, b.szFooter);
  EXPECT_EQ(a.HeaderWndAlign, b.HeaderWndAlign);
  EXPECT_EQ(a.HeaderTxtAlign, b.HeaderTxtAlign);
  EXPECT_EQ(a.FooterWndAlign, b.FooterWndAlign);
  EXPECT_EQ(a.FooterTxtAlign, b.FooterTxtAlign);
  for (const auto font : {&SlideShowSettings::HeaderFont, &SlideShowSettings::FooterFont}) {
    // The fonts are compared by the members the tests set, not byte by byte, so leftovers behind
    // the end of a face name don't count.
    EXPECT_EQ((a.*font).lfHeight, (b.*font).lfHeight);
    EXPECT_EQ((a.*font).lfWeight, (b.*font).lfWeight);
    EXPECT_EQ((a.*font).lfItalic, (b.*font).lfItalic);
    EXPECT_EQ(std::wstring((a.*font).lfFaceName), std::wstring((b.*font).lfFaceName));
  }
  EXPECT_EQ(a.HeaderBgColor, b.HeaderBgColor);
  EXPECT_EQ(a.FooterBgColor, b.FooterBgColor);
  EXPECT_EQ(a.HeaderFgColor, b.HeaderFgColor);
  EXPECT_EQ(a.FooterFgColor, b.FooterFgColor);
  EXPECT_EQ(a.BgColor, b.BgColor);
  EXPECT_EQ(a.Monitor, b.Monitor);
  for (int i = 0; i < kSlideShowEffectCount; ++i) EXPECT_EQ(a.Effect[i], b.Effect[i]) << "effect " << i;
  EXPECT_EQ(ListOf(a.MusicFiles), ListOf(b.MusicFiles));
}

class SlideShowSettingsTest : public testing::Test {
 protected:
  void SetUp() override {
    KbaInit();
    // The root is set before the first delete, so that the delete works below the test's own root.
    // Clearing at the start as well removes what an aborted run may have left.
    KbaSetRegRoot("Software\\KelvoSlideShowSettingsTest");
    KbaDeleteRegKeyRecursiveW(L"Dialogs", 0);
  }
  void TearDown() override {
    KbaDeleteRegKeyRecursiveW(L"Dialogs", 0);
    KbaDone();
  }
  // The full int range keeps the loader from clamping, so the tests see the number as it is
  // stored.
  static int Stored(const wchar_t* name) { return KbaLoadRegIntW(kKey, name, kMissing, INT_MIN, INT_MAX, 0); }
  // Starts from a fresh record, so a field the loader leaves alone shows its default.
  static SlideShowSettings Loaded(BOOL defaultsOnly = FALSE, BOOL skipCaptions = FALSE) {
    SlideShowSettings settings;
    LoadSlideShowSettings(kKey, settings, defaultsOnly, skipCaptions);
    return settings;
  }
};

TEST_F(SlideShowSettingsTest, AnEmptyKeyGivesTheDefaultsAndKeepsTheRunTimeFields) {
  // Starting from changed values makes the loader put each default back itself. With a fresh
  // record, a loader that skipped absent values would pass too.
  SlideShowSettings settings = Changed();
  settings.StartIndex = 41;
  // A made-up handle that is compared and never used as a window.
  settings.ProgressWindow = reinterpret_cast<HWND>(0x1234);
  LoadSlideShowSettings(kKey, settings, FALSE, FALSE);
  ExpectSameStored(settings, SlideShowSettings{});
  EXPECT_EQ(settings.StartIndex, 41);
  EXPECT_EQ(settings.ProgressWindow, reinterpret_cast<HWND>(0x1234));
  // The defaults themselves, as users first meet them.
  EXPECT_EQ(settings.Type, 0);
  EXPECT_TRUE(settings.Loop && settings.Header && settings.Footer && settings.PlayImageAudio);
  EXPECT_TRUE(settings.NoScreenSaver && settings.RotateByFlag && settings.UseEffects);
  EXPECT_EQ(settings.Interval11, 3000);
  EXPECT_EQ(settings.CursorDelay, 1000);
  EXPECT_EQ(settings.szHeader, L"({II}/{IC}) {NAME#S:\".\"}{EXT}");
  EXPECT_EQ(settings.szFooter, L"{T#S:\" - \"}{TC}\r\n{ET} {F#P:\"F\"} {ISO#P} {FL#P:\"f=\"} {FLASH#P}");
  EXPECT_EQ(settings.HeaderBgColor, 0xE6E6E6u);
  EXPECT_EQ(settings.FooterFgColor, 0u);
  EXPECT_TRUE(settings.Effect[0]);
  for (int i = 1; i < kSlideShowEffectCount; ++i) EXPECT_FALSE(settings.Effect[i]) << i;
  EXPECT_FALSE(settings.MusicFiles);
}

TEST_F(SlideShowSettingsTest, BothCaptionFontsStartAsTheThemesDialogFont) {
  // The theme has to be ready before the record is made, as the caption fonts are taken from its
  // dialog font.
  ASSERT_TRUE(theThemeManager.Initialize(0, 0, 100, 0));
  LOGFONTW dialog{};
  // GetObjectW returns the number of bytes it filled in, so the full size means a complete
  // LOGFONTW.
  ASSERT_EQ(GetObjectW(theThemeManager.GetDialogFont(), sizeof dialog, &dialog), static_cast<int>(sizeof dialog));
  const SlideShowSettings settings = Loaded(TRUE);
  // Both sides hold LOGFONTW values by now and not font handles, so the theme can go before the
  // comparison.
  theThemeManager.Release();
  for (const LOGFONTW& font : {settings.HeaderFont, settings.FooterFont}) {
    EXPECT_EQ(std::wstring(font.lfFaceName), std::wstring(dialog.lfFaceName));
    // Two empty names would compare equal, so the theme's name must not be empty.
    EXPECT_NE(dialog.lfFaceName[0], L'\0');
    EXPECT_EQ(font.lfHeight, dialog.lfHeight);
    EXPECT_EQ(font.lfWeight, dialog.lfWeight);
  }
}

TEST_F(SlideShowSettingsTest, ARecordWrittenReadsBackWholeWithTwoMonitors) {
  TwoScreenHost host;
  // The monitor is stored and read only with more than one screen, so the host must be in place
  // before saving and stay until loading is done.
  kp::ui::WindowHost* previous = kp::ui::SetWindowHost(&host);
  const SlideShowSettings changed = Changed();
  SaveSlideShowSettings(kKey, changed, FALSE);
  ExpectSameStored(Loaded(), changed);
  EXPECT_EQ(Stored(L"Monitor"), 1);
  // Loading only the defaults reads nothing of what is stored.
  ExpectSameStored(Loaded(TRUE), SlideShowSettings{});
  // The host is a local object and must be replaced before it goes out of scope. The checks above
  // are EXPECTs, which don't leave the test early and so can't skip this line.
  kp::ui::SetWindowHost(previous);
}

TEST_F(SlideShowSettingsTest, WithOneMonitorTheMonitorIsNeitherWrittenNorRead) {
  SlideShowSettings settings = Changed();
  SaveSlideShowSettings(kKey, settings, FALSE);
  EXPECT_EQ(Stored(L"Monitor"), kMissing);
  // Written by hand to test the reading side: without a stored 1, a result of 0 would prove
  // nothing.
  KbaSaveRegIntW(kKey, L"Monitor", 1, 0);
  EXPECT_EQ(Loaded().Monitor, 0);
}

TEST_F(SlideShowSettingsTest, TheKindOfShowIsStoredWithZeroAndOneSwappedAndClamped) {
  struct Case {
    int field;
    int stored;
  };
  // The raw value shows the swap, and loading shows that it is undone: 0 is stored as 1 and comes
  // back as 0, while 2 stays 2 both ways.
  for (const Case c : {Case{0, 1}, Case{1, 0}, Case{2, 2}}) {
    SlideShowSettings settings;
    settings.Type = c.field;
    SaveSlideShowSettings(kKey, settings, FALSE);
    EXPECT_EQ(Stored(L"Type"), c.stored) << c.field;
    EXPECT_EQ(Loaded().Type, c.field);
  }
  // Stored values outside 0-2 are clamped before the swap.
  for (const Case c : {Case{1, -7}, Case{2, 3}, Case{2, 1000}}) {
    KbaSaveRegIntW(kKey, L"Type", c.stored, 0);
    EXPECT_EQ(Loaded().Type, c.field) << c.stored;
  }
}

TEST_F(SlideShowSettingsTest, CaptionsAloneAreSkippedOnLoadingAndWrittenOnSaving) {
  SaveSlideShowSettings(kKey, Changed(), FALSE);
  // The stored captions all exist at this point, so defaults in these fields mean that the loader
  // passed them over.
  const SlideShowSettings skipped = Loaded(FALSE, TRUE);
  const SlideShowSettings defaults;
  EXPECT_EQ(skipped.szHeader, defaults.szHeader);
  EXPECT_EQ(skipped.szFooter, defaults.szFooter);
  EXPECT_TRUE(skipped.Header && skipped.Footer);
  // The stored alignment is 2, the default 1.
  EXPECT_EQ(skipped.HeaderTxtAlign, 1);
  EXPECT_EQ(skipped.HeaderBgColor, defaults.HeaderBgColor);
  EXPECT_EQ(std::wstring(skipped.HeaderFont.lfFaceName), std::wstring(defaults.HeaderFont.lfFaceName));
  EXPECT_EQ(skipped.Interval11, 7500) << "the other values are read";
  EXPECT_FALSE(skipped.UseEffects);

  // The preferences' reset: captions skipped on loading and written alone, so the stored
  // captions become the defaults and the rest stays.
  SaveSlideShowSettings(kKey, skipped, TRUE);
  const SlideShowSettings reset = Loaded();
  EXPECT_EQ(reset.szHeader, defaults.szHeader);
  EXPECT_EQ(reset.szFooter, defaults.szFooter);
  // The footer's stored place was 2, and saving the captions has put the default 1 over it.
  EXPECT_EQ(reset.FooterWndAlign, 1);
  EXPECT_EQ(reset.Interval11, 7500);
  EXPECT_TRUE(reset.ShowHistogram);

  // On an empty key the captions alone are written.
  KbaDeleteRegKeyRecursiveW(L"Dialogs", 0);
  SaveSlideShowSettings(kKey, Changed(), TRUE);
  // A stored FALSE reads as 0, which differs from the fallback for an absent value.
  EXPECT_EQ(Stored(L"Header"), 0);
  EXPECT_EQ(Stored(L"HeaderBgColor"), 0x102030);
  for (const wchar_t* name : {L"Type", L"Loop", L"Interval11", L"BgColor", L"UseEffects", L"PlayMusic"}) {
    EXPECT_EQ(Stored(name), kMissing) << "not a caption value";
  }
}

TEST_F(SlideShowSettingsTest, TheMusicListIsDeletedWhenEmptyAndClonedWhole) {
  SlideShowSettings settings = Changed();
  SaveSlideShowSettings(kKey, settings, FALSE);
  DWORD size = 0;
  // With a null buffer the call reports the size alone. It returns 1 when the value exists and 0,
  // as below, when it doesn't.
  ASSERT_EQ(KbaLoadRegBYTEArrayW(kKey, L"MusicFiles", nullptr, &size, 0), 1);
  // The two paths have 27 characters, and 3 terminators make 30, so 60 bytes are stored. The
  // factor is 2 and not sizeof(wchar_t), since the registry form is UTF-16 whatever the width of
  // wchar_t.
  EXPECT_EQ(size, (std::wstring(L"/music/a.ogg/music/b c.flac").size() + 3) * 2) << "UTF-16 with every terminator";

  const auto clone = settings.Clone();
  ASSERT_TRUE(clone->MusicFiles);
  EXPECT_NE(clone->MusicFiles.get(), settings.MusicFiles.get()) << "its own copy";
  ExpectSameStored(*clone, settings);

  // The original drops its list after the clone was made. A clone sharing the array would be left
  // pointing at freed memory.
  settings.MusicFiles.reset(nullptr);
  SaveSlideShowSettings(kKey, settings, FALSE);
  EXPECT_EQ(KbaLoadRegBYTEArrayW(kKey, L"MusicFiles", nullptr, &size, 0), 0) << "a null list deletes the value";
  // With the value gone, loading gives a null list again and not an empty one.
  EXPECT_FALSE(Loaded().MusicFiles);
  EXPECT_FALSE(settings.Clone()->MusicFiles) << "null stays null";
  ASSERT_TRUE(clone->MusicFiles) << "the clone keeps its list";
}

}  // namespace
