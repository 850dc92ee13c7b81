// SPDX-License-Identifier: GPL-3.0-or-later
// The morphing mesh tool: the lattice and its edits (insertion through the spline model,
// deletion, drags kept between the neighbours), the pointer's modes, the two overlays, the undo
// checkpoints and the warp of the document's tiles from the snapshot.
#include "klu/editor/morphing_mesh_tool.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "kba/kim_image_ref.h"
#include "kba/kim_transparency.h"
#include "kba/registry.h"
#include "kba/spline_geometry.h"
#include "kba/tie_references.h"
#include "kba/tie_tiles.h"
#include "klu/editor/editor_command_ids.h"
#include "klu/editor/editor_view.h"
#include "klu/editor/new_image_dialogs.h"
#include "klu/editor/mesh_warp_renderer.h"
#include "klu/utils/language_cursor.h"
#include "platform/ui/cursor.h"
#include "platform/ui/keys.h"
#include "platform/ui/user.h"

namespace {

// The step id goes with both the checkpoints and the committed warps; kMeshFull is the message
// shown when a line limit stops an insertion.
constexpr unsigned kMeshStep = 31598, kMeshFull = 30410;
constexpr UINT kInsertCursor = 20160;
constexpr int kNormalStyle = 2, kHighlightStyle = 4;
constexpr int kMax = SKluMeshState::kMaxLines;
constexpr wchar_t kNewMeshKey[] = L"Dialogs\\Editor\\NewMesh";
// Both are fractions of the image's width and height, not pixels: on an image 1000 pixels wide,
// 0.01 is 10 pixels across.
constexpr float kApart = 0.01f, kInsertMargin = 0.025f;
// How far around the image a press counts, and the reach of a node's handle, in view pixels.
constexpr int kImageMargin = 15, kNodeReach = 5, kLineReach = 10, kDragStart = 4;
// Also sizes the curve buffer in HitTestLine, which has room for this many points per node.
constexpr int kSplineSteps = 10;

int RoundHalfAway(double v) { return static_cast<int>(v < 0 ? v - 0.5 : v + 0.5); }

// The cast holds because TakeSource stores a KimImageRef there. The handle is borrowed and lives
// as long as some mesh state shares the snapshot; 0 means there is none.
HIMAGE SourceImage(const SKluMeshState& mesh) {
  return mesh.source ? static_cast<const KimImageRef*>(mesh.source.get())->Get() : 0;
}

// The first line index from 1 on whose rest position lies beyond `rest`; `count` for none.
int LineAfter(const SKluMeshState& m, bool isRow, float rest) {
  // One node per line is enough, because the nodes of a column share their restX and those of a
  // row their restY. Starting at 1 guarantees a line before the result.
  const int count = isRow ? m.rows : m.columns;
  for (int k = 1; k < count; ++k) {
    if ((isRow ? m.At(k, 0).restY : m.At(0, k).restX) > rest) return k;
  }
  return count;
}

// The mesh with a column (or row) of nodes opened at index `at`: nodes from `at` on move one on.
void OpenColumn(SKluMeshState& m, int at) {
  // Runs from the last column down so that no node is overwritten before it has moved. Column `at`
  // keeps stale nodes that the caller must fill, and the caller must have checked that columns is
  // below kMax.
  for (int c = m.columns; c > at; --c) {
    for (int r = 0; r < m.rows; ++r) m.At(r, c) = m.At(r, c - 1);
  }
  ++m.columns;
}
void OpenRow(SKluMeshState& m, int at) {
  for (int c = 0; c < m.columns; ++c) {
    // From the bottom row up, for the same reason as in OpenColumn; row `at` is left for the
    // caller to fill.
    for (int r = m.rows; r > at; --r) m.At(r, c) = m.At(r - 1, c);
  }
  ++m.rows;
}

// The rest point a fraction of the way between two nodes, its current point by the model.
SKluMeshNode Between(const SKluMeshNode& a, const SKluMeshNode& b, float f, const TPS_Morpher& forward) {
  // Only the rest point is interpolated. The current point comes from the spline, so the new node
  // sits where the present warp already carries that spot and the line's insertion does not bend
  // the picture.
  SKluMeshNode n{a.restX + (b.restX - a.restX) * f, a.restY + (b.restY - a.restY) * f, 0, 0};
  tagFPOINT p{n.restX, n.restY};
  forward.Morph(p);
  n.x = p.x, n.y = p.y;
  return n;
}

// The document's tiled image or alpha as the renderer's destination, tiles locked for writing.
class TiledDestination : public klu::editor::WarpDestination {
 public:
  // The pointer is kept without a reference, so the tiled image must outlive this object. There is
  // one lock record per tile, since the renderer holds many tiles locked at once, and the vector
  // is not resized afterwards.
  explicit TiledDestination(ITIETiled* tiled) : tiled_(tiled) {
    TIETiledGetGeometry(tiled, geometry_);
    locks_.resize(static_cast<size_t>(geometry_.nTilesX) * static_cast<size_t>(geometry_.nTilesY));
  }
  int Height() const override { return geometry_.nHeight; }
  int TilesAcross() const override { return geometry_.nTilesX; }
  int TilesDown() const override { return geometry_.nTilesY; }
  // A refused lock returns false and leaves `tile` alone; the renderer then passes over that tile.
  bool LockTile(int column, int row, klu::editor::WarpTile& tile) override {
    STIETilePixels& lock = locks_[Key(column, row)];
    uint8_t* pixels = nullptr;
    if (FAILED(TIETiledLockTileForWriting(tiled_, column, row, lock, &pixels))) return false;
    tile = klu::editor::WarpTile{column, row, lock.x, lock.y, lock.nWidth, lock.nHeight, lock.nStride, pixels};
    return true;
  }
  // Finds the record that LockTile filled again by the tile's column and row, so both must come
  // back unchanged.
  void UnlockTile(const klu::editor::WarpTile& tile) override {
    TIETiledReleaseTile(tiled_, locks_[Key(tile.column, tile.row)]);
  }

