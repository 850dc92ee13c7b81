// SPDX-License-Identifier: GPL-3.0-or-later
// The selection of a document made by class, over real rectangles, ellipses and stars, groups
// (nested ones too), locked objects and a hidden and a locked layer: random scripts of picking
// operations against a model of what must be selected, with every figure recounted from the
// document's own lists; the selection following deletions, moves, layer and page changes;
// hits, the walk and object lists; and the drawing that gives way to the user on the headless
// host's clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <utility>
#include <random>
#include <set>
#include <vector>

#include "kba/orv_object.h"
#include "kba/orv_selection.h"
#include "kba/orv_tool_host.h"
#include "kba/orv_undo.h"
#include "kba/style_create.h"
#include "kba/vector/document/selection.h"
#include "kba/vector/document/tests/document_fixture.h"
#include "kba/vector/document/tests/recording_view.h"
#include "kba/vector/model/mapper.h"
#include "kba/vector/objects/object_holder.h"
#include "kba/vector/objects/rect_union.h"
#include "tests/support/dib_canvas.h"
#include "kba/vector/tests/group_marker.h"
#include "kba/vector/tests/shape_records.h"
#include "platform/ui/host_null.h"
#include "platform/ui/queue.h"
#include "platform/ui/user.h"
#include "platform/win/process.h"

namespace kelvo::test {
namespace {

// Both layers are added visible and unlocked by SetUp, so the two names become true only once a
// test sets the property. Populate does so at its end; the tests that use layer 1 directly choose
// its state themselves. Layer 0 is the base layer, which exists before either of them.
constexpr int32_t kHiddenLayer = 1;
constexpr int32_t kLockedLayer = 2;

// Each test gets a new document with three layers on page 1, its selection and a listener on the
// tool host. The building helpers are public because Populate, a free function, calls them from
// outside the class.
class SelectionTest : public DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    // The fill is white so that the drawing tests can tell a drawn shape from the black of an
    // untouched canvas.
    ASSERT_EQ(styleCreateSolidFill(&fill_, document_, RGB(255, 255, 255), kRecordFill, 0), S_OK);
    ASSERT_EQ(document_->GetSelection(&selection_), S_OK);
    void* host = nullptr;
    ASSERT_EQ(document_->QueryInterface(IID_IOrvToolHost, &host), S_OK);
    // Registered before any test selects something, so the listener hears every pair of selection
    // events from the first change on.
    ASSERT_EQ(static_cast<IOrvToolHost*>(host)->AddTool(&listener_, nullptr, nullptr, nullptr, 1, nullptr), S_OK);
    static_cast<IOrvToolHost*>(host)->Release();
    // AddLayer takes the index to insert after and reports the new one: after layer 0 comes 1,
    // after 1 comes 2. The check on the index matters because the tests name layers by these fixed
    // numbers.
    for (int32_t i = 1; i <= 2; ++i) {
      const uint32_t ids[] = {kLayerVisible, kLayerPrintable, kLayerLocked};
      const int64_t values[] = {1, 1, 0};
      int32_t index = 0;
      ASSERT_EQ(layers_->AddLayer(i - 1, &index, ids, values, 3), S_OK);
      ASSERT_EQ(index, i);
    }
  }
  void TearDown() override {
    // The selection is given back before the base class takes the document down. The null check
    // covers a SetUp that stopped at a failed ASSERT before GetSelection, since gtest still runs
    // TearDown then.
    if (selection_) selection_->Release();
    DocumentTest::TearDown();
  }

  // The helpers the scripts' document is built with.
 public:
  // A shape of the class from its record on a layer of page 1.
  tagOBJECTDATA Place(const CLSID& clsid, const std::vector<uint8_t>& record, int32_t layer) {
    void* made = nullptr;
    EXPECT_EQ(KgiCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IOrvObject, &made), S_OK);
    auto* object = static_cast<IOrvObject*>(made);
    // The document is set before the record is applied, because the records built by Shape name
    // fill_, a style that was created in this document.
    object->SetDocument(document_);
    EXPECT_EQ(object->ApplyRecord(AsRecord(record)), S_OK);
    return Insert(object, layer);
  }
  // Takes over one reference of the caller: the Release gives it up whether or not the insertion
  // worked. A caller that wants to use the object afterwards must add a reference of its own
  // first, as the Interrupter test does. The page is fixed to 1, so objects for other pages have
  // to be inserted directly.
  tagOBJECTDATA Insert(IOrvObject* object, int32_t layer) {
    tagOBJECTDATA placed{};
    EXPECT_EQ(document_->InsertObject(object, 1, layer, &placed), S_OK);
    object->Release();
    return placed;
  }
  // Corners run from the top left by way of the top right to the bottom left: {1000, 1000, 3000,
  // 2000} gives (1000,1000), (3000,1000), (3000,2000), (1000,2000). The anchor test counts on the
  // first of them being the top left one.
  static void Frame(RECT r, POINT (&frame)[4]) {
    frame[0] = {r.left, r.top};
    frame[1] = {r.right, r.top};
    frame[2] = {r.right, r.bottom};
    frame[3] = {r.left, r.bottom};
  }
  // A filled shape of the class on the rectangle, its own fields written by `fields`.
  template <typename Fields>
  tagOBJECTDATA Shape(const CLSID& clsid, uint32_t type, RECT r, int32_t layer, Fields fields) {
    POINT f[4];
    Frame(r, f);
    // The class's own fields must be written between the constructor and Finish, which closes the
    // record with its styles. The type number passed here has to belong to the same class as the
    // CLSID, as the two are chosen independently by the caller.
    ObjectRecordBytes record(type, r.right - r.left, r.bottom - r.top, f);
    fields(record);
    return Place(clsid, record.Finish({{fill_, kStyleKindFill}}), layer);
  }
  tagOBJECTDATA Box(RECT r, int32_t layer = 0) {
    return Shape(CLSID_RectObj, 50, r, layer, [](ObjectRecordBytes& b) { b.Put<uint32_t>(1).Put(0.0f); });
  }
  tagOBJECTDATA Oval(RECT r, int32_t layer = 0) {
    return Shape(CLSID_EllipseObj, 51, r, layer, [](ObjectRecordBytes& b) { b.Put(0.0f).Put(0.0f).Put<int32_t>(0); });
  }
  tagOBJECTDATA Star(RECT r, int32_t layer = 0) {
    return Shape(CLSID_StarObj, 53, r, layer, [](ObjectRecordBytes& b) { b.Put<uint32_t>(0).Put<uint32_t>(5).Put(0.5f); });
  }
  // A marker of a group, linked to the group that holds it.
  tagOBJECTDATA Marker(int type, int32_t layer, const tagOBJECTDATA* group) {
    // The reference added here is the one Insert releases. The link is set only after the
    // insertion, since the holder that carries it comes back in the placed data. A null group
    // makes the marker top-level; an end marker is always given the group it ends, and a nested
    // begin marker the group around it.
    auto* marker = new GroupMarker(type);
    marker->AddRef();
    const tagOBJECTDATA placed = Insert(marker, layer);
    if (group) placed.holder->group_link = group->object;
    return placed;
  }
  // Links a placed object into a group.
  static void Join(const tagOBJECTDATA& member, const tagOBJECTDATA& group) {
    // Only the link is written; the node is not moved. A member therefore has to be inserted after
    // its group's begin marker and before its end marker, as the model reads a run from the
    // document order.
    member.holder->group_link = group.object;
  }
  // Lets the begin marker find the end of its run. The end marker itself must already carry the
  // link back to the group, which Marker sets when it is given that group.
  static void Close(const tagOBJECTDATA& group, const tagOBJECTDATA& end) { group.holder->group_end = end.object; }

  CStdServer* Objects(int32_t layer) { return CKWDoc::PageOf(data_->GetPage(1))->Layer(layer)->Objects(); }
  void SetLayer(int32_t layer, uint32_t id, int64_t value) {
    ASSERT_EQ(layers_->Properties(1, layer, &id, &value, 1), S_OK);
  }
  // The entries in the selection's order, by object node.
  std::vector<CStdNode*> Walk() {
    // Steps with 0 as the second argument, so the walk goes into groups and the result holds
    // members and end markers too. A group of two shapes gives four nodes.
    std::vector<CStdNode*> nodes;
    for (SelectionPosition at = selection_->GetFirst(); at; at = selection_->GetNext(at, 0)) {
      tagOBJECTDATA data{};
      EXPECT_EQ(selection_->GetObjectData(at, &data), S_OK);
      nodes.push_back(data.object);
    }
    return nodes;
  }
  // The answer of GetInfo is deliberately not checked here: an empty selection is a valid state
  // whose figures the tests read as well, such as a layer of -1.
  const tagSELECTIONINFO& Info() {
    const tagSELECTIONINFO* info = nullptr;
    selection_->GetInfo(&info);
    return *info;
  }
  // The tool events 430 and 431 since the last call.
  std::vector<uint32_t> TakeBrackets() { return std::exchange(listener_.codes, {}); }
  // A tool of the document's host that hears the selection's events and takes none.
  struct Listener final : IOrvTool {
    // Hands out the listener without counting a reference, in keeping with AddRef and Release,
    // which return fixed numbers. Its life is that of the fixture, not of its references.
    HRESULT QueryInterface(REFIID iid, void** out) override {
      *out = IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IOrvTool) ? this : nullptr;
      return *out ? S_OK : E_NOINTERFACE;
    }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT OnEvent(IOrvTool*, uint32_t code, void* data) override {
      // The start event is answered before the data pointer is touched, as only the two selection
      // events are known here to carry a selection block.
      if (code == kToolStarted) return S_OK;
      if (code == kEventSelectionChanging || code == kEventSelectionChanged) {
        const auto* block = static_cast<const tagSELECTIONEVENT*>(data);
        EXPECT_EQ(block->size, 20u);
        EXPECT_EQ(block->one, 1u);
        EXPECT_NE(block->selection, nullptr);
        codes.push_back(code);
        filled.push_back(block->filled);
      }
      // S_FALSE marks the event as not taken, so listening does not change what the document does
      // with it.
      return S_FALSE;
    }
    // Codes in the order they arrived, until TakeBrackets exchanges them for an empty list. A test
    // that does not empty it first also sees the events of its own preparation.
    std::vector<uint32_t> codes;
    std::vector<uint32_t> filled;
  };

  uint32_t fill_ = 0;
  // A counted reference obtained in SetUp and released in TearDown.
  IOrvSelection* selection_ = nullptr;
  // A member rather than a heap object: it is destroyed after TearDown has run, so the host's
  // pointer to it stays valid while the document is taken down.
  Listener listener_;
};

