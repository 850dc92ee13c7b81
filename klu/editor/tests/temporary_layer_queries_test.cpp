// SPDX-License-Identifier: GPL-3.0-or-later
// What the image document tells its tools about the temporary layer: its kind, its size, the
// drop shadow, the placement, the text record, the font height for a text frame and the line
// of a gradual filter. A picture written by ImageMagick is opened; each kind of layer is made
// through an edit of the document and given its records through the engine's own calls, and
// every query is asked of every kind.
#include <gtest/gtest.h>

#include <cstring>
#include <cwchar>
#include <filesystem>
#include <functional>
#include <string>

#include "kba/kim_loading.h"
#include "kba/runtime.h"
#include "klu/editor/tests/document_fixture.h"
#include "platform/win/text.h"

namespace {

namespace fs = std::filesystem;
using Transaction = CKluImageDocument::EditTransaction;

constexpr int kWidth = 96, kHeight = 72;

// A 24-bit picture written by ImageMagick and loaded as the editor loads it.
HIMAGE PictureFile(const fs::path& file, const std::string& size, const std::string& content) {
  const kelvo::test::RunResult run = kelvo::test::RunProgram(
      "/usr/local/bin/convert", {"-size", size, content, "-depth", "8", "png24:" + file.string()});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  return KimLoadImageFromFileW(kp::Utf8ToWide(file.string()).c_str(), 0, 0,
                               KIMLOAD_METADATA | KIMLOAD_PIXELS | KIMLOAD_FORMAT_INFO | KIMLOAD_SIZE, nullptr, nullptr,
                               nullptr);
}

// A drop shadow with a distinct value in every field.
STIELayer_EffectsInfo Shadow() {
  return STIELayer_EffectsInfo{1, 0x204060, 0.625f, 1, static_cast<ETIEImageBlendMode>(2), 135.0f, 9, 4};
}

// A placement whose corners' bounding box runs from (5, 7) to (60, 44): 56 x 38 pixels.
STIELayer_FloatingImage_WarpInfo Quad() {
  STIELayer_FloatingImage_WarpInfo info{};
  info.corners[0] = STIEDoublePoint(12, 7);
  info.corners[1] = STIEDoublePoint(60, 15);
  info.corners[2] = STIEDoublePoint(52, 44);
  info.corners[3] = STIEDoublePoint(5, 33);
  info.center = STIEDoublePoint(32, 25);
  info.bilinear = 1;
  return info;
}
constexpr SIZE kQuadSize{56, 38};

STIELayer_FloatingText_TextInfo Caption() {
  STIELayer_FloatingText_TextInfo info;
  info.text = L"Harbour at dusk";
  info.renderText = L"Harbour\r\nat dusk";
  info.callerValue1 = 11;
  info.callerValue2 = 22;
  info.font.lfHeight = -18;
  info.font.lfWeight = 700;
  wcsncpy(info.font.lfFaceName, L"DejaVu Sans", LF_FACESIZE - 1);
  info.textColor = 0x3070B0;
  info.alignment = 1;
  info.lineSpacing = 1.25f;
  info.boxed = 1;
  info.boxColor = 0xF0E0D0;
  info.boxTextOpacity = 0.5f;
  info.renderQuality = 1;
  info.callerValue3 = 33;
  return info;
}

constexpr STIELayer_GradualFilter_GradientInfo kGradient{{10, 4}, {70, 60}, 0x2050A0, 27};

void ExpectSameText(const STIELayer_FloatingText_TextInfo& a, const STIELayer_FloatingText_TextInfo& b) {
  EXPECT_EQ(a.text, b.text);
  EXPECT_EQ(a.renderText, b.renderText);
  EXPECT_EQ(a.callerValue1, b.callerValue1);
  EXPECT_EQ(a.callerValue2, b.callerValue2);
  EXPECT_EQ(a.font.lfHeight, b.font.lfHeight);
  EXPECT_EQ(a.font.lfWeight, b.font.lfWeight);
  EXPECT_EQ(std::wstring(a.font.lfFaceName), std::wstring(b.font.lfFaceName));
  EXPECT_EQ(a.textColor, b.textColor);
  EXPECT_EQ(a.alignment, b.alignment);
  EXPECT_EQ(a.lineSpacing, b.lineSpacing);
  EXPECT_EQ(a.boxed, b.boxed);
  EXPECT_EQ(a.boxColor, b.boxColor);
  EXPECT_EQ(a.boxTextOpacity, b.boxTextOpacity);
  EXPECT_EQ(a.renderQuality, b.renderQuality);
  EXPECT_EQ(a.callerValue3, b.callerValue3);
}

class TemporaryLayerQueriesTest : public DocumentTest {
 protected:
  void SetUp() override {
    KbaInit();
    DocumentTest::SetUp();
    folder = kelvo::test::MakeTempDir("layers");
  }
  void TearDown() override {
    document.Close();
    KbaDone();
  }
  void OpenPicture() {
    const HIMAGE picture = PictureFile(folder / "harbour.png", std::to_string(kWidth) + "x" + std::to_string(kHeight),
                                       "gradient:navy-orange");
    ASSERT_NE(picture, 0);
    ASSERT_EQ(document.AttachImage(picture), S_OK);
  }
  // The pixels of a second picture written by ImageMagick, 40 x 30, into the floating layer.
  void PastePicture(Transaction* edit) {
    const HIMAGE pasted = PictureFile(folder / "pasted.png", "40x30", "plasma:fractal");
    ASSERT_NE(pasted, 0);
    ASSERT_EQ(KIMbpp(pasted), 24);
    Pixels rows = RowsOfImage(pasted);
    KIMDeleteImage(pasted);
    // Packed top-down rows: the floating layer takes no bottom-up buffer.
    STIEImageDataBufferEx buffer = RowsBuffer(rows.data(), 40, 30, TIEImageBufferType_BGR8, {0, 0});
    EXPECT_EQ(document.TemporaryLayer_UpdateImageAndAlpha(edit, &buffer, nullptr), S_OK);
  }

