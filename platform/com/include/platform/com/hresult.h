// SPDX-License-Identifier: GPL-3.0-or-later
// HRESULT values with their Windows numbers and the helpers that build and take them apart.
// HRESULT is a signed 32-bit value: every failure is negative, so constants are written
// through static_cast and compare correctly with results held in an HRESULT.
#pragma once

#include "platform/win/types.h"

// The severity is the top bit of the result, which is also its sign bit.
constexpr ULONG SEVERITY_SUCCESS = 0;
constexpr ULONG SEVERITY_ERROR = 1;

constexpr ULONG FACILITY_NULL = 0;
constexpr ULONG FACILITY_RPC = 1;
constexpr ULONG FACILITY_DISPATCH = 2;
constexpr ULONG FACILITY_STORAGE = 3;
constexpr ULONG FACILITY_ITF = 4;
constexpr ULONG FACILITY_WIN32 = 7;

// Only the sign is tested, so S_FALSE counts as success too; code that must tell the two apart
// compares with S_OK.
constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
constexpr bool FAILED(HRESULT hr) { return hr < 0; }

// The parts are combined without masking, so a code above 0xFFFF would run into the facility bits.
// Severity 1, facility 7 and code 5 give 0x80070005, which is E_ACCESSDENIED.
constexpr HRESULT MAKE_HRESULT(ULONG severity, ULONG facility, ULONG code) {
  return static_cast<HRESULT>((severity << 31) | (facility << 16) | code);
}

constexpr DWORD HRESULT_CODE(HRESULT hr) { return static_cast<DWORD>(hr) & 0xFFFF; }
// The cast to unsigned comes before the shift, so no copies of the sign bit move in, and the mask
// drops the severity and the other top bits. For 0x80030002 the shift leaves 0x8003 and the mask
// leaves 3, FACILITY_STORAGE.
constexpr DWORD HRESULT_FACILITY(HRESULT hr) { return (static_cast<DWORD>(hr) >> 16) & 0x1FFF; }
constexpr DWORD HRESULT_SEVERITY(HRESULT hr) { return (static_cast<DWORD>(hr) >> 31) & 1; }

// A system error code as an HRESULT of FACILITY_WIN32. Zero (success) stays zero, and a value
// that already reads as a failure HRESULT passes through unchanged, as on Windows.
constexpr HRESULT HRESULT_FROM_WIN32(DWORD code) {
  // Read as signed, zero and every value with the top bit set fall in this one test.
  if (static_cast<HRESULT>(code) <= 0) {
    return static_cast<HRESULT>(code);
  }
  // Code 2 becomes 0x80070002. Only the low 16 bits of the code are kept, so a larger positive
  // code cannot disturb the facility.
  return static_cast<HRESULT>((code & 0xFFFF) | (FACILITY_WIN32 << 16) | 0x80000000u);
}

constexpr HRESULT S_OK = 0;
// A success value other than zero: a plain truth test of a result would take S_OK for false and
// this for true.
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT NOERROR = 0;

constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001);
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002);
constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003);
constexpr HRESULT E_ABORT = static_cast<HRESULT>(0x80004004);
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005);
// Negative like the others, so FAILED is true for it although the name speaks of something
// pending.
constexpr HRESULT E_PENDING = static_cast<HRESULT>(0x8000000A);
constexpr HRESULT E_UNEXPECTED = static_cast<HRESULT>(0x8000FFFF);
// The 0x8007 values are system error codes in FACILITY_WIN32 form, so HRESULT_FROM_WIN32(5) equals
// this constant.
constexpr HRESULT E_ACCESSDENIED = static_cast<HRESULT>(0x80070005);
constexpr HRESULT E_HANDLE = static_cast<HRESULT>(0x80070006);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000E);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057);

// Facility 1, FACILITY_RPC; the 0x8004 values after it carry facility 4, FACILITY_ITF.
constexpr HRESULT RPC_E_CHANGED_MODE = static_cast<HRESULT>(0x80010106);
constexpr HRESULT CLASS_E_NOAGGREGATION = static_cast<HRESULT>(0x80040110);
constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = static_cast<HRESULT>(0x80040111);
constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154);
constexpr HRESULT CO_E_OBJNOTREG = static_cast<HRESULT>(0x800401FB);
constexpr HRESULT CO_E_NOTINITIALIZED = static_cast<HRESULT>(0x800401F0);
constexpr HRESULT CO_E_CLASSSTRING = static_cast<HRESULT>(0x800401F3);

// Structured storage and stream results (FACILITY_STORAGE).
constexpr HRESULT STG_E_INVALIDFUNCTION = static_cast<HRESULT>(0x80030001);
// The same low word under another facility is a different result: HRESULT_FROM_WIN32(2) is
// 0x80070002 and does not compare equal to this.
constexpr HRESULT STG_E_FILENOTFOUND = static_cast<HRESULT>(0x80030002);
constexpr HRESULT STG_E_PATHNOTFOUND = static_cast<HRESULT>(0x80030003);
constexpr HRESULT STG_E_ACCESSDENIED = static_cast<HRESULT>(0x80030005);
constexpr HRESULT STG_E_INVALIDHANDLE = static_cast<HRESULT>(0x80030006);
constexpr HRESULT STG_E_INSUFFICIENTMEMORY = static_cast<HRESULT>(0x80030008);
constexpr HRESULT STG_E_INVALIDPOINTER = static_cast<HRESULT>(0x80030009);
constexpr HRESULT STG_E_SEEKERROR = static_cast<HRESULT>(0x80030019);
constexpr HRESULT STG_E_WRITEFAULT = static_cast<HRESULT>(0x8003001D);
constexpr HRESULT STG_E_READFAULT = static_cast<HRESULT>(0x8003001E);
constexpr HRESULT STG_E_SHAREVIOLATION = static_cast<HRESULT>(0x80030020);
constexpr HRESULT STG_E_FILEALREADYEXISTS = static_cast<HRESULT>(0x80030050);
constexpr HRESULT STG_E_INVALIDPARAMETER = static_cast<HRESULT>(0x80030057);
constexpr HRESULT STG_E_MEDIUMFULL = static_cast<HRESULT>(0x80030070);
constexpr HRESULT STG_E_INVALIDHEADER = static_cast<HRESULT>(0x800300FB);
constexpr HRESULT STG_E_INVALIDNAME = static_cast<HRESULT>(0x800300FC);
constexpr HRESULT STG_E_UNIMPLEMENTEDFUNCTION = static_cast<HRESULT>(0x800300FE);
constexpr HRESULT STG_E_INVALIDFLAG = static_cast<HRESULT>(0x800300FF);
constexpr HRESULT STG_E_REVERTED = static_cast<HRESULT>(0x80030102);
constexpr HRESULT STG_E_CANTSAVE = static_cast<HRESULT>(0x80030103);
constexpr HRESULT STG_E_DOCFILECORRUPT = static_cast<HRESULT>(0x80030109);
