// SPDX-License-Identifier: GPL-3.0-or-later
// Images in the PDF writer's files as pdfimages lists them (encoding, size after the limit,
// palettes) and as pdftoppm draws them: reduction to the resolution limit, every depth of the
// bitmap core, names per page, and images made while the page (and the next) goes on.
#include <algorithm>
#include <array>
#include <cstring>
#include <sstream>
#include <thread>

#include "kba/vector/pdf/tests/pdf_test_support.h"

namespace {

// Writes small PDF files holding images of known size and colour, then reads them back with
// outside tools. Filled makes a one-colour bitmap, which a test hands to the writer directly or
// through a callback that runs later; ImagesOf then parses pdfimages' table and MiddleColour
// samples a rendered page. Expected sizes follow from the rectangle an image covers, at 72 units
// to the inch, and a limit of 96 pixels per inch. A test deletes the images it places directly,
// while those returned by a callback belong to the writer.
struct Listed {
  int page, width, height;
  std::string type, colour, encoding;
  int bits;
};

// pdfimages' list of the file's images.
std::vector<Listed> ImagesOf(const std::filesystem::path& path) {
  const auto listed = pdf_test::Tool("pdfimages", {"-list", path.string()});
  std::istringstream lines(listed.out);
  std::string line;
  // The table opens with a line of column titles and a ruled line; a file without images has no
  // lines after them and gives an empty list.
  std::getline(lines, line);
  std::getline(lines, line);
  std::vector<Listed> images;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    Listed image;
    // Read just to step over their columns, so that the fields after them land in the right
    // members.
    int number, components;
    fields >> image.page >> number >> image.type >> image.width >> image.height >> image.colour >> components >>
        image.bits >> image.encoding;
    images.push_back(image);
  }
  return images;
}

// The colour of the pixel at the middle of page 1 as pdftoppm draws it at 72 dpi.
std::array<int, 3> MiddleColour(const std::filesystem::path& path) {
  // With -singlefile pdftoppm adds no page number to the stem, so the picture is render.ppm beside
  // the PDF, and each case of a test overwrites the last one's.
  const auto stem = path.parent_path() / "render";
  pdf_test::Tool("pdftoppm", {"-r", "72", "-singlefile", path.string(), stem.string()});
  const std::string ppm = kelvo::test::ReadFileBytes(stem.string() + ".ppm");
  std::istringstream header(ppm);
  std::string magic;
  int width, height, maximum;
  header >> magic >> width >> height >> maximum;
  // Extraction stops right behind the maximum value; one whitespace byte follows it, then the
  // first pixel.
  const size_t start = static_cast<size_t>(header.tellg()) + 1;
  // For a 425 x 283 render this is row 141, column 212: (141 * 425 + 212) * 3 = 180411 bytes into
  // the pixels.
  const size_t at = start + (static_cast<size_t>(height / 2) * width + width / 2) * 3;
  // A render cut short gives a colour that no expected channel comes near, so the comparison fails
  // instead of reading past the end.
  if (at + 3 > ppm.size()) return {-1, -1, -1};
  return {static_cast<uint8_t>(ppm[at]), static_cast<uint8_t>(ppm[at + 1]), static_cast<uint8_t>(ppm[at + 2])};
}

HIMAGE Filled(int width, int height, int bits, uint8_t red, uint8_t green, uint8_t blue) {
  // The caller owns the result. Colour is written for 8, 24, 32 and 48 bits; at other depths the
  // pixels stay as they were created.
  const HIMAGE image = bits == 48 ? KimCreateImageEx(width, height, 48, 1, 1) : KIMCreateImage(width, height, bits);
  const QIMAGE view = HIMAGE2QIMAGE(image);
  for (int y = 0; y < view.height; ++y) {
    uint8_t* row = view.bits + static_cast<ptrdiff_t>(y) * view.stride;
    for (int x = 0; x < view.width; ++x) {
      if (bits == 48) {
        // Multiplying by 257 repeats the byte in both halves of the 16-bit channel: 200 (0xC8)
        // becomes 51400 (0xC8C8), and 255 becomes 65535.
        const uint16_t channels[3] = {static_cast<uint16_t>(blue * 257), static_cast<uint16_t>(green * 257),
                                      static_cast<uint16_t>(red * 257)};
        std::memcpy(row + x * 6, channels, 6);
      } else if (bits >= 24) {
        uint8_t* pixel = row + x * (bits / 8);
        pixel[0] = blue;
        pixel[1] = green;
        pixel[2] = red;
        // The fourth byte is far from 255, yet the test expects the full colour in the render, so
        // it must not thin the image.
        if (bits == 32) pixel[3] = 0x40;
      } else if (bits == 8) {
        // An index other than 0 makes the colour depend on the palette: a lost or shifted palette
        // shows up in the rendered pixel.
        row[x] = 7;
      }
    }
  }
  if (bits == 8) view.palette[7] = RGBQUAD{blue, green, red, 0};
  return image;
}

