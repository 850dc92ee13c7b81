// SPDX-License-Identifier: GPL-3.0-or-later
// The shooting data view on the headless host: the two lines of a photo whose data exiftool
// wrote and reads back, the view in place of its placeholder, and the blank view without a
// photo.
#include "kdrk/preview/metadata_view.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kba/kim_codecs.h"
#include "kba/kim_loading.h"
#include "kba/runtime.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/tests/control_pixels.h"
#include "platform/ui/host_null.h"
#include "platform/ui/message_log.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace kdrk {
namespace {

namespace fs = std::filesystem;
namespace null_host = kp::ui::null_host;
// MakeView gives this id to the static control, and the view is later looked up under it, so both
// sides must use the same value.
constexpr UINT kPlaceholder = 22680;

// exiftool's value of one tag of the file, with its options before the tag.
std::string ExifValue(const fs::path& file, const char* tag, std::vector<std::string> options = {}) {
  // The caller's options go first, then the tag and the file. With -s3 exiftool prints the bare
  // value without the tag's name, so the result can be joined straight into an expected line.
  options.insert(options.end(), {"-s3", std::string("-") + tag, file.string()});
  const auto run = kelvo::test::RunProgram("/usr/bin/exiftool", options);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  // The line end exiftool prints is stripped, or it would land in the middle of the joined text
  // and break the comparison.
  std::string value = run.out;
  while (!value.empty() && (value.back() == '\n' || value.back() == '\r')) value.pop_back();
  return value;
}

class MetadataView : public testing::Test {
 protected:
  // Runs before MakeView: the standard classes must be registered before a STATIC placeholder can
  // be created.
  void SetUp() override {
    folder_ = kelvo::test::MakeTempDir("kdrk-metadata");
    KbaInit();
    ASSERT_TRUE(kp::ui::RegisterStandardControlClasses());
    theThemeManager.Initialize(3, 0, 100, 0);
    parent_hwnd_ = ::CreateWindowExW(0, log_.ClassName().c_str(), nullptr, WS_POPUP | WS_VISIBLE, 0, 0, 400, 200,
                                     nullptr, nullptr, nullptr, nullptr);
    parent_.Attach(parent_hwnd_);
  }
  void TearDown() override {
    // The view is a child of the parent window, so it goes first, while its parent still exists.
    // The check covers a test that ended before the view was made.
    if (view_.m_hWnd) view_.DestroyWindow();
    // Detached first, so parent_ does not keep a handle that the next call destroys.
    parent_.Detach();
    ::DestroyWindow(parent_hwnd_);
    theThemeManager.Release();
    KbaDone();
    fs::remove_all(folder_);
  }
  // A small JPEG with the shooting data written by exiftool.
  fs::path Photo() {
    const fs::path photo = folder_ / "photo.jpg";
    auto run = kelvo::test::RunProgram("/usr/bin/convert", {"-size", "64x48", "xc:#806040", photo.string()});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    // The tags are written into the finished JPEG in a second step. -overwrite_original keeps
    // exiftool from leaving a backup copy beside it.
    run = kelvo::test::RunProgram(
        "/usr/bin/exiftool", {"-overwrite_original", "-ExposureTime=1/250", "-FNumber=5.6", "-ISO=400",
                              "-FocalLength=50", "-DateTimeOriginal=2024:06:01 14:30:05", "-Make=Kelvo",
                              "-Model=Test Camera X1", photo.string()});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    return photo;
  }
  void MakeView() {
    // The rectangle, x 20, y 30, 300 wide and 40 high, is the one the view has to take over.
    const HWND placeholder = ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 20, 30, 300, 40, parent_hwnd_,
                                               reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kPlaceholder)), nullptr,
                                               nullptr);
    ASSERT_NE(placeholder, nullptr);
    ASSERT_TRUE(CMetadataView::CreateFromPlaceholder(view_, &parent_, kPlaceholder));
    view_.ShowWindow(SW_SHOW);
  }

  fs::path folder_;
  // Declared before the log, the windows and the view, so the host is constructed before them and
  // destroyed after them.
  null_host::Scope host_;
  null_host::MessageLog log_{L"KdrkMetadataParent"};
  HWND parent_hwnd_ = nullptr;
  CWnd parent_;
  CMetadataView view_;
};

