// SPDX-License-Identifier: GPL-3.0-or-later
// The base of engine objects that keep their memory in a document's memory manager: a counted
// hold on the manager for the object's lifetime.
#pragma once

class CTIEMemoryManager;

class CTIEObjectWMM {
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
