// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/com/hresult.h"

#include <gtest/gtest.h>

#include "platform/win/errors.h"

namespace {

// Checks the layout of HRESULT values: the sign that tells failure from success, the macros that
// build and split them, and the mapping from system error codes. What can be evaluated at compile
// time is a static_assert, so a wrong constant stops the build.
TEST(Hresult, FailuresAreNegativeAndSuccessesAreNot) {
  static_assert(SUCCEEDED(S_OK) && SUCCEEDED(S_FALSE) && !FAILED(S_FALSE));
  static_assert(FAILED(E_FAIL) && FAILED(E_UNEXPECTED) && FAILED(REGDB_E_CLASSNOTREG));
  static_assert(E_FAIL < 0 && static_cast<uint32_t>(E_FAIL) == 0x80004005u);
  EXPECT_TRUE(FAILED(static_cast<HRESULT>(0xE0000401)));
}

TEST(Hresult, BuildsAndSplitsValues) {
  // Severity 1 goes to bit 31, facility 4 to bit 16 and up, and the code to the low bits:
  // 0x80040154.
  static_assert(MAKE_HRESULT(SEVERITY_ERROR, FACILITY_ITF, 0x0154) == REGDB_E_CLASSNOTREG);
  static_assert(MAKE_HRESULT(SEVERITY_SUCCESS, FACILITY_NULL, 1) == S_FALSE);
  static_assert(HRESULT_CODE(E_INVALIDARG) == ERROR_INVALID_PARAMETER);
  static_assert(HRESULT_FACILITY(E_INVALIDARG) == FACILITY_WIN32);
  static_assert(HRESULT_FACILITY(RPC_E_CHANGED_MODE) == FACILITY_RPC);
  static_assert(HRESULT_SEVERITY(E_FAIL) == SEVERITY_ERROR && HRESULT_SEVERITY(S_FALSE) == SEVERITY_SUCCESS);
}

TEST(Hresult, MapsSystemErrorCodes) {
  struct Case {
    DWORD code;
    HRESULT expected;
  };
  const Case kCases[] = {
      {ERROR_SUCCESS, S_OK},
      {ERROR_ACCESS_DENIED, E_ACCESSDENIED},
      {ERROR_INVALID_HANDLE, E_HANDLE},
      {ERROR_OUTOFMEMORY, E_OUTOFMEMORY},
      {ERROR_INVALID_PARAMETER, E_INVALIDARG},
      {ERROR_FILE_NOT_FOUND, static_cast<HRESULT>(0x80070002)},
      {0x12345, static_cast<HRESULT>(0x80072345)},                  // only the low 16 bits are kept
      {static_cast<DWORD>(E_FAIL), E_FAIL},                          // already an HRESULT
  };
  for (const Case& c : kCases) {
    // 0x12345 keeps 0x2345 and gains 0x80070000, giving 0x80072345. Zero and values that are
    // already negative pass through unchanged.
    EXPECT_EQ(HRESULT_FROM_WIN32(c.code), c.expected) << c.code;
  }
}

}  // namespace
