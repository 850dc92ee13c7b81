// SPDX-License-Identifier: GPL-3.0-or-later
// Styles sent from values: every record reaches the owner's transport core (or, without one,
// its transport side) byte for byte as its packer builds it, with the mode and context, and the
// receiver's id comes back; the text settings are read from a real UI manager's document
// command group and the engine's font manager. Bitmap styles made from values merge when linked.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "kba/code_pages.h"
#include "kba/font_manager.h"
#include "kba/kim.h"
#include "kba/kim_depth.h"
#include "kba/kim_format_ids.h"
#include "kba/kim_saving.h"
#include "kba/orv_document.h"
#include "kba/orv_transport.h"
#include "kba/orv_unknown.h"
#include "kba/runtime.h"
#include "kba/runtime/builtin_objects.h"
#include "kba/style_create.h"
#include "kba/style_transport.h"
#include "kba/text_data.h"
#include "kba/vector/engine/engine.h"
#include "kba/vector/engine/stock_objects.h"
#include "kba/vector/engine/ui_manager.h"
#include "kba/vector/styles/style_kinds.h"
#include "tests/support/transport_core_double.h"
#include "kba/vector/tests/ui_document.h"
#include "platform/com/hresult.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A record's bytes with every address inside the record told as its offset, so that records
// built at two places compare (text blocks hold pointers into their own record).
Bytes Relative(const void* record, uint32_t size) {
  // Call this while the record still lies where it was built: addresses are recognised by falling
  // between the record's start and its end. In a 106-byte record at 0x1000, a stored 0x102C
  // becomes 44.
  const auto* bytes = static_cast<const uint8_t*>(record);
  Bytes out(bytes, bytes + size);
  const auto base = reinterpret_cast<uintptr_t>(record);
  // Each byte offset is tried, because a text block starts at 44 and its pointers need not fall on
  // multiples of eight from the record's start.
  for (size_t at = 0; at + 8 <= out.size(); ++at) {
    uint64_t value;
    std::memcpy(&value, out.data() + at, 8);
    if (value < base || value >= base + size) continue;
    value -= base;
    std::memcpy(out.data() + at, &value, 8);
    // With the loop's own increment this skips the eight bytes just rewritten, so they are not
    // read again as part of another address.
    at += 7;
  }
  return out;
}

struct Received {
  Bytes record;
  uint32_t flags;
  void* context;
};

// What a receiving end saw; it gives each record the next id unless told otherwise.
struct Log {
  std::vector<Received> records;
  int32_t next_id = 100;
  bool writes_id = true;
  HRESULT answer = S_OK;

  HRESULT Take(tagORVTRANSPORTHEADER_RT* record, uint32_t flags, void* context) {
    // The copy is taken before the id is changed, so the log holds the bytes as sent and can be
    // compared with a freshly packed record.
    records.push_back({Relative(record, record->size), flags, context});
    // The id is written into the sender's record whatever the answer is; the failure test relies
    // on an id arriving together with an error.
    if (writes_id) record->id = static_cast<uint32_t>(next_id++);
    return answer;
  }
};

// Holds its log by reference, so the log must outlive it. Whoever creates it takes a reference
// with AddRef and ends its life with Release.
class Side final : public COrvUnknown<IOrvTransportSide, IID_IOrvTransportSide> {
 public:
  explicit Side(Log& log) : log_(log) {}
  HRESULT Receive(tagORVTRANSPORTHEADER_RT* record, uint32_t flags, void* context) override {
    return log_.Take(record, flags, context);
  }
  // The senders are tested with Receive alone; one that came to need these calls would get a
  // failure here.
  HRESULT Begin(void**, intptr_t) override { return E_NOTIMPL; }
  HRESULT End(void*, intptr_t) override { return E_NOTIMPL; }
  HRESULT SetOption(void*, uint32_t, intptr_t) override { return E_NOTIMPL; }

 private:
  Log& log_;
};

