// SPDX-License-Identifier: GPL-3.0-or-later
#include "vexport/model/obj_base.h"

namespace vexport {

// Counts references atomically from the 1 an object is born with, and supplies the defaults that
// derived classes override.
ULONG CObjBase::AddRef() { return static_cast<ULONG>(references_.fetch_add(1) + 1); }

ULONG CObjBase::Release() {
  const int32_t count = references_.fetch_sub(1) - 1;
  // Tests the local count, since references_ is gone after the delete; an old value of 1 gives 0
  // here.
  if (count == 0) delete this;
  return static_cast<ULONG>(count);
}

void CObjBase::SetParent(CObjBase* parent) { parent_ = parent; }

int32_t CObjBase::Load(CStream*, LoadContext*) {
  SetValid(true);
  return 0;
}

int32_t CObjBase::Save(CStream*, SaveContext*) { return 0; }

uint32_t CObjBase::GetVersion() { return 0; }

uint32_t CObjBase::GetType() { return kTypeObjBase; }

}  // namespace vexport
