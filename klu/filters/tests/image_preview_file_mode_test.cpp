// SPDX-License-Identifier: GPL-3.0-or-later
// An image pane in file mode, as the image comparison holds it, on the headless host: the
// information bar names the file and fills the template with its values, the rating control
// shows the photo's rating and writes a picked one into the file (read back by exiftool), the
// frames of the chosen and the compared pane, and the presses, moves and release the holder
// hears of.
#include <gtest/gtest.h>

#include <vector>

#include "kba/media_context.h"
#include "klu/filters/image_preview.h"
#include "klu/filters/tests/filter_test_support.h"
#include "klu/utils/app_media_context.h"
#include "klu/utils/control_window.h"
#include "klu/utils/language_loader.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/host_null.h"
#include "platform/ui/message_log.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
namespace null_host = kp::ui::null_host;
using filters_test::MakePhoto;
using filters_test::Wide;

// A holder that keeps what its pane tells it and gives a picture to compare with.
class RecordingHolder : public CPreviewHolder {
 public:
  HIMAGE GetCompareImage(CPreviewPane*, POINT point) override {
    comparedAt.push_back(point);
    return compareImage;
  }
  void EndCompareImage() override { ++compareEnds; }
  void ActivatePane(CPreviewPane*) override { ++clicks; }
  BOOL OnPaneContextMenu(CPreviewPane*, POINT) override { return TRUE; }

  HIMAGE compareImage = 0;
  std::vector<POINT> comparedAt;
  int compareEnds = 0, clicks = 0;
};

class FileModePane : public filters_test::FilterTest {
 protected:
  void SetUp() override {
    FilterTest::SetUp();
    ASSERT_EQ(S_OK, LoadLanguageResourceDll("KLURes", &module_));
    AfxSetResourceHandle(module_);
    context_ = KdaContextCreate_V6W(0, 0);
    ASSERT_NE(context_, nullptr);
    SetAppMediaContext(context_);
    parent_ = CreateWindowExW(0, log_.ClassName().c_str(), nullptr, WS_POPUP | WS_VISIBLE, 0, 0, 420, 340, nullptr,
                              nullptr, nullptr, nullptr);
    ASSERT_TRUE(CreateControlWindow(holder_, L"KluTestPreviewHolder", 0, WS_CHILD | WS_VISIBLE, RECT{0, 0, 420, 340},
                                    CWnd::FromHandle(parent_), 1));
    pane_.SetFileMode(TRUE);
    pane_.SetInfoTemplate(L"{W#S:\" x \"}{H#S}");
    ASSERT_TRUE(pane_.Create(&holder_, &holder_, RECT{10, 10, 410, 330}, TRUE, FALSE, FALSE));
  }
  void TearDown() override {
    pane_.DestroyWindow();
    holder_.DestroyWindow();
    DestroyWindow(parent_);
    SetAppMediaContext(nullptr);
    KdaContextClose(context_);
    AfxSetResourceHandle(nullptr);
    FreeLanguageResourceDll(module_);
    FilterTest::TearDown();
  }
  // A photo shown in the pane as the comparison shows it: its picture, then its path.
  fs::path Show(const char* name, const char* size, const std::vector<std::string>& tags) {
    const fs::path file = MakePhoto(dir_ / name, size, "xc:olive");
    if (!tags.empty()) {
      std::vector<std::string> args{"-q", "-overwrite_original"};
      args.insert(args.end(), tags.begin(), tags.end());
      args.push_back(file.string());
      EXPECT_EQ(kelvo::test::RunProgram("/usr/bin/exiftool", args).exit_code, 0);
    }
    pane_.SetImage(KIMLoadImageW(nullptr, Wide(file).c_str(), nullptr, 0, 0), TRUE, TRUE);
    pane_.SetPath(Wide(file).c_str());
    return file;
  }
  POINT Screen(HWND window, POINT client) const {
    ::ClientToScreen(window, &client);
    return client;
  }
  COLORREF PixelAt(int x, int y) const {
    const HDC dc = GetDC(pane_.m_hWnd);
    const COLORREF colour = GetPixel(dc, x, y);
    ReleaseDC(pane_.m_hWnd, dc);
    return colour;
  }

  HMODULE module_ = nullptr;
  tagKdaContext* context_ = nullptr;
  null_host::MessageLog log_{L"FileModeParent"};
  HWND parent_ = nullptr;
  RecordingHolder holder_;
  CImagePreview2 pane_;
};