 private:
  // Row by row: with 4 tiles across, column 1 of row 2 is record 9.
  size_t Key(int column, int row) const {
    return static_cast<size_t>(row) * static_cast<size_t>(geometry_.nTilesX) + static_cast<size_t>(column);
  }

  ITIETiled* tiled_;
  STIETiledGeometry geometry_{};
  std::vector<STIETilePixels> locks_;
};

}  // namespace

// ---- Geometry ----

void InitMeshLattice(SKluMeshState& m, int columnLines, int rowLines) {
  // -1 asks for the count stored in the registry under kNewMeshKey.
  if (columnLines == -1) columnLines = KbaLoadRegIntW(kNewMeshKey, L"xCount", 5, 1, kMax, 0);
  if (rowLines == -1) rowLines = KbaLoadRegIntW(kNewMeshKey, L"yCount", 5, 1, kMax, 0);
  // The counts are inner lines, and the two border lines are added: 5 becomes 7 columns. Zero or
  // less leaves the borders alone, so there are at least 2 lines and the divisions below never
  // divide by 0. kMax limits the total with the borders.
  m.columns = std::min(std::max(columnLines, 0) + 2, kMax);
  m.rows = std::min(std::max(rowLines, 0) + 2, kMax);
  for (int c = 0; c < m.columns; ++c) {
    for (int r = 0; r < m.rows; ++r) {
      const float x = static_cast<float>(c) / static_cast<float>(m.columns - 1);
      const float y = static_cast<float>(r) / static_cast<float>(m.rows - 1);
      // Rest and current positions are equal, which is a mesh that moves nothing.
      m.At(r, c) = SKluMeshNode{x, y, x, y};
    }
  }
  m.selectedColumn = m.selectedRow = -1;
}

// Keeps the mesh's outline on the image's: a border node may slide along its own side, and a
// corner is fixed in both directions.
void ClampAndPin(SKluMeshState& m) {
  for (int c = 0; c < m.columns; ++c) {
    for (int r = 0; r < m.rows; ++r) {
      SKluMeshNode& n = m.At(r, c);
      n.x = std::clamp(n.x, 0.0f, 1.0f);
      n.y = std::clamp(n.y, 0.0f, 1.0f);
      if (r == 0) n.y = 0;
      if (r == m.rows - 1) n.y = 1;
      if (c == 0) n.x = 0;
      if (c == m.columns - 1) n.x = 1;
    }
  }
}

void KeepApart(SKluMeshState& m, int c, int r) {
  // Left-above, left, left-below, above, below, right, right-above, right-below.
  static constexpr int kOrder[8][2] = {{-1, -1}, {-1, 0}, {-1, 1}, {0, -1}, {0, 1}, {1, 0}, {1, -1}, {1, 1}};
  SKluMeshNode& n = m.At(r, c);
  // The neighbours are taken in turn, and each test sees the position the earlier ones left, so
  // the order matters.
  for (const auto& d : kOrder) {
    const int nc = c + d[0], nr = r + d[1];
    if (nc < 0 || nr < 0 || nc >= m.columns || nr >= m.rows) continue;
    const SKluMeshNode& o = m.At(nr, nc);
    if (std::hypot(n.x - o.x, n.y - o.y) >= kApart) continue;
    // Away from the neighbour: one on the left has d[0] = -1, which adds 0.01 to x. Coinciding
    // nodes would give the spline model two rest points for one place.
    n.x -= static_cast<float>(d[0]) * kApart;
    n.y -= static_cast<float>(d[1]) * kApart;
  }
}

