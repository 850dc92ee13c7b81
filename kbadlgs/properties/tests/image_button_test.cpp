// SPDX-License-Identifier: GPL-3.0-or-later
// The image button drawn into a canvas as its parent's owner-draw message would have it drawn,
// with pictures made by ImageMagick and loaded by the bitmap core.
#include "kbadlgs/properties/image_button.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "kba/kim_codecs.h"
#include "kba/kim_loading.h"
#include "kba/kim_transparency.h"
#include "kba/runtime.h"
#include "klu/utils/tests/canvas.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/dialog.h"
#include "platform/ui/host_null.h"
#include "platform/ui/styles.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/user.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

// At 80x60 the button is 4:3, so a 160x60 picture is limited by its width and a 30x60 one by its
// height; the edges expected below follow from these numbers.
constexpr int kWidth = 80, kHeight = 60;
// Four colours can turn up where a test looks: red or blue from a picture, black for an empty face
// and green where nothing was painted. They must stay distinct, as the checks search the canvas by
// exact colour.
const COLORREF kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255), kGreen = RGB(0, 255, 0);

class ImageButtonTest : public testing::Test {
 protected:
  // The library is started before any window or picture exists, and the button needs the dialog's
  // window as its parent. A failed ASSERT ends the set-up there, and the test body is then not
  // run.
  void SetUp() override {
    KbaInit();
    kp::ui::DialogSpec spec;
    spec.style = WS_POPUP | WS_VISIBLE | DS_SETFONT;
    spec.cx = 120;
    spec.cy = 80;
    template_ = kp::ui::DialogTemplateBytes(spec);
    ASSERT_TRUE(dialog_.CreateIndirect(reinterpret_cast<LPCDLGTEMPLATEW>(template_.data())));
    ASSERT_TRUE(button_.Create(L"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, RECT{0, 0, kWidth, kHeight}, &dialog_, 40));
  }
  // Undoes SetUp in reverse: the test's image references go first, then the button's window and
  // object, its parent, the library and finally the picture files.
  void TearDown() override {
    for (const HIMAGE image : images_) KIMDeleteImage(image);
    button_.DestroyWindow();
    buttonObject_.reset();
    dialog_.DestroyWindow();
    KbaDone();
    fs::remove_all(dir_);
  }
  // An image ImageMagick made from the arguments, loaded by the bitmap core.
  HIMAGE Picture(const std::string& name, const std::vector<std::string>& args) {
    const fs::path path = dir_ / name;
    std::vector<std::string> all = args;
    // convert takes the output file as its last argument, so the path goes after everything the
    // caller gave.
    all.push_back(path.string());
    const auto made = kelvo::test::RunProgram("/usr/local/bin/convert", all);
    // EXPECT and not ASSERT here and below, because a fatal assertion returns without a value and
    // so cannot stand in a function that returns a handle.
    EXPECT_EQ(made.exit_code, 0) << made.err;
    const HIMAGE image =
        KimLoadImageFromFileA(path.string().c_str(), 0, 0, KIMLOAD_PIXELS | KIMLOAD_KEEP_ALPHA, nullptr, nullptr, nullptr);
    EXPECT_TRUE(image) << name;
    // TearDown deletes what is listed here, so a test must not delete a picture it got from this
    // method.
    images_.push_back(image);
    return image;
  }
  // Paints the button into a canvas filled with green first.
  void Paint(klu_test::Canvas& canvas) {
    const RECT all{0, 0, kWidth, kHeight};
    // Repainting the whole canvas green wipes the previous drawing, so any other colour found
    // afterwards comes from this DrawItem call.
    const HBRUSH green = CreateSolidBrush(kGreen);
    FillRect(canvas.dc(), &all, green);
    DeleteObject(green);
    // The zeroed structure leaves itemState at 0, so the button is drawn neither pressed, focused
    // nor disabled.
    DRAWITEMSTRUCT draw{};
    draw.CtlType = ODT_BUTTON;
    draw.hwndItem = button_.m_hWnd;
    draw.hDC = canvas.dc();
    draw.rcItem = all;
    button_.DrawItem(&draw);
  }

  // Members are built in this order and destroyed in reverse, so the null host is there before the
  // dialog and the button and outlasts both.
  kp::ui::null_host::Scope host_;
  const fs::path dir_ = kelvo::test::MakeTempDir("image_button");
  std::vector<std::byte> template_;
  CDialog dialog_;
  // The button keeps its own reference to its picture until it is deleted; it goes in TearDown,
  // before the library stops.
  std::optional<CBmpButton> buttonObject_;
  // Must be declared after buttonObject_, whose emplace it calls. After the reset in TearDown the
  // reference no longer refers to a live button.
  CBmpButton& button_ = buttonObject_.emplace();
  std::vector<HIMAGE> images_;
};

TEST_F(ImageButtonTest, APortraitPictureReplacesALandscapeOneWithoutATrace) {
  button_.SetImage(Picture("wide.png", {"-size", "160x60", "xc:red"}));
  klu_test::Canvas canvas(kWidth, kHeight);
  Paint(canvas);
  const RECT wide = canvas.BoxOf(kRed);
  // 160x60 scaled by 0.5 gives 80x30. BoxOf counts its right and bottom edges as inside, hence 79
  // here and the + 1 in the height.
  EXPECT_EQ(wide.left, 0);
  EXPECT_EQ(wide.right, kWidth - 1);
  EXPECT_EQ(wide.bottom - wide.top + 1, 30) << "fitted with its aspect ratio";

  button_.SetImage(Picture("tall.png", {"-size", "30x60", "xc:blue"}));
  Paint(canvas);
  // BoxOf answers -1 for the right edge when the colour is nowhere on the canvas.
  EXPECT_EQ(canvas.BoxOf(kRed).right, -1) << "nothing of the landscape picture is left";
  const RECT tall = canvas.BoxOf(kBlue);
  // 30x60 fits unscaled, leaving 80 - 30 = 50 columns, 25 on each side: the picture covers columns
  // 25 to 54.
  EXPECT_EQ(tall.left, 25);
  EXPECT_EQ(tall.right, 54);
  // Columns 5 and 75 lie in the two margins, 0 to 24 and 55 to 79. Green here would mean that the
  // button left its margins undrawn.
  EXPECT_EQ(canvas.At(5, 30), GetSysColor(COLOR_BTNFACE)) << "the margins show the button face";
  EXPECT_EQ(canvas.At(kWidth - 5, 30), GetSysColor(COLOR_BTNFACE));
}

TEST_F(ImageButtonTest, WithoutAPictureTheButtonIsBlackOrNotDrawnAtAll) {
  klu_test::Canvas canvas(kWidth, kHeight);
  button_.SetImage(Picture("photo.png", {"-size", "80x60", "xc:blue"}));
  Paint(canvas);
  // The blue picture was drawn first, so this also covers taking a picture away again, not just a
  // button that never had one.
  button_.SetImage(0);
  EXPECT_FALSE(button_.GetPicture());
  Paint(canvas);
  EXPECT_EQ(canvas.BoxOf(RGB(0, 0, 0)).left, 0);
  EXPECT_EQ(canvas.BoxOf(RGB(0, 0, 0)).bottom, kHeight - 1) << "a black face";
  // The flag is read when the button draws, so the next Paint shows its effect without another
  // SetImage.
  button_.bHideWhenEmpty = TRUE;
  Paint(canvas);
  EXPECT_EQ(canvas.BoxOf(kGreen).bottom, kHeight - 1) << "nothing drawn";
  EXPECT_EQ(canvas.BoxOf(RGB(0, 0, 0)).right, -1);
}

TEST_F(ImageButtonTest, APictureWithTransparencyIsShownOverWhiteAndTheCallerKeepsItsImage) {
  // The pixels are blue with alpha 0 and the PNG is forced to colour type 6, RGB with alpha.
  // Drawing them without regard to alpha would give blue, so the white found below shows that they
  // were composed over white.
  const HIMAGE clear = Picture("clear.png", {"-size", "80x60", "xc:rgba(0,0,255,0.0)", "-define", "png:color-type=6"});
  ASSERT_TRUE(KIMIsImageTransparent(clear));
  button_.SetImage(clear);
  EXPECT_NE(button_.GetPicture(), clear) << "the button's own composed copy";
  klu_test::Canvas canvas(kWidth, kHeight);
  Paint(canvas);
  EXPECT_EQ(canvas.At(40, 30), RGB(255, 255, 255));
  const HIMAGE opaque = Picture("opaque.png", {"-size", "80x60", "xc:blue"});
  button_.SetImage(opaque);
  // The same handle comes back, unlike the transparent case above, where the button made an image
  // of its own. TearDown still deletes the test's reference to both pictures.
  EXPECT_EQ(button_.GetPicture(), opaque) << "an opaque image is shared by reference";
  Paint(canvas);
  EXPECT_EQ(canvas.At(40, 30), kBlue);
}

}  // namespace
