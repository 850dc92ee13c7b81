// SPDX-License-Identifier: GPL-3.0-or-later
// Undo records of the older document. Every editing operation opens a step on the document;
// while it is open, the objects and the document append records of what they change, and
// applying a record restores that state (and hands the inverse record to the document while it
// records). The kinds that act on a list put a node back where it was (removal, addition, a
// change of stacking order); the parameter record keeps the values a shape's setter had before.
// A record holds a reference to its object's node, so that a node taken out of the document
// while the record lives stays a node (emptied of its object) that the record passes over.
#pragma once

#include <cstdint>

#include "vexport/model/obj_base.h"

namespace vexport {

struct tagBOUNDRECT;

class CKWDoc;
class CNode;
class CServer;

enum UndoType : uint32_t {
  kTypeUndoBase = 0x400,
  kTypeUndoData = 0x401,
  kTypeUndoStyle = 0x402,
  kTypeUndoDataPLine = 0x403,
  kTypeUndoParameters = 0x404,
  kTypeUndoDelete = 0x405,
  kTypeUndoAdd = 0x406,
  kTypeUndoMoveZ = 0x407,
  kTypeUndoBreak = 0x408,
  kTypeUndoBitmap = 0x409,
  kTypeUndoGroup = 0x40A,
  kTypeUndoBlendParam = 0x40B,
};

class CUndoBase : public CObjBase {
 public:
  // Lets the object node go.
  ~CUndoBase() override;
  uint32_t GetType() override { return kTypeUndoBase; }
  // Restores what the record holds, reports the object's bounds into `redraw` and sets
  // `changed`; the base restores nothing.
  virtual void Apply(tagBOUNDRECT* redraw, int32_t* changed);

  // Where the object lies: its node (counted), the layer node and the page node (the undo lists
  // are emptied before a layer or a page goes).
  void Init(CNode* object_node, CNode* layer_node, CNode* page_node);

  CNode* ObjectNode() const { return object_node_; }
  CNode* LayerNode() const { return layer_node_; }
  CNode* PageNode() const { return page_node_; }
  bool StepBegin() const { return step_begin_ != 0; }
  bool StepEnd() const { return step_end_ != 0; }
  void MarkStepBegin() { step_begin_ = 1; }
  void MarkStepEnd() { step_end_ = 1; }

 protected:
  // The document of the record's object while it records undo; null otherwise.
  CKWDoc* RecordingDocument();
  // Gives the inverse the record's location and hands it to the document (which takes it).
  void AddInverse(CKWDoc* document, CUndoBase* inverse);

 private:
  int32_t step_begin_ = 0;
  int32_t step_end_ = 0;
  CNode* object_node_ = nullptr;
  CNode* layer_node_ = nullptr;
  CNode* page_node_ = nullptr;
};

// The base of the records that put a node back into a layer's list. The list is held with a
// reference until the record is applied, the previous node until the record goes; an applied
// record is spent and does nothing more.
class CUndoListRecord : public CUndoBase {
 public:
  ~CUndoListRecord() override;
  // The layer's object list and the node the object lies (or lay) after; null: at the front.
  void SetList(CServer* list, CNode* previous);
  CServer* List() const { return list_; }
  CNode* Previous() const { return previous_; }

 protected:
  void Spend();

 private:
  CServer* list_ = nullptr;
  CNode* previous_ = nullptr;
};

// A removed object: the record owns the detached node (and so the object) until it is applied,
// which attaches the node again after the previous node.
class CUndoDelete : public CUndoListRecord {
 public:
  ~CUndoDelete() override;
  uint32_t GetType() override { return kTypeUndoDelete; }
  void Apply(tagBOUNDRECT* redraw, int32_t* changed) override;
};

// An added object: applying it detaches the node again (the inverse removal owns it then).
class CUndoAdd : public CUndoListRecord {
 public:
  uint32_t GetType() override { return kTypeUndoAdd; }
  void Apply(tagBOUNDRECT* redraw, int32_t* changed) override;
};

enum MoveZKind : int32_t {
  kMoveZInFront = 1,  // directly in front of the reference node
  kMoveZAfter = 2,    // directly after it
  kMoveZDown = 3,     // one place towards the start of the list
  kMoveZUp = 4,       // one place towards the end
};

// A change of stacking order within a list.
class CUndoMoveZ : public CUndoBase {
 public:
  uint32_t GetType() override { return kTypeUndoMoveZ; }
  void Apply(tagBOUNDRECT* redraw, int32_t* changed) override;
  // The reference node is not counted.
  void Set(CNode* reference, int32_t kind);
  CNode* Reference() const { return reference_; }
  int32_t Kind() const { return kind_; }

 private:
  CNode* reference_ = nullptr;
  int32_t kind_ = 0;
};

enum ParameterKind : int16_t {
  kParamStarPoints = 1,      // point count, inner radius
  kParamEllipseArc = 2,      // start, end, closed kind
  kParamCornerStyle = 3,     // corner kind, radius
  kParamPolygonCorners = 4,  // corner count
  kParamTextPlacement = 5,   // fixed angle, rotate letters, path hidden
  kParamText = 6,            // the text buffer
};

// The parameters a shape's setter replaced, kept for that setter to put back; applying them is
// the shapes' own (with their classes).
class CUndoParameters : public CUndoBase {
 public:
  static constexpr int kValues = 8;
  ~CUndoParameters() override;
  uint32_t GetType() override { return kTypeUndoParameters; }
  void Apply(tagBOUNDRECT* redraw, int32_t* changed) override;

  void SetKind(int16_t kind) { kind_ = kind; }
  int16_t Kind() const { return kind_; }
  void SetValue(int i, int32_t value) { values_[i] = value; }
  int32_t Value(int i) const { return values_[i]; }
  // Keeps a copy of the text; false when memory runs out.
  bool SetText(const char* text);
  const char* Text() const { return text_; }

 private:
  int16_t kind_ = 0;
  int32_t values_[kValues] = {};
  char* text_ = nullptr;
};

// The placement and the text of an artistic text object, recorded when the document records
// undo and every pointer is given.
void ArtTextSaveUndoPlacement(CKWDoc* document, CNode* object_node, CNode* layer_node, CNode* page_node,
                              int32_t fixed_angle, int32_t rotate_letters, int32_t path_hidden);
void ArtTextSaveUndoText(CKWDoc* document, CNode* object_node, CNode* layer_node, CNode* page_node,
                         const char* text);

}  // namespace vexport