void DragMeshNode(SKluMeshState& m, int c, int r, float u, float v) {
  // A border node gets equal limits and so cannot leave its side; this also keeps the c - 1 and c
  // + 1 reads inside the lattice.
  const float x0 = c == 0 ? 0 : c == m.columns - 1 ? 1 : m.At(r, c - 1).x;
  const float x1 = c == 0 ? 0 : c == m.columns - 1 ? 1 : m.At(r, c + 1).x;
  const float y0 = r == 0 ? 0 : r == m.rows - 1 ? 1 : m.At(r - 1, c).y;
  const float y1 = r == 0 ? 0 : r == m.rows - 1 ? 1 : m.At(r + 1, c).y;
  SKluMeshNode& n = m.At(r, c);
  // std::clamp needs its limits in order, and neighbours may have been dragged past each other,
  // hence min and max. With neighbours at 0.2 and 0.4 in the same height, a pointer at 0.55 gives
  // 0.4, which KeepApart then takes to 0.39.
  n.x = std::clamp(u, std::min(x0, x1), std::max(x0, x1));
  n.y = std::clamp(v, std::min(y0, y1), std::max(y0, y1));
  KeepApart(m, c, r);
}

// A hit index of 1 or more names an existing line that the new node joins, so only the other
// direction gets a line; without hits both do. `forward` must have been made from the lattice as
// it is before the call.
bool InsertMeshLines(SKluMeshState& m, const SKluMeshNode& node, int hitColumn, int hitRow, const TPS_Morpher& forward) {
  if (m.columns >= kMax && m.rows >= kMax) return false;
  const int b = hitRow >= 1 ? hitRow : LineAfter(m, true, node.restY);
  const int c = hitColumn >= 1 ? hitColumn : LineAfter(m, false, node.restX);
  // A direction already at kMax gets no line while the other still can. If neither gets one, the
  // lattice is left as it was and the result is false.
  const bool newColumn = hitColumn < 1 && m.columns < kMax, newRow = hitRow < 1 && m.rows < kMax;
  // A node beyond the last line has no place between two lines.
  if ((newColumn && c >= m.columns) || (newRow && b >= m.rows) || (!newColumn && !newRow)) return false;
  if (newColumn) {
    // The node's place between its two lines at rest: lines at 0.2 and 0.4 and a node at 0.25 give
    // 0.25. LineAfter chose c, so the right line lies strictly beyond the left one and the divisor
    // is not 0.
    const float f = (node.restX - m.At(0, c - 1).restX) / (m.At(0, c).restX - m.At(0, c - 1).restX);
    OpenColumn(m, c);
    // After the opening, the former column c stands at c + 1, so the new one lies between c - 1
    // and c + 1.
    for (int r = 0; r < m.rows; ++r) m.At(r, c) = Between(m.At(r, c - 1), m.At(r, c + 1), f, forward);
  }
  // Comes after the column, so that m.columns counts it and the new row gets a node on it as well.
  if (newRow) {
    const float f = (node.restY - m.At(b - 1, 0).restY) / (m.At(b, 0).restY - m.At(b - 1, 0).restY);
    OpenRow(m, b);
    for (int k = 0; k < m.columns; ++k) m.At(b, k) = Between(m.At(b - 1, k), m.At(b + 1, k), f, forward);
  }
  // A new crossing lies exactly under the pointer.
  if (newColumn && newRow) m.At(b, c) = node;
  // The spline may put new border nodes slightly off their side; this sets them back on it.
  ClampAndPin(m);
  m.selectedColumn = c, m.selectedRow = b;
  return true;
}

// Removes both lines through the selected node, except border lines: a node on the left border in
// an inner row loses just its row. A corner or no selection gives false. The selection is not
// adjusted here, so the caller must reset it.
bool DeleteMeshLines(SKluMeshState& m) {
  const int c = m.selectedColumn, r = m.selectedRow;
  if (c < 0 || r < 0 || c >= m.columns || r >= m.rows) return false;
  bool removed = false;
  if (c > 0 && c < m.columns - 1) {
    for (int k = c; k < m.columns - 1; ++k) {
      for (int i = 0; i < m.rows; ++i) m.At(i, k) = m.At(i, k + 1);
    }
    --m.columns;
    removed = true;
  }
  if (r > 0 && r < m.rows - 1) {
    for (int k = 0; k < m.columns; ++k) {
      for (int i = r; i < m.rows - 1; ++i) m.At(i, k) = m.At(i + 1, k);
    }
    --m.rows;
    removed = true;
  }
  return removed;
}

// Scales the 0..1 positions to the units the model is to work in: 1 keeps them normalised, while
// the image size less 1 gives pixels. The inverse model leads from current to rest positions, the
// other from rest to current. The result can be null, and callers test for it.
std::unique_ptr<TPS_Morpher> MeshModel(const SKluMeshState& m, float sx, float sy, bool inverse) {
  auto* pairs = new std::vector<CoordDiffF>();
  for (int r = 0; r < m.rows; ++r) {
    for (int c = 0; c < m.columns; ++c) {
      const SKluMeshNode& n = m.At(r, c);
      // With sx = 1000, a node resting at 0.5 and dragged to 0.6 pairs 500 with 600.
      pairs->push_back(CoordDiffF{n.restX * sx, n.restY * sy, n.x * sx, n.y * sy});
    }
  }
  return std::unique_ptr<TPS_Morpher>(KimExportMorpher(pairs, true, inverse));
}

