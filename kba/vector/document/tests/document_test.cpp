// SPDX-License-Identifier: GPL-3.0-or-later
// Page documents made by their class: pages, the master page, layers that are the same on every
// page, the page setup and its geometry, the identity of the aggregate, and the tool events and
// view commands that every change reports, in order.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "kba/engine_services.h"
#include "kba/orv_global.h"
#include "kba/orv_transport.h"
#include "kba/vector/document/guide_line.h"
#include "kba/vector/document/palette.h"
#include "kba/vector/document/tests/document_fixture.h"
#include "kba/vector/engine/stock_objects.h"
#include "kba/vector/model/units.h"
#include "platform/win/process.h"
#include "platform/com/hresult.h"

namespace kelvo::test {
namespace {

// String properties travel as a pointer packed into the 64-bit property value. Casting through
// intptr_t first brings it to pointer width, so the cast is well formed in 32-bit builds too.
const char* Text(int64_t value) { return reinterpret_cast<const char*>(static_cast<intptr_t>(value)); }

// Writes one property through the general property call: the leading 1 selects writing, and the id
// and value are arrays of length one. The name goes in as a pointer, the reverse of what Text
// does.
HRESULT Rename(IOrvVirtualLayers* layers, int32_t layer, const char* name) {
  const uint32_t id = kLayerName;
  int64_t value = reinterpret_cast<intptr_t>(name);
  return layers->Properties(1, layer, &id, &value, 1);
}

// New objects go to the current layer only while it is shown and not locked.
TEST_F(DocumentTest, TheCurrentLayerTakesNewObjectsOnlyWhileShownAndUnlocked) {
  const struct {
    int64_t visible, locked;
    // The answer is a yes or no carried in an HRESULT: 1 for accessible is the value of S_FALSE
    // and 0 for not accessible that of S_OK. A caller has to compare the number, because SUCCEEDED
    // holds for both.
    HRESULT accessible;
  } cases[] = {{1, 0, 1}, {0, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "visible " << c.visible << ", locked " << c.locked);
    const uint32_t ids[] = {kLayerVisible, kLayerLocked};
    int64_t values[] = {c.visible, c.locked};
    // Both properties are written in one call on layer 0, which is the current layer of a new
    // document. Each case sets both, so nothing carries over from the case before.
    ASSERT_EQ(layers_->Properties(1, 0, ids, values, 2), S_OK);
    EXPECT_EQ(KvdIsActiveLayerAccessible(layers_), c.accessible);
  }
  EXPECT_EQ(KvdIsActiveLayerAccessible(nullptr), E_INVALIDARG);
}

TEST_F(DocumentTest, ANewDocumentHasItsMasterPageItsPageTheBaseLayerAndTheMarginGuides) {
  // The count leaves out the master page although it sits in the same list: two nodes give a count
  // of 1. Index 0 is therefore the master page here and ordinary pages start at 1.
  EXPECT_EQ(document_->GetPageCount(), 1);
  EXPECT_EQ(data_->GetPageCount(), 1);
  EXPECT_EQ(data_->GetMasterPage(), data_->GetPage(0));
  EXPECT_EQ(data_->GetPrevPage(data_->GetFirstPage()), data_->GetMasterPage());
  EXPECT_EQ(LayerNames(), (std::vector<std::vector<std::string>>{{"@#!BASE_LAYER"}, {"@#!BASE_LAYER"}}));
  EXPECT_STREQ(Text(Property(0, kLayerName)), "Base Layer");  // shown under its reserved name's text
  EXPECT_EQ(Property(0, kLayerVisible), 1);
  EXPECT_EQ(Property(0, kLayerPrintable), 1);
  EXPECT_EQ(Property(0, kLayerLocked), 0);
  // Starts at a value that is no layer index, so a call that succeeds without writing its result
  // is noticed.
  int32_t current = -5;
  ASSERT_EQ(layers_->GetCurrentLayer(&current), S_OK);
  EXPECT_EQ(current, 0);

  // Four limited lines on the master page, 5000 units inside the page, none on the page.
  RECT page{};
  ASSERT_EQ(document_->GetPageRect(&page), S_OK);
  std::vector<std::vector<int32_t>> lines;
  CStdServer* guides = CKWDoc::PageOf(data_->GetMasterPage())->GuideLines();
  for (CStdNode* at = guides->GetFirst(); at; at = guides->GetNext(at)) {
    tagGUIDELINEDATA line;
    CKWDoc::GuideOf(at)->GetData(&line);
    lines.push_back({static_cast<int32_t>(line.flags), line.position, line.start, line.end});
  }
  const int32_t l = page.left + 5000, t = page.top + 5000, r = page.right - 5000, b = page.bottom - 5000;
  // Flag 2 marks a limited line and 1 a horizontal one, so 3 is a limited horizontal line. The
  // lines run round the page, the last two from the larger coordinate to the smaller. For A4 the
  // page starts at 2016320, 1351500, so the first line lies at 1356500 and runs from 2021320 to
  // 2221320.
  EXPECT_EQ(lines, (std::vector<std::vector<int32_t>>{{3, t, l, r}, {2, r, t, b}, {3, b, r, l}, {2, l, b, t}}));
  EXPECT_EQ(CKWDoc::PageOf(data_->GetFirstPage())->GuideLines()->GetCount(), 0u);
}

// The byte table of the page setup a new A4 document holds.
TEST_F(DocumentTest, ThePageSetupRecordHoldsItsFieldsAtTheirOffsets) {
  tagORVPAGESETUP setup{};
  // The caller states the record's size before the call. One byte less than the full 144 is
  // refused, even though the buffer behind it is large enough.
  setup.size = 143;
  EXPECT_EQ(layers_->GetPageSetup(&setup), E_INVALIDARG);
  setup.size = 144;
  ASSERT_EQ(layers_->GetPageSetup(&setup), S_OK);
  uint8_t bytes[144];
  std::memcpy(bytes, &setup, sizeof bytes);
  // Copying four bytes out avoids reading an int32_t through a byte pointer, and the layout is
  // checked by raw offset, independent of the field names in the struct.
  const auto word = [&bytes](size_t at) {
    int32_t value;
    std::memcpy(&value, bytes + at, 4);
    return value;
  };
  // With these sizes left is 2016320 and top is 1351500. The sheet rectangle stands at offsets 100
  // to 112 and the page rectangle at 116 to 128, both in the order left, top, right, bottom.
  const int32_t left = (4242640 - 210000) / 2, top = (3000000 - 297000) / 2;
  const std::vector<std::pair<size_t, int32_t>> table = {
      {0, 144},      {4, 0x0E51},   {8, 0x03FF},    {12, static_cast<int32_t>(0x83D40FBF)},
      {16, 0x11D218B7}, {28, 0},    {32, 0xFFFFFF}, {36, 0},        {40, 210000},  {44, 297000},
      {48, 5000},    {52, 5000},    {56, -5000},    {60, -5000},    {64, 0},       {68, 0},
      {72, 10},      {76, 5},       {80, 10000},    {84, 10000},    {88, 1},       {92, 1},
      {96, 0},       {100, 0},      {104, 0},       {108, 4242640}, {112, 3000000}, {116, left},
      {120, top},    {124, left + 210000}, {128, top + 297000}, {132, left}, {136, top}, {140, 25400},
  };
  for (const auto& [offset, value] : table) EXPECT_EQ(word(offset), value) << "offset " << offset;
  // The unit's id ends with its eight bytes as they stand.
  EXPECT_EQ(std::memcmp(bytes + 20, "\x9F\xDB\x00\x00\x44\x05\x0E\x60", 8), 0);
}

// The sheet follows the page size; the page lies centred on it.
TEST_F(DocumentTest, ThePageSizeChoosesTheSheetAndCentresThePage) {
  struct Case {
    SIZE page;
    int32_t sheet_right, sheet_bottom;
  };
  // The smaller sheet takes pages up to and including its own size. One unit more in either
  // direction, 4242641 wide or 3000001 high, selects a sheet ten times as large each way. The 1 by
  // 1 page shows the rounding: (4242640 - 1) / 2 gives 2121319, the odd unit falling to the right
  // and bottom.
  const Case cases[] = {
      {{210000, 297000}, 4242640, 3000000},   {{4242640, 3000000}, 4242640, 3000000},
      {{4242641, 1000}, 42426400, 30000000},  {{1000, 3000001}, 42426400, 30000000},
      {{1, 1}, 4242640, 3000000},
  };
  for (const Case& c : cases) {
    IOrvDocument* document = nullptr;
    void* made = nullptr;
    // Each case makes its own document, because the page size is given to Create; the fixture's
    // document has already been created.
    ASSERT_EQ(KgiCreateInstance(CLSID_DocUnknown, nullptr, CLSCTX_INPROC_SERVER, IID_IOrvDocument, &made), S_OK);
    document = static_cast<IOrvDocument*>(made);
    ASSERT_EQ(document->Create(1, 0, 1, nullptr, &c.page), S_OK);
    IOrvVirtualLayers* layers = nullptr;
    ASSERT_EQ(document->GetVirtualLayers(&layers), S_OK);
    tagORVPAGESETUP setup{};
    setup.size = sizeof setup;
    ASSERT_EQ(layers->GetPageSetup(&setup), S_OK);
    EXPECT_EQ(setup.sheet.right, c.sheet_right) << c.page.cx;
    EXPECT_EQ(setup.sheet.bottom, c.sheet_bottom) << c.page.cx;
    EXPECT_EQ(setup.page.left, (c.sheet_right - c.page.cx) / 2);
    EXPECT_EQ(setup.page.top, (c.sheet_bottom - c.page.cy) / 2);
    EXPECT_EQ(setup.page.right - setup.page.left, c.page.cx);
    EXPECT_EQ(setup.page.bottom - setup.page.top, c.page.cy);
    // The document data's sheet and the margin guide lines follow.
    CKWDoc* data = KvdGetKWDocFromIUnknownNR(document);
    // Without a base layer nothing has changed yet: the document is new, not dirty.
    EXPECT_TRUE(data->IsDirty(1));
    EXPECT_FALSE(data->IsDirty(0));
    // IsDirty(1) also answers true for a document that is merely new, while IsDirty(0) leaves
    // newness out. Setting the dirty state and clearing it again ends the newness, so afterwards
    // even IsDirty(1) is false.
    data->SetDirty(1);
    data->SetDirty(0);
    EXPECT_FALSE(data->IsDirty(1));
    EXPECT_EQ(data->GetSheetUnit()->width, c.sheet_right);
    EXPECT_EQ(data->GetPageRect()->left, setup.page.left);
    tagGUIDELINEDATA first;
    // The first guide line of the master page is the upper margin, so its position shows that the
    // margins were computed from this page's place on the sheet.
    CKWDoc::GuideOf(CKWDoc::PageOf(data->GetMasterPage())->GuideLines()->GetFirst())->GetData(&first);
    EXPECT_EQ(first.position, setup.page.top + 5000);
    layers->Release();
    // The data pointer is borrowed from the document and never released here, so its last use has
    // to come before this release.
    document->Release();
  }
}

// Every interface the aggregate answers leads back to one identity, and to each other.
TEST_F(DocumentTest, TheAggregatesInterfacesShareOneIdentitySymmetricallyAndTransitively) {
  const IID* answered[] = {&IID_IUnknown,      &IID_IOrvDocument,      &IID_IOrvViewServer,    &IID_IOrvTool,
                           &IID_IOrvToolHost, &IID_IOrvTransportCore, &IID_IOrvTransportSide};
  // These interfaces belong to separate objects as far as the aggregate is concerned: the virtual
  // layers and guide lines are reached through getters on the document, and QueryInterface on any
  // part has to refuse all three.
  const IID* refused[] = {&IID_IOrvVirtualLayers, &IID_IOrvGuideLines, &IID_IOrvZoomStorage};
  IUnknown* identity = nullptr;
  ASSERT_EQ(document_->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)), S_OK);
  EXPECT_NE(static_cast<void*>(identity), static_cast<void*>(document_));  // the aggregate, not one of its parts
  // AddRef returns the count after adding, so subtracting 1 gives the count as it stood. The
  // Release that follows undoes the probe.
  const ULONG baseline = identity->AddRef() - 1;
  identity->Release();
  const auto ask = [](IUnknown* from, const IID* iid) {
    // The result starts as a non-null dummy, so a refusal that fails to clear it breaks the check
    // that success and a non-null pointer go together. The caller owns the reference in whatever
    // is returned.
    void* out = reinterpret_cast<void*>(1);
    const HRESULT result = from->QueryInterface(*iid, &out);
    EXPECT_EQ(SUCCEEDED(result), out != nullptr);
    return static_cast<IUnknown*>(out);
  };
  // The fixed seed makes each run draw the same interfaces. There are 7 * 7 * 7 = 343 ordered
  // triples, so the 200 rounds sample them and do not cover them all.
  std::mt19937 random(81);
  for (int round = 0; round < 200; ++round) {
    const IID* a = answered[random() % std::size(answered)];
    const IID* b = answered[random() % std::size(answered)];
    const IID* c = answered[random() % std::size(answered)];
    IUnknown* via_a = ask(identity, a);
    IUnknown* a_to_b = ask(via_a, b);
    IUnknown* b_to_a = ask(a_to_b, a);
    IUnknown* b_to_c = ask(a_to_b, c);
    IUnknown* a_to_c = ask(via_a, c);
    ASSERT_TRUE(via_a && a_to_b && b_to_a && b_to_c && a_to_c);
    // COM promises a stable pointer for IUnknown only. Comparing the other interfaces by address
    // asks for more: the aggregate must answer with the same part each time, and an interface
    // object made anew for each query would fail here.
    EXPECT_EQ(b_to_a, via_a);  // symmetry
    EXPECT_EQ(b_to_c, a_to_c);  // transitivity
    for (IUnknown* part : {via_a, a_to_b, b_to_a, b_to_c, a_to_c}) {
      IUnknown* back = ask(part, &IID_IUnknown);
      EXPECT_EQ(back, identity);  // identity
      back->Release();
      // A refusal hands back null, so there is nothing to release; an interface wrongly granted
      // would also upset the final reference count.
      const IID* other = refused[random() % std::size(refused)];
      EXPECT_EQ(ask(part, other), nullptr);
    }
    for (IUnknown* part : {via_a, a_to_b, b_to_a, b_to_c, a_to_c}) part->Release();
  }
  EXPECT_EQ(identity->AddRef() - 1, baseline);  // every answer carried one reference, given back
  // The first release returns the AddRef made inside the check above, the second the reference
  // that the opening QueryInterface gave.
  identity->Release();
  identity->Release();
}