// ---- the model of the scripts ----

// One top-level item of page 1: the node, and the run of nodes it occupies.
struct Item {
  // For a group or a blend this is the begin marker.
  CStdNode* node;
  int32_t layer;
  // Starts with the node itself, so a plain shape has a run of one and a group ends its run with
  // the end marker.
  std::vector<CStdNode*> run;
};

// Keeps just two pieces of state, the selected top-level nodes in order and the depth of the
// all-layers mode. Runs, types, bounds and layers are read from the document each time, so the
// expected figures do not come from the selection's own bookkeeping.
class SelectionModel {
 public:
  // Both pointers are borrowed from the fixture; the model must not outlive it.
  SelectionModel(CKWDoc* data, IOrvDocument* document) : data_(data), document_(document) {}

  // The top-level items of page 1 in layer order, each layer's in document order.
  std::vector<Item> Items() const {
    std::vector<Item> items;
    CStdServer* layers = CKWDoc::PageOf(data_->GetPage(1))->Layers();
    int32_t index = 0;
    for (CStdNode* l = layers->GetFirst(); l; l = layers->GetNext(l), ++index) {
      CStdServer* objects = static_cast<CKWLayer*>(l->Data())->Objects();
      for (CStdNode* o = objects->GetFirst(); o; o = objects->GetNext(o)) {
        // A linked node belongs to the last item started. A nested begin marker is linked as well,
        // so everything inside falls into the outermost group: outer begin, star, inner begin,
        // box, inner end, outer end become one item with a run of six. This requires a begin
        // marker to come before its members; a linked node at the very start would find no item to
        // join.
        if (CKWDoc::HolderOf(o)->group_link) {
          items.back().run.push_back(o);
        } else {
          items.push_back(Item{o, index, {o}});
        }
      }
    }
    return items;
  }
  const CKWLayer* LayerOf(int32_t index) const { return CKWDoc::PageOf(data_->GetPage(1))->Layer(index); }
  // A layer counts while it is visible and not locked; the all-layers mode lifts both conditions
  // for every layer.
  bool Usable(int32_t layer) const {
    const uint32_t flags = LayerOf(layer)->flags;
    return all_layers > 0 || ((flags & kLayerBitVisible) && !(flags & kLayerBitLocked));
  }
  // The all-layers mode also lifts an object's own lock here, which is why SelectAll may then pick
  // locked objects. Select on a single object and the rectangle pick refuse a locked one in either
  // mode, and the script handles these two cases separately.
  bool Selectable(const Item& item) const {
    if (all_layers > 0) return true;
    return !(CKWDoc::HolderOf(item.node)->flags & kHolderLocked) && Usable(item.layer);
  }
  bool Has(CStdNode* node) const { return std::find(selected.begin(), selected.end(), node) != selected.end(); }
  void Add(const Item& item) {
    // A node already present keeps its old place in the order; selecting it again does not move it
    // to the end.
    if (!Has(item.node)) selected.push_back(item.node);
  }
  void Remove(CStdNode* node) { std::erase(selected, node); }
  template <typename Test>
  void AddWhere(Test test) {
    // Candidates are tried in layer order and, within a layer, in document order, so that is the
    // order in which newly picked items are appended after those already selected.
    for (const Item& item : Items()) {
      if (Usable(item.layer) && Selectable(item) && test(item)) Add(item);
    }
  }
  // The entries the selection must hold, in its order.
  std::vector<CStdNode*> Entries() const {
    std::vector<CStdNode*> nodes;
    const std::vector<Item> items = Items();
    // The order of selection decides between items, the document order within one. With a shape
    // picked before a group, the shape comes first and the group's whole run follows, wherever the
    // two lie in the document.
    for (CStdNode* node : selected) {
      const auto item = std::find_if(items.begin(), items.end(), [node](const Item& i) { return i.node == node; });
      // The found item is used unchecked, so every selected node must still be a top-level item of
      // page 1. That holds in the scripts, as their operations only change the selection and never
      // the document's objects.
      nodes.insert(nodes.end(), item->run.begin(), item->run.end());
    }
    return nodes;
  }
  int Type(CStdNode* node) const { return CKWDoc::HolderOf(node)->GetType(); }
  // Index 0 gives the bounds and 1 the drawn bounds. The rectangles start at zero and the call's
  // answer is ignored, so an object that supplies none yields an empty rectangle.
  RECT Bounds(CStdNode* node, int which) const {
    RECT rects[2]{};
    const tagOBJECTDATA object{nullptr, nullptr, node, CKWDoc::HolderOf(node)};
    document_->GetObjectRects(&object, &rects[0], &rects[1], nullptr);
    return rects[which];
  }

  // Must hold no duplicates, which Add ensures; otherwise Entries would list a run twice.
  std::vector<CStdNode*> selected;  // top-level items in selection order
  // A depth, not a flag: two switches on need two switches off before hidden and locked layers are
  // shut out again.
  int all_layers = 0;

 private:
  CKWDoc* data_;
  IOrvDocument* document_;
};

// RECT has no comparison of its own; as text, two rectangles can be compared and a failure prints
// their numbers.
std::string Text(const RECT& r) {
  return std::to_string(r.left) + ',' + std::to_string(r.top) + ',' + std::to_string(r.right) + ',' +
         std::to_string(r.bottom);
}

// The figures recounted from the document's lists and the model's entries.
void ExpectFigures(const tagSELECTIONINFO& info, const SelectionModel& model, const std::string& step) {
  SCOPED_TRACE(step);
  const std::vector<CStdNode*> entries = model.Entries();
  // Zeroed first, so each total below is counted up from nothing and the two rectangles start
  // empty before they are joined.
  tagSELECTIONINFO want{};
  want.count = static_cast<uint32_t>(entries.size());
  want.layer = -1;
  std::set<int32_t> layers;
  for (const Item& item : model.Items()) {
    if (!model.Has(item.node)) continue;
    layers.insert(item.layer);
    // Only the top-level nodes add to the bounds, so members of a group never widen them. A group
    // contributes just what its begin marker reports.
    JoinRect(&want.bounds, model.Bounds(item.node, 0));
    JoinRect(&want.drawn_bounds, model.Bounds(item.node, 1));
  }
  for (CStdNode* node : entries) {
    CAbsObject* holder = CKWDoc::HolderOf(node);
    const int type = model.Type(node);
    // Counts every entry, end markers and members included. For the nested group of Populate that
    // makes two group begins, two group ends, one star and one rectangle.
    ++want.type_totals[type];
    if (!holder->group_link) {
      if (type == kObjectGroupBegin || type == kObjectBlendBegin) ++want.top_groups;
      continue;
    }
    // From here on only linked nodes are counted. The nested group gives one begin, two ends, a
    // star and a rectangle here, which then become one grouped group, two grouped objects and two
    // direct members.
    ++want.grouped_type_totals[type];
    // End markers appear in the totals by type but are neither a group nor an object, so they must
    // be left out before the counts below.
    if (type == kObjectGroupEnd) continue;
    ++(type == kObjectGroupBegin || type == kObjectBlendBegin ? want.grouped_groups : want.grouped_objects);
    // Direct means that the group holding the node is itself top-level. In the nested group the
    // star and the inner begin marker are direct; the inner rectangle is not, since its group has
    // a link of its own.
    if (!CKWDoc::HolderOf(holder->group_link)->group_link) ++want.direct_members;
  }
  int32_t top_level = 0;
  for (const Item& item : model.Items()) top_level += model.Has(item.node);
  EXPECT_EQ(info.count, want.count);
  EXPECT_EQ(info.top_level, top_level);
  EXPECT_EQ(info.top_groups, want.top_groups);
  EXPECT_EQ(info.grouped_groups, want.grouped_groups);
  EXPECT_EQ(info.grouped_objects, want.grouped_objects);
  EXPECT_EQ(info.direct_members, want.direct_members);
  // Compared one by one over all 11 types, so that a failure names the type. Types index both
  // arrays directly and must therefore stay below 11.
  for (int t = 0; t < 11; ++t) {
    EXPECT_EQ(info.type_totals[t], want.type_totals[t]) << "type " << t;
    EXPECT_EQ(info.grouped_type_totals[t], want.grouped_type_totals[t]) << "type " << t;
  }
  // A layer is named only when all selected items share it. None selected and several layers both
  // give -1, and mixed_layers tells the two apart: 0 for none, 1 for several.
  EXPECT_EQ(info.layer, layers.size() == 1 ? *layers.begin() : -1);
  EXPECT_EQ(info.mixed_layers, layers.size() > 1 ? 1 : 0);
  EXPECT_EQ(Text(info.bounds), Text(want.bounds));
  EXPECT_EQ(Text(info.drawn_bounds), Text(want.drawn_bounds));
  EXPECT_EQ(info.size, 208u);
  EXPECT_EQ(info.type_count, 11u);
  // An empty selection may keep the page an operation took without finding anything.
  if (!entries.empty()) EXPECT_EQ(info.page, 1);
}