// Refuses places too near the border or a node, where a new line would crowd an existing one: u =
// 0.02 fails, while 0.03 passes if no node is within 0.025.
bool CanInsertAt(const SKluMeshState& m, float u, float v) {
  if (u < kInsertMargin || v < kInsertMargin || u > 1 - kInsertMargin || v > 1 - kInsertMargin) return false;
  for (int c = 0; c < m.columns; ++c) {
    for (int r = 0; r < m.rows; ++r) {
      if (std::hypot(m.At(r, c).x - u, m.At(r, c).y - v) < kInsertMargin) return false;
    }
  }
  return true;
}

// ---- The overlays ----

// The mesh (its dragged lines left out while dragging) as a frame overlay, or the dragged lines
// drawn by XOR while the node moves.
class CKluEditorTool_MorphingMesh::IroMorphingMesh : public IroBase {
 public:
  // The overlay keeps no copy of the mesh and draws the tool's state at the time of the call, so
  // the tool must outlive it.
  IroMorphingMesh(CKluEditorTool_MorphingMesh* tool, IrViewRenderer* renderer, bool dragPart)
      : IroBase(renderer, dragPart ? kIroKindFloating : kIroKindFrame), tool_(tool), dragPart_(dragPart) {}
  HRESULT Draw(IrDrawContext* context, const RECT*, int) override {
    tool_->DrawMesh(context, dragPart_);
    return S_OK;
  }

 private:
  CKluEditorTool_MorphingMesh* const tool_;
  const bool dragPart_;
};

// Uses the size less 1, so that 1.0 falls on the last pixel: 0.5 of a width of 101 is pixel 50.
// Without a mapping the point is (0,0).
POINT CKluEditorTool_MorphingMesh::NodeOnScreen(const SKluMeshNode& n) const {
  const SIZE size = View() != nullptr ? View()->DocumentSize() : SIZE{};
  POINT p{};
  if (Mapping() != nullptr) {
    Mapping()->ImageToClient(RoundHalfAway((size.cx - 1) * n.x), RoundHalfAway((size.cy - 1) * n.y), 1, &p);
  }
  return p;
}

// The two parts complete each other: while dragging_ is set, the frame part leaves out the
// selected node's lines and handles, and the drag part draws them.
void CKluEditorTool_MorphingMesh::DrawMesh(IrDrawContext* context, bool dragPart) const {
  const SKluMeshState& m = mesh_;
  if (m.columns == 0 || m.rows == 0) return;
  const int sc = selectedColumn_, sr = selectedRow_;
  POINT line[kMax];
  const auto polyline = [&](bool isRow, int k) {
    const int count = isRow ? m.columns : m.rows;
    for (int i = 0; i < count; ++i) line[i] = NodeOnScreen(isRow ? m.At(k, i) : m.At(i, k));
    context->DrawPolyline(line, count);
  };
  const auto handle = [&](int r, int c) {
    const bool corner = (r == 0 || r == m.rows - 1) && (c == 0 || c == m.columns - 1);
    // Corners cannot be moved, so they show no handle; HitTestNode passes over them too.
    if (corner) return;
    const POINT p = NodeOnScreen(m.At(r, c));
    context->DrawHandle(p.x, p.y);
  };
  if (dragPart) {
    if (sc < 0 || sr < 0) return;
    context->SetStyle(kHighlightStyle);
    // Border lines are not drawn in either part, but their handles are.
    if (sc > 0 && sc < m.columns - 1) polyline(false, sc);
    if (sr > 0 && sr < m.rows - 1) polyline(true, sr);
    context->SetStyle(kNormalStyle);
    for (int r = 0; r < m.rows; ++r) handle(r, sc);
    for (int c = 0; c < m.columns; ++c) {
      // The column's loop has already drawn the crossing; a second XOR would wipe it out.
      if (c != sc) handle(sr, c);
    }
    return;
  }
  for (int r = 1; r < m.rows - 1; ++r) {
    if (dragging_ && r == sr) continue;
    context->SetStyle(r == sr ? kHighlightStyle : kNormalStyle);
    polyline(true, r);
  }
  for (int c = 1; c < m.columns - 1; ++c) {
    if (dragging_ && c == sc) continue;
    context->SetStyle(c == sc ? kHighlightStyle : kNormalStyle);
    polyline(false, c);
  }
  for (int c = 0; c < m.columns; ++c) {
    for (int r = 0; r < m.rows; ++r) {
      if (dragging_ && (r == sr || c == sc)) continue;
      context->SetStyle(r == sr && c == sc ? kHighlightStyle : kNormalStyle);
      handle(r, c);
    }
  }
}

// ---- The tool ----

CKluEditorTool_MorphingMesh::CKluEditorTool_MorphingMesh() { InitMeshLattice(mesh_, -1, -1); }

CKluEditorTool_MorphingMesh::~CKluEditorTool_MorphingMesh() {
  // The overlays point back to this tool, so they go before its members do.
  ReleaseOverlays();
  if (insertCursor_ != nullptr) ::DestroyCursor(insertCursor_);
}

