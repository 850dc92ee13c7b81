// SPDX-License-Identifier: GPL-3.0-or-later
// The vector editor's side of the page engine's UI groups: the number of commands of the
// document and view groups, the state words they start with, and the value objects the frame
// binds to their items. The document values hold the current tool, the shape, font and
// paragraph settings and the blend parts; angles are kept in degrees and exchanged with the
// engine in radians. Values travel in the engine's 8-byte cells, a 32-bit value in the first
// four bytes.
#pragma once

#include <cstdint>
#include <vector>

#include "kba/orv_ui_manager.h"

class CKluVectorEditor;

constexpr uint32_t kVectorDocumentCommands = 141;
constexpr uint32_t kVectorViewCommands = 42;

// The state words right after registration (every word 12 first, then these).
void FillInitialDocumentStates(uint32_t* states);
void FillInitialViewStates(uint32_t* states);

// The ids the document values answer, in the order they are bound.
extern const uint32_t kDocumentValueIds[33];

class CKluVectorEditorDocValues final : public IOrvUICtrlObject {
 public:
  // One blend part: an 8-byte part and two 4-byte parts.
  struct BlendEntry {
    uint64_t first;
    uint32_t second;
    uint32_t third;
  };
  static_assert(sizeof(BlendEntry) == 16);

  explicit CKluVectorEditorDocValues(CKluVectorEditor* frame) : frame_(frame) {}

  HRESULT QueryInterface(REFIID iid, void** out) override;
  ULONG AddRef() override { return ++references_; }
  ULONG Release() override { return --references_; }
  // The engine reports a change: the option bar and the alignment states follow.
  HRESULT StateChanged(uint32_t group, uint32_t item, uint32_t value) override;
  // 0 when the value changed, 1 when it did not; E_NOTIMPL for an id the store does not hold.
  HRESULT Invoke(uint32_t group, uint32_t item, intptr_t value) override;
  HRESULT Query(uint32_t group, uint32_t item, intptr_t value) override;

  // Values by id as the store holds them (angles in degrees); 0 for ids of the other kind.
  int32_t Int(uint32_t item) const;
  float Float(uint32_t item) const;
  const std::vector<BlendEntry>& BlendEntries() const { return blend_; }

 private:
  HRESULT Store(uint32_t item, const void* cell);
  HRESULT Read(uint32_t item, void* cell) const;

  CKluVectorEditor* frame_;
  uint32_t references_ = 0;
  int32_t tool_ = 2;
  int32_t previousTool_ = 2;
  int32_t value2_ = -1;
  int32_t shapeKind_ = 0;
  int32_t value4_ = 0, value5_ = 0, value6_ = 0;
  int32_t cornerMask_ = 1;
  int32_t rounding_ = 0;
  int32_t starPoints_ = 5;
  float sharpness_ = 50.0f;
  float arcStart_ = 0.0f, arcEnd_ = 0.0f;  // degrees
  float arcStartRadians_ = 0.0f, arcEndRadians_ = 0.0f;
  int32_t arcKind_ = 0;
  int32_t font_ = 0;
  int32_t charset_ = 1;
  float size_ = 24.0f;
  int32_t alignment_ = 0;
  int32_t value64_ = 0;
  int32_t frameOptions_[3] = {};  // ids 76, 77 and 78
  int32_t value94_ = 0;
  int32_t blendSteps_ = 15;
  float blendAngle_ = 0.0f;  // degrees
  float blendAngleRadians_ = 0.0f;
  std::vector<BlendEntry> blend_;
  bool blendGiven_ = false;
  int32_t blendCount_ = 0;
  int32_t value131_ = 0;
  intptr_t value132_ = 0, value134_ = 0;
  float lineSpacing_ = 1.2f;
};

// The view group's callbacks for ids 31 and 32: they take everything and change nothing.
class CKluVectorEditorViewCallbacks final : public IOrvUICtrlObject {
 public:
  HRESULT QueryInterface(REFIID iid, void** out) override;
  ULONG AddRef() override { return ++references_; }
  ULONG Release() override { return --references_; }
  HRESULT StateChanged(uint32_t, uint32_t, uint32_t) override { return S_OK; }
  HRESULT Invoke(uint32_t, uint32_t, intptr_t) override { return S_OK; }
  HRESULT Query(uint32_t, uint32_t, intptr_t) override { return S_OK; }

 private:
  uint32_t references_ = 0;
};
