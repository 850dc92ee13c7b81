// SPDX-License-Identifier: GPL-3.0-or-later
// The suite's own template makes a gallery from real photos, checked by tools no one here
// wrote: tidy and xmllint parse every page, headless Chromium renders the index (a screenshot
// to look at) and lists its links and pictures, ImageMagick makes the same thumbnails and
// exiftool reads the metadata kept on the large pictures.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <set>
#include <string>

#include "klu/publish/html/html_template.h"
#include "klu/publish/html/tests/script_test_support.h"

namespace {

using script_test::ScriptFixture;
using script_test::Shell;
using script_test::TempFolder;
namespace fs = std::filesystem;


// Builds a gallery with the template that KELVO_GALLERY_TEMPLATE names and lets command line tools
// judge the result by their exit codes and output. MakePhotos fills chosen_ with four pictures and
// then a text file, and the checks rely on that order: photo i becomes page and thumbnail number i
// + 1. Extract and LoadTemplate have to come before Run, which writes into output_ and logs to
// sink_. Chromium only puts together a shell command with its error output dropped; Shell carries
// it out.
std::string Chromium(const std::string& arguments) {
  // Chromium refuses to start as root with its sandbox on, so root alone gets the switch.
  const std::string sandbox = geteuid() == 0 ? " --no-sandbox" : "";
  return "chromium --headless --disable-gpu" + sandbox + " " + arguments + " 2>/dev/null";
}

class GalleryOutput : public ScriptFixture {
 protected:
  void MakePhotos() {
    const char* kinds[] = {"gradient:red-blue", "plasma:fractal", "gradient:yellow-green", "pattern:checkerboard"};
    for (int i = 0; i < 4; ++i) {
      // The blank and the ampersand in the name put quoting, links and escaping to the test.
      const std::string file = (photos_.path() / ("photo & " + std::to_string(i) + ".jpg")).string();
      // Even photos are landscape and odd ones portrait; the thumbnail checks repeat this i % 2
      // rule.
      const std::string size = i % 2 ? "600x800" : "900x600";
      ASSERT_EQ(std::system(("convert -seed 7 -size " + size + " " + kinds[i] + " '" + file + "'").c_str()), 0);
      chosen_.push_back(kp::Utf8ToWide(file));
    }
    // Just the first photo gets an artist, which the last two checks look for in its large picture
    // and its thumbnail.
    ASSERT_EQ(std::system(("exiftool -q -overwrite_original -Artist=Kelvo '" + kp::WideToUtf8(chosen_[0]) + "'").c_str()), 0);
    // The text file comes last so that it doesn't shift the photos' numbers.
    photos_.Write("notes.txt", "not a picture");
    chosen_.push_back(photos_.wide("notes.txt"));
  }
  fs::path Out(const std::string& relative) const { return output_.path() / relative; }

