// SPDX-License-Identifier: GPL-3.0-or-later
// A view test over three frames nona renders from one scene, made once per suite and loaded
// into the project before each test; the view is created over the placeholder. Skipped where
// hugin's nona is not installed.
#pragma once

#include <filesystem>

#include "klu/wizards/panorama/tests/nona_frames.h"
#include "klu/wizards/panorama_wizard/tests/panorama_view_fixture.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace panorama_view_test {

template <typename View>
class NonaFramesViewFixture : public PanoramaViewFixture<View> {
 protected:
  static void SetUpTestSuite() {
    dir_ = new std::filesystem::path(kelvo::test::MakeTempDir("nona_frames_view"));
    if (std::filesystem::exists(nona_frames::kNona)) nona_frames::MakeFrames(*dir_, 3);
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  void SetUp() override {
    PanoramaViewFixture<View>::SetUp();
    if (!std::filesystem::exists(nona_frames::kNona)) {
      GTEST_SKIP() << "hugin's nona is not installed (package hugin-tools)";
    }
    for (int k = 0; k < 3; ++k) {
      this->project_.AddImage(kp::Utf8ToWide(nona_frames::FramePath(*dir_, k).string()).c_str());
      ASSERT_EQ(1, this->project_.LoadImageAt(k, nullptr));
    }
    this->project_.UpdateImagesPerRow();
    ASSERT_TRUE(this->view_.Create(&this->parent_, this->placeholder_, nullptr));
  }
  static inline std::filesystem::path* dir_ = nullptr;
};

}  // namespace panorama_view_test
