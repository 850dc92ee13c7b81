// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/gdi/objects.h"

#include "platform/gdi/src/gdi_object.h"
#include "platform/win/src/kernel_handles.h"

using kp::kernel::Guarded;

extern "C" KPLATFORM_API BOOL DeleteObject(HGDIOBJ object) {
  return Guarded<BOOL>(FALSE, [&] { return kp::gdi::RemoveObject(object) ? TRUE : FALSE; });
}

extern "C" KPLATFORM_API int GetObjectW(HGDIOBJ object, int size, void* out) {
  return Guarded(0, [&] {
    const auto found = kp::gdi::LookupObject(object);
    return found ? found->Describe(size, out) : 0;
  });
}

extern "C" KPLATFORM_API int GetObjectA(HGDIOBJ object, int size, void* out) {
  return Guarded(0, [&] {
    const auto found = kp::gdi::LookupObject(object);
    return found ? found->DescribeNarrow(size, out) : 0;
  });
}

extern "C" KPLATFORM_API DWORD GetObjectType(HGDIOBJ object) {
  return Guarded<DWORD>(0, [&] {
    const auto found = kp::gdi::LookupObject(object);
    return found ? found->Type() : 0;
  });
}
