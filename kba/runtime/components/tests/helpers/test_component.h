// SPDX-License-Identifier: GPL-3.0-or-later
// The interface and class identifiers of the small component library that the component
// engine's tests describe in ".idc" files and create through the engine.
#pragma once

#include "platform/com/guid.h"
#include "platform/com/unknown.h"

inline constexpr CLSID CLSID_TestComponentA = {0x5C0E1A01, 0x7B21, 0x4C3D, {0x9A, 0x11, 0x20, 0x26, 0x12, 0x18, 0x00, 0x01}};
inline constexpr CLSID CLSID_TestComponentB = {0x5C0E1A01, 0x7B21, 0x4C3D, {0x9A, 0x11, 0x20, 0x26, 0x12, 0x18, 0x00, 0x02}};
inline constexpr IID IID_ITestComponent = {0x5C0E1A01, 0x7B21, 0x4C3D, {0x9A, 0x11, 0x20, 0x26, 0x12, 0x18, 0x00, 0x10}};

struct ITestComponent : IUnknown {
  // The address of a variable of the library that made the object, telling copies apart.
  virtual const int* Library() = 0;
  // The class the object was made for.
  virtual CLSID Class() = 0;

 protected:
  ~ITestComponent() = default;
};
