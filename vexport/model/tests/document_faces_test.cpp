// SPDX-License-Identifier: GPL-3.0-or-later
// The document object's document and objects faces over a document of two pages with layers
// "A", "B" and a locked "L": every operation without a document, with null arguments, pages
// out of range and handles in each state; the operations reached by their slots; pages,
// layers, names and the page setup; objects placed, walked, labelled, found and selected;
// edits of the selection undone to the same saved bytes; and a document merged into a page.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/com/storage.h"
#include "platform/gdi/dc.h"
#include "vexport/model/document.h"
#include "vexport/model/document_face.h"
#include "vexport/model/document_print.h"
#include "vexport/model/layer.h"
#include "vexport/model/node_helpers.h"
#include "vexport/model/objects_face.h"
#include "vexport/model/page.h"
#include "vexport/model/styles.h"
#include "vexport/model/tests/document_bytes.h"
#include "vexport/model/tests/memory_storage.h"
#include "vexport/model/tests/progress_sink.h"
#include "vexport/objects/document_identity.h"
#include "vexport/objects/document_storage.h"
#include "vexport/objects/rect_shapes.h"
#include "vexport/view/mapper.h"
#include "vexport/view/paint_server.h"

namespace {

using namespace vexport;
using test::MemoryStorage;

// A view whose mapper shows 1000 document units a pixel.
struct ViewDouble final : IViewMapperSource {
  // Made here and given back by the one Release in the destructor. GetMapper hands out the bare
  // pointer without taking a reference, so a ViewDouble has to outlive each call it is passed to.
  view::CScrMapper* mapper = new view::CScrMapper;
  tagUNIT unit{0, nullptr, nullptr, 1, 1, 0};
  explicit ViewDouble(CKWDoc* document) {
    const RECT client{0, 0, 400, 300};
    mapper->OInit(document->GetAttachedData(), &unit, &client);
    mapper->ZoomSet(254, 10, 0);
    // The view of 400000 x 300000 units lies over a client area of 400 x 300 pixels, which gives
    // 400000 / 400 = 1000 and 300000 / 300 = 1000 units a pixel. The points used with this view,
    // up to (200, 200) mm, therefore fall inside the client area.
    RECT view{0, 0, 400000, 300000};
    mapper->SetView(&view);
  }
  ~ViewDouble() { mapper->Release(); }
  int32_t GetMapper(view::CScrMapper** out) override {
    *out = mapper;
    return 0;
  }
};

// A document object over a memory storage, its faces, and a mapper in millimetres (1000
// document units each).
struct Faces {
  CDoc_IUnknown* owner = new CDoc_IUnknown(nullptr);
  IStorage* storage = nullptr;
  CKWDoc* document = nullptr;
  IOrvaneDocument2* doc = nullptr;
  IOrvaneObjects2* objects = nullptr;
  view::CScrMapper* mm = nullptr;
  // Without a document, InitNew is not called: storage, document and mm stay null, and only the
  // two faces are there. The destructor tests storage and mm for that case.
  explicit Faces(bool with_document = true) {
    // The fixture's own reference, matched by the last Release in the destructor. The two
    // QueryInterface calls add one reference for each face, and those are released separately.
    owner->AddRef();
    EXPECT_EQ(owner->QueryInterface(IID_IOrvaneDocument2, reinterpret_cast<void**>(&doc)), S_OK);
    EXPECT_EQ(owner->QueryInterface(IID_IOrvaneObjects2, reinterpret_cast<void**>(&objects)), S_OK);
    if (!with_document) return;
    storage = MemoryStorage();
    EXPECT_EQ(owner->Storage()->InitNew(storage), S_OK);
    // A borrowed pointer: the destructor releases nothing for it, so it must not be used once the
    // owner is gone.
    document = owner->Storage()->GetDocument();
    // The first page added becomes page 0, the master page, which CountPages leaves out. The three
    // AddPage calls thus give the indexes 0 to 2 and a count of 2. The layers are added while only
    // the master page exists, yet pages 1 and 2 can both be asked for them by name.
    document->AddPage(nullptr, 0);
    document->AddLayer("A", 1, 0, 1, 0, 1);
    document->AddLayer("B", 1, 0, 1, 0, 1);
    document->AddLayer("L", 1, 1, 1, 0, 1);
    document->AddPage(nullptr, 0);
    document->AddPage(nullptr, 0);
    EXPECT_EQ(doc->CreateMapper(&mm, kUnitMillimetre), S_OK);
  }
  // The mapper goes back through the document face, so it has to be freed before that face is
  // released. The owner goes last.
  ~Faces() {
    if (mm != nullptr) doc->FreeMapper(mm);
    objects->Release();
    doc->Release();
    if (storage != nullptr) storage->Release();
    owner->Release();
  }
  // A failed lookup is only reported, not fatal, so the caller goes on with a zeroed position and
  // later expectations may fail as well. The first failure in the output is the one to read.
  tagORVPOSITION Layer(const char* name, int32_t page = 1) {
    tagORVPOSITION position{};
    EXPECT_EQ(doc->GetLayerPosition(&position, page, name), S_OK);
    return position;
  }
  // A red rectangle over the box in millimetres, placed at the top of the layer.
  tagORVPOSITION Add(const char* layer, RECT box, int32_t page = 1) {
    // A handle with nothing but its object set is the detached state. InsertObject takes that
    // state only and fills in the rest, so the handle returned here is a placed one.
    tagORVPOSITION handle{nullptr, nullptr, nullptr, Detached(box)};
    tagORVPOSITION where = Layer(layer, page);
    tagORVPOSITION last{};
    // The result is not checked, because an empty layer is a normal case: last.node stays null and
    // the object goes in without a neighbour. Passing no neighbour on a layer that has objects
    // would put the new one at the start, under the others, so the last object is looked up first.
    objects->GetLastObject(&last, &where);
    EXPECT_EQ(objects->InsertObject(&handle, &where, last.node != nullptr ? &last : nullptr), S_OK);
    return handle;
  }
  // The shape belongs to no document yet. The caller has to place it with InsertObject or give it
  // back with FreeObject.
  static CKWObject* Detached(RECT box) {
    auto* shape = new CRectangle;
    // The corners run from the top left along the top edge and round. A box {10, 10, 50, 50} gives
    // (10000, 10000), (50000, 10000), (50000, 50000) and (10000, 50000) in document units.
    const POINT corners[4] = {{box.left * 1000, box.top * 1000},
                              {box.right * 1000, box.top * 1000},
                              {box.right * 1000, box.bottom * 1000},
                              {box.left * 1000, box.bottom * 1000}};
    shape->SetCorners(corners, nullptr);
    CFillStyle fill;
    fill.SetType(CFillStyle::kSolid);
    const CColor red(RGB(255, 0, 0));
    fill.SetColor(&red);
    shape->SetFillStyle(&fill, nullptr);
    return shape;
  }
  // Selection is read from the flags of the object's node, not from the handle, so a handle copied
  // before a selection change still gives the current answer. The handle must be a placed one.
  bool Selected(const tagORVPOSITION& handle) const { return (nodeGetUserFlags(handle.node) & kNodeSelected) != 0; }
};

bool Zeroed(const tagORVPOSITION& handle) {
  return handle.layer == nullptr && handle.page == nullptr && handle.node == nullptr && handle.object == nullptr;
}

// Every operation of both faces with the arguments of one case.
struct Call {
  const char* name;
  // The document comes in as an argument, so one table can run all its rows on a single document
  // and another can give each row a new one.
  std::function<HRESULT(Faces&)> run;
};

TEST(DocumentFacesTest, EveryOperationAnswersUnexpectedWithoutADocument) {
  Faces f(false);
  // The buffer, the numbers and the handle are set to recognisable values, so that a write made
  // before the refusal shows up in the checks after the loop.
  char buffer[32] = "kept";
  int32_t info[3] = {7, 7, 7};
  // The object pointer really points to the numbers above. It is there to be non-null and compared
  // later; an operation that followed it before checking for a document would read garbage.
  tagORVPOSITION handle{nullptr, nullptr, nullptr, reinterpret_cast<CKWObject*>(&info)};
  tagORVRECTD rect{};
  view::CScrMapper* mapper = nullptr;
  // Several rows pass null where a document face would otherwise answer E_INVALIDARG, such as
  // GetPaperRect without a mapper. Expecting E_UNEXPECTED from them as well fixes the order of the
  // checks: the missing document is found before the arguments are looked at.
  const std::vector<std::function<HRESULT()>> calls = {
      [&] { return f.doc->InsertPage(0); }, [&] { return f.doc->DeletePage(1); },
      [&] { return f.doc->AddLayer("X", nullptr); }, [&] { return f.doc->DeleteLayer("A"); },
      [&] { return f.doc->GetLayerInfo("A", info); }, [&] { return f.doc->SetLayerInfo("A", info); },
      [&] { return f.doc->GetFirstLayerName(buffer, 32); }, [&] { return f.doc->GetNextLayerName(buffer, 32, "A"); },
      [&] { return f.doc->GetLastLayerName(buffer, 32); }, [&] { return f.doc->GetPrevLayerName(buffer, 32, "A"); },
      [&] { return f.doc->CreateMapper(&mapper, 1); }, [&] { return f.doc->GetLayerPosition(&handle, 1, "A"); },
      [&] { return f.doc->GetPaperRect(nullptr, &rect); }, [&] { return f.doc->GetSelectionRect(nullptr, &rect, 1); },
      [&] { return f.doc->GetDocInfo(nullptr); }, [&] { return f.doc->SetChangeCallback(nullptr, 0); },
      [&] { return f.objects->InsertObject(&handle, &handle, nullptr); },
      [&] { return f.objects->GetFirstObject(&handle, &handle); }, [&] { return f.objects->SelectAll(1); },
      [&] { return f.objects->DeselectAll(); }, [&] { return f.objects->GroupSelection(); },
      [&] { return f.objects->Reserved94(); }, [&] { return f.objects->MoveSelectionToLayer("A"); },
      [&] { return f.objects->GetSelectionInfo(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr); },
  };
  for (size_t i = 0; i < calls.size(); ++i) EXPECT_EQ(calls[i](), E_UNEXPECTED) << "call " << i;
  // CountPages returns a number and not an HRESULT, so -1 is its way to say that there is no
  // document; 0 would read as a document without pages.
  EXPECT_EQ(f.doc->CountPages(), -1);
  EXPECT_STREQ(buffer, "kept") << "arguments untouched";
  EXPECT_EQ(info[0], 7);
  EXPECT_EQ(handle.object, reinterpret_cast<CKWObject*>(&info));
  EXPECT_EQ(mapper, nullptr);
}

TEST(DocumentFacesTest, NullArgumentsAndPagesOutOfRangeAreRefusedAndLeaveOutHandlesZeroed) {
  Faces f;
  f.Add("A", {10, 10, 50, 50});
  char buffer[32];
  int32_t info[3];
  tagORVRECTD rect{};
  tagORVPOSITION out{};
  // A valid layer position, used both as an argument and as the known content that `out` is reset
  // to before each row.
  const tagORVPOSITION a = f.Layer("A");
  ViewDouble view(f.document);
  int32_t code = 0;
  // The pages have the indexes 0 to 2, so 3 is the first one past the end and -1 the first one
  // before the start. All rows share one document, which works because a refused call must leave
  // it as it was.
  const Call cases[] = {
      {"InsertPage past the end", [](Faces& g) { return g.doc->InsertPage(3); }},
      {"InsertPage negative", [](Faces& g) { return g.doc->InsertPage(-1); }},
      {"DeletePage past the end", [](Faces& g) { return g.doc->DeletePage(3); }},
      {"AddLayer null", [](Faces& g) { return g.doc->AddLayer(nullptr, nullptr); }},
      {"DeleteLayer null", [](Faces& g) { return g.doc->DeleteLayer(nullptr); }},
      {"GetLayerInfo null", [](Faces& g) { return g.doc->GetLayerInfo("A", nullptr); }},
      {"SetLayerInfo null", [&](Faces& g) { return g.doc->SetLayerInfo(nullptr, info); }},
      {"GetFirstLayerName null", [](Faces& g) { return g.doc->GetFirstLayerName(nullptr, 8); }},
      {"GetNextLayerName null", [&](Faces& g) { return g.doc->GetNextLayerName(buffer, 32, nullptr); }},
      {"GetPrevLayerName null", [&](Faces& g) { return g.doc->GetPrevLayerName(nullptr, 32, "A"); }},
      {"CreateMapper null", [](Faces& g) { return g.doc->CreateMapper(nullptr, 1); }},
      {"GetLayerPosition page", [&](Faces& g) { return g.doc->GetLayerPosition(&out, 9, "A"); }},
      {"GetLayerPosition name", [&](Faces& g) { return g.doc->GetLayerPosition(&out, 1, "none"); }},
      {"GetPaperRect null", [&](Faces& g) { return g.doc->GetPaperRect(nullptr, &rect); }},
      {"GetPageContentRect page", [&](Faces& g) { return g.doc->GetPageContentRect(g.mm, &rect, 5); }},
      {"DrawPageEx null", [&](Faces& g) {
         return g.doc->DrawPageEx(nullptr, nullptr, nullptr, 1, g.mm, &rect, nullptr, nullptr, nullptr, 0, 0, nullptr,
                                  0, nullptr);
       }},
      {"RenderPageToEnhMetafile page", [&](Faces& g) {
         HENHMETAFILE metafile = nullptr;
         return g.doc->RenderPageToEnhMetafile(&metafile, nullptr, 7, g.mm, &rect, nullptr, nullptr,
                                               reinterpret_cast<tagORVRENDERINFO*>(info), 0, 0, nullptr, 0, nullptr);
       }},
      {"PrintPages null", [](Faces& g) { return g.doc->PrintPages(nullptr, nullptr, nullptr, "x"); }},
      {"PrintPagesEx no record", [](Faces& g) {
         // The device context is only a non-null number. The refusal has to come before anything
         // is drawn on it.
         return g.doc->PrintPagesEx(reinterpret_cast<HDC>(1), nullptr, nullptr, "x", nullptr);
       }},
      {"SetDocInfo null", [](Faces& g) { return g.doc->SetDocInfo(1, nullptr); }},
      {"GetFirstObject null layer", [&](Faces& g) { return g.objects->GetFirstObject(&out, nullptr); }},
      {"FindObjectByLabel null text", [&](Faces& g) { return g.objects->FindObjectByLabel(&out, &a, nullptr); }},
      {"SelectAll page", [](Faces& g) { return g.objects->SelectAll(3); }},
      {"InvertSelection page", [](Faces& g) { return g.objects->InvertSelection(-2); }},
      {"SelectInRect mapper", [&](Faces& g) { return g.objects->SelectInRect(nullptr, 1, &rect, 0); }},
      {"SelectAtPoint page", [](Faces& g) { return g.objects->SelectAtPoint(g.mm, 4, 0, 0, 0); }},
      {"DeleteSelection page", [](Faces& g) { return g.objects->DeleteSelection(3); }},
      {"MoveSelection mapper", [](Faces& g) { return g.objects->MoveSelection(nullptr, 1, 1); }},
      {"ArrayCopySelection mapper", [](Faces& g) { return g.objects->ArrayCopySelection(nullptr, 2, 2, 1, 1); }},
      {"HitTestObject page", [&](Faces& g) { return g.objects->HitTestObject(&view, 20, 20, g.mm, 9, 0, &out, &code); }},
      {"HitTestObject view", [&](Faces& g) {
         return g.objects->HitTestObject(nullptr, 20, 20, g.mm, 1, 0, &out, &code);
       }},
      {"GetObjectInterface null", [](Faces& g) { return g.objects->GetObjectInterface(nullptr, nullptr); }},
      {"MoveSelectionToLayer null", [](Faces& g) { return g.objects->MoveSelectionToLayer(nullptr); }},
      {"GetSelectionInfo rect without mapper", [&](Faces& g) {
         // The rectangle is answered in the units of a mapper, so asking for it without one is
         // refused. The other null outputs are allowed: the slot test further down asks for the
         // page alone and succeeds.
         return g.objects->GetSelectionInfo(nullptr, nullptr, nullptr, nullptr, &rect, nullptr);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The layer's node is stored as the object node too, a mix that is neither zeroed nor a real
    // object. After the call the handle must be all null or still hold that node; a handle given
    // some other node fails.
    out = tagORVPOSITION{a.layer, a.page, a.layer, nullptr};
    EXPECT_EQ(c.run(f), E_INVALIDARG);
    EXPECT_TRUE(Zeroed(out) || out.node == a.layer) << "an out handle is zeroed or untouched";
  }
  EXPECT_EQ(f.document->GetPageCount(), 2) << "nothing changed";
}

TEST(DocumentFacesTest, HandlesInEachStateAreTakenOnlyWhereTheyFit) {
  // The order is shared by three places: these names, the four expected results of each row, and
  // the loop index `s` that builds the handle. A new state has to be added to all of them.
  const char* states[] = {"empty", "layer position", "detached", "placed"};
  using Run = std::function<HRESULT(Faces&, tagORVPOSITION*, const tagORVPOSITION*)>;
  const struct {
    const char* name;
    Run run;
    // Indexed by state. The S_FALSE entries are successes with nothing to give: the placed object
    // is the only one of its layer, so it has no next object, and no label was set on it.
    HRESULT expected[4];
  } cases[] = {
      {"InsertObject", [](Faces& g, tagORVPOSITION* h, const tagORVPOSITION* l) { return g.objects->InsertObject(h, l, nullptr); },
       {E_INVALIDARG, E_INVALIDARG, S_OK, E_INVALIDARG}},
      {"FreeObject", [](Faces& g, tagORVPOSITION* h, const tagORVPOSITION*) { return g.objects->FreeObject(h); },
       {E_INVALIDARG, E_INVALIDARG, S_OK, E_INVALIDARG}},
      {"RemoveObject", [](Faces& g, tagORVPOSITION* h, const tagORVPOSITION*) { return g.objects->RemoveObject(h); },
       {E_INVALIDARG, E_INVALIDARG, E_INVALIDARG, S_OK}},
      {"GetNextObject", [](Faces& g, tagORVPOSITION* h, const tagORVPOSITION* l) { return g.objects->GetNextObject(h, l); },
       {E_INVALIDARG, E_INVALIDARG, E_INVALIDARG, S_FALSE}},
      {"SetObjectLabel", [](Faces& g, tagORVPOSITION* h, const tagORVPOSITION*) { return g.objects->SetObjectLabel(h, "x"); },
       {E_INVALIDARG, E_INVALIDARG, E_INVALIDARG, S_OK}},
      {"SelectObject", [](Faces& g, tagORVPOSITION* h, const tagORVPOSITION*) { return g.objects->SelectObject(h); },
       {E_INVALIDARG, E_INVALIDARG, E_INVALIDARG, S_OK}},
      {"DeselectObject", [](Faces& g, tagORVPOSITION* h, const tagORVPOSITION*) { return g.objects->DeselectObject(h); },
       {E_INVALIDARG, E_INVALIDARG, E_INVALIDARG, S_OK}},
      {"GetObjectLabel",
       [](Faces& g, tagORVPOSITION* h, const tagORVPOSITION*) {
         char label[8];
         return g.objects->GetObjectLabel(h, label);
       },
       {E_INVALIDARG, E_INVALIDARG, E_INVALIDARG, S_FALSE}},
  };
  for (const auto& c : cases) {
    for (int s = 0; s < 4; ++s) {
      SCOPED_TRACE(std::string(c.name) + " with a handle " + states[s]);
      // A new document for every pair of operation and state, because the operations that succeed
      // change the document or use up the object, and the next pair would start from the wrong
      // state.
      Faces g;
      const tagORVPOSITION layer = g.Layer("A");
      tagORVPOSITION handle{};
      if (s == 1) handle = layer;
      if (s == 2) handle.object = Faces::Detached({60, 10, 90, 50});
      if (s == 3) handle = g.Add("A", {10, 10, 50, 50});
      // Kept to compare all members at once after a refusal, so that a call clearing or filling
      // even one of them before it answers E_INVALIDARG is noticed.
      const tagORVPOSITION before = handle;
      const HRESULT result = c.run(g, &handle, &layer);
      EXPECT_EQ(result, c.expected[s]);
      if (result == E_INVALIDARG) {
        EXPECT_EQ(std::memcmp(&handle, &before, sizeof handle), 0) << "left as it was";
      }
      // A detached shape that was refused still belongs to the test and is freed here. After S_OK
      // it must not be freed again: InsertObject has placed it in the document, or FreeObject has
      // already freed it.
      if (s == 2 && result != S_OK) g.objects->FreeObject(&handle);
      // Removing does not destroy the object: the handle goes back to the detached state and its
      // holder has to free it. FreeObject then clears the pointer, so the handle ends up empty.
      if (s == 3 && std::string(c.name) == "RemoveObject") {
        EXPECT_TRUE(handle.layer == nullptr && handle.node == nullptr && handle.object != nullptr) << "detached again";
        EXPECT_EQ(g.objects->FreeObject(&handle), S_OK);
        EXPECT_EQ(handle.object, nullptr);
      }
    }
  }
}

// Calls slot `n` of a face's operation table with the arguments given.
template <typename... Args>
HRESULT Slot(void* face, int n, Args... args) {
  // The object starts with a pointer to its table of functions, and the face itself is passed as
  // the hidden first argument. Nothing checks the types: the arguments must match the slot's
  // parameters exactly, which is why callers write int32_t{5} or cast their null pointers instead
  // of passing a plain literal.
  auto** table = *reinterpret_cast<void***>(face);
  return reinterpret_cast<HRESULT (*)(void*, Args...)>(table[n])(face, args...);
}

TEST(DocumentFacesTest, TheOperationsLieInTheirSlots) {
  Faces f;
  f.Add("A", {10, 10, 50, 50});
  void* doc = static_cast<IOrvaneDocument2*>(f.doc);
  void* objects = static_cast<IOrvaneObjects2*>(f.objects);
  // Slots 0 to 2 belong to IUnknown, so 3 is the first operation of the face. The value read is
  // the page count itself, not a result code.
  EXPECT_EQ(Slot(doc, 3), 2) << "CountPages";
  EXPECT_EQ(Slot(doc, 4, int32_t{5}), E_INVALIDARG) << "InsertPage";
  EXPECT_EQ(Slot(doc, 5, int32_t{0}), E_FAIL) << "DeletePage of the master page";
  EXPECT_EQ(Slot(doc, 7, "L"), S_OK) << "DeleteLayer";
  EXPECT_EQ(Slot(doc, 29, static_cast<DocumentChangeCallback>(nullptr), intptr_t{0}), S_OK) << "SetChangeCallback";
  EXPECT_EQ(Slot(objects, 15, int32_t{1}), S_OK) << "SelectAll";
  // S_OK alone could come from a neighbouring slot too, so the count in the document is checked
  // after each step: 1 after SelectAll, 0 after DeselectAll and 1 again after InvertSelection.
  EXPECT_EQ(f.document->GetSelectionCount(f.document->GetPage(1)), 1u);
  EXPECT_EQ(Slot(objects, 16), S_OK) << "DeselectAll";
  EXPECT_EQ(f.document->GetSelectionCount(f.document->GetPage(1)), 0u);
  EXPECT_EQ(Slot(objects, 17, int32_t{1}), S_OK) << "InvertSelection";
  EXPECT_EQ(f.document->GetSelectionCount(f.document->GetPage(1)), 1u);
  // Page 9 does not exist, so nothing is deleted and the object stays selected. The GroupSelection
  // and GetSelectionInfo calls below depend on that.
  EXPECT_EQ(Slot(objects, 21, int32_t{9}), E_INVALIDARG) << "DeleteSelection";
  tagORVPOSITION made{};
  EXPECT_EQ(Slot(objects, 67, &made), S_OK) << "CreatePLine";
  // This operation returns the kind of pen in place of a result code; a polyline just created has
  // no line.
  EXPECT_EQ(Slot(objects, 35, &made), CPenStyle::kNoLine) << "GetPenKind";
  EXPECT_EQ(Slot(objects, 5, &made), S_OK) << "FreeObject";
  // The handle was emptied by FreeObject just above, so this call can reach the slot with every
  // argument typed and still be refused without an object being touched.
  EXPECT_EQ(Slot(objects, 88, &made, static_cast<HBITMAP>(nullptr), static_cast<HBITMAP>(nullptr), uint32_t{0},
                 static_cast<const tagKimTransparentKey*>(nullptr)),
            E_INVALIDARG)
      << "SetObjectBitmapEx";
  EXPECT_EQ(Slot(objects, 92), S_FALSE) << "GroupSelection of one object";
  // The reserved slots have to stay in the table, since the operations after them, such as
  // GetSelectionInfo in 99, are found by position. They answer E_NOTIMPL with a document; without
  // one, Reserved94 answers E_UNEXPECTED.
  for (int n = 94; n <= 97; ++n) EXPECT_EQ(Slot(objects, n), E_NOTIMPL) << "slot " << n;
  // Starts at a value that is no page, so the 1 expected below must have been written by the call.
  // The outputs passed as null are simply left out.
  int32_t page = -1;
  EXPECT_EQ(Slot(objects, 99, &page, static_cast<uint32_t*>(nullptr), static_cast<int32_t*>(nullptr),
                 static_cast<view::CScrMapper*>(nullptr), static_cast<tagORVRECTD*>(nullptr),
                 static_cast<tagORVRECTD*>(nullptr)),
            S_OK)
      << "GetSelectionInfo";
  EXPECT_EQ(page, 1);
}

TEST(DocumentFacesTest, PagesLayersAndTheirNamesAnswerWithTheFaceCodes) {
  Faces f;
  EXPECT_EQ(f.doc->CountPages(), 2);
  EXPECT_EQ(f.doc->DeletePage(0), E_FAIL) << "the master page";
  EXPECT_EQ(f.doc->DeletePage(2), S_OK);
  // After page 2 is gone, page 1 is the last page besides the master page, and it is refused with
  // the same code as the master page.
  EXPECT_EQ(f.doc->DeletePage(1), E_FAIL) << "the only page";
  EXPECT_EQ(f.doc->CountPages(), 1);
  // The index may equal the page count, which adds at the end: with one page left, 1 is accepted.
  // With two pages, 3 is refused in the test of the arguments above.
  EXPECT_EQ(f.doc->InsertPage(1), S_OK);
  EXPECT_EQ(f.doc->CountPages(), 2);
  EXPECT_EQ(f.doc->AddLayer("A", nullptr), kLayerExists);
  EXPECT_EQ(f.doc->AddLayer("", nullptr), E_FAIL);
  EXPECT_EQ(f.doc->AddLayer("N", "none"), kNoSuchLayer);
  // Placed after "A", so the order is now A, TwelveChars!, B, L. The name calls below walk this
  // order.
  EXPECT_EQ(f.doc->AddLayer("TwelveChars!", "A"), S_OK);
  char name[16];
  // The size counts the terminating null: the name has 12 characters, so a buffer of 12 is one
  // short and 13 is just enough.
  EXPECT_EQ(f.doc->GetNextLayerName(name, 12, "A"), kBufferTooSmall) << "12 characters need 13";
  EXPECT_EQ(f.doc->GetNextLayerName(name, 13, "A"), S_OK);
  EXPECT_STREQ(name, "TwelveChars!");
  EXPECT_EQ(f.doc->GetFirstLayerName(name, 16), S_OK);
  EXPECT_STREQ(name, "A");
  // Walking past either end answers S_FALSE and empties the buffer, so the name of the previous
  // call is not mistaken for a result. An unknown starting layer is a different case and answers
  // kNoSuchLayer.
  EXPECT_EQ(f.doc->GetPrevLayerName(name, 16, "A"), S_FALSE);
  EXPECT_STREQ(name, "");
  EXPECT_EQ(f.doc->GetLastLayerName(name, 16), S_OK);
  EXPECT_EQ(f.doc->GetNextLayerName(name, 16, "L"), S_FALSE);
  EXPECT_STREQ(name, "");
  EXPECT_EQ(f.doc->GetNextLayerName(name, 16, "none"), kNoSuchLayer);
  const int32_t hidden[3] = {0, 1, 0};
  EXPECT_EQ(f.doc->SetLayerInfo("B", hidden), S_OK);
  int32_t info[3] = {};
  EXPECT_EQ(f.doc->GetLayerInfo("B", info), S_OK);
  EXPECT_EQ(std::vector<int32_t>(info, info + 3), (std::vector<int32_t>{0, 1, 0}));
  // The two calls answer a missing layer differently: E_FAIL when reading, kNoSuchLayer when
  // writing. Callers that compare codes depend on the difference.
  EXPECT_EQ(f.doc->GetLayerInfo("none", info), E_FAIL);
  EXPECT_EQ(f.doc->SetLayerInfo("none", hidden), kNoSuchLayer);
  for (const char* layer : {"A", "B", "TwelveChars!"}) EXPECT_EQ(f.doc->DeleteLayer(layer), S_OK);
  // "L" is refused for being the last layer and not for being locked: the slot test deletes it
  // while other layers remain. An unknown name is still told apart when only one layer is left.
  EXPECT_EQ(f.doc->DeleteLayer("L"), kLastLayer);
  EXPECT_EQ(f.doc->DeleteLayer("none"), kNoSuchLayer);
}

TEST(DocumentFacesTest, ThePageSetupChangesOnlyTheGroupsOfTheMask) {
  Faces f;
  tagORVDOCINFO before{};
  EXPECT_EQ(f.doc->GetDocInfo(&before), S_OK);
  // Every group gets a value of its own here, while the mask decides which are taken. A group that
  // is applied without its bit therefore shows in the comparison with `before`.
  tagORVDOCINFO change{0x00123456, kUnitInch, 8.5f, 11.0f, 1, 1, 1, 1, 1, 0.5f, 0.25f};
  EXPECT_EQ(f.doc->SetDocInfo(0x01, &change), S_OK);
  tagORVDOCINFO after{};
  f.doc->GetDocInfo(&after);
  EXPECT_EQ(after.paper_color, 0x00123456u);
  // With the colour put back, the rest can be compared in one go, so a field that changed along
  // with it is found without being listed here.
  after.paper_color = before.paper_color;
  EXPECT_EQ(std::memcmp(&after, &before, sizeof after), 0) << "only the paper colour";
  EXPECT_EQ(f.doc->SetDocInfo(0x04 | 0x08 | 0x20, &change), S_OK);
  // Landscape swaps the sides: the 11 inches become the width, 11 x 25400 = 279400 units, and the
  // 8.5 inches the height, 215900 units. The origin is counted from the page's top-left corner,
  // 0.5 inch = 12700 to the right and 0.25 inch = 6350 down.
  const RECT page = f.document->GetAttachedData()->page;
  EXPECT_EQ(page.right - page.left, 279400) << "landscape letter: 11 inches wide";
  EXPECT_EQ(page.bottom - page.top, 215900);
  EXPECT_EQ(f.document->GetOrigin().x, page.left + 12700);
  EXPECT_EQ(f.document->GetOrigin().y, page.top + 6350);
  tagORVRECTD paper{};
  EXPECT_EQ(f.doc->GetPaperRect(f.mm, &paper), S_OK);
  EXPECT_DOUBLE_EQ(paper.x2 - paper.x1, 279.4) << "in millimetres";
}

TEST(DocumentFacesTest, TheChangeCallbackHearsTheModifiedFlagChange) {
  Faces f;
  std::vector<int32_t> heard;
  // The callback is a plain function pointer, so the lambda cannot capture anything. The list
  // travels as the user value and is cast back inside.
  EXPECT_EQ(f.doc->SetChangeCallback([](int32_t modified, intptr_t user) {
    reinterpret_cast<std::vector<int32_t>*>(user)->push_back(modified);
  }, reinterpret_cast<intptr_t>(&heard)), S_OK);
  f.document->SetModified(0);
  f.document->SetModified(1);
  f.document->SetModified(1);
  f.document->SetModified(0);
  // Four calls set 0, 1, 1 and 0, and only two are heard. The first finds the flag at 0 already
  // and the third repeats the 1: the callback tells of changes, not of calls.
  EXPECT_EQ(heard, (std::vector<int32_t>{1, 0}));
}

TEST(DocumentFacesTest, ObjectsArePlacedWalkedLabelledAndFound) {
  Faces f;
  const tagORVPOSITION a = f.Layer("A");
  tagORVPOSITION first{nullptr, nullptr, nullptr, Faces::Detached({10, 10, 20, 20})};
  ASSERT_EQ(f.objects->InsertObject(&first, &a, nullptr), S_OK);
  tagORVPOSITION under{nullptr, nullptr, nullptr, Faces::Detached({30, 10, 40, 20})};
  ASSERT_EQ(f.objects->InsertObject(&under, &a, nullptr), S_OK);
  tagORVPOSITION walk{};
  EXPECT_EQ(f.objects->GetFirstObject(&walk, &a), S_OK);
  EXPECT_EQ(walk.node, under.node) << "without a neighbour at the start";
  EXPECT_EQ(f.objects->GetNextObject(&walk, &a), S_OK);
  EXPECT_EQ(walk.node, first.node);
  // A copy for the check after the walk runs out: at the end the handle must stay on the last
  // object, so that GetPrevObject can go back from it.
  const tagORVPOSITION last = walk;
  EXPECT_EQ(f.objects->GetNextObject(&walk, &a), S_FALSE);
  EXPECT_EQ(std::memcmp(&walk, &last, sizeof walk), 0) << "handle unchanged at the end";
  const tagORVPOSITION b = f.Layer("B");
  // The layer passed has to be the one the handle lies on. The refusal leaves the handle usable,
  // and the next call walks on with it.
  EXPECT_EQ(f.objects->GetNextObject(&walk, &b), E_INVALIDARG) << "a handle of another layer";
  EXPECT_EQ(f.objects->GetPrevObject(&walk, &a), S_OK);
  EXPECT_EQ(walk.node, under.node);
  EXPECT_EQ(f.objects->InsertObject(&walk, &a, nullptr), E_INVALIDARG) << "already placed";

  // Both objects get the same label, so the search has a first match and a next one. It follows
  // the order of the layer: `under` comes first although it was inserted second.
  EXPECT_EQ(f.objects->SetObjectLabel(&first, "Door"), S_OK);
  EXPECT_EQ(f.objects->SetObjectLabel(&under, "Door"), S_OK);
  tagORVPOSITION found{};
  // A first search that finds nothing clears the handle, unlike a walk at its end, which keeps it.
  EXPECT_EQ(f.objects->FindObjectByLabel(&found, &a, "door"), S_FALSE) << "case-sensitive";
  EXPECT_TRUE(Zeroed(found));
  EXPECT_EQ(f.objects->FindObjectByLabel(&found, &a, "Door"), S_OK);
  EXPECT_EQ(found.node, under.node);
  // `found` is both the place to start after and the place for the result, so calling this in a
  // loop goes through all matches until S_FALSE.
  EXPECT_EQ(f.objects->FindNextObjectByLabel(&found, &a, "Door"), S_OK);
  EXPECT_EQ(found.node, first.node);
  EXPECT_EQ(f.objects->FindNextObjectByLabel(&found, &a, "Door"), S_FALSE);
  // GetObjectLabel is told no size, so the buffer must be large enough for the label and its null:
  // "Door" needs 5 bytes.
  char label[16] = {};
  EXPECT_EQ(f.objects->GetObjectLabel(&first, label), S_OK);
  EXPECT_STREQ(label, "Door");
  IOrvaneObject* face = nullptr;
  EXPECT_EQ(f.objects->GetObjectInterface(&first, &face), S_OK);
  ASSERT_NE(face, nullptr);
  // The interface comes with a reference that the caller has to release.
  face->Release();
}

TEST(DocumentFacesTest, SelectionByPointRectangleAndPageFollowsTheirRules) {
  Faces f;
  const tagORVPOSITION left = f.Add("A", {10, 10, 50, 50});
  const tagORVPOSITION right = f.Add("B", {60, 10, 100, 50});
  const tagORVPOSITION other = f.Add("A", {10, 10, 50, 50}, 2);
  const struct {
    const char* name;
    std::function<void(Faces&)> select;
    bool left, right, other;
  } cases[] = {
      {"a point on the left", [](Faces& g) { g.objects->SelectAtPoint(g.mm, 1, 20, 20, 0); }, true, false, false},
      {"a point on nothing", [](Faces& g) { g.objects->SelectAtPoint(g.mm, 1, 200, 200, 0); }, false, false, false},
      {"two points added",
       [](Faces& g) {
         g.objects->SelectAtPoint(g.mm, 1, 20, 20, 0);
         // The last argument 1 adds to what is selected: (20, 20) takes the left object and (70,
         // 20) then joins the right one to it.
         g.objects->SelectAtPoint(g.mm, 1, 70, 20, 1);
       },
       true, true, false},
      {"a rectangle holding the right", [](Faces& g) {
         // A tagORVRECTD lists both x values before the y values, unlike a RECT. This one spans x
         // 55 to 105 and y 5 to 55, which holds the right box of 60 to 100 by 10 to 50 completely.
         const tagORVRECTD r{55, 105, 5, 55};
         g.objects->SelectInRect(g.mm, 1, &r, 0);
       }, false, true, false},
      {"a rectangle cutting both", [](Faces& g) {
         // From x 30 to 80 this cuts the left box (10 to 50) and the right one (60 to 100).
         // Neither is selected, because an object has to lie wholly inside the rectangle.
         const tagORVRECTD r{30, 80, 5, 55};
         g.objects->SelectInRect(g.mm, 1, &r, 0);
       }, false, false, false},
      {"inverted on page 2 while page 1 holds it",
       [](Faces& g) {
         g.objects->SelectAtPoint(g.mm, 1, 20, 20, 0);
         // A selection lives on one page at a time. Inverting another page leaves the selection of
         // page 1 alone and takes nothing from page 2.
         g.objects->InvertSelection(2);
       },
       true, false, false},
      {"all of page 2 after page 1",
       [](Faces& g) {
         g.objects->SelectAll(1);
         // SelectAll, unlike InvertSelection, moves the selection to its page: the objects of page
         // 1 are dropped and the one of page 2 is taken.
         g.objects->SelectAll(2);
       },
       false, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The rows share one document, so each has to start without a selection; otherwise the rows
    // expecting nothing would see what an earlier row left.
    f.objects->DeselectAll();
    c.select(f);
    EXPECT_EQ(f.Selected(left), c.left);
    EXPECT_EQ(f.Selected(right), c.right);
    EXPECT_EQ(f.Selected(other), c.other);
  }
  f.objects->DeselectAll();
  tagORVRECTD rect{};
  EXPECT_EQ(f.doc->GetSelectionRect(f.mm, &rect, 1), S_FALSE) << "nothing selected";
  f.objects->SelectObject(&left);
  EXPECT_EQ(f.doc->GetSelectionRect(f.mm, &rect, 2), S_FALSE) << "on another page";
  EXPECT_EQ(f.objects->GetSelectionRectOnPage(f.mm, 1, &rect), S_OK);
  // The rectangle may reach a little beyond the box of 10 to 50, so its sides are checked as
  // bounds. Staying under 60 shows that the unselected right object is not counted in.
  EXPECT_LE(rect.x1, 10.0);
  EXPECT_GE(rect.x2, 50.0);
  EXPECT_LT(rect.x2, 60.0);
}

TEST(DocumentFacesTest, TheUpperOfTwoOverlappingObjectsIsHit) {
  Faces f;
  f.Add("A", {10, 10, 80, 80});
  // Add puts each object above the one before it. The boxes share the area from 40 to 80 in both
  // directions, so the point (50, 50) lies in both and only their order decides the hit.
  const tagORVPOSITION upper = f.Add("A", {40, 40, 120, 120});
  ViewDouble view(f.document);
  tagORVPOSITION hit{};
  int32_t code = -1;
  EXPECT_EQ(f.objects->HitTestObject(&view, 50, 50, f.mm, 1, 0, &hit, &code), S_OK);
  EXPECT_EQ(hit.node, upper.node);
  EXPECT_EQ(hit.layer, upper.layer);
  EXPECT_EQ(hit.object, upper.object);
  EXPECT_NE(code, 0);
  EXPECT_EQ(f.objects->HitTestObject(&view, 200, 200, f.mm, 1, 0, &hit, &code), S_FALSE);
  // A miss must clear the handle and set the code to 0. Both still hold the first hit at this
  // point, so leaving them alone would fail.
  EXPECT_TRUE(Zeroed(hit));
  EXPECT_EQ(code, 0);
}

TEST(DocumentFacesTest, EditsThroughTheFaceAreUndoneToTheSameSavedBytes) {
  const Call cases[] = {
      {"move", [](Faces& g) { return g.objects->MoveSelection(g.mm, 5, -3); }},
      {"move to", [](Faces& g) { return g.objects->MoveSelectionTo(g.mm, 70, 80); }},
      {"resize", [](Faces& g) { return g.objects->ResizeSelection(g.mm, 120, 30); }},
      {"rotate", [](Faces& g) { return g.objects->RotateSelection(g.mm, 40, 40, 30.0f); }},
      {"mirror", [](Faces& g) { return g.objects->MirrorSelection(g.mm, 0, 0, 0, 10); }},
      {"group", [](Faces& g) { return g.objects->GroupSelection(); }},
      {"delete", [](Faces& g) { return g.objects->DeleteSelection(1); }},
      {"duplicate", [](Faces& g) { return g.objects->DuplicateSelection(); }},
      {"array copy", [](Faces& g) { return g.objects->ArrayCopySelection(g.mm, 3, 2, 20, 15); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each edit gets a document of its own, so its undo list holds no step of another row and the
    // bytes are compared with a known start.
    Faces f;
    f.Add("A", {10, 10, 50, 50});
    f.Add("A", {60, 10, 100, 50});
    f.Add("B", {10, 60, 50, 100});
    f.objects->SelectAll(1);
    // Taken after SelectAll, so the bytes before and after differ by the edit alone and not by the
    // selecting.
    const std::vector<uint8_t> before = test::DocumentBytes(f.document);
    EXPECT_EQ(c.run(f), S_OK);
    EXPECT_NE(test::DocumentBytes(f.document), before) << "changed";
    // Only the last step is undone. An edit that recorded its work as two steps would come back
    // halfway, and the comparison below would fail.
    test::UndoLastStep(f.document);
    EXPECT_EQ(test::DocumentBytes(f.document), before);
  }
  // Ungrouping a group made before.
  Faces f;
  f.Add("A", {10, 10, 50, 50});
  f.Add("A", {60, 10, 100, 50});
  // Ungrouping works on the selection, and nothing is selected again between the two calls: the
  // new group has to be left selected by GroupSelection.
  f.objects->SelectAll(1);
  ASSERT_EQ(f.objects->GroupSelection(), S_OK);
  const std::vector<uint8_t> grouped = test::DocumentBytes(f.document);
  EXPECT_EQ(f.objects->UngroupSelection(), S_OK);
  EXPECT_NE(test::DocumentBytes(f.document), grouped);
  test::UndoLastStep(f.document);
  EXPECT_EQ(test::DocumentBytes(f.document), grouped);
}

// The rectangles of every object of the page's layer, as placed.
std::vector<CKWObject*> ObjectsOf(Faces& f, const char* layer, int32_t page = 1) {
  std::vector<CKWObject*> found;
  const tagORVPOSITION where = f.Layer(layer, page);
  tagORVPOSITION walk{};
  // Any answer but S_OK ends the walk, so an empty layer gives an empty list. The pointers are
  // borrowed from the document, in order from the lowest object to the uppermost.
  for (HRESULT r = f.objects->GetFirstObject(&walk, &where); r == S_OK; r = f.objects->GetNextObject(&walk, &where))
    found.push_back(walk.object);
  return found;
}

TEST(DocumentFacesTest, AMergedDocumentEndsUpExactlyTheSelection) {
  Faces target;
  const tagORVPOSITION kept = target.Add("A", {10, 10, 20, 20});
  const tagORVPOSITION hidden = target.Add("B", {30, 10, 40, 20});
  const int32_t off[3] = {0, 0, 1};
  target.doc->SetLayerInfo("B", off);
  // Selected before the merge on purpose, to show that the old selection is replaced and not added
  // to.
  target.objects->SelectObject(&kept);

  Faces source;
  // Without a neighbour the layer becomes the first one, as the name read back shows. The target
  // has no layer of that name, so the merge has to make it there.
  ASSERT_EQ(source.doc->AddLayer("New", nullptr), S_OK);
  char first[16];
  source.doc->GetFirstLayerName(first, 16);
  EXPECT_STREQ(first, "New");
  source.Add("A", {50, 50, 60, 60});
  source.Add("New", {70, 70, 80, 80});
  IStorage* stored = MemoryStorage();
  ASSERT_EQ(source.owner->Storage()->Save(stored, FALSE), S_OK);

  // Only the page is set; the layers are left to be matched by name.
  const tagORVPOSITION page{nullptr, target.document->GetPage(1), nullptr, nullptr};
  // The import answers 1 for done and 0 for refused, not an HRESULT, so SUCCEEDED would take both
  // for success.
  EXPECT_EQ(target.owner->ImportDocumentFromStorage(stored, &page, 0, nullptr, nullptr), 1);
  stored->Release();
  const std::vector<CKWObject*> a = ObjectsOf(target, "A");
  ASSERT_EQ(a.size(), 2u) << "a layer of the same name takes the objects";
  ASSERT_EQ(ObjectsOf(target, "New").size(), 1u) << "a new name makes the layer";
  EXPECT_FALSE(target.Selected(kept)) << "selected before, not after";
  EXPECT_FALSE(target.Selected(hidden)) << "on a hidden layer";
  // One object went to "A" and one to "New", which makes 2. With the previously selected one still
  // in, it would be 3.
  EXPECT_EQ(target.document->GetSelectionCount(page.page), 2u) << "exactly the inserted objects";
  tagORVPOSITION inserted{};
  const tagORVPOSITION a_layer = target.Layer("A");
  target.objects->GetLastObject(&inserted, &a_layer);
  EXPECT_TRUE(target.Selected(inserted));
  // The object was made by the document read from the storage. Its parent has to be changed to the
  // target, or it would go on pointing to a document it no longer belongs to.
  EXPECT_EQ(inserted.object->Parent(), target.document) << "re-homed";
}

// A view list made for a change would be one no view asked for: loading a document with
// layers, and merging it into another that gains its layers, leave both without one.
TEST(DocumentFacesTest, LoadingAndMergingLayersMakeNoViewList) {
  Faces source;
  ASSERT_EQ(source.doc->AddLayer("New", nullptr), S_OK);
  source.Add("New", {10, 10, 20, 20});
  IStorage* stored = MemoryStorage();
  ASSERT_EQ(source.owner->Storage()->Save(stored, FALSE), S_OK);
  CDoc_IUnknown* loaded = new CDoc_IUnknown(nullptr);
  loaded->AddRef();
  ASSERT_EQ(loaded->Storage()->Load(stored), S_OK);
  Faces target;
  // The two ways into the target are run one after the other: a direct merge of a loaded document,
  // which has to add the missing layer "New", and an import from the storage onto page 2, which
  // then finds it.
  loaded->Storage()->GetDocument()->MergeDocument(target.document, nullptr, nullptr, 0, nullptr);
  ASSERT_EQ(ObjectsOf(target, "New").size(), 1u) << "the layer came with its object";
  const tagORVPOSITION page{nullptr, target.document->GetPage(2), nullptr, nullptr};
  EXPECT_EQ(target.owner->ImportDocumentFromStorage(stored, &page, 0, nullptr, nullptr), 1);
  for (CKWDoc* document : {source.document, loaded->Storage()->GetDocument(), target.document})
    EXPECT_EQ(document->ExistingPaintServer(), nullptr);
  // GetPaintServer makes the list when there is none, while ExistingPaintServer only looks, so
  // this call must come after the checks above. Each of the two pointers obtained here carries a
  // reference of its own and is released separately.
  view::CPaintServer* asked = target.document->GetPaintServer();
  view::CPaintServer* existing = target.document->ExistingPaintServer();
  EXPECT_EQ(existing, asked) << "once asked for, the list is the one changes use";
  asked->Release();
  existing->Release();
  loaded->Release();
  stored->Release();
}

TEST(DocumentFacesTest, MergedObjectsArePlacedAtAPointOrFittedIntoARectangle) {
  Faces source;
  source.Add("A", {10, 10, 30, 20});
  source.Add("B", {40, 30, 50, 40});
  IStorage* stored = MemoryStorage();
  ASSERT_EQ(source.owner->Storage()->Save(stored, FALSE), S_OK);

  Faces at_point;
  const tagORVPOSITION page{nullptr, at_point.document->GetPage(2), nullptr, nullptr};
  const POINT point{100000, 50000};
  EXPECT_EQ(at_point.owner->ImportDocumentFromStorage(stored, &page, 0, &point, nullptr), 1);
  // The merge leaves exactly the inserted objects selected, so the selection's geometry is their
  // common box. The source boxes span 10 to 50 by 10 to 40 mm, which is 40000 x 30000 units.
  tagBOUNDRECT geometry = at_point.document->Selection().geometry;
  EXPECT_EQ(geometry.left, 100000) << "the top-left corner on the point";
  EXPECT_EQ(geometry.top, 50000);
  EXPECT_EQ(geometry.right - geometry.left, 40000) << "the size kept";
  EXPECT_EQ(at_point.document->GetSelectionPage(), page.page);
  EXPECT_EQ(at_point.owner->ImportDocumentFromStorage(nullptr, &page, 0, &point, nullptr), 0) << "no storage";

  // The source document read back and merged into a rectangle of page 1.
  Faces into_rect;
  CDoc_IUnknown* loaded = new CDoc_IUnknown(nullptr);
  loaded->AddRef();
  ASSERT_EQ(loaded->Storage()->Load(stored), S_OK);
  // 80000 x 60000 units, twice the 40000 x 30000 of the merged objects in both directions. The
  // scaled far corner may be off by rounding, hence the tolerance of 2 units.
  const RECT target{20000, 20000, 100000, 80000};
  // Naming a layer overrides the matching by name: the object from the source's "A" goes to "B" as
  // well, and the target's own "A" stays empty.
  CNode* layer = into_rect.Layer("B").layer;
  loaded->Storage()->GetDocument()->MergeDocument(into_rect.document, nullptr, &target, 1, layer);
  geometry = into_rect.document->Selection().geometry;
  EXPECT_EQ(geometry.left, 20000);
  EXPECT_EQ(geometry.top, 20000);
  EXPECT_NEAR(geometry.right, 100000, 2) << "scaled onto the rectangle";
  EXPECT_NEAR(geometry.bottom, 80000, 2);
  EXPECT_EQ(ObjectsOf(into_rect, "B").size(), 2u) << "both layers into one";
  EXPECT_EQ(ObjectsOf(into_rect, "A").size(), 0u);
  loaded->Release();
  stored->Release();
}

TEST(DocumentFacesTest, TheSelectionMovesToAnotherLayerOfItsPage) {
  Faces f;
  f.Add("A", {10, 10, 20, 20});
  const tagORVPOSITION moved = f.Add("A", {30, 10, 40, 20});
  f.objects->SelectObject(&moved);
  // An unknown layer is E_INVALIDARG here, where DeleteLayer and AddLayer answer kNoSuchLayer. The
  // selection is kept, so the next call can still move it.
  EXPECT_EQ(f.objects->MoveSelectionToLayer("none"), E_INVALIDARG);
  EXPECT_EQ(f.objects->MoveSelectionToLayer("B"), S_OK);
  EXPECT_EQ(ObjectsOf(f, "A").size(), 1u);
  const std::vector<CKWObject*> b = ObjectsOf(f, "B");
  ASSERT_EQ(b.size(), 1u);
  tagBOUNDRECT geometry;
  // The object is looked up again through layer "B" and measured there: it still starts at 30 mm =
  // 30000 units, so changing the layer does not shift it.
  b[0]->GetGeometryRect(&geometry);
  EXPECT_EQ(geometry.left, 30000) << "in place";
  EXPECT_EQ(f.document->GetSelectionCount(f.document->GetPage(1)), 1u) << "still selected";
  f.objects->DeselectAll();
  EXPECT_EQ(f.objects->MoveSelectionToLayer("B"), S_FALSE) << "nothing selected";
}

}  // namespace

namespace {

// Page drawing that remembers what it was asked and steps once per object of the page.
struct DrawingDouble {
  // Static, because the installed table holds plain function pointers that carry no object. What
  // is kept is a flat copy, so after the drawing call its plain values may be read, but its
  // pointers may already be dead.
  static inline tagPAGEDRAW last{};
  static inline int steps = 0;
  static HRESULT Record(const tagPAGEDRAW& draw) {
    last = draw;
    // A drawing without progress has no step function. With one, the double calls it once for each
    // object, which is what the progress counts in the tests below rest on.
    if (draw.step != nullptr)
      for (uint32_t i = 0; i < draw.document->GetPageObjectCount(static_cast<uint32_t>(draw.page)); ++i) {
        draw.step(draw.step_data);
        ++steps;
      }
    return S_OK;
  }
  static HRESULT ToDC(const tagPAGEDRAW& d, HDC, HDC, const RECT*) { return Record(d); }
  static HRESULT ToBitmaps(const tagPAGEDRAW& d, HBITMAP, HBITMAP, const RECT*) { return Record(d); }
  static HRESULT Mapped(const tagPAGEDRAW& d, HDC, const RECT&) { return Record(d); }
  static int32_t VectorOnly(CKWDoc*, int32_t, uint32_t) { return 1; }
  static int32_t Quality(const tagORVRENDERINFO*) { return 3; }
  // The null entries are operations these tests do not reach; a test that comes to need one has to
  // fill it in first.
  static constexpr tagPAGEDRAWING kCalls{ToDC, ToBitmaps, nullptr, nullptr, Mapped, VectorOnly, Quality, nullptr};
  // The table is installed for the whole process, so the destructor takes it out again. Two of
  // these alive at once would leave none installed as soon as the first is gone.
  DrawingDouble() { SetPageDrawing(&kCalls); }
  ~DrawingDouble() { SetPageDrawing(nullptr); }
};

TEST(DocumentFacesTest, DrawingPassesTheConvertedOptionsAndSetsTheTargetKind) {
  Faces f;
  f.Add("A", {10, 10, 50, 50});
  f.Add("A", {60, 10, 90, 50});
  // Stands in for the render record, of which only the first 16-bit word, the target kind, is
  // checked. The 9 is a marker that shows whether the word was rewritten.
  uint16_t info[8] = {9};
  auto* render = reinterpret_cast<tagORVRENDERINFO*>(info);
  const RECT device{0, 0, 100, 100};
  const tagORVRECTD source{0, 100, 0, 100};
  // Cleared explicitly, so the E_NOTIMPL below does not depend on which tests ran before.
  SetPageDrawing(nullptr);
  EXPECT_EQ(f.doc->RenderPageToBitmap(reinterpret_cast<HBITMAP>(1), nullptr, &device, 1, f.mm, &source, nullptr,
                                      nullptr, render, 0, 0, nullptr, nullptr),
            E_NOTIMPL)
      << "no page drawing installed";
  DrawingDouble drawing;
  const struct {
    tagORVDRAWOPTIONS options;
    // Comparing rows gives the mapping: the first option alone gives 0xC000 and the second alone
    // 0x0010, so both give 0xC010. The third to seventh together give the five bits of 0x03E0, and
    // the last two share the three bits of 0x3800.
    uint32_t flags;
  } cases[] = {{{{1, 1, 0, 0, 0, 0, 0, 0, 0}}, 0xC010}, {{{0, 1, 0, 0, 0, 0, 0, 0, 0}}, 0x0010},
               {{{1, 0, 0, 0, 0, 0, 0, 0, 0}}, 0xC000}, {{{0, 0, 1, 1, 1, 1, 1, 0, 0}}, 0x03E0},
               {{{0, 0, 0, 0, 0, 0, 0, 1, 1}}, 0x3800}};
  for (const auto& c : cases) {
    EXPECT_EQ(f.doc->DrawPage(reinterpret_cast<HDC>(1), &device, render, 1, f.mm, &source, &c.options, 1, nullptr,
                              nullptr),
              S_OK);
    EXPECT_EQ(DrawingDouble::last.draw_flags, c.flags);
    // Comes from the 1 passed after the options, which limits the drawing to selected objects and
    // is kept apart from the draw flags.
    EXPECT_EQ(DrawingDouble::last.content_flags, kContentSelectedOnly);
  }
  EXPECT_EQ(info[0], 9) << "drawing on a device context keeps the kind";
  DrawingDouble::steps = 0;
  EXPECT_EQ(f.doc->RenderPageToBitmap(reinterpret_cast<HBITMAP>(1), nullptr, &device, 1, f.mm, &source, nullptr,
                                      nullptr, render, 0x10, 2, nullptr, "IDP_DRAW"),
            S_OK);
  // Rendering to a bitmap writes its kind into the caller's record, where DrawPage left the 9 in
  // place. The 0x10 passed in reaches the drawing unchanged.
  EXPECT_EQ(info[0], kRenderBitmap);
  EXPECT_EQ(DrawingDouble::last.draw_flags, 0x10u);
  EXPECT_EQ(DrawingDouble::steps, 2) << "one progress step per object";
  EXPECT_EQ(DrawingDouble::last.page, 1);
}

TEST(DocumentFacesTest, PrintingShowsProgressOverTheObjectsOfEverySheet) {
  // Declared before the document, so it is destroyed after it and can still be told of progress
  // for as long as the document lives.
  test::RecordingProgressSink sink;
  Faces f;
  f.Add("A", {10, 10, 50, 50});
  f.Add("B", {60, 10, 90, 50});
  DrawingDouble drawing;
  uint16_t info[8] = {};
  HDC dc = CreateCompatibleDC(nullptr);
  // Two plates: two sheets of the page's two objects.
  tagORVPRINTRECORD record{kPrintSeparations | 0x02 | 0x10, 100.0f, 1, 1, 1, 0, 0, 0};
  EXPECT_EQ(f.doc->PrintPagesEx(dc, reinterpret_cast<tagORVRENDERINFO*>(info), &record, "doc", "IDP_PRINT"), S_OK);
  DeleteDC(dc);
  EXPECT_EQ(sink.captions, std::vector<std::string>{"IDP_PRINT"});
  EXPECT_EQ(sink.shown, (std::vector<int32_t>{1, 0}));
  // Two sheets of two objects make four steps, 25 percent each after the opening 0. A range of one
  // sheet would reach 100 after two steps, with the second sheet still to come.
  EXPECT_EQ(sink.percents, (std::vector<int32_t>{0, 25, 50, 75, 100})) << "the range counts both sheets";
}

}  // namespace