// The document of the scripts: shapes on the three layers, a locked shape, a group and a group
// holding a nested group, a locked group, a blend-like run.
void Populate(SelectionTest& t, std::mt19937& random) {
  // All positions come from the caller's generator, so within one build the same seed gives the
  // same document. The order of the calls below is part of that: another shape in between shifts
  // the position of every later one.
  std::uniform_int_distribution<int> place(0, 40);
  const auto box = [&] {
    // Left and top lie in 0..40000 by thousands, the width in 2000..6000 and the height in
    // 1000..5000. No shape is ever empty, and many overlap.
    const LONG x = 1000 * place(random);
    const LONG y = 1000 * place(random);
    return RECT{x, y, x + 2000 + 100 * place(random), y + 1000 + 100 * place(random)};
  };
  // Three shapes on each layer. With the locked shape, the two groups on the base layer, the
  // locked group and the blend, page 1 ends up with 14 top-level items made of 27 nodes.
  for (int32_t layer = 0; layer < 3; ++layer) {
    t.Box(box(), layer);
    t.Oval(box(), layer);
    t.Star(box(), layer);
  }
  t.Box(box(), 0).holder->flags |= kHolderLocked;
  // A group of two shapes, and a group holding a shape and a nested group.
  const tagOBJECTDATA group = t.Marker(kObjectGroupBegin, 0, nullptr);
  // Members are created and linked while their group is still open, which puts them between the
  // two markers in the document order. The end marker is inserted last for the same reason.
  SelectionTest::Join(t.Box(box()), group);
  SelectionTest::Join(t.Oval(box()), group);
  SelectionTest::Close(group, t.Marker(kObjectGroupEnd, 0, &group));
  const tagOBJECTDATA outer = t.Marker(kObjectGroupBegin, 0, nullptr);
  SelectionTest::Join(t.Star(box()), outer);
  // The inner begin marker is linked to the outer group, so it is a member and not a top-level
  // item. The inner group is closed before the outer one, which keeps the runs properly nested.
  const tagOBJECTDATA inner = t.Marker(kObjectGroupBegin, 0, &outer);
  SelectionTest::Join(t.Box(box()), inner);
  SelectionTest::Close(inner, t.Marker(kObjectGroupEnd, 0, &inner));
  SelectionTest::Close(outer, t.Marker(kObjectGroupEnd, 0, &outer));
  // A locked group on the hidden layer, and a blend run on the top layer.
  const tagOBJECTDATA locked = t.Marker(kObjectGroupBegin, kHiddenLayer, nullptr);
  // The lock sits on the begin marker alone, as that is the node the group is selected by; its
  // rectangle stays unlocked.
  locked.holder->flags |= kHolderLocked;
  SelectionTest::Join(t.Box(box(), kHiddenLayer), locked);
  SelectionTest::Close(locked, t.Marker(kObjectGroupEnd, kHiddenLayer, &locked));
  const tagOBJECTDATA blend = t.Marker(kObjectBlendBegin, kLockedLayer, nullptr);
  SelectionTest::Join(t.Oval(box(), kLockedLayer), blend);
  SelectionTest::Join(t.Star(box(), kLockedLayer), blend);
  SelectionTest::Close(blend, t.Marker(kObjectGroupEnd, kLockedLayer, &blend));
  // Hidden and locked only after everything is placed, so the objects go onto ordinary layers and
  // the state of a layer has no part in building the document.
  t.SetLayer(kHiddenLayer, kLayerVisible, 0);
  t.SetLayer(kLockedLayer, kLayerLocked, 1);
}

// The parameter is the seed of the generator that both builds the document and chooses the
// operations.
class SelectionScript : public SelectionTest, public testing::WithParamInterface<uint32_t> {};

TEST_P(SelectionScript, KeepsItsFiguresEqualToARecountOfTheDocument) {
  {
    std::mt19937 random(GetParam());
    Populate(*this, random);
    SelectionModel model(data_, document_);
    // Drops whatever was heard while the document was built, so the first step checks only its own
    // events.
    TakeBrackets();
    std::uniform_int_distribution<int> pick(0, 1000);
    for (int step = 0; step < 160; ++step) {
      const std::vector<Item> items = model.Items();
      // Item, layer and operation are drawn in every step, also when the operation uses only one
      // of them. This keeps the sequence for a seed easy to follow, and adding a draw changes
      // every later step.
      const Item& item = items[pick(random) % items.size()];
      const int32_t layer = pick(random) % 3;
      const int op = pick(random) % 11;
      std::string name;
      HRESULT got = S_OK;
      switch (op) {
        case 0: {
          name = "Select";
          const tagOBJECTDATA object{static_cast<CStdNode*>(nullptr), data_->GetPage(1), item.node,
                                     CKWDoc::HolderOf(item.node)};
          tagOBJECTDATA placed = object;
          // Select wants the layer node as well, which the model's item holds only as an index.
          // Without it the call is refused as incomplete.
          placed.layer = CKWDoc::PageOf(data_->GetPage(1))->LayerNode(item.layer);
          got = selection_->Select(&placed);
          const bool locked = CKWDoc::HolderOf(item.node)->flags & kHolderLocked;
          // The order of the tests matters: an object's own lock fails the call even in the
          // all-layers mode or on a hidden layer, while an unusable layer or a second selection
          // merely changes nothing and gives S_FALSE.
          const HRESULT want = locked ? E_FAIL : (!model.Selectable(item) || model.Has(item.node)) ? S_FALSE : S_OK;
          EXPECT_EQ(got, want) << name;
          if (want == S_OK) model.Add(item);
          break;
        }
        case 1: {
          name = "Deselect";
          // Page and object node are enough to deselect; layer and holder are left null on
          // purpose.
          const tagOBJECTDATA object{nullptr, data_->GetPage(1), item.node, nullptr};
          got = selection_->Deselect(&object);
          EXPECT_EQ(got, model.Has(item.node) ? S_OK : S_FALSE) << name;
          model.Remove(item.node);
          break;
        }
        case 2:
          name = "DeselectAll";
          model.selected.clear();
          selection_->DeselectAll();
          break;
        case 3:
          name = "SelectAll";
          model.selected.clear();
          model.AddWhere([](const Item&) { return true; });
          selection_->SelectAll(1);
          break;
        case 4: {
          name = "Invert";
          // Inverting an empty selection equals selecting everything that may be selected.
          if (model.selected.empty()) {
            model.AddWhere([](const Item&) { return true; });
          } else {
            // Works on a copy of the items, so the selection can change during the loop. Items
            // that stay out leave the order and new ones are appended: with the first and third of
            // four selected, the result is the second, then the fourth.
            for (const Item& i : model.Items()) {
              if (!model.Usable(i.layer)) continue;
              if (model.Has(i.node)) {
                model.Remove(i.node);
              } else if (model.Selectable(i)) {
                model.Add(i);
              }
            }
          }
          selection_->InvertSelection();
          break;
        }
        case 5: {
          name = "SelectInRect";
          const LONG x = 1000 * (pick(random) % 30), y = 1000 * (pick(random) % 30);
          // The width and height may be 0, and many rectangles catch nothing, so replacing with an
          // empty result is tried as well.
          const RECT rect{x, y, x + 1000 * (pick(random) % 30), y + 1000 * (pick(random) % 30)};
          const int add = pick(random) % 2;
          if (!add) model.selected.clear();
          model.AddWhere([&](const Item& i) {
            const RECT b = model.Bounds(i.node, 0);
            // Locked objects are excluded here once more because Selectable lets them through in
            // the all-layers mode, while the rectangle pick never takes them. All four comparisons
            // are strict: a shape that touches the rectangle's edge is not inside.
            return !(CKWDoc::HolderOf(i.node)->flags & kHolderLocked) && rect.left < b.left && b.right < rect.right &&
                   rect.top < b.top && b.bottom < rect.bottom;
          });
          selection_->SelectInRect(1, &rect, add);
          break;
        }
        case 6: {
          name = "SelectLayer";
          const int add = pick(random) % 2;
          if (!add) model.selected.clear();
          model.AddWhere([layer](const Item& i) { return i.layer == layer; });
          selection_->SelectLayer(1, layer, add);
          break;
        }
        case 7:
          name = "DeselectLayer";
          // Neither the layer's state nor an object's lock matters when leaving: entries go as
          // soon as they are on the layer.
          for (const Item& i : model.Items()) {
            if (i.layer == layer) model.Remove(i.node);
          }
          selection_->DeselectLayer(1, layer);
          break;
        case 8: {
          const uint32_t mode = pick(random) % 4;
          name = "SelectByType " + std::to_string(mode);
          int32_t types[11]{};
          // Between 1 and 11 types are listed, so short lists are covered; a type at or beyond the
          // end counts as not mentioned.
          const uint32_t listed = 1 + pick(random) % 11;
          for (uint32_t t = 0; t < listed; ++t) types[t] = pick(random) % 2;
          const auto is_listed = [&](int type) { return type < static_cast<int>(listed) && types[type]; };
          // Mode 0 replaces the selection with the listed types and mode 1 adds them, so both
          // share the adding line below.
          if (mode == 0) model.selected.clear();
          if (mode <= 1) model.AddWhere([&](const Item& i) { return is_listed(model.Type(i.node)); });
          for (const Item& i : model.Items()) {
            const int type = model.Type(i.node);
            // Mode 2 removes the types set in the list, mode 3 those the list covers but leaves at
            // 0. With a list of {1, 0, 1}, mode 2 takes away types 0 and 2, mode 3 only type 1,
            // and type 5 survives both.
            if ((mode == 2 && is_listed(type)) || (mode == 3 && type < static_cast<int>(listed) && !is_listed(type))) {
              model.Remove(i.node);
            }
          }
          selection_->SelectByType(1, mode, listed, types);
          break;
        }
        case 9:
          name = "all layers on";
          ++model.all_layers;
          EXPECT_EQ(selection_->Control(kSelectionAllLayersOn), S_OK);
          break;
        case 10:
          name = "all layers off";
          // A switch-off without its switch-on leaves the depth at 0. Only the one that brings it
          // from 1 to 0 drops entries: Selectable then judges by layers and locks again, and what
          // remains keeps its order.
          if (model.all_layers > 0 && --model.all_layers == 0) {
            std::vector<CStdNode*> kept;
            for (CStdNode* node : model.selected) {
              for (const Item& i : model.Items()) {
                if (i.node == node && model.Selectable(i)) kept.push_back(node);
              }
            }
            model.selected = kept;
          }
          EXPECT_EQ(selection_->Control(kSelectionAllLayersOff), S_OK);
          break;
      }
      const std::string trace = "step " + std::to_string(step) + " " + name;
      // Fatal, because every later step builds on this state; after the first difference the rest
      // of the script would report nothing but consequences.
      ASSERT_EQ(Walk(), model.Entries()) << trace;
      for (const Item& i : model.Items()) {
        // The mark is checked on each node of a run and on unselected items too, so a mark left
        // behind by a removed group is found even though the walk no longer shows it.
        for (CStdNode* node : i.run) EXPECT_EQ(CKWDoc::HolderOf(node)->selection_mark != 0, model.Has(i.node)) << trace;
      }
      ExpectFigures(Info(), model, trace);
      // Asked without a block to fill, GetInfo only tells whether anything is selected.
      EXPECT_EQ(selection_->GetInfo(nullptr), model.selected.empty() ? S_FALSE : S_OK) << trace;
      // Every change went out as one pair of events, never nested.
      const std::vector<uint32_t> brackets = TakeBrackets();
      for (size_t i = 0; i < brackets.size(); ++i) {
        // Even places must hold the event before a change and odd ones the event after it. No
        // events at all also passes, as a refused operation need not announce anything.
        EXPECT_EQ(brackets[i], i % 2 ? kEventSelectionChanged : kEventSelectionChanging) << trace;
      }
      EXPECT_EQ(brackets.size() % 2, 0u) << trace;
      // An ASSERT that fails inside a called helper returns from that helper only, so the script
      // has to ask for it to stop.
      if (HasFatalFailure()) return;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Seeds, SelectionScript, testing::Values(1u, 2u, 3u, 4u));

}  // namespace
}  // namespace kelvo::test

