// SPDX-License-Identifier: GPL-3.0-or-later
// The static pictures (an image, a bitmap resource) and the preview windows on the headless host: who owns an image
// handed over, where a picture is drawn (a photo written by ImageMagick, read back from the
// window), the background colours, closing a popup on input and dropped files reaching the
// parent.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "kba/kim.h"
#include "kba/kim_loading.h"
#include "kba/kim_transparency.h"
#include "kba/runtime.h"
#include "klu/controls/pictures/bitmap_static.h"
#include "klu/controls/pictures/droste_image_preview.h"
#include "klu/controls/pictures/ext_image_preview.h"
#include "klu/controls/pictures/static_picture.h"
#include "klu/controls/values/tests/value_test_dialog.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/win/module.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
namespace null_host = kp::ui::null_host;

// Checks the layout arithmetic alone first, then real controls whose pixels are read back from
// their windows. Ownership is checked through image reference counts: a test hands an image over,
// lets the control replace it or go out of scope, and looks at what is left. The pictures come
// from an external converter, so colours and sizes are known independently of the code that draws
// them. Controls are local to each test, often in an inner block, so their destructors run before
// the final checks.
TEST(ImagePreviewLayout, APictureFitsCentredWithItsLastRowAndColumnIn) {
  struct Case {
    int width, height;
    RECT drawn;
  };
  const RECT client{0, 0, 200, 200};
  const Case cases[] = {
      {100, 50, {50, 75, 149, 124}},   // at its size, centred
      {400, 100, {0, 75, 199, 124}},   // shrunk to the width
      {100, 400, {75, 0, 124, 199}},   // shrunk to the height
      {200, 200, {0, 0, 199, 199}},
      {101, 51, {50, 75, 150, 125}},   // odd margins round up
  };
  for (const Case& c : cases) {
    const RECT r = CExtImagePreview::PictureRect(client, c.width, c.height);
    EXPECT_EQ(c.drawn.left, r.left) << c.width << "x" << c.height;
    EXPECT_EQ(c.drawn.top, r.top) << c.width << "x" << c.height;
    EXPECT_EQ(c.drawn.right, r.right) << c.width << "x" << c.height;
    EXPECT_EQ(c.drawn.bottom, r.bottom) << c.width << "x" << c.height;
  }
}

// Adds the bitmap core and a temporary folder to the dialog fixture, whose dialog is the parent of
// the controls here.
class PictureTest : public value_test::ValueDialogTest {
 protected:
  void SetUp() override {
    ValueDialogTest::SetUp();
    KbaInit();
    folder_ = kelvo::test::MakeTempDir("pictures");
  }
  void TearDown() override {
    // The base fixture is torn down while the bitmap core is still running; the core is shut down
    // last.
    ValueDialogTest::TearDown();
    KbaDone();
  }
  // A photo written by ImageMagick and read back by the bitmap core.
  HIMAGE Photo(const std::string& size, const std::string& colour) {
    // Size and colour make the file name, so two photos in one test need to differ in at least one
    // of them to get separate files.
    const fs::path path = folder_ / (size + colour + ".png");
    const std::string command = "convert -size " + size + " xc:" + colour + " " + path.string();
    EXPECT_EQ(0, std::system(command.c_str())) << command;
    return KimLoadImageFromFileW(path.wstring().c_str(), 0, 0, KIMLOAD_PIXELS, nullptr, nullptr, nullptr);
  }
  static COLORREF Pixel(HWND hwnd, int x, int y) {
    // Reads what is on the window now. A control that has only been invalidated must be updated
    // before its pixels mean anything.
    const HDC dc = GetDC(hwnd);
    const COLORREF colour = GetPixel(dc, x, y);
    ReleaseDC(hwnd, dc);
    return colour;
  }
  fs::path folder_;
};

