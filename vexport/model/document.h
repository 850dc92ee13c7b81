// SPDX-License-Identifier: GPL-3.0-or-later
// The pack's document as far as it stands: the link to the document's shared bitmap store,
// through which a bitmap fill keeps its image, the modified mark, the undo and redo lists
// with their steps, the page record, unit of measure and user origin its mappers convert
// with, and its pages (the master page first) with the layers they all share.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "kba/kstring.h"
#include "platform/win/types.h"
#include "vexport/model/document_header.h"
#include "vexport/model/face_records.h"
#include "vexport/model/obj_base.h"
#include "vexport/model/sheet_unit.h"
#include "vexport/model/units.h"
#include "vexport/objects/kw_object.h"

struct IOrvProgress;
struct IOrvaneProgress;
struct IOrvaneStatusCtrl;
struct IOrvTransportCore;

namespace vexport {

class CBitmapManager;
class CColor;
struct tagBOUNDRECT;

namespace view {
class CMapper;
class CPaintServer;
class CScrMapper;
}
class CDoc_IUnknown;
class CKWLayer;
class CKWObject;
class CKWPage;
class CNode;
class CLayerNotify;
class CNotify;
class CPageNotify;
class CStdServer;
class CTextStyle;
class CTextStyleManager;
class CUndoBase;

constexpr uint32_t kTypeDocument = 2;

// The text key of the layer every new document starts with.
inline constexpr char kMainLayerName[] = "IDS_MAIN_LAYER";

// The flags of the save in progress, for the whole process: set for the time of one save.
constexpr uint32_t kSaveNeutralNames = 0x10000;
uint32_t GetSaveFlags();
void SetSaveFlags(uint32_t flags);

// The page-setup block, stored whole (112 bytes).
struct tagPAGESETUP {
  int32_t reserved;  // 0 after every load
  int32_t paper_color;
  int32_t page_count;
  int32_t unit_index;
  uint32_t scale;  // document units per inch of the margins
  int32_t reserved2;
  double paper_width, paper_height;  // inches
  double margin_left, margin_right, margin_top, margin_bottom;
  int32_t landscape;
  uint8_t reserved3[12];
  double origin_x, origin_y;  // inches from the page's left and top edges
  int32_t master_guides;
  int32_t reserved4;
};
static_assert(sizeof(tagPAGESETUP) == 112);

// A named area of a page (56 bytes, stored as is).
struct tagNAMEDAREA {
  int32_t left, top, right, bottom, kind, value;
  char name[32];  // NUL-terminated
};
static_assert(sizeof(tagNAMEDAREA) == 56);

// The switches and values of the document record, as a new document has them.
struct tagDOCSETTINGS {
  uint32_t object_count = 0;
  int32_t store_preview = 1;
  int32_t master_option = 1;
  int32_t page_guides = 1;
  int32_t snap_to_guides = 1;
  int32_t snap_distance = 10;
  int32_t grid_visible = 0;
  int32_t snap_to_grid = 1;
  int32_t grid_step_x = 10000;
  int32_t grid_step_y = 10000;
  int32_t master_guides = 0;
  int32_t option_a = 0;
  int32_t option_b = 0;
};

// The answers of the page and layer operations.
constexpr int32_t kLayerNotFound = static_cast<int32_t>(0xC0100001);
constexpr int32_t kLayerNameUsed = static_cast<int32_t>(0xC0100002);
constexpr int32_t kLayerNameEmpty = static_cast<int32_t>(0xC0100003);
constexpr int32_t kLayerIsTheOnlyOne = static_cast<int32_t>(0xC0100004);
constexpr int32_t kNoLayerAbove = static_cast<int32_t>(0x80100005);
constexpr int32_t kNoLayerBelow = static_cast<int32_t>(0x80100006);
constexpr int32_t kLayerMissing = static_cast<int32_t>(0x80000001);
constexpr int32_t kLayerVisibilityChanged = 0x100000;
// The page and layer answers below 0x40000000 are successes.
inline bool LayerCallSucceeded(int32_t code) { return static_cast<uint32_t>(code) < 0x40000000u; }

// Stands for a document object as the parent of a document being read, so that the document
// takes it as its owner; not counted.
class CDocOwnerLink : public CObjBase {
 public:
  explicit CDocOwnerLink(CDoc_IUnknown* owner) : owner_(owner) {}
  CDoc_IUnknown* Owner() const { return owner_; }