namespace kelvo::test {
namespace {

// A top-level shape, a group of two and an ellipse on the base layer.
class SelectionWalk : public SelectionTest {
 protected:
  // The base layer then holds six nodes that form three items: the rectangle, the group's run of
  // four and the ellipse. The star reaches down to 3000, lower than anything else, which shows
  // whether members are wrongly counted in the bounds.
  void SetUp() override {
    SelectionTest::SetUp();
    a_ = Box({1000, 1000, 3000, 2000});
    group_ = Marker(kObjectGroupBegin, 0, nullptr);
    first_ = Box({4000, 1000, 5000, 2000});
    Join(first_, group_);
    second_ = Star({6000, 1000, 8000, 3000});
    Join(second_, group_);
    end_ = Marker(kObjectGroupEnd, 0, &group_);
    Close(group_, end_);
    b_ = Oval({9000, 1000, 9500, 1500});
  }
  // Searches anew on each call and gives null for an object that is not selected. Members and end
  // markers are found too, as the walk goes into groups.
  SelectionPosition At(const tagOBJECTDATA& object) {
    for (SelectionPosition at = selection_->GetFirst(); at; at = selection_->GetNext(at, 0)) {
      tagOBJECTDATA data{};
      selection_->GetObjectData(at, &data);
      if (data.object == object.object) return at;
    }
    return nullptr;
  }
  CStdNode* NodeAt(SelectionPosition at) {
    tagOBJECTDATA data{};
    // A null position gives a null node, so a walk that ended too early shows up as a failed
    // comparison and not as a crash.
    if (!at || selection_->GetObjectData(at, &data) != S_OK) return nullptr;
    return data.object;
  }
  std::vector<CStdNode*> Nodes(const tagOBJECTLIST* list) {
    std::vector<CStdNode*> nodes;
    // Follows the links alone and does not look at the flags, so nodes marked to be passed over
    // would be listed as well.
    for (const tagOBJECTLISTNODE* node = list->first; node; node = node->next) nodes.push_back(node->object.object);
    return nodes;
  }

