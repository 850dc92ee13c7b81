// SPDX-License-Identifier: GPL-3.0-or-later
// The project record: its defaults and texts, the frame of each norm and aspect, picture
// lengths with and without sounds, the timeline, the length texts, new pictures read from
// real files with their last-write times, relative paths and UTF-8 files.
#include "kmo/engine/project_record.h"

#include <gtest/gtest.h>

#include "klu/utils/language_loader.h"
#include "platform/com/hresult.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

// Fixture that holds one project with the language resources in place. The project is made after
// the resource handle is set, so its default texts can be loaded, and it is destroyed before the
// handle is cleared and the library freed.
class ProjectRecordTest : public testing::Test {
 protected:
  void SetUp() override {
    // A failure here ends SetUp and skips the test body, but TearDown still runs, then with an
    // empty `project_`.
    ASSERT_EQ(S_OK, LoadLanguageResourceDll("KLURes", &module_));
    AfxSetResourceHandle(module_);
    project_ = std::make_unique<SKmoProject>();
  }
  void TearDown() override {
    project_.reset();
    AfxSetResourceHandle(nullptr);
    FreeLanguageResourceDll(module_);
  }
  // Pictures of the given lengths, each with a transition of `transition` seconds (0: none).
  void AddPictures(SKmoSlideshow& slideshow, std::initializer_list<double> lengths, double transition) {
    // Pictures are appended, so two calls on one slideshow give a list that mixes pictures with
    // and without a transition.
    for (double length : lengths) {
      SKmoImageFile& image = slideshow.images.emplace_back();
      image.dImageUserLength = length;
      image.eTransition = transition > 0 ? 5 : 0;
      image.dTransitionDuration = transition;
    }
  }
  void AddSounds(SKmoSlideshow& slideshow, std::initializer_list<double> lengths) {
    for (double length : lengths) slideshow.sounds.emplace_back().dSoundLength = length;
  }

  HMODULE module_ = nullptr;
  std::unique_ptr<SKmoProject> project_;
};

// Checks the defaults of a new project, then dirties a few fields to see which of them a reset
// puts back.
TEST_F(ProjectRecordTest, DefaultsNameEverySlot) {
  SKmoProject& p = *project_;
  EXPECT_EQ(p.slideshows[0].cName, L"Slideshow 1");
  EXPECT_EQ(p.slideshows[15].cName, L"Slideshow 16");
  EXPECT_EQ(p.slideshows[kKmoMenuSlot].cName, KmoLoadText(IDS_KMO_MENU_ENTRY_NAME));
  EXPECT_EQ(p.slideshows[kKmoMenuSlot].dEncodeSeconds, 0.987654321);
  EXPECT_EQ(p.cMenuTitle, KmoLoadText(IDS_KMO_MENU_TITLE));
  EXPECT_FALSE(p.cMenuTitle.empty());
  EXPECT_EQ(p.slideshows[3].subtitleParams.dwAlign, 33);
  EXPECT_EQ(p.slideshows[3].titleParams.iSize, 48);
  EXPECT_EQ(p.iSlideshowCount, 1);

  // Each value set here differs from its default, so the checks after the reset can tell a field
  // that was kept from one that was cleared. The menu slot's picture and the project's file name
  // survive; the other slot's picture, the image list and the norm do not.
  p.slideshows[kKmoMenuSlot].cMenuImageFileName = L"/photos/menu.jpg";
  p.slideshows[2].cMenuImageFileName = L"/photos/two.jpg";
  p.eNorm = 4;
  p.cProjectFileName = L"/projects/a.kmo";
  AddPictures(p.slideshows[0], {3}, 1);
  p.ResetToDefaults();
  EXPECT_EQ(p.slideshows[kKmoMenuSlot].cMenuImageFileName, L"/photos/menu.jpg") << "the menu entry's picture stays";
  EXPECT_TRUE(p.slideshows[2].cMenuImageFileName.empty());
  EXPECT_TRUE(p.slideshows[0].images.empty());
  EXPECT_EQ(p.eNorm, 3);
  EXPECT_EQ(p.cProjectFileName, L"/projects/a.kmo");
}

TEST_F(ProjectRecordTest, FramesFollowNormAndAspect) {
  struct Case {
    int norm, aspect, width, height;
    double rate;
  };
  // The widths follow from the height and the aspect: 576 * 4/3 = 768 and 576 * 16/9 = 1024, while
  // 480 * 4/3 = 640 and 480 * 16/9 = 853.33, which is kept as 853.
  for (const Case& c : {Case{3, 2, 768, 576, 25}, Case{3, 3, 1024, 576, 25}, Case{4, 2, 640, 480, 29.97},
                        Case{4, 3, 853, 480, 29.97}}) {
    project_->eNorm = c.norm;
    project_->eAspect = c.aspect;
    project_->UpdateVideoFormat();
    EXPECT_EQ(project_->iFrameWidth, c.width) << c.norm << "/" << c.aspect;
    EXPECT_EQ(project_->iFrameHeight, c.height);
    EXPECT_EQ(project_->dFrameRate, c.rate);
  }
}