int CKluEditorTool_MorphingMesh::ReleaseOverlays() {
  DropOwnOverlay(dragOverlay_, true);
  DropOwnOverlay(meshOverlay_, false);
  return CKluEditorTool::ReleaseOverlays();
}

void CKluEditorTool_MorphingMesh::ShowMesh() {
  ShowOwnOverlay(meshOverlay_, OverlayHost() ? new IroMorphingMesh(this, OverlayHost(), false) : nullptr, false);
}

// Call with dragging_ already false: DrawMesh reads it and would otherwise still leave the dragged
// lines out of the frame.
void CKluEditorTool_MorphingMesh::EndDragOverlays() {
  DropOwnOverlay(dragOverlay_, true);
  ShowMesh();
}

// The selection is held twice, in the tool for drawing and dragging and in the mesh for the
// lattice edits; this keeps the two alike.
void CKluEditorTool_MorphingMesh::Select(int column, int row) {
  selectedColumn_ = mesh_.selectedColumn = column;
  selectedRow_ = mesh_.selectedRow = row;
}

void CKluEditorTool_MorphingMesh::TakeSource() {
  // The old snapshot goes first, so after a failed copy there is none, and ApplyWarp then does
  // nothing.
  mesh_.source.reset();
  HIMAGE copied = 0;
  if (View() == nullptr || FAILED(View()->Document().CopyOutBackground(&copied)) || copied == 0) return;
  // The document's copy shares its page, which later copies overwrite: the snapshot is a copy of its own.
  const KimImageRef shared(copied);
  KimImageRef own(KimCreateImageFrom(shared.Get()));
  // Held by a shared pointer, so saved_ and the tool-state records share one picture instead of
  // copying it with each mesh.
  if (own) mesh_.source = std::make_shared<KimImageRef>(own.Detach());
}

void CKluEditorTool_MorphingMesh::Checkpoint(int merge) {
  if (Document() != nullptr && Document()->IsOpen()) Document()->RecordToolStep(kMeshStep, merge);
}

void CKluEditorTool_MorphingMesh::Activate() {
  CKluEditorTool::Activate();
  Select(-1, -1);
  InitMeshLattice(mesh_, -1, -1);
  // A snapshot that is already there, for instance from RestoreToolState, is kept.
  if (!mesh_.source) TakeSource();
  ShowMesh();
  DropOwnOverlay(dragOverlay_, true);
}

void CKluEditorTool_MorphingMesh::Deactivate() {
  DropOwnOverlay(dragOverlay_, true);
  DropOwnOverlay(meshOverlay_, false);
  // Both mesh states share the snapshot, so both must let go of it; tool-state records that share
  // it still keep it alive.
  mesh_.source.reset();
  saved_.source.reset();
  if (View() != nullptr) ::InvalidateRect(View()->GetSafeHwnd(), nullptr, FALSE);
}

void CKluEditorTool_MorphingMesh::OnDocumentChanged(int isCurrent, unsigned changeFlags, int) {
  // Changes marked KluChange_ToolState are passed over because ApplyWarp opens its edit with that
  // flag: otherwise the tool's own warp would reset the mesh that made it. Other image changes
  // make the snapshot out of date.
  if (!isCurrent || (changeFlags & KluChange_Image) == 0 || (changeFlags & KluChange_ToolState) != 0) return;
  // After undo or redo the mesh and its source came back with the step.
  if ((changeFlags & kKluChangeFromUndo) == 0) ResetMesh(-1, -1, false);
}

// Just the lattice and the selection; unlike ResetMesh it leaves the snapshot and overlays alone.
void CKluEditorTool_MorphingMesh::ResetLattice() {
  Select(-1, -1);
  InitMeshLattice(mesh_, -1, -1);
}

void CKluEditorTool_MorphingMesh::ResetMesh(int columnLines, int rowLines, bool checkpoint) {
  // The document as it now stands becomes the new starting picture, so warps applied so far are
  // built into it and the lattice starts again at rest.
  TakeSource();
  DropOwnOverlay(dragOverlay_, true);
  Select(-1, -1);
  InitMeshLattice(mesh_, columnLines, rowLines);
  ShowMesh();
  if (checkpoint) Checkpoint(-1);
}

void CKluEditorTool_MorphingMesh::SaveToolState(SKluToolState& record) const {
  // Copies the nodes but shares the snapshot, so a record costs no second picture.
  record.mesh = mesh_;
  record.mesh.selectedColumn = selectedColumn_;
  record.mesh.selectedRow = selectedRow_;
}

void CKluEditorTool_MorphingMesh::RestoreToolState(const SKluToolState& record, bool isCurrentTool) {
  // Noted before the overlay is dropped, because the view must also be repainted when the tool is
  // no longer current but its mesh was on the screen.
  const bool shown = meshOverlay_ != nullptr;
  DropOwnOverlay(meshOverlay_, false);
  mesh_ = record.mesh;
  // A record that never held a lattice has fewer than the two border lines each way; it gets a
  // fresh one.
  if (mesh_.columns < 2 || mesh_.rows < 2) InitMeshLattice(mesh_, -1, -1);
  selectedColumn_ = mesh_.selectedColumn;
  selectedRow_ = mesh_.selectedRow;
  if (isCurrentTool) ShowMesh();
  if ((isCurrentTool || shown) && View() != nullptr) ::InvalidateRect(View()->GetSafeHwnd(), nullptr, FALSE);
}