  tagOBJECTDATA a_{}, group_{}, first_{}, second_{}, end_{}, b_{};
};

TEST_F(SelectionWalk, AGroupEntersAndLeavesAsOneRunThatTheWalkCanPassOver) {
  for (const tagOBJECTDATA* object : {&a_, &group_, &b_}) ASSERT_EQ(selection_->Select(object), S_OK);
  EXPECT_EQ(Walk(), (std::vector<CStdNode*>{a_.object, group_.object, first_.object, second_.object, end_.object,
                                            b_.object}));
  // One for the rectangle, four for the group's run and one for the ellipse; top_level counts the
  // same selection as three items.
  EXPECT_EQ(Info().count, 6u);
  EXPECT_EQ(Info().top_level, 3);
  EXPECT_EQ(Info().last_command, 4);
  // The group counts by its begin marker's bounds (the test's marker has none), its members not.
  EXPECT_EQ(Text(Info().bounds), Text(RECT{1000, 1000, 9500, 2000}));
  // Forward and backward, over the group and into it.
  EXPECT_EQ(NodeAt(selection_->GetNext(At(group_), 1)), b_.object);
  EXPECT_EQ(NodeAt(selection_->GetNext(At(group_), 0)), first_.object);
  // Going back over the group ends at its begin marker, not at the end marker that lies right
  // before the ellipse. With 0 the step goes to that end marker.
  EXPECT_EQ(NodeAt(selection_->GetPrev(At(b_), 1)), group_.object);
  EXPECT_EQ(NodeAt(selection_->GetPrev(At(b_), 0)), end_.object);
  EXPECT_EQ(NodeAt(selection_->GetLastItem()), b_.object);
  EXPECT_EQ(selection_->GetNext(At(b_), 1), nullptr);
  // A member is no item of its own; deselecting the group takes its whole run.
  EXPECT_EQ(selection_->Select(&first_), E_FAIL);
  EXPECT_EQ(selection_->Deselect(&group_), S_OK);
  EXPECT_EQ(Walk(), (std::vector<CStdNode*>{a_.object, b_.object}));
  // The members were marked through the group and must lose their marks with it, though none of
  // them was named in the call.
  for (const tagOBJECTDATA* member : {&first_, &second_, &end_}) EXPECT_EQ(member->holder->selection_mark, 0);
  EXPECT_EQ(Info().last_command, 5);
  // Unchanged by the group's leaving: had its members counted, the star would have pushed the
  // bottom to 3000 before.
  EXPECT_EQ(Text(Info().bounds), Text(RECT{1000, 1000, 9500, 2000}));
  // With the group last, the last item is its begin marker.
  ASSERT_EQ(selection_->Select(&group_), S_OK);
  EXPECT_EQ(NodeAt(selection_->GetLastItem()), group_.object);
  // The object behind a position, with a reference.
  IUnknown* object = nullptr;
  ASSERT_EQ(selection_->GetObject(At(b_), &object), S_OK);
  // The holder's GetObject supplies a second reference to the same object, so both pointers are
  // released below.
  IUnknown* held = b_.holder->GetObject();
  EXPECT_EQ(object, held);
  object->Release();
  held->Release();
  EXPECT_EQ(selection_->GetObject(nullptr, &object), E_INVALIDARG);
  EXPECT_EQ(selection_->IsSelected(&b_), S_OK);
  // A member of a selected group counts as selected, although selecting it by itself is refused.
  EXPECT_EQ(selection_->IsSelected(&first_), S_OK);
  EXPECT_EQ(selection_->DeselectAll(), S_OK);
  EXPECT_EQ(selection_->IsSelected(&b_), S_FALSE);
  // A second call finds nothing to remove and says so with S_FALSE.
  EXPECT_EQ(selection_->DeselectAll(), S_FALSE);
}

TEST_F(SelectionWalk, ObjectListsHoldTheItemsAndSelectThemAgainPassingOverMarkedNodes) {
  // Selected in the reverse of the document order, so the lists show that they follow the
  // selection and not the document.
  for (const tagOBJECTDATA* object : {&b_, &group_, &a_}) ASSERT_EQ(selection_->Select(object), S_OK);
  tagOBJECTLIST* list = nullptr;
  EXPECT_EQ(selection_->CreateObjectList(1, &list), E_NOTIMPL);
  EXPECT_EQ(list, nullptr);
  ASSERT_EQ(selection_->CreateObjectList(0, &list), S_OK);
  ASSERT_EQ(selection_->GetObjectList(list, 0), S_OK);
  // The group is there once, by its begin marker; its members and end marker do not get nodes of
  // their own.
  EXPECT_EQ(Nodes(list), (std::vector<CStdNode*>{b_.object, group_.object, a_.object}));
  EXPECT_EQ(list->first->object.page, data_->GetPage(1));
  // Copies leave out the nodes passed over; joining appends.
  list->first->flags |= kObjectListPassOver;
  tagOBJECTLIST* copy = nullptr;
  ASSERT_EQ(selection_->CreateObjectList(0, &copy), S_OK);
  // Operation 2 copies the first list and needs no second one. The ellipse, marked above, stays
  // out of the copy.
  EXPECT_EQ(selection_->CombineObjectLists(list, nullptr, copy, 2), S_OK);
  EXPECT_EQ(Nodes(copy), (std::vector<CStdNode*>{group_.object, a_.object}));
  // Operation 4 joins, and the target may be one of its own inputs. The first list again gives two
  // nodes, which together with the two of the copy make four.
  EXPECT_EQ(selection_->CombineObjectLists(list, copy, copy, 4), S_OK);
  EXPECT_EQ(Nodes(copy), (std::vector<CStdNode*>{group_.object, a_.object, group_.object, a_.object}));
  EXPECT_EQ(selection_->CombineObjectLists(copy, list, copy, 4), S_OK);
  // Four nodes already in the target and two from the first list, whose marked node is still left
  // out.
  EXPECT_EQ(Nodes(copy).size(), 6u);
  struct Refusal {
    tagOBJECTLIST *a, *b, *out;
    uint32_t operation;
    HRESULT answer;
  };
  // Refused as arguments are a copy onto itself, a missing source, a join of a list with itself
  // and a join without a second list. Operations 1 and 5 are known but not available, which gives
  // a different answer from 9.
  for (const Refusal& r : {Refusal{list, nullptr, list, 2, E_INVALIDARG}, Refusal{nullptr, nullptr, copy, 2, E_INVALIDARG},
                           Refusal{list, list, copy, 4, E_INVALIDARG}, Refusal{list, nullptr, copy, 4, E_INVALIDARG},
                           Refusal{list, copy, copy, 1, E_NOTIMPL}, Refusal{list, copy, copy, 5, E_NOTIMPL},
                           Refusal{list, copy, copy, 9, E_INVALIDARG}}) {
    EXPECT_EQ(selection_->CombineObjectLists(r.a, r.b, r.out, r.operation), r.answer) << r.operation;
  }
  // Selected again with replace: the passed-over node stays out, the order is the list's.
  ASSERT_EQ(selection_->SelectObjectList(list, 1), S_OK);
  // The list named the group by its begin marker only, yet the walk shows the whole run again:
  // members come from the document, not from the list.
  EXPECT_EQ(Walk(), (std::vector<CStdNode*>{group_.object, first_.object, second_.object, end_.object, a_.object}));
  EXPECT_EQ(Info().last_command, 43);
  EXPECT_EQ(selection_->GetObjectList(copy, 1), S_OK);
  // The list held six nodes before; called with 1, GetObjectList leaves only the two selected
  // items in it.
  EXPECT_EQ(Nodes(copy), (std::vector<CStdNode*>{group_.object, a_.object}));
  EXPECT_EQ(selection_->FreeObjectList(copy), S_OK);
  EXPECT_EQ(selection_->FreeObjectList(list), S_OK);
  EXPECT_EQ(selection_->FreeObjectList(nullptr), E_INVALIDARG);
  EXPECT_EQ(selection_->GetObjectList(nullptr, 0), E_INVALIDARG);
}

TEST_F(SelectionWalk, ControlCodesHoldTheEventsQuietAndAllLayersModes) {
  TakeBrackets();
  // Held: the nested changes go out as one pair, at the release.
  ASSERT_EQ(selection_->Control(kSelectionHold), S_OK);
  // The first event goes out as soon as the hold begins, before anything has changed. The two
  // selections after it are silent, and the closing event follows at the release.
  EXPECT_EQ(TakeBrackets(), (std::vector<uint32_t>{kEventSelectionChanging}));
  ASSERT_EQ(selection_->Select(&a_), S_OK);
  ASSERT_EQ(selection_->Select(&b_), S_OK);
  EXPECT_EQ(TakeBrackets(), std::vector<uint32_t>{});
  ASSERT_EQ(selection_->Control(kSelectionRelease), S_OK);
  EXPECT_EQ(TakeBrackets(), (std::vector<uint32_t>{kEventSelectionChanged}));
  EXPECT_EQ(Info().last_command, 41);
  // A release without its hold changes nothing; the next change is bracketed as ever.
  ASSERT_EQ(selection_->Control(kSelectionRelease), S_OK);
  EXPECT_EQ(TakeBrackets(), std::vector<uint32_t>{});
  ASSERT_EQ(selection_->Deselect(&a_), S_OK);
  // Proves that the surplus release did not leave the hold's count below zero, which would have
  // swallowed or unbalanced this pair.
  EXPECT_EQ(TakeBrackets(), (std::vector<uint32_t>{kEventSelectionChanging, kEventSelectionChanged}));
  // The document let the selection speak; quiet nests and never wraps.
  EXPECT_EQ(Info().quiet, 0);
  ASSERT_EQ(selection_->Control(kSelectionQuiet), S_OK);
  EXPECT_EQ(Info().quiet, 1);
  ASSERT_EQ(selection_->Control(kSelectionLoud), S_OK);
  // One switch more than needed. The count stays at 0, so the next quiet brings it to 1 again and
  // not back to 0.
  ASSERT_EQ(selection_->Control(kSelectionLoud), S_OK);
  EXPECT_EQ(Info().quiet, 0);
  ASSERT_EQ(selection_->Control(kSelectionQuiet), S_OK);
  EXPECT_EQ(Info().quiet, 1);
  ASSERT_EQ(selection_->Control(kSelectionLoud), S_OK);
  // Just below and well above the codes used here; both must be refused as unknown.
  EXPECT_EQ(selection_->Control(0), E_INVALIDARG);
  EXPECT_EQ(selection_->Control(9), E_INVALIDARG);
  // In all-layers mode a hidden layer's object is selectable; leaving the mode drops it.
  const tagOBJECTDATA hidden = Box({100, 100, 200, 200}, kHiddenLayer);
  SetLayer(kHiddenLayer, kLayerVisible, 0);
  observer_.reports.clear();
  EXPECT_EQ(selection_->Select(&hidden), S_FALSE);
  ASSERT_EQ(selection_->Control(kSelectionAllLayersOn), S_OK);
  // Entered twice, so that the first switch-off below leaves the mode active and the hidden object
  // selected. Only the second one drops it.
  ASSERT_EQ(selection_->Control(kSelectionAllLayersOn), S_OK);
  ASSERT_EQ(selection_->Select(&hidden), S_OK);
  // The ellipse is on layer 0 and the hidden rectangle on layer 1.
  EXPECT_EQ(Info().mixed_layers, 1);
  ASSERT_EQ(selection_->Control(kSelectionAllLayersOff), S_OK);
  EXPECT_EQ(Walk(), (std::vector<CStdNode*>{b_.object, hidden.object}));
  ASSERT_EQ(selection_->Control(kSelectionAllLayersOff), S_OK);
  EXPECT_EQ(Walk(), (std::vector<CStdNode*>{b_.object}));
  EXPECT_EQ(Info().layer, 0);
  EXPECT_EQ(Info().mixed_layers, 0);
}

TEST_F(SelectionWalk, WrongArgumentsAndAnUnboundSelectionAreRefused) {
  EXPECT_EQ(selection_->GetInfo(nullptr), S_FALSE);
  EXPECT_EQ(Info().layer, -1);
  EXPECT_EQ(Info().type_count, 11u);
  EXPECT_EQ(Info().size, 208u);
  EXPECT_EQ(selection_->Select(nullptr), E_INVALIDARG);
  // A copy of complete data that lacks only the layer node, so the refusal can have no other
  // cause.
  tagOBJECTDATA partial = a_;
  partial.layer = nullptr;
  EXPECT_EQ(selection_->Select(&partial), E_INVALIDARG);
  EXPECT_EQ(selection_->IsSelected(&partial), E_INVALIDARG);
  a_.holder->flags |= kHolderLocked;
  EXPECT_EQ(selection_->Select(&a_), E_FAIL);
  // The lock is taken off again because the same rectangle is selected further down.
  a_.holder->flags &= ~kHolderLocked;
  // One page at a time: another page's object is refused until the selection is emptied.
  ASSERT_EQ(document_->AddPageAfter(1), S_OK);
  IOrvObject* made = nullptr;
  ASSERT_EQ(KgiCreateInstance(CLSID_EllipseObj, nullptr, CLSCTX_INPROC_SERVER, IID_IOrvObject,
                              reinterpret_cast<void**>(&made)),
            S_OK);
  tagOBJECTDATA other{};
  // Inserted directly, as the Insert helper always uses page 1. The test's reference is released
  // right after.
  ASSERT_EQ(document_->InsertObject(made, 2, 0, &other), S_OK);
  made->Release();
  ASSERT_EQ(selection_->Select(&a_), S_OK);
  EXPECT_EQ(selection_->Select(&other), E_INVALIDARG);
  ASSERT_EQ(selection_->DeselectAll(), S_OK);
  ASSERT_EQ(selection_->Select(&other), S_OK);
  EXPECT_EQ(Info().page, 2);
  EXPECT_EQ(Info().page_node, data_->GetPage(2));
  // Indices that name nothing.
  EXPECT_EQ(selection_->SelectAll(7), E_INVALIDARG);
  // The command is recorded even though the page does not exist and the call was refused.
  EXPECT_EQ(Info().last_command, 1);
  EXPECT_EQ(selection_->SelectLayer(1, 5, 0), E_INVALIDARG);
  // Modes 0 to 3 are the ones the scripts use; 4 is refused as not available, not as a wrong
  // argument.
  EXPECT_EQ(selection_->SelectByType(1, 4, 0, nullptr), E_NOTIMPL);
  EXPECT_EQ(selection_->SelectInRect(1, nullptr, 0), E_INVALIDARG);
  EXPECT_EQ(selection_->SelectAtPoint(1, nullptr, 0, 0), E_INVALIDARG);
  // A selection no document bound knows no pages.
  CSelection unbound;
  EXPECT_EQ(unbound.SelectAll(1), E_UNEXPECTED);
  EXPECT_EQ(unbound.Select(&a_), E_UNEXPECTED);
  EXPECT_EQ(unbound.Init(nullptr), E_INVALIDARG);
}

}  // namespace
}  // namespace kelvo::test

