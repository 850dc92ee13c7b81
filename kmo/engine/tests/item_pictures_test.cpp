// SPDX-License-Identifier: GPL-3.0-or-later
// An item's pictures: files that ImageMagick wrote loaded as 24-bit pictures with their
// progress lines, a grey picture made true colour in the first pass, lent pictures taken by
// reference and other memory names refused, and the working image the pan-and-zoom factory
// sizes.
#include "kmo/engine/item_pictures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "kmo/engine/memory_picture_names.h"
#include "kmo/engine/tests/engine_pictures.h"
#include "platform/win/text.h"
#include "tests/support/started_library.h"
#include "tests/support/test_support.h"

namespace {

using kmo_test::Image;
namespace fs = std::filesystem;

// GoogleTest builds a new fixture object for each test, so dir_ is a fresh folder every time and
// equal file names in two tests cannot meet.
class ItemPictures : public StartedLibrary {
 protected:
  // A 64 x 48 picture of one colour written by ImageMagick with the options.
  std::wstring Picture(const std::string& name, const std::string& colour, const std::vector<std::string>& options) {
    // The options go between the source and the output name, so convert applies them to the image
    // it has just made and to the way it is written.
    const fs::path file = dir_ / name;
    std::vector<std::string> args = {"-size", "64x48", "xc:" + colour};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back(file.string());
    const auto made = kelvo::test::RunProgram("/usr/bin/convert", args);
    // An EXPECT and not an ASSERT, because an ASSERT returns without a value and so cannot stand
    // in a function that returns one.
    EXPECT_EQ(made.exit_code, 0) << made.err;
    return kp::Utf8ToWide(file.string());
  }
  // The picture of the name and the progress lines its loading printed.
  std::pair<HIMAGE, std::string> Load(const std::wstring& name) {
    // The capture spans just the one load. It must be ended by GetCapturedStdout before the next
    // Load starts another, and the text of one call never mixes with that of the next.
    testing::internal::CaptureStdout();
    const HIMAGE picture = LoadItemPicture(name);
    return {picture, testing::internal::GetCapturedStdout()};
  }