TEST_F(DocumentTest, TheDocumentLivesWhileAnyOfItsInterfacesIsHeldAndIsCounted) {
  // The fixture's document and the engine's own objects may already be counted, so the checks use
  // the difference from this starting value.
  const long before = KbaLiveObjectCount();
  IOrvDocument* document = MakeDocument();
  ASSERT_NE(document, nullptr);
  // The whole aggregate counts as one live object, however many interfaces it answers.
  EXPECT_EQ(KbaLiveObjectCount(), before + 1);
  EXPECT_EQ(DllCanUnloadNow(), S_FALSE);
  IUnknown* identity = nullptr;
  // The second reference has to be taken before the first is released; otherwise the count would
  // reach zero and the document would be gone.
  document->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity));
  document->Release();
  EXPECT_EQ(KbaLiveObjectCount(), before + 1);  // the identity keeps it
  EXPECT_EQ(KvdGetKWDocFromIUnknownNR(identity)->GetPageCount(), 1);
  identity->Release();
  EXPECT_EQ(KbaLiveObjectCount(), before);
}

TEST_F(DocumentTest, TheDocumentKnowsItsOwnerThreadItsUnitAndWhoWantsToHearOfChanges) {
  DWORD owner = 0;
  EXPECT_EQ(document_->GetThreadId(nullptr), E_INVALIDARG);
  ASSERT_EQ(document_->GetThreadId(&owner), S_OK);
  EXPECT_EQ(owner, GetCurrentThreadId());
  // SetThread makes the calling thread the owner, so it is run on another one. The join ensures
  // the change is finished before it is read.
  std::thread([this] { document_->SetThread(); }).join();
  ASSERT_EQ(document_->GetThreadId(&owner), S_OK);
  // The current thread is still running, so the system cannot have given its id to the other
  // thread, and the two ids must differ.
  EXPECT_NE(owner, GetCurrentThreadId());

  IOrvUnit* unit = nullptr;
  ASSERT_EQ(document_->GetUnit(&unit), S_OK);
  GUID id{};
  unit->GetId(&id);
  EXPECT_EQ(id.Data1, 0x83D40FBFu);  // the first unit kind, as the page setup names it
  unit->Release();

  std::vector<int> heard;
  // The callback is a plain function pointer, which only a lambda without captures converts to.
  // The list therefore reaches it through the data pointer registered beside it.
  ASSERT_EQ(document_->SetDirtyCallback([](int dirty, void* data) { static_cast<std::vector<int>*>(data)->push_back(dirty); },
                                        &heard), S_OK);
  // The edit reports 1 and clearing the state reports 0, which gives the two entries in that
  // order.
  ASSERT_EQ(Rename(layers_, 0, "Changed"), S_OK);
  ASSERT_EQ(document_->SetDirty(0), S_OK);
  EXPECT_EQ(heard, (std::vector<int>{1, 0}));

  // A document made but not yet created has no data: its operations say so.
  void* made = nullptr;
  ASSERT_EQ(KgiCreateInstance(CLSID_DocUnknown, nullptr, CLSCTX_INPROC_SERVER, IID_IOrvDocument, &made), S_OK);
  auto* bare = static_cast<IOrvDocument*>(made);
  // The page count is a plain number and not an HRESULT, so the absence of data is told by -1. A
  // created document answers 0 or more.
  EXPECT_EQ(bare->GetPageCount(), -1);
  EXPECT_EQ(bare->AddPageAfter(0), E_UNEXPECTED);
  EXPECT_EQ(bare->SetDirty(1), E_UNEXPECTED);
  IOrvVirtualLayers* layers = nullptr;
  // The layers interface can be had before Create; it is the operations on it that fail until the
  // document has data.
  ASSERT_EQ(bare->GetVirtualLayers(&layers), S_OK);
  int32_t index = 0;
  EXPECT_EQ(layers->AddLayer(-1, &index, nullptr, nullptr, 0), E_UNEXPECTED);
  layers->Release();
  bare->Release();
}

