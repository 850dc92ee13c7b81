// SPDX-License-Identifier: GPL-3.0-or-later
// The gallery preview capture on the headless host over a page whose documents and pictures the
// test gives: the capture comes five seconds after the last completed document, once; a page of
// one colour, not drawn yet, is taken again until it is drawn; a page that cannot be drawn, or
// comes out of one colour to the last try or of another size, leaves the template's pictures as
// they were; a capture is saved with its two reductions, read back by ImageMagick.
// The real engine's drawing is checked by klu_gallery_previews_window.
#include "klu/publish/web_preview.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "kba/registry.h"
#include "kba/runtime.h"
#include "platform/ui/host_null.h"
#include "platform/ui/user.h"
#include "platform/ui/web_page.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using kp::ui::PagePicture;

// A page that completes every navigation at once and is drawn as the test says.
class DrawnPage final : public kp::ui::WebPage {
 public:
  DrawnPage(kp::ui::WebPageEvents& events, const PagePicture* const& picture, int& grabs)
      : events_(events), picture_(picture), grabs_(grabs) {}
  void LoadHtml(std::string_view, const std::wstring& base) override { Complete(base); }
  void Navigate(const std::wstring& url) override {
    if (!events_.BeforeNavigate(url, L"", true, {}, L"")) Complete(url);
  }
  bool HasDocument() const override { return !url_.empty(); }
  std::wstring Url() const override { return url_; }
  std::wstring Title() const override { return L""; }
  bool Busy() const override { return false; }
  void RunScript(const std::wstring&, std::function<void(kp::ui::ScriptAnswer)> answer) override { answer(L"true"); }
  bool ExposeBridge(const std::wstring&) override { return false; }
  bool Grab(PagePicture* picture) override {
    ++grabs_;
    if (!picture_) return false;
    *picture = *picture_;
    return true;
  }
  // Another document of the page (a frame) completes.
  void Complete(const std::wstring& url) {
    url_ = url;
    events_.DocumentComplete(url);
  }

 private:
  kp::ui::WebPageEvents& events_;
  const PagePicture* const& picture_;  // the host's, as the test sets it
  int& grabs_;
  std::wstring url_;
};

class DrawnPages final : public kp::ui::WebPageHost {
 public:
  std::unique_ptr<kp::ui::WebPage> CreatePage(HWND, kp::ui::WebPageEvents& events,
                                              const kp::ui::WebPageOptions& options) override {
    auto page = std::make_unique<DrawnPage>(events, picture, grabs);
    last = page.get();
    folder = options.local_folder;
    return page;
  }
  const PagePicture* picture = nullptr;
  int grabs = 0;
  DrawnPage* last = nullptr;
  std::wstring folder;
};

// A page picture, red on its left half and blue on its right, or of one colour.
PagePicture Picture(int width, int height, bool twoColours) {
  PagePicture picture{width, height, std::vector<uint32_t>(static_cast<size_t>(width) * height)};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      picture.pixels[static_cast<size_t>(y) * width + x] = twoColours && x >= width / 2 ? 0xFF0000FF : 0xFFFF0000;
    }
  }
  return picture;
}

std::string Magick(const std::string& arguments) {
  std::string text;
  if (FILE* pipe = ::popen(("convert " + arguments + " 2>&1").c_str(), "r")) {
    char buffer[256];
    while (size_t read = std::fread(buffer, 1, sizeof buffer, pipe)) text.append(buffer, read);
    ::pclose(pipe);
  }
  return text;
}

