// SPDX-License-Identifier: GPL-3.0-or-later
// The image static: pack headers refused for every fault of size, magic, version and index,
// pictures from packs written here (images made by ImageMagick) and from the picture archive,
// the centred and cropped painting with its frame, strip cells over the parent's background,
// and links that only web addresses open, each as one argument of the desktop's opener.
#include "klu/controls/ext_image_static.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "klu/controls/image_pack.h"
#include "klu/utils/language_loader.h"
#include "kba/kim_transparency.h"
#include "klu/utils/shell_open_url.h"
#include "klu/utils/tests/recording_opener.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/com/hresult.h"
#include "platform/shell/shell_execute.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/host_null.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"
#include "platform/win/module.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
namespace null_host = kp::ui::null_host;

constexpr COLORREF kParentColour = RGB(0, 0, 160);

void Put32(std::string& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
}

// A pack header for `count` images at `offsets`, with the version given.
std::string PackHeader(int count, const std::vector<uint32_t>& offsets, uint32_t version = kImagePackVersion) {
  std::string header(kImagePackHeaderSize, '\x5A');  // the free bytes hold anything
  std::memcpy(header.data(), "KDAT", 4);
  Put32(header, 68, version);
  Put32(header, 72, static_cast<uint32_t>(count));
  for (size_t i = 0; i < 100; ++i) Put32(header, 76 + 4 * i, i < offsets.size() ? offsets[i] : 0);
  return header;
}

fs::path ProgramFolder() {
  wchar_t module[260]{};
  GetModuleFileNameW(nullptr, module, 260);
  return fs::path(module).parent_path();
}