// One edit with all that it must cause. The result is compared exactly, so S_FALSE for an edit
// that changes nothing is distinct from S_OK, and the reports are the complete list, so an extra
// event fails as well as a lacking one.
struct Step {
  const char* what;
  std::function<HRESULT(IOrvDocument*, IOrvVirtualLayers*)> run;
  HRESULT result;
  std::vector<Report> reports;
  std::vector<std::vector<std::string>> names;  // every page's layers after the step
};


// A script of page and layer edits: each reports its events in order with the view commands
// around the change, and changes every page at once.
TEST_F(DocumentTest, PageAndLayerEditsReportTheirEventsInOrderAndChangeEveryPage) {
  const std::string base = "@#!BASE_LAYER";
  // The steps share one document, and each starts from what the one before left. Inserting,
  // removing or reordering a step changes the indices, names and page counts expected further
  // down.
  const std::vector<Step> steps = {
      {"add a layer above the base layer",
       [](IOrvDocument*, IOrvVirtualLayers* layers) {
         // Events 401 and 402 carry the layer and then the id of each property written, so this
         // step reports layer 1 with ids 0 and 3 for the name and the lock.
         const uint32_t ids[] = {kLayerName, kLayerLocked};
         const int64_t values[] = {reinterpret_cast<intptr_t>("Ink"), 1};
         int32_t index = -1;
         const HRESULT result = layers->AddLayer(0, &index, ids, values, 2);
         // A wrong index is turned into E_FAIL, so the one comparison of results also covers the
         // output parameter. Adding after layer 0 must give index 1.
         return index == 1 ? result : E_FAIL;
       },
       S_OK,
       {View(8), Event(401, {1, 0, 3}), Event(402, {1, 0, 3}), View(9), Event(404, {1})},
       {{base, "Ink"}, {base, "Ink"}}},
      {"rename it", [](IOrvDocument*, IOrvVirtualLayers* layers) { return Rename(layers, 1, "Sky"); }, S_OK,
       {Event(401, {1, 0}), View(8), View(9), Event(402, {1, 0})},
       {{base, "Sky"}, {base, "Sky"}}},
      {"move it to the bottom", [](IOrvDocument*, IOrvVirtualLayers* layers) { return layers->MoveLayer(1, -1); },
       S_OK, {Event(407, {1, 0}), View(8), View(9), Event(408, {1, 0})},
       {{"Sky", base}, {"Sky", base}}},
      {"a move to where it is", [](IOrvDocument*, IOrvVirtualLayers* layers) { return layers->MoveLayer(1, 0); },
       S_FALSE, {}, {{"Sky", base}, {"Sky", base}}},
      {"a move onto itself", [](IOrvDocument*, IOrvVirtualLayers* layers) { return layers->MoveLayer(1, 1); },
       E_INVALIDARG, {}, {{"Sky", base}, {"Sky", base}}},
      {"move it back up", [](IOrvDocument*, IOrvVirtualLayers* layers) { return layers->MoveLayer(0, 1); }, S_OK,
       {Event(407, {0, 1}), View(8), View(9), Event(408, {0, 1})},
       {{base, "Sky"}, {base, "Sky"}}},
      {"make it current", [](IOrvDocument*, IOrvVirtualLayers* layers) { return layers->SetCurrentLayer(1); }, S_OK,
       {Event(403, {1, 0})}, {{base, "Sky"}, {base, "Sky"}}},
      {"the same again", [](IOrvDocument*, IOrvVirtualLayers* layers) { return layers->SetCurrentLayer(1); }, S_OK,
       {}, {{base, "Sky"}, {base, "Sky"}}},
      {"add a page after the first", [](IOrvDocument* document, IOrvVirtualLayers*) { return document->AddPageAfter(1); },
       S_OK, {Event(433, {2})}, {{base, "Sky"}, {base, "Sky"}, {base, "Sky"}}},
      {"add a layer at the bottom",
       [](IOrvDocument*, IOrvVirtualLayers* layers) {
         const uint32_t id = kLayerName;
         const int64_t value = reinterpret_cast<intptr_t>("Paper");
         int32_t index = -1;
         // An index of -1 puts the layer below all others, at 0. That moves the current layer from
         // 1 to 2, which event 403 reports as the new index followed by the old one.
         const HRESULT result = layers->AddLayer(-1, &index, &id, &value, 1);
         return index == 0 ? result : E_FAIL;
       },
       S_OK,
       {View(8), Event(401, {0, 0}), Event(402, {0, 0}), View(9), Event(404, {0}), Event(403, {2, 1})},
       {{"Paper", base, "Sky"}, {"Paper", base, "Sky"}, {"Paper", base, "Sky"}}},
      {"delete the base layer", [](IOrvDocument*, IOrvVirtualLayers* layers) { return layers->DeleteLayer(1); }, S_OK,
       {Event(405, {1}), View(8), View(9), Event(406, {1})},
       {{"Paper", "Sky"}, {"Paper", "Sky"}, {"Paper", "Sky"}}},
      {"delete a layer there is not", [](IOrvDocument*, IOrvVirtualLayers* layers) { return layers->DeleteLayer(2); },
       E_INVALIDARG, {}, {{"Paper", "Sky"}, {"Paper", "Sky"}, {"Paper", "Sky"}}},
      {"delete the first page", [](IOrvDocument* document, IOrvVirtualLayers*) { return document->DeletePage(1); },
       S_OK, {Event(434, {1}), View(8), View(9), Event(435, {1})}, {{"Paper", "Sky"}, {"Paper", "Sky"}}},
      {"delete the master page", [](IOrvDocument* document, IOrvVirtualLayers*) { return document->DeletePage(0); },
       E_FAIL, {}, {{"Paper", "Sky"}, {"Paper", "Sky"}}},
      {"delete the only page", [](IOrvDocument* document, IOrvVirtualLayers*) { return document->DeletePage(1); },
       E_FAIL, {}, {{"Paper", "Sky"}, {"Paper", "Sky"}}},
      {"delete a page there is not", [](IOrvDocument* document, IOrvVirtualLayers*) { return document->DeletePage(2); },
       E_INVALIDARG, {}, {{"Paper", "Sky"}, {"Paper", "Sky"}}},
      {"a bulk update holds back the layer events until its end",
       [](IOrvDocument*, IOrvVirtualLayers* layers) {
         // Between the two calls the rename and the change of current layer send none of their own
         // events; the view commands still go out, and a single 409 follows at the end. The result
         // is kept in a variable so that the closing call is reached even when an edit fails.
         layers->BeginEndUpdate(1);
         HRESULT result = Rename(layers, 0, "Card");
         if (SUCCEEDED(result)) result = layers->SetCurrentLayer(0);
         layers->BeginEndUpdate(0);
         return result;
       },
       S_OK, {View(8), View(9), Event(409)}, {{"Card", "Sky"}, {"Card", "Sky"}}},
  };
  for (const Step& step : steps) {
    // Clearing the log before each step keeps the fixture's setup and earlier steps out of the
    // comparison. The checks do not stop the loop, so a failure is followed by the remaining
    // steps, each named by its text.
    observer_.reports.clear();
    EXPECT_EQ(step.run(document_, layers_), step.result) << step.what;
    EXPECT_EQ(observer_.reports, step.reports) << step.what;
    EXPECT_EQ(LayerNames(), step.names) << step.what;
  }
  int32_t current = -1;
  layers_->GetCurrentLayer(&current);
  // The current layer went from 1 to 2 when a layer was added at the bottom, back down when the
  // base layer below it was deleted, and to 0 in the bulk update.
  EXPECT_EQ(current, 0);
}

