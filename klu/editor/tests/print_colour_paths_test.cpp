// SPDX-License-Identifier: GPL-3.0-or-later
// How printing from the editor prepares a photo's colours: the path and the printer's colour
// handling for every print mode with colour management on and off, at 24 and 48 bits and in
// 16-bit grey, with and without an embedded profile; then the images really made from photos
// written by ImageMagick with the wide-gamut profile embedded.
#include "klu/editor/print_colour_paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kba/kim_codecs.h"
#include "kba/kim_icm.h"
#include "kba/kim_loading.h"
#include "kba/runtime.h"
#include "platform/gdi/dc.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using P = PrintColourPath;

// Each row gives the four inputs of PlanPrintColours, then the path and icmMode expected. The rows
// pin these rules: with management on, modes 1 to 4 convert only colour space 2, while space 1
// stays kPlain; 16 bits in space 2 gives kAskDepth in modes 2 and 4; mode 5 takes kShellRoutine
// whether managed or not.
TEST(PrintColourPaths, EachModeDepthAndColourSpaceTakesItsPathAndColourHandling) {
  struct Case {
    int mode;
    bool icm;
    int depth;
    DWORD space;
    P path;
    int icmMode;
  };
  const Case cases[] = {
      // Colour management on.
      {0, true, 24, 2, P::kOutsideDC, ICM_DONE_OUTSIDEDC},
      {0, true, 16, 1, P::kOutsideDC, ICM_DONE_OUTSIDEDC},
      {1, true, 24, 2, P::kForPrint, ICM_ON},
      {1, true, 48, 2, P::kForPrint, ICM_ON},
      {3, true, 48, 2, P::kForPrint, ICM_ON},
      {2, true, 48, 2, P::kToSpace, ICM_ON},
      {2, true, 24, 2, P::kToSpace, ICM_ON},
      {2, true, 16, 2, P::kAskDepth, ICM_ON},
      {1, true, 24, 1, P::kPlain, ICM_ON},
      {2, true, 48, 1, P::kPlain, ICM_ON},
      {4, true, 48, 2, P::kToSpaceTrueColour, ICM_OFF},
      {4, true, 24, 2, P::kToSpaceTrueColour, ICM_OFF},
      {4, true, 16, 2, P::kAskDepth, ICM_OFF},
      {4, true, 24, 1, P::kPlain, ICM_OFF},
      {5, true, 24, 2, P::kShellRoutine, 0},
      // Colour management off: nothing is converted and the printer handles no colour.
      {0, false, 24, 2, P::kPlain, ICM_OFF},
      {1, false, 48, 2, P::kPlain, ICM_OFF},
      {2, false, 16, 2, P::kPlain, ICM_OFF},
      {3, false, 24, 1, P::kPlain, ICM_OFF},
      {4, false, 48, 2, P::kPlain, ICM_OFF},
      {5, false, 48, 2, P::kShellRoutine, 0},
  };
  for (const Case& c : cases) {
    const PrintColourPlan plan = PlanPrintColours(c.mode, c.icm, c.depth, c.space);
    const std::string what = "mode " + std::to_string(c.mode) + (c.icm ? " managed " : " unmanaged ") +
                             std::to_string(c.depth) + " bits, space " + std::to_string(c.space);
    EXPECT_EQ(c.path, plan.path) << what;
    EXPECT_EQ(c.icmMode, plan.icmMode) << what;
    // The third field follows from the expected icmMode, so the table has no column for it. {4,
    // true, 48, 2} expects ICM_OFF and therefore false, although its path converts; mode 5's 0
    // gives false too.
    EXPECT_EQ(c.icmMode == ICM_ON || c.icmMode == ICM_DONE_OUTSIDEDC, plan.printerColour) << what;
  }
}

