// SPDX-License-Identifier: GPL-3.0-or-later
// The common base of every style kind: reference and use counts, the owning manager, the
// name, the reference slots, the private flag, the shared parts of loading and writing records,
// and the hooks through which a kind keeps its own data.
#pragma once

#include <atomic>
#include <cstdint>

#include "kba/styles.h"

// A record's reference arrays and name, bound by its size word: refused when any lies outside.
struct StyleRecordParts {
  uint32_t count = 0;
  const uint8_t* ids = nullptr;
  const uint8_t* slots = nullptr;
  const char* name = nullptr;  // null when unnamed
  size_t name_length = 0;
};
bool KvdStyleRecordParts(const tagORVTRANSPORTHEADER_RT* record, bool named, StyleRecordParts& parts);

class COrvStyle : public IOrvStyle {
 public:
  COrvStyle(const COrvStyle&) = delete;
  COrvStyle& operator=(const COrvStyle&) = delete;

  HRESULT QueryInterface(REFIID iid, void** object) override;
  ULONG AddRef() override { return ++references_; }
  ULONG Release() override;
  HRESULT GetClassID(CLSID* clsid) override;
  ULONG IncrementUse() override { return ++uses_; }
  ULONG DecrementUse() override { return --uses_; }
  ULONG GetUseCount() override { return uses_; }
  HRESULT SetManager(IOrvStyleManager* manager) override;
  HRESULT GetManager(IOrvStyleManager** manager) override;
  HRESULT SetPrivate(int on) override;
  int IsPrivate() override { return (flags_ & kPrivate) ? 1 : 0; }
  HRESULT GetDescription(tagORVSTYLEDESCRIPTION** description) override;
  HRESULT SetDescription(const tagORVSTYLEDESCRIPTION* description, IOrvStyleManager* source) override;
  HRESULT Compare(IOrvStyle* other) override;
  HRESULT GetName(const char** name) override;
  HRESULT SetName(const char* name) override;
  HRESULT GetCategory(GUID* category) override;
  uint32_t GetRefCount() override { return description_.count; }
  HRESULT SetRefCount(uint32_t count) override;
  HRESULT SetRef(uint32_t slot, uint32_t id) override;
  HRESULT GetRef(uint32_t slot, uint32_t* id) override;
  HRESULT Realize() override;
  int PropagatesRealize() override { return (flags_ & kPropagate) ? 1 : 0; }
  HRESULT Reserved() override { return E_NOTIMPL; }
  int IsMergeable() override { return 1; }
  HRESULT LoadRecord(const tagORVTRANSPORTHEADER_RT* record) override;
  HRESULT GetRecordSize(uint32_t type, uint32_t* size) override;
  HRESULT WriteRecord(uint32_t type, uint32_t size, void* buffer) override;
  HRESULT GetData(void** data) override;
  HRESULT LoadExternal() override;
  HRESULT UnloadExternal() override;

  // Applies a reference list (ids with their slots): slots grow as ids need them, trailing
  // empty slots are dropped. 1, or the first failure.
  HRESULT ApplyReferences(const uint8_t* ids, const uint8_t* slots, uint32_t count);

 protected:
  static constexpr uint32_t kPropagate = 1;
  static constexpr uint32_t kPrivate = 2;
  // Slots a record may ask for; the kinds use at most three.
  static constexpr uint32_t kMaxSlots = 64;

  COrvStyle() = default;
  virtual ~COrvStyle();

  // The category, for GetCategory once a manager is set.
  virtual const GUID* Category() const { return nullptr; }
  // The base's realize: every used reference realized in turn. A reference cycle (possible in
  // records from outside) is cut where it closes.
  HRESULT RealizeReferences();
  // The used references (id and slot), in slot order.
  uint32_t UsedReferences(uint32_t* ids, uint32_t* slots, uint32_t room) const;
  // Writes the header of a record of `size` bytes whose kind data takes `kind_bytes` from 44,
  // followed by the used references and the name; answers where the kind data goes.
  uint8_t* WriteHeader(uint8_t* record, uint32_t size, uint32_t type, uint32_t flag, uint32_t kind_bytes) const;
  // 44 + kind bytes + 8 per used reference + the name with its NUL.
  uint32_t HeaderedSize(uint32_t kind_bytes) const;

  std::atomic<ULONG> references_{0};
  std::atomic<ULONG> uses_{0};
  IOrvStyleManager* manager_ = nullptr;
  tagORVSTYLEDESCRIPTION description_{nullptr, 0, nullptr, nullptr};
  uint32_t flags_ = kPropagate | kPrivate;
  bool realizing_ = false;
};