int CKluEditorTool_MorphingMesh::SetToolCursor() {
  // Mode 1 is a place where a node can be inserted, 2 is over a node and 0 neither. With both
  // directions full even mode 1 shows the arrow. The insertion cursor is loaded on first use and
  // destroyed with the tool.
  if (pointerMode_ == 1 && !(mesh_.columns >= kMax && mesh_.rows >= kMax)) {
    if (insertCursor_ == nullptr) insertCursor_ = LoadLanguageCursor(kInsertCursor, nullptr);
    ::SetCursor(insertCursor_);
  } else {
    ::SetCursor(::LoadCursorW(nullptr, pointerMode_ == 2 ? IDC_SIZEALL : IDC_ARROW));
  }
  return 1;
}

// ---- Pointer ----

bool CKluEditorTool_MorphingMesh::Normalised(POINT client, float* u, float* v) const {
  // The mapping's edges are inclusive, hence the + 1: with left 100 and right 299, x = 200 gives
  // 100 / 200 = 0.5. A pointer beside the image gives values outside 0..1, which DragMeshNode
  // clamps.
  const SKluViewMapping* m = Mapping();
  if (m == nullptr) return false;
  *u = static_cast<float>(client.x - m->left) / static_cast<float>(std::abs(m->right - m->left) + 1);
  *v = static_cast<float>(client.y - m->top) / static_cast<float>(std::abs(m->bottom - m->top) + 1);
  return true;
}

bool CKluEditorTool_MorphingMesh::NearImage(POINT client) const {
  const SKluViewMapping* m = Mapping();
  // The margin lets border nodes be caught from just outside the image.
  return m != nullptr && client.x >= m->left - kImageMargin && client.x <= m->right + kImageMargin &&
         client.y >= m->top - kImageMargin && client.y <= m->bottom + kImageMargin;
}

bool CKluEditorTool_MorphingMesh::HitTestNode(POINT client, int* column, int* row) const {
  if (Mapping() == nullptr || View() == nullptr) return false;
  const SIZE size = View()->DocumentSize();
  for (int r = 0; r < mesh_.rows; ++r) {
    for (int c = 0; c < mesh_.columns; ++c) {
      // Corners stay fixed, so they cannot be caught.
      if ((r == 0 || r == mesh_.rows - 1) && (c == 0 || c == mesh_.columns - 1)) continue;
      const SKluMeshNode& n = mesh_.At(r, c);
      RECT pixel{};
      // Measures from the pixel's whole rectangle, so at high magnification the enlarged pixel
      // counts as well as the 5 view pixels around it. The first hit in row order wins, and a miss
      // leaves the outputs alone.
      Mapping()->ImagePixelToClientRect(RoundHalfAway((size.cx - 1) * n.x), RoundHalfAway((size.cy - 1) * n.y), 1, &pixel);
      if (client.x >= pixel.left - kNodeReach && client.x <= pixel.right + kNodeReach &&
          client.y >= pixel.top - kNodeReach && client.y <= pixel.bottom + kNodeReach) {
        *column = c, *row = r;
        return true;
      }
    }
  }
  return false;
}

bool CKluEditorTool_MorphingMesh::HitTestLine(POINT client, bool isRow, int k) const {
  const SKluViewMapping* m = Mapping();
  if (m == nullptr) return false;
  const int count = isRow ? mesh_.columns : mesh_.rows;
  const double w = std::abs(m->right - m->left) + 1, h = std::abs(m->bottom - m->top) + 1;
  POINT nodes[kMax];
  for (int i = 0; i < count; ++i) {
    const SKluMeshNode& n = isRow ? mesh_.At(k, i) : mesh_.At(i, k);
    // floor after adding a half rounds negative positions rightly too, as occur when the image is
    // scrolled past the view's edge.
    nodes[i] = POINT{static_cast<LONG>(std::floor(m->left + w * n.x + 0.5)), static_cast<LONG>(std::floor(m->top + h * n.y + 0.5))};
  }
  POINT curve[kMax * kSplineSteps];
  const int points = RenderCRSpline(nodes, count, curve, kSplineSteps, FALSE);
  return IsOnPolyLine(curve, points, client, kLineReach, nullptr, nullptr) != FALSE;
}

