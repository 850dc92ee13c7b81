// SPDX-License-Identifier: GPL-3.0-or-later
// The PDF slide show written through the engine's writer, read back by pdfinfo, qpdf and
// mutool: one page per loadable photo fitted into 425 points, each page's display time and
// transition, the document information and transition time, and a cancelled show that leaves
// no file.
#include "klu/acquire/pdf_slideshow_writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kba/registry.h"
#include "kba/runtime.h"
#include "klu/tests/language_module.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using kelvo::test::RunProgram;

// The first test saves its title and author under this key and builds the settings from the same
// key, so the two must stay in step.
constexpr wchar_t kConfigKey[] = L"Dialogs\\PDFConfig";

// Cuts line ends and spaces off the end only, so that a tool's "3\n" compares equal to "3". Blank
// text becomes empty.
std::string Trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

class PdfSlideshowWriter : public testing::Test {
 protected:
  void SetUp() override {
    KbaInit();
    // The root is switched before the delete call, so that the clearing is aimed at this test's
    // own settings.
    KbaSetRegRoot("Software\\KelvoPDFSlideshowWriterTest");
    KbaDeleteRegKeyW(nullptr, nullptr);
    dir_ = kelvo::test::MakeTempDir("pdf_slideshow_writer");
  }
  void TearDown() override { KbaDone(); }

  // Makes a one-colour picture with ImageMagick. A failed convert is recorded as a test failure,
  // but the path is returned all the same and the test runs on.
  std::wstring Photo(const std::string& name, const std::string& size, const std::string& colour) const {
    const fs::path path = dir_ / name;
    EXPECT_EQ(RunProgram("/usr/local/bin/convert", {"-size", size, "xc:" + colour, path.string()}).exit_code, 0);
    return path.wstring();
  }
  // A value of the page object (counted from 1, as mutool counts), as mutool prints it.
  static std::string PageValue(const fs::path& pdf, int page, const std::string& path) {
    // The path steps straight from Kids to a page, so it relies on a flat page tree. For a key the
    // page lacks, mutool prints "null".
    return Trimmed(RunProgram("/usr/bin/mutool",
                              {"show", pdf.string(), "trailer/Root/Pages/Kids/" + std::to_string(page) + "/" + path})
                       .out);
  }
  static std::string PdfInfo(const fs::path& pdf, const std::vector<std::string>& options = {}) {
    std::vector<std::string> args = options;
    args.push_back(pdf.string());
    return RunProgram("/usr/bin/pdfinfo", args).out;
  }

  const KluLanguageModule texts_;
  fs::path dir_;
};

// The longer side becomes 425 and the other is scaled and rounded to the nearest point: 1000 * 425
// / 4000 = 106.25 gives 106, and 600 * 425 / 800 = 318.75 gives 319. The 3x2 case shows that small
// photos are enlarged as well.
TEST(SlidePageSize, ThePhotoFitsIntoTheBoxKeepingItsProportions) {
  struct Case {
    int width, height;
    LONG cx, cy;
  } const cases[] = {{4000, 1000, 425, 106}, {1000, 4000, 106, 425}, {600, 800, 319, 425}, {500, 500, 425, 425},
                     {3, 2, 425, 283}};
  for (const Case& c : cases) {
    const SIZE size = SlidePageSize(c.width, c.height);
    EXPECT_EQ(size.cx, c.cx) << c.width << "x" << c.height;
    EXPECT_EQ(size.cy, c.cy) << c.width << "x" << c.height;
  }
}

TEST_F(PdfSlideshowWriter, EveryLoadablePhotoBecomesAPageWithItsTimeAndTransition) {
  KbaSaveRegStringW(kConfigKey, L"Title", L"Lakes", 0);
  KbaSaveRegStringW(kConfigKey, L"Author", L"Walker", 0);
  const CPDFConfigDlg settings(nullptr, kConfigKey, TRUE);
  PdfSlideshow show;
  show.effectTime = 4;
  // A page holds the photo's path, the effect and the seconds. The effect is an index into the
  // effect list and not the writer's code: index 1 comes out as Blend (code 27) and index 17 as
  // the last glitter (code 16).
  show.pages = {{Photo("panorama.png", "4000x1000", "red"), 17, 2.6f},
                {(dir_ / "missing.jpg").wstring(), 1, 3.0f},
                {Photo("portrait.png", "600x800", "blue"), 1, 7.0f}};
  const fs::path pdf = dir_ / "show.pdf";
  int steps = 0;
  // The callback returns true to go on. It is called three times for two resulting pages, so the
  // photo that cannot be loaded counts as a step too.
  ASSERT_TRUE(WritePdfSlideshow(pdf.wstring(), show, settings, [&] { return ++steps > 0; }));
  EXPECT_EQ(steps, 3);
  EXPECT_EQ(RunProgram("/usr/bin/qpdf", {"--check", pdf.string()}).exit_code, 0);
  // With a page range pdfinfo prints a size line per page, which the size checks below look for.
  const std::string info = PdfInfo(pdf, {"-f", "1", "-l", "2"});
  EXPECT_NE(info.find("Title:           Lakes"), std::string::npos) << info;
  EXPECT_NE(info.find("Author:          Walker"), std::string::npos) << info;
  EXPECT_NE(info.find("Pages:           2"), std::string::npos) << "the missing photo gives no page\n" << info;
  EXPECT_NE(info.find("Page    1 size:  425 x 106 pts"), std::string::npos) << info;
  EXPECT_NE(info.find("Page    2 size:  319 x 425 pts"), std::string::npos) << info;
  // 2.6 seconds are rounded to 3, not cut to 2. Blend has no direction, so its Di entry is absent
  // and reads as "null".
  struct Expected {
    std::string duration, style, direction;
  } const pages[] = {{"3", "/Glitter", "315"}, {"7", "/Blend", "null"}};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(PageValue(pdf, i + 1, "Dur"), pages[i].duration) << "display times are whole seconds";
    EXPECT_EQ(PageValue(pdf, i + 1, "Trans/S"), pages[i].style);
    EXPECT_EQ(PageValue(pdf, i + 1, "Trans/Di"), pages[i].direction);
    EXPECT_EQ(PageValue(pdf, i + 1, "Trans/D"), "4");
  }
}

TEST_F(PdfSlideshowWriter, ACancelledShowLeavesNoFile) {
  const CPDFConfigDlg settings(nullptr, kConfigKey, TRUE);
  PdfSlideshow show;
  for (int i = 0; i < 4; ++i) show.pages.push_back({Photo("p" + std::to_string(i) + ".png", "60x40", "green"), 0, 1});
  const fs::path pdf = dir_ / "cancelled.pdf";
  int steps = 0;
  // The callback agrees at steps 1 and 2 and refuses at step 3. The count staying at 3 shows that
  // the writer does not ask again once refused.
  EXPECT_FALSE(WritePdfSlideshow(pdf.wstring(), show, settings, [&] { return ++steps < 3; }));
  EXPECT_EQ(steps, 3) << "cancelled at the third slide";
  EXPECT_FALSE(fs::exists(pdf));
  // Looking through the whole folder also catches a leftover under another name than the PDF's,
  // such as a temporary file.
  for (const auto& entry : fs::directory_iterator(dir_))
    EXPECT_EQ(entry.path().extension(), ".png") << "nothing of the show is left: " << entry.path();
}

}  // namespace