TEST_F(MetadataView, TakesThePlaceholdersPlaceAndIdOrIsNotMadeWithoutOne) {
  // Tried before MakeView, while the parent has no child with this id; afterwards the lookup would
  // find one.
  CMetadataView none;
  EXPECT_FALSE(CMetadataView::CreateFromPlaceholder(none, &parent_, kPlaceholder));
  EXPECT_EQ(none.m_hWnd, nullptr);
  MakeView();
  EXPECT_EQ(::GetDlgItem(parent_hwnd_, kPlaceholder), view_.m_hWnd);
  // GetWindowRect answers in screen coordinates, so both corners are mapped into the parent's
  // client area. The placeholder's 20 + 300 and 30 + 40 give the right edge 320 and the bottom 70.
  RECT r{};
  ::GetWindowRect(view_.m_hWnd, &r);
  ::MapWindowPoints(nullptr, parent_hwnd_, reinterpret_cast<POINT*>(&r), 2);
  EXPECT_EQ(r.left, 20);
  EXPECT_EQ(r.top, 30);
  EXPECT_EQ(r.right, 320);
  EXPECT_EQ(r.bottom, 70);
  wchar_t className[64] = {};
  ::GetClassNameW(view_.m_hWnd, className, 64);
  EXPECT_EQ(std::wstring(className), L"Kdrk_WND_METADATAVIEW");
}

TEST_F(MetadataView, ShowsTheShootingDataExiftoolReadsAndNothingWithoutAPhoto) {
  MakeView();
  // Printed before an image is set, as the baseline for both later comparisons: text must change
  // these pixels, and clearing the image must bring them back.
  const std::vector<COLORREF> blank = control_pixels::PrintedPixels(view_.m_hWnd, RECT{0, 0, 300, 40});
  const fs::path photo = Photo();
  const std::wstring path = photo.wstring();
  const HIMAGE image = KimLoadImageFromFileW(path.c_str(), 0, 0, KIMLOAD_METADATA | KIMLOAD_PIXELS | KIMLOAD_FORMAT_INFO | KIMLOAD_SIZE, nullptr, nullptr, nullptr);
  ASSERT_NE(image, 0);
  view_.SetImage(image, path.c_str());
  const std::string text = kp::WideToUtf8(view_.GetText());
  const size_t feed = text.find('\n');
  // Stops here without a line feed, since npos + 1 wraps to 0 and the second line would be the
  // whole text.
  ASSERT_NE(feed, std::string::npos) << text;
  const std::string first = text.substr(0, feed), second = text.substr(feed + 1);
  // Exposure, aperture, ISO and focal length, then the date and the camera model.
  EXPECT_EQ(first, ExifValue(photo, "ExposureTime") + " s, F" + ExifValue(photo, "FNumber") + ", ISO " +
                       ExifValue(photo, "ISO") + ", " + ExifValue(photo, "FocalLength", {"-n"}) + " mm");
  // The date format drops leading zeros and uses a 12-hour clock: 2024:06:01 14:30:05 becomes
  // "Saturday, June 1, 2024 2:30:05 PM". The make is written to the photo but is not expected in
  // the line.
  EXPECT_EQ(second, ExifValue(photo, "DateTimeOriginal", {"-d", "%A, %B %-d, %Y %-I:%M:%S %p"}) + ", " +
                        ExifValue(photo, "Model"));
  EXPECT_NE(control_pixels::PrintedPixels(view_.m_hWnd, RECT{0, 0, 300, 40}), blank) << "the text is drawn";
  view_.SetImage(0, nullptr);
  EXPECT_TRUE(view_.GetText().empty());
  EXPECT_EQ(control_pixels::PrintedPixels(view_.m_hWnd, RECT{0, 0, 300, 40}), blank);
  // The test deletes the image it loaded, after the view was given 0 in its place.
  KIMDeleteImage(image);
}

}  // namespace
}  // namespace kdrk