TEST_F(DocumentTest, PagesAreInsertedDetachedAndPutBack) {
  int32_t index = -5;
  tagORVPAGE_RT record{};
  record.header.size = sizeof record;
  record.zoom_flags = 1;
  record.zoom = {1, 2, 3, 4};
  CStdNode* master = data_->GetMasterPage();
  // The index names the page to insert after, so -1 puts the new one before everything, even the
  // master page, and index 0 no longer finds the node saved above.
  ASSERT_EQ(document_->InsertPage(-1, &index, &record), S_OK);
  EXPECT_EQ(index, 0);
  CStdNode* head = data_->GetPage(0);
  EXPECT_NE(head, master);  // at the head of the list
  EXPECT_EQ(CKWDoc::PageOf(head)->zoom.zoom.right, 3);
  EXPECT_EQ(document_->InsertPage(7, &index, nullptr), E_INVALIDARG);
  ASSERT_EQ(document_->InsertPage(2, &index, nullptr), S_OK);
  EXPECT_EQ(index, 3);
  // Two nodes at the start and two insertions make four in the list, and the count leaves one out:
  // 4 - 1 = 3.
  EXPECT_EQ(document_->GetPageCount(), 3);

  // A detached page keeps its node and goes back where it was, with its neighbour's layers.
  CStdNode* second = data_->GetPage(2);
  // The hold stands for the page while it is out of the list. It is handed over once, either to
  // RestorePage, which puts the page back, or to FreeDetachedPage, which gives it up.
  tagORVPAGEHOLD* hold = nullptr;
  ASSERT_EQ(document_->DetachPage(2, &hold), S_OK);
  EXPECT_EQ(document_->GetPageCount(), 2);
  // The rename happens while the page is out of the list and so cannot reach it. The page has to
  // take the new name on its return, or its layers would differ from those of the other pages.
  ASSERT_EQ(Rename(layers_, 0, "Renamed"), S_OK);
  observer_.reports.clear();
  ASSERT_EQ(document_->RestorePage(hold), S_OK);
  // Comparing node addresses shows that the same node returns and not a copy, so pointers to it
  // stay good across detaching and restoring.
  EXPECT_EQ(data_->GetPage(2), second);
  EXPECT_EQ(std::string(CKWDoc::PageOf(second)->Layer(0)->name), "Renamed");
  EXPECT_EQ(observer_.reports, (std::vector<Report>{View(8), View(9), Event(433, {2})}));
  ASSERT_EQ(document_->DetachPage(3, &hold), S_OK);
  EXPECT_EQ(document_->FreeDetachedPage(hold), S_OK);
  EXPECT_EQ(document_->GetPageCount(), 2);
}