TEST_F(PictureTest, TheStaticPictureDeletesOnlyWhatItOwns) {
  const HIMAGE photo = Photo("40x30", "red");
  ASSERT_NE(0u, photo);
  {
    CImage borrowed(TRUE);
    ASSERT_TRUE(borrowed.Create(L"", WS_CHILD | WS_VISIBLE, RECT{0, 0, 40, 30}, &dialog_, 80));
    borrowed.SetImage(photo);
    // The same image twice, then none, then the image again: none of these steps may delete a
    // borrowed image, nor may the destructor at the end of the block.
    borrowed.SetImage(photo);
    borrowed.SetImage(0);
    borrowed.SetImage(photo);
  }
  EXPECT_EQ(1, KimGetImageReferenceCount(photo)) << "a control that does not own it leaves it alive";
  const HIMAGE second = KIMCreateImageFrom(photo, 1);  // one more reference on the same image
  ASSERT_EQ(2, KimGetImageReferenceCount(photo));
  {
    CImage owning(FALSE);
    ASSERT_TRUE(owning.Create(L"", WS_CHILD | WS_VISIBLE, RECT{0, 0, 40, 30}, &dialog_, 81));
    // The control now owns this second reference, while the test keeps the first.
    owning.SetImage(second);
    // Setting an image here only invalidates, so the paint is forced before reading the pixel.
    owning.UpdateWindow();
    // The last pixel of the 40 x 30 control, which shows that the image reaches the corner.
    EXPECT_EQ(RGB(255, 0, 0), Pixel(owning.m_hWnd, 39, 29));
    const HIMAGE other = Photo("4x4", "blue");
    owning.ReplaceImage(other);
    // Had the replacement deleted the old image, the count would have dropped to 1. The test
    // therefore still has to delete that reference itself.
    EXPECT_EQ(2, KimGetImageReferenceCount(photo)) << "the replaced image is the caller's";
    owning.UpdateWindow();
    EXPECT_EQ(RGB(0, 0, 255), Pixel(owning.m_hWnd, 20, 15)) << "stretched over the whole control";
  }
  // The destructor deletes only the blue image shown last, so both references to the red one
  // remain, and the two deletions below release them.
  EXPECT_EQ(2, KimGetImageReferenceCount(photo)) << "only the last image went with the control";
  KIMDeleteImage(second);
  KIMDeleteImage(photo);
}

TEST_F(PictureTest, WithoutAnImageTheFaceColourReachesTheLastPixelAndInputClosesThePopup) {
  CImage picture(FALSE);
  ASSERT_TRUE(picture.Create(L"", WS_CHILD | WS_VISIBLE, RECT{0, 0, 30, 20}, &dialog_, 82));
  picture.UpdateWindow();
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), Pixel(picture.m_hWnd, 29, 19));
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), Pixel(picture.m_hWnd, 0, 0));
  picture.SendMessage(WM_LBUTTONDOWN, 0, 0);
  // A close would be posted, not sent, so the queue is emptied before concluding that none came.
  null_host::PumpMessages();
  EXPECT_TRUE(IsWindow(window_)) << "a press closes nothing without the flag";
  Answer(WM_CLOSE, 0);  // the parent records the close instead of going
  int closes = 0;
  log_.SetHandler([&](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (message == WM_CLOSE) {
      ++closes;
      // Answering the message keeps the dialog alive, so that all three closes can be counted.
      return 0;
    }
    return std::nullopt;
  });
  picture.closeParentOnInput = TRUE;
  // One key press and two mouse presses, each expected to post its own close; they are counted
  // only after the queue has been pumped.
  for (UINT message : {WM_KEYDOWN, WM_LBUTTONDOWN, WM_RBUTTONDOWN}) picture.SendMessage(message, 0, 0);
  null_host::PumpMessages();
  EXPECT_EQ(3, closes);
}

