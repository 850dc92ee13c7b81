// SPDX-License-Identifier: GPL-3.0-or-later
// A group of drawing objects. It does not own its members: they stay in their layers, and the
// group keeps links to their nodes, each holding a reference to the node (a member taken out of
// the document leaves an empty node behind, never a freed one), and at the same positions
// uncounted links to their layers (a layer goes with the page that holds the group). The
// stored form names the members by positions (layer in the page, object in the layer), which a
// notification turns back into links once the whole document is loaded.
#pragma once

#include <cstdint>
#include <vector>

#include "vexport/model/notify.h"
#include "vexport/objects/kw_object.h"

namespace vexport {

class CObjGroup;

constexpr uint32_t kGroupBegin = 65;
constexpr uint32_t kGroupEnd = 66;

// The 36-byte record that opens (65) or closes (66) a group's run; the core's answer.
HRESULT SendGroupMark(IOrvTransportCore* core, void* style_map, uint32_t type);
// Exports the member on its own, whatever its grouping.
int32_t ExportAlone(CKWObject* member, IOrvTransportCore* core, void* style_map, const POINT* origin);

// Resolves its group's stored member positions when the document's load has completed.
class CObjGroupSaveLoadNotify : public CSaveLoadNotify {
 public:
  explicit CObjGroupSaveLoadNotify(CObjGroup* group) : group_(group) {}
  // Passes the event on, then has the group link its members.
  void OnLoadCompleted() override;

 private:
  CObjGroup* group_;
};

class CObjGroup : public CKWObject {
 public:
  CObjGroup();
  // Gives up a pending resolution and releases both lists.
  ~CObjGroup() override;

  uint32_t GetType() override { return kTypeGroup; }
  // The base's form, then the leaf count, the group's own page, layer and node positions, the
  // member count and a (layer, node) position pair per member; a damaged count that reaches past
  // the stream fails the load. The members are linked when the document's load completes.
  int32_t Load(CStream* stream, LoadContext* context) override;
  // The context's value is the partial-save value of the layer saved (0 for a whole save): in a
  // partial save the page is 1 and object positions count only the selected objects before.
  int32_t Save(CStream* stream, SaveContext* context) override;
  // With two members or more: a group-begin record, the members in the page's stacking order
  // (each exported on its own), a group-end record; one member is exported alone, and a group
  // that is not exportable by itself sends nothing (its members go on their own): 1.
  int32_t Export(IOrvTransportCore* core, void* style_map, const POINT* origin) override;
  // Exports the node's object (on its own) when it is one of the members; else 0.
  int32_t ExportMember(IOrvTransportCore* core, void* style_map, const POINT* origin, CNode* node);
  // The union of the members' rectangles.
  void ComputeBounds() override;
  // Members hit themselves in their layers.
  int32_t HitTest(POINT, const view::CMapper*, uint32_t) override { return 0; }
  // Counts the group as top-level or grouped, and its leaf members.
  void Select(int32_t on, tagSELECTINFO* selection) override;

  // A group shows no mark of its own: its members show theirs.
  void DrawHighlight(HDC, const view::CMapper*) override {}
  // Appends the member's and its layer's links; the group becomes valid.
  void AddMember(CNode* member, CNode* layer);
  // Removes the member's entry and the layer entry at the same position.
  void RemoveMember(CNode* member, CNode* layer);
  // The first and the last member (and their layer entries) change places.
  void SwapEnds();
  int32_t GetMemberCount();
  // Every member leaves: group links cleared, and the compound-path member flag.
  void ReleaseMembers();
  // The group and all its members' layer entries now lie in `layer` of `page`.
  void MoveToLayer(CNode* layer, CNode* page);
  void SetLocation(CNode* page, CNode* layer, CNode* own);
  void GetMemberLists(CStdServer** members, CStdServer** layers) const;
  // For pasted copies lying next to their originals: the members become the nodes after
  // (`after`) or before the listed members, in the listed layers.
  void RelinkMembers(CStdServer* members, CStdServer* layers, int32_t after);
  // Turns the stored positions into member links (positions that no longer resolve are
  // skipped); ends the pending resolution.
  void ResolveMembers();
  // Unite the members' rectangles into `rect` (a member group contributes its own union).
  void UnionGeometryRects(tagBOUNDRECT* rect);
  void UnionBoundingRects(tagBOUNDRECT* rect);

  CNode* PageNode() const { return page_node_; }
  CNode* LayerNode() const { return layer_node_; }
  CNode* OwnNode() const { return own_node_; }
  int32_t LeafCount() const { return leaf_count_; }

 protected:
  // Stores the selected flag; when selecting into a record, a grouped object counts as a grouped
  // group, any other as a group and under `kind` of the shapes; its members join the total.
  void SelectAsCompound(int32_t on, tagSELECTINFO* selection, uint32_t tagTYPECOUNTS::*kind);

 private:
  struct Position {
    int32_t layer;
    int32_t node;
  };

  void AppendLinks(CNode* member, CNode* layer);
  // Takes the pending notification out of the document's chain and gives it up.
  void EndPendingLoad();
  void UnionRects(tagBOUNDRECT* rect, bool bounds);
  bool IsMember(CNode* node);

  CStdServer* members_;
  CStdServer* layers_;
  CNode* page_node_ = nullptr;
  CNode* layer_node_ = nullptr;
  CNode* own_node_ = nullptr;
  int32_t leaf_count_ = 0;
  CObjGroupSaveLoadNotify* pending_notify_ = nullptr;
  std::vector<Position> pending_;
  int32_t page_index_ = 0;
  int32_t layer_index_ = 0;
  int32_t node_index_ = 0;
};

// The group an object node holds, or null.
CObjGroup* GroupOf(CNode* node);

}  // namespace vexport
