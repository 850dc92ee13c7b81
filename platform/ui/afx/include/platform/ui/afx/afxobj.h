// SPDX-License-Identifier: GPL-3.0-or-later
// The root of the class library: CObject and its run-time class records. A class that
// declares DECLARE_DYNAMIC (or DECLARE_DYNCREATE) in its body and IMPLEMENT_DYNAMIC (or
// IMPLEMENT_DYNCREATE) in one source file gets a CRuntimeClass record naming it, its size and
// its base class, so IsKindOf can answer "is this object one of those" without RTTI, and a
// DYNCREATE class can be made from its record.
#pragma once

#include "platform/win/export.h"
#include "platform/win/types.h"

class CObject;

// One class's record. Records are constant and live for the whole program.
struct KPLATFORM_API CRuntimeClass {
  const char* m_lpszClassName;
  int m_nObjectSize;
  const CRuntimeClass* m_pBaseClass;
  // Set for DYNCREATE classes only; makes a default-constructed object.
  CObject* (*m_pfnCreateObject)();

  // A new object owned by the caller (delete it through CObject's virtual destructor), or
  // null when the class cannot be made by name (not DYNCREATE) or construction throws.
  CObject* CreateObject() const;
  // TRUE when this class is `base` or derives from it; FALSE for a null `base`.
  BOOL IsDerivedFrom(const CRuntimeClass* base) const;
};

#define RUNTIME_CLASS(class_name) (&class_name::class##class_name)

class KPLATFORM_API CObject {
 public:
  static const CRuntimeClass classCObject;

  virtual ~CObject();
  CObject(const CObject&) = delete;
  CObject& operator=(const CObject&) = delete;

  virtual const CRuntimeClass* GetRuntimeClass() const;
  // TRUE when the object's class is `cls` or one derived from it.
  BOOL IsKindOf(const CRuntimeClass* cls) const;

 protected:
  CObject() = default;
};

#define DECLARE_DYNAMIC(class_name)                      \
 public:                                                 \
  static const CRuntimeClass class##class_name;          \
  const CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(class_name) \
  DECLARE_DYNAMIC(class_name)         \
  static CObject* CreateObject();

#define AFX_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, create)                         \
  const CRuntimeClass class_name::class##class_name{#class_name, static_cast<int>(sizeof(class_name)), \
                                                    RUNTIME_CLASS(base_class_name), create};   \
  const CRuntimeClass* class_name::GetRuntimeClass() const { return RUNTIME_CLASS(class_name); }

#define IMPLEMENT_DYNAMIC(class_name, base_class_name) \
  AFX_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, nullptr)

#define IMPLEMENT_DYNCREATE(class_name, base_class_name)            \
  CObject* class_name::CreateObject() { return new class_name; }    \
  AFX_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, &class_name::CreateObject)