void CKluEditorTool_MorphingMesh::OnMouseMove(unsigned flags, const POINT* point, float pressure) {
  if (IsLeftPressed()) {
    const double moved = std::hypot(point->x - press_.x, point->y - press_.y);
    // A press that moves 4 view pixels or less just selects: 3 across and 2 down is 3.6 and starts
    // nothing, 4 and 1 is 4.12 and starts the drag.
    if (!dragging_ && selectedColumn_ >= 0 && moved > kDragStart) {
      mergePosition_ = -1;
      // Set before ShowMesh, so that the frame is drawn without the lines the drag overlay takes
      // over.
      dragging_ = true;
      ShowMesh();
      ShowOwnOverlay(dragOverlay_, OverlayHost() ? new IroMorphingMesh(this, OverlayHost(), true) : nullptr, true);
    }
    float u = 0, v = 0;
    if (dragging_ && Normalised(*point, &u, &v)) {
      // The XOR drawing is taken off where it stands before the node moves.
      DropOwnOverlay(dragOverlay_, true);
      DragMeshNode(mesh_, selectedColumn_, selectedRow_, u, v);
      ShowOwnOverlay(dragOverlay_, OverlayHost() ? new IroMorphingMesh(this, OverlayHost(), true) : nullptr, true);
    }
  } else {
    int mode = 0, c = -1, r = -1;
    float u = 0, v = 0;
    if (NearImage(*point)) {
      // Nodes are tested before insertion, so a place that would serve both moves the node.
      // OnLButtonDown later relies on the mode found here.
      if (HitTestNode(*point, &c, &r)) {
        mode = 2;
      } else if (Normalised(*point, &u, &v) && CanInsertAt(mesh_, u, v)) {
        mode = 1;
      }
    }
    pointerMode_ = mode;
    RefreshCursor();
  }
  CKluEditorTool::OnMouseMove(flags, point, pressure);
}

void CKluEditorTool_MorphingMesh::InsertAt(POINT client) {
  if (mesh_.columns >= kMax && mesh_.rows >= kMax) {
    if (View() != nullptr) View()->ShowMessage(kMeshFull);
    RefuseCapture();
    return;
  }
  int hitRow = -1, hitColumn = -1;
  // Rows first, and a row hit ends the search, so at most one direction counts as hit; near a
  // crossing it is the row that is kept.
  for (int r = 0; r < mesh_.rows && hitRow < 0; ++r) {
    if (HitTestLine(client, true, r)) hitRow = r;
  }
  for (int c = 0; c < mesh_.columns && hitRow < 0 && hitColumn < 0; ++c) {
    if (HitTestLine(client, false, c)) hitColumn = c;
  }
  float u = 0, v = 0;
  Normalised(client, &u, &v);
  // Both models must come from the lattice before it changes. The inverse one finds the rest point
  // under the pointer, and the forward one places the other nodes of the new lines.
  const std::unique_ptr<TPS_Morpher> inverse = MeshModel(mesh_, 1, 1, true), forward = MeshModel(mesh_, 1, 1, false);
  if (!inverse || !forward) return;
  tagFPOINT rest{u, v};
  inverse->Morph(rest);
  // No warp follows, since the new nodes lie on the warp already in force; the checkpoint comes
  // after the insertion and so covers the new lines.
  if (InsertMeshLines(mesh_, SKluMeshNode{rest.x, rest.y, u, v}, hitColumn, hitRow, *forward)) {
    Select(mesh_.selectedColumn, mesh_.selectedRow);
    Checkpoint(-1);
    ShowMesh();
  } else if (mesh_.columns >= kMax || mesh_.rows >= kMax) {
    if (View() != nullptr) View()->ShowMessage(kMeshFull);
  }
}

void CKluEditorTool_MorphingMesh::OnLButtonDown(unsigned flags, const POINT* point, float pressure, int doubleClick) {
  CKluEditorTool::OnLButtonDown(flags, point, pressure, doubleClick);
  if (!NearImage(*point)) return;
  Select(-1, -1);
  // Saved after the selection is cleared, so a cancelled drag also ends with nothing selected.
  saved_ = mesh_;
  dragging_ = false;
  press_ = POINT{};
  int c = -1, r = -1;
  if (HitTestNode(*point, &c, &r)) {
    if (View() != nullptr) View()->StartToolTimer();
    Select(c, r);
    // Comes before the node can move. The change counter read next is handed to the checkpoint of
    // a later press, unless a drag starts and sets it to -1.
    Checkpoint(mergePosition_);
    if (Document() != nullptr) mergePosition_ = Document()->History().ChangeCounter();
    press_ = *point;
  } else if (pointerMode_ == 1) {
    InsertAt(*point);
  }
}

void CKluEditorTool_MorphingMesh::OnLButtonUp(unsigned flags, const POINT* point, float pressure) {
  if (IsLeftPressed()) {
    // The picture is warped once, at the release; during the drag only the overlay moves. A click
    // without a drag leaves the document's pixels alone.
    if (dragging_ && selectedColumn_ >= 0) ApplyWarp();
    dragging_ = false;
    EndDragOverlays();
  }
  CKluEditorTool::OnLButtonUp(flags, point, pressure);
}

void CKluEditorTool_MorphingMesh::CancelDrag() {
  // With the press cleared, the release that follows finds no drag to apply. The document was not
  // touched during the drag, so putting the mesh back undoes all of it.
  ClearLeftPressed();
  DropOwnOverlay(dragOverlay_, true);
  mesh_ = saved_;
  selectedColumn_ = mesh_.selectedColumn;
  selectedRow_ = mesh_.selectedRow;
  dragging_ = false;
  EndDragOverlays();
}

