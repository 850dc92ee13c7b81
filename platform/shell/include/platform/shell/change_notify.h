// SPDX-License-Identifier: GPL-3.0-or-later
// Telling the shell what changed on disk. There is no system shell to tell here: the report
// goes to the sink that the support library registers when it starts, which posts it to the
// suite's change journal, so that open folder views of every process learn of it.
#pragma once

#include "platform/win/export.h"
#include "platform/win/types.h"

// Events (wEventId).
constexpr LONG SHCNE_RENAMEITEM = 0x00000001;
constexpr LONG SHCNE_CREATE = 0x00000002;
constexpr LONG SHCNE_DELETE = 0x00000004;
constexpr LONG SHCNE_MKDIR = 0x00000008;
constexpr LONG SHCNE_RMDIR = 0x00000010;
constexpr LONG SHCNE_MEDIAINSERTED = 0x00000020;
constexpr LONG SHCNE_MEDIAREMOVED = 0x00000040;
constexpr LONG SHCNE_DRIVEREMOVED = 0x00000080;
constexpr LONG SHCNE_DRIVEADD = 0x00000100;
constexpr LONG SHCNE_ATTRIBUTES = 0x00000800;
constexpr LONG SHCNE_UPDATEDIR = 0x00001000;
constexpr LONG SHCNE_UPDATEITEM = 0x00002000;
constexpr LONG SHCNE_RENAMEFOLDER = 0x00020000;
constexpr LONG SHCNE_FREESPACE = 0x00040000;
constexpr LONG SHCNE_ASSOCCHANGED = 0x08000000;

// What the items are (uFlags & SHCNF_TYPE), and when the call returns.
constexpr UINT SHCNF_IDLIST = 0x0000;
constexpr UINT SHCNF_PATHA = 0x0001;
constexpr UINT SHCNF_DWORD = 0x0003;
constexpr UINT SHCNF_PATHW = 0x0005;
constexpr UINT SHCNF_TYPE = 0x00FF;
constexpr UINT SHCNF_FLUSH = 0x1000;
constexpr UINT SHCNF_FLUSHNOWAIT = 0x3000;

// Reports the event to the registered sink with the items as wide paths: SHCNF_PATHW items as
// they are, SHCNF_PATHA items read as UTF-8. Items of other kinds (item lists, numbers) name no
// path and reach the sink as null. Posts are written before the call returns, so the flush
// flags change nothing. Without a sink the call does nothing.
extern "C" KPLATFORM_API void SHChangeNotify(LONG wEventId, UINT uFlags, LPCVOID dwItem1, LPCVOID dwItem2);

namespace kp::shell {

// Receives one report: the event and its two paths (either may be null).
using ChangeNotifySink = void (*)(LONG event, const wchar_t* path, const wchar_t* second_path);

// Sets the sink that SHChangeNotify reports to; null removes it. Safe from any thread.
KPLATFORM_API void SetChangeNotifySink(ChangeNotifySink sink);

}  // namespace kp::shell
