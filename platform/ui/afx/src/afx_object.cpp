// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/afx/afxobj.h"

// Provides run-time class information: descriptors linked by base pointers, with CObject's as the
// root, answer kind queries and create objects by class.
const CRuntimeClass CObject::classCObject{"CObject", static_cast<int>(sizeof(CObject)), nullptr, nullptr};

CObject* CRuntimeClass::CreateObject() const {
  if (m_pfnCreateObject == nullptr) return nullptr;
  try {
    // An exception from construction becomes null, the same result as for a class that cannot be
    // created.
    return m_pfnCreateObject();
  } catch (...) {
    return nullptr;
  }
}

BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const {
  if (base == nullptr) return FALSE;
  // The walk starts at the class itself, so a class counts as derived from itself.
  for (const CRuntimeClass* cls = this; cls != nullptr; cls = cls->m_pBaseClass) {
    if (cls == base) return TRUE;
  }
  return FALSE;
}

CObject::~CObject() = default;

const CRuntimeClass* CObject::GetRuntimeClass() const { return &classCObject; }

BOOL CObject::IsKindOf(const CRuntimeClass* cls) const { return GetRuntimeClass()->IsDerivedFrom(cls); }