TEST_F(DocumentTest, VirtualLayerPropertiesReadAndWriteThePageSetup) {
  // The snap range is one setting of two layers.
  const uint32_t range = kLayerSnapRange;
  int64_t value = 42;
  ASSERT_EQ(layers_->Properties(1, kLayerMasterGuides, &range, &value, 1), S_OK);
  EXPECT_EQ(Property(kLayerGuides, kLayerSnapRange), 42);
  // Booleans answer the bit as it is stored.
  EXPECT_EQ(Property(kLayerGrid, kLayerVisible), 0);
  // A set boolean may read as 4 or 0x400, not just 1, so a reader should test for nonzero.
  EXPECT_EQ(Property(kLayerGrid, kLayerSnap), 4);
  EXPECT_EQ(Property(kLayerMasterPage, kLayerVisible), 0x400);
  EXPECT_EQ(Property(kLayerPageSetup, kLayerUnitsPerInch), 25400);
  EXPECT_STREQ(Text(Property(kLayerGrid, kLayerName)), "Grid");
  EXPECT_STREQ(Text(Property(kLayerPageSetup, kLayerName)), "Page Setup");
  // Names of virtual layers and the page setup's last three are read only; unknown ids and
  // layers are refused.
  struct Refused {
    int32_t layer;
    uint32_t id;
  };
  // Layer -6 is the page setup and id 0 the name. The last two entries are an id that an ordinary
  // layer does not have and a layer that does not exist.
  for (const Refused r : {Refused{-1, 0}, Refused{-2, 0}, Refused{-5, 0}, Refused{-6, 0}, Refused{-6, 19},
                          Refused{-6, 20}, Refused{-6, 21}, Refused{-4, 3}, Refused{-7, 1}, Refused{0, 9}, Refused{5, 1}}) {
    int64_t any = 1;
    EXPECT_EQ(layers_->Properties(1, r.layer, &r.id, &any, 1), E_INVALIDARG) << r.layer << ' ' << r.id;
  }
  int32_t writable = -1;
  // Being supported and being writable are separate answers: this property can be read, yet its
  // writable flag comes back 0.
  EXPECT_EQ(layers_->IsPropertySupported(-6, 19, &writable), S_OK);
  EXPECT_EQ(writable, 0);
  // S_FALSE means that the layer exists but lacks the property; E_INVALIDARG means that there is
  // no such layer.
  EXPECT_EQ(layers_->IsPropertySupported(0, kLayerValue, &writable), S_FALSE);
  EXPECT_EQ(layers_->IsPropertySupported(-7, 0, &writable), E_INVALIDARG);
  // The origin on the sheet and relative to the page follow each other.
  const POINT origin{100, 200};
  const uint32_t relative = kLayerOrigin;
  // A point is passed by address, like a string. With the A4 page at 2016320, 1351500, the offset
  // 100, 200 puts the origin at 2016420, 1351700 on the sheet.
  value = reinterpret_cast<intptr_t>(&origin);
  observer_.reports.clear();
  ASSERT_EQ(layers_->Properties(1, kLayerPageSetup, &relative, &value, 1), S_OK);
  RECT page{};
  document_->GetPageRect(&page);
  EXPECT_EQ(data_->GetOrigin().x, page.left + 100);
  EXPECT_EQ(data_->GetOrigin().y, page.top + 200);
  EXPECT_EQ(observer_.reports, (std::vector<Report>{Event(401, {-6, 17}), Event(441), Event(402, {-6, 17})}));
  // A layer record with the name of an existing layer adds nothing.
  const char name[] = "@#!BASE_LAYER";
  // The record has variable length: the fixed part, then the name with its closing zero. Its
  // stated size must cover both.
  std::vector<uint8_t> block(sizeof(tagORVLAYER_RT) + sizeof name);
  auto* record = reinterpret_cast<tagORVLAYER_RT*>(block.data());
  record->header.size = static_cast<uint32_t>(block.size());
  record->header.type = kRecordLayer;
  // The offset counts from the payload behind the 36-byte header, so 36 + 16 = 52 is where the
  // name begins.
  record->name = 16;
  record->index = 3;
  std::memcpy(block.data() + sizeof(tagORVLAYER_RT), name, sizeof name);
  int32_t index = -1;
  ASSERT_EQ(layers_->AddLayerFromRecord(0, &index, record), S_OK);
  EXPECT_EQ(index, 0);
  // The call writes into the record: -1 replaces the index 3 it came with, while the output
  // parameter gives the index of the layer already there. The record must therefore be writable
  // memory.
  EXPECT_EQ(record->index, -1);
  EXPECT_EQ(LayerNames().front().size(), 1u);
  record->name = 200;  // a name outside the record
  EXPECT_EQ(layers_->AddLayerFromRecord(0, &index, record), E_INVALIDARG);
}