TEST_F(ProjectRecordTest, LengthsFollowTheSoundMode) {
  SKmoSlideshow& cut = project_->slideshows[0];
  // The pictures last 30 s in all. The first sound takes 20, the second is cut to the remaining 10
  // and nothing is left for the third. The mode is not set, so this also covers the default one.
  AddPictures(cut, {10, 10, 10}, 0);
  AddSounds(cut, {20, 20, 5});
  project_->UpdateTiming(0, false);
  std::vector<double> effective;
  for (const auto& sound : cut.sounds) effective.push_back(sound.dEffectiveLength);
  EXPECT_EQ(effective, (std::vector<double>{20, 10, 0}));

  SKmoSlideshow& fit = project_->slideshows[1];
  // Two of the four pictures have a transition of 1 s, and transitions count towards the total:
  // (42 - 2) / 4 = 10 s for each picture.
  AddPictures(fit, {3, 3}, 1);
  AddPictures(fit, {3, 3}, 0);
  AddSounds(fit, {42});
  fit.eSoundMode = 2;
  project_->UpdateTiming(1, false);
  for (const auto& image : fit.images) EXPECT_EQ(image.dLength, 10);
  EXPECT_EQ(fit.images.front().dImageUserLength, 3) << "without apply the user's length stays";
  // The sound is now shorter than the 2 s of transitions, so the same sum gives (1 - 2) / 4, a
  // negative length that has to be held at 0.
  fit.sounds.front().dSoundLength = 1;
  project_->UpdateTiming(1, false);
  for (const auto& image : fit.images) EXPECT_EQ(image.dLength, 0) << "never below 0";
  fit.sounds.front().dSoundLength = 42;
  // Applying copies the computed length into the user's length and leaves the fitting mode, so it
  // comes last for this slideshow.
  project_->UpdateTiming(1, true);
  EXPECT_EQ(fit.images.back().dImageUserLength, 10);
  EXPECT_EQ(fit.eSoundMode, 1) << "applied: the pictures now cut the sounds";

  // In mode 0 the sound has no effect on the pictures until the timing is applied. Then the 20 s
  // are shared out as 20 / 2 = 10 s each, and unlike the fitted slideshow this one keeps its mode.
  SKmoSlideshow& independent = project_->slideshows[2];
  AddPictures(independent, {4, 4}, 0);
  AddSounds(independent, {20});
  independent.eSoundMode = 0;
  project_->UpdateTiming(2, false);
  EXPECT_EQ(independent.images.front().dLength, 4);
  project_->UpdateTiming(2, true);
  EXPECT_EQ(independent.images.front().dLength, 10);
  EXPECT_EQ(independent.eSoundMode, 0);
  EXPECT_EQ(project_->GetTotalLength(2), 20);
}

TEST_F(ProjectRecordTest, TimelineKeepsPicturesUnderTheirSuccessorsTransitions) {
  SKmoSlideshow& slideshow = project_->slideshows[0];
  AddPictures(slideshow, {5}, 1);
  AddPictures(slideshow, {4}, 2);
  AddSounds(slideshow, {3, 6});
  // The effective lengths are filled in by hand instead of through UpdateTiming, so that the
  // timeline is checked on its own, with no sound cut or picture fitted.
  for (auto& sound : slideshow.sounds) sound.dEffectiveLength = sound.dSoundLength;
  for (auto& image : slideshow.images) image.dLength = image.dImageUserLength;
  project_->UpdateTimeline(0);
  const SKmoImageFile& first = slideshow.images.front();
  const SKmoImageFile& second = slideshow.images.back();
  // The first transition takes 0 to 1 and the picture then stands for its 5 s, up to 6. The second
  // transition runs from 6 to 8, which extends the first span to 8, and the second picture's 4 s
  // end at 12.
  EXPECT_EQ(first.dSpanStart, 0);
  EXPECT_EQ(first.dTextStart, 1);
  EXPECT_EQ(first.dTextEnd, 6);
  EXPECT_EQ(first.dSpanEnd, 8) << "visible under the second picture's transition";
  EXPECT_EQ(second.dTransitionStart, 6);
  EXPECT_EQ(second.dTransitionEnd, 8);
  EXPECT_EQ(second.dSpanEnd, 12);
  // Sounds follow one another without overlap: 0 to 3, then 3 to 9.
  EXPECT_EQ(slideshow.sounds.back().dStart, 3);
  EXPECT_EQ(slideshow.sounds.back().dEnd, 9);
}

TEST_F(ProjectRecordTest, LengthAndTimecodeTexts) {
  struct Case {
    double seconds;
    const wchar_t* length;
    const wchar_t* timecode;
  };
  // The unrounded value picks the form of the length: 59.96 is below a minute and stays in seconds
  // although it prints as 60.0. From a minute on, whole seconds are rounded, so 65.5 gives 1:06,
  // while the timecode keeps the hundredths.
  for (const Case& c : {Case{59.96, L"60.0 s", L"00:00:59.96"}, Case{65.5, L"1:06", L"00:01:5.50"},
                        Case{3600, L"1:00:00", L"01:00:0.00"}, Case{3725.5, L"1:02:06", L"01:02:5.50"}}) {
    EXPECT_EQ(FormatLength(c.seconds), c.length) << c.seconds;
    EXPECT_EQ(FormatTimecode(c.seconds), c.timecode) << c.seconds;
  }
}