// Keeps separate logs for the two ways in, so a test can tell which one a sender chose.
class Core final : public COrvUnknown<kelvo::test::CoreWithoutChannels, IID_IOrvTransportCore> {
 public:
  Core(Log& log, Log& side_log) : log_(log), side_(new Side(side_log)) { side_->AddRef(); }
  ~Core() override { side_->Release(); }
  // The sender's context arrives as the channel argument and is logged in the same field as a
  // side's context.
  HRESULT SendRecord(tagORVTRANSPORTHEADER_RT* record, uint32_t flags, void* channel) override {
    return log_.Take(record, flags, channel);
  }
  // It also has a side, which the senders must pass over.
  HRESULT QueryInterface(REFIID iid, void** out) override {
    // Hands out a different object, so a sender that asked for the side first would succeed, but
    // its records would show up in side_log.
    if (IsEqualIID(iid, IID_IOrvTransportSide)) return side_->QueryInterface(iid, out);
    return COrvUnknown::QueryInterface(iid, out);
  }

 private:
  Log& log_;
  Side* side_;
};

using kelvo::test::ValueControl;

// A document that has a UI manager and receives records through its side.
class Document final : public kelvo::test::UiDocument {
 public:
  Document(Log& log, IOrvUIManager* manager) : UiDocument(manager), side_(new Side(log)) { side_->AddRef(); }
  ~Document() override { side_->Release(); }
  HRESULT QueryInterface(REFIID iid, void** out) override {
    // The side is a member object, not a base class; other interfaces, including whatever leads to
    // the UI manager, are left to UiDocument.
    if (IsEqualIID(iid, IID_IOrvTransportSide)) return side_->QueryInterface(iid, out);
    return UiDocument::QueryInterface(iid, out);
  }

 private:
  Side* side_;
};

// A packer's record, as a sender must deliver it.
Bytes Packed(const std::function<uint32_t(void*, uint32_t)>& pack) {
  const uint32_t size = pack(nullptr, 0);
  std::vector<uint64_t> words(size / 8 + 1);
  EXPECT_EQ(pack(words.data(), size), size);
  // Converted while words is still alive, since the pointers in the record refer to that storage.
  return Relative(words.data(), size);
}

uint32_t TypeOf(const Bytes& record) {
  uint32_t type;
  std::memcpy(&type, record.data() + 4, 4);
  return type;
}

class StyleTransport : public ::testing::Test {
 protected:
  void SetUp() override {
    // The base library is started before the engine, and TearDown ends them in the reverse order.
    KbaInit();
    ASSERT_EQ(KvdInit(0, nullptr, nullptr), S_OK);
  }
  void TearDown() override {
    EXPECT_EQ(KvdDone(0), S_OK);
    KbaDone();
  }
};

