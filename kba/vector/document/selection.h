// SPDX-License-Identifier: GPL-3.0-or-later
// `CSelection`, a page document's selection: the objects picked on one page, kept in selection
// order as entries of a double list. A group enters as one run (begin marker, members, end
// marker). The selection keeps its figures up to date as entries come (counted one by one) and
// go (counted again), brackets every change with the tool events 430 and 431 (only the
// outermost pair goes out), and follows the document's events that take objects, layers or
// pages away.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "kba/orv_selection.h"
#include "kba/orv_unknown.h"

class CKWLayer;
class CStdServer;
struct dsDList;
struct dsDListItem;
struct IOrvObject;
struct IOrvTransportCore;
struct tagMEGAPPLINE_RT;
struct IOrvStyleManager;
struct IOrvViewServer;
struct IOrvVirtualLayers;

// Selectability filter bits: skip locked layers, hidden layers, locked objects.
constexpr uint32_t kSelectSkipLockedLayers = 0x10;
constexpr uint32_t kSelectSkipHiddenLayers = 0x20;
constexpr uint32_t kSelectSkipLockedObjects = 0x40;
constexpr uint32_t kSelectFilter = 0x70;

class CSelection : public COrvUnknown<IOrvSelection, IID_IOrvSelection> {
 public:
  CSelection();
  ~CSelection() override;

  HRESULT Init(IUnknown* document) override;
  HRESULT QueryCommandStatus(const uint32_t* ids, void** params, uint32_t count, int32_t argument, int32_t layer,
                             int32_t* status) override;
  HRESULT SelectAll(uint32_t page) override;
  HRESULT DeselectAll() override;
  HRESULT Select(const tagOBJECTDATA* object) override;
  HRESULT Deselect(const tagOBJECTDATA* object) override;
  HRESULT InvertSelection() override;
  HRESULT SelectAtPoint(uint32_t page, const POINT* point, uint32_t tolerance, int32_t toggle) override;
  HRESULT SelectInRect(uint32_t page, const RECT* rect, int32_t add) override;
  HRESULT SelectLayer(uint32_t page, int32_t layer, int32_t add) override;
  HRESULT DeselectLayer(uint32_t page, int32_t layer) override;
  HRESULT SelectByType(uint32_t page, uint32_t mode, uint32_t type_count, const int32_t* types) override;
  // The commands on the selected objects that have not come yet answer S_FALSE on an empty
  // selection and E_NOTIMPL on a filled one.
  HRESULT DeleteObjects() override;
  HRESULT ArrangeObjects(uint32_t kind, uint32_t flags, uint32_t reference) override;
  HRESULT DuplicateObjects(const tagTRANSFORMMATRIX2D* matrix) override;
  HRESULT ArrayCopy(IOrvEnumTransformPath* path) override;
  HRESULT CopyAlongCurve(int32_t count, int32_t with_angles, int32_t half_turn) override;
  HRESULT MoveToLayer(int32_t layer) override;
  HRESULT ConvertToCurves() override;
  HRESULT BringToFront() override;
  HRESULT BringForward() override;
  HRESULT SendToBack() override;
  HRESULT SendBackward() override;
  HRESULT Group() override;
  HRESULT Ungroup() override;
  HRESULT Combine() override;
  HRESULT BreakApart() override;
  HRESULT CreateBlend(int32_t steps, float turn, int32_t ignored) override;
  HRESULT RemoveBlend() override;
  HRESULT ReverseBlend() override;
  HRESULT PackObjects(tagORVTRANSPORTHEADER_RT*** out, uint32_t* count, uint32_t record_type,
                      int32_t no_styles) override;
  HRESULT FreePackedObjects(tagORVTRANSPORTHEADER_RT** records, uint32_t count) override;
  HRESULT CombinePolygons(int32_t operation, int32_t keep_originals, tagORVTRANSPORTHEADER_RT** clips,
                          uint32_t clip_count) override;
  HRESULT LockObjects() override;
  HRESULT UnlockObjects() override;
  HRESULT UnlockPage(uint32_t page) override;
  HRESULT GetInfo(const tagSELECTIONINFO** out) override;
  HRESULT GetAnchors(POINT* out, int32_t max, int32_t* written) override;
  HRESULT HitTest(const POINT* point, uint32_t tolerance) override;
  HRESULT IsSelected(const tagOBJECTDATA* object) override;
  HRESULT MapObjects(const POINT* s0, const POINT* s1, const POINT* s2, const POINT* s3, const POINT* d0,
                     const POINT* d1, const POINT* d2, const POINT* d3) override;
  HRESULT TransformObjects(const tagTRANSFORMMATRIX2D* matrix) override;
  HRESULT NormalizeObjects() override;
  HRESULT DrawObjects(uint32_t page, intptr_t* cursor, HDC dc, IOrvView* view) override;
  HRESULT OnPropertyChanged(uint32_t kind, intptr_t value, IOrvUIManager* manager, int32_t group,
                            int32_t control) override;
  HRESULT Control(uint32_t code) override;
  SelectionPosition GetFirst() override;
  SelectionPosition GetLastItem() override;
  SelectionPosition GetNext(SelectionPosition position, int32_t skip_group) override;
  SelectionPosition GetPrev(SelectionPosition position, int32_t skip_group) override;
  HRESULT GetObject(SelectionPosition position, IUnknown** out) override;
  HRESULT GetObjectData(SelectionPosition position, tagOBJECTDATA* out) override;
  HRESULT CreateObjectList(int32_t reserved, tagOBJECTLIST** out) override;
  HRESULT GetObjectList(tagOBJECTLIST* list, int32_t clear) override;
  HRESULT SelectObjectList(tagOBJECTLIST* list, int32_t replace) override;
  HRESULT FreeObjectList(tagOBJECTLIST* list) override;
  HRESULT CombineObjectLists(tagOBJECTLIST* a, tagOBJECTLIST* b, tagOBJECTLIST* out, uint32_t operation) override;
  HRESULT OnToolEvent(uint32_t code, const void* block) override;
  HRESULT SelectPrevious() override;
  HRESULT SelectNext() override;

