// SPDX-License-Identifier: GPL-3.0-or-later
// The page engine's data object for copies and drags. Page data travels in it as a bare packet
// stream under the engine's own clipboard format. Once such a stream is set the object also
// answers the stream as one file: "FileGroupDescriptorW" describes it (".kvs" for symbols,
// else ".kvd", named after the object's CF_TEXT or a new GUID) and "FileContents" holds it.
// The desktop knows no such files, so it also answers CF_HDROP: on first request the stream
// is written into a new file in a folder of its own (mode 0700) in the temporary folder,
// removed again with the object or when the stream is replaced.
#pragma once

#include "kba/export.h"
#include "platform/ui/ole.h"

// The engine's clipboard format, registered by name.
inline constexpr wchar_t kKvdClipboardFormatName[] = L"KVD4{65F2E155-0799-4ebd-866A-4B63312348C9}";

// A new empty data object with one reference; E_INVALIDARG for a null out pointer,
// E_OUTOFMEMORY (also when its hidden window cannot be made). QueryGetData answers S_FALSE for
// a format it does not hold; SetData takes ownership only (E_FAIL when release is FALSE).
// The object belongs to the thread that made it: another thread's call is sent to that
// thread's hidden window and waits until the thread reads its messages; once that thread has
// ended, GetData and GetDataHere answer DV_E_FORMATETC, QueryGetData S_FALSE, SetData
// E_OUTOFMEMORY and EnumFormatEtc E_FAIL.
extern "C" KBA_API HRESULT KvdCreateDataObject(IDataObject** out);
