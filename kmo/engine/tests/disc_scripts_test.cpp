// SPDX-License-Identifier: GPL-3.0-or-later
// The DVD tools' scripts, written as files and read by xmllint: the authoring script's buttons
// and titles with their chapter lists, the subpicture scripts of a title and of the menu with
// paths relative to the work folder and escaped, the button rectangles under overscan, and the
// comparison disc's labels.
#include "kmo/engine/disc_scripts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

// Every test starts from a fresh project whose slideshows 0 and 1 and menu slot are filled alike.
// A test changes single fields, builds a script or label from the project, and checks it as text
// or through XPath queries.
class DiscScripts : public testing::Test {
 protected:
  void SetUp() override {
    project_ = std::make_unique<SKmoProject>();
    project_->workPaths[KP_WORK_FOLDER] = L"/work/tmp";
    project_->workPaths[KP_MENU_HIGHLIGHT] = L"/work/tmp/menu highlight.png";
    // The menu slot lies beyond this count, so it must not gain a button or a title of its own.
    project_->iSlideshowCount = 2;
    for (int k : {0, 1, kKmoMenuSlot}) {
      SKmoSlideshow& slideshow = project_->slideshows[static_cast<size_t>(k)];
      // An ampersand written unescaped would stop xmllint from parsing the script. The slot number
      // tells the files apart.
      slideshow.workPaths[KS_SUBTITLED] = L"/work/tmp/title & " + std::to_wstring(k) + L".vob";
      // The folder has a percent sign of its own, which must come through unchanged while %02d
      // becomes the picture's number.
      slideshow.workPaths[KS_SUBTITLE_IMAGES] = L"/work/tmp/100%/sub%02d.png";
      // The left edge differs by slot, so a button that took another slideshow's rectangle would
      // show.
      slideshow.rcMenuHighlight = RECT{100 + k, 200, 300, 250};
      for (int i = 0; i < 3; ++i) {
        SKmoImageFile& image = slideshow.images.emplace_back();
        image.eTransition = 0;
        image.dLength = 5;
        // Texts start at 5.5, 65.5 and 125.5 seconds, so the second and third pass a full minute.
        image.dTextStart = 60.0 * i + 5.5;
        image.dTextEnd = image.dTextStart + 4;
      }
    }
  }
  // xmllint's answer to the query on the text written as a UTF-8 file.
  std::string Query(const std::wstring& text, const std::string& query) {
    const fs::path file = kelvo::test::MakeTempDir("scripts") / "script.xml";
    SaveUtf8File(kp::Utf8ToWide(file.string()), text);
    const auto found = kelvo::test::RunProgram("/usr/bin/xmllint", {"--xpath", query, file.string()});
    // ASSERT_EQ returns without a value and cannot stand in a function that returns a string.
    // After a failed query the output is still returned, and the caller's comparison fails as
    // well.
    EXPECT_EQ(found.exit_code, 0) << query << ": " << found.err;
    return found.out;
  }

  std::unique_ptr<SKmoProject> project_;
};

TEST_F(DiscScripts, ChaptersBeginWherePicturesStandFullyOnTheScreen) {
  SKmoSlideshow& slideshow = project_->slideshows[0];
  // Three pictures of 5 seconds without transitions start at 0, 5 and 10. The first one coincides
  // with the fixed leading 0 and adds no second entry.
  EXPECT_EQ(MakeChapterList(slideshow), L"0,5.00,10.00");
  for (SKmoImageFile& image : slideshow.images) {
    image.eTransition = 3;
    image.dTransitionDuration = 1;
  }
  // Each picture now takes 1 + 5 = 6 seconds and is complete 1 second after its start: 0 + 1, 6 +
  // 1 and 12 + 1. The leading 0 stays, so there is one entry more than before.
  EXPECT_EQ(MakeChapterList(slideshow), L"0,1.00,7.00,13.00");
  slideshow.images.resize(120, slideshow.images.front());
  const std::wstring many = MakeChapterList(slideshow);
  // The transition copied from the first picture gives that picture an entry too, so the commas
  // after the leading 0 count the pictures.
  EXPECT_EQ(std::count(many.begin(), many.end(), L','), 100) << "one per picture among the first 100";
}

TEST_F(DiscScripts, ButtonsAreTheHighlightsMovedByTheOverscanAndGrown) {
  const struct {
    double overscan;
    // At 1.0 the highlight 100, 200, 300, 250 only grows by 2 on each side. At 0.9 the grown
    // rectangle also moves 36 right and 28 down but keeps its size of 204 by 54.
    RECT expected;
  } cases[] = {{1.0, {98, 198, 302, 252}}, {0.9, {134, 226, 338, 280}}};
  for (const auto& c : cases) {
    project_->dOverscan = c.overscan;
    const RECT got = GetMenuButtonRect(*project_, project_->slideshows[0]);
    EXPECT_EQ(got.left, c.expected.left) << c.overscan;
    EXPECT_EQ(got.top, c.expected.top) << c.overscan;
    EXPECT_EQ(got.right, c.expected.right) << c.overscan;
    EXPECT_EQ(got.bottom, c.expected.bottom) << c.overscan;
  }
}