TEST_F(ProjectRecordTest, NewPicturesReadTheirSizeAndMotion) {
  const auto dir = kelvo::test::MakeTempDir("pictures");
  const std::string wide = (dir / "wide.png").string();
  const auto made = kelvo::test::RunProgram("/usr/local/bin/convert", {"-size", "300x200", "xc:teal", wide});
  ASSERT_EQ(made.exit_code, 0) << made.err;
  // The modification time alone, to the 100 ns: 2020-01-02 03:04:05.1234567 UTC.
  const auto touched = kelvo::test::RunProgram("/usr/bin/touch", {"-m", "-d", "@1577934245.1234567", wide});
  ASSERT_EQ(touched.exit_code, 0) << touched.err;
  SKmoImageFile& image = project_->AddImageFile(0, kp::Utf8ToWide(wide), 768, 576);
  EXPECT_EQ(image.cInfoFileName, image.cImageFileName);
  EXPECT_EQ(image.iImageWidth, 300);
  EXPECT_EQ(image.iImageHeight, 200);
  // A Windows file time counts 100 ns steps from 1601, and 11644473600 is the number of seconds
  // from then to 1970. The fraction .1234567 s adds 1234567 steps. The sum needs 64 bits and is
  // stored as two 32-bit halves.
  const uint64_t written = (1577934245ull + 11644473600ull) * 10000000ull + 1234567ull;
  EXPECT_EQ(image.dwLastWriteTime_Low, static_cast<DWORD>(written & 0xFFFFFFFFu));
  EXPECT_EQ(image.dwLastWriteTime_High, static_cast<DWORD>(written >> 32));
  EXPECT_EQ(image.cImageTitle, KmoLoadText(IDS_KMO_DEFAULT_TITLE));
  // Fit 1 with the random motion: one end shows the whole working image, the other the
  // centred crop of the picture.
  const bool begins_whole = image.drcBegin[0] == 0 && image.drcBegin[3] == 1;
  const double* crop = begins_whole ? image.drcEnd : image.drcBegin;
  // Fitted into 768x576, the picture is 768x512 with 32 rows free above and below, 32 / 576 =
  // 0.056. A 4:3 crop 512 high is about 683 wide and leaves some 43 columns at each side, again
  // 0.056. Both are well above the limit of 0.01.
  EXPECT_GT(crop[1], 0.01) << "and above and below, inside the letterboxed picture";
  EXPECT_GT(crop[0], 0.01) << "a 3:2 picture leaves room at the sides of a 4:3 crop";

  SKmoImageFile custom;
  custom.ePanAndZoomMode = kKmoCustomPanAndZoom;
  custom.iImageWidth = 300;
  custom.iImageHeight = 200;
  custom.drcBegin[0] = 0.3;
  custom.ApplyPanAndZoomPreset(768, 576);
  EXPECT_EQ(custom.drcBegin[0], 0.3) << "a custom motion keeps its rectangles";

  // A file that cannot be read still gets its entry, with size 0 and a begin rectangle that
  // reaches the right edge.
  SKmoImageFile& missing = project_->AddImageFile(0, L"/nowhere/gone.jpg", 768, 576);
  EXPECT_EQ(missing.iImageWidth, 0);
  EXPECT_EQ(missing.drcBegin[2], 1);
}

TEST_F(ProjectRecordTest, PathsAndUtf8Files) {
  project_->workPaths[0] = L"/tmp/work";
  // The work folder and the separator after it are removed; a path outside the folder comes back
  // unchanged.
  EXPECT_EQ(project_->MakeRelativePath(L"/tmp/work/menu/title.png"), L"menu/title.png");
  EXPECT_EQ(project_->MakeRelativePath(L"/tmp/other/a.png"), L"/tmp/other/a.png");
  const auto dir = kelvo::test::MakeTempDir("utf8");
  const std::wstring path = kp::Utf8ToWide((dir / "script.xml").string());
  SaveUtf8File(path, L"<dvdauthor dest=\"Ä\"/>");
  // Comparing the raw bytes shows that the one wide character becomes the two bytes C3 84 and that
  // no byte order mark is written in front.
  EXPECT_EQ(kelvo::test::ReadFileBytes(dir / "script.xml"), "<dvdauthor dest=\"\xC3\x84\"/>");
  EXPECT_EQ(LoadUtf8File(path), L"<dvdauthor dest=\"Ä\"/>");
  // A missing file reads as empty text, so the caller gets no separate sign of the failure.
  EXPECT_EQ(LoadUtf8File(L"/nowhere/file.xml"), L"");
}

}  // namespace
