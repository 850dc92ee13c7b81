// SPDX-License-Identifier: GPL-3.0-or-later
// A document's font styles in a real style manager: made by the TrueType font driver for a
// family, read back through the font interface; parents resolved for the driver's logical
// fonts; the parent, fill and outline references; and a text's font operations, which change
// every font of the text through private copies and make the attribute the font's own.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "kba/code_pages.h"
#include "kba/color_data.h"
#include "kba/font_manager.h"
#include "kba/font_style.h"
#include "kba/runtime/library_frame.h"
#include "kba/style_create.h"
#include "kba/text_data.h"
#include "kba/vector/engine/engine.h"
#include "kba/vector/engine/stock_objects.h"
#include "kba/vector/styles/style_kinds.h"
#include "kba/vector/styles/truetype_font_description.h"
#include "kba/vector/tests/style_document.h"

namespace {

class DocumentFontStyles : public testing::Test {
 protected:
  void SetUp() override {
    KbaInit();
    ASSERT_EQ(KvdInit(kKvdThreadScreenDC, nullptr, nullptr), S_OK);
    document_ = new kelvo::test::StyleDocument;
    document_->AddRef();
    fonts_ = static_cast<IOrvFontManager*>(KvdGetStockClassObject(CLSID_OrvFontManager, IID_IOrvFontManager, 0));
    ASSERT_NE(fonts_, nullptr);
  }
  void TearDown() override {
    if (fonts_) fonts_->Release();
    document_->Release();
    KvdDone(0);
    KbaDone();
  }
  IOrvStyleManager* Styles() const { return document_->Styles(); }
  int Family(const char* face) const {
    int n = -1;
    EXPECT_EQ(fonts_->FindFont(face, &n), S_OK) << face;
    return n;
  }
  // The style's font interface, released by the caller.
  IOrvFontStyle* Font(uint32_t id) const {
    void* font = nullptr;
    EXPECT_EQ(Styles()->GetStyle(id, &font, IID_IOrvFontStyle), S_OK) << id;
    return static_cast<IOrvFontStyle*>(font);
  }
  template <typename Data>
  Data* DataOf(uint32_t id) const {
    IOrvStyle* style = nullptr;
    void* data = nullptr;
    EXPECT_EQ(Styles()->GetStyle(id, reinterpret_cast<void**>(&style), IID_IOrvStyle), S_OK) << id;
    if (!style) return nullptr;
    style->GetData(&data);
    style->Release();
    return static_cast<Data*>(data);
  }
  uint32_t Ref(uint32_t id, uint32_t slot) const {
    IOrvStyle* style = nullptr;
    uint32_t ref = kNoStyle;
    EXPECT_EQ(Styles()->GetStyle(id, reinterpret_cast<void**>(&style), IID_IOrvStyle), S_OK);
    style->GetRef(slot, &ref);
    style->Release();
    return ref;
  }
  ULONG Uses(uint32_t id) const {
    IOrvStyle* style = nullptr;
    if (FAILED(Styles()->GetStyle(id, reinterpret_cast<void**>(&style), IID_IOrvStyle))) return 0;
    const ULONG uses = style->GetUseCount();
    style->Release();
    return uses;
  }