namespace kelvo::test {
namespace {

TEST_F(SelectionWalk, DeletedMovedAndChangedObjectsLeaveOrFollowTheSelection) {
  const tagOBJECTDATA up = Box({20000, 20000, 21000, 21000}, 1);
  // Both layers and a group take part, so each deletion below can be checked against what must
  // remain.
  for (const tagOBJECTDATA* object : std::initializer_list<const tagOBJECTDATA*>{&a_, &group_, &b_, &up}) ASSERT_EQ(selection_->Select(object), S_OK);
  ASSERT_EQ(Info().mixed_layers, 1);
  // A selected object deleted by the document leaves the selection first.
  tagOBJECTDATA doomed = a_;
  ASSERT_EQ(document_->DeleteObjects(&doomed, 1), S_OK);
  EXPECT_EQ(Walk(), (std::vector<CStdNode*>{group_.object, first_.object, second_.object, end_.object, b_.object,
                                            up.object}));
  EXPECT_EQ(Info().last_command, 45);
  // What counts now is the ellipse, with its corner at (9000,1000), and the rectangle on layer 1,
  // which ends at (21000,21000). The group's marker adds nothing.
  EXPECT_EQ(Text(Info().bounds), Text(RECT{9000, 1000, 21000, 21000}));
  // A deleted group takes its whole run along.
  tagOBJECTDATA group = group_;
  ASSERT_EQ(document_->DeleteObjects(&group, 1), S_OK);
  EXPECT_EQ(Walk(), (std::vector<CStdNode*>{b_.object, up.object}));
  EXPECT_EQ(Info().top_groups, 0);
  // Moved to the base layer, the object takes its entry along: one layer again.
  tagOBJECTDATA moving = up;
  ASSERT_EQ(document_->MoveObjectToLayer(&moving, 0), S_OK);
  EXPECT_EQ(Info().layer, 0);
  EXPECT_EQ(Info().last_command, 46);
  // Both remaining entries are on the base layer since the move, so this one call empties the
  // selection. Had the moved entry kept its old layer, it would still be selected.
  ASSERT_EQ(selection_->DeselectLayer(1, 0), S_FALSE);  // nothing is left
  EXPECT_EQ(Info().count, 0u);
  EXPECT_EQ(up.holder->selection_mark, 0);
  // A changed shape's new bounds reach the figures, unless they are held back.
  ASSERT_EQ(selection_->Select(&b_), S_OK);
  IUnknown* shape = nullptr;
  ASSERT_EQ(selection_->GetObject(selection_->GetFirst(), &shape), S_OK);
  // Points at the same object and shares its reference, which is given back at the end of the
  // test.
  auto* oval = static_cast<IOrvObject*>(shape);
  // Applies a new record to the object in place while it stays selected, so the selection has to
  // learn of the change from the document.
  const auto reshape = [&](RECT r) {
    POINT f[4];
    Frame(r, f);
    const std::vector<uint8_t> record = ObjectRecordBytes(51, r.right - r.left, r.bottom - r.top, f)
                                            .Put(0.0f)
                                            .Put(0.0f)
                                            .Put<int32_t>(0)
                                            .Finish({{fill_, kStyleKindFill}});
    ASSERT_EQ(oval->ApplyRecord(AsRecord(record)), S_OK);
  };
  reshape({9000, 1000, 12000, 4000});
  EXPECT_EQ(Text(Info().bounds), Text(RECT{9000, 1000, 12000, 4000}));
  // A changed shape leaves the same command number as a moved one. The Select before it would have
  // left 4, so the figures were taken anew because of the change.
  EXPECT_EQ(Info().last_command, 46);
  ASSERT_EQ(selection_->Control(kSelectionDeferStatistics), S_OK);
  reshape({9000, 1000, 13000, 5000});
  // Still the old bounds: while the figures are deferred, the object's new size of 4000 by 4000 is
  // not taken over. Resuming brings them up to date without another change.
  EXPECT_EQ(Text(Info().bounds), Text(RECT{9000, 1000, 12000, 4000}));
  ASSERT_EQ(selection_->Control(kSelectionResumeStatistics), S_OK);
  EXPECT_EQ(Text(Info().bounds), Text(RECT{9000, 1000, 13000, 5000}));
  oval->Release();
}

TEST_F(SelectionWalk, LayersHiddenLockedOrRemovedTakeTheirEntriesAlong) {
  struct Row {
    const char* name;
    uint32_t property;  // 0: the layer is removed
    int64_t value;
    bool leaves;
  };
  // The first two rows leave the entry in place: setting visible on a visible layer changes
  // nothing, and printing has no part in what may be selected.
  const Row rows[] = {
      {"shown again", kLayerVisible, 1, false}, {"printable off", kLayerPrintable, 0, false},
      {"hidden", kLayerVisible, 0, true},       {"locked", kLayerLocked, 1, true},
      {"removed", 0, 0, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Every row places its own rectangle. Those of earlier rows may still be on the layer but are
    // not selected, so they do not affect the result.
    const tagOBJECTDATA up = Box({20000, 20000, 21000, 21000}, 1);
    ASSERT_EQ(selection_->Select(&b_), S_OK);
    // Selected between the ellipse and the group, so the entry leaves from the middle and the
    // order of the rest is checked too.
    ASSERT_EQ(selection_->Select(&up), S_OK);
    ASSERT_EQ(selection_->Select(&group_), S_OK);
    if (row.property) {
      SetLayer(1, row.property, row.value);
    } else {
      ASSERT_EQ(layers_->DeleteLayer(1), S_OK);
    }
    const std::vector<CStdNode*> kept{b_.object, group_.object, first_.object, second_.object, end_.object};
    if (row.leaves) {
      EXPECT_EQ(Walk(), kept);
      EXPECT_EQ(Info().last_command, 44);
      EXPECT_EQ(Info().layer, 0);
    } else {
      // One more than the kept entries, as the rectangle on layer 1 is still there.
      EXPECT_EQ(Walk().size(), kept.size() + 1);
    }
    ASSERT_EQ(selection_->DeselectAll(), S_OK);
    // The next row starts from a visible, unlocked layer 1.
    if (row.property == kLayerVisible || row.property == kLayerLocked) SetLayer(1, row.property, row.property == kLayerVisible);
    // Inserted after layer 0, the new layer takes index 1 again.
    if (!row.property) {
      const uint32_t ids[] = {kLayerVisible, kLayerPrintable, kLayerLocked};
      const int64_t values[] = {1, 1, 0};
      int32_t index = 0;
      ASSERT_EQ(layers_->AddLayer(0, &index, ids, values, 3), S_OK);
    }
  }
}

TEST_F(SelectionWalk, PagesInsertedOrDeletedBeforeTheSelectionsPageShiftItAndItsOwnDeletionEmptiesIt) {
  // A second page from the start, so that the later deletion of the selection's own page does not
  // remove the document's only one.
  ASSERT_EQ(document_->AddPageAfter(1), S_OK);
  ASSERT_EQ(selection_->Select(&a_), S_OK);
  ASSERT_EQ(document_->AddPageAfter(0), S_OK);  // a new page 1
  EXPECT_EQ(Info().page, 2);
  // The index moves from 1 to 2 while the page node stays the same; the two must keep naming the
  // same page.
  EXPECT_EQ(Info().page_node, a_.page);
  EXPECT_EQ(data_->GetPage(2), a_.page);
  ASSERT_EQ(document_->AddPageAfter(2), S_OK);  // after the selection's page
  EXPECT_EQ(Info().page, 2);
  // Removes the empty page in front, so the selection's page becomes page 1 once more. The same
  // call repeated then deletes the selection's own page.
  ASSERT_EQ(document_->DeletePage(1), S_OK);
  EXPECT_EQ(Info().page, 1);
  EXPECT_EQ(Info().count, 1u);
  ASSERT_EQ(document_->DeletePage(1), S_OK);
  EXPECT_EQ(Info().count, 0u);
  EXPECT_EQ(Info().page_node, nullptr);
}

TEST_F(SelectionWalk, HitsOnTheSelectedObjectsAndPicksAtAPointFollowATable) {
  ASSERT_EQ(selection_->Select(&a_), S_OK);   // 1000..3000 x 1000..2000
  ASSERT_EQ(selection_->Select(&group_), S_OK);  // a member at 4000..5000 x 1000..2000
  struct Hit {
    POINT point;
    uint32_t tolerance;
    HRESULT answer;
  };
  // The second point shows that a group is hit through its members, even though its begin marker
  // has no bounds in these tests.
  const Hit hits[] = {
      {{2000, 1500}, 0, S_OK},      // inside the rectangle
      {{4500, 1500}, 0, S_OK},      // inside a group member
      {{9200, 1200}, 0, S_FALSE},   // the ellipse is not selected
      {{3500, 1500}, 0, S_FALSE},   // between them
      {{3300, 1500}, 200, S_FALSE},  // outside both, a tolerance given
  };
  for (const Hit& hit : hits) {
    EXPECT_EQ(selection_->HitTest(&hit.point, hit.tolerance), hit.answer) << hit.point.x << ',' << hit.point.y;
  }
  EXPECT_EQ(selection_->HitTest(nullptr, 0), E_INVALIDARG);
  // Anchors of the top-level items that have one (the test's group marker has none), in the
  // selection's order, up to the room given.
  ASSERT_EQ(selection_->Select(&b_), S_OK);
  POINT anchors[4]{};
  int32_t written = -1;
  ASSERT_EQ(selection_->GetAnchors(anchors, 4, &written), S_OK);
  // Three items are selected, but the group's marker has no anchor and is skipped without leaving
  // a gap in the array.
  ASSERT_EQ(written, 2);
  POINT own[2]{};
  ASSERT_EQ(a_.holder->GetAnchor(&own[0]), S_OK);
  ASSERT_EQ(b_.holder->GetAnchor(&own[1]), S_OK);
  EXPECT_EQ(anchors[0].x, 1000);  // the rectangle's first corner
  EXPECT_EQ(anchors[0].y, 1000);
  // Points are compared through the rectangle text, with zeros in the two unused places.
  for (int i = 0; i < 2; ++i) EXPECT_EQ(Text({anchors[i].x, anchors[i].y, 0, 0}), Text({own[i].x, own[i].y, 0, 0}));
  ASSERT_EQ(selection_->GetAnchors(anchors, 1, &written), S_OK);
  // The count given limits what is written: the ellipse has an anchor too, but there is room for
  // one.
  EXPECT_EQ(written, 1);
  ASSERT_EQ(selection_->Deselect(&b_), S_OK);
  EXPECT_EQ(selection_->GetAnchors(anchors, 0, &written), E_INVALIDARG);
  EXPECT_EQ(selection_->GetAnchors(nullptr, 4, &written), E_INVALIDARG);
  // Picks at a point: a plain pick replaces, a toggle adds or takes away.
  struct Pick {
    POINT point;
    int32_t toggle;
    HRESULT answer;
    std::vector<CStdNode*> after;
  };
  // The rows depend on each other: each starts from the selection the one before it left. Missing
  // every object keeps the selection when toggling and empties it when picking plainly, though
  // both answer S_FALSE.
  const std::vector<Pick> picks = {
      {{9200, 1200}, 0, S_OK, {b_.object}},
      {{2000, 1500}, 1, S_OK, {b_.object, a_.object}},
      {{9200, 1200}, 1, S_OK, {a_.object}},
      {{15000, 15000}, 1, S_FALSE, {a_.object}},
      {{15000, 15000}, 0, S_FALSE, {}},
      {{2000, 1500}, 0, S_OK, {a_.object}},
  };
  for (const Pick& pick : picks) {
    EXPECT_EQ(selection_->SelectAtPoint(1, &pick.point, 0, pick.toggle), pick.answer) << pick.point.x;
    EXPECT_EQ(Walk(), pick.after) << pick.point.x << " toggle " << pick.toggle;
  }
  EXPECT_EQ(Info().last_command, 7);
}

TEST_F(SelectionWalk, CommandStatusFollowsTheFigures) {
  const uint32_t ids[] = {0, 3, 12, 17, 23, 24, 26, 28, 40, 42};
  int32_t status[std::size(ids)]{};
  // The layer passed in is the target of the query, not the layer of the selection. The answers
  // show 1 for a command that can be carried out and 2 for one that cannot.
  const auto query = [&](int32_t layer) {
    EXPECT_EQ(selection_->QueryCommandStatus(ids, nullptr, std::size(ids), 0, layer, status), S_OK);
    return std::vector<int32_t>(status, status + std::size(ids));
  };
  //                                   0  3 12 17 23 24 26 28 40 42
  EXPECT_EQ(query(1), (std::vector<int32_t>{1, 2, 2, 2, 2, 2, 2, 2, 1, 2}));
  ASSERT_EQ(selection_->Select(&a_), S_OK);
  EXPECT_EQ(query(1), (std::vector<int32_t>{1, 1, 1, 1, 2, 2, 2, 2, 1, 1}));
  // Only command 17 differs from the line before, as an object cannot be moved to the layer it is
  // already on.
  EXPECT_EQ(query(0), (std::vector<int32_t>{1, 1, 1, 2, 2, 2, 2, 2, 1, 1}));  // its own layer
  ASSERT_EQ(selection_->Select(&group_), S_OK);
  // With the group added, 23 and 24 become available. The rectangle alone was not enough for them,
  // and 26 and 28 stay unavailable.
  EXPECT_EQ(query(1), (std::vector<int32_t>{1, 1, 1, 1, 1, 1, 2, 2, 1, 1}));
  SetLayer(1, kLayerLocked, 1);
  // Index 3 in the status list belongs to command 17.
  EXPECT_EQ(query(1)[3], 2);  // no moving onto a locked layer
  EXPECT_EQ(query(-1)[3], 2);  // the current layer is the selection's own
  ASSERT_EQ(selection_->DeselectAll(), S_OK);
  const tagOBJECTDATA blend = Marker(kObjectBlendBegin, 0, nullptr);
  Join(Oval({100, 100, 200, 200}), blend);
  Close(blend, Marker(kObjectGroupEnd, 0, &blend));
  ASSERT_EQ(selection_->Select(&blend), S_OK);
  // Index 7 belongs to command 28, which was unavailable for the plain group above and becomes
  // available for the blend.
  EXPECT_EQ(query(0)[7], 1);
  EXPECT_EQ(selection_->QueryCommandStatus(ids, nullptr, 2, 0, 0, nullptr), E_INVALIDARG);
}

}  // namespace
}  // namespace kelvo::test

namespace kelvo::test {
namespace {

// An object that counts its drawings and, once asked, puts a mouse message into the thread's
// queue as it is drawn: the user moving the mouse while the selection draws.
class Interrupter final : public CStdShapeObj {
 public:
  explicit Interrupter(bool posts) : posts_(posts) {}
  int GetType() override { return kObjectRectangle; }
  uint32_t StyleMask() override { return 0; }
  // Draws nothing and only counts, so a test can tell how far a drawing came. The flag is cleared
  // after the first message, so drawing the object again does not interrupt a second time.
  HRESULT Draw(IOrvDrawContext*) override {
    ++drawn;
    if (posts_) PostThreadMessageW(GetCurrentThreadId(), WM_MOUSEMOVE, 0, 0);
    posts_ = false;
    return S_OK;
  }
  int drawn = 0;

