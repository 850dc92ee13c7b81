// SPDX-License-Identifier: GPL-3.0-or-later
// The style manager and the style kinds over the component engine: the default styles, ids and
// free slots across blocks and pages, use counts against a model in random sequences, private
// copies and merging, references, every kind written, loaded and written again byte for byte,
// and records from outside whose arrays or names leave them refused.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <vector>

#include "kba/components.h"
#include "kba/data_pack.h"
#include "kba/kim.h"
#include "kba/kim_format_ids.h"
#include "kba/kim_saving.h"
#include "kba/runtime.h"
#include "kba/style_create.h"
#include "kba/styles.h"
#include "kba/text_data.h"
#include "kba/vector/geometry/arrow_shapes.h"
#include "kba/vector/geometry/poly_polyline.h"
#include "kba/vector/styles/style_kinds.h"
#include "platform/com/com.h"
#include "platform/com/hresult.h"

namespace {

class StyleManager : public ::testing::Test {
 protected:
  void SetUp() override {
    KbaInit();
    void* made = nullptr;
    ASSERT_EQ(KgiCreateInstance(CLSID_OrvStyleManager, nullptr, CLSCTX_INPROC_SERVER, IID_IOrvStyleManager, &made), S_OK);
    manager_ = static_cast<IOrvStyleManager*>(made);
  }
  void TearDown() override {
    if (manager_) manager_->Release();
    KbaDone();
  }

  IOrvStyle* Style(uint32_t id) {
    void* style = nullptr;
    return SUCCEEDED(manager_->GetStyle(id, &style, IID_IOrvStyle)) ? static_cast<IOrvStyle*>(style) : nullptr;
  }
  CLSID ClassOf(uint32_t id) {
    CLSID clsid{};
    IOrvStyle* style = Style(id);
    if (!style) return clsid;
    style->GetClassID(&clsid);
    style->Release();
    return clsid;
  }
  ULONG Uses(uint32_t id) {
    IOrvStyle* style = Style(id);
    if (!style) return 0;
    const ULONG uses = style->GetUseCount();
    style->Release();
    return uses;
  }
  uint32_t Pen(COLORREF color) {
    uint32_t id = kNoStyle;
    EXPECT_EQ(styleCreateSimpleSolidPen(&id, manager_, 5, color, 0), S_OK);
    return id;
  }
  // A written record as it reads when it lies at one fixed place, so that records written into
  // different buffers compare by content: the text block and an arrow's shape are re-based there.
  std::vector<uint8_t> Placed(const std::vector<uint8_t>& record) {
    place_.assign(record.size() / 8 + 1, 0);
    auto* bytes = reinterpret_cast<uint8_t*>(place_.data());
    std::memcpy(bytes, record.data(), record.size());
    uint32_t type;
    std::memcpy(&type, bytes + 4, 4);
    if ((type & 0xFFFF) == kRecordText) textDataValidate(reinterpret_cast<tagTEXTDATA_RT*>(bytes + 44));
    if ((type & 0xFFFF) == kRecordArrow) mpplMegaPackValidate(bytes + 48);
    return {bytes, bytes + record.size()};
  }
  std::vector<uint8_t> Written(uint32_t id) {
    IOrvStyle* style = Style(id);
    uint32_t size = 0;
    EXPECT_EQ(style->GetRecordSize(0, &size), S_OK);
    std::vector<uint64_t> words(size / 8 + 1);
    EXPECT_EQ(style->WriteRecord(0, size - 1, words.data()), E_INVALIDARG);
    EXPECT_EQ(style->WriteRecord(0, size, words.data()), S_OK);
    style->Release();
    const auto* bytes = reinterpret_cast<const uint8_t*>(words.data());
    return Placed({bytes, bytes + size});
  }