 protected:
  // One selected object.
  struct Entry {
    CStdNode* layer;
    CStdNode* object;
    CAbsObject* holder;
    int32_t type;
  };
  static Entry* EntryAt(dsDListItem* item);

  // The change bracket: the first opening sends 430, the last closing 431.
  void BeginChange();
  void EndChange();
  void SendChangeEvent(uint32_t code);

  // The filter operations pass to the selectability test and the document's search.
  uint32_t Filter() const { return all_layers_ ? 0 : kSelectFilter; }
  bool LayerUsable(CStdNode* layer) const;
  bool IsSelectable(CStdNode* layer, CAbsObject* holder) const;
  HRESULT SetPage(uint32_t index);
  CStdNode* LayerNode(int32_t index);

  HRESULT AddEntry(CStdNode* layer, CStdNode* object, CAbsObject* holder, int front);
  // Removes the entry and its group's run; the position after the run.
  dsDListItem* RemoveEntry(dsDListItem* item);
  void CountEntry(const Entry& entry);
  void Rebuild();
  // The position after a group run that starts (forward) or ends (backward) at `item`.
  static dsDListItem* SkipRunForward(dsDListItem* item);
  static dsDListItem* SkipRunBackward(dsDListItem* item);

  // Adds every top-level object of a usable layer that `take` accepts and IsSelectable passes.
  template <typename Take>
  HRESULT AddFromLayer(CStdNode* layer, Take take);
  // Removes every top-level item that `drop` accepts; whether any went.
  bool RemoveItems(const std::function<bool(const Entry&)>& drop);
  HRESULT RemoveLayerEntries(int32_t index, int32_t command);
  HRESULT RemoveListedObjects(const void* block, int32_t command);
  int32_t CommandStatus(uint32_t id, int32_t argument, int32_t layer);
  bool TargetLayerUsable(int32_t layer);