int CKluEditorTool_MorphingMesh::OnKeyDown(unsigned key, unsigned, unsigned) {
  // Escape is taken only while the button is down, otherwise it is passed on with 0; Delete is
  // always taken, even with nothing selected.
  if (key == VK_ESCAPE && IsLeftPressed()) {
    CancelDrag();
    return 1;
  }
  if (key == VK_DELETE) {
    DeleteLines();
    return 1;
  }
  return 0;
}

void CKluEditorTool_MorphingMesh::DeleteLines() {
  mesh_.selectedColumn = selectedColumn_;
  mesh_.selectedRow = selectedRow_;
  DropOwnOverlay(dragOverlay_, true);
  // With no inner line through the selection, nothing is warped and the selection stays.
  if (!DeleteMeshLines(mesh_)) return;
  Select(-1, -1);
  // The model now has fewer nodes to follow, so the picture must be rendered again from the
  // snapshot.
  ApplyWarp();
  EndDragOverlays();
}

// ---- The warp ----

void CKluEditorTool_MorphingMesh::ApplyWarp() {
  if (View() == nullptr || !View()->Document().IsOpen()) return;
  // Each warp starts from the snapshot and not from the picture already warped, so repeated drags
  // do not add up resampling losses.
  const HIMAGE source = SourceImage(mesh_);
  if (source == 0) return;
  CKluImageDocument& document = View()->Document();
  const HCURSOR previous = ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
  CKluImageDocument::EditTransaction* edit = nullptr;
  if (SUCCEEDED(document.BeginEdit(&edit, KluChange_Image | KluChange_ToolState))) {
    const SIZE size = View()->DocumentSize();
    // The renderer asks for each destination pixel where it comes from, hence the inverse model.
    // It works in pixels, with the size less 1 as the scale so that 1.0 meets the last one.
    const std::unique_ptr<TPS_Morpher> model =
        MeshModel(mesh_, static_cast<float>(size.cx - 1), static_cast<float>(size.cy - 1), true);
    // The document's background and transparency, copied so that the undo steps keep theirs,
    // receive the rendering tile by tile.
    TIEImageAndAlphaRef target;
    // A model that could not be made is reported as lack of memory and takes the same way out as a
    // failed copy, through AbortEdit.
    HRESULT status = model ? document.QueryBackgroundCopy(target) : E_OUTOFMEMORY;
    if (SUCCEEDED(status) && !target.image) status = E_FAIL;
    if (SUCCEEDED(status)) {
      TiledDestination pixels(TIEImageAsTiled(target.image.Get()));
      // Returns once its tiles are written and unlocked, so the target can be handed to the
      // document afterwards.
      klu::editor::RenderWarp(HIMAGE2QIMAGE(source), pixels, *model);
      const HIMAGE alpha = KIMGetImageTransparentImageEx(source);
      if (target.alpha && alpha != 0) {
        TiledDestination mask(TIEAlphaAsTiled(target.alpha.Get()));
        // The same model moves the transparency, so it stays in register with the colours.
        klu::editor::RenderWarp(HIMAGE2QIMAGE(alpha), mask, *model);
      }
      status = document.ReplaceBackground(edit, target.image.Get(), target.alpha.Get());
    }
    if (SUCCEEDED(status)) document.CommitEdit(&edit, kMeshStep);
    // An edit still open here, because a step above failed, is closed without taking the picture
    // over.
    if (edit != nullptr) document.AbortEdit(&edit);
    mergePosition_ = document.History().ChangeCounter();
  }
  ::SetCursor(previous);
}

// ---- The view's mesh commands ----

void CKluEditorView::OnMeshCommand(UINT id) {
  if (toolId_ != kToolMorphingMesh) return;
  ::SetFocus(GetSafeHwnd());
  if (id == IDM_EDITOR_MESH_NEW) {
    CMeshToolNewDlg dialog(this);
    if (dialog.DoModal() == IDOK) meshTool_.ResetMesh(dialog.GetXCount(), dialog.GetYCount(), true);
  } else if (id == IDM_EDITOR_MESH_RESET) {
    // No inner lines: just the 2 by 2 border lattice, over a new snapshot.
    meshTool_.ResetMesh(0, 0, true);
  } else {
    meshTool_.DeleteLines();
  }
}

void CKluEditorView::UpdateMeshCommand(CCmdUI* ui) {
  const SKluMeshState& mesh = meshTool_.Mesh();
  bool enabled = document_->IsOpen() && toolId_ == kToolMorphingMesh;
  // Beyond the two border lines each way there must be an inner line to remove.
  if (ui->m_nID == IDM_EDITOR_MESH_RESET) enabled = enabled && (mesh.columns > 2 || mesh.rows > 2);
  // The column alone tells, since Select sets column and row together and clears both to -1.
  if (ui->m_nID == IDM_EDITOR_MESH_DELETE) enabled = enabled && meshTool_.SelectedColumn() >= 0;
  ui->Enable(enabled);
}
