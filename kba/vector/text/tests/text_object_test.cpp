// SPDX-License-Identifier: GPL-3.0-or-later
// The text object: the records it takes and their size rules, the text-frame record round trip,
// the plain-text record, bounds from the laid-out glyphs, drawing through the draw context's
// text operation, the empty-text marker, and fitting the baseline to the text.
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "kba/code_pages.h"
#include "kba/components.h"
#include "kba/font_manager.h"
#include "kba/font_style.h"
#include "kba/orv_tool_host.h"
#include "kba/orv_undo.h"
#include "kba/text_data.h"
#include "kba/vector/engine/stock_objects.h"
#include "kba/vector/geometry/outline_measures.h"
#include "kba/vector/geometry/poly_polyline.h"
#include "kba/vector/objects/device_type.h"
#include "kba/vector/model/mapper.h"
#include "kba/vector/objects/rect_union.h"
#include "kba/vector/objects/std_shape_obj.h"
#include "kba/vector/objects/text_object.h"
#include "tests/support/dib_canvas.h"
#include "kba/vector/styles/style_kinds.h"
#include "kba/vector/tests/ui_document.h"
#include "kba/vector/pdf/tests/pdf_test_support.h"
#include "kba/vector/text/tests/picking_tool.h"
#include "kba/vector/text/tests/text_fixture.h"
#include "kba/vector/text/tests/text_sink.h"

