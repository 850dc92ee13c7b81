// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the body of an exported function so that no exception leaves it: the exception
// becomes the last error and the function's failure result.
#pragma once

#include <new>
#include <system_error>

#include "platform/win/errors.h"

namespace kp::ui {

template <typename Result, typename Body>
Result RunGuarded(Result failure, Body&& body) noexcept {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  } catch (const std::system_error& error) {
    const bool from_errno = error.code().category() == std::generic_category() ||
                            error.code().category() == std::system_category();
    SetLastError(from_errno ? kp::Win32ErrorFromErrno(error.code().value()) : ERROR_GEN_FAILURE);
  } catch (...) {
    SetLastError(ERROR_GEN_FAILURE);
  }
  return failure;
}

}  // namespace kp::ui