 private:
  CDoc_IUnknown* owner_;
};

// The document's one selection: how many objects, the union of their geometry and of their
// bounds, what the objects counted of themselves, and the name of the layer they all lie on
// (empty when they lie on several). The page is the document's selection page.
struct tagSELECTION {
  uint32_t count = 0;
  tagBOUNDRECT geometry;
  tagBOUNDRECT bounds;
  tagSELECTINFO info{};
  CKString layer;
};

// Where grid lines aligned on the origin start for an edge at `from`: one step before it.
int32_t GridLineStart(int32_t from, int32_t origin, int32_t step);

class CKWDoc : public CObjBase {
 public:
  // At most this many closed steps stay in the undo list; the oldest go first.
  static constexpr int32_t kMaxUndoSteps = 20;

  CKWDoc();
  ~CKWDoc() override;

  static constexpr uint32_t kVersion = 8;

  uint32_t GetType() override { return kTypeDocument; }
  uint32_t GetVersion() override { return kVersion; }
  // A document read by a storage face takes the face's document object as its owner from the
  // link the reader gives as parent, and keeps no parent.
  void SetParent(CObjBase* parent) override;
  // The document record of any version up to 8 into an empty document: settings, origin, view
  // record, paper colour, page record, page setup, palettes, text-style indices, the three
  // stored lists, the pages and the named areas. The result of reading the pages, or
  // kErrLoadFailed when a block is not of the length its version gives.
  int32_t Load(CStream* stream, LoadContext* context) override;
  // The record of version 8; in a save with neutral names the main layer's names become its
  // key and the palettes the standard one; a partial save writes the selection only, and hands
  // its switch to the caller in the context. 0, or the error of what could not be written.
  int32_t Save(CStream* stream, SaveContext* context) override;

  // The store with a reference added (the caller releases it); null when none is attached.
  CBitmapManager* GetBitmapManager();
  // Keeps the store with a reference of its own, giving back the one it held.
  void SetBitmapManager(CBitmapManager* store);

  // The shared text-style store with a reference added (the caller releases it), or null.
  CTextStyleManager* GetTextStyleManager();
  // The list of the document's views with a reference added (the caller releases it), made on
  // first use; null when memory runs out.
  view::CPaintServer* GetPaintServer();
  // The list of the document's views with a reference added when a view ever asked for it, else
  // null: a document no view showed has no views to stand still.
  view::CPaintServer* ExistingPaintServer();
  // Keeps the store with a reference of its own, giving back the one it held.
  void SetTextStyleManager(CTextStyleManager* store);
  // The document's first text style put into the store: "IDS_TEXT_DEFAULTSTYLENAME" in the
  // face a font for "Times New Roman" gets (" CE" added for the Central European character
  // set), 36 points, normal weight, black named "IDS_TEXT_COLORNAME", left-aligned. Its 1-based
  // index, 0 without a store or when the store does not take it.
  uint32_t CreateDefaultTextStyle();

  // The page record: a new document's resolutions and canvas, the page empty until a page
  // setup makes it.
  CSheetUnit* GetAttachedData() { return &page_record_; }
  // The unit values are shown in; a millimetre in a new document, null when memory ran out.
  tagUNIT* GetUserUnit() { return unit_; }
  // The origin of the user coordinates, in document units.
  POINT GetOrigin() const { return origin_; }
  void SetOrigin(const POINT& origin) { origin_ = origin; }

  // The pages, the master page first.
  CStdServer* GetMainList() const { return pages_; }
  CNode* GetMainListFirst();
  // Index 0 is the master page; null past the end.
  CNode* GetPage(uint32_t index);
  // -1 for a node not in the list.
  int32_t GetPageIndex(CNode* page);
  // The first page after the master page.
  CNode* GetFirstPage();
  // The pages without the master page.
  int32_t GetPageCount();
  // The objects of every layer of the page at the index; 0 for no such page.
  uint32_t GetPageObjectCount(uint32_t index);
  // Whether the master page shows under the page: the master option and the page's own switch.
  bool IsMasterShown(CNode* page);
  // The page draws its guide lines within the area.
  void DrawPageGuides(CNode* page, HDC dc, const view::CMapper* mapper, const tagBOUNDRECT* area, int32_t flag);
  // A new page with the master page's layers (names and switches, no objects) right after
  // `reference` (null: at the start) or, without `after`, right before it (null: at the end);
  // its active layer the document's. The first page is the master page and has no layers.
  // Null when memory runs out.
  CNode* AddPage(CNode* reference, int32_t after);
  // 0 for the master page and when only one page is left besides it; else 1.
  int32_t DeletePage(CNode* page);

