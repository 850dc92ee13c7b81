// SPDX-License-Identifier: GPL-3.0-or-later
// The job comments ahead of a PostScript page, read back through a recording device context.
#include "kba/vector/render/job_comments.h"

#include <gtest/gtest.h>

#include "tests/support/dib_canvas.h"
#include "platform/gdi/escape.h"

namespace {

TEST(JobComments, ThreeCommentLinesGoToThePrinterThenTheFirstPixelTurnsWhite) {
  DibCanvas canvas(4, 4);
  {
    kp::gdi::PassThroughRecorder recorder(canvas.dc());
    WritePSJobComments(canvas.dc());
    EXPECT_EQ(recorder.Text(),
              "\n%%Exported from Kelvo Orvane\n"
              "%%Copyright Kelvo. All rights reserved.\n"
              "%%KelvoOrvane\n");
  }
  EXPECT_EQ(canvas.At(0, 0), 0xFFFFFFu);
  EXPECT_EQ(canvas.At(1, 0), 0u);
  // A device without the pass-through still gets its pixel, and nothing else happens.
  DibCanvas screen(4, 4);
  WritePSJobComments(screen.dc());
  EXPECT_EQ(screen.At(0, 0), 0xFFFFFFu);
}

}  // namespace