fs::path FindInPath(const std::string& program) {
  std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  for (size_t start = 0; start <= path.size();) {
    const size_t end = std::min(path.find(':', start), path.size());
    const fs::path candidate = fs::path(path.substr(start, end - start)) / program;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return {};
}

// An image file made by ImageMagick from its arguments, read back as bytes.
std::string Magick(const std::vector<std::string>& arguments, const std::string& output) {
  const fs::path folder = kelvo::test::MakeTempDir("magick");
  std::vector<std::string> args = arguments;
  args.push_back((folder / output).string());
  const auto run = kelvo::test::RunProgram(FindInPath("convert"), args, {}, folder);
  EXPECT_EQ(0, run.exit_code) << run.err;
  return kelvo::test::ReadFileBytes(folder / output);
}

// A pack in the program folder of a 3x2 red PNG and a 5x4 green BMP, named after the test so
// that tests running side by side each have their own.
class ImagePackTest : public testing::Test {
 protected:
  void SetUp() override {
    const std::string stem =
        std::string("image_static_pack_") + testing::UnitTest::GetInstance()->current_test_info()->name();
    name_ = std::wstring(stem.begin(), stem.end());
    png_ = Magick({"-size", "3x2", "xc:#FF0000"}, "red.png");
    bmp_ = Magick({"-size", "5x4", "xc:#00FF00", "-type", "TrueColor"}, "green.bmp");
    const uint32_t second = static_cast<uint32_t>(kImagePackHeaderSize + png_.size());
    pack_ = ProgramFolder() / (stem + ".dat");
    kelvo::test::WriteFileBytes(pack_, PackHeader(2, {kImagePackHeaderSize, second}) + png_ + bmp_);
  }
  void TearDown() override { fs::remove(pack_); }

  std::string png_, bmp_;
  std::wstring name_;
  fs::path pack_;
};

TEST(ImagePackHeader, AcceptsOnlyAWholeHeaderOfVersion200AndAnIndexInsideTheTable) {
  struct Case {
    const char* what;
    std::string header;
    int index;
    bool accepted;
  };
  const std::string good = PackHeader(3, {476, 600, 700});
  std::string magic = good;
  magic[3] = 'X';
  const std::string many = PackHeader(101, std::vector<uint32_t>(100, 476));
  const Case cases[] = {
      {"the last image", good, 2, true},
      {"the first image", good, 0, true},
      {"index n", good, 3, false},
      {"a negative index", good, -1, false},
      {"version 199", PackHeader(3, {476, 600, 700}, 199), 0, false},
      {"version 201", PackHeader(3, {476, 600, 700}, 201), 0, false},
      {"a wrong magic", magic, 0, false},
      {"a short header", good.substr(0, 475), 0, false},
      {"a count beyond the table", many, 100, false},
      {"a negative count", PackHeader(-2, {476}), 0, false},
      {"an offset past the file's end", PackHeader(1, {5000}), 0, false},
  };
  for (const Case& c : cases) {
    uint32_t offset = 0;
    EXPECT_EQ(c.accepted, ReadImagePackOffset(reinterpret_cast<const uint8_t*>(c.header.data()), c.header.size(),
                                              1000, c.index, &offset))
        << c.what;
  }
  uint32_t offset = 0;
  ASSERT_TRUE(ReadImagePackOffset(reinterpret_cast<const uint8_t*>(good.data()), good.size(), 1000, 1, &offset));
  EXPECT_EQ(600u, offset);
  // All four bytes of an offset count, the least significant first.
  const std::string far = PackHeader(1, {0x01020304});
  ASSERT_TRUE(ReadImagePackOffset(reinterpret_cast<const uint8_t*>(far.data()), far.size(), 0x02000000, 0, &offset));
  EXPECT_EQ(0x01020304u, offset);
}

TEST_F(ImagePackTest, LoadsEachImageByItsContentAndKeepsThePictureOnFailure) {
  CExtImageStatic control;
  ASSERT_TRUE(control.SetImageFromPack(1, name_.c_str()));
  EXPECT_EQ(5, KIMWidth(control.GetImage()));
  EXPECT_EQ(4, KIMHeight(control.GetImage()));
  ASSERT_TRUE(control.SetImageFromPack(0, name_.c_str()));
  const HIMAGE red = control.GetImage();
  EXPECT_EQ(3, KIMWidth(red));
  for (const auto& [index, name] : {std::pair<int, std::wstring>{2, name_}, {-1, name_}, {0, L"no_such_pack"},
                                    {0, name_ + L".dat"}}) {
    EXPECT_FALSE(control.SetImageFromPack(index, name.c_str())) << index;
    EXPECT_EQ(red, control.GetImage()) << "the previous picture stays";
  }
  // A name ending in .dat gets a second one.
  fs::copy_file(pack_, pack_.string() + ".dat", fs::copy_options::overwrite_existing);
  EXPECT_TRUE(control.SetImageFromPack(1, (name_ + L".dat").c_str()));
  fs::remove(pack_.string() + ".dat");
  // Bytes at the offset that are no image decode to nothing.
  kelvo::test::WriteFileBytes(pack_, PackHeader(1, {kImagePackHeaderSize}) + std::string(64, 'x'));
  EXPECT_FALSE(control.SetImageFromPack(0, name_.c_str()));
}

TEST(ExtImageStatic, TakesItemsOfThePictureArchive) {
  CExtImageStatic control;
  ASSERT_TRUE(control.SetImageFromZip(L"calibrate.png", L"kluimgs.dat"));
  const HIMAGE picture = control.GetImage();
  EXPECT_GT(KIMWidth(picture), 0);
  EXPECT_FALSE(control.SetImageFromZip(L"no-such.png", L"kluimgs.dat"));
  EXPECT_FALSE(control.SetImageFromZip(L"calibrate.png", L"no-such-archive.dat"));
  EXPECT_EQ(picture, control.GetImage());
}

LRESULT ParentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

class ExtImageStaticWindow : public ImagePackTest {
 protected:
  void SetUp() override {
    ImagePackTest::SetUp();
    WNDCLASSW type{};
    type.lpfnWndProc = ParentProc;
    type.lpszClassName = L"ImageStaticParent";
    type.hbrBackground = CreateSolidBrush(kParentColour);
    RegisterClassW(&type);
    parent_ = CreateWindowExW(0, L"ImageStaticParent", nullptr, WS_POPUP | WS_VISIBLE, 50, 50, 200, 100, nullptr,
                              nullptr, nullptr, nullptr);
    parentWnd_.Attach(parent_);
    ASSERT_EQ(S_OK, LoadLanguageResourceDll("KLURes", &module_));
    AfxSetResourceHandle(module_);
  }
  void TearDown() override {
    control_.DestroyWindow();
    parentWnd_.Detach();
    DestroyWindow(parent_);
    AfxSetResourceHandle(nullptr);
    FreeLanguageResourceDll(module_);
    ImagePackTest::TearDown();
  }
  void Make(int width, int height) {
    ASSERT_TRUE(control_.Create(L"", WS_CHILD | WS_VISIBLE, RECT{10, 10, 10 + width, 10 + height}, &parentWnd_, 7));
  }
  // The control's client area as it paints itself.
  std::vector<COLORREF> Pixels(int width, int height) {
    const HDC dc = GetDC(control_.m_hWnd);
    SendMessageW(control_.m_hWnd, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
    std::vector<COLORREF> pixels;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) pixels.push_back(GetPixel(dc, x, y));
    }
    ReleaseDC(control_.m_hWnd, dc);
    return pixels;
  }

  null_host::Scope host_;
  HWND parent_ = nullptr;
  HMODULE module_ = nullptr;
  CWnd parentWnd_;
  CExtImageStatic control_;
};