  // The layer operations change every page alike and check names against the master page;
  // names compare exactly. Unless silent the layer listeners are told.
  // Without a reference the new layer goes to the bottom with `after`, else to the top.
  int32_t AddLayer(const char* name, int32_t visible, int32_t locked, int32_t printable, int32_t after,
                   int32_t silent);
  // Above (`after`) or below the reference layer.
  int32_t InsertLayer(const char* name, int32_t visible, int32_t locked, int32_t printable, const char* reference,
                      int32_t after, int32_t silent);
  int32_t ModifyLayer(const char* old_name, const char* new_name, int32_t visible, int32_t locked, int32_t printable,
                      int32_t keep_switches, int32_t keep_name, int32_t silent);
  int32_t DeleteLayer(const char* name, int32_t silent);
  int32_t HasLayer(const char* name);
  int32_t FindLayer(CNode* page, const char* name, CNode** layer);
  // 1 and the switches of the page's layer (null: the master page's); 0 when there is none.
  int32_t GetLayerState(const char* name, int32_t* visible, int32_t* printable, int32_t* locked, CNode* page);
  int32_t GetFirstLayerName(CKString* name);
  int32_t GetLastLayerName(CKString* name);
  int32_t GetNextLayerName(const char* name, CKString* next);
  int32_t GetPrevLayerName(const char* name, CKString* previous);
  // 1 once every page made the layer active; 0 when it is already the active one or a page has
  // no such layer (the pages before it keep the new one).
  int32_t SetActiveLayer(const char* name, int32_t silent);
  void GetActiveLayer(CKString* name) const { *name = active_layer_; }

  // The document object that owns this document, whose chains hear of its storage, layers and
  // pages; not counted. Null for a document of its own.
  // A document with an owner holds a status object for its status texts.
  void SetOwner(CDoc_IUnknown* owner);
  CDoc_IUnknown* GetOwner() const { return owner_; }
  // Registers the document's own layer and page listeners with the owner, gives an empty
  // text-style store its default style (then the current and only used one), and sets display
  // mode 3; 1.
  int32_t AttachToOwner();
  // The grid's display mode (two low bits); the views show a visible grid in it.
  void SetDisplayMode(int32_t mode);
  int32_t GetDisplayMode() const { return display_mode_; }

  // Snaps the point to the guide lines (the master page's while master guides are on, the page's
  // own while page guides are on), then each axis no guide took to the grid counted from the
  // mapper's origin. 1 when anything snapped; `result` is the point otherwise.
  int32_t Snap(const view::CMapper* mapper, CNode* page, POINT point, POINT* result, int32_t no_mapper_snap);
  int32_t SnapToGuides(const view::CMapper* mapper, CNode* page, POINT point, POINT* result, int32_t* best_x,
                       int32_t* best_y);
  // The axes whose best distance is still the largest integer; 1 when one moved.
  int32_t SnapToGrid(const view::CMapper* mapper, POINT* result, const int32_t* best_x, const int32_t* best_y);

  // The document for the transport core: the settings record, the palettes, the named areas,
  // then every page with the view record on its page; the origin for the pages is the
  // placement less the canvas offset. The first failure of a page, else the last page's result
  // (0 without pages).
  int32_t ExportToTransport(IOrvTransportCore* core, void* style_map, POINT placement, IOrvProgress* progress);
  // The settings record; the canvas offset it was made with.
  HRESULT ExportSettings(IOrvTransportCore* core, void* style_map, POINT* canvas_offset);
  // A record per palette in list order; 0.
  HRESULT ExportPalettes(IOrvTransportCore* core, void* style_map);
  // A record per named area in list order; 1 when there are none, else 0.
  HRESULT ExportNamedAreas(IOrvTransportCore* core, void* style_map, POINT canvas_offset);