// A detached layer leaves every page and comes back to its place on every page.
TEST_F(DocumentTest, ALayerIsDetachedFromEveryPageAndPutBack) {
  ASSERT_EQ(document_->AddPageAfter(1), S_OK);
  const uint32_t id = kLayerName;
  const int64_t name = reinterpret_cast<intptr_t>("Top");
  int32_t index = -1;
  ASSERT_EQ(layers_->AddLayer(0, &index, &id, &name, 1), S_OK);
  ASSERT_EQ(layers_->SetCurrentLayer(1), S_OK);
  const std::string base = "@#!BASE_LAYER";
  tagORVLAYERHOLD* hold = nullptr;
  EXPECT_EQ(layers_->DetachLayer(2, &hold), E_INVALIDARG);
  // The refused call must leave the layers alone. Had it detached the base layer anyway, the next
  // detach at 0 would take "Top".
  EXPECT_EQ(layers_->DetachLayer(0, nullptr), E_INVALIDARG);
  observer_.reports.clear();
  ASSERT_EQ(layers_->DetachLayer(0, &hold), S_OK);
  EXPECT_EQ(LayerNames(), (std::vector<std::vector<std::string>>(3, {"Top"})));
  int32_t current = -1;
  layers_->GetCurrentLayer(&current);
  // Layer 1 was current, and with the layer below it gone the same layer is now 0. Restoring moves
  // it back to 1; neither shift sends event 403, unlike adding a layer at the bottom.
  EXPECT_EQ(current, 0);  // it was above the detached layer
  ASSERT_EQ(layers_->RestoreLayer(hold), S_OK);
  EXPECT_EQ(LayerNames(), (std::vector<std::vector<std::string>>(3, {base, "Top"})));
  layers_->GetCurrentLayer(&current);
  EXPECT_EQ(current, 1);
  EXPECT_EQ(observer_.reports, (std::vector<Report>{Event(405, {0}), View(8), View(9), Event(406, {0}), View(8),
                                                    View(9), Event(404, {0})}));
  ASSERT_EQ(layers_->DetachLayer(1, &hold), S_OK);
  // Giving up the hold instead of restoring it makes the removal final on all three pages, the
  // master page included.
  EXPECT_EQ(layers_->FreeDetachedLayer(hold), S_OK);
  EXPECT_EQ(LayerNames(), (std::vector<std::vector<std::string>>(3, {base})));
}

