// SPDX-License-Identifier: GPL-3.0-or-later
// The morphing mesh tool warps the picture by the nodes of a grid laid over it: nodes dragged,
// lines inserted by a click and deleted, and after every change the whole picture rendered
// again from an unchanged snapshot through a thin-plate-spline model of the node displacements.
// The mesh and its snapshot travel in every undo step.
#pragma once

#include <memory>

#include "kba/kim.h"
#include "kba/kim_morph.h"
#include "klu/editor/editor_tools.h"
#include "klu/editor/tool_state.h"

// ---- The mesh's geometry, all in normalised picture units ----

// A regular lattice of the inner lines given (-1 reads the mesh-size dialog's remembered
// counts), each count limited to 1..15 and the two border lines added, 15 at most.
void InitMeshLattice(SKluMeshState& mesh, int columnLines, int rowLines);
// Every node into [0, 1], the border rows and columns onto their borders.
void ClampAndPin(SKluMeshState& mesh);
// The node (c, r) pushed 0.01 away from each of its eight neighbours that lies closer than that.
void KeepApart(SKluMeshState& mesh, int column, int row);
// The node (c, r) moved to (u, v) within its neighbours' columns and rows, then kept apart.
void DragMeshNode(SKluMeshState& mesh, int column, int row, float u, float v);
// A new column and row (only a column when a row was hit, only a row when a column was)
// through `node`, the other new nodes placed by the forward model so that the warp stays as it
// was; the new crossing becomes selected. False when the mesh is full or the node lies beyond
// the last line.
bool InsertMeshLines(SKluMeshState& mesh, const SKluMeshNode& node, int hitColumn, int hitRow,
                     const TPS_Morpher& forward);
// Removes the selected node's column and row unless they are border lines; true when one went.
bool DeleteMeshLines(SKluMeshState& mesh);
// The model over the nodes in row-major order, scaled by (sx, sy): rest to current positions,
// or with `inverse` current to rest ones; null when no memory.
std::unique_ptr<TPS_Morpher> MeshModel(const SKluMeshState& mesh, float sx, float sy, bool inverse);
// Whether a line may be inserted at (u, v): away from the borders and from every node.
bool CanInsertAt(const SKluMeshState& mesh, float u, float v);

class CKluEditorTool_MorphingMesh : public CKluEditorTool {
 public:
  CKluEditorTool_MorphingMesh();
  ~CKluEditorTool_MorphingMesh() override;

  int ReleaseOverlays() override;
  void Activate() override;
  void Deactivate() override;
  void OnDocumentChanged(int isCurrent, unsigned changeFlags, int sizeChanged) override;
  int SetToolCursor() override;
  void OnMouseMove(unsigned flags, const POINT* point, float pressure) override;
  void OnLButtonDown(unsigned flags, const POINT* point, float pressure, int doubleClick) override;
  void OnLButtonUp(unsigned flags, const POINT* point, float pressure) override;
  int OnKeyDown(unsigned key, unsigned repeat, unsigned flags) override;

  // The view loads or replaces its document: a default lattice, the snapshot kept.
  void ResetLattice();
  // A new lattice of the inner lines given over the picture as it now stands, with an undo
  // checkpoint when asked.
  void ResetMesh(int columnLines, int rowLines, bool checkpoint);
  // The selected node's lines removed and the picture warped again.
  void DeleteLines();
  // The picture rendered from the snapshot through the mesh, as one undo step.
  void ApplyWarp();
  void SaveToolState(SKluToolState& record) const;
  void RestoreToolState(const SKluToolState& record, bool isCurrentTool);

  const SKluMeshState& Mesh() const { return mesh_; }
  int SelectedColumn() const { return selectedColumn_; }
  int SelectedRow() const { return selectedRow_; }
  int PointerMode() const { return pointerMode_; }
  bool Dragging() const { return dragging_; }

 private:
  class IroMorphingMesh;

  void TakeSource();
  void Select(int column, int row);
  bool HitTestNode(POINT client, int* column, int* row) const;
  bool HitTestLine(POINT client, bool isRow, int index) const;
  bool Normalised(POINT client, float* u, float* v) const;
  bool NearImage(POINT client) const;
  POINT NodeOnScreen(const SKluMeshNode& node) const;
  void InsertAt(POINT client);
  void CancelDrag();
  void EndDragOverlays();
  void ShowMesh();
  void DrawMesh(IrDrawContext* context, bool dragPart) const;
  void Checkpoint(int merge);

  SKluMeshState saved_, mesh_;
  int selectedColumn_ = -1, selectedRow_ = -1;
  bool dragging_ = false;
  POINT press_{};
  int pointerMode_ = 0;
  int mergePosition_ = -1;
  IroBase* meshOverlay_ = nullptr;
  IroBase* dragOverlay_ = nullptr;
  HCURSOR insertCursor_ = nullptr;
};