namespace {

using kelvo::test::TextFixture;

class TextObject : public TextFixture {
 protected:
  IOrvObject* NewObject() {
    void* made = nullptr;
    EXPECT_EQ(KgiCreateInstance(CLSID_TextObj, nullptr, CLSCTX_INPROC_SERVER, IID_IOrvObject, &made), S_OK);
    auto* object = static_cast<IOrvObject*>(made);
    EXPECT_EQ(object->SetDocument(document_), S_OK);
    return object;
  }
  // A text-frame record of the type for a frame from (0,0) of the width and height.
  std::vector<uint64_t> FrameRecord(uint32_t text, int32_t width, int32_t height, uint32_t flags,
                                    uint32_t type = 58) {
    const POINT p0{0, 0}, p1{width, 0}, p2{width, height}, p3{0, height};
    const uint32_t size = objPackTextFrame(nullptr, 0, kNoStyle, kNoStyle, text, &p0, &p1, &p2, &p3, flags);
    std::vector<uint64_t> words(size / 8 + 1);
    objPackTextFrame(words.data(), size, kNoStyle, kNoStyle, text, &p0, &p1, &p2, &p3, flags);
    reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(words.data())->type = type;
    return words;
  }
  static const tagORVTRANSPORTHEADER_RT* Record(const std::vector<uint64_t>& words) {
    return reinterpret_cast<const tagORVTRANSPORTHEADER_RT*>(words.data());
  }
  uint32_t Text(const wchar_t* text, uint32_t alignment = 0) {
    const uint32_t font = Font("DejaVu Sans", 12);
    uint32_t id = 0;
    EXPECT_EQ(styleCreateText(&id, Styles(), text, Paragraph(alignment, 1.0f, font)), S_OK);
    return id;
  }
};

TEST_F(TextObject, TakesItsRecordsBySizeAndOptions) {
  IOrvObject* object = NewObject();
  uint32_t size = 0;
  EXPECT_EQ(object->GetRecordSize(58, &size, 0), E_FAIL);  // no path yet
  EXPECT_EQ(object->GetType(), 6);
  struct Case {
    uint32_t type, options;
    HRESULT answer;
  };
  const Case cases[] = {{60, 2, S_OK}, {60, 1, S_FALSE}, {58, 0xFFFF, S_OK}, {58, 0x10000, S_FALSE},
                        {54, 0xC, S_OK}, {54, 1, S_FALSE}, {50, 0, S_FALSE}};
  for (const Case& c : cases) EXPECT_EQ(object->CanApplyRecord(c.type, c.options), c.answer) << c.type;
  object->Release();
}

TEST_F(TextObject, WritesBackTheFrameRecordItWasGiven) {
  const uint32_t text = Text(L"Round trip");
  IOrvObject* object = NewObject();
  const std::vector<uint64_t> record = FrameRecord(text, 80000, 20000, 0xA0000000);
  ASSERT_EQ(object->ApplyRecord(Record(record)), S_OK);
  uint32_t size = 0;
  ASSERT_EQ(object->GetRecordSize(58, &size, 0), S_OK);
  EXPECT_EQ(size, Record(record)->size);
  std::vector<uint64_t> packed(size / 8 + 1);
  auto* out = reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(packed.data());
  EXPECT_EQ(object->PackRecord(58, size - 1, out, 0), E_INVALIDARG);
  ASSERT_EQ(object->PackRecord(58, size, out, 0), S_OK);
  // Frame, flags, path and the text style reference (kind 6) come back.
  EXPECT_EQ(std::memcmp(reinterpret_cast<const uint8_t*>(out) + 36, reinterpret_cast<const uint8_t*>(record.data()) + 36,
                        44),
            0);
  IOrvObject* copy = NewObject();
  ASSERT_EQ(copy->ApplyRecord(out), S_OK);
  EXPECT_EQ(static_cast<CTextObj*>(copy)->TextStyle(), text);
  RECT a{}, b{};
  EXPECT_EQ(object->GetBounds(&a, kBoundsGeometry), S_OK);
  EXPECT_EQ(copy->GetBounds(&b, kBoundsGeometry), S_OK);
  EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
  // The glyphs of a 12-point line start at the frame's left edge and lie below its top.
  EXPECT_GE(a.left, 0);
  EXPECT_GT(a.bottom, 1000);
  EXPECT_LT(a.right, 80000);
  // The plain-text record: the characters with CR LF line ends, terminated.
  ASSERT_EQ(object->GetRecordSize(64, &size, 0), S_OK);
  BSTR plain = textExtractPlainTextFromHSTYLE(document_, text, 0);
  EXPECT_EQ(size, 38 + 2 * SysStringLen(plain));
  std::vector<uint8_t> bytes(size);
  EXPECT_EQ(object->PackRecord(64, size - 1, reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(bytes.data()), 0), E_FAIL);
  ASSERT_EQ(object->PackRecord(64, size, reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(bytes.data()), 0), S_OK);
  EXPECT_EQ(reinterpret_cast<const tagORVTRANSPORTHEADER_RT*>(bytes.data())->size, size);
  std::u16string units(reinterpret_cast<const char16_t*>(bytes.data() + 36), SysStringLen(plain));
  EXPECT_EQ(std::wstring(units.begin(), units.end()), std::wstring(plain));
  EXPECT_EQ(bytes[size - 1] | bytes[size - 2], 0);
  SysFreeString(plain);
  copy->Release();
  object->Release();
}

TEST_F(TextObject, DrawsItsTextAndMarksAnEmptyOne) {
  const uint32_t text = Text(L"Drawn");
  IOrvObject* object = NewObject();
  ASSERT_EQ(object->ApplyRecord(Record(FrameRecord(text, 80000, 20000, 0xA0000000))), S_OK);
  EXPECT_FALSE(static_cast<CTextObj*>(object)->Marked());
  TextSink sink;
  COrvMapper* mapper = new COrvMapper;
  mapper->AddRef();
  mapper->Apply(0.01, POINT{0, 0}, POINT{0, 0}, 0);
  const tagDEVICETYPE device{kOutputExport, 1, 6, 0x20004};
  IOrvDrawContext* context = nullptr;
  ASSERT_EQ(KvdCreateDrawContext(&context, 0, nullptr, mapper, document_, nullptr, &device, 0, 0, 0, &sink), S_OK);
  ASSERT_EQ(object->Draw(context), S_OK);
  ASSERT_EQ(sink.runs.size(), 1u);
  EXPECT_EQ(sink.runs[0].text, L"Drawn\r");
  // A type-62 record with an empty string leaves an empty text: marker and empty flag.
  std::vector<uint8_t> empty(40, 0);
  auto* header = reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(empty.data());
  header->size = 40;
  header->type = 62;
  header->id = kNoStyle;
  ASSERT_EQ(object->ApplyRecord(header), S_OK);
  EXPECT_TRUE(static_cast<CTextObj*>(object)->Marked());
  EXPECT_TRUE(static_cast<CTextObj*>(object)->Empty());
  context->Release();
  mapper->Release();
  object->Release();
}

TEST_F(TextObject, MarksEmptyAndOverflowingTextsOnAScreen) {
  struct Case {
    const char* what;
    const wchar_t* text;
    int32_t height;
    uint32_t kind;
    COLORREF marker;  // CLR_INVALID: none
  };
  const Case cases[] = {
      {"empty, grey", L" ", 20000, 0x401, RGB(192, 192, 192)},
      {"too long for the frame, red", L"one two three four five six seven eight", 3000, 0x401, RGB(255, 0, 0)},
      {"not on a screen", L" ", 20000, kOutputBitmap, CLR_INVALID},
      {"fitting text", L"fits", 20000, 0x401, CLR_INVALID},
  };
  COrvMapper* mapper = new COrvMapper;
  mapper->AddRef();
  mapper->Apply(0.002, POINT{0, 0}, POINT{0, 0}, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DibCanvas canvas(200, 100);
    const tagDEVICETYPE device{c.kind, 1, 5, 0x20004};
    IOrvDrawContext* context = nullptr;
    ASSERT_EQ(KvdCreateDrawContext(&context, 0, canvas.dc(), mapper, document_, nullptr, &device, 0, 0, 0, nullptr),
              S_OK);
    IOrvObject* object = NewObject();
    std::vector<uint64_t> record = FrameRecord(Text(c.text), 40000, c.height, 0x80000000);
    // The frame moved 5000 units right and down, so that the marker lies inside the canvas.
    for (size_t corner = 0; corner < 4; ++corner) {
      auto* point = reinterpret_cast<int32_t*>(reinterpret_cast<uint8_t*>(record.data()) + 44 + 8 * corner);
      point[0] += 5000;
      point[1] += 5000;
    }
    ASSERT_EQ(object->ApplyRecord(Record(record)), S_OK);
    object->Draw(context);
    int marked = 0;
    for (int y = 0; y < 100; ++y) {
      for (int x = 0; x < 200; ++x) marked += c.marker != CLR_INVALID && canvas.At(x, y) == c.marker;
    }
    if (c.marker == CLR_INVALID) {
      EXPECT_FALSE(static_cast<CTextObj*>(object)->Marked() && c.kind == 0x401);
    } else {
      // Dotted lines along the baseline (10 pixels below the top), its copy and the two ends.
      EXPECT_GT(marked, 30);
      int on_baseline = 0;
      for (int x = 15; x < 85; ++x) on_baseline += canvas.At(x, 10) == c.marker;
      EXPECT_GT(on_baseline, 10);
    }
    object->Release();
    context->Release();
  }
  mapper->Release();
}

TEST_F(TextObject, FitsTheBaselineToTheWidestParagraph) {
  for (uint32_t flags : {0x80000000u, 0xA0000000u}) {
    SCOPED_TRACE(flags);
    const uint32_t text = Text(L"A paragraph wider than the frame\rshort", 3);
    IOrvObject* object = NewObject();
    ASSERT_EQ(object->ApplyRecord(Record(FrameRecord(text, 10000, 4000, flags, 60))), S_OK);
    // The baseline now measures the widest paragraph plus the fitting's margin, split over both
    // ends for centred text.
    uint32_t size = 0;
    ASSERT_EQ(object->GetRecordSize(54, &size, 1), S_OK);
    std::vector<uint64_t> words(size / 8 + 1);
    auto* curve = reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(words.data());
    ASSERT_EQ(object->PackRecord(54, size, curve, 1), S_OK);
    // The path lies unaligned at offset 76: checked in a block of its own.
    const uint8_t* at = reinterpret_cast<const uint8_t*>(words.data()) + 76;
    uint32_t block_size = 0;
    std::memcpy(&block_size, at, 4);
    std::vector<uint64_t> block(block_size / 8 + 1);
    std::memcpy(block.data(), at, block_size);
    ASSERT_TRUE(mpplMegaPackCheck(reinterpret_cast<uint8_t*>(block.data()), block_size));
    tagMEGAPPLINE_RT path = mpplMegaPackRecord(reinterpret_cast<uint8_t*>(block.data()));
    COrvTextEngine* engine = Engine();
    tagTEXTPLACEMENT placement = Frame(1000000, 4000, flags);
    ASSERT_EQ(engine->RenderRichText(&placement, text, nullptr, IID_IOrvPath), S_OK);
    TEXTPARINFO widest{};
    widest.size = sizeof widest;
    ASSERT_EQ(engine->GetParagraphInfo(0, &widest), S_OK);
    engine->Release();
    const int32_t margin = (flags & kTextFrameText) ? 6000 : 500;
    EXPECT_NEAR(mpplLength(&path), widest.advance_scaled + margin, 4);
    // The frame grew to hold both lines.
    POINT* frame = nullptr;
    ASSERT_EQ(object->GetFramePoints(&frame), S_OK);
    EXPECT_GT(frame[3].y, 4000);
    object->Release();
  }
}

}  // namespace