  // The links to the selected objects' nodes, in selection order, and the page they lie on.
  CStdServer* GetSelectionList() const { return selected_; }
  // The links to the layers of the selected objects, at the same positions.
  CStdServer* GetSelectionLayers() const { return selected_layers_; }
  const tagSELECTION& Selection() const { return selection_; }
  // The selection's count when the page is the selection page, else 0.
  uint32_t GetSelectionCount(CNode* page);

  // The object in a new node of the layer's list, right after `reference` (null: at the start)
  // or, without `after`, right before it (null: at the end); the document becomes its parent,
  // the insertion is recorded while undo records and the object counted. The new node, null
  // when memory runs out.
  CNode* AddObject(CNode* page, CNode* layer, CObjBase* object, CNode* reference, int32_t after);
  // The object leaves the selection and its group and its layer's list: while undo records the
  // node is kept by the undo record, else released. One object fewer.
  void DeleteObject(CNode* object, CNode* layer, CNode* page);
  // The object leaves the selection and its group bookkeeping: a blend's end takes its blend with
  // it, a member of another group leaves it (a group left with fewer than two members is
  // deleted); a group lets go of its members, recorded so that an undo links them again.
  void UnlinkObject(CNode* object, CNode* layer, CNode* page);
  // The object unlinked and taken out of its layer: its reference goes to the caller; null when
  // the node or layer is missing. One object fewer.
  CObjBase* DetachObject(CNode* object, CNode* layer, CNode* page);
  // The first object under the point on the page's visible unlocked layers, from the top,
  // skipping groups, by the objects' detailed hit test, with its layer and what was hit; flag
  // 4 answers a compound path's group for its member. Null and code 0 for nothing.
  CNode* HitTest(POINT point, CNode* page, const view::CMapper* mapper, uint32_t flags, CNode** layer, int32_t* code);
  // The first poly-line of the page's visible unlocked layers, from the top, whose first or last
  // node lies at the point within 5 pixels: its node and layer, and `end` 1 for its first node,
  // 0 for its last. Null when there is none.
  CNode* FindLineEnd(POINT point, CNode* page, const view::CMapper* mapper, int32_t* end, CObjBase** object,
                     CNode** layer);
  // Unites the bounds of the chosen objects into `rect`: flag 1 this page only (else the master
  // page first), 2 the selected ones on the selection page, 4 not on locked layers, 8 only on
  // printable ones, 0x10 only on visible ones. 1 when any object was taken.
  int32_t GetObjectsBounds(CNode* page, uint32_t flags, tagBOUNDRECT* rect);

