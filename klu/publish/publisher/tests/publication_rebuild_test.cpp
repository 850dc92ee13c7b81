// SPDX-License-Identifier: GPL-3.0-or-later
// A publication built again after a change of its page format, as the wizard rebuilds it on
// every change, against the same publication built anew by a model of its own: the same pages
// with the same photos, titles, descriptions, headers and footers, also when a photo's file was
// rewritten between the two builds.
#include <map>

#include "klu/publish/progress/publish_progress.h"
#include "klu/publish/publisher/auto_placement.h"
#include "klu/publish/publisher/page_format.h"
#include "klu/publish/publisher/tests/publication_fixture.h"

namespace {

// The layers of an output page whose objects a build makes.
constexpr int kBuiltLayers[] = {kLayerPhotoPlaceholders, kLayerPhotoTitles, kLayerPhotoDescriptions, kLayerHeader,
                                kLayerFooter};

class PublicationRebuildTest : public PublicationTest {
 protected:
  // The photo grid with `border` micrometres all round, built and filled with the photos as the
  // automatic placement fills it, an earlier build of the model given up.
  static void Build(CPublishDocument& model, int border, const std::vector<std::wstring>& photos) {
    model.SetTextTemplates(L"Page {PAGE} of {PAGES}", L"{PAGES} pages", L"Photo {II}: {W} x {H}", L"{NAME}");
    const GridTextStyle band = Band();
    ASSERT_EQ(model.GenerateGrid(-1, 210000, 297000, border, border, border, border, 2, 1, 5000, 5000, nullptr,
                                 {&band, nullptr}, {&band, nullptr}, {&band, nullptr}, {&band, nullptr}, nullptr),
              1);
    ASSERT_EQ(model.BuildPublication(1), 1);
    CPublishProgress progress;
    ASSERT_TRUE(PlacePhotos(model, photos, kPlaceAsTheyAre, FitModeOfFitting(kFittingTrim), progress));
  }
  // Each built layer of each page: its objects' corners and texts.
  struct Layer {
    std::vector<LONG> corners;
    std::vector<std::wstring> texts;
    bool operator==(const Layer& other) const { return corners == other.corners && texts == other.texts; }
  };
  static std::map<std::pair<int, int>, Layer> Pages(const CPublishDocument& model) {
    std::map<std::pair<int, int>, Layer> pages;
    IOrvDocument* output = model.GetOutputDocument();
    for (int page = 1; output && page <= static_cast<int>(output->GetPageCount()); ++page) {
      for (int layer : kBuiltLayers) {
        pages[{page, layer}] = {Flat(Corners(output, page, layer)), Texts(output, page, layer)};
      }
    }
    return pages;
  }
  std::vector<std::wstring> Photos(const std::vector<std::string>& sizes) const {
    std::vector<std::wstring> paths;
    for (size_t i = 0; i < sizes.size(); ++i) {
      paths.push_back(kp::Utf8ToWide(Photo("photo" + std::to_string(i) + ".jpg", "#4080c0", sizes[i]).string()));
    }
    return paths;
  }
  // The rebuilt model's pages equal those of a model that builds the same anew.
  void ExpectBuiltAnewAlike(int border, const std::vector<std::wstring>& photos) {
    CPublishDocument anew;
    ASSERT_EQ(anew.InitEngine(), 1);
    Build(anew, border, photos);
    const auto rebuilt = Pages(*model_), fresh = Pages(anew);
    ASSERT_EQ(model_->GetOutputPageCount(), anew.GetOutputPageCount());
    for (const auto& [where, layer] : fresh) {
      SCOPED_TRACE("page " + std::to_string(where.first) + " layer " + std::to_string(where.second));
      const auto found = rebuilt.find(where);
      ASSERT_NE(found, rebuilt.end());
      EXPECT_EQ(found->second.corners, layer.corners);
      EXPECT_EQ(found->second.texts, layer.texts);
    }
  }
};

TEST_F(PublicationRebuildTest, ABookRebuiltAfterAFormatChangeEqualsTheBookBuiltAnew) {
  auto photos = Photos({"60x40", "30x50", "48x48", "90x20", "20x70"});
  photos.push_back(photos.front());  // the first photo once more, in the last frame
  Build(*model_, 10000, photos);
  const auto before = Pages(*model_);
  Build(*model_, 25000, photos);
  EXPECT_NE(Pages(*model_), before) << "the new borders moved the frames";
  ExpectBuiltAnewAlike(25000, photos);
  IOrvDocument* output = model_->GetOutputDocument();
  EXPECT_EQ(Texts(output, 2, kLayerPhotoTitles), (std::vector<std::wstring>{L"Photo 3: 48 x 48", L"Photo 4: 90 x 20"}));
  EXPECT_EQ(Texts(output, 3, kLayerPhotoTitles), (std::vector<std::wstring>{L"Photo 5: 20 x 70", L"Photo 6: 60 x 40"}));
  EXPECT_EQ(Texts(output, 3, kLayerPhotoDescriptions), (std::vector<std::wstring>{L"photo4", L"photo0"}));
  for (int page = 1; page <= 3; ++page) {
    EXPECT_EQ(Texts(output, page, kLayerHeader), std::vector<std::wstring>{L"Page " + std::to_wstring(page) + L" of 3"});
  }
}

TEST_F(PublicationRebuildTest, APhotoRewrittenBetweenTheBuildsShowsItsNewFile) {
  const auto photos = Photos({"60x40", "30x50"});
  Build(*model_, 10000, photos);
  Photo("photo1.jpg", "#c04080", "75x25");
  Build(*model_, 25000, photos);
  ExpectBuiltAnewAlike(25000, photos);
  EXPECT_EQ(Texts(model_->GetOutputDocument(), 1, kLayerPhotoTitles),
            (std::vector<std::wstring>{L"Photo 1: 60 x 40", L"Photo 2: 75 x 25"}));
}

}  // namespace