namespace {

using kelvo::test::TextFixture;

constexpr int32_t kZero = 0;

class TextObjectPdf : public TextFixture {};

// A document with a real style manager and the test's user interface manager.
class PanelDocument final : public kelvo::test::StyleDocument {
 public:
  explicit PanelDocument(IOrvUIManager* manager) : manager_(manager) { manager_->AddRef(); }
  ~PanelDocument() override { manager_->Release(); }
  HRESULT GetUIManager(IOrvUIManager** manager) override {
    manager_->AddRef();
    *manager = manager_;
    return S_OK;
  }

 private:
  IOrvUIManager* manager_;
};

class TextObjectPanel : public TextFixture {};

// A text object of the document holding a frame of the text in DejaVu Sans 12 (font in `font`).
IOrvObject* FramedText(IUnknown* document, IOrvStyleManager* styles, const wchar_t* characters, uint32_t* font) {
  uint32_t paragraph = 0, text = 0;
  EXPECT_EQ(styleCreateFont(font, styles, "DejaVu Sans", 0, 12, 0, 3, kNoStyle, kNoStyle), S_OK);
  EXPECT_EQ(styleCreateParagraph(&paragraph, styles, 0, 1.0f, *font, kNoStyle), S_OK);
  EXPECT_EQ(styleCreateText(&text, styles, characters, paragraph), S_OK);
  void* made = nullptr;
  EXPECT_EQ(KgiCreateInstance(CLSID_TextObj, nullptr, CLSCTX_INPROC_SERVER, IID_IOrvObject, &made), S_OK);
  auto* object = static_cast<IOrvObject*>(made);
  EXPECT_EQ(object->SetDocument(document), S_OK);
  const POINT p0{0, 0}, p1{100000, 0}, p2{100000, 20000}, p3{0, 20000};
  const uint32_t size = objPackTextFrame(nullptr, 0, kNoStyle, kNoStyle, text, &p0, &p1, &p2, &p3, 0xA0000000);
  std::vector<uint64_t> words(size / 8 + 1);
  objPackTextFrame(words.data(), size, kNoStyle, kNoStyle, text, &p0, &p1, &p2, &p3, 0xA0000000);
  EXPECT_EQ(object->ApplyRecord(reinterpret_cast<const tagORVTRANSPORTHEADER_RT*>(words.data())), S_OK);
  return object;
}

// The font of the text's first paragraph.
COrvSmartPtr<IOrvFontStyle> FontOf(IOrvStyleManager* styles, uint32_t text) {
  COrvSmartPtr<IOrvFontStyle> font;
  IOrvStyle* entry = nullptr;
  void* data = nullptr;
  if (FAILED(styles->GetStyle(text, reinterpret_cast<void**>(&entry), IID_IOrvStyle))) return font;
  entry->GetData(&data);
  const uint32_t paragraph = static_cast<tagTEXTDATA_RT*>(data)->table[0].style;
  entry->Release();
  void* object = nullptr;
  if (FAILED(styles->GetStyle(paragraph, &object, IID_IOrvParStyle))) return font;
  const uint32_t id = static_cast<IOrvParStyle*>(object)->GetFontStyle();
  static_cast<IOrvParStyle*>(object)->Release();
  if (SUCCEEDED(styles->GetStyle(id, &object, IID_IOrvFontStyle))) font.Attach(static_cast<IOrvFontStyle*>(object));
  return font;
}

// Draws the objects into a PDF page through the writer.
void ExportToPdf(IUnknown* document, const std::vector<IOrvObject*>& objects, const std::filesystem::path& path) {
  COrvMapper* mapper = new COrvMapper;
  mapper->AddRef();
  mapper->Apply(72.0 / 25400, POINT{0, 0}, POINT{0, 0}, 0);  // points on the page
  pdf_test::Writer writer = pdf_test::MakeWriter(path);
  const RECT page{0, 0, 400, 200};
  writer->BeginPage(page, page);
  const tagDEVICETYPE device{kOutputExport, 1, 6, 0x20004};
  IOrvDrawContext* context = nullptr;
  ASSERT_EQ(KvdCreateDrawContext(&context, 0, nullptr, mapper, document, nullptr, &device, 0, 0, 0, writer.get()),
            S_OK);
  for (IOrvObject* object : objects) EXPECT_EQ(object->Draw(context), S_OK);
  context->Release();
  writer->EndPage();
  EXPECT_EQ(writer->Finish(), EXPORT_OK);
  mapper->Release();
}

// The panel's font controls change the fonts of the object's text (a copy of it): the face by
// the font manager's number (51), the character set (52), the size (53) and bold, italic,
// underline and strike-out (54 to 57, on with bit 0 of the value). The text is laid out anew
// in the new font, and exported to PDF it carries the new face.
TEST_F(TextObjectPanel, FontControlsChangeTheFontsOfTheText) {
  IOrvUIManager* ui = nullptr;
  ASSERT_EQ(KvdConstructUIManager(0)->QueryInterface(IID_IOrvUIManager, reinterpret_cast<void**>(&ui)), S_OK);
  uint32_t group = 0;
  ASSERT_EQ(ui->RegisterGroup(&GUID_UIDocument, 140, nullptr, 1, &group), S_OK);
  auto* fonts = static_cast<IOrvFontManager*>(KvdGetStockClassObject(CLSID_OrvFontManager, IID_IOrvFontManager, 0));
  ASSERT_NE(fonts, nullptr);
  int serif = -1;
  ASSERT_EQ(fonts->FindFont("Liberation Serif", &serif), S_OK);
  fonts->Release();
  std::vector<COrvSmartPtr<IOrvUICtrlObject>> controls;
  const auto set = [&](uint32_t control, IOrvUICtrlObject* value) {
    controls.emplace_back();
    controls.back().Attach(value);
    value->AddRef();
    ui->SetControl(group, control, value);
  };
  set(51, new kelvo::test::ValueControl<int32_t>(serif));
  set(52, new kelvo::test::ValueControl<int32_t>(0x1EE));  // the set is the low byte: 238
  set(53, new kelvo::test::ValueControl<double>(20.5));
  for (uint32_t control = 54; control <= 57; ++control) set(control, new kelvo::test::ValueControl<int32_t>(3));
  auto* document = new PanelDocument(ui);
  document->AddRef();
  uint32_t font = 0;
  IOrvObject* object = FramedText(document, document->Styles(), L"Formatted", &font);
  auto* text_object = static_cast<CTextObj*>(object);
  const uint32_t text = text_object->TextStyle();
  RECT small{};
  object->GetBounds(&small, 0);
  struct Case {
    uint32_t control;
    bool (*holds)(IOrvFontStyle&);
  };
  const Case cases[] = {
      {51, [](IOrvFontStyle& f) { return std::string(f.GetFaceName()) == "Liberation Serif"; }},
      {52, [](IOrvFontStyle& f) { return f.GetCharSet() == 238; }},
      {53, [](IOrvFontStyle& f) { return f.GetSize() == 20.5f; }},
      {54, [](IOrvFontStyle& f) { return (f.GetFlags() & 1) != 0; }},
      {55, [](IOrvFontStyle& f) { return (f.GetFlags() & 2) != 0; }},
      {56, [](IOrvFontStyle& f) { return (f.GetFlags() & 4) != 0; }},
      {57, [](IOrvFontStyle& f) { return (f.GetFlags() & 8) != 0; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control);
    int changed = 0;
    RECT invalid{};
    EXPECT_EQ(object->OnPropertyChanged(2, 0, ui, group, c.control, &changed, &invalid), S_FALSE);
    EXPECT_EQ(changed, 1);
    EXPECT_FALSE(IsEmptyRect(invalid));
    EXPECT_TRUE(c.holds(*FontOf(document->Styles(), text_object->TextStyle()).get()));
  }
  {
    // Every attribute stayed as set by the later controls, and the shared text kept its font.
    const COrvSmartPtr<IOrvFontStyle> changed = FontOf(document->Styles(), text_object->TextStyle());
    EXPECT_STREQ(changed->GetFaceName(), "Liberation Serif");
    EXPECT_EQ(changed->GetFlags() & 0xF, 0xFu);
    EXPECT_EQ(changed->GetSize(), 20.5f);
    const COrvSmartPtr<IOrvFontStyle> shared = FontOf(document->Styles(), text);
    EXPECT_STREQ(shared->GetFaceName(), "DejaVu Sans");
    EXPECT_EQ(shared->GetSize(), 12.0f);
    EXPECT_EQ(shared->GetFlags() & 0xF, 0u);
  }
  // The larger font's glyphs reach further.
  RECT large{};
  object->GetBounds(&large, 0);
  EXPECT_GT(large.right - large.left, (small.right - small.left) * 5 / 4);
  // A value with bit 0 clear turns bold off again.
  controls[3]->Invoke(0, 0, kZero);
  int again = 0;
  EXPECT_EQ(object->OnPropertyChanged(2, 0, ui, group, 54, &again, nullptr), S_FALSE);
  EXPECT_EQ(FontOf(document->Styles(), text_object->TextStyle())->GetFlags() & 0xF, 0xEu);
  const auto path = kelvo::test::MakeTempDir("pdf") / "formatted.pdf";
  ExportToPdf(document, {object}, path);
  EXPECT_EQ(pdf_test::QpdfProblems(path), "");
  const auto faces = pdf_test::Tool("pdffonts", {path.string()});
  EXPECT_NE(faces.out.find("LiberationSerif"), std::string::npos) << faces.out;
  EXPECT_EQ(faces.out.find("DejaVu"), std::string::npos) << faces.out;
  EXPECT_EQ(pdf_test::Tool("pdftotext", {"-raw", path.string(), "-"}).out, "Formatted\n\f");
  object->Release();
  for (uint32_t control = 51; control <= 57; ++control) ui->SetControl(group, control, nullptr);
  controls.clear();
  document->Release();
  ui->Release();
}

// A font change of a placed text object is one undo step: undoing gives the text its former
// font back, redoing the changed one.
TEST_F(TextObjectPanel, AFontChangeIsOneUndoStep) {
  IOrvStyleManager* styles = nullptr;
  IOrvDocument* document = kelvo::test::PageDocument(&styles);
  ASSERT_NE(document, nullptr);
  uint32_t font = 0;
  IOrvObject* object = FramedText(document, styles, L"Undone", &font);
  tagOBJECTDATA placed{};
  ASSERT_EQ(document->InsertObject(object, 1, 0, &placed), S_OK);
  IOrvUndoManager* undo = nullptr;
  ASSERT_EQ(document->GetUndoManager(&undo), S_OK);
  undo->Flush(0);
  auto* text_object = static_cast<CTextObj*>(object);
  const auto charset = [&] { return FontOf(styles, text_object->TextStyle())->GetCharSet(); };
  const BYTE before = charset();
  std::vector<uint8_t> bytes(40, 0);
  auto* header = reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(bytes.data());
  header->size = 40;
  header->type = 63;
  header->id = kNoStyle;
  bytes[36] = BALTIC_CHARSET;
  ASSERT_EQ(object->ApplyRecord(header), S_OK);
  EXPECT_EQ(charset(), BALTIC_CHARSET);
  ASSERT_EQ(undo->Undo(), S_OK);
  EXPECT_EQ(charset(), before);
  ASSERT_EQ(undo->Redo(), S_OK);
  EXPECT_EQ(charset(), BALTIC_CHARSET);
  undo->Release();
  object->Release();
  styles->Release();
  document->Release();
}

// The panel's alignment and line-spacing controls change the object's text (a copy of it), and
// a text-style operation the text style does not offer comes back as its error.
TEST_F(TextObjectPanel, ChangesAlignmentAndLineSpacingOfTheText) {
  IOrvUIManager* ui = nullptr;
  ASSERT_EQ(KvdConstructUIManager(0)->QueryInterface(IID_IOrvUIManager, reinterpret_cast<void**>(&ui)), S_OK);
  uint32_t group = 0;
  ASSERT_EQ(ui->RegisterGroup(&GUID_UIDocument, 140, nullptr, 1, &group), S_OK);
  auto* spacing = new kelvo::test::ValueControl<double>(2.0);
  spacing->AddRef();
  ui->SetControl(group, 136, spacing);
  auto* document = new PanelDocument(ui);
  document->AddRef();
  uint32_t font = 0;
  IOrvObject* object = FramedText(document, document->Styles(), L"Centred text", &font);
  const uint32_t text = static_cast<CTextObj*>(object)->TextStyle();
  const auto paragraph_of = [&](uint32_t style) {
    void* data = nullptr;
    IOrvStyle* entry = nullptr;
    document->Styles()->GetStyle(style, reinterpret_cast<void**>(&entry), IID_IOrvStyle);
    entry->GetData(&data);
    const uint32_t id = static_cast<tagTEXTDATA_RT*>(data)->table[0].style;
    entry->Release();
    void* par = nullptr;
    document->Styles()->GetStyle(id, &par, IID_IOrvParStyle);
    COrvSmartPtr<IOrvParStyle> held;
    held.Attach(static_cast<IOrvParStyle*>(par));
    return held;
  };
  int changed = 0;
  RECT invalid{};
  // Control 61 is the third alignment button: centred (3).
  EXPECT_EQ(object->OnPropertyChanged(2, 0, ui, group, 61, &changed, &invalid), S_FALSE);
  EXPECT_EQ(changed, 1);
  auto* text_object = static_cast<CTextObj*>(object);
  EXPECT_NE(text_object->TextStyle(), text);  // a copy, the shared text stays
  EXPECT_EQ(paragraph_of(text_object->TextStyle())->GetEffectiveFlags() & 0xF, 3u);
  EXPECT_EQ(paragraph_of(text)->GetEffectiveFlags() & 0xF, 0u);
  changed = 0;
  EXPECT_EQ(object->OnPropertyChanged(2, 0, ui, group, 136, &changed, &invalid), S_FALSE);
  EXPECT_EQ(changed, 1);
  EXPECT_FLOAT_EQ(paragraph_of(text_object->TextStyle())->GetEffectiveLineSpacing(), 2.0f);
  EXPECT_FALSE(IsEmptyRect(invalid));
  // Outside the text's controls, or another group: nothing.
  changed = 0;
  EXPECT_EQ(object->OnPropertyChanged(2, 0, ui, group, 140, &changed, nullptr), S_FALSE);
  EXPECT_EQ(object->OnPropertyChanged(2, 0, ui, group + 1, 61, &changed, nullptr), S_FALSE);
  EXPECT_EQ(changed, 0);
  // Record 63 gives the text's fonts the character set of its byte.
  std::vector<uint8_t> charset(40, 0);
  auto* header = reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(charset.data());
  header->size = 40;
  header->type = 63;
  header->id = kNoStyle;
  charset[36] = 161;
  EXPECT_EQ(object->ApplyRecord(header), S_OK);
  EXPECT_EQ(FontOf(document->Styles(), text_object->TextStyle())->GetCharSet(), 161);
  EXPECT_EQ(FontOf(document->Styles(), text)->GetCharSet(), KvdGetUserDefaultCharSet());
  object->Release();
  ui->SetControl(group, 136, nullptr);
  spacing->Release();
  document->Release();
  ui->Release();
}

// Controls 50 and 58 ask the document's tool host for a style of kinds 16 and 17 and run the
// text step; the picked style's use is given back, and without a pick nothing changes.
TEST_F(TextObjectPanel, ControlsFiftyAndFiftyEightPickAStyleThroughTheToolHost) {
  IOrvUIManager* ui = nullptr;
  ASSERT_EQ(KvdConstructUIManager(0)->QueryInterface(IID_IOrvUIManager, reinterpret_cast<void**>(&ui)), S_OK);
  uint32_t group = 0;
  ASSERT_EQ(ui->RegisterGroup(&GUID_UIDocument, 140, nullptr, 1, &group), S_OK);
  IOrvStyleManager* styles = nullptr;
  IOrvDocument* document = kelvo::test::PageDocument(&styles);
  ASSERT_NE(document, nullptr);
  uint32_t font = 0;
  IOrvObject* object = FramedText(document, styles, L"Picked", &font);
  IOrvToolHost* host = nullptr;
  ASSERT_EQ(document->QueryInterface(IID_IOrvToolHost, reinterpret_cast<void**>(&host)), S_OK);
  const auto uses = [&](uint32_t id) {
    IOrvStyle* style = nullptr;
    EXPECT_EQ(styles->GetStyle(id, reinterpret_cast<void**>(&style), IID_IOrvStyle), S_OK);
    const ULONG count = style ? style->GetUseCount() : 0;
    if (style) style->Release();
    return count;
  };
  const ULONG font_uses = uses(font);
  for (const uint32_t control : {50u, 58u}) {
    SCOPED_TRACE(control);
    for (const uint32_t offered : {kNoStyle, font}) {
      kelvo::test::PickingTool tool(styles, offered);
      ASSERT_EQ(host->AddTool(&tool, nullptr, nullptr, nullptr, 1, nullptr), S_OK);
      int changed = 0;
      RECT invalid{};
      EXPECT_EQ(object->OnPropertyChanged(2, 0, ui, group, control, &changed, &invalid), S_FALSE);
      EXPECT_EQ(tool.kinds, std::vector<uint32_t>{control == 50 ? 16u : 17u});
      EXPECT_EQ(changed, offered == kNoStyle ? 0 : 1);
      EXPECT_EQ(IsEmptyRect(invalid), offered == kNoStyle);
      EXPECT_EQ(uses(font), font_uses);
      ASSERT_EQ(host->RemoveTool(&tool), S_OK);
    }
  }
  host->Release();
  object->Release();
  styles->Release();
  document->Release();
  ui->Release();
}

// Two text objects drawn into the PDF writer: the text comes back exactly from pdftotext, the
// face is embedded, and the file's structure passes qpdf's check.
TEST_F(TextObjectPdf, ExportsSelectableTextWithItsFontEmbedded) {
  const auto path = kelvo::test::MakeTempDir("pdf") / "text.pdf";
  const uint32_t font = Font("DejaVu Sans", 14);
  const uint32_t paragraph = Paragraph(0, 1.0f, font);
  const wchar_t* texts[2] = {L"Kelvo text frame", L"Gr\u00fc\u00dfe, zweite Zeile"};
  std::vector<IOrvObject*> objects;
  for (int i = 0; i < 2; ++i) {
    uint32_t text = 0;
    ASSERT_EQ(styleCreateText(&text, Styles(), texts[i], paragraph), S_OK);
    void* made = nullptr;
    ASSERT_EQ(KgiCreateInstance(CLSID_TextObj, nullptr, CLSCTX_INPROC_SERVER, IID_IOrvObject, &made), S_OK);
    auto* object = static_cast<IOrvObject*>(made);
    ASSERT_EQ(object->SetDocument(document_), S_OK);
    const POINT p0{10000, 10000 + 20000 * i}, p1{130000, p0.y}, p2{130000, p0.y + 15000}, p3{10000, p0.y + 15000};
    const uint32_t size = objPackTextFrame(nullptr, 0, kNoStyle, kNoStyle, text, &p0, &p1, &p2, &p3, 0xA0000000);
    std::vector<uint64_t> words(size / 8 + 1);
    objPackTextFrame(words.data(), size, kNoStyle, kNoStyle, text, &p0, &p1, &p2, &p3, 0xA0000000);
    ASSERT_EQ(object->ApplyRecord(reinterpret_cast<const tagORVTRANSPORTHEADER_RT*>(words.data())), S_OK);
    objects.push_back(object);
    Styles()->ReleaseUse(text);
  }
  ExportToPdf(document_, objects, path);
  for (IOrvObject* object : objects) object->Release();
  EXPECT_EQ(pdf_test::QpdfProblems(path), "");
  const auto fonts = pdf_test::Tool("pdffonts", {path.string()});
  EXPECT_NE(fonts.out.find("DejaVuSans"), std::string::npos) << fonts.out;
  EXPECT_NE(fonts.out.find("yes no  yes"), std::string::npos) << fonts.out;
  const auto text = pdf_test::Tool("pdftotext", {"-raw", path.string(), "-"});
  EXPECT_EQ(text.out, "Kelvo text frame\nGr\xc3\xbc\xc3\x9f" "e, zweite Zeile\n\f");
}

}  // namespace