TEST_F(StyleTransport, RecordsReachTheCoreAsPackedAndBringTheReceiversId) {
  const uint32_t ids[2] = {3, 8}, slots[2] = {0, 2};
  const tagORVGRADIENTSTOP stops[2] = {};
  // A text block of its own, taken from a packed text record.
  std::vector<uint64_t> words(64);
  // The 64 words give 512 bytes of room; a result of 0 would mean that the record did not fit and
  // there is no block to duplicate.
  ASSERT_GT(stylePackText(words.data(), 512, L"rich", 9), 0u);
  tagTEXTDATA_RT* block =
      textDataDuplicate(reinterpret_cast<const tagTEXTDATA_RT*>(reinterpret_cast<uint8_t*>(words.data()) + kTextBlockAt));
  ASSERT_NE(block, nullptr);
  using Send = std::function<HRESULT(int32_t*, IUnknown*, void*)>;
  using Pack = std::function<uint32_t(void*, uint32_t)>;
  // type_bits are the bits a sender adds to the type on top of what the packer wrote: the top bit
  // for the two text records, nothing for the others.
  struct Case {
    const char* name;
    Send send;
    Pack pack;
    uint32_t type_bits;
  } const cases[] = {
      {"apply styles",
       [&](int32_t* id, IUnknown* o, void* c) { return styleTransportApplyStyles(id, o, c, 1, ids, slots, 2); },
       [&](void* b, uint32_t s) { return stylePackApplyStyles(b, s, ids, slots, 2); }, 0},
      {"linked bitmap",
       [](int32_t* id, IUnknown* o, void* c) { return styleTransportBitmapRef(id, o, c, 1, "/p/a.png"); },
       [](void* b, uint32_t s) { return stylePackBitmapRef(b, s, "/p/a.png"); }, 0},
      {"simple pen",
       [](int32_t* id, IUnknown* o, void* c) { return styleTransportSimpleSolidPen(id, o, c, 1, 7, 0xFF, 2); },
       [](void* b, uint32_t s) {
         // The simple pen is compared with the full pen packer to pin the values it fills in. Only
         // 7, 0xFF and the final 2 come from the caller; the rest are constants, with kNoStyle for
         // both arrows.
         return stylePackPen(b, s, kNoStyle, kNoStyle, 7, 0xFF, 2, 0, 2, 0, 0, 1, kNoStyle, kNoStyle, 2);
       },
       0},
      {"null fill", [](int32_t* id, IUnknown* o, void* c) { return styleTransportNullFill(id, o, c, 1, kRecordFill, 0); },
       [](void* b, uint32_t s) { return stylePackNullFill(b, s, kRecordFill, 0); }, 0},
      {"gradient",
       [&](int32_t* id, IUnknown* o, void* c) {
         return styleTransportGradientFill(id, o, c, 1, 3, .5f, .5f, 1, 8, 2, stops, kRecordFill, 0);
       },
       [&](void* b, uint32_t s) { return stylePackGradientFill(b, s, 3, .5f, .5f, 1, 8, 2, stops, kRecordFill, 0); },
       0},
      {"font",
       [](int32_t* id, IUnknown* o, void* c) { return styleTransportFont(id, o, c, 1, "DejaVu Sans", 3, 12, 0xEE, 5, 2, 8); },
       [](void* b, uint32_t s) { return stylePackFont(b, s, "DejaVu Sans", 3, 12, 0xEE, 5, 2, 8); }, 0},
      {"paragraph", [](int32_t* id, IUnknown* o, void* c) { return styleTransportParagraph(id, o, c, 1, 1, 1.5f, 8, 9); },
       [](void* b, uint32_t s) { return stylePackParagraph(b, s, 1, 1.5f, 8, 9); }, 0},
      {"text", [](int32_t* id, IUnknown* o, void* c) { return styleTransportText(id, o, c, 1, L"ab", 9); },
       [](void* b, uint32_t s) { return stylePackText(b, s, L"ab", 9); }, 0x80000000},
      {"rich text", [&](int32_t* id, IUnknown* o, void* c) { return styleTransportRichText(id, o, c, 1, block); },
       [&](void* b, uint32_t s) { return stylePackRichText(b, s, block); }, 0x80000000},
  };
  Log core_log, side_log;
  auto* core = new Core(core_log, side_log);
  core->AddRef();
  // Only the address matters: it has to come out at the receiver unchanged.
  int context = 0;
  for (const Case& c : cases) {
    int32_t id = 0;
    ASSERT_EQ(c.send(&id, core, &context), S_OK) << c.name;
    ASSERT_FALSE(core_log.records.empty()) << c.name;
    // next_id has already moved on, so the id just given is one less: 100 for the first case, 101
    // for the second.
    EXPECT_EQ(id, core_log.next_id - 1) << c.name;
    Bytes expected = Packed(c.pack);
    // The expected type is patched after packing, because the packer alone does not set the extra
    // bits.
    const uint32_t type = TypeOf(expected) | c.type_bits;
    std::memcpy(expected.data() + 4, &type, 4);
    const Received& got = core_log.records.back();
    EXPECT_EQ(got.record, expected) << c.name;
    EXPECT_EQ(got.flags, 1u);
    EXPECT_EQ(got.context, &context);
  }
  // Index 7 is the plain text case. The literal checks the type independently of type_bits: 0x12
  // with the top bit set.
  EXPECT_EQ(TypeOf(core_log.records[7].record), 0x80000012u);
  EXPECT_TRUE(side_log.records.empty());  // the core goes first
  core->Release();
  // The duplicated block belongs to the test, and the rich text case uses it until the loop ends.
  textDataFree(block);
}

