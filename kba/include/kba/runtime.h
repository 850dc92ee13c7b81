// SPDX-License-Identifier: GPL-3.0-or-later
// Starting and stopping the support library, its class objects, the dialogs library and the
// fault reports.
#pragma once

#include "kba/export.h"
#include "platform/com/guid.h"
#include "platform/win/exceptions.h"
#include "platform/win/types.h"

// Reference-counted start and stop; every program calls each once, on its main thread.
extern "C" KBA_API void KbaInit();
extern "C" KBA_API void KbaDone();

// Binds the dialogs library and hands it the bitmap core's message callback: 1 on success.
extern "C" KBA_API int KbaLoadKbaDlgs();

extern "C" KBA_API HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** out);
// S_FALSE while the library has module locks or live engine objects.
extern "C" KBA_API HRESULT DllCanUnloadNow();
// The number of page documents alive in the process.
extern "C" KBA_API long KbaLiveObjectCount();

// Fault reports. There is no structured exception handling here: a process-wide fault
// handler stands in for the guards, writes the report line to the debug log ("logfile.txt",
// exception type), tells the registered callback and ends the process with the fault's
// signal. Exception records (platform/win/exceptions.h) carry what a report needs.
namespace Kba {

// Which guard caught a fault.
enum EAVCode : int32_t {
  EAVApplication = 1,    // the main application's own guards
  EAVMediaServices = 2,  // the media services' request processing
  EAVCodecs = 3,         // calls into image codecs through the format dispatch
  EAVImageLibrary = 4,   // calls into the image-processing primitives library
};

using REAVCallBack = void (*)(EAVCode code, void* user);

// Stores the callback (null removes it) and its user pointer for the whole process.
KBA_API void ErSetREAVCallBack(REAVCallBack callback, void* user);

// Writes the report line of an exception (when the exception log type is on), calls the
// callback and answers EXCEPTION_EXECUTE_HANDLER. Safe to call from a signal handler.
KBA_API int ErReportExternalAccessViolation(EAVCode code, DWORD exception_code, EXCEPTION_POINTERS* pointers);

// Installs the process-wide fault handler (SIGSEGV, SIGBUS, SIGFPE, SIGILL) once, with an
// alternate signal stack for the calling thread; false when the handler could not be set.
KBA_API bool ErInstallFaultHandler();

// While it lives, faults on this thread are reported with `code` (else with
// EAVApplication); it also gives the thread an alternate signal stack.
class KBA_API ErFaultGuard {
 public:
  explicit ErFaultGuard(EAVCode code);
  ~ErFaultGuard();
  ErFaultGuard(const ErFaultGuard&) = delete;
  ErFaultGuard& operator=(const ErFaultGuard&) = delete;

 private:
  EAVCode previous_;
};

}  // namespace Kba