// Source photos belong to the fixture, which deletes them in TearDown; a test deletes each image
// that PreparePrintImage hands it.
class PrintImagePreparation : public testing::Test {
 protected:
  void SetUp() override {
    KELVO_NEED_CORPORA();
    profile_ = (kelvo::test::CorporaDir() / "icc-profiles-free" / "compatibleWithAdobeRGB1998.icc").string();
    KbaInit();
    KimICMSetUseICM(1);
    folder_ = kelvo::test::MakeTempDir("print_colours");
  }
  void TearDown() override {
    // GoogleTest runs TearDown even when SetUp was skipped, and then KbaInit has not run, so there
    // is nothing to undo. Otherwise the images go before KbaDone.
    if (!IsSkipped()) {
      for (HIMAGE image : images_) KIMDeleteImage(image);
      KimICMSetUseICM(0);
      KbaDone();
    }
  }
  // A photo written by ImageMagick at the depth, in the profile's colours when asked.
  HIMAGE Photo(const std::string& name, const std::vector<std::string>& options) {
    const std::string file = (folder_ / name).string();
    // The options follow the xc: source because ImageMagick applies operators such as -profile to
    // images already read. The extension of the name picks the file format.
    std::vector<std::string> args = {"-size", "16x8", "xc:rgb(200,40,40)"};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back(file);
    const kelvo::test::RunResult run = kelvo::test::RunProgram("/usr/local/bin/convert", args);
    // An ASSERT cannot be used in a function that returns a value, so a failed run is recorded and
    // the load is still tried.
    EXPECT_EQ(0, run.exit_code) << run.err;
    const HIMAGE image = KimLoadImageFromFileW(kp::Utf8ToWide(file).c_str(), 0, 0, KIMLOAD_METADATA | KIMLOAD_PIXELS | KIMLOAD_16BIT | KIMLOAD_NO_ICM,
                                 nullptr, nullptr, nullptr);
    images_.push_back(image);
    return image;
  }
  std::string profile_;  // a wide-gamut profile of the independent corpora
  fs::path folder_;
  std::vector<HIMAGE> images_;
};

TEST_F(PrintImagePreparation, TheManagedModesConvertToSRGBAndOnlyThePrinterModeBringsItTo24Bits) {
  // Three channels of 16 bits make the 48 checked below. The drawn picture has no profile yet, so
  // -profile embeds this one without converting the pixels.
  const HIMAGE wide = Photo("wide.tif", {"-depth", "16", "-profile", profile_});
  ASSERT_NE(0u, wide);
  ASSERT_EQ(48, KIMbpp(wide));
  ASSERT_EQ(kColourSpaceEmbedded, KimICMGetImageColorspace(wide));
  struct Case {
    int mode;
    int depth;
  };
  // Both modes start from the same 48-bit photo: mode 4 must bring it down to 24 bits, mode 2 must
  // keep all 48.
  for (const Case& c : {Case{4, 24}, Case{2, 48}}) {
    const PrintColourPlan plan = PlanPrintColours(c.mode, true, KIMbpp(wide), KimICMGetImageColorspace(wide));
    HIMAGE printed = 0;
    ASSERT_EQ(PrintImageResult::kReady, PreparePrintImage(wide, plan, nullptr, false, &printed)) << c.mode;
    EXPECT_EQ(c.depth, KIMbpp(printed)) << "mode " << c.mode;
    EXPECT_NE(kColourSpaceEmbedded, KimICMGetImageColorspace(printed)) << "converted to sRGB in mode " << c.mode;
    KIMDeleteImage(printed);
  }
  EXPECT_EQ(48, KIMbpp(wide)) << "the composite is untouched";
}

TEST_F(PrintImagePreparation, PlainPrintsMakeDeepAndGreyImagesTrueColourAndAnUnconvertibleDepthAsks) {
  const HIMAGE grey = Photo("grey.png", {"-colorspace", "Gray", "-depth", "16"});
  ASSERT_NE(0u, grey);
  ASSERT_EQ(16, KIMbpp(grey));
  HIMAGE printed = 0;
  // The plan is written by hand, so this test does not depend on the colour space reported for the
  // grey picture.
  const PrintColourPlan askDepth{P::kAskDepth, true, ICM_ON};
  EXPECT_EQ(PrintImageResult::kAskDepth, PreparePrintImage(grey, askDepth, nullptr, false, &printed));
  EXPECT_EQ(0u, printed);
  // The same plan passes once the fourth argument is true: the 16-bit grey becomes a 24-bit image.
  ASSERT_EQ(PrintImageResult::kReady, PreparePrintImage(grey, askDepth, nullptr, true, &printed)) << "after Yes";
  EXPECT_EQ(24, KIMbpp(printed));
  KIMDeleteImage(printed);
  const HIMAGE plain = Photo("plain.tif", {"-depth", "8", "-type", "TrueColor"});
  ASSERT_EQ(PrintImageResult::kReady, PreparePrintImage(plain, PrintColourPlan{}, nullptr, false, &printed));
  EXPECT_EQ(24, KIMbpp(printed));
  // The two handles must differ because printed is deleted here and plain again in TearDown. This
  // photo is already 24-bit (3 × 8), so the copy is needed even without a change of depth.
  EXPECT_NE(plain, printed) << "a copy, never the composite itself";
  KIMDeleteImage(printed);
}

}  // namespace