class WebPreviewTest : public testing::Test {
 protected:
  void SetUp() override {
    KbaInit();
    KbaSetRegRoot("Software\\KelvoWebPreviewTest");
    before_ = kp::ui::SetWebPageHost(&pages_);
    ASSERT_TRUE(owner_.CreateEx(0, nullptr, L"page", WS_OVERLAPPEDWINDOW, 0, 0, 1200, 1100, nullptr, nullptr));
    root_ = kelvo::test::MakeTempDir("web-preview");
    fs::create_directories(root_ / "gallery");
    fs::create_directories(root_ / "Classic.KHT");
    index_ = kp::Utf8ToWide((root_ / "gallery" / "index.htm").string());
    base_ = kp::Utf8ToWide((root_ / "Classic.KHT").string());
    ASSERT_TRUE(preview_.CreatePreview(&owner_, RECT{0, 0, 1000, 1000}));
  }
  void TearDown() override {
    preview_.DestroyWindow();
    owner_.DestroyWindow();
    kp::ui::SetWebPageHost(before_);
  }
  fs::path Full() const { return root_ / "Classic.KHT.full.jpg"; }

  kp::ui::null_host::Scope host_;
  DrawnPages pages_;
  kp::ui::WebPageHost* before_ = nullptr;
  CWnd owner_;
  CWebPreview preview_;
  fs::path root_;
  std::wstring index_, base_;
};

TEST_F(WebPreviewTest, CapturesFiveSecondsAfterTheLastCompletedDocumentOnceTwoTakesAgree) {
  const PagePicture picture = Picture(CWebPreview::kPageWidth, CWebPreview::kPageHeight, true);
  pages_.picture = &picture;
  preview_.Navigate(index_.c_str(), base_.c_str());
  ASSERT_NE(pages_.last, nullptr);
  EXPECT_EQ(pages_.folder, kp::Utf8ToWide((root_ / "gallery").string()));
  RECT place{};
  ::GetWindowRect(preview_.Browser().GetSafeHwnd(), &place);
  ::MapWindowPoints(nullptr, preview_.GetSafeHwnd(), reinterpret_cast<POINT*>(&place), 2);
  EXPECT_EQ(place.left, -960);
  EXPECT_EQ(place.top, -1134);
  EXPECT_EQ(place.right, 0);
  EXPECT_EQ(place.bottom, 0);
  kp::ui::null_host::AdvanceClock(3000);
  pages_.last->Complete(L"file:///frame.htm");
  kp::ui::null_host::AdvanceClock(4900);
  EXPECT_EQ(pages_.grabs, 0);
  EXPECT_EQ(preview_.IsDone(), 0);
  kp::ui::null_host::AdvanceClock(200);
  EXPECT_EQ(pages_.grabs, 1);
  EXPECT_EQ(preview_.IsDone(), 0);
  kp::ui::null_host::AdvanceClock(CWebPreview::kRedrawDelay);
  EXPECT_EQ(pages_.grabs, 2);
  EXPECT_EQ(preview_.IsDone(), 1);
  EXPECT_TRUE(fs::exists(Full()));
  kp::ui::null_host::AdvanceClock(20000);
  EXPECT_EQ(pages_.grabs, 2);
}

TEST_F(WebPreviewTest, APageThatCannotBeDrawnLeavesThePicturesAsTheyWere) {
  const PagePicture oneColour = Picture(CWebPreview::kPageWidth, CWebPreview::kPageHeight, false);
  const PagePicture smaller = Picture(800, 600, true);
  const struct {
    const char* name;
    const PagePicture* picture;
    bool triedAgain;
  } cases[] = {{"not drawn", nullptr, true}, {"one colour", &oneColour, true}, {"another size", &smaller, false}};
  for (const auto& one : cases) {
    SCOPED_TRACE(one.name);
    for (const fs::path& file : {Full(), root_ / "Classic.KHT" / "preview.jpg", root_ / "Classic.KHT" / "icon.jpg"}) {
      kelvo::test::WriteFileBytes(file, "earlier");
    }
    pages_.picture = one.picture;
    preview_.Navigate(index_.c_str(), base_.c_str());
    kp::ui::null_host::AdvanceClock(CWebPreview::kCaptureDelay + CWebPreview::kRedrawTries * CWebPreview::kRedrawDelay -
                                    100);
    EXPECT_EQ(preview_.IsDone(), one.triedAgain ? 0 : 1);
    kp::ui::null_host::AdvanceClock(200);
    EXPECT_EQ(preview_.IsDone(), 1);
    for (const fs::path& file : {Full(), root_ / "Classic.KHT" / "preview.jpg", root_ / "Classic.KHT" / "icon.jpg"}) {
      EXPECT_EQ(kelvo::test::ReadFileBytes(file), "earlier") << file;
    }
  }
}