TEST_F(StyleTransport, FailuresKeepTheIdTheReceiverLeft) {
  Log log;
  auto* side = new Side(log);
  side->AddRef();
  int32_t id = 0;
  // id starts at 0, so the -1 below shows that the sender sets it even when there is no owner to
  // send to.
  EXPECT_EQ(styleTransportNullFill(&id, nullptr, nullptr, 0, kRecordFill, 0), E_INVALIDARG);
  EXPECT_EQ(id, -1);
  IOrvUIManager* neither = nullptr;
  // A UI manager serves as an owner that offers neither a core nor a side.
  ASSERT_EQ(KvdConstructUIManager(0)->QueryInterface(IID_IOrvUIManager, reinterpret_cast<void**>(&neither)), S_OK);
  EXPECT_EQ(styleTransportNullFill(&id, neither, nullptr, 0, kRecordFill, 0), E_INVALIDARG);
  EXPECT_EQ(styleTransportArrow(&id, side, nullptr, 0, 1.0f, nullptr), E_INVALIDARG);  // no shape to pack
  EXPECT_TRUE(log.records.empty());
  // First the receiver fails without touching the record, and the caller gets -1. Then it fails
  // after writing an id, and the caller gets both the error and the id. That id is 100 because the
  // first attempt used up no number.
  log.answer = E_OUTOFMEMORY;
  log.writes_id = false;
  EXPECT_EQ(styleTransportSolidFill(&id, side, nullptr, 0, 0xFF, kRecordFill, 0), E_OUTOFMEMORY);
  EXPECT_EQ(id, -1);
  log.writes_id = true;
  EXPECT_EQ(styleTransportSolidFill(&id, side, nullptr, 0, 0xFF, kRecordFill, 0), E_OUTOFMEMORY);
  EXPECT_EQ(id, 100);
  neither->Release();
  side->Release();
}

TEST_F(StyleTransport, TextSettingsComeFromTheDocumentCommandGroup) {
  auto* fonts = static_cast<IOrvFontManager*>(KvdGetStockClassObject(CLSID_OrvFontManager, IID_IOrvFontManager, 0));
  ASSERT_NE(fonts, nullptr);
  // More than one font is needed because the control for item 51 holds index 1, which must name a
  // real font.
  ASSERT_GT(fonts->GetFontCount(), 1);
  const char* name = nullptr;
  ASSERT_EQ(fonts->GetFontName(1, &name), S_OK);
  // Copied before the manager is released, so the name does not depend on how long its characters
  // stay valid.
  const std::string face = name;
  fonts->Release();

  IOrvUIManager* manager = nullptr;
  ASSERT_EQ(KvdConstructUIManager(0)->QueryInterface(IID_IOrvUIManager, reinterpret_cast<void**>(&manager)), S_OK);
  uint32_t group = 0;
  ASSERT_EQ(manager->RegisterGroup(&GUID_UIDocument, 140, nullptr, 1, &group), S_OK);
  // Item 51 selects the font by index, 53 gives its size and 52 its character set, of which only
  // the low byte is kept: 0x1EE arrives as 0xEE. Items 59 and 136 become the paragraph's 0x21 and
  // 2.5.
  const std::pair<uint32_t, IOrvUICtrlObject*> controls[] = {
      {51, new ValueControl<int32_t>(1)},       {53, new ValueControl<float>(17.5f)},
      {52, new ValueControl<uint32_t>(0x1EE)},  {59, new ValueControl<uint32_t>(0x21)},
      {136, new ValueControl<float>(2.5f)},
  };
  for (const auto& [item, control] : controls) ASSERT_EQ(manager->SetControl(group, item, control), S_OK);
  // Bold and strikeout are on (low two bits 1); italic's state has them at 3, underline at 0.
  for (const auto& [item, state] : {std::pair{54u, 5u}, {55u, 3u}, {56u, 4u}, {57u, 1u}}) {
    // Only a value of 1 in the low two bits counts as on: 5 & 3 and 1 & 3 give 1, while 3 & 3
    // gives 3 and 4 & 3 gives 0. The font flags expected below are therefore 1 | 8.
    manager->SetState(group, item, state, 0);
  }
  Log log;
  auto* document = new Document(log, manager);
  document->AddRef();
  int context = 0;
  int32_t text = 0;
  // One call sends three records in a fixed order, each naming the id the receiver gave the one
  // before: the font gets 100, the paragraph refers to 100 and gets 101, the text refers to 101
  // and gets 102.
  ASSERT_EQ(styleTransportEmptyTextFromUI(&text, document, &context, 2), S_OK);
  ASSERT_EQ(log.records.size(), 3u);
  EXPECT_EQ(log.records[0].record, Packed([&](void* b, uint32_t s) {
              return stylePackFont(b, s, face.c_str(), 1 | 8, 17.5f, 0xEE, 3, kNoStyle, kNoStyle);
            }));
  EXPECT_EQ(log.records[1].record,
            Packed([](void* b, uint32_t s) { return stylePackParagraph(b, s, 0x21, 2.5f, 100, kNoStyle); }));
  Bytes empty = Packed([](void* b, uint32_t s) { return stylePackText(b, s, nullptr, 101); });
  const uint32_t type = 0x80000012;
  std::memcpy(empty.data() + 4, &type, 4);
  EXPECT_EQ(log.records[2].record, empty);
  // Puts the three modes into one decimal number. The caller's mode 2 reaches the text record as
  // it is, while the font and paragraph records go with 6, which is 2 | 4.
  EXPECT_EQ(log.records[0].flags * 100 + log.records[1].flags * 10 + log.records[2].flags, 662u);
  EXPECT_EQ(log.records[2].context, &context);
  EXPECT_EQ(text, 102);
  document->Release();
  manager->Release();

  // Without a document the defaults go.
  auto* side = new Side(log);
  side->AddRef();
  int32_t font = 0, paragraph = 0;
  // The log is shared with the part above, so back() is the record just sent and the ids go on
  // from 103.
  ASSERT_EQ(styleTransportFontFromUI(&font, side, nullptr, 0), S_OK);
  EXPECT_EQ(log.records.back().record, Packed([](void* b, uint32_t s) {
              return stylePackFont(b, s, "Arial", 0, 36.0f, KvdGetUserDefaultCharSet(), 3, kNoStyle, kNoStyle);
            }));
  // The paragraph refers to the id just received for the font; 3 and 1.2 are the values used when
  // there are no controls to read.
  ASSERT_EQ(styleTransportParagrapFromUI(&paragraph, side, nullptr, 0, static_cast<uint32_t>(font)), S_OK);
  EXPECT_EQ(log.records.back().record,
            Packed([&](void* b, uint32_t s) { return stylePackParagraph(b, s, 3, 1.2f, font, kNoStyle); }));
  side->Release();
}