// A whole page setup replaces the document's, keeping its own units per inch; a batch sets the
// properties of several layers.
TEST_F(DocumentTest, APageSetupIsReplacedWholeAndPropertiesGoInBatches) {
  tagORVPAGESETUP setup{};
  setup.size = sizeof setup;
  ASSERT_EQ(layers_->GetPageSetup(&setup), S_OK);
  setup.page_width = 100000;
  setup.units_per_inch = 1;
  // The size is made too small after the fields were edited, so the refusal also has to leave the
  // document unchanged.
  setup.size = 143;
  EXPECT_EQ(layers_->SetPageSetup(&setup), E_INVALIDARG);
  setup.size = 144;
  observer_.reports.clear();
  ASSERT_EQ(layers_->SetPageSetup(&setup), S_OK);
  EXPECT_EQ(observer_.reports, (std::vector<Report>{Event(409)}));
  EXPECT_EQ(Property(kLayerPageSetup, kLayerUnitsPerInch), 25400);
  RECT page{};
  document_->GetPageRect(&page);
  // The record still carries the page rectangle of the A4 page, whose left is 2016320. The
  // document computes it afresh from the new width: (4242640 - 100000) / 2 = 2071320.
  EXPECT_EQ(page.left, (4242640 - 100000) / 2);
  EXPECT_EQ(data_->GetPageRect()->left, page.left);

  const uint32_t grid_ids[] = {kLayerStepX, kLayerStepY};
  int64_t grid_values[] = {2540, 5080};
  const uint32_t lock_id = kLayerLocked;
  int64_t locked = 1;
  const uint32_t bad_id = kLayerName;
  int64_t bad = 0;
  // Entries run in order and stop at the first failure, with no rollback. The grid steps and the
  // lock are kept, the read-only grid name fails, and the last entry, which would unlock layer 0
  // again, is not reached.
  tagORVVLBATCHENTRY entries[] = {{kLayerGrid, 2, grid_ids, grid_values}, {0, 1, &lock_id, &locked},
                                  {kLayerGrid, 1, &bad_id, &bad}, {0, 1, &lock_id, &bad}};
  const tagORVVLBATCH batch{4, entries};
  EXPECT_EQ(layers_->PropertiesBatch(1, &batch), E_INVALIDARG);  // the third entry ends it
  EXPECT_EQ(Property(kLayerGrid, kLayerStepY), 5080);
  EXPECT_EQ(Property(0, kLayerLocked), 1);  // the fourth entry never ran
  EXPECT_TRUE(CKWDoc::PageOf(data_->GetFirstPage())->Layer(0)->flags & kLayerBitLocked);
}

