// SPDX-License-Identifier: GPL-3.0-or-later
// The bases of engine objects that keep their memory in a document's memory manager or their
// tiles in a tile manager: a counted hold on the manager for the object's lifetime.
#pragma once

#include "kba/export.h"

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
