// SPDX-License-Identifier: GPL-3.0-or-later
// A publication exported through the page engine's PDF writer and read by Poppler and qpdf: its
// pages, the expanded header, footer and title fields, one image per filled frame, a sound file,
// each photo where its frame lies on the rendered page, and linked photos exported as their
// embedded copies are.
#include <iterator>
#include <regex>
#include <sstream>

#include "kba/orv_object.h"

#include "klu/publish/publisher/page_format.h"
#include "klu/publish/publisher/tests/publication_fixture.h"

namespace {

// Builds a publication of photo frames, fills some of them, writes the document as a PDF and lets
// command line tools check the result. Each test follows the same order: generate the grid, build,
// append pages if needed, place photos, then save or export. The helpers turn the tools' output
// into values to compare: Pixel reads a rendered page and ImageSizes a listing of images.
// EmbedPictures changes the open document itself, so an export that needs linked photos has to
// come before it.
class PublicationPdfTest : public PublicationTest {
 protected:
  // The colour of a pixel of a PPM file written by pdftoppm.
  static std::array<int, 3> Pixel(const std::string& ppm, int x, int y) {
    std::istringstream in(ppm);
    std::string magic;
    int width = 0, height = 0, most = 0;
    in >> magic >> width >> height >> most;
    // One whitespace character separates the header of a binary PPM from its samples; without
    // skipping it every colour would be read one byte off.
    in.get();
    // Rows follow one another without padding, three bytes a pixel: in an image 400 wide, pixel
    // (10, 2) starts 3 * (2 * 400 + 10) = 2430 bytes after the header.
    const size_t at = static_cast<size_t>(in.tellg()) + 3 * (static_cast<size_t>(y) * width + x);
    // A channel of -1 would pass as near 0, but each colour expected below has a channel of 255,
    // so this result still fails there.
    if (magic != "P6" || x >= width || y >= height || at + 2 >= ppm.size()) return {-1, -1, -1};
    // Plain char may be signed, and a full channel would then read as -1 and not 255.
    return {static_cast<unsigned char>(ppm[at]), static_cast<unsigned char>(ppm[at + 1]),
            static_cast<unsigned char>(ppm[at + 2])};
  }
  // The pictures of the page read their linked files into themselves, as embedded copies.
  static void EmbedPictures(IOrvDocument* output, int page) {
    for (const tagOBJECTDATA& picture : LayerObjects(output, page, kLayerPhotoPlaceholders)) {
      void* found = nullptr;
      ASSERT_EQ(output->GetObjectInterface(&picture, &found), S_OK);
      auto* object = static_cast<IOrvObject*>(found);
      EXPECT_EQ(object->Command(kCommandEmbedImage, nullptr), S_OK);
      // GetObjectInterface hands out a reference that has to be given back for each picture.
      object->Release();
    }
  }
  // The size and resolution columns of each image that pdfimages lists.
  static std::vector<std::string> ImageSizes(const std::string& listing) {
    std::vector<std::string> sizes;
    std::istringstream lines(listing);
    std::string line;
    // The loop condition does the reading: it drops the column names and the dashed line, and
    // stops early on a shorter listing.
    for (int header = 0; header < 2 && std::getline(lines, line); ++header) {
    }
    while (std::getline(lines, line)) {
      std::istringstream words(line);
      std::vector<std::string> word{std::istream_iterator<std::string>(words), {}};
      // Counted from 0, words 3 and 4 are width and height, 12 and 13 the horizontal and vertical
      // ppi. A row of a 400 by 300 image at 72 ppi gives "400x300 at 72x72"; a row with fewer than
      // 14 words is passed over.
      if (word.size() > 13) sizes.push_back(word[3] + "x" + word[4] + " at " + word[12] + "x" + word[13]);
    }
    return sizes;
  }
  GridTextStyle band_ = Band();
};

// A start with an output path saves there by the extension, in either case of its letters.
TEST_F(PublicationPdfTest, APublicationSavedUnderAPdfNameIsAPdfOfEveryPage) {
  ASSERT_EQ(model_->GenerateGrid(-1, 210000, 297000, 10000, 10000, 10000, 10000, 2, 2, 5000, 5000, nullptr, {}, {},
                                 {}, {}, nullptr),
            1);
  ASSERT_EQ(model_->BuildPublication(1), 1);
  ASSERT_EQ(model_->AppendPage(1), 1);
  // With four frames to a page, frame 4 is the first one of the appended page, so both pages carry
  // a photo.
  for (const int frame : {0, 4}) {
    const auto photo = Photo("p" + std::to_string(frame) + ".jpg", "red", "64x48");
    ASSERT_EQ(model_->PlaceImage(frame, kp::Utf8ToWide(photo.string()).c_str(), 2, 0, frame), 1);
  }
  for (const char* name : {"direct.pdf", "DIRECT.PDF"}) {
    const auto pdf = folder_ / name;
    ASSERT_EQ(model_->SaveDocument(kp::Utf8ToWide(pdf.string()).c_str()), 1) << name;
    // Run expects exit code 0, and qpdf returns another code for warnings as well as errors.
    Run("/usr/bin/qpdf", {"--check", pdf.string()});
    const std::string info = Run("/usr/bin/pdfinfo", {pdf.string()});
    // The line end in the pattern keeps a count such as 20 from matching.
    EXPECT_TRUE(std::regex_search(info, std::regex("Pages:\\s+2\\n"))) << name << "\n" << info;
  }
}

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
  // Runs after AppendPage, as {PAGES} has to come out as 2 on both pages.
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
  // pdftoppm adds the page number to the prefix, padded to the digits of the page count; two pages
  // need just one digit.
  const std::string ppm = kelvo::test::ReadFileBytes(folder_ / "page-1.ppm");
  const RECT page = PageRect(output);
  // The colours of frames 0 to 3; the magenta photo in frame 4 is on page 2. ImageMagick's "lime"
  // is the full green expected here, its "green" a darker one.
  const std::array<int, 3> expected[] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}};
  for (int frame = 0; frame < 4; ++frame) {
    SCOPED_TRACE(frame);
    const PublishFrame* found = model_->FindFrame(frame, nullptr, nullptr);
    ASSERT_NE(found, nullptr);
    // Corners 0 and 2 lie opposite each other, so their mean is the centre of the frame, here
    // taken relative to the page's edge.
    const double cx = (found->corners[0] + found->corners[4]) / 2.0 - page.left;
    const double cy = (found->corners[1] + found->corners[5]) / 2.0 - page.top;
    // Micrometres become pixels at 50 dpi, an inch being 25400: a centre 50800 from the left edge
    // falls on pixel 100.
    const auto pixel = Pixel(ppm, static_cast<int>(cx * 50 / 25400), static_cast<int>(cy * 50 / 25400));
    // The tolerance leaves room for the small colour shifts of JPEG compression.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(pixel[i], expected[frame][i], 40);
  }
}