  // ---- the commands' shared steps ----
  // The selected top-level objects of the page's usable layers in document order.
  std::vector<tagOBJECTDATA> CollectTopLevel();
  // The top-level items in selection order.
  std::vector<tagOBJECTDATA> TopLevelItems();
  tagOBJECTDATA DataOf(const Entry& entry) const;
  // The views stop painting between the two.
  void BeginViewBatch();
  void EndViewBatch();
  void InvalidateArea(int32_t page, const RECT& area);
  // The union of the saved extent and the present one, invalidated on the page.
  void InvalidateOldAndNew(int32_t page, const RECT& saved);
  // An object and the place it is to take: next to the target's node (after or before it), at
  // the end of the target's layer without a node, or at its start as it is when the object's
  // turn comes; it stays without a target layer.
  struct PlannedMove {
    tagOBJECTDATA object;
    tagOBJECTDATA target;
    int32_t after;
    bool to_start = false;
  };
  // The moves in their order, each object selected again where it ends up.
  HRESULT MoveInOrder(std::vector<PlannedMove> moves, uint32_t name, int32_t command);
  HRESULT SelectNeighbour(bool next);
  // Every entry outside a group handed to `apply` within the change bracket and a view batch;
  // the first failure ends the walk and is answered.
  HRESULT ApplyToItems(int32_t command, bool redraw, const std::function<HRESULT(CAbsObject*)>& apply);
  RECT GeometryOf(const tagOBJECTDATA& item) const;
  // Each item carried from its geometry bounds onto the rectangle `place` gives it (by its
  // index), in one undo step, with the old-and-new invalidation.
  HRESULT MoveItemsOnto(const std::vector<tagOBJECTDATA>& items, uint32_t name,
                        const std::function<RECT(size_t, const RECT&)>& place);
  HRESULT Align(const std::vector<tagOBJECTDATA>& items, uint32_t flags, const RECT& r);
  HRESULT SameSize(const std::vector<tagOBJECTDATA>& items, uint32_t flags);
  HRESULT Distribute(std::vector<tagOBJECTDATA> items, uint32_t kind, uint32_t flags, const RECT& r);
  // A new object of the class on the document, loaded with the record when one is given.
  HRESULT CreateObject(const CLSID& clsid, const tagORVTRANSPORTHEADER_RT* record, IOrvObject** out);
  // Wraps the selected top-level objects in new markers of the classes, in the place of the
  // object selected first; the result of selecting the new group.
  HRESULT FormGroup(const CLSID& begin_class, const CLSID& end_class, const tagORVTRANSPORTHEADER_RT* begin_record,
                    const tagORVTRANSPORTHEADER_RT* end_record, int32_t command);
  // Dissolves every selected top-level group whose begin marker has the type, last first.
  HRESULT DissolveGroups(int32_t type, int32_t command);
  HRESULT DissolveGroup(dsDListItem* begin_item);
  // A new curve of the outline with the fill, pen, shadow and transparency ids, inserted next to
  // `where` (at the end of its layer without an object).
  HRESULT InsertCurve(const tagOBJECTDATA& where, int32_t after, const tagMEGAPPLINE_RT& outline,
                      const uint32_t (&styles)[4], tagOBJECTDATA* out);
  // Copies of the selected objects through the channel, selected instead of them, then moved by
  // the matrix (about the selection's centre when asked).
  HRESULT Copy(const tagTRANSFORMMATRIX2D* matrix, bool about_centre, IOrvTransportCore* core, void* channel);
  // A new curve object of the outline with the style references.
  HRESULT MakeCurve(const tagMEGAPPLINE_RT& outline, const std::vector<struct CurveStyle>& styles, IOrvObject** out);
  // A curve's outline turned round, through its curve record; S_FALSE for another kind.
  static HRESULT ReversePath(CAbsObject* holder);
  HRESULT ApplyMatrix(const tagTRANSFORMMATRIX2D& matrix, bool about_centre, const POINT* offset, bool redraw);

  dsDList* entries_ = nullptr;
  CStdServer* pages_ = nullptr;
  CStdServer* layers_ = nullptr;
  tagSELECTIONINFO info_{};
  IOrvDocument* document_ = nullptr;
  IOrvViewServer* views_ = nullptr;
  IOrvStyleManager* styles_ = nullptr;
  IOrvVirtualLayers* virtual_layers_ = nullptr;
  int32_t busy_ = 0;
  int32_t quiet_ = 1;
  // The copies' progress display while one is open.
  struct IOrvProgress* progress_ = nullptr;
  int32_t deferred_ = 0;
  int32_t all_layers_ = 0;
  int32_t serial_counter_ = 1;
  int32_t saved_serial_ = 0;
  uint32_t last_page_ = 1;  // the page last taken; the first page before any
};

// The selection's constructor for the engine's table of classes (no reference).
IUnknown* KvdConstructSelection(int kind);
