// SPDX-License-Identifier: GPL-3.0-or-later
// The selection's outline drawn by the view on a context a tool gets (the window context of
// the view's GDI surface on the headless host): the pixels it changes in the window are, at
// each zoom, the screen pixels of the selected area (the stored mask at 128 and above,
// enlarged and placed where the view shows the image) that touch an unselected pixel or the
// border, as numpy computes them; each becomes black or white. Nothing is drawn without a
// document, without a selection or with the outline toggle off.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "kba/kim.h"
#include "klu/editor/editor_view.h"
#include "klu/editor/tests/editor_view_fixture.h"
#include "platform/gdi/bitmap_dc.h"
#include "platform/gdi/blit.h"
#include "platform/ui/user.h"
#include "platform/com/unknown.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using EditorViewOutlineTest = editor_view_test::EditorViewFixture;

constexpr int kPictureWidth = 150, kPictureHeight = 110;

// The view's client area as it is now, as binary PPM bytes.
std::string GrabPpm(HWND hwnd) {
  RECT client{};
  GetClientRect(hwnd, &client);
  const int width = client.right, height = client.bottom;
  const HIMAGE image = KIMCreateImage(width, height, 24);
  {
    const kp::gdi::BitmapDC target(KIMGetBitmap(image));
    const HDC window = GetDC(hwnd);
    BitBlt(target.Get(), 0, 0, width, height, window, 0, 0, SRCCOPY);
    ReleaseDC(hwnd, window);
  }
  std::string ppm = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
  for (int y = 0; y < height; ++y) {
    const BYTE* row = KIMGetBits(image) + static_cast<ptrdiff_t>(height - 1 - y) * KIMGetScanBytes(image);
    for (int x = 0; x < width; ++x) ppm += {static_cast<char>(row[x * 3 + 2]), static_cast<char>(row[x * 3 + 1]),
                                             static_cast<char>(row[x * 3])};
  }
  KIMDeleteImage(image);
  return ppm;
}

// numpy's count of window pixels where the drawing disagrees with the outline: a pixel of the
// outline must have become black or white, every other pixel must be unchanged. The outline
// is the selected screen pixels with an unselected or outside pixel among their eight
// neighbours, the image placed at (left, top) and cut to the window. -1 when the picture
// under the outline was already black or white, which would prove nothing.
int NumpyMismatches(const fs::path& dir, int zoom, POINT corner) {
  const std::string script =
      "import numpy as np, sys\n"
      "def pnm(p, c):\n"
      "    d = open(p, 'rb').read().split(b'\\n', 3)\n"
      "    w, h = map(int, d[1].split())\n"
      "    return np.frombuffer(d[3], np.uint8).reshape((h, w, c) if c > 1 else (h, w))\n"
      "z, left, top = map(int, sys.argv[1:4])\n"
      "before, after = pnm('before.ppm', 3).astype(int), pnm('after.ppm', 3).astype(int)\n"
      "sel = np.kron(pnm('mask.pgm', 1) >= 128, np.ones((z, z), bool))\n"
      "p = np.pad(sel, 1)\n"
      "inner = np.ones_like(sel)\n"
      "for dy in (0, 1, 2):\n"
      "    for dx in (0, 1, 2):\n"
      "        inner &= p[dy:dy + sel.shape[0], dx:dx + sel.shape[1]]\n"
      "edges = np.zeros(before.shape[:2], bool)\n"
      "h, w = sel.shape\n"
      "edges[top:top + h, left:left + w] = (sel & ~inner)[:edges.shape[0] - top, :edges.shape[1] - left]\n"
      "extreme = lambda a: (a == 0).all(2) | (a == 255).all(2)\n"
      "if extreme(before)[edges].any(): print(-1); sys.exit()\n"
      "changed = (before != after).any(2)\n"
      "print(int((changed != edges).sum() + (~extreme(after)[edges]).sum()))\n";
  kelvo::test::WriteFileBytes(dir / "outline.py", script);
  const auto run = kelvo::test::RunProgram(
      "/usr/bin/python3", {"outline.py", std::to_string(zoom), std::to_string(corner.x), std::to_string(corner.y)}, {},
      dir);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  return run.exit_code == 0 ? std::stoi(run.out) : -2;
}

