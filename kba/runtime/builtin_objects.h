// SPDX-License-Identifier: GPL-3.0-or-later
// The support library's own classes, created by class identifier through the table of
// built-in classes.
#pragma once

#include <span>

#include "platform/com/guid.h"
#include "platform/com/unknown.h"

// One row of the table: the class created for an identifier.
struct KbaBuiltInClass {
  CLSID clsid;
  const char* class_name;
  bool stock_first;  // the vector engine's stock object of the class is handed out when it exists
  int unit_kind;     // the kind of a unit object (1 to 6), 0 for other classes
  // Constructs a new object with no reference; null until the class exists in its subsystem.
  IUnknown* (*construct)(int unit_kind);
};

std::span<const KbaBuiltInClass> KbaBuiltInClasses();

// A new object of the class, with one reference for the caller (or the stock object, with the
// reference its lookup added); null for an unknown class or when the object cannot be made.
IUnknown* KbaCreateBuiltInObject(REFCLSID clsid);
