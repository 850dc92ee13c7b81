// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's display checks: the advanced histogram's statistics against numpy's counts of the
// picture, the pictures and masks it takes, and soft proofing and the blow-out display, which
// exclude each other.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "kba/kim_icm.h"
#include "kba/kim_image_ref.h"
#include "klu/editor/editor_command_ids.h"
#include "klu/editor/histogram_dialog.h"
#include "klu/editor/tests/editor_view_fixture.h"
#include "platform/ui/button.h"
#include "platform/ui/combobox.h"

namespace {

using editor_view_test::EditorViewFixture;

struct Statistics {
  std::wstring mean, deviation, median, pixels, levels;
  bool operator==(const Statistics&) const = default;
};

std::wstring Field(HWND dialog, int id) {
  wchar_t text[64] = {};
  GetDlgItemTextW(dialog, id, text, 64);
  return text;
}

// Once the dialog is open: the channel of that combo index chosen, its statistics read, closed.
void ReadNextHistogram(int channel, Statistics* read) {
  kp::ui::null_host::WhenIdle([channel, read] {
    const HWND dialog = GetActiveWindow();
    SendDlgItemMessageW(dialog, CHistogramDlg::kChannelCombo, CB_SETCURSEL, static_cast<WPARAM>(channel), 0);
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(CHistogramDlg::kChannelCombo, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, CHistogramDlg::kChannelCombo)));
    *read = {Field(dialog, CHistogramDlg::kMean), Field(dialog, CHistogramDlg::kStdDev),
             Field(dialog, CHistogramDlg::kMedian), Field(dialog, CHistogramDlg::kPixelCount),
             Field(dialog, CHistogramDlg::kLevelsPresent)};
    SendDlgItemMessageW(dialog, IDOK, BM_CLICK, 0, 0);
  });
}

Statistics RunDialog(HIMAGE image, HIMAGE mask, int channel) {
  Statistics read;
  ReadNextHistogram(channel, &read);
  CHistogramDlg dialog(nullptr, image, mask);
  dialog.DoModal();
  return read;
}

class DisplayChecks : public EditorViewFixture {
 protected:
  void TearDown() override {
    KimICMSetUseICM(0);
    EditorViewFixture::TearDown();
  }
};

// The red channel's mean, deviation, median, pixel count and levels present are numpy's over the
// picture's file.
TEST_F(DisplayChecks, TheAdvancedHistogramCountsThePictureAsNumpyDoes) {
  Open("plasma:fractal", "61x47");
  const std::filesystem::path picture = folder_ / "picture1.png";
  const auto numpy = kelvo::test::RunProgram(
      "/usr/bin/python3",
      {"-c",
       "import sys, numpy as np\n"
       "from PIL import Image\n"
       "red = np.asarray(Image.open(sys.argv[1]).convert('RGB'))[:, :, 0].ravel()\n"
       "counts = np.bincount(red, minlength=256)\n"
       "n = red.size\n"
       "mean = (np.arange(256) * counts).sum() / n\n"
       "deviation = np.sqrt(((np.arange(256) - mean) ** 2 * counts).sum() / (n - 1))\n"
       "share = np.cumsum(counts) * 100.0 / n\n"
       "level = int(np.argmax(share >= 50))\n"
       "if share[level] != 50 and level > 0 and abs(share[level - 1] - 50) <= abs(share[level] - 50): level -= 1\n"
       "print('%3.2f %3.2f %d %d %d' % (mean, deviation, level, n, (counts > 0).sum()))\n",
       picture.string()});
  ASSERT_EQ(numpy.exit_code, 0) << numpy.err;
  std::istringstream words(numpy.out);
  std::string mean, deviation, median, pixels, levels;
  words >> mean >> deviation >> median >> pixels >> levels;
  const auto wide = [](const std::string& text) { return std::wstring(text.begin(), text.end()); };

  Statistics read;
  ReadNextHistogram(1, &read);
  view_->OnAdvancedHistogram(IDM_EDITOR_ADVANCEDHISTOGRAM);
  EXPECT_EQ(read, (Statistics{wide(mean), wide(deviation), wide(median), wide(pixels), wide(levels)}));
}

// One colour: no deviation, its level the median, one level. A 1-bit picture is counted through a
// true-colour copy; a 16-bit mask is left out and the whole picture counted.
TEST_F(DisplayChecks, TheHistogramTakesEveryDepthAndOnlyAnEightBitMask) {
  const KimImageRef flat(KIMCreateImage(10, 8, 24));
  for (int y = 0; y < 8; ++y) {
    BYTE* row = KIMGetBits(flat.Get()) + static_cast<size_t>(y) * KIMGetScanBytes(flat.Get());
    for (int x = 0; x < 10; ++x) row[3 * x + 2] = 77;  // red
  }
  EXPECT_EQ(RunDialog(flat.Get(), 0, 1), (Statistics{L"77.00", L"0.00", L"77", L"80", L"1"}));

  const KimImageRef bits(KIMCreateImage(9, 5, 1));
  EXPECT_EQ(RunDialog(bits.Get(), 0, 1).pixels, L"45");
  const KimImageRef deepMask(KIMCreateImage(10, 8, 16));
  EXPECT_EQ(RunDialog(flat.Get(), deepMask.Get(), 1).pixels, L"80");
  const KimImageRef mask(KIMCreateImage(10, 8, 8));
  std::memset(KIMGetBits(mask.Get()), 255, static_cast<size_t>(KIMGetScanBytes(mask.Get())) * 2);
  EXPECT_EQ(RunDialog(flat.Get(), mask.Get(), 1).pixels, L"20");
}

// Proofing needs the display's colour management; it and the blow-out display switch each other off.
TEST_F(DisplayChecks, ProofingAndTheBlowoutDisplayExcludeEachOther) {
  Open("gradient:red-blue", "16x12");
  view_->OnDisplayCheckCommand(IDM_EDITOR_COLORPROOF);
  EXPECT_FALSE(view_->IsColorProofOn()) << "no colour management";

  KimICMSetUseICM(1);
  view_->OnDisplayCheckCommand(IDM_GLOBAL_BLOWOUTDETECTOR);
  EXPECT_TRUE(view_->IsBlowoutDisplayOn());
  view_->OnDisplayCheckCommand(IDM_EDITOR_COLORPROOF);
  EXPECT_TRUE(view_->IsColorProofOn());
  EXPECT_FALSE(view_->IsBlowoutDisplayOn());
  view_->OnDisplayCheckCommand(IDM_GLOBAL_BLOWOUTDETECTOR);
  EXPECT_TRUE(view_->IsBlowoutDisplayOn());
  EXPECT_FALSE(view_->IsColorProofOn());
  view_->OnDisplayCheckCommand(IDM_GLOBAL_BLOWOUTDETECTOR);
  EXPECT_FALSE(view_->IsBlowoutDisplayOn());
}

}  // namespace