TEST_F(WebPreviewTest, APageNotDrawnYetIsTakenAgainUntilItIs) {
  const PagePicture blank = Picture(CWebPreview::kPageWidth, CWebPreview::kPageHeight, false);
  const PagePicture drawn = Picture(CWebPreview::kPageWidth, CWebPreview::kPageHeight, true);
  pages_.picture = &blank;
  preview_.Navigate(index_.c_str(), base_.c_str());
  kp::ui::null_host::AdvanceClock(CWebPreview::kCaptureDelay + 2 * CWebPreview::kRedrawDelay + 100);
  EXPECT_EQ(pages_.grabs, 3);
  EXPECT_EQ(preview_.IsDone(), 0);
  EXPECT_FALSE(fs::exists(Full()));
  // Drawn, but its pictures still coming: each take differs from the one before.
  PagePicture drawing = drawn;
  drawing.pixels[0] = 0xFF00FF00;
  pages_.picture = &drawing;
  kp::ui::null_host::AdvanceClock(CWebPreview::kRedrawDelay);
  pages_.picture = &drawn;
  kp::ui::null_host::AdvanceClock(CWebPreview::kRedrawDelay);
  EXPECT_EQ(pages_.grabs, 5);
  EXPECT_EQ(preview_.IsDone(), 0);
  EXPECT_FALSE(fs::exists(Full()));
  kp::ui::null_host::AdvanceClock(CWebPreview::kRedrawDelay);
  EXPECT_EQ(pages_.grabs, 6);
  EXPECT_EQ(preview_.IsDone(), 1);
  EXPECT_TRUE(fs::exists(Full()));
}

TEST_F(WebPreviewTest, WithoutPagesTheRendererIsDoneAtOnce) {
  kp::ui::SetWebPageHost(nullptr);
  preview_.Navigate(index_.c_str(), base_.c_str());
  EXPECT_EQ(preview_.IsDone(), 1);
  EXPECT_FALSE(fs::exists(Full()));
}

TEST_F(WebPreviewTest, TheCaptureIsSavedWithItsTwoReductions) {
  const PagePicture picture = Picture(CWebPreview::kPageWidth, CWebPreview::kPageHeight, true);
  ASSERT_TRUE(SavePagePictures(picture, base_));
  const struct {
    fs::path file;
    int width, height;
  } cases[] = {{Full(), 960, 1134}, {root_ / "Classic.KHT" / "preview.jpg", 320, 378},
               {root_ / "Classic.KHT" / "icon.jpg", 42, 50}};
  for (const auto& one : cases) {
    SCOPED_TRACE(one.file.string());
    const std::string file = "'" + one.file.string() + "'";
    EXPECT_EQ(Magick(file + " -format '%m %wx%h' info:"),
              "JPEG " + std::to_string(one.width) + "x" + std::to_string(one.height));
    // Red on the left quarter, blue on the right one, rows from the top as the page shows them.
    const std::string left = std::to_string(one.width / 4), right = std::to_string(one.width * 3 / 4),
                      row = std::to_string(one.height / 8);
    EXPECT_EQ(Magick(file + " -format '%[fx:p{" + left + "," + row + "}.r>0.9&&p{" + left + "," + row +
                     "}.b<0.1&&p{" + right + "," + row + "}.b>0.9&&p{" + right + "," + row + "}.r<0.1]' info:"),
              "1");
  }
}

}  // namespace
