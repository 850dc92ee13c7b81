// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/editor/vector_editor_global_section.h"

#include <bit>
#include <cstring>

#include "klu/editor/vector_editor_values.h"
#include "platform/com/hresult.h"

namespace {

// How an id answers: a value that writes change and reads return, a constant, or a starting
// value that writes leave alone.
enum class Kind { kStored, kConstant, kInitial, kUnreadable, kSilent };

// Serves reads and writes of a fixed table of 32-bit values, indexed by item id. Registration
// binds one shared object to every id of the group, so the engine's calls for any of them arrive
// at the same Invoke and Query. Invoke changes cells of stored_; Query reads either those cells or
// the constant table, depending on the id's kind. Registering and unregistering each obtain the
// global manager, do their work and release it again.
struct Answer {
  Kind kind;
  int32_t value;     // the bits of the 32-bit value (a float's for the float ids)
  bool zeroExtend;   // widened to 64 bits without its sign
};

// Float ids share the integer table as raw bit patterns: 0.5f is held as 0x3F000000, so a reader
// must turn the bits back into a float.
constexpr int32_t Bits(float value) { return std::bit_cast<int32_t>(value); }

constexpr Answer Stored(int32_t value, bool zeroExtend = false) { return {Kind::kStored, value, zeroExtend}; }
constexpr Answer Constant(int32_t value) { return {Kind::kConstant, value, false}; }
constexpr Answer Initial(int32_t value, bool zeroExtend = false) { return {Kind::kInitial, value, zeroExtend}; }

// Id 0 to 64 in order.
constexpr Answer kAnswers[CKluVectorEditor_GlobalDialogSection::kValueCount] = {
    Initial(2, true), Initial(0), Initial(0), Stored(0), Stored(0),                       // 0-4
    Initial(2, true), Initial(0), Initial(0), Stored(Bits(0.0f)), Stored(Bits(0.0f)),     // 5-9
    Stored(0), Initial(2, true), Initial(0), Initial(0), Stored(5),                       // 10-14
    Stored(Bits(0.5f)), Initial(2, true), Initial(0), Initial(0), Stored(5),              // 15-19
    Stored(Bits(0.5f)), Initial(2, true), Stored(100000), Stored(100000), Stored(7),      // 20-24
    Stored(9), Initial(2, true), Stored(0, true), Stored(0, true), Initial(2, true),      // 25-29
    Stored(0), Stored(0), Stored(0), Stored(0), Constant(1000),                           // 30-34
    Constant(10000), Constant(10000), Constant(10000), Constant(5), Constant(2),          // 35-39
    Constant(0), Constant(0), Constant(0), Constant(1), Constant(0),                      // 40-44
    Constant(1), Constant(96), Constant(1), Constant(1), Constant(0),                     // 45-49
    Constant(1), Constant(1), Initial(2, true), Initial(0), Initial(0),                   // 50-54
    Initial(2, true), {Kind::kUnreadable, 0, false}, Initial(2, true), {Kind::kSilent, 0, false},
    Initial(0),                                                                            // 55-59
    Initial(2, true), Initial(1, true), Initial(0, true), Initial(0, true), Initial(2, true),  // 60-64
};

}  // namespace

HRESULT CKluVectorEditor_GlobalDialogSection::QueryInterface(REFIID iid, void** out) {
  return vector_editor_values::QueryControl(this, iid, out);
}

HRESULT CKluVectorEditor_GlobalDialogSection::StateChanged(uint32_t, uint32_t, uint32_t) { return S_OK; }

HRESULT CKluVectorEditor_GlobalDialogSection::Invoke(uint32_t, uint32_t item, intptr_t value) {
  // The id indexes both kAnswers and stored_, so it is checked first; being unsigned, it needs no
  // lower bound.
  if (item >= kValueCount) return E_INVALIDARG;
  // The value itself, as the engine's tools pass it: a stored value keeps its low 32 bits.
  if (kAnswers[item].kind == Kind::kStored) stored_[item] = static_cast<int32_t>(value);
  return S_OK;
}

HRESULT CKluVectorEditor_GlobalDialogSection::Query(uint32_t, uint32_t item, intptr_t value) {
  if (item >= kValueCount) return E_INVALIDARG;
  const Answer& answer = kAnswers[item];
  // Tested before the null cell, so this id fails even when there is nowhere to write.
  if (answer.kind == Kind::kUnreadable) return E_INVALIDARG;
  // Success here leaves the caller's cell untouched, so S_OK alone does not prove that a value was
  // written.
  if (answer.kind == Kind::kSilent || value == 0) return S_OK;
  const int32_t bits = answer.kind == Kind::kStored ? stored_[item] : answer.value;
  // Id 10 fills only the first four bytes of the cell.
  if (item == 10) {
    std::memcpy(reinterpret_cast<void*>(value), &bits, sizeof bits);
    return S_OK;
  }
  // The widening matters for negative values: bits of -1 become 0x00000000FFFFFFFF with zeroExtend
  // and 0xFFFFFFFFFFFFFFFF without it.
  const int64_t wide = answer.zeroExtend ? static_cast<int64_t>(static_cast<uint32_t>(bits)) : bits;
  // The cell's address travels as an integer; copying bytes puts no alignment demand on it.
  std::memcpy(reinterpret_cast<void*>(value), &wide, sizeof wide);
  return S_OK;
}

void CKluVectorEditor_GlobalDialogSection::Reset() {
  // Fills the cells of every kind, though Query reads back just the stored ones. The constructor
  // relies on this too, and kAnswers is a compile-time constant, so it is ready however early the
  // object is built.
  for (uint32_t item = 0; item < kValueCount; ++item) stored_[item] = kAnswers[item].value;
}

CKluVectorEditor_GlobalDialogSection& GlobalDialogSection() {
  // Built on the first call and kept until program exit, so the pointers handed to the manager
  // stay valid while the program runs.
  static CKluVectorEditor_GlobalDialogSection section;
  return section;
}

void RegisterGlobalDialogSection() {
  IOrvUIManager* manager = KvdGetGlobalUIManager(1);
  if (manager == nullptr) return;
  uint32_t index = 0;
  // The index has a meaning only after S_OK, so the controls are bound inside this branch.
  if (manager->RegisterGroup(&GUID_UIDialogData, CKluVectorEditor_GlobalDialogSection::kValueCount, nullptr, 1,
                             &index) == S_OK) {
    for (uint32_t item = 0; item < CKluVectorEditor_GlobalDialogSection::kValueCount; ++item) {
      manager->SetControl(index, item, &GlobalDialogSection());
    }
  }
  manager->Release();
}

void UnregisterGlobalDialogSection() {
  IOrvUIManager* manager = KvdGetGlobalUIManager(0);
  if (manager == nullptr) return;
  int32_t index = -1;
  // The signed index is converted only once the group is found, so the initial -1 cannot turn into
  // a huge unsigned index.
  if (manager->FindGroup(&GUID_UIDialogData, &index) == S_OK) manager->UnregisterGroup(static_cast<uint32_t>(index));
  manager->Release();
}