TEST_F(PictureTest, ThePreviewShowsItsPictureCentredOnTheWindowOrFaceColour) {
  CExtImagePreview preview;
  ASSERT_TRUE(preview.Create(&dialog_, RECT{10, 10, 212, 212}));
  RECT client{};
  GetClientRect(preview.m_hWnd, &client);
  // The window is 202 pixels wide and high, which leaves 200 inside the border.
  ASSERT_EQ(200, client.right) << "a one-pixel border";
  const HIMAGE photo = Photo("100x50", "red");
  preview.SetImage(photo, TRUE, FALSE);
  // With copy the preview must hold a different image, which it deletes itself; the test still
  // owns the photo.
  EXPECT_NE(photo, preview.GetImage());
  EXPECT_EQ(1, KimGetImageReferenceCount(photo)) << "a copy leaves the caller's image alone";
  struct Probe {
    int x, y;
    bool picture;
  };
  // The layout for 100 x 50 is 50, 75, 149, 124. The probes expect the picture at 50, 75 and up to
  // 148, 123, and the background from column 149 and row 124 on.
  const Probe probes[] = {{50, 75, true}, {148, 123, true}, {100, 100, true}, {49, 75, false},
                          {149, 100, false}, {100, 124, false}, {5, 5, false}};
  for (const Probe& p : probes) {
    EXPECT_EQ(p.picture ? RGB(255, 0, 0) : GetSysColor(COLOR_WINDOW), Pixel(preview.m_hWnd, p.x, p.y))
        << p.x << "," << p.y;
  }
  // WM_PRINTCLIENT paints the same into the DC it carries.
  const HDC screen = GetDC(preview.m_hWnd);
  const HDC print = CreateCompatibleDC(screen);
  const HBITMAP canvas = CreateCompatibleBitmap(screen, client.right, client.bottom);
  ReleaseDC(preview.m_hWnd, screen);
  const HGDIOBJ previous = SelectObject(print, canvas);
  preview.SendMessage(WM_PRINTCLIENT, reinterpret_cast<WPARAM>(print), PRF_CLIENT);
  for (const Probe& p : probes) {
    EXPECT_EQ(p.picture ? RGB(255, 0, 0) : GetSysColor(COLOR_WINDOW), GetPixel(print, p.x, p.y))
        << "printed " << p.x << "," << p.y;
  }
  // The canvas has to be out of the DC before it is deleted, so the earlier bitmap is selected
  // back first.
  SelectObject(print, previous);
  DeleteObject(canvas);
  DeleteDC(print);
  preview.EnableWindow(FALSE);
  // The background is chosen while painting, so the test asks for a repaint after disabling the
  // window.
  preview.Invalidate(FALSE);
  preview.UpdateWindow();
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), Pixel(preview.m_hWnd, 5, 5));
  // Without copy the window takes the image and lets it go with the next one.
  const HIMAGE shared = KIMCreateImageFrom(photo, 1);
  preview.SetImage(shared, FALSE, FALSE);
  // The preview took the shared reference without adding one of its own; clearing the picture
  // below releases it and leaves the photo with the test's reference alone.
  EXPECT_EQ(2, KimGetImageReferenceCount(photo));
  preview.SetImage(0, FALSE, FALSE);
  EXPECT_EQ(1, KimGetImageReferenceCount(photo));
  KIMDeleteImage(photo);
}

