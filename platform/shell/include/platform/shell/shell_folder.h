// SPDX-License-Identifier: GPL-3.0-or-later
// Shell folders over the item identifier lists of namespace.h: the desktop, the computer
// folder and every folder of the file system, with the two operations the suite asks of
// them: listing the children and binding a child folder. Names of the file system list as
// they are; a dot name counts as hidden.
#pragma once

#include "platform/com/unknown.h"
#include "platform/shell/idlist.h"
#include "platform/win/export.h"
#include "platform/win/types.h"

// What EnumObjects lists.
constexpr DWORD SHCONTF_FOLDERS = 0x0020;
constexpr DWORD SHCONTF_NONFOLDERS = 0x0040;
constexpr DWORD SHCONTF_INCLUDEHIDDEN = 0x0080;

inline constexpr IID IID_IEnumIDList = {0x000214F2, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IShellFolder = {0x000214E6, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

// The children of a folder, one relative list each (the caller frees it with ILFree).
struct IEnumIDList : IUnknown {
  // Up to `count` children; S_FALSE when fewer were left. `fetched` may be null for one.
  virtual HRESULT Next(ULONG count, PITEMID_CHILD* children, ULONG* fetched) = 0;
  virtual HRESULT Skip(ULONG count) = 0;
  virtual HRESULT Reset() = 0;

 protected:
  ~IEnumIDList() = default;
};

struct IShellFolder : IUnknown {
  // The children the flags ask for; the folder's own error when it cannot be read (a folder
  // that is gone: ERROR_PATH_NOT_FOUND; no permission: ERROR_ACCESS_DENIED). The window is
  // not used: nothing here prompts.
  virtual HRESULT EnumObjects(HWND owner, DWORD flags, IEnumIDList** children) = 0;
  // The shell folder of a child (a list relative to this folder) for IID_IShellFolder:
  // E_NOINTERFACE for other interfaces, ERROR_PATH_NOT_FOUND when the child is no folder.
  // The bind context is not used.
  virtual HRESULT BindToObject(PCUIDLIST_RELATIVE child, IUnknown* bindContext, REFIID iid, void** object) = 0;

 protected:
  ~IShellFolder() = default;
};

// The desktop's shell folder (the empty list); E_INVALIDARG for a null out pointer.
extern "C" KPLATFORM_API HRESULT SHGetDesktopFolder(IShellFolder** folder);
