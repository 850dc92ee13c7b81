// SPDX-License-Identifier: GPL-3.0-or-later
// A paper saver's sheets checked by tools of others: three print sizes packed onto A4 sheets,
// one photo of its own colour placed into every print, the publication exported to PDF and
// rasterised by pdftoppm; ImageMagick then finds every colour once, as one solid rectangle of
// its print's size in millimetres within one pixel, so no print lies over another.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "klu/publish/progress/publish_progress.h"
#include "klu/publish/publisher/auto_placement.h"
#include "klu/publish/publisher/tests/publication_fixture.h"
#include "platform/ui/host_null.h"
#include "platform/ui/standard_controls.h"

namespace {

constexpr int kDpi = 100;
// pdftoppm colours every pixel an image touches, so a print w pixels wide covers w to w + 2
// pixels: the covered width less one lies within one pixel of the printed width.
constexpr int kTouchedRim = 1;

class PaperSaverSheetsTest : public PublicationTest {
 protected:
  kp::ui::null_host::Scope host_;
};

TEST_F(PaperSaverSheetsTest, EveryPrintIsOnItsSheetOnceAtItsSizeWithoutOverlap) {
  ASSERT_TRUE(kp::ui::RegisterStandardControlClasses());
  // Two 4 x 6 in prints, one 9 x 13 cm and three 50 x 50 mm, 2 mm apart on A4 with 10 mm borders.
  const SIZE sizes[] = {{101600, 152400}, {90000, 130000}, {50000, 50000}};
  const int32_t counts[] = {2, 1, 3};
  ASSERT_EQ(model_->GenerateSheets(210000, 297000, 10000, 10000, 10000, 10000, 2000, sizes, counts, 3), 1);
  ASSERT_EQ(model_->BuildPublication(0), 1);
  const char* colours[] = {"#FF0000", "#00FF00", "#0000FF", "#FFFF00", "#FF00FF", "#00FFFF"};
  std::vector<std::wstring> photos;
  for (const char* colour : colours) {
    photos.push_back(kp::Utf8ToWide(Photo(std::string("print") + (colour + 1) + ".png", colour, "40x40").string()));
  }
  HWND owner = PlainWindow(0, 0, 300, 200);
  CWnd ownerWnd;
  ownerWnd.Attach(owner);
  CPublishProgress progress;
  ASSERT_TRUE(CreateProgressWindow(&progress, &ownerWnd, L"Placing"));
  ASSERT_TRUE(PlacePhotos(*model_, photos, kPlaceAsTheyAre, FitModeOfFitting(kFittingStretch), progress));
  progress.DestroyWindow();
  ownerWnd.Detach();
  DestroyWindow(owner);

  const auto pdf = ExportPdf(model_->GetOutputDocument(), "sheets.pdf");
  Run("/usr/bin/qpdf", {"--check", pdf.string()});
  const int pages = model_->GetOutputPageCount();
  ASSERT_GE(pages, 1);
  Run("/usr/bin/pdftoppm", {"-r", std::to_string(kDpi), "-png", pdf.string(), (folder_ / "sheet").string()});
  // The millimetre sizes of the prints, in the order of the photos placed (the frames' order).
  std::vector<std::pair<double, double>> expected;
  for (int frame = 0; frame < 6; ++frame) {
    int page = 0;
    const PublishFrame* found = model_->FindFrame(frame, &page, nullptr);
    ASSERT_NE(found, nullptr);
    const double w = std::hypot(found->corners[2] - found->corners[0], found->corners[3] - found->corners[1]);
    const double h = std::hypot(found->corners[6] - found->corners[0], found->corners[7] - found->corners[1]);
    expected.emplace_back(w / 1000, h / 1000);
  }
  // The frames are the prints wanted, each turned or not.
  const auto sorted = [](std::vector<std::pair<double, double>> list) {
    for (auto& [w, h] : list) {
      if (w > h) std::swap(w, h);
      w = std::round(w * 10) / 10, h = std::round(h * 10) / 10;
    }
    std::sort(list.begin(), list.end());
    return list;
  };
  EXPECT_EQ(sorted(expected),
            sorted({{101.6, 152.4}, {101.6, 152.4}, {90, 130}, {50, 50}, {50, 50}, {50, 50}}));
  for (int i = 0; i < 6; ++i) {
    int found = 0;
    for (int page = 1; page <= pages; ++page) {
      const std::string raster =
          (folder_ / ("sheet-" + std::to_string(page) + ".png")).string();
      // The pixels at least half covered by the colour white, everything else black; then their
      // bounding box and their count.
      std::istringstream answer(Run("/usr/local/bin/convert",
                                    {raster, "-fuzz", "40%", "-fill", "black", "+opaque", colours[i], "-fill", "white",
                                     "-opaque", colours[i], "-format", "%@ %[fx:int(mean*w*h+0.5)]", "info:"}));
      std::string box;
      long lit = 0;
      answer >> box >> lit;
      if (lit == 0) continue;
      ++found;
      int bw = 0, bh = 0;
      ASSERT_EQ(std::sscanf(box.c_str(), "%dx%d", &bw, &bh), 2) << box;
      EXPECT_EQ(lit, static_cast<long>(bw) * bh) << colours[i] << ": one solid rectangle, nothing over it";
      const double pw = expected[static_cast<size_t>(i)].first * kDpi / 25.4;
      const double ph = expected[static_cast<size_t>(i)].second * kDpi / 25.4;
      const double sw = bw - kTouchedRim, sh = bh - kTouchedRim;
      const bool upright = std::abs(sw - pw) <= 1 && std::abs(sh - ph) <= 1;
      const bool turned = std::abs(sw - ph) <= 1 && std::abs(sh - pw) <= 1;
      EXPECT_TRUE(upright || turned) << colours[i] << ": " << bw << " x " << bh << " pixels for " << pw << " x " << ph;
    }
    EXPECT_EQ(found, 1) << colours[i] << " on one sheet";
  }
}

}  // namespace