  // The selection changes. The views would let go of the document and suspend their redraw
  // (the suspend switches); a document has no views yet.
  // The first object under the point: selected (with the add switch on the selection page,
  // added to the selection; else alone), a grouped one as its outermost group, a blend's end
  // by itself (the blend joins once both ends are selected), a blend (hit on its steps) with its
  // ends; an already selected one is taken out with the add switch and ends the selection
  // without it, unless `keep`.
  void SelectAt(POINT point, CNode* page, const view::CMapper* mapper, int32_t add, int32_t keep);
  // Every object of the visible unlocked layers whose bounds lie in the rectangle (edges
  // included), groups as wholes, a grouped blend's ends as for a click; added with the add
  // switch on the selection page.
  void SelectInRect(const RECT& rect, CNode* page, int32_t add);
  // The object, a blend with its two ends.
  void SelectObject(CNode* page, CNode* object, CNode* layer, int32_t suspend, int32_t replace);
  // The object out of the selection, a blend with its two ends, a blend's end with its blend;
  // with `recalc` the rectangles and counts again.
  void DeselectObject(CNode* page, CNode* object, int32_t recalc);
  void SelectAll(CNode* page, int32_t suspend);
  void DeselectAll(int32_t suspend);
  void InvertSelection(CNode* page, int32_t suspend);
  // The group and every member, a member group's members too.
  void SelectGroup(CNode* group, CNode* layer);
  void DeselectGroup(CNode* group, CNode* layer);
  // An end of a blend (the object in the node of the layer) and, once the other end is
  // selected as well, the blend.
  void SelectBlendPart(CKWObject* object, CNode* node, CNode* layer);
  // Empties the record; with `show` the description says so.
  void ResetSelectionInfo(int32_t show);
  // The rectangles again from the selected objects; with `recount` their counts too.
  void RecalcSelection(int32_t recount);
  // The layer name all selected objects share, else empty.
  void UpdateSelectionLayer();
  // The grid steps in document units.
  POINT GetGridStep() const { return {settings_.grid_step_x, settings_.grid_step_y}; }
  // One pixel of light grey in XOR at every grid point of the rectangle (from a step before its
  // left and top to past its right and bottom), aligned on the mapper's origin; nothing when a
  // step is less than 4 pixels.
  void DrawGrid(HDC dc, const view::CMapper* mapper, const RECT& area, int32_t step_x, int32_t step_y);
  // The object being created or edited on a page (not counted); null for none.
  void SetEditObject(CKWObject* object, CNode* page) {
    edit_object_ = object;
    edit_page_ = page;
  }
  // On the edit object's page, the object draws its handles.
  void DrawEditCursor(HDC dc, const view::CMapper* mapper, CNode* page);
  // On the selection page: the handles of the selection's bounds and, for fewer than 50
  // objects, each object's mark, all with NOT-XOR so that drawing again takes them away.
  void DrawSelection(HDC dc, const view::CMapper* mapper, CNode* page);
  // The selection's description in status pane 5: "---" for nothing, else the count and the
  // kind's text key and where the objects lie. 0xC0000003 without a status object.
  HRESULT ShowSelectionInfo(const tagSELECTION* record, int32_t nothing);
  // Each selected object moved, scaled from one rectangle to another, turned about the centre
  // or mirrored at the line in one undo step; the rectangles follow.
  void MoveSelection(POINT offset, int32_t invalidate, int32_t suspend);
  void ScaleSelection(const RECT& from, const RECT& to, int32_t invalidate, int32_t suspend);
  void RotateSelection(POINT centre, float angle, int32_t invalidate, int32_t suspend);
  void MirrorSelection(POINT a, POINT b, int32_t invalidate, int32_t suspend);
  // Every selected object of the selection page deleted, any part of a blend with the whole
  // blend; the record emptied.
  void DeleteSelection(CNode* page, int32_t invalidate, int32_t suspend);
  // The selected objects not grouped yet become the members of a new group at the top of the
  // layer, which is selected with them, in one undo step. 0 (nothing changed) with nothing
  // selected, on another page, with fewer than two objects or exactly one group with its
  // members selected; else 1.
  int32_t GroupSelection(CNode* page, CNode* layer);
  // Exactly one group of the first level selected with its members: the group goes, its
  // members stay selected, in one undo step. 0 otherwise (nothing changed), else 1.
  int32_t UngroupSelection(CNode* page);
  // A new memory stream (one reference, the caller's) holding each selected object as an object
  // record, layer by layer from the bottom, each in list order; null without a selection.
  CStream* CopySelection();
  // One copy read from the stream per selected object in the same order, moved by the offset
  // when there is one, put right after its source (an offset with `direction`, or none without
  // it) or right before it, the insertion recorded while undo records; copies of groups and of
  // their members are linked among themselves.
  void PasteObjects(CStream* stream, const POINT* offset, int32_t direction);
  // The selection copied beside itself in one undo step.
  void Duplicate(int32_t direction);
  // The selection copied into a grid of columns x rows cells `step_x` and `step_y` apart, the
  // selection keeping the cell at (0, 0), in one undo step with its progress shown.
  void ArrayCopy(CNode* page, int32_t columns, int32_t rows, int32_t step_x, int32_t step_y, int32_t reserved,
                 int32_t suspend);
  // Moves the objects of this document's first page into the target's page (null: its first
  // page) and leaves exactly them selected there; with a rectangle the selection is then
  // moved and scaled onto it.
  void MergeDocument(CKWDoc* target, CNode* target_page, const RECT* target_rect, int32_t into_one_layer,
                     CNode* target_layer);
  // Every layer of the source's page gives up its objects, in order, to the end of the target
  // layer (`into_one_layer`) or of this document's layer of its name on the page, made with the
  // source layer's switches when there is none.
  void MoveLayerObjects(CNode* page, CStdServer* layers, CKWDoc* source, CNode* source_page,
                        CStdServer* source_layers, int32_t into_one_layer, CNode* layer);
  CNode* GetSelectionPage() const { return selection_page_; }
  void SetSelectionPage(CNode* page) { selection_page_ = page; }
  // While set, a save writes only the selection: the master page and the selection page with
  // their selected objects. Answers the old value.
  int32_t SetPartialSave(int32_t partial);

