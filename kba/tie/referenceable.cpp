// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/tie_objects.h"

#include "kba/tie/object_registry.h"

CTIEReferenceable::CTIEReferenceable(const wchar_t* name, int tag) : name_(name), tag_(tag) {
  if (name_) CTIEObjectRegistry::Instance().Register(this);
}

CTIEReferenceable::~CTIEReferenceable() {
  if (name_) CTIEObjectRegistry::Instance().Unregister(this);
}

uint32_t CTIEReferenceable::AddRef() { return static_cast<uint32_t>(count_.fetch_add(1) + 1); }

uint32_t CTIEReferenceable::Release() {
  const int32_t before = count_.fetch_sub(1);
  if (before == 1) delete this;
  return static_cast<uint32_t>(before - 1);
}
