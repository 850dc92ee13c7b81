// SPDX-License-Identifier: GPL-3.0-or-later
// A publication exported through the page engine's PDF writer and read by Poppler and qpdf: its
// pages, the expanded header, footer and title fields, one image per filled frame, a sound file,
// and each photo where its frame lies on the rendered page.
#include <regex>
#include <sstream>

#include "klu/publish/publisher/page_format.h"
#include "klu/publish/publisher/tests/publication_fixture.h"

namespace {

class PublicationPdfTest : public PublicationTest {
 protected:
  // The colour of a pixel of a PPM file written by pdftoppm.
  static std::array<int, 3> Pixel(const std::string& ppm, int x, int y) {
    std::istringstream in(ppm);
    std::string magic;
    int width = 0, height = 0, most = 0;
    in >> magic >> width >> height >> most;
    in.get();
    const size_t at = static_cast<size_t>(in.tellg()) + 3 * (static_cast<size_t>(y) * width + x);
    if (magic != "P6" || x >= width || y >= height || at + 2 >= ppm.size()) return {-1, -1, -1};
    return {static_cast<unsigned char>(ppm[at]), static_cast<unsigned char>(ppm[at + 1]),
            static_cast<unsigned char>(ppm[at + 2])};
  }
  GridTextStyle band_ = Band();
};

TEST_F(PublicationPdfTest, APhotoBookShowsItsFieldsAndPhotos) {
  model_->SetTextTemplates(L"Album page {PAGE} of {PAGES}", L"Printed {PAGE}", L"Photo {II}", nullptr);
  ASSERT_EQ(model_->GenerateGrid(-1, 210000, 297000, 10000, 10000, 10000, 10000, 2, 2, 5000, 5000, nullptr,
                                 {&band_, nullptr}, {&band_, nullptr}, {&band_, nullptr}, {}, nullptr),
            1);
  ASSERT_EQ(model_->BuildPublication(1), 1);
  ASSERT_EQ(model_->AppendPage(1), 1);
  const char* colours[] = {"red", "lime", "blue", "yellow", "magenta"};
  for (int frame = 0; frame < 5; ++frame) {
    const auto photo = Photo("p" + std::to_string(frame) + ".jpg", colours[frame], "64x48");
    ASSERT_EQ(model_->PlaceImage(frame, kp::Utf8ToWide(photo.string()).c_str(), 2, 0, frame), 1);
  }
  model_->FillHeadersAndFooters();
  IOrvDocument* output = model_->GetOutputDocument();
  const auto pdf = ExportPdf(output, "book.pdf");

  const std::string info = Run("/usr/bin/pdfinfo", {pdf.string()});
  EXPECT_TRUE(std::regex_search(info, std::regex("Pages:\\s+2\\n"))) << info;
  const std::string text = Run("/usr/bin/pdftotext", {"-layout", pdf.string(), "-"});
  for (const char* field : {"Album page 1 of 2", "Album page 2 of 2", "Printed 1", "Printed 2", "Photo 1", "Photo 5"})
    EXPECT_NE(text.find(field), std::string::npos) << field << " in\n" << text;
  EXPECT_EQ(text.find("Photo 6"), std::string::npos) << "empty frames have no number";
  const std::string images = Run("/usr/bin/pdfimages", {"-list", pdf.string()});
  const auto lines = std::count(images.begin(), images.end(), '\n');
  EXPECT_EQ(lines, 2 + 5) << "a header of two lines and one image per filled frame:\n" << images;
  Run("/usr/bin/qpdf", {"--check", pdf.string()});

  // Page 1 at 50 dpi: the centre of each frame shows its photo's colour.
  const auto prefix = folder_ / "page";
  Run("/usr/bin/pdftoppm", {"-r", "50", "-f", "1", "-l", "1", pdf.string(), prefix.string()});
  const std::string ppm = kelvo::test::ReadFileBytes(folder_ / "page-1.ppm");
  const RECT page = PageRect(output);
  const std::array<int, 3> expected[] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}};
  for (int frame = 0; frame < 4; ++frame) {
    SCOPED_TRACE(frame);
    const PublishFrame* found = model_->FindFrame(frame, nullptr, nullptr);
    ASSERT_NE(found, nullptr);
    const double cx = (found->corners[0] + found->corners[4]) / 2.0 - page.left;
    const double cy = (found->corners[1] + found->corners[5]) / 2.0 - page.top;
    const auto pixel = Pixel(ppm, static_cast<int>(cx * 50 / 25400), static_cast<int>(cy * 50 / 25400));
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(pixel[i], expected[frame][i], 40);
  }
}

}  // namespace