  const fs::path dir_ = kelvo::test::MakeTempDir("item-pictures");
};

TEST_F(ItemPictures, AFileLoadsAsATrueColourPictureAndTellsItsSize) {
  const std::wstring file = Picture("harbour.jpg", "rgb(10,200,30)", {});
  const auto [picture, printed] = Load(file);
  // The handle gets its owner before the first ASSERT, which leaves the test at once when it fails
  // and would otherwise leave the picture unreleased.
  const Image owned(picture);
  ASSERT_NE(picture, 0u);
  EXPECT_EQ(KIMbpp(picture), 24);
  EXPECT_EQ(printed, "DEBUG: CSlideshowItem: Opening file: " + kp::WideToUtf8(file) + " ... " +
                         std::to_string(static_cast<int>(picture)) + ", 64x48x24\n");
}

TEST_F(ItemPictures, AGreyPictureIsMadeTrueColourInTheFirstPass) {
  const auto [picture, printed] = Load(Picture("grey.png", "gray(77)", {"-type", "Grayscale", "-depth", "8"}));
  const Image owned(picture);
  ASSERT_NE(picture, 0u);
  EXPECT_EQ(KIMbpp(picture), 24);
  // ASSERT stops at the first wrong channel instead of reporting up to 64 * 48 * 3 = 9216 of them.
  for (const uint8_t channel : kmo_test::PixelsOf(picture)) ASSERT_EQ(channel, 77);
  EXPECT_NE(printed.find(", 64x48x8\nDEBUG: CSlideshowItem: Trying to make TrueColor (pass 1) ... result: "),
            std::string::npos)
      << printed;
  EXPECT_TRUE(printed.ends_with(", 64x48x24\n")) << printed;
}

TEST_F(ItemPictures, ALentPictureIsTakenByReferenceAndNoOtherMemoryNameIsOpened) {
  const Image lent(kmo_test::ImageOf(8, 6, std::vector<uint8_t>(8 * 6 * 3, 90)));
  const std::wstring name = AddMemoryPicture(lent.handle);
  ASSERT_TRUE(name.starts_with(L"HIMAGE:"));
  // Counted after AddMemoryPicture, so the reference held for the name is included. That is why
  // the count falls to references - 1 once the name is removed.
  const int references = KimGetImageReferenceCount(lent.handle);
  {
    const Image taken(Load(name).first);
    EXPECT_EQ(taken.handle, lent.handle);
    EXPECT_EQ(KimGetImageReferenceCount(lent.handle), references + 1);
  }
  const std::wstring address = L"HIMAGE:" + std::to_wstring(lent.handle);
  // Three near misses: the right prefix with the bare handle number, the prefix in lower case, and
  // the valid name with one more digit. A name has to match as a whole.
  for (const std::wstring& other : {address, std::wstring(L"himage:1"), name + L"0"}) {
    EXPECT_EQ(Load(other).first, 0u) << kp::WideToUtf8(other);
  }
  RemoveMemoryPicture(name);
  EXPECT_EQ(KimGetImageReferenceCount(lent.handle), references - 1);
  EXPECT_EQ(Load(name).first, 0u) << "a name given back names nothing";
}

TEST_F(ItemPictures, AMissingFileGivesNoPicture) {
  const auto [picture, printed] = Load(kp::Utf8ToWide((dir_ / "missing.jpg").string()));
  EXPECT_EQ(picture, 0u);
  EXPECT_TRUE(printed.ends_with(" ... 0, 0x0x0\n")) << printed;
}

TEST_F(ItemPictures, TheWorkingImageIsThePictureOrItResizedIntoTheBackground) {
  constexpr COLORREF kBackground = RGB(0, 0, 255);
  CSlideshowPanAndZoomRectFactory factory;
  {
    const Image framed(kmo_test::ImageOf(200, 150, std::vector<uint8_t>(200 * 150 * 3, 128)));
    // Both sizes are 4:3, so one ratio serves width and height: 0.8 one way round, 1.25 the other,
    // and both lie between 0.5 and 2.0.
    factory.Fit(200, 150, 160, 120, FALSE, 0.5, 1.0, 2.0);
    // Two owners now release the same handle, so the returned one must carry a reference of its
    // own.
    const Image own(MakeItemWorkingImage(framed.handle, factory, kBackground));
    EXPECT_EQ(own.handle, framed.handle) << "a size between the factors is kept";
  }
  const Image picture(kmo_test::ImageOf(200, 100, std::vector<uint8_t>(200 * 100 * 3, 128)));
  // With all factors at 1.0 the 2:1 picture is fitted: 200 x 100 times 0.8 is 160 x 80, which
  // leaves (120 - 80) / 2 = 20 rows of background above and below. Rows 5 and 115 lie in those
  // bands and row 60 in the picture.
  factory.Fit(200, 100, 160, 120, FALSE, 1.0, 1.0, 1.0);
  const Image working(MakeItemWorkingImage(picture.handle, factory, kBackground));
  ASSERT_NE(working.handle, picture.handle);
  ASSERT_EQ(KIMWidth(working.handle), 160);
  ASSERT_EQ(KIMHeight(working.handle), 120);
  const auto pixels = kmo_test::PixelsOf(working.handle);
  const auto at = [&](int x, int y) {
    const size_t i = (static_cast<size_t>(y) * 160 + x) * 3;
    // The bytes are stored blue, green, red, while RGB takes red first.
    return RGB(pixels[i + 2], pixels[i + 1], pixels[i]);
  };
  EXPECT_EQ(at(80, 5), kBackground) << "above the picture";
  EXPECT_EQ(at(80, 60), RGB(128, 128, 128)) << "the picture, 160 x 80 in the middle";
  EXPECT_EQ(at(80, 115), kBackground) << "below it";
  // The factory still holds the last Fit, so even without a picture the result is 160 x 120.
  const Image empty(MakeItemWorkingImage(0, factory, kBackground));
  ASSERT_NE(empty.handle, 0u);
  std::vector<uint8_t> blue(160 * 120 * 3, 0);
  for (size_t i = 0; i < blue.size(); i += 3) blue[i] = 255;
  EXPECT_EQ(kmo_test::PixelsOf(empty.handle), blue) << "no picture: only the background";
}

}  // namespace