 private:
  bool posts_;
};

// The selection drawn on a bitmap through a view's mapper (100 units a pixel), on the headless
// host whose clock moves only while the thread waits.
class SelectionDrawing : public SelectionWalk {
 protected:
  void SetUp() override {
    SelectionWalk::SetUp();
    // Created with new and then given a reference, which TearDown releases; the same holds for the
    // view.
    mapper_ = new COrvMapper;
    mapper_->AddRef();
    // A scale of 0.01 turns the document point (2000,1500) into the pixel (20,15), the one tested
    // inside the rectangle.
    mapper_->Apply(0.01, POINT{0, 0}, POINT{0, 0}, 0);
    view_ = new RecordingView("view", nullptr);
    view_->AddRef();
    view_->mapper = mapper_;
    view_->device = &window_;
  }
  void TearDown() override {
    // The view goes before the mapper it points at.
    view_->Release();
    mapper_->Release();
    SelectionWalk::TearDown();
  }
  // Takes the mouse messages out of the thread's queue.
  static void Calm() {
    MSG message;
    // Removes only the range of mouse messages, as these are what a drawing gives way to here;
    // other messages stay in the queue.
    while (PeekMessageW(&message, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) {
    }
  }

  // As a member it is in place before SetUp runs and is ended only after TearDown, so every wait
  // of a test goes by the host's clock.
  kp::ui::null_host::Scope host_;
  const tagDEVICETYPE window_{0x401, 1, 5, 0x20004};  // a window: plain drawing
  COrvMapper* mapper_ = nullptr;
  RecordingView* view_ = nullptr;
};

TEST_F(SelectionDrawing, TheSelectedObjectsAreDrawnThroughTheViewsMapperAfterTheUserPausesAtAFreshStart) {
  ASSERT_EQ(selection_->Select(&a_), S_OK);
  ASSERT_EQ(selection_->Select(&b_), S_OK);
  struct Row {
    const char* name;
    int input;  // 0 none, 1 waiting before the call, 2 arriving in the first pause (seen after it)
    uint64_t waited;
    bool drawn;
  };
  // A quiet start takes eight pauses of 25 on the host's clock, 200 together. Input already
  // waiting ends the call before the first pause, and input arriving during the first is noticed
  // after 25.
  const Row rows[] = {{"quiet user", 0, 8 * 25, true}, {"input waiting", 1, 0, false}, {"input in the pause", 2, 25, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The rows before may have left a mouse message in the queue, which would make a quiet user
    // look busy.
    Calm();
    DibCanvas canvas(120, 60);
    if (row.input == 1) PostThreadMessageW(GetCurrentThreadId(), WM_MOUSEMOVE, 0, 0);
    if (row.input == 2) {
      // Runs when the thread starts to wait, so the message arrives inside the pause and not
      // before the call.
      kp::ui::null_host::WhenIdle([] { PostThreadMessageW(GetCurrentThreadId(), WM_MOUSEMOVE, 0, 0); });
    }
    // Zero asks for a fresh start, the only case in this test that waits for the user.
    intptr_t cursor = 0;
    const uint64_t start = kp::ui::null_host::Now();
    ASSERT_EQ(selection_->DrawObjects(1, &cursor, canvas.dc(), view_), S_OK);
    EXPECT_EQ(kp::ui::null_host::Now() - start, row.waited);
    // One comparison for both outcomes: the pixel must be white exactly when the row expects a
    // drawing.
    EXPECT_EQ(canvas.At(20, 15) == RGB(255, 255, 255), row.drawn);  // inside the rectangle
    EXPECT_EQ(canvas.At(92, 12) == RGB(255, 255, 255), row.drawn);  // inside the ellipse
    EXPECT_EQ(canvas.At(45, 15), RGB(0, 0, 0));                      // the unselected group
    EXPECT_EQ(canvas.At(5, 5), RGB(0, 0, 0));
    if (row.drawn) {
      // A cursor of -1 says that everything was drawn. A drawing that gave way leaves the position
      // of the first entry not drawn, here the very first one.
      EXPECT_EQ(cursor, -1);
    } else {
      EXPECT_EQ(reinterpret_cast<SelectionPosition>(cursor), selection_->GetFirst());
    }
  }
  // Without a cursor nothing waits; the group's members are drawn, not its markers.
  Calm();
  ASSERT_EQ(selection_->Select(&group_), S_OK);
  DibCanvas canvas(120, 60);
  const uint64_t start = kp::ui::null_host::Now();
  ASSERT_EQ(selection_->DrawObjects(1, nullptr, canvas.dc(), view_), S_OK);
  EXPECT_EQ(kp::ui::null_host::Now(), start);
  // The pixel stands for (4500,1500) inside the group's rectangle and was black in each of the
  // rows above.
  EXPECT_EQ(canvas.At(45, 15), RGB(255, 255, 255));
  EXPECT_EQ(selection_->DrawObjects(1, nullptr, nullptr, view_), E_INVALIDARG);
  EXPECT_EQ(selection_->DrawObjects(1, nullptr, canvas.dc(), nullptr), E_INVALIDARG);
  ASSERT_EQ(selection_->DeselectAll(), S_OK);
  // An empty selection is no error, just nothing to draw.
  EXPECT_EQ(selection_->DrawObjects(1, nullptr, canvas.dc(), view_), S_FALSE);
}

TEST_F(SelectionDrawing, ADrawingThatGaveWayIsTakenAwayByTheSecondCallOfItsPairUpToTheSameObject) {
  std::vector<Interrupter*> objects;
  for (bool posts : {true, false, false}) {
    auto* object = new Interrupter(posts);
    // Two references: this one keeps the object readable in the test's list and is released at the
    // end, the other is given up by Insert.
    object->AddRef();
    objects.push_back(object);
    object->AddRef();
    const tagOBJECTDATA placed = Insert(object, 0);
    ASSERT_EQ(selection_->Select(&placed), S_OK);
  }
  const auto counts = [&objects] {
    std::vector<int> drawn;
    for (const Interrupter* object : objects) drawn.push_back(object->drawn);
    return drawn;
  };
  Calm();
  DibCanvas canvas(20, 20);
  // The first drawing stops before the second object, as the mouse moved while the first was drawn.
  intptr_t cursor = 0;
  ASSERT_EQ(selection_->DrawObjects(1, &cursor, canvas.dc(), view_), S_OK);
  EXPECT_EQ(counts(), (std::vector<int>{1, 0, 0}));
  // The cursor names the second entry, the first one not yet drawn.
  EXPECT_EQ(reinterpret_cast<SelectionPosition>(cursor), selection_->GetNext(selection_->GetFirst(), 0));
  // Its pair takes away just as much, and closes the cursor.
  Calm();
  // Passing the cursor back makes this the second call of the pair. It draws the first object
  // again and stops at the position the first call had reached, so the counts go from {1, 0, 0} to
  // {2, 0, 0}.
  ASSERT_EQ(selection_->DrawObjects(1, &cursor, canvas.dc(), view_), S_OK);
  EXPECT_EQ(counts(), (std::vector<int>{2, 0, 0}));
  // Back at zero, the cursor is ready for the next fresh start, which the quiet pair below uses.
  EXPECT_EQ(cursor, 0);
  // A quiet pair draws everything twice.
  ASSERT_EQ(selection_->DrawObjects(1, &cursor, canvas.dc(), view_), S_OK);
  EXPECT_EQ(cursor, -1);
  ASSERT_EQ(selection_->DrawObjects(1, &cursor, canvas.dc(), view_), S_OK);
  EXPECT_EQ(cursor, 0);
  // The first object has two drawings from the interrupted pair and two from the quiet one; the
  // others have only the last two.
  EXPECT_EQ(counts(), (std::vector<int>{4, 2, 2}));
  for (Interrupter* object : objects) object->Release();
}

}  // namespace
}  // namespace kelvo::test

namespace kelvo::test {
namespace {

TEST_F(SelectionWalk, UndoAndRedoEmptyTheSelectionAndHoldItsEventsWhileTheyReplay) {
  IOrvUndoManager* undo = nullptr;
  ASSERT_EQ(document_->GetUndoManager(&undo), S_OK);
  // Only the insertion between start and stop becomes a step of its own, so the undo below takes
  // back this one rectangle.
  ASSERT_EQ(KvdUndoStartTracking(document_, nullptr, "Insert"), S_OK);
  const tagOBJECTDATA added = Box({30000, 30000, 31000, 31000});
  ASSERT_EQ(KvdUndoStopTracking(document_), S_OK);
  ASSERT_EQ(selection_->Select(&a_), S_OK);
  ASSERT_EQ(selection_->Select(&added), S_OK);
  TakeBrackets();
  // Undoing the insertion takes the selected object out of its layer: it leaves the selection.
  ASSERT_EQ(undo->Undo(), S_OK);
  EXPECT_EQ(Info().count, 0u);
  EXPECT_EQ(added.holder->selection_mark, 0);
  // The first rectangle was not touched by the undo but leaves the selection as well: the replay
  // empties it altogether.
  EXPECT_EQ(a_.holder->selection_mark, 0);
  // Two entries left, yet only one pair of events is heard, as the events are held during the
  // replay.
  EXPECT_EQ(TakeBrackets(), (std::vector<uint32_t>{kEventSelectionChanging, kEventSelectionChanged}));
  // Something has to be selected again, or the count after the redo would be 0 without proving
  // anything.
  ASSERT_EQ(selection_->Select(&a_), S_OK);
  ASSERT_EQ(undo->Redo(), S_OK);
  EXPECT_EQ(Info().count, 0u);
  // The selection speaks again after the replay.
  TakeBrackets();
  ASSERT_EQ(selection_->Select(&a_), S_OK);
  EXPECT_EQ(TakeBrackets(), (std::vector<uint32_t>{kEventSelectionChanging, kEventSelectionChanged}));
  // Gives back the reference obtained from GetUndoManager.
  undo->Release();
}

}  // namespace
}  // namespace kelvo::test

namespace kelvo::test {
namespace {

TEST_F(SelectionWalk, ARectanglePicksOnlyWhatLiesStrictlyInsideIt) {
  // The rectangle's bounds are 1000..3000 x 1000..2000, the ellipse's 9000..9500 x 1000..1500.
  struct Row {
    const char* name;
    RECT rect;
    bool locked;
    std::vector<CStdNode*> picked;
    bool all_layers = false;
  };
  // The second row is the smallest rectangle that works, one unit larger on each side. The two
  // after it each touch one edge and pick nothing. A lock keeps the rectangle out even when the
  // all-layers mode is on.
  const std::vector<Row> rows = {
      {"its own bounds", {1000, 1000, 3000, 2000}, false, {}},
      {"one unit around", {999, 999, 3001, 2001}, false, {a_.object}},
      {"touching the left", {1000, 999, 3001, 2001}, false, {}},
      {"touching the bottom", {999, 999, 3001, 2000}, false, {}},
      {"around both", {500, 500, 9600, 2500}, false, {a_.object, b_.object}},
      {"around both, one locked", {500, 500, 9600, 2500}, true, {b_.object}},
      {"around both, one locked, all layers", {500, 500, 9600, 2500}, true, {b_.object}, true},
      {"around nothing", {20000, 20000, 30000, 30000}, false, {}},
  };
  for (const Row& row : rows) {
    if (row.locked) a_.holder->flags |= kHolderLocked;
    if (row.all_layers) selection_->Control(kSelectionAllLayersOn);
    // S_FALSE means that nothing was picked, not that nothing changed: with 0 as the last argument
    // the selection of the row before is still cleared.
    EXPECT_EQ(selection_->SelectInRect(1, &row.rect, 0), row.picked.empty() ? S_FALSE : S_OK) << row.name;
    EXPECT_EQ(Walk(), row.picked) << row.name;
    // Both the mode and the lock are undone before the next row, which expects to start from an
    // ordinary state. The checks come first, as leaving the mode can drop entries.
    if (row.all_layers) selection_->Control(kSelectionAllLayersOff);
    a_.holder->flags &= ~kHolderLocked;
  }
  // Adding keeps what was there.
  const RECT around_a{999, 999, 3001, 2001};
  const RECT around_b{8999, 999, 9501, 1501};
  ASSERT_EQ(selection_->SelectInRect(1, &around_a, 0), S_OK);
  ASSERT_EQ(selection_->SelectInRect(1, &around_b, 1), S_OK);
  EXPECT_EQ(Walk(), (std::vector<CStdNode*>{a_.object, b_.object}));
  EXPECT_EQ(Info().last_command, 8);
}

}  // namespace
}  // namespace kelvo::test

namespace kelvo::test {
namespace {

TEST_F(SelectionWalk, ALoneOpenCurveGivesItsEndsAndCurvesMayBeBrokenApart) {
  // Both curves get the same frame and differ only in the line inside their record. They use no
  // styles, so Finish is called without any.
  const auto curve = [this](const BlockLine& line) {
    POINT f[4];
    Frame({1000, 2000, 9000, 6000}, f);
    const std::vector<uint8_t> block = PackedBlock({line});
    return Place(CLSID_CurveObj, ObjectRecordBytes(54, 8000, 4000, f).PutBytes(block.data(), block.size()).Finish(), 0);
  };
  const tagOBJECTDATA open = curve({{{1000, 2000}, {9000, 6000}}, {1, 100}, false});
  // The closed line returns to its first point, so it has no free ends to report.
  const tagOBJECTDATA closed = curve({{{1000, 6000}, {5000, 2000}, {9000, 6000}, {1000, 6000}}, {1, 1, 1, 100}, true});
  const uint32_t break_apart = 26;
  int32_t status = 0;
  ASSERT_EQ(selection_->QueryCommandStatus(&break_apart, nullptr, 1, 0, 0, &status), S_OK);
  EXPECT_EQ(status, 2);
  ASSERT_EQ(selection_->Select(&open), S_OK);
  EXPECT_EQ(Info().ends_valid, 1);
  // The two end points are put into one rectangle text: the line's start as left and top, its end
  // as right and bottom.
  EXPECT_EQ(Text({Info().ends[0].x, Info().ends[0].y, Info().ends[1].x, Info().ends[1].y}),
            Text({1000, 2000, 9000, 6000}));
  EXPECT_EQ(Info().type_totals[kObjectCurve], 1);
  ASSERT_EQ(selection_->QueryCommandStatus(&break_apart, nullptr, 1, 0, 0, &status), S_OK);
  EXPECT_EQ(status, 1);
  // A second item: no single line any more, also after a recount.
  ASSERT_EQ(selection_->Select(&a_), S_OK);
  // Ends are given only while the open curve is the sole item, even though it is still selected
  // here.
  EXPECT_EQ(Info().ends_valid, 0);
  ASSERT_EQ(selection_->Deselect(&open), S_OK);
  EXPECT_EQ(Info().ends_valid, 0);  // a rectangle has no line ends
  ASSERT_EQ(selection_->DeselectAll(), S_OK);
  ASSERT_EQ(selection_->Select(&closed), S_OK);
  // A single curve is selected again, but being closed it has no ends, so being alone is not
  // enough.
  EXPECT_EQ(Info().ends_valid, 0);
}

}  // namespace
}  // namespace kelvo::test