  std::vector<uint64_t> place_;
  IOrvStyleManager* manager_ = nullptr;
};

TEST_F(StyleManager, HoldsTheDefaultsUnderIdsZeroToTwentyFour) {
  EXPECT_EQ(styleGetDefaultCount(), 25u);
  CLSID expected[25];
  for (uint32_t id = 0; id < 8; ++id) expected[id] = id % 2 ? CLSID_ObjFillStyle : CLSID_ObjPenStyle;
  expected[8] = CLSID_TTFontStyle;
  expected[9] = CLSID_ParStyle;
  for (uint32_t id = 10; id < 24; ++id) expected[id] = CLSID_ArrowStyle;
  expected[24] = CLSID_ObjPenStyle;
  for (uint32_t id = 0; id < 25; ++id) {
    SCOPED_TRACE(id);
    EXPECT_TRUE(IsEqualCLSID(ClassOf(id), expected[id]));
  }
  EXPECT_EQ(Style(25), nullptr);
  // The blue pen's colour, the font's references and the paragraph's values.
  const std::vector<uint8_t> blue = Written(24);
  uint32_t colour;
  std::memcpy(&colour, blue.data() + 72, 4);
  EXPECT_EQ(colour, 0x0000FFu);
  IOrvStyle* font = Style(8);
  uint32_t fill = 0;
  font->GetRef(1, &fill);
  EXPECT_EQ(fill, 3u);
  font->Release();
  EXPECT_EQ(Uses(3), 2u);  // the manager's and the font's
  uint32_t id = kNoStyle;
  EXPECT_EQ(styleCreateParagraph(&id, manager_, 3, 1.2f, 8, kNoStyle), S_OK);
  EXPECT_EQ(id, 9u);  // merged into the default paragraph
  EXPECT_EQ(styleCreateSolidFill(&id, manager_, 0x000000, kRecordFill, 0), S_OK);
  EXPECT_EQ(id, 25u);  // fills never merge
  EXPECT_EQ(Uses(9), 2u);
}

TEST_F(StyleManager, IdsTakeTheFirstFreeSlotAcrossBlocksAndPages) {
  std::vector<uint32_t> ids;
  for (uint32_t i = 25; i <= 8200; ++i) ids.push_back(Pen(i));
  EXPECT_EQ(ids.front(), 25u);
  EXPECT_EQ(ids[64 - 25], 64u);
  EXPECT_EQ(ids[8192 - 25], 8192u);
  EXPECT_TRUE(IsEqualCLSID(ClassOf(8192), CLSID_ObjPenStyle));
  const std::vector<uint8_t> second_page = Written(8192);
  uint32_t colour;
  std::memcpy(&colour, second_page.data() + 72, 4);
  EXPECT_EQ(colour, 8192u);
  EXPECT_EQ(manager_->ReleaseUse(30), S_OK);
  EXPECT_EQ(Style(30), nullptr);
  EXPECT_EQ(manager_->ReleaseUse(30), E_INVALIDARG);
  EXPECT_EQ(Pen(1), 30u);
  EXPECT_EQ(manager_->ReleaseUse(8192), S_OK);
  EXPECT_EQ(Pen(2), 8192u);
  EXPECT_EQ(manager_->AddUse(kNoStyle), E_INVALIDARG);
  EXPECT_EQ(manager_->AddUse(900000), E_INVALIDARG);
}

// Random adds, releases and creations against a model of who holds how many uses.
TEST_F(StyleManager, UseCountsFollowARandomSequence) {
  std::mt19937 random(7);
  std::map<uint32_t, ULONG> model;
  for (int step = 0; step < 3000; ++step) {
    const int action = random() % 3;
    if (action == 0 || model.empty()) {
      const uint32_t id = Pen(random());
      ASSERT_EQ(model.count(id), 0u);
      model[id] = 1;
      continue;
    }
    auto it = model.begin();
    std::advance(it, random() % model.size());
    if (action == 1) {
      ASSERT_EQ(manager_->AddUse(it->first), S_OK);
      ++it->second;
    } else {
      ASSERT_EQ(manager_->ReleaseUse(it->first), S_OK);
      if (--it->second == 0) {
        EXPECT_EQ(Style(it->first), nullptr);
        model.erase(it);
      }
    }
  }
  for (const auto& [id, uses] : model) ASSERT_EQ(Uses(id), uses);
  void* state = nullptr;
  ASSERT_EQ(manager_->CreateEnum(&state), S_OK);
  uint32_t id = 0, seen = 0, last = 0;
  while (manager_->EnumNext(state, &CLSID_ObjPenStyle, &CATID_ObjectStyle, &id, nullptr) == S_OK) {
    EXPECT_TRUE(id < 25 || model.count(id));
    EXPECT_TRUE(seen == 0 || id > last);
    last = id;
    ++seen;
  }
  EXPECT_EQ(seen, model.size() + 5);  // and the five default pens
  manager_->DestroyEnum(state);
}

TEST_F(StyleManager, EditingCopiesSharedStylesAndMergesParagraphs) {
  const uint32_t pen = Pen(0x123456);
  uint32_t edited = kNoStyle;
  ASSERT_EQ(manager_->EditStyle(pen, &edited, nullptr, 1), S_OK);
  EXPECT_EQ(edited, pen);  // one use: changed in place
  EXPECT_EQ(manager_->EditStyle(pen, &edited, nullptr, 0), S_OK);
  EXPECT_EQ(edited, pen);  // a pen never merges
  EXPECT_EQ(manager_->EditStyle(pen, &edited, nullptr, 0), S_FALSE);
  EXPECT_EQ(edited, kNoStyle);

  manager_->AddUse(pen);
  ASSERT_EQ(manager_->EditStyle(pen, &edited, nullptr, 1), S_OK);
  EXPECT_NE(edited, pen);
  EXPECT_EQ(Uses(pen), 1u);
  EXPECT_EQ(manager_->EditStyle(edited, &edited, nullptr, 0), S_OK);
  EXPECT_EQ(Written(edited), Written(pen));  // an equal copy, kept apart
  manager_->AddUse(edited);
  EXPECT_EQ(manager_->EditStyle(edited, &edited, nullptr, 0), E_UNEXPECTED);

  uint32_t paragraph = kNoStyle;
  ASSERT_EQ(styleCreateParagraph(&paragraph, manager_, 1, 2.0f, 8, kNoStyle), S_OK);
  ASSERT_EQ(manager_->EditStyle(paragraph, &edited, nullptr, 1), S_OK);
  void* inner = nullptr;
  ASSERT_EQ(manager_->GetStyle(paragraph, &inner, IID_IOrvParStyle), S_OK);
  static_cast<IOrvParStyle*>(inner)->SetFlags(3);
  static_cast<IOrvParStyle*>(inner)->SetLineSpacing(1.2f);
  static_cast<IOrvParStyle*>(inner)->Release();
  ASSERT_EQ(manager_->EditStyle(paragraph, &edited, nullptr, 0), S_OK);
  EXPECT_EQ(edited, 9u);
  EXPECT_EQ(Style(paragraph), nullptr);
}

TEST_F(StyleManager, ReferencesAndTheirUses) {
  const uint32_t arrow = 12;
  uint32_t pen = kNoStyle;
  ASSERT_EQ(styleCreatePen(&pen, manager_, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, kNoStyle, arrow, 0), S_OK);
  EXPECT_EQ(Uses(arrow), 2u);
  IOrvStyle* style = Style(pen);
  EXPECT_EQ(style->GetRefCount(), 2u);
  EXPECT_EQ(style->SetRef(1, arrow), S_FALSE);
  EXPECT_EQ(Uses(arrow), 2u);
  EXPECT_EQ(style->SetRef(0, 13), S_OK);
  EXPECT_EQ(Uses(13), 2u);
  EXPECT_EQ(manager_->StyleUses(pen, pen), S_FALSE);
  EXPECT_EQ(manager_->StyleUses(13, pen), S_FALSE);
  EXPECT_EQ(manager_->StyleUses(14, pen), S_OK);
  EXPECT_EQ(manager_->StyleUses(kNoStyle, pen), E_INVALIDARG);
  // A reference list whose ids are all -1 empties every slot.
  const uint32_t ids[2] = {kNoStyle, kNoStyle}, slots[2] = {0, 1};
  std::vector<uint64_t> record(8);
  ASSERT_EQ(stylePackApplyStyles(record.data(), 64, ids, slots, 2), 52u);
  EXPECT_EQ(style->LoadRecord(reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(record.data())), S_FALSE);
  EXPECT_EQ(style->GetRefCount(), 0u);
  EXPECT_EQ(Uses(arrow), 1u);
  EXPECT_EQ(Uses(13), 1u);
  style->Release();
  EXPECT_EQ(styleDelete(manager_, pen), S_OK);
  EXPECT_EQ(Style(pen), nullptr);
}

// Every kind, named where it keeps a name: written, loaded into a new style, written again.
TEST_F(StyleManager, EveryKindWritesLoadsAndWritesTheSame) {
  struct Made {
    const char* name;
    CLSID clsid;
    uint32_t id;
  };
  std::vector<Made> made;
  uint32_t id = kNoStyle;
  const tagORVGRADIENTSTOP stops[2] = {{0, 0xFF, 0, 0}, {0, 0xFF00, 0, 1}};
  const uint32_t shadow[10] = {40, 1, 30, 40, 0, 0, 0x808080, 0, 0, 0};
  int index = 12, inset = 0;
  tagFMEGAPPLINE_RT* circle = CreateDefaultArrows(&index, &inset);
  ASSERT_EQ(styleCreateArrow(&id, manager_, 1.5f, circle), S_OK);
  Delete(circle);
  made.push_back({"arrow", CLSID_ArrowStyle, id});
  ASSERT_EQ(styleCreatePen(&id, manager_, 5, 0x0C000002, 30, 0xFF, 1, 1, 3, 0.5f, 0, 1, 10, 11, 1), S_OK);
  made.push_back({"pen", CLSID_ObjPenStyle, id});
  ASSERT_EQ(styleCreateGradientFill(&id, manager_, 3, 0.5f, 0.5f, 1, 8, 2, stops, kRecordFill, 0), S_OK);
  made.push_back({"gradient", CLSID_ObjFillStyle, id});
  ASSERT_EQ(styleCreateSolidFill(&id, manager_, 0x00FF00, kRecordTransparency, 0), S_OK);
  made.push_back({"transparency", CLSID_ObjTranspStyle, id});
  ASSERT_EQ(styleCreateBitmapFill(&id, manager_, 1, 100, 100, kNoStyle, kRecordFill, 0), S_OK);
  made.push_back({"bitmap fill", CLSID_ObjFillStyle, id});
  ASSERT_EQ(styleCreateShadow(&id, manager_, shadow), S_OK);
  made.push_back({"shadow", CLSID_ObjShadowStyle, id});
  ASSERT_EQ(styleCreateParagraph(&id, manager_, 0x88000001, 1.5f, 8, 9), S_OK);
  made.push_back({"paragraph", CLSID_ParStyle, id});
  ASSERT_EQ(styleCreateFont(&id, manager_, "DejaVu Sans", 3, 12, 0xEE, 5, 2, 8), S_OK);
  made.push_back({"font", CLSID_TTFontStyle, id});
  ASSERT_EQ(styleCreateText(&id, manager_, L"one\r\ntwo", 9), S_OK);
  made.push_back({"text", CLSID_TextStyle, id});
  for (const Made& m : made) {
    SCOPED_TRACE(m.name);
    IOrvStyle* style = Style(m.id);
    if (std::strcmp(m.name, "text") != 0 && std::strcmp(m.name, "font") != 0) style->SetName(m.name);
    style->Release();
    const std::vector<uint8_t> first = Written(m.id);
    uint32_t copy = kNoStyle;
    ASSERT_EQ(styleCreate(&copy, manager_, m.clsid, reinterpret_cast<const tagORVTRANSPORTHEADER_RT*>(first.data())),
              S_OK);
    EXPECT_EQ(Written(copy), first);
  }
  // The text record comes back as two paragraphs of the paragraph style.
  const std::vector<uint8_t> text = Written(made.back().id);
  uint32_t type;
  std::memcpy(&type, text.data() + 4, 4);
  EXPECT_EQ(type, 0x80000012u);
  // The manager's, the paragraph's base (its copy merged into it and went), and one per
  // paragraph of the text and of its copy.
  EXPECT_EQ(Uses(9), 6u);
}

// Records from outside: every array and name must lie inside the record's size word.
TEST_F(StyleManager, RecordsThatLeaveThemselvesAreRefused) {
  std::vector<uint64_t> words(16);
  auto* bytes = reinterpret_cast<uint8_t*>(words.data());
  const auto* record = reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(bytes);
  auto fresh = [&] { return stylePackParagraph(bytes, 128, 3, 1, 8, kNoStyle); };
  struct Case {
    const char* name;
    void (*spoil)(uint8_t* bytes);
  };
  const Case cases[] = {
      {"ids beyond the size", [](uint8_t* b) { reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(b)->ids = 66; }},
      {"slots beyond the size", [](uint8_t* b) { reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(b)->slots = 1u << 30; }},
      {"reference count huge", [](uint8_t* b) { reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(b)->count = 1u << 30; }},
      {"name beyond the size", [](uint8_t* b) { const uint64_t at = 100; std::memcpy(b + 36, &at, 8); }},
      {"name without its end", [](uint8_t* b) {
         const uint64_t at = 28;  // 36 + 28 = 64, the last bytes of the record, no NUL
         std::memcpy(b + 36, &at, 8);
         std::memset(b + 64, 'x', 4);
       }},
      {"slot far beyond the kinds'", [](uint8_t* b) { const uint32_t slot = 1u << 20; std::memcpy(b + 64, &slot, 4); }},
      {"flag unknown", [](uint8_t* b) { reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(b)->flag = 2; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(fresh(), 68u);
    c.spoil(bytes);
    uint32_t id = 1;
    EXPECT_EQ(styleCreate(&id, manager_, CLSID_ParStyle, record), E_INVALIDARG);
    EXPECT_EQ(id, 0u);
  }
  // The refused styles gave their slots back.
  EXPECT_EQ(Pen(0), 25u);
  uint32_t id = 1;
  EXPECT_EQ(styleCreate(&id, manager_, CLSID_ParStyle, nullptr), E_INVALIDARG);
  EXPECT_EQ(id, 0u);
}

// A paragraph whose base chain closes on itself still realizes.
TEST_F(StyleManager, ReferenceCyclesEndTheirWalks) {
  uint32_t a = kNoStyle, b = kNoStyle;
  ASSERT_EQ(styleCreateParagraph(&a, manager_, 0x88000000, 1.0f, 8, kNoStyle), S_OK);
  ASSERT_EQ(styleCreateParagraph(&b, manager_, 0x88000000, 2.0f, 8, a), S_OK);
  IOrvStyle* first = Style(a);
  ASSERT_EQ(first->SetRef(0, b), S_OK);
  EXPECT_EQ(first->Realize(), S_OK);
  EXPECT_EQ(manager_->StyleUses(24, a), S_OK);
  EXPECT_EQ(manager_->StyleUses(3, a), S_FALSE);  // through the font's fill
  EXPECT_EQ(manager_->StyleUses(8, a), S_FALSE);
  first->SetRef(0, kNoStyle);  // the cycle would keep both alive otherwise
  first->Release();
}

// Bitmaps: embedded ones carry their image and never compare equal; linked ones load their
// file (or its name in the document's folder) and compare by path and image.
TEST_F(StyleManager, BitmapsEmbeddedAndLinked) {
  const HIMAGE deep = KIMCreateImage(8, 6, 32);
  ASSERT_NE(deep, 0u);
  std::memset(KIMGetBits(deep), 0x5A, KIMGetScanBytes(deep) * 6);
  std::vector<uint64_t> words(16);
  ASSERT_EQ(stylePackBitmap(words.data(), 128, reinterpret_cast<void*>(deep)), 52u);
  uint32_t a = kNoStyle, b = kNoStyle;
  ASSERT_EQ(styleCreate(&a, manager_, CLSID_BitmapStyle, reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(words.data())), S_OK);
  ASSERT_EQ(styleCreate(&b, manager_, CLSID_BitmapStyle, reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(words.data())), S_OK);
  EXPECT_NE(a, b);  // embedded bitmaps never merge
  void* inner = nullptr;
  ASSERT_EQ(manager_->GetStyle(a, &inner, IID_IOrvBmpStyle), S_OK);
  auto* bitmap = static_cast<IOrvBmpStyle*>(inner);
  const HIMAGE kept = bitmap->GetImage();
  EXPECT_NE(kept, deep);  // a prepared copy of its own, at 24 bits
  EXPECT_EQ(KIMGetBitmapInfoHeader(kept)->biBitCount, 24);
  bitmap->Release();
  const std::vector<uint8_t> embedded = Written(a);
  ASSERT_EQ(embedded.size(), 52u);
  uint64_t handle;
  std::memcpy(&handle, embedded.data() + 44, 8);
  EXPECT_EQ(handle, kept);  // the style's own image, not a copy
  KIMDeleteImage(deep);

  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "kelvo-bitmap-style-test";
  std::filesystem::create_directories(folder);
  const HIMAGE small = KIMCreateImage(4, 4, 24);
  std::memset(KIMGetBits(small), 0x33, KIMGetScanBytes(small) * 4);
  ASSERT_EQ(KIMSaveImageW(small, (folder / "tile.bmp").wstring().c_str(), kKimFormatBMP, 0, 0, nullptr), 1);
  KIMDeleteImage(small);
  const std::string path = (folder / "tile.bmp").string();
  // The record holds the path, which is as long as the temporary folder's.
  words.resize(16 + path.size() / 8 + 1);
  const auto room = static_cast<uint32_t>(words.size() * 8);
  uint32_t linked[2];
  for (uint32_t& id : linked) {
    ASSERT_EQ(stylePackBitmapRef(words.data(), room, path.c_str()), 60 + path.size() + 1);
    ASSERT_EQ(styleCreate(&id, manager_, CLSID_BitmapStyle, reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(words.data())),
              S_OK);
    uint32_t loaded = kNoStyle;
    ASSERT_EQ(manager_->LoadExternal(id, &loaded), S_OK);
    EXPECT_EQ(loaded, id);
  }
  IOrvStyle* first = Style(linked[0]);
  IOrvStyle* second = Style(linked[1]);
  EXPECT_EQ(first->Compare(second), S_OK);  // the same path and equal images
  second->Release();
  const std::vector<uint8_t> record = Written(linked[0]);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(record.data() + 60)), path);
  EXPECT_EQ(first->UnloadExternal(), S_OK);
  first->Release();

  // Moved away from its stored path, the file is found by name in the document's folder.
  const std::string moved = "/nowhere/else/tile.bmp";
  ASSERT_EQ(stylePackBitmapRef(words.data(), room, moved.c_str()), 60 + moved.size() + 1);
  uint32_t away = kNoStyle, loaded = kNoStyle;
  ASSERT_EQ(styleCreate(&away, manager_, CLSID_BitmapStyle, reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(words.data())), S_OK);
  EXPECT_EQ(manager_->LoadExternal(away, &loaded), E_FAIL);
  manager_->SetBaseFolder(folder.wstring().c_str());
  EXPECT_EQ(manager_->LoadExternal(away, &loaded), S_OK);
  ASSERT_EQ(manager_->GetStyle(away, &inner, IID_IOrvBmpStyle), S_OK);
  EXPECT_NE(static_cast<IOrvBmpStyle*>(inner)->GetImage(), 0u);
  static_cast<IOrvBmpStyle*>(inner)->Release();

  // An embedded record whose handle names no image, and a linked record whose path has no end
  // inside it, are refused.
  uint32_t refused = 1;
  ASSERT_EQ(stylePackBitmap(words.data(), 128, reinterpret_cast<void*>(0x4141414141)), 52u);
  EXPECT_EQ(styleCreate(&refused, manager_, CLSID_BitmapStyle, reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(words.data())),
            E_INVALIDARG);
  const uint32_t size = stylePackBitmapRef(words.data(), 128, "abc");
  reinterpret_cast<uint8_t*>(words.data())[size - 1] = 'x';
  EXPECT_EQ(styleCreate(&refused, manager_, CLSID_BitmapStyle, reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(words.data())),
            E_INVALIDARG);
  std::filesystem::remove_all(folder);
}

// A data pack's ids gain and lose one use each in the document's manager: the header's and
// those of its text.
TEST_F(StyleManager, DataPacksAddAndReleaseTheirStylesUses) {
  uint32_t pen = Pen(0x00FF00);
  const uint32_t text_size = stylePackText(nullptr, 0, L"a\rb", 9);
  std::vector<uint64_t> words((text_size + 8) / 8 + 1);
  auto* bytes = reinterpret_cast<uint8_t*>(words.data());
  stylePackText(bytes, text_size, L"a\rb", 9);
  auto* record = reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(bytes);
  record->size = text_size + 8;
  record->type |= kRecordHasStyleData;
  record->count = 1;
  record->ids = text_size;
  record->slots = text_size + 4;
  std::memcpy(bytes + text_size, &pen, 4);
  EXPECT_EQ(KvdDataPackAddStyleRef(record, manager_), S_OK);
  EXPECT_EQ(Uses(pen), 2u);
  EXPECT_EQ(Uses(9), 3u);  // the manager's and one per paragraph
  EXPECT_EQ(KvdDataPackReleaseStyleRef(record, manager_), S_OK);
  EXPECT_EQ(Uses(pen), 1u);
  EXPECT_EQ(Uses(9), 1u);
  EXPECT_EQ(KvdDataPackAddStyleRef(record, nullptr), E_INVALIDARG);
  // An id the document does not hold ends the walk with the manager's answer.
  const uint32_t missing = 777;
  std::memcpy(bytes + text_size, &missing, 4);
  EXPECT_EQ(KvdDataPackAddStyleRef(record, manager_), E_INVALIDARG);
  EXPECT_EQ(Uses(9), 1u);
}

// The text interface: new text in the first paragraph's style, an empty text, and alignment
// and spacing changed through private copies that merge into equal paragraph styles.
TEST_F(StyleManager, TextsTakeNewTextAndParagraphChanges) {
  uint32_t text = kNoStyle;
  ASSERT_EQ(styleCreateText(&text, manager_, L"one", 9), S_OK);
  void* inner = nullptr;
  ASSERT_EQ(manager_->GetStyle(text, &inner, IID_IOrvTextStyle), S_OK);
  auto* texts = static_cast<IOrvTextStyle*>(inner);
  auto block = [&] {
    IOrvStyle* style = Style(text);
    void* data = nullptr;
    style->GetData(&data);
    style->Release();
    return static_cast<const tagTEXTDATA_RT*>(data);
  };
  ASSERT_EQ(texts->SetText(L"A\r\nB"), S_OK);
  ASSERT_EQ(block()->paragraphs, 2u);
  EXPECT_EQ(std::u16string(block()->table[0].first_run->chars, 2), u"A\r");
  EXPECT_EQ(std::u16string(block()->table[1].first_run->chars, 2), u"B\r");
  EXPECT_EQ(Uses(9), 3u);  // the manager's and one per paragraph

  ASSERT_EQ(texts->SetAlignment(1), S_OK);
  const uint32_t right = block()->table[0].style;
  EXPECT_NE(right, 9u);
  EXPECT_EQ(block()->table[1].style, right);  // the second copy merged into the first
  EXPECT_EQ(Uses(right), 2u);
  EXPECT_EQ(Uses(9), 1u);
  ASSERT_EQ(texts->SetAlignment(3), S_OK);
  EXPECT_EQ(block()->table[0].style, 9u);  // back to the default paragraph's values
  EXPECT_EQ(Style(right), nullptr);
  ASSERT_EQ(texts->SetLineSpacing(2.0f), S_OK);
  void* paragraph = nullptr;
  ASSERT_EQ(manager_->GetStyle(block()->table[1].style, &paragraph, IID_IOrvParStyle), S_OK);
  EXPECT_EQ(static_cast<IOrvParStyle*>(paragraph)->GetLineSpacing(), 2.0f);
  static_cast<IOrvParStyle*>(paragraph)->Release();

  ASSERT_EQ(texts->SetEmpty(), S_OK);
  ASSERT_EQ(block()->paragraphs, 1u);
  EXPECT_EQ(block()->table[0].first_run->chars[0], u'\r');
  EXPECT_EQ(texts->SetEmpty(), S_FALSE);
  EXPECT_EQ(texts->SetText(nullptr), S_FALSE);
  texts->Release();
  EXPECT_EQ(styleDelete(manager_, text), S_OK);
  EXPECT_EQ(Uses(9), 1u);
}

}  // namespace
