// SPDX-License-Identifier: GPL-3.0-or-later
#include "helpers/kdisc/burn_error.h"

#include <cerrno>
#include <cstring>
#include <iterator>

#include "helpers/kdisc/burn_engine.h"
#include "helpers/kdisc/burn_texts.h"
#include "platform/win/errors.h"

namespace {

// Decides whether an operation failed and puts a failure into words for the log. Report takes in a
// cancel, then writes a heading and an indented line for each error source that is set, with
// SdkErrorName and SystemMessage supplying the words. This table is indexed by the error number
// itself, so an entry must keep its place; a null one marks a number without a name.
constexpr const char* kSdkErrorNames[] = {
    "EN_SUCCESS", "EN_FAILURE", "EN_INVALID_INPUT_PARAMETER", "EN_INVALID_STATE", "EN_MEMORY_ALLOCATION_FAILED",
    "EN_SYSTEM_CALL_FAILED", "EN_SCSI_TRANSPORT_FAILED", "EN_SCSI_DEVICE_BUSY", "EN_SCSI_CDB_FAILED",
    "EN_SCSI_DEVICE_INVALID_TYPE", "EN_INVALID_RESPONSE", "EN_BUFFER_UNDERRUN", "EN_INVALID_EXCEPTION", nullptr,
    "EN_USER_EXCEPTION", "EN_PATH_TOO_LONG", "EN_UNDER_CONSTRUCTION", "EN_NOT_FOUND", "EN_FILE_TOO_BIG",
    "EN_NOT_IMPLEMENTED", "EN_RANGE", nullptr, "EN_UNSUPPORTED_AUDIO", "EN_BUFFER_TOO_SMALL",
    "EN_SYSTEM_CALL_FAILED_EX", "EN_ERROR_RECOVERY_FAILED", "EN_UNRECOGNIZED_MEDIA", "EN_GENERAL_SEEK_ERROR",
    "EN_GENERAL_READ_ERROR", "EN_ILLEGAL_OPERATION_FOR_TRACK", "EN_UNSUPPORTED_READ_MODE", "EN_REQUEST_TOO_LARGE",
    "EN_FULL_ERASE_REQUIRED", "EN_VERIFY_FAILED", "EN_DPM_FAILED", "EN_DEVICE_SHARING_VIOLATION",
    "EN_CALL_IS_OBSOLETE", "EN_WRONG_OS_VERSION", "EN_INVALID_FIELD_IN_CDB"};

constexpr int kHighestErrno = 133;

// The errno value whose Windows error is the code; 0 when none has it.
int ErrnoOf(DWORD code) {
  for (int number = 1; number <= kHighestErrno; ++number) {
    // Several errno values may share one Windows error; the lowest of them wins.
    if (kp::Win32ErrorFromErrno(number) == code) return number;
  }
  return 0;
}

}  // namespace

bool SKREError::Failed() const { return FAILED(result) || sdkError != 0 || systemError != 0; }

bool SKREError::Report(CKRE* engine) {
  const bool failed = Failed();
  if (!engine) return failed;
  // A cancel is recorded just when nothing else failed, so it never hides a real error.
  if (!failed && engine->IsCancelled()) result = E_ABORT;
  // Failed is asked again because the cancel may have changed the outcome. A failure already
  // logged returns here, which lets callers ask after every step.
  if (reported || !Failed()) return Failed();
  engine->Log("%s", BurnText(kTextOperationFailed));
  engine->Indent(+1);
  if (FAILED(result)) engine->Log("HRESULT: %s", SystemMessage(result).c_str());
  if (sdkError != 0) engine->Log("StarBurn: %s - %s", SdkErrorName(sdkError), sdkErrorText);
  // Error 5 becomes 0x80070005, the form SystemMessage takes apart again.
  if (systemError != 0) engine->Log("System: %s", SystemMessage(static_cast<HRESULT>(systemError | 0x80070000u)).c_str());
  engine->Indent(-1);
  reported = 1;
  return true;
}

const char* SdkErrorName(uint32_t number) {
  const char* name = number < std::size(kSdkErrorNames) ? kSdkErrorNames[number] : nullptr;
  return name ? name : "EN_UNKNOWN";
}

std::string SystemMessage(HRESULT result) {
  // E_ABORT lies outside the 0x8007 range searched below and would otherwise give an empty text.
  if (result == E_ABORT) return std::strerror(ECANCELED);
  const auto value = static_cast<uint32_t>(result);
  const int number = (value & 0xFFFF0000u) == 0x80070000u ? ErrnoOf(value & 0xFFFFu) : 0;
  return number ? std::strerror(number) : std::string();
}