// A PNG with alpha written by ImageMagick: opaque red, half-transparent blue and clear columns.
// Composed, it lies over the window colour as ImageMagick flattens it there (within one level);
// not composed, its colours show as they are stored.
TEST_F(PictureTest, ThePreviewComposesATransparentPictureOverItsBackgroundWhenAsked) {
  const COLORREF window = GetSysColor(COLOR_WINDOW);
  const fs::path png = folder_ / "alpha.png", flat = folder_ / "flat.png";
  const std::string background = "rgb(" + std::to_string(GetRValue(window)) + "," + std::to_string(GetGValue(window)) +
                                 "," + std::to_string(GetBValue(window)) + ")";
  // Columns 0 to 19 are opaque red, 20 to 29 blue with alpha 80 in hexadecimal, and 30 to 39 fully
  // clear.
  ASSERT_EQ(0, kelvo::test::RunProgram("/usr/bin/convert",
                                       {"-size", "40x20", "xc:none", "-fill", "#FF0000", "-draw", "rectangle 0,0 19,19",
                                        "-fill", "#0000FF80", "-draw", "rectangle 20,0 29,19", "PNG32:" + png.string()})
                   .exit_code);
  // The converter flattens the same file over the window colour, giving an expected result that
  // does not depend on the preview's own blending.
  ASSERT_EQ(0, kelvo::test::RunProgram("/usr/bin/convert", {png.string(), "-background", background, "-flatten",
                                                            "PNG24:" + flat.string()})
                   .exit_code);
  const HIMAGE picture = KimLoadImageFromFileW(png.wstring().c_str(), 0, 0, KIMLOAD_PIXELS | KIMLOAD_KEEP_ALPHA,
                                               nullptr, nullptr, nullptr);
  const HIMAGE flattened =
      KimLoadImageFromFileW(flat.wstring().c_str(), 0, 0, KIMLOAD_PIXELS, nullptr, nullptr, nullptr);
  ASSERT_NE(0u, picture);
  ASSERT_NE(0u, flattened);
  // Without transparency the preview would skip composing, and the comparison would no longer test
  // it.
  ASSERT_NE(0, KIMIsImageTransparent(picture));
  // Reads a pixel of row 10 straight from the image memory. Rows are stored from the bottom up, so
  // in a picture 20 high this is row 9 of the memory, and the bytes of a pixel run blue, green,
  // red.
  const auto stored = [](HIMAGE image, int x) {
    const BYTE* p = KIMGetBits(image) + static_cast<ptrdiff_t>(KIMHeight(image) - 1 - 10) * KIMGetScanBytes(image) +
                    x * (KIMbpp(image) / 8);
    return RGB(p[2], p[1], p[0]);
  };
  // One level of difference per channel is allowed, as the two blenders may round differently.
  const auto near = [](COLORREF a, COLORREF b) {
    return std::abs(GetRValue(a) - GetRValue(b)) <= 1 && std::abs(GetGValue(a) - GetGValue(b)) <= 1 &&
           std::abs(GetBValue(a) - GetBValue(b)) <= 1;
  };
  CExtImagePreview preview;
  ASSERT_TRUE(preview.Create(&dialog_, RECT{10, 10, 212, 212}));
  // The 40 x 20 picture lies at (80, 90); probes in the middle of each band of columns.
  const int columns[] = {10, 25, 35};
  preview.SetImage(picture, TRUE, TRUE);
  for (const int x : columns) {
    // Row 100 of the window is row 10 of the picture, the row read from the flattened image.
    const COLORREF shown = Pixel(preview.m_hWnd, 80 + x, 100), expected = stored(flattened, x);
    EXPECT_TRUE(near(expected, shown)) << "column " << x << ": " << std::hex << shown << " for " << expected;
  }
  EXPECT_EQ(window, Pixel(preview.m_hWnd, 80 + 35, 100)) << "clear pixels show the window colour";
  EXPECT_EQ(RGB(255, 0, 0), Pixel(preview.m_hWnd, 80 + 10, 100));
  // The same picture again, now without composing. It can be given twice because the preview
  // copied it the first time.
  preview.SetImage(picture, TRUE, FALSE);
  for (const int x : columns) EXPECT_EQ(stored(picture, x), Pixel(preview.m_hWnd, 80 + x, 100)) << "column " << x;
  // The clear column now differs from the window colour, so the match above came from composing
  // and not from colours that happened to be equal.
  EXPECT_NE(window, Pixel(preview.m_hWnd, 80 + 35, 100));
  KIMDeleteImage(flattened);
  KIMDeleteImage(picture);
}

TEST_F(PictureTest, FilesDroppedOnThePreviewReachTheParent) {
  CExtImagePreview preview;
  ASSERT_TRUE(preview.Create(&dialog_, RECT{0, 0, 50, 50}));
  WPARAM dropped = 0;
  // The handler only notes the value and leaves the message unanswered. Sending is synchronous, so
  // no pumping is needed before the check.
  log_.SetHandler([&](HWND, UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
    if (message == WM_DROPFILES) dropped = wParam;
    return std::nullopt;
  });
  preview.SendMessage(WM_DROPFILES, 0x1234, 0);
  EXPECT_EQ(0x1234u, dropped);
}