TEST_F(PublicationPdfTest, LinkedPhotosExportAsEmbeddedCopiesDoAtTheAskedResolution) {
  ASSERT_EQ(model_->GenerateGrid(-1, 210000, 297000, 10000, 10000, 10000, 10000, 2, 2, 5000, 5000, nullptr, {}, {},
                                 {}, {}, nullptr),
            1);
  ASSERT_EQ(model_->BuildPublication(1), 1);
  const auto photo = folder_ / "plasma.jpg";
  // The fixed seed gives the same picture in every run, and its varied content lets the comparison
  // notice a shifted or wrongly turned photo, which a single colour would hide.
  Run("/usr/local/bin/convert", {"-size", "1600x1200", "-seed", "3", "plasma:fractal", "-quality", "90", photo.string()});
  // Trimmed, fitted, stretched and fitted mirrored: each read at a half or a quarter for 72 ppi.
  const int fits[][2] = {{2, 0}, {1, 0}, {0, 0}, {1, 4}};
  for (int frame = 0; frame < 4; ++frame) {
    ASSERT_EQ(model_->PlaceImage(frame, kp::Utf8ToWide(photo.string()).c_str(), fits[frame][0], fits[frame][1], 0), 1);
  }
  IOrvDocument* output = model_->GetOutputDocument();
  // The linked export has to be written first, since EmbedPictures then alters the same document
  // for the second one.
  const auto linked = ExportPdf(output, "linked.pdf", 72);
  EmbedPictures(output, 1);
  const auto embedded = ExportPdf(output, "embedded.pdf", 72);

  const std::vector<std::string> sizes = ImageSizes(Run("/usr/bin/pdfimages", {"-list", linked.string()}));
  EXPECT_EQ(sizes, ImageSizes(Run("/usr/bin/pdfimages", {"-list", embedded.string()})));
  // One file fills all four frames, yet each placement has to appear as an image of its own.
  ASSERT_EQ(sizes.size(), 4u);
  for (const std::string& size : sizes) EXPECT_NE(size.find(" at 72x72"), std::string::npos) << size;
  for (const auto& [pdf, prefix] : {std::pair{linked, "linked"}, std::pair{embedded, "embedded"}}) {
    Run("/usr/bin/pdftoppm", {"-r", "100", pdf.string(), (folder_ / prefix).string()});
  }
  // RunProgram is called directly because compare exits with 1 when the images differ at all,
  // which Run would report as a failure. The metric is printed to the error stream.
  const auto compared = kelvo::test::RunProgram(
      "/usr/bin/compare",
      {"-metric", "PSNR", (folder_ / "linked-1.ppm").string(), (folder_ / "embedded-1.ppm").string(), "null:"});
  // An error message in place of a number parses as 0 and fails, while "inf" for equal images
  // parses as infinity and passes.
  EXPECT_GT(std::atof(compared.err.c_str()), 35.0) << compared.err;
}

}  // namespace
