// SPDX-License-Identifier: GPL-3.0-or-later
// The typing style in a page document with its UI manager: the caret's formatting shown in the
// text items of the document command group, typing in the formatting before the caret, the
// group's settings given to the selection, the tool host's fill and pen on the typing style,
// and every style use given back when the engine goes.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "kba/font_manager.h"
#include "kba/font_style.h"
#include "kba/vector/engine/stock_objects.h"
#include "kba/vector/engine/ui_manager.h"
#include "kba/vector/styles/truetype_font_description.h"
#include "kba/vector/tests/ui_document.h"
#include "kba/vector/text/tests/picking_tool.h"
#include "kba/vector/text/tests/text_fixture.h"
#include "kba/vector/text/text_editor.h"

namespace {

using kelvo::test::kBlackFill;
using kelvo::test::ValueControl;

constexpr uint32_t kSet = 13, kClear = 12;
constexpr uint32_t kBold = 1, kItalic = 2;
constexpr uint32_t kPicked = 4;  // a stock style standing in for the host's current fill and pen

// A font style's resolved attributes.
struct FontSeen {
  std::string face;
  uint32_t bits;
  float size;
  bool operator==(const FontSeen&) const = default;
};

class TypingStyle : public kelvo::test::TextFixture {
 protected:
  void SetUp() override {
    TextFixture::SetUp();
    page_ = kelvo::test::PageDocument(&styles_);
    ASSERT_NE(page_, nullptr);
    ASSERT_EQ(page_->GetUIManager(&ui_), S_OK);
    ASSERT_EQ(ui_->RegisterGroup(&GUID_UIDocument, 140, nullptr, 1, &group_), S_OK);
    for (auto [item, control] : Controls()) {
      control->AddRef();
      ASSERT_EQ(ui_->SetControl(group_, item, control), S_OK);
    }
    auto* fonts = static_cast<IOrvFontManager*>(KvdGetStockClassObject(CLSID_OrvFontManager, IID_IOrvFontManager, 0));
    ASSERT_NE(fonts, nullptr);
    ASSERT_EQ(fonts->FindFont("DejaVu Sans", &sans_number_), S_OK);
    ASSERT_EQ(fonts->FindFont("DejaVu Serif", &serif_number_), S_OK);
    fonts->Release();
    ASSERT_EQ(styleCreateFont(&sans_, styles_, "DejaVu Sans", 0, 12, 0, kBlackFill, kNoStyle, kNoStyle), S_OK);
    ASSERT_EQ(styleCreateFont(&serif_, styles_, "DejaVu Serif", kBold, 20, 0, kBlackFill, kNoStyle, kNoStyle), S_OK);
    ASSERT_EQ(styleCreateParagraph(&left_, styles_, 0, 1.0f, sans_, kNoStyle), S_OK);
    ASSERT_EQ(styleCreateParagraph(&centred_, styles_, 3, 1.5f, sans_, kNoStyle), S_OK);
  }
  void TearDown() override {
    Stop();
    for (auto [item, control] : Controls()) {
      ui_->SetControl(group_, item, nullptr);
      control->Release();
    }
    for (uint32_t id : {sans_, serif_, left_, centred_}) styles_->ReleaseUse(id);
    ui_->Release();
    styles_->Release();
    page_->Release();
    TextFixture::TearDown();
  }
  std::vector<std::pair<uint32_t, IOrvUICtrlObject*>> Controls() {
    return {{51, font_}, {52, charset_}, {53, size_}, {59, alignment_}, {136, spacing_}};
  }
  // "Hello " (sans) "world" and its mark (bold serif), then "second" (sans) in a centred paragraph.
  void Start() {
    engine_ = new COrvTextEngine;
    engine_->AddRef();
    ASSERT_EQ(engine_->SetDocument(page_), S_OK);
    const tagTEXTPLACEMENT frame = Frame(200000, 30000);
    ASSERT_EQ(engine_->SetPlacement(&frame), S_OK);
    ASSERT_EQ(engine_->BeginParagraph(left_), S_OK);
    AddRun(engine_, sans_, L"Hello ");
    AddRun(engine_, serif_, L"world\r");
    ASSERT_EQ(engine_->BeginParagraph(centred_), S_OK);
    AddRun(engine_, sans_, L"second");
    ASSERT_EQ(engine_->Layout(), S_OK);
    ASSERT_EQ(engine_->GetEditor(&editor_), S_OK);
  }
  void Stop() {
    if (editor_) editor_->Release();
    if (engine_) engine_->Release();
    editor_ = nullptr;
    engine_ = nullptr;
  }
  TextChar* CharNo(size_t n) { return &*std::next(engine_->Chars().begin(), static_cast<long>(n)); }
  std::vector<uint32_t> CharStyles() {
    std::vector<uint32_t> out;
    for (const TextChar& c : engine_->Chars()) out.push_back(c.style);
    return out;
  }
  std::u16string Codes() {
    std::u16string out;
    for (const TextChar& c : engine_->Chars()) out.push_back(c.code);
    return out;
  }
  // The description a font style of these tests (without a parent) holds.
  KvdFontDescription Description(uint32_t id) {
    KvdFontDescription description{};
    IOrvStyle* style = nullptr;
    void* data = nullptr;
    if (SUCCEEDED(styles_->GetStyle(id, reinterpret_cast<void**>(&style), IID_IOrvStyle))) {
      if (SUCCEEDED(style->GetData(&data)) && data) std::memcpy(&description, data, sizeof description);
      style->Release();
    }
    return description;
  }
  FontSeen Font(uint32_t id) {
    const KvdFontDescription d = Description(id);
    return {d.face, d.flags & 0xF, d.size};
  }
  uint32_t Linked(uint32_t id, uint32_t slot) {
    IOrvStyle* style = nullptr;
    uint32_t ref = kNoStyle;
    if (SUCCEEDED(styles_->GetStyle(id, reinterpret_cast<void**>(&style), IID_IOrvStyle))) {
      if (style->GetRefCount() > slot) style->GetRef(slot, &ref);
      style->Release();
    }
    return ref;
  }
  ULONG Uses(uint32_t id) {
    IOrvStyle* style = nullptr;
    if (FAILED(styles_->GetStyle(id, reinterpret_cast<void**>(&style), IID_IOrvStyle))) return 0;
    const ULONG count = style->GetUseCount();
    style->Release();
    return count;
  }
  // The bits of the bold, italic, underline and strike-out items set in the group.
  uint32_t Checks() {
    uint32_t bits = 0;
    for (uint32_t bit = 0; bit < 4; ++bit) {
      uint32_t state = 0;
      EXPECT_EQ(ui_->GetState(group_, 54 + bit, &state), S_OK);
      EXPECT_TRUE(state == kSet || state == kClear) << state;
      bits |= (state & 3) == 1 ? 1u << bit : 0;
    }
    return bits;
  }
  void SetChecks(uint32_t bits) {
    for (uint32_t bit = 0; bit < 4; ++bit) ui_->SetState(group_, 54 + bit, bits & (1u << bit) ? kSet : kClear, 0);
  }
  // The user's choices in the option bar.
  void Choose(int32_t font, float size, uint32_t bits) {
    KvdSetControlValue(ui_, group_, 51, font, 0);
    KvdSetControlValue(ui_, group_, 53, size, 0);
    SetChecks(bits);
  }
  COrvTextEditor* Editor() { return static_cast<COrvTextEditor*>(editor_); }