  tagDOCSETTINGS& Settings() { return settings_; }
  tagPAGESETUP& PageSetup() { return page_setup_; }
  // The stored view of the page at `page_index`, valid once set or read.
  void SetViewRecord(const int32_t record[5], int32_t page_index);
  bool IsViewRecordValid() const { return view_record_valid_ != 0; }
  CColor* GetPaperColor() const { return paper_; }
  CStdServer* GetPalettes() const { return palettes_; }
  CNode* GetSelectedPalette() const { return selected_palette_; }
  uint32_t GetCurrentTextStyleIndex() const { return text_style_index_; }
  // The current text style, a free-standing copy of the store's style at the current index
  // made on first use (an index of 0 becomes 1); null only without memory for it.
  CTextStyle* GetCurrentTextStyle();
  // The index becomes current and the store's style there is copied into the current text
  // style (left as it is when the store has none there); the text attributes follow it. 1.
  int32_t SetCurrentTextStyle(uint32_t index);
  // What the text commands show as the current format: the alignment word (0x1000 left,
  // 0x2000 right, 0x8000 centred, 0x4000 justified) and the four effects.
  struct TextAttributes {
    uint32_t alignment = 0x1000;
    int32_t bold = 0, italic = 0, strike_out = 0, underline = 0;
  };
  TextAttributes& CurrentTextAttributes() { return text_attributes_; }
  const std::vector<uint32_t>& UsedTextStyles() const { return used_text_styles_; }
  void SetTextStyles(uint32_t current, std::vector<uint32_t> used);
  // The style at `index` of `from`'s store (a default style when it has none there) copied
  // into this document's store under `name` (its own name when null), owned by this document
  // and measured on the screen; an equal stored style is reused. Its index here, 0 when the
  // store does not take it. The use in `from`'s store is given back. For objects moving in.
  // Without a store here nothing moves: `index` is answered and its use stays in `from`'s.
  int32_t TakeTextStyle(CKWDoc* from, int32_t index, const char* name);
  // What tells the text copies made from this document from any other's: an identity drawn at
  // random on first use (never 0) and the stamp of the last copy.
  uint32_t CopyIdentity();
  uint32_t LastCopyStamp() const { return last_copy_stamp_; }
  void SetLastCopyStamp(uint32_t stamp) { last_copy_stamp_ = stamp; }
  // The named areas in their order; AddNamedArea keeps a copy.
  CStdServer* GetNamedAreas() const { return named_areas_; }
  bool AddNamedArea(const tagNAMEDAREA& area);

  // The status object the status texts go through (not counted), null without an owner.
  IOrvaneStatusCtrl* GetStatusCtrl() const { return status_; }
  // The status texts: the pointer's position, a distance, an angle and a radius in the
  // mapper's unit (screen positions and pixel lengths given), in panes 1 to 4, dashed with
  // `no_value`. 0xC0000003 without a status object, else its answer.
  HRESULT ShowPosition(int32_t x, int32_t y, const view::CScrMapper* mapper, int32_t no_value);
  HRESULT ShowDistance(int32_t dx, int32_t dy, const view::CScrMapper* mapper, int32_t no_value);
  HRESULT ShowAngle(float angle, int32_t no_value);
  HRESULT ShowRadius(int32_t r, const view::CScrMapper* mapper, int32_t no_value);
  // The line and column of an edited text's caret, counted from 1, in pane 2.
  HRESULT ShowTextPosition(int32_t line, int32_t column);

  // One step of the progress of the load or save under way: the sink's answer (kProgressCancel
  // asks to stop), S_OK when no progress is shown.
  HRESULT StepProgress();

