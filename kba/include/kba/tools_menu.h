// SPDX-License-Identifier: GPL-3.0-or-later
// The page engine's tools menu and command providers, declared by the description files beside
// the support library. A host lists the menu's entries and starts one; an entry's command
// string names a provider and a command with arguments. The engine's own provider knows
// "CallProc", which calls a function of a library of the suite's own program folder, and only
// the functions its table lists with their argument kinds.
#pragma once

#include <cstdint>

#include "kba/export.h"
#include "platform/com/guid.h"
#include "platform/com/unknown.h"
#include "platform/win/types.h"

// {7651E418-ED22-4554-AFA0-3ED2B1575377}
DEFINE_GUID(IID_IKvdCommandProvider, 0x7651E418, 0xED22, 0x4554, 0xAF, 0xA0, 0x3E, 0xD2, 0xB1, 0x57, 0x53, 0x77);
// {1B049201-F66C-4D95-96A6-33FFED8FBA28}
DEFINE_GUID(CLSID_KvdCommandProvider, 0x1B049201, 0xF66C, 0x4D95, 0x96, 0xA6, 0x33, 0xFF, 0xED, 0x8F, 0xBA, 0x28);

// A component that executes the commands of command strings.
struct IKvdCommandProvider : IUnknown {
  virtual HRESULT Execute(const char* name, const char* const* arguments, uint32_t count, void* a, void* b) = 0;
  virtual ~IKvdCommandProvider() = default;
};

// The tools menu. An entry is a top-level index and a sub-entry index or -1 for the entry
// itself; texts point into the menu, valid until the next scan or KvdDone.
extern "C" KBA_API int32_t KvdPIGetToolsMenuCount(int32_t entry);
extern "C" KBA_API HRESULT KvdPIGetToolsMenuInfo(int32_t entry, int32_t sub_entry, const char** name,
                                                 const char** hint, HBITMAP* bitmap);
extern "C" KBA_API HRESULT KvdPIGetToolsMenuState(int32_t entry, int32_t sub_entry, int32_t* state);
extern "C" KBA_API HRESULT KvdPIStartToolsMenu(int32_t entry, int32_t sub_entry);
extern "C" KBA_API uint32_t KvdCAPGetToolsMenuCount();
extern "C" KBA_API HRESULT KvdCAPGetToolsMenuInfo(uint32_t entry, const char** name, int32_t* state);
extern "C" KBA_API HRESULT KvdCAPStartToolsMenu(uint32_t entry);

// Runs a command string with two values handed to each command's provider.
extern "C" KBA_API HRESULT KvdRunCommandString(const char* text, void* a, void* b);