  TempFolder photos_;
  std::vector<std::wstring> chosen_;
};

TEST_F(GalleryOutput, OurTemplateMakesAGalleryThatOtherToolsAccept) {
  MakePhotos();
  CHtmlTemplate simple(kp::Utf8ToWide(KELVO_GALLERY_TEMPLATE), 1);
  EXPECT_EQ(simple.GetName(), L"Simple");
  EXPECT_NE(simple.GetIcon(), 0u);
  const std::wstring working = simple.Extract(L"");
  ASSERT_FALSE(working.empty());
  ASSERT_TRUE(engine_.LoadTemplate(working, &sink_)) << kp::WideToUtf8(sink_.log);
  const std::wstring index = Run(chosen_, SAlbum(), L"var cTitle = \"Summer & friends\";\n");
  ASSERT_EQ(index, output_.wide() + L"/index.html") << kp::WideToUtf8(sink_.log);
  EXPECT_NE(sink_.log.find(L"Not a picture: " + photos_.wide("notes.txt")), std::wstring::npos);

  std::vector<fs::path> pages = {Out("index.html")};
  for (int i = 1; i <= 4; ++i) pages.push_back(Out("pages/p000" + std::to_string(i) + ".html"));
  for (const fs::path& page : pages) {
    // Starting at -1 makes the check fail if no exit code is stored. tidy ends with 0 only when it
    // has neither errors nor warnings.
    int tidy = -1, xml = -1;
    const std::string complaints = Shell("tidy -e -q '" + page.string() + "' 2>&1", &tidy);
    EXPECT_EQ(tidy, 0) << page << "\n" << complaints;
    const std::string xmlComplaints = Shell("xmllint --noout '" + page.string() + "' 2>&1", &xml);
    EXPECT_EQ(xml, 0) << page << "\n" << xmlComplaints;
  }

  // Every link and picture that the rendered index names is on disk and in the output list.
  const std::string dom = Shell(Chromium("--dump-dom 'file://" + Out("index.html").string() + "'"));
  // A target named by several links counts once here.
  std::set<std::string> named;
  for (const std::string attribute : {"href=\"", "src=\""}) {
    for (size_t at = dom.find(attribute); at != std::string::npos; at = dom.find(attribute, at + 1)) {
      // The value runs from behind the opening quote to the next quote: href="a.html" gives
      // a.html.
      const size_t start = at + attribute.size();
      named.insert(dom.substr(start, dom.find('"', start) - start));
    }
  }
  EXPECT_EQ(named.size(), 9u) << dom;
  const std::vector<std::wstring>& listed = engine_.GetOutputList();
  for (const std::string& relative : named) {
    EXPECT_TRUE(fs::is_regular_file(Out(relative))) << relative;
    EXPECT_NE(std::find(listed.begin(), listed.end(), kp::Utf8ToWide(Out(relative).string())), listed.end())
        << relative;
  }
  // The dumped page writes a plain ampersand as &amp;, so a title escaped twice would read
  // &amp;amp; and fail here.
  EXPECT_NE(dom.find("Summer &amp; friends"), std::string::npos);
  EXPECT_NE(dom.find("photo &amp; 2"), std::string::npos);

  // The folder lies beside the one that holds the test program: /b/bin/test gives /b/screenshots.
  const fs::path screenshots = fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "screenshots";
  fs::create_directories(screenshots);
  const fs::path shot = screenshots / "gallery-index.png";
  // An old picture must go first, or its presence would hide a failed rendering.
  fs::remove(shot);
  Shell(Chromium("--window-size=900,700 --screenshot='" + shot.string() + "' 'file://" + Out("index.html").string() + "'"));
  EXPECT_TRUE(fs::exists(shot));

  // The thumbnails match ImageMagick's resize of the same photos, sharpened as a smooth
  // reduction is, and only the large pictures keep the photo's metadata.
  for (int i = 0; i < 4; ++i) {
    const std::string thumb = Out("thumbs/p000" + std::to_string(i + 1) + ".jpg").string();
    const std::string reference = (photos_.path() / ("ref" + std::to_string(i) + ".png")).string();
    const std::string size = Shell("identify -format '%wx%h' '" + thumb + "'");
    // The longer side becomes 160: 600x800 gives 120x160, and 900x600 gives 160x106.67, rounded to
    // 107.
    EXPECT_EQ(size, i % 2 ? "120x160" : "160x107") << thumb;
    // The stronger the reduction, the stronger the sharpening: a portrait gives (1 - 0.2) * 1.5 =
    // 1.2, a landscape about 1.23.
    const double sharpen = (1.0 - (i % 2 ? 120.0 / 600 : 160.0 / 900)) * 1.5;
    // The exclamation mark forces the exact size, since compare needs equal dimensions, and PNG
    // adds no second JPEG loss.
    ASSERT_EQ(std::system(("convert '" + kp::WideToUtf8(chosen_[i]) + "' -resize " + size + "! -morphology Convolve '" +
                           script_test::SharpenKernel(sharpen) + "' '" + reference + "'").c_str()),
              0);
    // compare prints its figure on the error output, hence 2>&1, and null: drops the difference
    // picture.
    const std::string psnr = Shell("compare -metric PSNR '" + thumb + "' '" + reference + "' null: 2>&1");
    EXPECT_GT(std::atof(psnr.c_str()), 24.0) << thumb << " PSNR " << psnr;
  }
  EXPECT_EQ(Shell("exiftool -s3 -Artist '" + Out("photos/p0001.jpg").string() + "'"), "Kelvo\n");
  EXPECT_EQ(Shell("exiftool -s3 -Artist '" + Out("thumbs/p0001.jpg").string() + "'"), "");
}

TEST_F(GalleryOutput, TheCatalogueFindsTheInstalledTemplate) {
  CHtmlTemplates catalogue;
  // The pattern covers the template's whole folder, where others may lie too, so the test asks for
  // at least one.
  catalogue.Scan(kp::Utf8ToWide((fs::path(KELVO_GALLERY_TEMPLATE).parent_path() / "*.KHT").string()));
  ASSERT_GE(catalogue.GetTemplates().size(), 1u);
  EXPECT_NE(std::find(catalogue.GetCategories().begin(), catalogue.GetCategories().end(), L"Photos"),
            catalogue.GetCategories().end());
}

}  // namespace