// The picker bitmap of the resource module, written by ImageMagick: 11 pixels square, a dark
// line and square on the green mask colour.
TEST_F(PictureTest, TheBitmapStaticShowsItsResourceAtTheCornerOverTheFaceColour) {
  const HMODULE module = LoadLibraryW(L"KLURes.res");
  ASSERT_NE(nullptr, module);
  // The control loads from the current resource handle, so this must be set before the bitmap is
  // asked for.
  AfxSetResourceHandle(module);
  ASSERT_NE(nullptr, AddPlaceholder(90, RECT{0, 0, 60, 40}));
  CBitmapStatic picture;
  // The placeholder static becomes the control by subclassing, the way a dialog would attach it.
  ASSERT_TRUE(picture.SubclassDlgItem(90, &dialog_));
  picture.SetBitmap(4031, RGB(0, 255, 0));
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  struct Probe {
    int x, y;
    COLORREF colour;
  };
  // The dark pixel comes from the bitmap, and the corners 0, 0 and 10, 10 are mask colour that
  // must show the face. Column 11 is the first one past the bitmap, and 59, 39 is the last pixel
  // of the control.
  const Probe shown[] = {{7, 2, RGB(0x30, 0x30, 0x30)}, {0, 0, face}, {10, 10, face}, {11, 2, face}, {59, 39, face}};
  for (const Probe& p : shown) EXPECT_EQ(p.colour, Pixel(picture.m_hWnd, p.x, p.y)) << p.x << "," << p.y;
  picture.SetBitmap(0, RGB(0, 255, 0));
  EXPECT_EQ(face, Pixel(picture.m_hWnd, 7, 2)) << "id 0 leaves the control empty";
  // The bitmap is set once more so that the control still holds an image list when it is detached
  // from its window; its destructor then frees the list.
  picture.SetBitmap(4031, RGB(0, 255, 0));
  picture.UnsubclassWindow();
  // The resource handle is reset before the module is unloaded, so it does not go on naming a
  // module that is gone.
  AfxSetResourceHandle(nullptr);
  FreeLibrary(module);
}

TEST_F(PictureTest, TheDrostePreviewFitsTheToolsImageAndNeverDeletesIt) {
  const HIMAGE wide = Photo("200x100", "red"), small = Photo("40x20", "blue");
  ASSERT_NE(0u, wide);
  ASSERT_NE(0u, small);
  {
    CDrosteImagePreview preview;
    preview.Create(&dialog_, RECT{10, 10, 112, 112});
    // Creation returns nothing, so the window handle is the only sign of success.
    ASSERT_NE(nullptr, preview.m_hWnd);
    EXPECT_TRUE(preview.IsWindowVisible());
    EXPECT_TRUE(preview.GetStyle() & WS_BORDER);
    struct Probe {
      int x, y;
      COLORREF colour;
    };
    const COLORREF window = GetSysColor(COLOR_WINDOW);
    preview.SetImage(wide);  // 100 x 50 at a vertical offset of 25
    // The image is twice the client width, so it shrinks by 2 to the rectangle 0, 25, 99, 74. Rows
    // 24 and 75 lie just outside it and show the window colour.
    const Probe fitted[] = {{0, 25, RGB(255, 0, 0)}, {98, 73, RGB(255, 0, 0)}, {50, 24, window}, {50, 75, window}};
    for (const Probe& p : fitted) EXPECT_EQ(p.colour, Pixel(preview.m_hWnd, p.x, p.y)) << p.x << "," << p.y;
    preview.SetImage(small);  // never enlarged: 40 x 20 centred
    // The rectangle here is 30, 40, 69, 59. The background probes lie one column to the left of it
    // and just past its right and bottom edges.
    const Probe centred[] = {{30, 40, RGB(0, 0, 255)}, {68, 58, RGB(0, 0, 255)}, {29, 40, window}, {70, 50, window},
                             {50, 61, window}};
    for (const Probe& p : centred) EXPECT_EQ(p.colour, Pixel(preview.m_hWnd, p.x, p.y)) << p.x << "," << p.y;
    preview.EnableWindow(FALSE);
    // Setting the same image again forces the repaint that picks up the disabled colour.
    preview.SetImage(small);
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), Pixel(preview.m_hWnd, 5, 5));
  }
  // Checked after the preview has gone: neither being replaced nor the destructor may have
  // released the images, which the test deletes itself.
  EXPECT_EQ(1, KimGetImageReferenceCount(wide));
  EXPECT_EQ(1, KimGetImageReferenceCount(small));
  KIMDeleteImage(wide);
  KIMDeleteImage(small);
}

}  // namespace
