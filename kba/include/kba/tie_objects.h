// SPDX-License-Identifier: GPL-3.0-or-later
// The roots of the tiled engine's objects: the reference count (one per object however many
// engine interfaces it implements, with a debug name and a tag given at construction), and
// the bases of objects that keep their memory in a document's memory manager or their tiles
// in a tile manager (a counted hold on the manager for the object's lifetime).
#pragma once

#include <atomic>
#include <cstdint>

#include "kba/export.h"

// Every engine interface derives from this one as a virtual base, so an object that
// implements several of them still has exactly one count.
class ITIEReferenceable {
 public:
  virtual uint32_t AddRef() = 0;
  // At 0 the object destroys itself; the call that destroys it answers 0.
  virtual uint32_t Release() = 0;
  virtual const wchar_t* GetObjectName() = 0;
  virtual int GetObjectTag() = 0;

 protected:
  ~ITIEReferenceable() = default;
};

// The implementation of the root. The creator owns the first reference. A named object is
// listed in the debug registry for its lifetime; the name is a string constant that is
// neither copied nor freed.
class KBA_API CTIEReferenceable : public virtual ITIEReferenceable {
 public:
  CTIEReferenceable(const wchar_t* name, int tag);
  CTIEReferenceable(const CTIEReferenceable&) = delete;
  CTIEReferenceable& operator=(const CTIEReferenceable&) = delete;
  virtual ~CTIEReferenceable();

  uint32_t AddRef() override;
  uint32_t Release() override;
  const wchar_t* GetObjectName() override { return name_; }
  int GetObjectTag() override { return tag_; }

 private:
  std::atomic<int32_t> count_{1};
  const wchar_t* const name_;
  const int tag_;
};

class CTIEMemoryManager;
class CTIETileManager;

class KBA_API CTIEObjectWMM {
 public:
  // Adds a reference to the manager (none for null).
  explicit CTIEObjectWMM(CTIEMemoryManager* memoryManager);
  CTIEObjectWMM(const CTIEObjectWMM&) = delete;
  CTIEObjectWMM& operator=(const CTIEObjectWMM&) = delete;
  ~CTIEObjectWMM();

  CTIEMemoryManager* MemoryManager() const { return memory_manager_; }

 private:
  CTIEMemoryManager* const memory_manager_;
};

// The managers an object with tiles is built over; neither pointer is consumed.
struct STIEManagers {
  CTIEMemoryManager* pMemoryManager = nullptr;  // used only without a tile manager
  CTIETileManager* pTileManager = nullptr;      // shared when set
};

// The one engine interface that is not reference counted itself.
class ITIEObjectWTM {
 public:
  // The tile manager the object stores its tiles with; no reference is added.
  virtual CTIETileManager* GetTileManager() = 0;

 protected:
  ~ITIEObjectWTM() = default;
};

// A virtual base, so that an object reached through several engine interfaces has one.
class KBA_API CTIEObjectWTM : public virtual ITIEObjectWTM {
 public:
  // Shares the given tile manager, or makes a new one (with its own constant tiles) over the
  // memory manager. Objects built over one tile manager can share tiles.
  explicit CTIEObjectWTM(STIEManagers managers);
  CTIEObjectWTM(const CTIEObjectWTM&) = delete;
  CTIEObjectWTM& operator=(const CTIEObjectWTM&) = delete;
  virtual ~CTIEObjectWTM();

  CTIETileManager* GetTileManager() override { return tile_manager_; }

 private:
  CTIETileManager* tile_manager_;
};
