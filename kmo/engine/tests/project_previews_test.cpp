// SPDX-License-Identifier: GPL-3.0-or-later
// The project's previews with the media layer running: made at the frame size through the
// preview cache, and made again at a new size when the frame changes.
#include <gtest/gtest.h>

#include "kmo/engine/project_record.h"
#include "kmo/engine/tests/engine_pictures.h"
#include "platform/win/text.h"
#include "tests/support/started_media.h"
#include "tests/support/test_support.h"

namespace {

class ProjectPreviews : public StartedMedia {};

TEST_F(ProjectPreviews, PreviewsFollowTheFrameSize) {
  const auto dir = kelvo::test::MakeTempDir("previews");
  const std::string photo = (dir / "dune.png").string();
  ASSERT_EQ(kelvo::test::RunProgram("/usr/local/bin/convert", {"-size", "1600x900", "xc:orange", photo}).exit_code, 0);
  auto project = std::make_unique<SKmoProject>();
  project->cCacheFolder = kp::Utf8ToWide((dir / "KmoImagesCache.dat").string());

  kmo_test::Image pal(project->GetPreview(kp::Utf8ToWide(photo)));
  ASSERT_NE(pal.handle, 0u);
  EXPECT_LE(KIMWidth(pal.handle), 768);
  EXPECT_LE(KIMHeight(pal.handle), 576);
  EXPECT_GT(KIMWidth(pal.handle), 300) << "a preview for the frame, not a small thumbnail";
  EXPECT_EQ(project->iPreviewWidth, 768);
  EXPECT_TRUE(std::filesystem::exists(dir / "KmoImagesCache.dat")) << "the preview cache is kept there";

  project->eAspect = 3;
  project->UpdateVideoFormat();
  kmo_test::Image wide(project->GetPreview(kp::Utf8ToWide(photo)));
  ASSERT_NE(wide.handle, 0u);
  EXPECT_EQ(project->iPreviewWidth, 1024) << "the context was opened again for the new width";
  EXPECT_EQ(project->GetPreview(L"/nowhere/gone.png"), 0u);
  project.reset();  // closes the context on this thread, before the media layer stops
}

}  // namespace