TEST_F(DiscScripts, TheAuthoringScriptHasAButtonAndATitlePerSlideshow) {
  const std::wstring script = BuildAuthoringScript(*project_);
  EXPECT_EQ(Query(script, "count(/dvdauthor/vmgm/menus/pgc/button)"), "2\n");
  // XPath counts from 1, so this is the button of slideshow 1, which plays title 2.
  EXPECT_EQ(Query(script, "string(/dvdauthor/vmgm/menus/pgc/button[2])"), "jump title 2;\n");
  EXPECT_EQ(Query(script, "string(/dvdauthor/vmgm/menus/pgc/vob/@file)"), "title & 16.vob\n");
  EXPECT_EQ(Query(script, "string(/dvdauthor/titleset/titles/pgc[2]/vob/@file)"), "title & 1.vob\n");
  EXPECT_EQ(Query(script, "string(/dvdauthor/titleset/titles/pgc[1]/vob/@chapters)"), "0,5.00,10.00\n");
  // Button names count from 0 and titles from 1. The raw text is searched here because a query
  // would not show the exact spelling.
  EXPECT_NE(script.find(L"<button name=\"menuButton01\">jump title 2;</button>\n"), std::wstring::npos);
  project_->iSlideshowCount = 0;
  const std::wstring empty = BuildAuthoringScript(*project_);
  EXPECT_EQ(Query(empty, "count(//button) + count(//titles/pgc)"), "0\n");
  // The subpicture element does not depend on the number of slideshows.
  EXPECT_EQ(Query(empty, "count(/dvdauthor/titleset/titles/subpicture)"), "1\n");
}

TEST_F(DiscScripts, ATitlesSubpicturesAreItsSubtitlesUnlessTheyAreInTheVideo) {
  const std::wstring script = BuildTitleSubpictureScript(*project_, 1);
  EXPECT_EQ(Query(script, "count(//spu)"), "3\n");
  // The second text starts at 65.5 seconds: one minute and 5.50 seconds, the seconds without a
  // leading zero.
  EXPECT_EQ(Query(script, "string(//spu[2]/@start)"), "00:01:5.50\n");
  // Image numbers count from 0, so the third spu names sub02.
  EXPECT_EQ(Query(script, "string(//spu[3]/@image)"), "100%/sub02.png\n");
  EXPECT_EQ(Query(script, "string(//spu[1]/@transparent)"), "FF00FF\n");
  project_->bSubtitlesInVideo = 1;
  EXPECT_EQ(BuildTitleSubpictureScript(*project_, 1),
            L"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<subpictures><stream>\n</stream></subpictures>\n");
}

TEST_F(DiscScripts, TheMenusSubpicturesHoldItsButtons) {
  const std::wstring script = BuildMenuSubpictureScript(*project_);
  EXPECT_EQ(Query(script, "string(//spu/@highlight)"), "menu highlight.png\n");
  EXPECT_EQ(Query(script, "string(//spu/@select)"), "menu highlight.png\n");
  EXPECT_EQ(Query(script, "count(//spu/button)"), "2\n");
  // Slideshow 1 has its highlight at left 101 and bottom 250; grown by 2 that gives 99 and 252.
  EXPECT_EQ(Query(script, "concat(//button[2]/@name, ' ', //button[2]/@x0, ' ', //button[2]/@y1)"),
            "menuButton01 99 252\n");
}

TEST_F(DiscScripts, TheComparisonDiscLabelsItsEightSlideshows) {
  project_->iSlideshowCount = 3;
  project_->slideshows[1].iInterlaced = 1;
  project_->slideshows[1].iAntiflickering = 2;
  project_->slideshows[1].dEncodeSeconds = 12.345;
  SetMenuComparisonLabels(*project_);
  EXPECT_EQ(project_->slideshows[1].cName, L"2: I/L AF2 12.35s");
  // SetUp does not fill slot 7, so this label is made from the project's initial values.
  EXPECT_EQ(project_->slideshows[7].cName, L"8: PROG AF0 0.12s") << "also beyond the count";
  // With false as the last argument the seconds are left out, although the slideshow still holds
  // them.
  SetComparisonLabel(project_->slideshows[1], 1, false);
  EXPECT_EQ(project_->slideshows[1].cName, L"2: I/L AF2");
}

}  // namespace