TEST_F(EditorViewOutlineTest, TheOutlineOnAToolsContextLiesOnTheSelectionsEdges) {
  kp::ComPtr<IrDrawContext> context;
  ASSERT_NE(view_->Renderer().Surface(), nullptr);
  ASSERT_EQ(view_->Renderer().Surface()->GetWindowContext(context.Put()), S_OK);
  EXPECT_FALSE(view_->DrawSelectionOutlineOn(context.Get())) << "no document";

  // A picture that is nowhere black or white, and a selection drawn by ImageMagick with soft
  // edges on both sides of 128: a disc, a square with a hole, a lone pixel.
  Open("gradient:#707070-#a8a8a8", std::to_string(kPictureWidth) + "x" + std::to_string(kPictureHeight));
  const fs::path maskFile = folder_ / "drawn.pgm";
  ASSERT_EQ(kelvo::test::RunProgram("/usr/bin/convert",
                                    {"-size", "150x110", "xc:black", "-fill", "white", "-draw", "circle 55,50 55,18",
                                     "-draw", "rectangle 100,60 135,95", "-fill", "black", "-draw",
                                     "rectangle 112,72 120,80", "-fill", "white", "-draw", "point 20,95", "-depth",
                                     "8", maskFile.string()})
                .exit_code,
            0);
  const std::vector<uint8_t> drawn = kelvo::test::ReadGreyPgm(maskFile, kPictureWidth, kPictureHeight);
  ASSERT_EQ(drawn.size(), static_cast<size_t>(kPictureWidth) * kPictureHeight);

  const HWND hwnd = view_->GetSafeHwnd();
  const std::string unselected = GrabPpm(hwnd);
  EXPECT_FALSE(view_->DrawSelectionOutlineOn(context.Get())) << "nothing selected";
  EXPECT_TRUE(GrabPpm(hwnd) == unselected) << "the window changed";

  const HIMAGE mask = view_->MakeBlankMask();
  ASSERT_NE(mask, 0u);
  for (int y = 0; y < kPictureHeight; ++y) {
    BYTE* row = KIMGetBits(mask) + static_cast<ptrdiff_t>(kPictureHeight - 1 - y) * KIMGetScanBytes(mask);
    std::copy_n(drawn.begin() + static_cast<ptrdiff_t>(y) * kPictureWidth, kPictureWidth, row);
  }
  // The view's own animated overlay stays away, so that only the call under test draws.
  view_->HideSelectionOutline(0);
  CKluImageDocument::EditTransaction* edit = nullptr;
  ASSERT_EQ(view_->Document().BeginEdit(&edit, KluChange_Selection), S_OK);
  ASSERT_EQ(view_->Document().CombineSelectionWithMask(edit, 0, mask, {0, 0}), S_OK);
  ASSERT_EQ(view_->Document().CommitEdit(&edit, L"Selection"), S_OK);
  KIMDeleteImage(mask);
  const fs::path dir = kelvo::test::MakeTempDir("outline_on");
  kelvo::test::WriteGreyPgm(dir / "mask.pgm", editor_view_test::StoredSelectionMask(view_->Document()), kPictureWidth, kPictureHeight);

  for (const int zoom : {1, 2, 5}) {
    SCOPED_TRACE(zoom);
    view_->SetZoom(view_->DocumentSize(), static_cast<float>(zoom), nullptr);
    kp::ui::null_host::PumpMessages();
    const RECT image = view_->GetImageRectInclusive(view_->DocumentSize(), nullptr);
    const std::string before = GrabPpm(hwnd);

    view_->SetOutlineToggle(false);
    EXPECT_FALSE(view_->DrawSelectionOutlineOn(context.Get())) << "the toggle is off";
    EXPECT_TRUE(GrabPpm(hwnd) == before) << "the window changed";
    view_->SetOutlineToggle(true);
    ASSERT_TRUE(view_->DrawSelectionOutlineOn(context.Get()));
    kelvo::test::WriteFileBytes(dir / "before.ppm", before);
    kelvo::test::WriteFileBytes(dir / "after.ppm", GrabPpm(hwnd));
    EXPECT_EQ(NumpyMismatches(dir, zoom, POINT{image.left, image.top}), 0);
  }
}

}  // namespace