TEST(PdfImages, PhotosAreReducedToTheLimitAndEveryDepthIsWritten) {
  const auto folder = kelvo::test::MakeTempDir("pdf");
  CompressionTypes dct_everywhere;
  dct_everywhere.other_images = 2;
  CompressionTypes flate;
  flate.true_colour = 1;
  struct Case {
    const char* name;
    int width, height, bits;
    RECT page;
    const CompressionTypes* types;
    // Size, colour, encoding and bits are compared; page and type are there to fill the struct.
    // pdfimages writes "image" as the encoding of raster data that is not in a special format such
    // as JPEG, which covers Flate.
    Listed listed;
  };
  // The limit allows 425 * 96 / 72 = 566.7 by 283 * 96 / 72 = 377.3 pixels here, hence 567 x 377
  // for the photo. The 40 x 30 images have about 7 pixels per inch and keep their size.
  const RECT page{0, 0, 425, 283};
  // Each direction is limited on its own. The panorama has 72 pixels per inch across, under the
  // limit, but 8 rows on 2 units are 288 per inch, so its height becomes 2 * 96 / 72 = 2.7,
  // rounded to 3.
  const Case cases[] = {
      // 508 pixels per inch reduced to 96: 3000 x 2000 becomes 567 x 377
      {"photo", 3000, 2000, 24, page, nullptr, {1, 567, 377, "image", "rgb", "jpeg", 8}},
      {"alpha", 40, 30, 32, page, nullptr, {1, 40, 30, "image", "rgb", "image", 8}},
      {"deep", 40, 30, 48, page, nullptr, {1, 40, 30, "image", "rgb", "jpeg", 8}},
      // a palette image under DCT goes in with Flate under its palette
      {"palette", 40, 30, 8, page, &dct_everywhere, {1, 40, 30, "image", "index", "image", 8}},
      // reduced in height only, the width stays wider than 16 bits hold
      {"panorama", 66000, 8, 24, {0, 0, 66000, 2}, &flate, {1, 66000, 3, "image", "rgb", "image", 8}},
  };
  for (const Case& c : cases) {
    const auto path = folder / (std::string(c.name) + ".pdf");
    const HIMAGE image = Filled(c.width, c.height, c.bits, 200, 100, 50);
    {
      // The inner block destroys the writer before the tools open the file.
      auto writer = pdf_test::MakeWriter(path, c.types);
      writer->BeginPage(c.page, c.page);
      ASSERT_EQ(writer->PlaceImage(image, c.page, -1), EXPORT_OK) << c.name;
      // Deleted before the page ends: PlaceImage must be done with the handle when it returns, or
      // the pixels checked below would be lost.
      KIMDeleteImage(image);
      writer->EndPage();
      ASSERT_EQ(writer->Finish(), EXPORT_OK) << c.name;
    }
    EXPECT_EQ(pdf_test::QpdfProblems(path), "") << c.name;
    const auto images = ImagesOf(path);
    ASSERT_EQ(images.size(), 1u) << c.name;
    const Listed& got = images[0];
    EXPECT_EQ(got.width, c.listed.width) << c.name;
    EXPECT_EQ(got.height, c.listed.height) << c.name;
    EXPECT_EQ(got.colour, c.listed.colour) << c.name;
    EXPECT_EQ(got.encoding, c.listed.encoding) << c.name;
    EXPECT_EQ(got.bits, c.listed.bits) << c.name;
    const auto colour = MiddleColour(path);
    // The tolerance of 3 leaves room for JPEG's loss in the photo and deep cases.
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(colour[k], (std::array<int, 3>{200, 100, 50})[k], 3) << c.name << " " << k;
  }
}

TEST(PdfImages, OneBitImagesTakeTwoPaletteEntriesAndImagesAreNamedPerPage) {
  const auto path = kelvo::test::MakeTempDir("pdf") / "pages.pdf";
  const HIMAGE mono = KIMCreateImage(16, 8, 1);
  {
    // Without compression the palette keeps its plain length, which the last search below relies
    // on.
    const CompressionTypes plain = pdf_test::Plain();
    auto writer = pdf_test::MakeWriter(path, &plain);
    const RECT page{0, 0, 100, 100};
    for (int p = 0; p < 3; ++p) {
      writer->BeginPage(page, page);
      writer->PlaceImage(mono, {0, 0, 50, 50}, 0);
      writer->PlaceImage(mono, {50, 50, 100, 100}, 1);
      writer->EndPage();
    }
    ASSERT_EQ(writer->Finish(), EXPORT_OK);
  }
  KIMDeleteImage(mono);
  EXPECT_EQ(pdf_test::QpdfProblems(path), "");
  const auto images = ImagesOf(path);
  ASSERT_EQ(images.size(), 6u);
  EXPECT_EQ(images[5].page, 3);
  EXPECT_EQ(images[5].colour, "index");
  EXPECT_EQ(images[5].bits, 1);
  const std::string bytes = pdf_test::Bytes(path);
  EXPECT_NE(bytes.find("\t/Interpolate true\n\t/Name /IMG2_1\n"), std::string::npos);
  // Indexed takes the highest index, here 1, so the palette has two RGB entries of three bytes:
  // the 6 in the stream length sought next. The spaces after that 6 are part of the match.
  EXPECT_NE(bytes.find("/ColorSpace[/Indexed /DeviceRGB 1 "), std::string::npos);
  EXPECT_NE(bytes.find("<<\n\t/Length 6        \n>>\nstream\n"), std::string::npos);
}