TEST_F(StyleTransport, BitmapStylesFromAnImageOrAFile) {
  IUnknown* made = KbaCreateBuiltInObject(CLSID_OrvStyleManager);
  ASSERT_NE(made, nullptr);
  void* found = nullptr;
  ASSERT_EQ(made->QueryInterface(IID_IOrvStyleManager, &found), S_OK);
  // The reference gained from QueryInterface keeps the manager alive from here on.
  made->Release();
  auto* manager = static_cast<IOrvStyleManager*>(found);
  // The process id in the name keeps test runs going on at the same time from sharing a file.
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("kelvo-bitmap-" + std::to_string(getpid()) + ".bmp");
  const HIMAGE image = KIMCreateImage(4, 4, 24);
  // Fills the four scan lines in full, so the later comparison has known content.
  std::memset(KIMGetBits(image), 0x44, KIMGetScanBytes(image) * 4);
  ASSERT_EQ(KIMSaveImageW(image, file.wstring().c_str(), kKimFormatBMP, 0, 0, nullptr), 1);
  uint32_t linked = kNoStyle, loaded = kNoStyle, embedded[2] = {};
  ASSERT_EQ(styleCreateBitmapRef(&linked, manager, file.string().c_str()), S_OK);
  EXPECT_EQ(manager->LoadExternal(linked, &loaded), S_OK);  // the style links that file
  // The same image is passed twice on purpose; equal content must still give two ids.
  for (uint32_t& id : embedded) ASSERT_EQ(styleCreateBitmap(&id, manager, reinterpret_cast<void*>(image)), S_OK);
  EXPECT_NE(embedded[0], embedded[1]);  // embedded images never merge
  ASSERT_EQ(manager->GetStyle(embedded[0], &found, IID_IOrvBmpStyle), S_OK);
  // The caller's image must still exist here, so it is deleted only after this comparison. The
  // test deletes it itself: creating the styles did not take it over.
  EXPECT_EQ(KIMCompareImages(static_cast<IOrvBmpStyle*>(found)->GetImage(), image), 1);
  static_cast<IOrvBmpStyle*>(found)->Release();
  KIMDeleteImage(image);
  manager->Release();
  // Removed last, because LoadExternal above needs the file on disk.
  std::filesystem::remove(file);
}

}  // namespace