  // The text stored beside the document; empty for none.
  const std::string& GetComment() const { return comment_; }
  void SetComment(std::string comment) { comment_ = std::move(comment); }
  // The header the document was read with (decoded), whose carried words a save writes back;
  // null for a document never read from a header.
  const DocumentHeader* GetLoadedHeader() const { return header_loaded_ != 0 ? &header_ : nullptr; }
  void SetLoadedHeader(const DocumentHeader& header) {
    header_ = header;
    header_loaded_ = 1;
  }
  // What a storage save hands on as the partial-save switch; answers the old value.
  int32_t GetSaveCompression() const { return save_compression_; }
  int32_t SetSaveCompression(int32_t value) {
    const int32_t old = save_compression_;
    save_compression_ = value;
    return old;
  }

  bool IsModified() const { return modified_ != 0; }
  // Tells the modified callback when the flag changes.
  void SetModified(int32_t modified);
  void SetModifiedCallback(void (*callback)(int32_t modified, intptr_t user), intptr_t user) {
    modified_callback_ = callback;
    modified_user_ = user;
  }

  // The page setup as the document face exchanges it.
  void GetPageSetup(tagORVDOCINFO* info) const;
  // The groups the flags name: 1 paper colour, 2 unit, 8 landscape, 4 paper size (the page laid
  // out again in the canvas, the origin kept at its place on the page), 0x10 margins (the
  // master page's four margin guides follow), 0x20 origin. Landscape without the paper size
  // changes nothing further.
  void SetPageSetup(uint32_t flags, const tagORVDOCINFO* info);

  // Makes the two empty lists (their step counts at 0) / releases them with their records.
  void InitUndo();
  void FreeUndo();
  // Steps nest; only the outermost close ends the step. Every close marks the document modified.
  void BeginUndoStep();
  void EndUndoStep();
  // While a step is open, or while a record is applied for redo.
  bool IsRecordingUndo() const { return step_open_ != 0 || record_to_redo_ != 0; }
  // Takes over the caller's reference: into the undo list while a step is open (emptying the
  // redo list unless redo is kept), else into the redo list while recording for redo, else the
  // record is released.
  void AddUndoRecord(CUndoBase* record);
  void ClearUndo();
  void ClearRedo();
  // While set (and no step is open), new records go to the redo list.
  void SetRecordToRedo(int32_t on) { record_to_redo_ = on; }
  // While set, a new undo record leaves the redo list alone.
  void SetKeepRedo(int32_t on) { keep_redo_ = on; }

  CStdServer* UndoList() const { return undo_; }
  CStdServer* RedoList() const { return redo_; }
  int32_t UndoStepCount() const { return undo_steps_; }
  int32_t RedoStepCount() const { return redo_steps_; }

 private:
  void AppendRecord(CStdServer* list, CUndoBase* record);
  // Where the document's canvas lies centred on the engine's.
  POINT CanvasOffset() const;
  // The position of the active layer among the master page's layers, 0 when it is not there.
  int32_t ActiveLayerIndex();
  int32_t LoadSettings(CStream* stream, uint32_t version);
  int32_t LoadPageRecords(CStream* stream, uint32_t version);
  int32_t LoadPalettes(CStream* stream);
  int32_t LoadNamedAreas(CStream* stream);
  void SaveSettings(CStream* stream);
  int32_t SavePalettes(CStream* stream);
  void SaveNamedAreas(CStream* stream);
  // The pages as a save writes them: all of them, or for a partial save the master page and
  // the selection page, each marked to write its selected objects only.
  int32_t SavePages(CStream* stream);
  // The stored lists and the text-style indices (a count bounded by the bytes left).
  int32_t LoadTextStyles(CStream* stream);
  CKWPage* MasterPage();
  // Every node of `from` appended to `to`, re-homed in this document with its group links, one
  // undo record each while undo records.
  void MoveNodes(CStdServer* from, CStdServer* to, CKWDoc* source, CNode* layer, CNode* page);
  // The page rectangle centred in the canvas for the paper of the page setup.
  void LayOutPage();
  // The master page's first four guides on the margin lines.
  void MoveMarginGuides();
  // The master page's layer of that name, or null.
  CNode* MasterLayer(const char* name);
  // Puts a new layer of the name and switches on every page: after `reference`'s namesake when
  // given and `after`, before it without; with no namesake at the bottom (`after`) or the top.
  void PutLayerOnPages(const char* name, int32_t visible, int32_t locked, int32_t printable, const char* reference,
                       int32_t after);
  // The heads of the owner's layer and page chains, or null.
  // Takes the document's listeners out of the owner's chains and releases them.
  void DetachFromOwner();
  CLayerNotify* LayerListeners() const;
  CPageNotify* PageListeners() const;
  // Removes the records of the oldest step (up to its end mark).
  void DropOldestStep();
  // The progress of a load or save of `count` objects, shown with its caption; hidden and
  // released again.
  void BeginProgress(const char* caption, uint32_t count);
  // The objects a save writes: all of them, or the selected ones of a partial save.
  uint32_t SavedObjectCount();
  void EndProgress();
  // The pair of the selection lists / its removal; the record's count follows.
  void SelectionAdd(CNode* object, CNode* layer);
  void SelectionRemove(CNode* object);
  void SelectionClear();
  // The common step of every selection: rectangles, the object's own count, the node's mark,
  // the lists, the page. Deselecting is its reverse.
  void SelectOne(CNode* page, CNode* object, CNode* layer);
  void DeselectOne(CNode* object);
  // The object, a blend with its two ends / out of the selection: the object, a blend with its
  // two ends, an end of a blend with its blend.
  void SelectWhole(CNode* page, CNode* object, CNode* layer);
  void DeselectWhole(CNode* object);
  // The object deleted; a blend's end with the other end and the blend, a blend with its two
  // ends, each unless it is selected (it then goes in its own turn).
  void DeleteWithBlendParts(CNode* object, CNode* layer, CNode* page);
  // The layer name recomputed and the description shown.
  void SelectionChanged();
  // Exactly one group with its members is selected.
  bool IsOneWholeGroupSelected() const;
  // The selected nodes of each layer of the selection page, from the bottom layer, in list
  // order, with their layers.
  std::vector<std::pair<CNode*, CNode*>> SelectedInOrder();
  // Each selected object transformed within one undo step, then the rectangles recounted.
  template <typename Transform>
  void TransformSelection(Transform transform);

