// SPDX-License-Identifier: GPL-3.0-or-later
// The binding of the component engine through its function table, holding an object of the
// vector engine for as long as it lasts: the vector preview layer's and the media layer's.
#pragma once

#include "kba/components.h"
#include "kba/vector/engine/module_objects.h"

class KdaVectorBinding {
 public:
  // Fills the table and starts the component engine, then creates the object of the class
  // (in-process, as IUnknown). The object is missing while the vector engine is not there.
  void Bind(REFCLSID moduleClass);
  // Releases the object and stops the component engine; nothing when not bound.
  void Unbind();
  bool bound() const { return bound_; }
  // The component engine's table, or null when it refused to fill it.
  const KgiInterface* table() const { return table_.size ? &table_ : nullptr; }
  IUnknown* object() const { return object_; }

 private:
  bool bound_ = false;
  KgiInterface table_{};
  IUnknown* object_ = nullptr;
};
