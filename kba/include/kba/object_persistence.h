// SPDX-License-Identifier: GPL-3.0-or-later
// Objects saved into a block of memory and recreated from one: the block holds the object's
// 16-byte class id followed by what its IPersistStream::Save wrote.
#pragma once

#include <cstdint>

#include "kba/export.h"
#include "platform/com/hresult.h"
#include "platform/com/unknown.h"
#include "platform/win/types.h"

// Saves the object (without clearing its dirty state) into a new movable global block that the
// caller owns; `length` receives its size. E_INVALIDARG for a null object or out block,
// E_NOINTERFACE without IPersistStream, E_OUTOFMEMORY, or the object's own error; the outs
// are null and 0 on failure.
extern "C" KBA_API HRESULT KluSaveObjectToMemory(IUnknown* object, HGLOBAL* block, uint64_t* length);
// Recreates the object of a block (which stays the caller's) through the component engine,
// with one reference. E_INVALIDARG for null arguments, E_FAIL for a block shorter than a class
// id, the creation's error, E_NOINTERFACE without IPersistStream, or the object's load error.
extern "C" KBA_API HRESULT KluLoadObjectFromMemory(HGLOBAL block, IUnknown** object);