TEST(PdfImages, ImagesMadeLaterAreHeldWhereTheyWerePlacedAndOneNotMadeIsAWhitePixel) {
  const auto folder = kelvo::test::MakeTempDir("pdf");
  const auto path = folder / "later.pdf";
  const RECT page{0, 0, 425, 283};
  // More than the writer makes at once, each of its own width, so that their order shows.
  const int many = 3 * static_cast<int>(std::max(2u, std::thread::hardware_concurrency() / 2)) + 1;
  {
    auto writer = pdf_test::MakeWriter(path, nullptr);
    writer->BeginPage(page, page);
    const HIMAGE first = Filled(40, 30, 24, 200, 100, 50);
    ASSERT_EQ(writer->PlaceImage(first, page, -1), EXPORT_OK);
    KIMDeleteImage(first);
    ASSERT_EQ(writer->PlaceImageLater([] { return Filled(3000, 2000, 24, 200, 100, 50); }, page, -1), EXPORT_OK);
    // The call still succeeds, as the empty handle turns up only when the image is made. Its place
    // in the order is kept by a 1 x 1 image, so the ones after it do not move up.
    ASSERT_EQ(writer->PlaceImageLater([] { return HIMAGE{0}; }, page, -1), EXPORT_OK);
    for (int i = 0; i < many; ++i) {
      // The index is captured by value because the callback may run after the loop has moved on.
      ASSERT_EQ(writer->PlaceImageLater([i] { return Filled(8 + i, 8, 24, 0, 0, 255); }, page, -1), EXPORT_OK);
    }
    writer->EndPage();
    ASSERT_EQ(writer->Finish(), EXPORT_OK);
  }
  EXPECT_EQ(pdf_test::QpdfProblems(path), "");
  const auto images = ImagesOf(path);
  ASSERT_EQ(images.size(), static_cast<size_t>(3 + many));
  EXPECT_EQ(images[0].width, 40);
  EXPECT_EQ(images[1].width, 567) << "reduced to the limit as a placed one is";
  EXPECT_EQ(images[1].height, 377);
  EXPECT_EQ(images[2].width, 1);
  EXPECT_EQ(images[2].height, 1);
  for (int i = 0; i < many; ++i) EXPECT_EQ(images[3 + i].width, 8 + i) << i;

  // A writer thrown away with images still being made gives them back.
  auto cancelled = pdf_test::MakeWriter(folder / "cancelled.pdf", nullptr);
  cancelled->BeginPage(page, page);
  for (int i = 0; i < many; ++i) cancelled->PlaceImageLater([] { return Filled(500, 500, 24, 0, 0, 255); }, page, -1);
  // Finish is not called; the writer is destroyed at the end of the test with this flag set and
  // callbacks possibly still running or waiting.
  cancelled->Cancelled = true;
}

TEST(PdfImages, APagesImagesMadeLaterAreHeldAtItsOwnScaleWhileTheNextPageIsDrawn) {
  const auto path = kelvo::test::MakeTempDir("pdf") / "pages.pdf";
  const RECT media{0, 0, 425, 283}, doubled{0, 0, 850, 566};
  {
    auto writer = pdf_test::MakeWriter(path, nullptr);
    writer->BeginPage(media, media);
    // This image may still be in the making when the next page begins. Measured at that page's
    // scale it would come out 283 wide instead of 567.
    ASSERT_EQ(writer->PlaceImageLater([] { return Filled(3000, 2000, 24, 200, 100, 50); }, media, -1), EXPORT_OK);
    writer->EndPage();
    // The next page draws at twice the units to its media: the first page's image keeps its own.
    writer->BeginPage(media, doubled);
    ASSERT_EQ(writer->PlaceImageLater([] { return Filled(3000, 2000, 24, 0, 0, 255); }, media, -1), EXPORT_OK);
    writer->EndPage();
    ASSERT_EQ(writer->Finish(), EXPORT_OK);
  }
  EXPECT_EQ(pdf_test::QpdfProblems(path), "");
  const auto images = ImagesOf(path);
  ASSERT_EQ(images.size(), 2u);
  EXPECT_EQ(images[0].page, 1);
  EXPECT_EQ(images[0].width, 567);
  EXPECT_EQ(images[0].height, 377);
  EXPECT_EQ(images[1].page, 2);
  // On this page 425 units cover 212.5 points, so the limit gives 212.5 * 96 / 72 = 283.3 by 141.5
  // * 96 / 72 = 188.7 pixels.
  EXPECT_EQ(images[1].width, 283);
  EXPECT_EQ(images[1].height, 189);
}

}  // namespace