  fs::path folder;
};

// Every query of every kind of layer: the kind, the size, and which records the layer has,
// each given back as the engine took it; asked of another kind, a record is refused.
TEST_F(TemporaryLayerQueriesTest, EachKindOfLayerAnswersItsOwnRecords) {
  OpenPicture();
  struct Case {
    const char* name;
    std::function<void(Transaction*)> make;
    ETIETemporaryLayerType type;
    SIZE size;
    bool floating;  // a drop shadow and a placement
    bool text;
    bool gradient;
  };
  const auto floatingEffects = [this] {
    ASSERT_EQ(document.Engine()->TemporaryLayer_SetEffectsInfo(Shadow()), S_OK);
    ASSERT_EQ(document.Engine()->TemporaryLayer_FloatingImage_UpdateWarpInfo(Quad()), S_OK);
  };
  const auto text = [&](Transaction* edit, bool symbol) {
    ASSERT_EQ(symbol ? document.TemporaryLayer_InitAsFloatingSymbol(edit)
                     : document.TemporaryLayer_InitAsFloatingText(edit),
              S_OK);
    ASSERT_EQ(document.Engine()->TemporaryLayer_FloatingText_UpdateTextInfo(Caption()), S_OK);
    floatingEffects();
  };
  const Case cases[] = {
      {"no layer", [](Transaction*) {}, TIETemporaryLayer_None, {}, false, false, false},
      {"filter result",
       [this](Transaction* edit) {
         const HIMAGE result = KIMCreateImage(kWidth, kHeight, 24);
         ASSERT_EQ(document.ShowImageAsFilterResult(edit, result, 1.0f, static_cast<ETIEImageBlendMode>(0)), S_OK);
         KIMDeleteImage(result);
       },
       TIETemporaryLayer_FilterResult, {kWidth, kHeight}, false, false, false},
      {"floating image",
       [&](Transaction* edit) {
         ASSERT_EQ(document.TemporaryLayer_InitAsFloatingImage(edit), S_OK);
         PastePicture(edit);
         floatingEffects();
       },
       TIETemporaryLayer_FloatingImage, kQuadSize, true, false, false},
      {"floating text", [&](Transaction* edit) { text(edit, false); },
       TIETemporaryLayer_FloatingText, kQuadSize, true, true, false},
      {"floating symbol", [&](Transaction* edit) { text(edit, true); },
       TIETemporaryLayer_FloatingSymbol, kQuadSize, true, true, false},
      {"gradual filter",
       [this](Transaction* edit) {
         ASSERT_EQ(document.TemporaryLayer_InitAsGradualFilter(edit), S_OK);
         ASSERT_EQ(document.Engine()->TemporaryLayer_GradualFilter_UpdateGradientInfo(kGradient), S_OK);
       },
       TIETemporaryLayer_GradualFilter, {kWidth, kHeight}, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Transaction* edit = nullptr;
    ASSERT_EQ(document.BeginEdit(&edit, KluChange_TemporaryLayer | KluChange_Image), S_OK);
    c.make(edit);
    const bool any = c.type != TIETemporaryLayer_None;
    const HRESULT refused = E_UNEXPECTED;

    EXPECT_EQ(document.GetTemporaryLayerType(), c.type);
    SIZE size{-1, -1};
    EXPECT_EQ(document.GetTemporaryLayerSize(size), any ? S_OK : refused);
    if (any) {
      EXPECT_EQ(size.cx, c.size.cx);
      EXPECT_EQ(size.cy, c.size.cy);
    }

    STIELayer_EffectsInfo effects{};
    ASSERT_EQ(document.GetLayerEffects(effects), c.floating ? S_OK : refused);
    const STIELayer_EffectsInfo shadow = Shadow();
    if (c.floating) {
      EXPECT_EQ(std::memcmp(&effects, &shadow, sizeof effects), 0);
    }

    STIELayer_FloatingImage_WarpInfo warp{};
    ASSERT_EQ(document.GetFloatingWarp(warp), c.floating ? S_OK : refused);
    if (c.floating) {
      for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(warp.corners[i].x, Quad().corners[i].x, 1e-9) << i;
        EXPECT_NEAR(warp.corners[i].y, Quad().corners[i].y, 1e-9) << i;
      }
      EXPECT_NEAR(warp.center.x, Quad().center.x, 1e-9);
      EXPECT_EQ(warp.bilinear, 1);
    }

    STIELayer_FloatingText_TextInfo caption;
    ASSERT_EQ(document.GetFloatingText(caption), c.text ? S_OK : refused);
    if (c.text) {
      ExpectSameText(caption, Caption());
    }
    STIEDoubleSize frame(200, 100);
    int fontHeight = 7;
    EXPECT_EQ(document.CheckFloatingTextTool(STIEDoubleSize(), frame, fontHeight, 1, 1), c.text ? S_OK : refused);
    if (c.text) {
      EXPECT_LT(fontHeight, 0);
    }

    STIELayer_GradualFilter_GradientInfo gradient{};
    ASSERT_EQ(document.GetGradient(gradient), c.gradient ? S_OK : refused);
    if (c.gradient) {
      EXPECT_EQ(std::memcmp(&gradient, &kGradient, sizeof gradient), 0);
    }

    ASSERT_EQ(document.AbortEdit(&edit), S_OK);
    EXPECT_EQ(document.GetTemporaryLayerType(), TIETemporaryLayer_None);
  }
}

// The font height for a text frame: the text's own size gives its own height back, a frame
// twice as large a larger font, each direction asked on its own counts alone, and no direction
// asked searches nothing.
TEST_F(TemporaryLayerQueriesTest, AFrameOfTheTextsOwnSizeGivesItsOwnFontHeight) {
  OpenPicture();
  Transaction* edit = nullptr;
  ASSERT_EQ(document.BeginEdit(&edit, KluChange_TemporaryLayer), S_OK);
  ASSERT_EQ(document.TemporaryLayer_InitAsFloatingText(edit), S_OK);
  STIELayer_FloatingText_TextInfo caption = Caption();
  caption.boxed = 0;
  ASSERT_EQ(document.Engine()->TemporaryLayer_FloatingText_UpdateTextInfo(caption), S_OK);
  ASSERT_EQ(document.Engine()->TemporaryLayer_FloatingImage_ResetWarpInfo(), S_OK);
  SIZE own{};
  ASSERT_EQ(document.GetTemporaryLayerSize(own), S_OK);
  ASSERT_GT(own.cx, 20);
  ASSERT_GT(own.cy, 20);

  STIEDoubleSize frame(own.cx, own.cy);
  int fontHeight = 0;
  ASSERT_EQ(document.CheckFloatingTextTool(STIEDoubleSize(), frame, fontHeight, 1, 1), S_OK);
  EXPECT_EQ(fontHeight, caption.font.lfHeight);
  EXPECT_EQ(frame.cx, own.cx);
  EXPECT_EQ(frame.cy, own.cy);

  STIEDoubleSize twice(2.0 * own.cx, 2.0 * own.cy);
  ASSERT_EQ(document.CheckFloatingTextTool(STIEDoubleSize(), twice, fontHeight, 1, 1), S_OK);
  EXPECT_LT(fontHeight, 2 * caption.font.lfHeight + 3);
  EXPECT_LE(twice.cx, 2.0 * own.cx);
  EXPECT_LE(twice.cy, 2.0 * own.cy);
  EXPECT_GT(twice.cx, 1.5 * own.cx);

  // A frame twice as wide: fitting its height keeps the font, fitting its width doubles it.
  const struct {
    int fitWidth, fitHeight;
    bool larger;
  } directions[] = {{0, 1, false}, {1, 0, true}};
  for (const auto& d : directions) {
    SCOPED_TRACE(d.fitWidth);
    STIEDoubleSize wide(2.0 * own.cx, own.cy);
    ASSERT_EQ(document.CheckFloatingTextTool(STIEDoubleSize(), wide, fontHeight, d.fitWidth, d.fitHeight), S_OK);
    if (d.larger) {
      EXPECT_LT(fontHeight, 2 * caption.font.lfHeight + 3);
      EXPECT_GT(wide.cy, 1.5 * own.cy);
    } else {
      EXPECT_EQ(fontHeight, caption.font.lfHeight);
      EXPECT_EQ(wide.cx, own.cx);
    }
  }

  STIEDoubleSize untouched(300, 40);
  fontHeight = 5;
  EXPECT_EQ(document.CheckFloatingTextTool(STIEDoubleSize(), untouched, fontHeight, 0, 0), S_FALSE);
  EXPECT_EQ(untouched.cx, 300);
  EXPECT_EQ(fontHeight, 5);
  ASSERT_EQ(document.AbortEdit(&edit), S_OK);
}

// Without an engine document (never opened, or closed) the kind is none and every query is
// refused.
TEST_F(TemporaryLayerQueriesTest, WithoutAPictureNothingIsAnswered) {
  for (const bool opened : {false, true}) {
    SCOPED_TRACE(opened ? "closed" : "never opened");
    if (opened) {
      OpenPicture();
      Transaction* edit = nullptr;
      ASSERT_EQ(document.BeginEdit(&edit, KluChange_TemporaryLayer), S_OK);
      ASSERT_EQ(document.TemporaryLayer_InitAsGradualFilter(edit), S_OK);
      ASSERT_EQ(document.CommitEdit(&edit, L"Gradual filter"), S_OK);
      ASSERT_EQ(document.GetTemporaryLayerType(), TIETemporaryLayer_GradualFilter);
      ASSERT_EQ(document.Close(), S_OK);
    }
    EXPECT_EQ(document.GetTemporaryLayerType(), TIETemporaryLayer_None);
    SIZE size{};
    EXPECT_EQ(document.GetTemporaryLayerSize(size), E_UNEXPECTED);
    STIELayer_EffectsInfo effects{};
    EXPECT_EQ(document.GetLayerEffects(effects), E_UNEXPECTED);
    STIELayer_FloatingImage_WarpInfo warp{};
    EXPECT_EQ(document.GetFloatingWarp(warp), E_UNEXPECTED);
    STIELayer_FloatingText_TextInfo caption;
    EXPECT_EQ(document.GetFloatingText(caption), E_UNEXPECTED);
    STIEDoubleSize frame(100, 50);
    int fontHeight = 0;
    EXPECT_EQ(document.CheckFloatingTextTool(STIEDoubleSize(), frame, fontHeight, 1, 0), E_UNEXPECTED);
    STIELayer_GradualFilter_GradientInfo gradient{};
    EXPECT_EQ(document.GetGradient(gradient), E_UNEXPECTED);
  }
}

}  // namespace
