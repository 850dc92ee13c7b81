// SPDX-License-Identifier: GPL-3.0-or-later
// The shared base of the burner's objects: a reference count that starts at one and destroys
// the object when the last reference is released.
#pragma once

#include <atomic>

class CKREReferenceable {
 public:
  CKREReferenceable() = default;
  CKREReferenceable(const CKREReferenceable&) = delete;
  CKREReferenceable& operator=(const CKREReferenceable&) = delete;

  void AddRef() { references_.fetch_add(1, std::memory_order_relaxed); }
  void Release() {
    if (references_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
  }

 protected:
  virtual ~CKREReferenceable() = default;

 private:
  std::atomic<int> references_{1};
};