TEST_F(FileModePane, TheBarNamesTheFileFillsTheTemplateAndCarriesTheRating) {
  const struct {
    const char* name;
    const char* size;
    std::vector<std::string> tags;
    const wchar_t* info;
    int rating;
  } photos[] = {{"rated.jpg", "64x48", {"-XMP-xmp:Rating=3"}, L"64 x 48", 3},
                {"plain.jpg", "30x20", {}, L"30 x 20", 0}};
  for (const auto& photo : photos) {
    SCOPED_TRACE(photo.name);
    Show(photo.name, photo.size, photo.tags);
    EXPECT_EQ(pane_.InfoLine(0), Wide(photo.name));
    EXPECT_EQ(pane_.InfoLine(1), photo.info);
    EXPECT_EQ(pane_.RatingControl().GetRating(), photo.rating);
    EXPECT_TRUE(::IsWindowVisible(pane_.RatingControl().m_hWnd)) << "shown with the bar and a picture";
  }
  pane_.ShowInfoBar(FALSE);
  EXPECT_FALSE(::IsWindowVisible(pane_.RatingControl().m_hWnd)) << "hidden with the bar";
  pane_.ShowInfoBar(TRUE);
  pane_.SetImage(0, TRUE, FALSE);
  EXPECT_FALSE(::IsWindowVisible(pane_.RatingControl().m_hWnd)) << "hidden without a picture";
}

// A star picked on the bar is written into the photo, which exiftool then reads; once the
// file is gone the pick is refused and the control keeps the rating it showed.
TEST_F(FileModePane, APickedRatingIsWrittenIntoThePhoto) {
  const fs::path file = Show("rated.jpg", "64x48", {"-XMP-xmp:Rating=1"});
  const HWND rating = pane_.RatingControl().m_hWnd;
  const auto pick = [&](int cell) {
    const RECT r = pane_.RatingControl().CellRect(cell);
    null_host::Click(Screen(rating, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}));
  };
  for (const int stars : {4, 2}) {
    pick(stars);
    EXPECT_EQ(pane_.RatingControl().GetRating(), stars);
    EXPECT_EQ(kelvo::test::RunProgram("/usr/bin/exiftool", {"-s3", "-XMP-xmp:Rating", file.string()}).out,
              std::to_string(stars) + "\n");
  }
  fs::remove(file);
  pick(5);
  EXPECT_EQ(pane_.RatingControl().GetRating(), 2) << "a refused write keeps the rating shown";
}

// The chosen pane has a red frame two pixels wide, the compared one a blue frame; a plain
// pane none.
TEST_F(FileModePane, FramesMarkTheChosenAndTheComparedPane) {
  Show("a.jpg", "64x48", {});
  const struct {
    BOOL active, highlight;
    COLORREF frame;
  } cases[] = {{TRUE, FALSE, RGB(0xFF, 0, 0)}, {FALSE, TRUE, RGB(0, 0, 0xFF)}, {TRUE, TRUE, RGB(0xFF, 0, 0)},
               {FALSE, FALSE, CImagePreview2::kBackground}};
  for (const auto& c : cases) {
    pane_.SetActive(c.active);
    pane_.SetHighlight(c.highlight);
    SCOPED_TRACE(std::to_string(c.active) + std::to_string(c.highlight));
    EXPECT_EQ(PixelAt(0, 0), c.frame);
    EXPECT_EQ(PixelAt(1, 5), c.frame);
    EXPECT_EQ(PixelAt(2, 5), CImagePreview2::kBackground) << "the picture's margin begins inside the frame";
  }
}

// Presses on a pane that is not the chosen one are reported, on the chosen one not; while the
// middle button is held each move asks again for the picture to show, and letting it go
// ends the comparison for the holder.
TEST_F(FileModePane, ThePressesMovesAndReleaseReachTheHolder) {
  Show("a.jpg", "64x48", {});
  const HIMAGE other = KIMLoadImageW(nullptr, Wide(MakePhoto(dir_ / "b.png", "64x48", "xc:navy")).c_str(), nullptr, 0, 0);
  holder_.compareImage = other;
  const POINT centre = Screen(pane_.m_hWnd, POINT{200, 140});
  for (const auto button : {kp::ui::MouseButton::kLeft, kp::ui::MouseButton::kRight}) null_host::Click(centre, button);
  EXPECT_EQ(holder_.clicks, 2);
  null_host::MouseDown(centre, kp::ui::MouseButton::kMiddle);
  EXPECT_EQ(holder_.clicks, 3) << "the middle button too";
  EXPECT_TRUE(pane_.IsCompareShown());
  null_host::MoveMouse(Screen(pane_.m_hWnd, POINT{30, 40}));
  ASSERT_EQ(holder_.comparedAt.size(), 2u) << "the press and the move";
  EXPECT_EQ(holder_.comparedAt[1].x, 30);
  EXPECT_EQ(holder_.comparedAt[1].y, 40);
  EXPECT_EQ(holder_.compareEnds, 0);
  null_host::MouseUp(centre, kp::ui::MouseButton::kMiddle);
  EXPECT_EQ(holder_.compareEnds, 1);
  EXPECT_FALSE(pane_.IsCompareShown());

  pane_.SetActive(TRUE);
  null_host::Click(centre);
  null_host::Click(centre, kp::ui::MouseButton::kMiddle);
  EXPECT_EQ(holder_.clicks, 3) << "the chosen pane reports no press";
  KIMDeleteImage(other);
}

}  // namespace