TEST_F(ExtImageStaticWindow, ALargerPictureIsCentredAndCroppedUnderTheFrame) {
  // 30x6, blue columns 0-14 and red 15-29, in a 20x10 control: the left edge is at
  // trunc(-4.5) = -4, so control column 10 shows picture column 14 and column 11 column 15.
  const std::string wide = Magick({"-size", "15x6", "xc:#0000FF", "-size", "15x6", "xc:#FF0000", "+append"}, "w.png");
  kelvo::test::WriteFileBytes(pack_, PackHeader(1, {kImagePackHeaderSize}) + wide);
  Make(20, 10);
  ASSERT_TRUE(control_.SetImageFromPack(0, name_.c_str()));
  control_.SetMode(TRUE);
  const std::vector<COLORREF> p = Pixels(20, 10);
  const auto at = [&p](int x, int y) { return p[y * 20 + x]; };
  const COLORREF black = RGB(0, 0, 0), white = RGB(255, 255, 255), blue = RGB(0, 0, 255), red = RGB(255, 0, 0);
  for (const auto& [x, y, colour] : {std::tuple{0, 5, black}, {19, 5, black}, {5, 0, black}, {5, 9, black},
                                     {5, 1, white}, {5, 8, white}, {1, 2, blue}, {10, 5, blue}, {11, 5, red},
                                     {18, 7, red}}) {
    EXPECT_EQ(colour, at(x, y)) << x << "," << y;
  }
}

TEST_F(ExtImageStaticWindow, AStripCellIsASquareOverTheParentsBackground) {
  // Three 6x6 cells; cell 1 is green, the others yellow; the first column of cell 1 is clear.
  const HIMAGE strip = KIMCreateImage(18, 6, 24);
  const HIMAGE alpha = KIMCreateImage(18, 6, 8);
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 18; ++x) KIMGetBits(alpha)[y * 20 + x] = x == 6 ? 0 : 255;
  }
  KIMSetImageTransparentEx(strip, alpha);
  BYTE* bits = KIMGetBits(strip);
  const int stride = ((18 * 3 + 3) / 4) * 4;
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 18; ++x) {
      BYTE* pixel = bits + y * stride + x * 3;
      pixel[0] = 0;
      pixel[1] = 255;
      pixel[2] = x / 6 == 1 ? 0 : 255;
    }
  }
  Make(16, 10);
  control_.SetMode(TRUE);
  control_.SetStripCell(strip, 1);
  const std::vector<COLORREF> p = Pixels(16, 10);
  // The square starts at trunc(5.5) = 5 across (its clear first column shows the parent) and
  // trunc(2.5) = 2 down; no frame, no white.
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 16; ++x) {
      const bool inside = x >= 6 && x < 11 && y >= 2 && y < 8;
      EXPECT_EQ(inside ? RGB(0, 255, 0) : kParentColour, p[y * 16 + x]) << x << "," << y;
    }
  }
  control_.DestroyWindow();
  KIMDeleteImage(strip);  // borrowed: the control never frees it
}

TEST_F(ExtImageStaticWindow, OnlyALinkTakesTheMouse) {
  Make(20, 10);
  const LPARAM inside = MAKELPARAM(65, 65);
  EXPECT_EQ(HTTRANSPARENT, SendMessageW(control_.m_hWnd, WM_NCHITTEST, 0, inside));
  EXPECT_FALSE(control_.SetLinkFromResource(1));
  EXPECT_FALSE(control_.IsLink());
  ASSERT_TRUE(control_.SetLinkFromResource(30750));
  EXPECT_TRUE(control_.IsLink());
  EXPECT_EQ(HTCLIENT, SendMessageW(control_.m_hWnd, WM_NCHITTEST, 0, inside));
  EXPECT_TRUE(SendMessageW(control_.m_hWnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(control_.m_hWnd),
                           MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)));
}

// Web addresses through a recording opener put first in PATH.
using ShellOpenUrlTest = kelvo::test::RecordingOpenerTest;

TEST_F(ShellOpenUrlTest, WebAddressesOpenAsOneArgumentAndNothingElseOpens) {
  for (const wchar_t* address : {L"https://example.org/a b;c&d", L"HTTP://example.org/", L"mailto:a@example.org"}) {
    EXPECT_GT(ShellOpenUrl(address, SW_SHOW), 32) << kp::WideToUtf8(address);
    EXPECT_EQ("1|" + kp::WideToUtf8(address), Opened());
  }
  for (const wchar_t* address : {L"file:///etc/passwd", L"/usr/bin/xterm", L"javascript:alert(1)", L"ftp://example.org",
                                 L"--help", L"", L"https:", L"https://", L"mailto:", L"mailtox:a"}) {
    EXPECT_EQ(SE_ERR_NOASSOC, ShellOpenUrl(address, SW_SHOW)) << kp::WideToUtf8(address);
  }
  EXPECT_EQ(SE_ERR_NOASSOC, ShellOpenUrl(nullptr, SW_SHOW));
  EXPECT_FALSE(AnythingOpened()) << "no refused address reached the opener";
}

}  // namespace