  kelvo::test::StyleDocument* document_ = nullptr;
  IOrvFontManager* fonts_ = nullptr;
};

// The driver's font style holds the family's face, the given flags, size and character set and
// its name; with a parent it has the parent in slot 0 and inherits what it does not give.
TEST_F(DocumentFontStyles, TheDriverMakesFontStylesOfAFamily) {
  const int serif = Family("Liberation Serif");
  int parent = -1;
  IOrvStyle* style = nullptr;
  ASSERT_EQ(fonts_->CreateFontStyle(serif, Styles(), "Heading", kFontBold | kFontBoldGiven, 18.5f, ANSI_CHARSET, -1,
                                    &parent, &style),
            S_OK);
  ASSERT_NE(style, nullptr);
  const char* name = nullptr;
  ASSERT_EQ(style->GetName(&name), S_OK);
  EXPECT_STREQ(name, "Heading");
  EXPECT_EQ(style->GetRefCount(), 0u);
  style->Release();
  IOrvFontStyle* font = Font(parent);
  EXPECT_STREQ(font->GetFaceName(), "Liberation Serif");
  EXPECT_FLOAT_EQ(font->GetSize(), 18.5f);
  EXPECT_EQ(font->GetFlags() & 0xF, kFontBold);
  EXPECT_EQ(font->GetCharSet(), ANSI_CHARSET);
  font->Release();

  // A child that gives only its italic bit and an added size, without handing out the style.
  int child = -1;
  ASSERT_EQ(fonts_->CreateFontStyle(Family("DejaVu Sans"), Styles(), nullptr,
                                    kFontItalic | kFontItalicGiven | kFontBoldGiven | kFontBold | kFontSizeGiven, 2,
                                    ANSI_CHARSET, parent, &child, nullptr),
            S_OK);
  EXPECT_EQ(Ref(child, 0), static_cast<uint32_t>(parent));
  EXPECT_EQ(Uses(parent), 2u);  // its creation and the child's reference
  font = Font(child);
  EXPECT_STREQ(font->GetFaceName(), "Liberation Serif");
  EXPECT_FLOAT_EQ(font->GetSize(), 20.5f);
  EXPECT_EQ(font->GetFlags() & 0xF, kFontBold | kFontItalic);
  EXPECT_EQ(font->GetParentStyle(), parent);
  EXPECT_EQ(font->GetOwnFaceName(), nullptr);  // inherited
  font->Release();

  EXPECT_EQ(fonts_->CreateFontStyle(serif, nullptr, nullptr, 0, 12, 0, -1, &child, nullptr), E_INVALIDARG);
  EXPECT_EQ(fonts_->CreateFontStyle(fonts_->GetFontCount(), Styles(), nullptr, 0, 12, 0, -1, &child, nullptr),
            E_INVALIDARG);
}

// The driver's logical font of a description under a parent of 10 points resolves the size as
// the flags say: an added size, an absolute one, or the parent's added to itself.
TEST_F(DocumentFontStyles, TheDriversLogicalFontResolvesTheParent) {
  const int sans = Family("DejaVu Sans");
  int parent = -1;
  ASSERT_EQ(fonts_->CreateFontStyle(Family("Liberation Mono"), Styles(), nullptr, kFontBold, 10, ANSI_CHARSET, -1,
                                    &parent, nullptr),
            S_OK);
  struct Case {
    DWORD flags;
    LONG height;
    LONG weight;
  };
  const Case cases[] = {
      {kFontSizeGiven | kFontBoldGiven, 12, FW_NORMAL},                      // 2 added to 10
      {kFontSizeGiven | kFontSizeAbsolute | kFontBoldGiven | kFontBold, 2, FW_BOLD},  // 2 itself
      {0, 20, FW_NORMAL},  // the parent's 10 added to the parent's 10; bold not given: the opposite
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    LOGFONTA font{};
    ASSERT_EQ(fonts_->GetLogFont(sans, Styles(), c.flags, 2, ANSI_CHARSET, parent, &font), S_OK);
    EXPECT_STREQ(font.lfFaceName, "Liberation Mono");
    EXPECT_EQ(font.lfHeight, c.height);
    EXPECT_EQ(font.lfWeight, c.weight);
  }
  LOGFONTA font{};
  EXPECT_EQ(fonts_->GetLogFont(sans, Styles(), 0, 2, ANSI_CHARSET, 4000, &font), E_INVALIDARG) << "no such style";
  EXPECT_EQ(fonts_->GetLogFont(sans, Styles(), 0, 2, ANSI_CHARSET, 3, &font), E_INVALIDARG) << "a fill, no font";
}

// The font interface's references: the parent (slot 0) is resolved from when asked, a fill or
// pen made from a colour goes into slot 1 or 2 with the slot's use only, and a held pen is
// recoloured in a private copy that keeps its width.
TEST_F(DocumentFontStyles, TheFontsReferencesTakeParentFillAndOutline) {
  uint32_t parent = 0, child = 0, pen = 0;
  ASSERT_EQ(styleCreateFont(&parent, Styles(), "Liberation Serif", kFontItalic, 30, 0, kNoStyle, kNoStyle, kNoStyle),
            S_OK);
  ASSERT_EQ(styleCreateFont(&child, Styles(), "DejaVu Sans", kFontHasParent | kFontSizeGiven | kFontSizeAbsolute, 9, 0,
                            kNoStyle, kNoStyle, kNoStyle),
            S_OK);
  IOrvFontStyle* font = Font(child);
  EXPECT_STREQ(font->GetFaceName(), "DejaVu Sans");  // no parent yet: its own face
  EXPECT_EQ(font->GetParentStyle(), -1);
  ASSERT_EQ(font->SetParentStyle(static_cast<int>(parent)), S_OK);
  EXPECT_EQ(font->GetParentStyle(), static_cast<int>(parent));
  EXPECT_STREQ(font->GetFaceName(), "Liberation Serif");
  EXPECT_FLOAT_EQ(font->GetSize(), 9);
  EXPECT_EQ(font->GetFlags() & 0xF, kFontItalic | kFontBold);
  LOGFONTA logical{};
  ASSERT_EQ(font->GetLogFont(&logical), S_OK);
  EXPECT_STREQ(logical.lfFaceName, "Liberation Serif");
  EXPECT_EQ(logical.lfItalic, 1);
  ABC widths{};
  ASSERT_EQ(font->BuildGlyphOutline(L'M', nullptr, &widths), S_OK);
  EXPECT_GT(widths.abcB, 0u);

  const tagCOLORDATALITE red{0, 0x0000FF, 0};
  ASSERT_EQ(font->SetFillColor(&red), S_OK);
  const uint32_t fill = Ref(child, 1);
  ASSERT_NE(fill, kNoStyle);
  const auto* block = DataOf<uint8_t>(fill);
  EXPECT_EQ(std::memcmp(block + 12, &red, sizeof red), 0);
  EXPECT_EQ(Uses(fill), 1u);
  ASSERT_EQ(font->SetFillColor(nullptr), S_OK);
  EXPECT_EQ(Ref(child, 1), kNoStyle);
  EXPECT_EQ(Uses(fill), 0u) << "the slot held the only use";

  // A pen of width 300 with both dash words 0: the copy keeps the width, gets the colour, and
  // its dash words become -1.
  ASSERT_EQ(styleCreatePen(&pen, Styles(), 0, 0, 300, 0x00FF00, 2, 0, 2, 0, 0, 1, kNoStyle, kNoStyle, 0), S_OK);
  ASSERT_EQ(font->SetOutlineStyle(static_cast<int>(pen)), S_OK);
  EXPECT_EQ(Ref(child, 2), pen);
  ASSERT_EQ(font->SetOutlineColor(&red), S_OK);
  const uint32_t recoloured = Ref(child, 2);
  ASSERT_NE(recoloured, pen);
  const auto* copy = DataOf<uint8_t>(recoloured);
  uint32_t width = 0, dash1 = 0, dash2 = 0;
  std::memcpy(&width, copy + 20, 4);
  std::memcpy(&dash1, copy + 48, 4);
  std::memcpy(&dash2, copy + 52, 4);
  EXPECT_EQ(width, 300u);
  EXPECT_EQ(std::memcmp(copy + 24, &red, sizeof red), 0);
  EXPECT_EQ(dash1, kNoStyle);
  EXPECT_EQ(dash2, kNoStyle);
  const auto* original = DataOf<uint8_t>(pen);
  EXPECT_NE(std::memcmp(original + 24, &red, sizeof red), 0) << "the shared pen stays";
  ASSERT_EQ(font->SetOutlineColor(nullptr), S_OK);
  EXPECT_EQ(Ref(child, 2), kNoStyle);
  // Without a pen a plain one of the colour is made.
  ASSERT_EQ(font->SetOutlineColor(&red), S_OK);
  EXPECT_EQ(std::memcmp(DataOf<uint8_t>(Ref(child, 2)) + 24, &red, sizeof red), 0);
  font->Release();
}

// A text's font operations reach the font of every run and of the paragraph style through
// private copies; a font inheriting from a bold parent of 10 points becomes exactly what was
// set, and the shared fonts stay as they were.
TEST_F(DocumentFontStyles, ATextsFontOperationsMakeTheAttributeTheFontsOwn) {
  uint32_t parent = 0, run_font = 0, paragraph_font = 0, paragraph = 0, text = 0;
  ASSERT_EQ(styleCreateFont(&parent, Styles(), "Liberation Serif", kFontBold, 10, 0, kNoStyle, kNoStyle, kNoStyle),
            S_OK);
  ASSERT_EQ(styleCreateFont(&run_font, Styles(), "DejaVu Sans", kFontHasParent | kFontSizeGiven, 2, 0, kNoStyle,
                            kNoStyle, parent),
            S_OK);
  ASSERT_EQ(styleCreateFont(&paragraph_font, Styles(), "DejaVu Sans", 0, 12, 0, kNoStyle, kNoStyle, kNoStyle), S_OK);
  ASSERT_EQ(styleCreateParagraph(&paragraph, Styles(), 0, 1.0f, paragraph_font, kNoStyle), S_OK);
  ASSERT_EQ(styleCreateText(&text, Styles(), L"Runs", paragraph), S_OK);
  // The run takes the inheriting font.
  auto* block = DataOf<tagTEXTDATA_RT>(text);
  ASSERT_EQ(block->table[0].runs, 1u);
  ASSERT_EQ(Styles()->AddUse(run_font), S_OK);
  block->table[0].first_run[0].style = run_font;
  IOrvStyle* style = nullptr;
  ASSERT_EQ(Styles()->GetStyle(text, reinterpret_cast<void**>(&style), IID_IOrvStyle), S_OK);
  IOrvTextStyle* texts = nullptr;
  ASSERT_EQ(style->QueryInterface(IID_IOrvTextStyle, reinterpret_cast<void**>(&texts)), S_OK);
  style->Release();
  const auto fonts_of_text = [&] {
    const auto* data = DataOf<tagTEXTDATA_RT>(text);
    void* par = nullptr;
    EXPECT_EQ(Styles()->GetStyle(data->table[0].style, &par, IID_IOrvParStyle), S_OK);
    const uint32_t of_paragraph = static_cast<IOrvParStyle*>(par)->GetFontStyle();
    static_cast<IOrvParStyle*>(par)->Release();
    return std::pair<uint32_t, uint32_t>{data->table[0].first_run[0].style, of_paragraph};
  };
  struct Case {
    const char* what;
    HRESULT (*apply)(IOrvTextStyle&);
    bool (*holds)(IOrvFontStyle&);
  };
  const Case cases[] = {
      {"bold", [](IOrvTextStyle& t) { return t.SetBold(1); }, [](IOrvFontStyle& f) { return (f.GetFlags() & 1) != 0; }},
      {"size", [](IOrvTextStyle& t) { return t.SetFontSize(7); }, [](IOrvFontStyle& f) { return f.GetSize() == 7; }},
      {"scale", [](IOrvTextStyle& t) { return t.ScaleFontSize(3); }, [](IOrvFontStyle& f) { return f.GetSize() == 21; }},
      {"face", [](IOrvTextStyle& t) { return t.SetFaceName("Liberation Mono"); },
       [](IOrvFontStyle& f) { return std::string(f.GetFaceName()) == "Liberation Mono"; }},
      {"italic", [](IOrvTextStyle& t) { return t.SetItalic(1); },
       [](IOrvFontStyle& f) { return (f.GetFlags() & 2) != 0; }},
      {"set", [](IOrvTextStyle& t) { return t.SetCharSet(0x1A1); }, [](IOrvFontStyle& f) { return f.GetCharSet() == 161; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(c.apply(*texts), S_OK);
    const auto [run, of_paragraph] = fonts_of_text();
    for (const uint32_t id : {run, of_paragraph}) {
      IOrvFontStyle* font = Font(id);
      EXPECT_TRUE(c.holds(*font)) << id;
      font->Release();
    }
  }
  // Every setting stayed; the shared fonts did not change.
  IOrvFontStyle* font = Font(fonts_of_text().first);
  EXPECT_EQ(font->GetFlags() & 0xF, kFontBold | kFontItalic);
  font->Release();
  EXPECT_NE(fonts_of_text().first, run_font);
  EXPECT_NE(fonts_of_text().second, paragraph_font);
  for (const uint32_t shared : {run_font, paragraph_font}) {
    font = Font(shared);
    EXPECT_STRNE(font->GetFaceName(), "Liberation Mono");
    EXPECT_EQ(font->GetFlags() & 0x3, 0u);
    font->Release();
  }
  // A colour reaches every font's fill.
  const tagCOLORDATALITE blue{0, 0xFF0000, 0};
  ASSERT_EQ(texts->SetFillColor(&blue), S_OK);
  const auto [run, of_paragraph] = fonts_of_text();
  for (const uint32_t id : {run, of_paragraph}) {
    EXPECT_EQ(std::memcmp(DataOf<uint8_t>(Ref(id, 1)) + 12, &blue, sizeof blue), 0) << id;
  }
  texts->Release();
}

}  // namespace