// A walk over a layer's objects keeps the views off the document while it lives.
TEST_F(DocumentTest, AnObjectWalkGoesFromTheBottomObjectUpBetweenViewCommands) {
  IOrvObjectEnum* walk = nullptr;
  struct Refused {
    int32_t page, layer;
    HRESULT result;
  };
  for (const Refused r : {Refused{1, -1, E_INVALIDARG}, Refused{2, 0, E_INVALIDARG}, Refused{-1, 0, E_INVALIDARG},
                          Refused{1, 1, E_INVALIDARG}}) {
    EXPECT_EQ(document_->CreateObjectEnum(r.page, r.layer, &walk), r.result) << r.page << ' ' << r.layer;
    EXPECT_EQ(walk, nullptr);
  }
  EXPECT_EQ(document_->CreateObjectEnum(1, 0, nullptr), E_INVALIDARG);
  // A refused walk must send no view command, since there would be no walk whose release could
  // send the closing one.
  EXPECT_TRUE(observer_.reports.empty());

  ASSERT_EQ(document_->CreateObjectEnum(1, 0, &walk), S_OK);
  tagOBJECTDATA place{};
  // Filling the record with 0xFF first means that the null pointers checked below can only have
  // been written by Next.
  std::memset(&place, 0xFF, sizeof place);
  EXPECT_EQ(walk->Next(&place), S_FALSE);  // an empty layer
  EXPECT_EQ(place.object, nullptr);
  EXPECT_EQ(place.layer, nullptr);
  // The closing view command comes with the release and not with the end of the walk, so a walk
  // that is kept holds the views back.
  walk->Release();
  EXPECT_EQ(observer_.reports, (std::vector<Report>{View(8), View(9)}));

  // Three objects in the layer's list, walked in painting order.
  CStdNode* page = data_->GetFirstPage();
  CStdNode* layer = CKWDoc::PageOf(page)->LayerNode(0);
  CStdServer* objects = CKWDoc::PageOf(page)->Layer(0)->Objects();
  std::vector<CStdNode*> nodes;
  EXPECT_EQ(KvdIsLayerEmpty(data_->GetPageServer(), 1, 0), 1);
  // Each node is attached after the current last one, so the list runs from the bottom object to
  // the top and the walk must meet the nodes in this order.
  for (int i = 0; i < 3; ++i) nodes.push_back(objects->Attach(new CStdNode(new CObjBase), objects->GetLast()));
  for (const auto& [at, empty] : std::vector<std::pair<std::pair<int, int>, int>>{
           {{1, 0}, 0}, {{0, 0}, 1}, {{1, 1}, 0}, {{1, -1}, 0}, {{2, 0}, 0}, {{-1, 0}, 0}}) {
    // The answer is 1 only for an existing layer without objects. A page or layer that does not
    // exist also gives 0, so 0 alone does not prove that there are objects.
    EXPECT_EQ(KvdIsLayerEmpty(data_->GetPageServer(), at.first, at.second), empty) << at.first << ' ' << at.second;
  }
  observer_.reports.clear();
  ASSERT_EQ(document_->CreateObjectEnum(1, 0, &walk), S_OK);
  ASSERT_EQ(Rename(layers_, 0, "Walked"), S_OK);  // a change inside the walk's bracket reaches no view
  for (CStdNode* node : nodes) {
    ASSERT_EQ(walk->Next(&place), S_OK);
    EXPECT_EQ(place.object, node);
    EXPECT_EQ(place.layer, layer);
    EXPECT_EQ(place.page, page);
    EXPECT_EQ(static_cast<void*>(place.holder), static_cast<void*>(node->Data()));
  }
  EXPECT_EQ(walk->Next(&place), S_FALSE);
  // Once the walk is at its end it stays there, and a null place is then accepted because there is
  // nothing to write.
  EXPECT_EQ(walk->Next(nullptr), S_FALSE);
  walk->Release();
  EXPECT_EQ(observer_.reports, (std::vector<Report>{View(8), Event(401, {0, 0}), Event(402, {0, 0}), View(9)}));
}

// The global object makes real documents, with the standard palette; the engine's start made
// the transport document.
TEST_F(DocumentTest, TheGlobalObjectMakesDocumentsWithTheStandardPalette) {
  IUnknown* transport = KvdGetTransportDocumentNR();
  ASSERT_NE(transport, nullptr);
  EXPECT_EQ(KvdGetKWDocFromIUnknownNR(transport)->GetPageCount(), 1);
  auto* global = static_cast<IOrvGlobal*>(KvdGetStockClassObject(CLSID_OrvGlobal, IID_IOrvGlobal, 0));
  ASSERT_NE(global, nullptr);
  IUnknown* made = nullptr;
  // At 25400 units per inch this is 8.5 by 11 inches: 8.5 * 25400 = 215900 and 11 * 25400 =
  // 279400.
  const SIZE letter{215900, 279400};
  // The page size travels as an address inside an integer argument, so it has to stay alive for
  // the call.
  ASSERT_EQ(global->CreateDocument(&made, 0, reinterpret_cast<intptr_t>(&letter)), S_OK);
  global->Release();
  CKWDoc* data = KvdGetKWDocFromIUnknownNR(made);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->GetPageRect()->right - data->GetPageRect()->left, 215900);
  ASSERT_EQ(data->GetNumPalettes(), 1);
  CKWPalette* standard = data->GetPalette(0);
  EXPECT_EQ(std::string(standard->GetName()), "Standard");
  ASSERT_EQ(standard->GetCount(), 153);
  // Red in the low byte: FF0000 is entry 4, the last ramp's darkest 790634 entry 152.
  EXPECT_EQ(static_cast<DWORD>(*standard->GetColor(4)), 0x0000FFu);
  // The last of 153 entries has index 152. A COLORREF keeps blue in the high of its three bytes,
  // so red 79, green 06, blue 34 reads as 340679.
  EXPECT_EQ(static_cast<DWORD>(*standard->GetColor(152)), 0x340679u);
  EXPECT_EQ(data->CreateStandardPalette(), S_FALSE);  // it has one already
  // The data and palette pointers are borrowed from this document, so nothing may use them after
  // this release.
  made->Release();
}

}  // namespace
}  // namespace kelvo::test