  IOrvDocument* page_ = nullptr;
  IOrvStyleManager* styles_ = nullptr;
  IOrvUIManager* ui_ = nullptr;
  uint32_t group_ = 0;
  ValueControl<int32_t>* font_ = new ValueControl<int32_t>(-1);
  ValueControl<uint32_t>* charset_ = new ValueControl<uint32_t>(0);
  ValueControl<float>* size_ = new ValueControl<float>(0);
  ValueControl<uint32_t>* alignment_ = new ValueControl<uint32_t>(99);
  ValueControl<float>* spacing_ = new ValueControl<float>(0);
  int sans_number_ = -1, serif_number_ = -1;
  uint32_t sans_ = 0, serif_ = 0, left_ = 0, centred_ = 0;
  COrvTextEngine* engine_ = nullptr;
  IOrvTextEditor* editor_ = nullptr;
};

TEST_F(TypingStyle, ShowsTheFormattingBeforeTheCaretInTheCommandGroup) {
  Start();
  struct Case {
    const char* what;
    size_t at;
    bool serif;
    uint32_t alignment;
    float spacing;
  };
  const Case cases[] = {
      {"at the text start, its own character", 0, false, 0, 1.0f},
      {"after the bold run's first letter", 7, true, 0, 1.0f},
      {"after the space before the bold run", 6, false, 0, 1.0f},
      {"at the next paragraph's start, after the bold mark", 12, true, 3, 1.5f},
      {"inside the centred paragraph", 14, false, 3, 1.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(editor_->SetCaretToChar(CharNo(c.at), FALSE), S_OK);
    EXPECT_EQ(font_->Value(), c.serif ? serif_number_ : sans_number_);
    EXPECT_FLOAT_EQ(size_->Value(), c.serif ? 20.0f : 12.0f);
    EXPECT_EQ(Checks(), c.serif ? kBold : 0u);
    EXPECT_EQ(charset_->Value(), Description(c.serif ? serif_ : sans_).charset & 0xFF);
    EXPECT_EQ(alignment_->Value(), c.alignment);
    EXPECT_FLOAT_EQ(spacing_->Value(), c.spacing);
    EXPECT_EQ(Editor()->TypingStyle(), c.serif ? serif_ : sans_);
  }
}

TEST_F(TypingStyle, TypesInTheFormattingBeforeTheCaret) {
  Start();
  ASSERT_EQ(editor_->SetCaretToChar(CharNo(7), FALSE), S_OK);  // after "w"
  ASSERT_EQ(editor_->InsertChar(L'X'), S_OK);
  ASSERT_EQ(editor_->InsertChar(L'Y'), S_OK);
  ASSERT_EQ(editor_->SetCaretToChar(CharNo(3), FALSE), S_OK);  // after "Hel"
  BSTR ab = SysAllocString(L"ab");
  ASSERT_EQ(editor_->InsertText(ab), S_OK);
  SysFreeString(ab);
  EXPECT_EQ(Codes(), u"Helablo wXYorld\rsecond");
  const std::vector<uint32_t> styles = CharStyles();
  EXPECT_EQ(styles[3], sans_);
  EXPECT_EQ(styles[4], sans_);
  EXPECT_EQ(styles[10], serif_);
  EXPECT_EQ(styles[11], serif_);
  // The typed characters are laid out in their font: the bold serif ones are taller.
  EXPECT_GT(CharNo(10)->height, CharNo(3)->height);
}

TEST_F(TypingStyle, GivesTheCommandGroupsSettingsToTheSelection) {
  Start();
  // Without a selection: 1 and no character changes, but the typing style follows the group.
  ASSERT_EQ(editor_->SetCaretToChar(CharNo(3), FALSE), S_OK);
  const std::vector<uint32_t> before = CharStyles();
  Choose(sans_number_, 30, kBold);
  EXPECT_EQ(editor_->ApplyTypingStyle(), S_FALSE);
  EXPECT_EQ(CharStyles(), before);
  ASSERT_EQ(editor_->InsertChar(L'Z'), S_OK);
  EXPECT_EQ(Font(CharNo(3)->style), (FontSeen{"DejaVu Sans", kBold, 30}));
  EXPECT_EQ(Linked(CharNo(3)->style, 1), kBlackFill);  // the typing style's own fill stays
  // An empty selection: 0 and nothing changes.
  ASSERT_EQ(editor_->SetCaretToChar(CharNo(8), FALSE), S_OK);
  ASSERT_EQ(editor_->SetCaretToChar(CharNo(8), TRUE), S_OK);
  const std::vector<uint32_t> typed = CharStyles();
  Choose(serif_number_, 9, kItalic);
  EXPECT_EQ(editor_->ApplyTypingStyle(), S_OK);
  EXPECT_EQ(CharStyles(), typed);
  // "Hel" takes the serif at 16 points in italic, one new style for all three.
  ASSERT_EQ(editor_->TextStart(FALSE), S_OK);
  ASSERT_EQ(editor_->SetCaretToChar(CharNo(3), TRUE), S_OK);
  const int32_t height = CharNo(0)->height;
  Choose(serif_number_, 16, kItalic);
  EXPECT_EQ(editor_->ApplyTypingStyle(), S_OK);
  const std::vector<uint32_t> after = CharStyles();
  EXPECT_EQ(Font(after[0]), (FontSeen{"DejaVu Serif", kItalic, 16}));
  EXPECT_EQ(after[1], after[0]);
  EXPECT_EQ(after[2], after[0]);
  EXPECT_EQ(Linked(after[0], 1), kBlackFill);
  EXPECT_TRUE(std::equal(after.begin() + 3, after.end(), typed.begin() + 3, typed.end()));  // the rest kept
  EXPECT_GT(CharNo(0)->height, height);  // measured again
  // The font operations, too, first make the typing style again from the group.
  ASSERT_EQ(editor_->SetCaretToChar(CharNo(5), FALSE), S_OK);
  Choose(sans_number_, 14, kItalic);
  EXPECT_EQ(editor_->SetFontFlags(kBold), S_FALSE);
  EXPECT_EQ(Font(Editor()->TypingStyle()), (FontSeen{"DejaVu Sans", kItalic, 14}));
}

TEST_F(TypingStyle, PutsTheToolHostsFillAndPenOnTheTypingStyle) {
  IOrvToolHost* host = nullptr;
  ASSERT_EQ(page_->QueryInterface(IID_IOrvToolHost, reinterpret_cast<void**>(&host)), S_OK);
  kelvo::test::PickingTool tool(styles_, kPicked);
  ASSERT_EQ(host->AddTool(&tool, nullptr, nullptr, nullptr, 1, nullptr), S_OK);
  const ULONG picked_uses = Uses(kPicked), default_font_uses = Uses(8);
  Start();
  // Without a typing style one is made from the group with the host's fill and pen.
  Choose(serif_number_, 18, kBold | kItalic);
  ASSERT_EQ(Editor()->TypingStyle(), kNoStyle);
  const uint32_t made = engine_->Typing().Get();
  EXPECT_EQ(tool.kinds, (std::vector<uint32_t>{10, 12}));
  EXPECT_EQ(Font(made), (FontSeen{"DejaVu Serif", kBold | kItalic, 18}));
  EXPECT_EQ(Linked(made, 1), kPicked);
  EXPECT_EQ(Linked(made, 2), kPicked);
  // With a caret: the typing style follows the group, then takes the fill, then the pen.
  tool.kinds.clear();
  ASSERT_EQ(editor_->SetCaretToChar(CharNo(3), FALSE), S_OK);
  Choose(sans_number_, 30, 0);
  EXPECT_EQ(editor_->ApplyToolFill(), S_FALSE);
  const uint32_t filled = Editor()->TypingStyle();
  EXPECT_EQ(Font(filled), (FontSeen{"DejaVu Sans", 0, 30}));
  EXPECT_EQ(Linked(filled, 1), kPicked);
  EXPECT_EQ(Linked(filled, 2), kNoStyle);
  EXPECT_EQ(editor_->ApplyToolPen(), S_FALSE);
  EXPECT_EQ(Linked(Editor()->TypingStyle(), 1), kPicked);
  EXPECT_EQ(Linked(Editor()->TypingStyle(), 2), kPicked);
  EXPECT_EQ(tool.kinds, (std::vector<uint32_t>{10, 12}));
  EXPECT_EQ(CharNo(2)->style, sans_);  // no character changed
  Stop();
  EXPECT_EQ(Uses(kPicked), picked_uses);
  EXPECT_EQ(Uses(8), default_font_uses);  // the manager's default font, which gave the rest
  ASSERT_EQ(host->RemoveTool(&tool), S_OK);
  host->Release();
}

TEST_F(TypingStyle, GivesBackEveryStyleUseWhenTheEngineGoes) {
  IOrvToolHost* host = nullptr;
  ASSERT_EQ(page_->QueryInterface(IID_IOrvToolHost, reinterpret_cast<void**>(&host)), S_OK);
  kelvo::test::PickingTool tool(styles_, kPicked);
  ASSERT_EQ(host->AddTool(&tool, nullptr, nullptr, nullptr, 1, nullptr), S_OK);
  const std::vector<uint32_t> watched = {sans_, serif_, left_, centred_, kPicked, kBlackFill};
  std::vector<ULONG> uses;
  for (uint32_t id : watched) uses.push_back(Uses(id));
  Start();
  ASSERT_EQ(editor_->SetCaretToChar(CharNo(7), FALSE), S_OK);
  ASSERT_EQ(editor_->InsertChar(L'X'), S_OK);
  ASSERT_EQ(editor_->InsertChar(13), S_OK);  // a new paragraph in the first one's style
  ASSERT_EQ(editor_->SetCaretToChar(CharNo(2), TRUE), S_OK);
  Choose(serif_number_, 33, kItalic);
  ASSERT_EQ(editor_->ApplyTypingStyle(), S_OK);
  // The styles made on the way, each used while the text holds it.
  std::vector<uint32_t> made;
  const auto keep = [&](uint32_t id) {
    made.push_back(id);
    EXPECT_GT(Uses(id), 0u) << id;
  };
  keep(CharNo(2)->style);
  EXPECT_EQ(Font(made.back()), (FontSeen{"DejaVu Serif", kItalic, 33}));
  ASSERT_EQ(editor_->ApplyToolFill(), S_OK);
  keep(CharNo(2)->style);
  ASSERT_EQ(editor_->ApplyToolPen(), S_OK);
  keep(CharNo(2)->style);
  ASSERT_EQ(editor_->SetFontSize(40), S_OK);
  keep(CharNo(2)->style);
  ASSERT_EQ(editor_->InsertChar(L'Y'), S_OK);
  ASSERT_EQ(editor_->Backspace(2), S_OK);
  // Binding a document again gives the typing style's use back to the manager it came from.
  const uint32_t typing = Editor()->TypingStyle();
  const ULONG typing_uses = Uses(typing);
  ASSERT_EQ(engine_->SetDocument(page_), S_OK);
  EXPECT_EQ(Editor()->TypingStyle(), kNoStyle);
  EXPECT_EQ(Uses(typing), typing_uses - 1);
  Stop();
  for (size_t i = 0; i < watched.size(); ++i) EXPECT_EQ(Uses(watched[i]), uses[i]) << watched[i];
  for (uint32_t id : made) EXPECT_EQ(Uses(id), 0u) << id;  // they went with the text
  ASSERT_EQ(host->RemoveTool(&tool), S_OK);
  host->Release();
}

}  // namespace
