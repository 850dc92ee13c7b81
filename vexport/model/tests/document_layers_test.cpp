// SPDX-License-Identifier: GPL-3.0-or-later
// The layers every page shares: the answers of the layer operations, pages that keep the same
// layers whatever edits are made, and the events the owner's listeners hear, in their order.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "vexport/model/document.h"
#include "vexport/model/document_notify.h"
#include "vexport/model/layer.h"
#include "vexport/model/node_helpers.h"
#include "vexport/model/notify.h"
#include "vexport/model/page.h"
#include "vexport/model/undo.h"
#include "vexport/objects/document_identity.h"

namespace {

using namespace vexport;

// A master page and two pages, all with the layers "A" (bottom) and "B".
CKWDoc* TwoLayerDocument() {
  // Order matters: the first page added is the master, the layers go onto it, and the two pages
  // added afterwards come out with the same layers.
  auto* document = new CKWDoc;
  document->AddPage(nullptr, 0);
  // The arguments after the name are visible, locked, printable, a switch that puts the layer at
  // the bottom when 1, and a last one that keeps listeners from hearing of it when 1.
  document->AddLayer("A", 1, 0, 1, 0, 1);
  document->AddLayer("B", 1, 0, 1, 0, 1);
  document->AddPage(nullptr, 0);
  document->AddPage(nullptr, 0);
  return document;
}

// Each page's layers as "name:visible locked printable", bottom first.
std::vector<std::string> PageLayers(CKWPage* page) {
  std::vector<std::string> layers;
  for (CNode* node = srvGetFirst(page->GetLayerList()); node != nullptr; node = nodeGetNext(node)) {
    CKWLayer* layer = LayerOf(node);
    // The three switches are printed as digits, so a visible, unlocked, printable layer B gives
    // "B:101".
    layers.push_back(std::string(layer->GetName()) + ":" + std::to_string(layer->visible) +
                     std::to_string(layer->locked) + std::to_string(layer->printable));
  }
  return layers;
}

TEST(DocumentLayersTest, OperationsAnswerTheirCodes) {
  CKWDoc* document = TwoLayerDocument();
  CKString name;
  // These refused calls must leave the layers as they were, because the checks further down still
  // count on exactly A and B.
  EXPECT_EQ(document->AddLayer("", 1, 0, 1, 0, 1), kLayerNameEmpty);
  EXPECT_EQ(document->AddLayer("A", 1, 0, 1, 0, 1), kLayerNameUsed);
  EXPECT_EQ(document->InsertLayer("C", 1, 0, 1, "Z", 1, 1), kLayerNotFound);
  EXPECT_EQ(document->InsertLayer("", 1, 0, 1, "A", 1, 1), kLayerNameEmpty);
  EXPECT_EQ(document->ModifyLayer("Z", "Y", 1, 0, 1, 0, 0, 1), kLayerNotFound);
  // With the seventh argument 0 the second name counts as a new name, so giving A its own name
  // collides with itself. The next call passes 1 there and may repeat the name.
  EXPECT_EQ(document->ModifyLayer("A", "A", 1, 0, 1, 0, 0, 1), kLayerNameUsed);
  EXPECT_EQ(document->ModifyLayer("A", "", 1, 0, 1, 0, 0, 1), kLayerNameEmpty);
  EXPECT_EQ(document->ModifyLayer("A", "A", 1, 1, 1, 0, 1, 1), 0) << "locking only";
  EXPECT_EQ(document->ModifyLayer("A", "A", 0, 1, 1, 0, 1, 1), kLayerVisibilityChanged) << "hiding";
  // The sixth argument 1 keeps the switches: this call asks for visible, unlocked and unprintable,
  // yet A stays hidden, locked and printable, as GetLayerState confirms below.
  EXPECT_EQ(document->ModifyLayer("A", "A", 1, 0, 0, 1, 1, 1), 0) << "switches kept";
  // HasLayer answers 0 when the layer exists, the reverse of a truth value. Names are compared
  // with case, so "a" is not "A".
  EXPECT_EQ(document->HasLayer("A"), 0);
  EXPECT_EQ(document->HasLayer("a"), kLayerMissing);
  // Next means the layer above and previous the one below, so B at the top has no next and A at
  // the bottom has no previous.
  EXPECT_EQ(document->GetNextLayerName("A", &name), 0);
  EXPECT_STREQ(name, "B");
  EXPECT_EQ(document->GetNextLayerName("B", &name), kNoLayerAbove);
  EXPECT_EQ(document->GetPrevLayerName("A", &name), kNoLayerBelow);
  EXPECT_EQ(document->GetPrevLayerName("Z", &name), kLayerNotFound);
  EXPECT_EQ(document->GetFirstLayerName(&name), 0);
  EXPECT_STREQ(name, "A");
  EXPECT_EQ(document->GetLastLayerName(&name), 0);
  EXPECT_STREQ(name, "B");
  CNode* layer = nullptr;
  EXPECT_EQ(document->FindLayer(document->GetFirstPage(), "B", &layer), 0);
  EXPECT_EQ(layer, srvGetNode(PageOf(document->GetFirstPage())->GetLayerList(), 1));
  EXPECT_EQ(document->FindLayer(document->GetFirstPage(), "C", &layer), kLayerNotFound);
  // Starting from -1, a value GetLayerState is not expected to give, shows that each switch was
  // really written.
  int32_t visible = -1, printable = -1, locked = -1;
  // Here 1 means found and 0 not found, unlike the layer operations, where 0 is success. The last
  // out pointer may be null.
  EXPECT_EQ(document->GetLayerState("A", &visible, &printable, &locked, nullptr), 1);
  EXPECT_EQ(visible, 0);
  EXPECT_EQ(locked, 1);
  EXPECT_EQ(printable, 1);
  EXPECT_EQ(document->GetLayerState("Z", &visible, &printable, &locked, nullptr), 0);

  EXPECT_EQ(document->DeleteLayer("Z", 1), kLayerNotFound);
  EXPECT_EQ(document->DeleteLayer("A", 1), 0) << "A was hidden";
  // B is now the only layer left and its deletion is refused, so a page never runs out of layers
  // this way.
  EXPECT_EQ(document->DeleteLayer("B", 1), kLayerIsTheOnlyOne);
  EXPECT_EQ(PageLayers(PageOf(document->GetPage(2))), (std::vector<std::string>{"B:101"}));
  document->Release();
}

TEST(DocumentLayersTest, InsertPlacesAboveOrBelowAndAddAtEitherEnd) {
  CKWDoc* document = TwoLayerDocument();
  EXPECT_EQ(document->InsertLayer("over A", 1, 0, 1, "A", 1, 1), 0);
  EXPECT_EQ(document->InsertLayer("under A", 1, 0, 1, "A", 0, 1), 0);
  EXPECT_EQ(document->AddLayer("bottom", 1, 0, 1, 1, 1), 0);
  EXPECT_EQ(document->AddLayer("top", 1, 0, 1, 0, 1), 0);
  // Built from A, B: "over A" goes between them, "under A" goes below A, then "bottom" and "top"
  // take the two ends.
  const std::vector<std::string> expected{"bottom:101", "under A:101", "A:101", "over A:101", "B:101", "top:101"};
  // Index 0 is the master page and 1 and 2 are the ordinary pages, so one loop covers all three.
  for (uint32_t index = 0; index < 3; ++index) EXPECT_EQ(PageLayers(PageOf(document->GetPage(index))), expected);
  EXPECT_EQ(document->DeleteLayer("A", 1), kLayerVisibilityChanged) << "A was visible";
  document->Release();
}

TEST(DocumentLayersTest, PagesKeepTheSameLayersAfterRandomEdits) {
  CKWDoc* document = TwoLayerDocument();
  // The fixed seed repeats the same edits on each run of a build, so a step number printed by a
  // failure can be reached again.
  std::mt19937 random(104);
  const char* names[] = {"A", "B", "C", "D", "E"};
  for (int step = 0; step < 300; ++step) {
    // Five names for so few layers make duplicates and missing names frequent. The answers are
    // ignored on purpose, since a refused edit must also leave the pages alike.
    const char* name = names[random() % 5];
    const char* other = names[random() % 5];
    const int32_t v = static_cast<int32_t>(random() % 2), l = static_cast<int32_t>(random() % 2);
    switch (random() % 6) {
      case 0: document->AddLayer(name, v, l, 1, static_cast<int32_t>(random() % 2), 0); break;
      case 1: document->InsertLayer(name, v, l, 0, other, static_cast<int32_t>(random() % 2), 0); break;
      case 2: document->ModifyLayer(name, other, v, l, 1, static_cast<int32_t>(random() % 2), 0, 0); break;
      case 3: document->DeleteLayer(name, 0); break;
      case 4: document->AddPage(document->GetPage(random() % 3), static_cast<int32_t>(random() % 2)); break;
      // The index runs from 1 to 3, so it never picks the first page of the list, but it can lie
      // past the last page.
      case 5: document->DeletePage(document->GetPage(1 + random() % 3)); break;
    }
    const std::vector<std::string> master = PageLayers(PageOf(document->GetMainListFirst()));
    // Without this check, pages that had all lost their layers would compare equal and pass.
    ASSERT_FALSE(master.empty());
    for (int32_t index = 1; index <= document->GetPageCount(); ++index)
      ASSERT_EQ(PageLayers(PageOf(document->GetPage(static_cast<uint32_t>(index)))), master) << "step " << step;
  }
  document->Release();
}

TEST(DocumentPagesTest, MasterPageAndTheLastPageStay) {
  CKWDoc* document = TwoLayerDocument();
  EXPECT_EQ(document->DeletePage(document->GetMainListFirst()), 0);
  CNode* first = document->GetFirstPage();
  // Of two ordinary pages one may go. The one that remains is then refused with 0, the same answer
  // the master page gets.
  EXPECT_EQ(document->DeletePage(first), 1);
  EXPECT_EQ(document->GetPageCount(), 1);
  EXPECT_EQ(document->DeletePage(document->GetFirstPage()), 0);
  CNode* front = document->AddPage(nullptr, 1);
  EXPECT_EQ(document->GetPageIndex(front), 0) << "after nothing: at the start";
  document->Release();
}

TEST(DocumentPagesTest, CountsAPagesObjectsAndTellsWhetherTheMasterShows) {
  CKWDoc* document = TwoLayerDocument();
  CKWPage* page = PageOf(document->GetPage(1));
  // One object goes on the bottom layer and two on the one above, so the count of 3 must add up
  // all layers of the page, while page 2 stays at 0.
  for (uint32_t layer : {0u, 1u, 1u})
    srvAddToEnd(LayerOf(srvGetNode(page->GetLayerList(), layer))->GetObjectList(), nodeCreate(new CObjBase, 0));
  EXPECT_EQ(document->GetPageObjectCount(1), 3u);
  EXPECT_EQ(document->GetPageObjectCount(2), 0u);
  EXPECT_EQ(document->GetPageObjectCount(3), 0u) << "no such page";
  struct Case {
    int32_t option, page_switch;
    bool shown;
  };
  // The master shows only when the document's option and the page's own switch are both on;
  // turning off either one hides it.
  for (const Case& c : {Case{1, 1, true}, Case{0, 1, false}, Case{1, 0, false}}) {
    document->Settings().master_option = c.option;
    page->master_shown = c.page_switch;
    EXPECT_EQ(document->IsMasterShown(document->GetPage(1)), c.shown) << c.option << c.page_switch;
  }
  document->Release();
}

// Writes down every event it hears, then passes it on.
struct Recorder : CLayerNotify {
  // Not owned: the vector must outlive the recorder, and two recorders may write to the same one.
  std::vector<std::string>* events;
  explicit Recorder(std::vector<std::string>* heard) : events(heard) {}
  // The comma runs Note before the base method, which hands the event to the next listener. An
  // override that left out the base call would cut off those behind it.
  void OnLayerAdded(const char* n) override { Note("added " + std::string(n)), CLayerNotify::OnLayerAdded(n); }
  void OnLayerDeleting(const char* n) override { Note("deleting " + std::string(n)), CLayerNotify::OnLayerDeleting(n); }
  void OnLayerDeleted(const char* n) override { Note("deleted " + std::string(n)), CLayerNotify::OnLayerDeleted(n); }
  void OnActiveLayerChanged(const char* n) override {
    Note("active " + std::string(n)), CLayerNotify::OnActiveLayerChanged(n);
  }
  // The name is that of the layer being left, and it is empty when no layer was active before.
  void OnActiveLayerChanging(const char* n) override {
    Note("leaving " + std::string(n)), CLayerNotify::OnActiveLayerChanging(n);
  }
  void OnLayerRenamed(const char* o, const char* n) override {
    Note("renamed " + std::string(o) + ">" + n), CLayerNotify::OnLayerRenamed(o, n);
  }
  void OnLayerChanged(const char* n, int32_t redraw) override {
    Note("changed " + std::string(n) + " " + std::to_string(redraw)), CLayerNotify::OnLayerChanged(n, redraw);
  }
  void Note(const std::string& event) { events->push_back(event); }
};

// Writes each page event with the page's index at that moment, then passes it on. The index is
// asked from the document while the event is running, so the document must still be alive whenever
// a page event arrives.
struct PageRecorder : CPageNotify {
  std::vector<std::string>* events;
  CKWDoc* document;
  PageRecorder(std::vector<std::string>* heard, CKWDoc* doc) : events(heard), document(doc) {}
  void OnPageAdded(CNode* page) override { Note("page added", page), CPageNotify::OnPageAdded(page); }
  void OnPageDeleting(CNode* page) override { Note("page deleting", page), CPageNotify::OnPageDeleting(page); }
  void OnPageDeleted(CNode* page) override { Note("page deleted", page), CPageNotify::OnPageDeleted(page); }
  void Note(const std::string& event, CNode* page) {
    events->push_back(event + " " + std::to_string(document->GetPageIndex(page)));
  }
};

TEST(DocumentLayersTest, ListenersHearEveryChangeInOrderUnlessSilent) {
  auto* owner = new CDoc_IUnknown(nullptr);
  owner->AddRef();
  CKWDoc* document = TwoLayerDocument();
  document->SetOwner(owner);
  std::vector<std::string> first, second;
  auto* near = new Recorder(&first);
  auto* far = new Recorder(&second);
  // Shares a vector with one of the layer recorders, so page and layer events land in a single
  // sequence and their relative order is checked too.
  auto* pages = new PageRecorder(&first, document);
  owner->AddLayerNotify(far);
  owner->AddLayerNotify(near);
  owner->AddPageNotify(pages);

  EXPECT_EQ(document->AddLayer("C", 1, 0, 1, 0, 0), 0);
  // One call renames and hides, and gives two events: the rename first, then a change that already
  // carries the new name, with redraw 1 because visibility changed.
  EXPECT_EQ(document->ModifyLayer("C", "D", 0, 0, 1, 0, 0, 0), kLayerVisibilityChanged);
  // Only the lock changes here, so the answer is 0 and the event carries redraw 0.
  EXPECT_EQ(document->ModifyLayer("D", "D", 0, 1, 1, 0, 1, 0), 0);
  EXPECT_EQ(document->SetActiveLayer("D", 0), 1);
  // D is already active, so the answer is 0 and neither "leaving" nor "active" is heard again.
  EXPECT_EQ(document->SetActiveLayer("D", 0), 0);
  EXPECT_EQ(document->DeleteLayer("D", 0), 0);
  CNode* page = document->AddPage(document->GetMainListFirst(), 1);
  EXPECT_EQ(document->DeletePage(page), 1);
  // From here on the last argument is 1. The calls still do their work and give their usual
  // answers, but must add nothing to either vector.
  EXPECT_EQ(document->AddLayer("E", 1, 0, 1, 0, 1), 0);
  EXPECT_EQ(document->DeleteLayer("E", 1), kLayerVisibilityChanged);
  EXPECT_EQ(document->SetActiveLayer("A", 1), 1);

  const std::vector<std::string> layer_events{"added C",  "renamed C>D", "changed D 1", "changed D 0", "leaving ",
                                              "active D", "deleting D",  "deleted D"};
  std::vector<std::string> expected = layer_events;
  // The page is still at index 1 while it is being deleted; by the time "page deleted" is heard it
  // has left the list, hence -1.
  expected.insert(expected.end(), {"page added 1", "page deleting 1", "page deleted -1"});
  EXPECT_EQ(first, expected);
  EXPECT_EQ(second, layer_events) << "passed on along the chain";
  near->Release();
  far->Release();
  pages->Release();
  document->Release();
  owner->Release();
}

TEST(DocumentLayersTest, ActivatingALayerSomePageLacksStopsThere) {
  CKWDoc* document = TwoLayerDocument();
  ASSERT_EQ(document->SetActiveLayer("A", 1), 1);
  CKWPage* last = PageOf(document->GetPage(2));
  // Takes B straight out of the page's list instead of calling DeleteLayer, which would remove it
  // from every page.
  srvDeleteNode(srvGetNode(last->GetLayerList(), 1));
  // The answer 0 does not mean that nothing happened: the document and page 1 have already moved
  // to B and are not put back, while the last page stays on A.
  EXPECT_EQ(document->SetActiveLayer("B", 1), 0);
  CKString active;
  document->GetActiveLayer(&active);
  EXPECT_STREQ(active, "B");
  EXPECT_STREQ(LayerOf(PageOf(document->GetPage(1))->GetActiveLayer())->GetName(), "B");
  EXPECT_STREQ(LayerOf(last->GetActiveLayer())->GetName(), "A");
  document->Release();
}

// One closed undo step and one redo record.
void FillUndoLists(CKWDoc* document) {
  document->BeginUndoStep();
  document->AddUndoRecord(new CUndoBase);
  document->EndUndoStep();
  // While this switch is 1, added records go to the redo list. It must return to 0, or later
  // records would land there as well.
  document->SetRecordToRedo(1);
  document->AddUndoRecord(new CUndoBase);
  document->SetRecordToRedo(0);
}

TEST(DocumentLayersTest, TheDocumentsListenersEmptyTheUndoListsBeforeALayerOrAPageGoes) {
  auto* owner = new CDoc_IUnknown(nullptr);
  owner->AddRef();
  CKWDoc* document = TwoLayerDocument();
  document->SetOwner(owner);
  // Puts the document's own listeners on the owner, so the owner must be set first. These are what
  // empty the undo lists below.
  EXPECT_EQ(document->AttachToOwner(), 1);
  std::vector<std::string> heard;
  auto* other = new Recorder(&heard);
  owner->AddLayerNotify(other);

  FillUndoLists(document);
  EXPECT_EQ(document->ModifyLayer("A", "C", 1, 0, 1, 0, 0, 0), 0);
  EXPECT_EQ(srvGetCount(document->UndoList()), 1u) << "a change keeps them";
  // The layer was visible, so this code is a success and not a refusal.
  EXPECT_EQ(document->DeleteLayer("C", 0), kLayerVisibilityChanged);
  EXPECT_EQ(srvGetCount(document->UndoList()), 0u);
  EXPECT_EQ(srvGetCount(document->RedoList()), 0u);
  EXPECT_EQ(document->UndoStepCount(), 0);

  FillUndoLists(document);
  document->AddPage(nullptr, 0);
  // Adding a page keeps the undo list. The count is 1 and not 2 because the earlier deletion had
  // emptied it before this second fill.
  EXPECT_EQ(srvGetCount(document->UndoList()), 1u);
  EXPECT_EQ(document->DeletePage(document->GetFirstPage()), 1);
  EXPECT_EQ(srvGetCount(document->UndoList()), 0u);
  EXPECT_EQ(srvGetCount(document->RedoList()), 0u);
  EXPECT_EQ(heard, (std::vector<std::string>{"renamed A>C", "changed C 0", "deleting C", "deleted C"}))
      << "passed on to the listener behind";

  // The document goes before the owner is examined, since its release is what takes its listeners
  // off; the recorder must be the one left.
  document->Release();
  EXPECT_EQ(owner->GetLayerNotify(), other) << "the document's own listeners left with it";
  EXPECT_EQ(owner->GetPageNotify(), nullptr);
  other->Release();
  owner->Release();
}

}  // namespace