  CBitmapManager* bitmaps_ = nullptr;
  CTextStyleManager* text_styles_ = nullptr;
  view::CPaintServer* paint_server_ = nullptr;
  IOrvaneProgress* progress_ = nullptr;
  IOrvaneStatusCtrl* status_ = nullptr;
  std::string comment_;
  DocumentHeader header_{};
  int32_t header_loaded_ = 0;
  int32_t save_compression_ = 0;
  int32_t display_mode_ = 0;
  CStdServer* pages_ = nullptr;
  CKString active_layer_;
  CDoc_IUnknown* owner_ = nullptr;
  CNotify* layer_listener_ = nullptr;
  CNotify* page_listener_ = nullptr;
  tagDOCSETTINGS settings_;
  tagPAGESETUP page_setup_{};
  int32_t view_record_[5] = {};
  int32_t view_record_page_ = 0;
  int32_t view_record_valid_ = 0;
  CColor* paper_ = nullptr;
  CStdServer* palettes_ = nullptr;
  CNode* selected_palette_ = nullptr;
  uint32_t text_style_index_ = 0;
  CTextStyle* current_text_style_ = nullptr;
  TextAttributes text_attributes_;
  std::vector<uint32_t> used_text_styles_;
  uint32_t copy_identity_ = 0;
  uint32_t last_copy_stamp_ = 0;
  CStdServer* stored_lists_[3] = {};
  CStdServer* named_areas_ = nullptr;
  CStdServer* selected_ = nullptr;
  CStdServer* selected_layers_ = nullptr;
  tagSELECTION selection_;
  CNode* selection_page_ = nullptr;
  CKWObject* edit_object_ = nullptr;
  CNode* edit_page_ = nullptr;
  int32_t partial_save_ = 0;
  POINT origin_{0, 0};
  CSheetUnit page_record_;
  tagUNIT* unit_ = nullptr;
  int32_t modified_ = 0;
  void (*modified_callback_)(int32_t modified, intptr_t user) = nullptr;
  intptr_t modified_user_ = 0;
  CStdServer* undo_ = nullptr;
  CStdServer* redo_ = nullptr;
  int32_t step_open_ = 0;
  int32_t undo_depth_ = 0;
  int32_t record_to_redo_ = 0;
  int32_t keep_redo_ = 0;
  int32_t undo_steps_ = 0;
  int32_t redo_steps_ = 0;
};

}  // namespace vexport
