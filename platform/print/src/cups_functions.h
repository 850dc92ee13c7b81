// SPDX-License-Identifier: GPL-3.0-or-later
// The functions of the CUPS client library that printing calls, loaded on the first printer
// listed or job started: a process that never prints never maps the library (and the TLS,
// Kerberos and service discovery libraries under it).
#pragma once

#include <cups/cups.h>

#include "platform/win/library_functions.h"

#define KP_CUPS_FUNCTIONS(X)                                                                                  \
  X(cupsAddOption) X(cupsCancelDestJob) X(cupsCheckDestSupported) X(cupsCopyDestInfo) X(cupsCreateDestJob)    \
  X(cupsEncryption) X(cupsFindDestDefault) X(cupsFinishDestDocument) X(cupsFreeDestInfo) X(cupsFreeDests)     \
  X(cupsFreeOptions) X(cupsGetDestMediaByIndex) X(cupsGetDestMediaCount) X(cupsGetDestMediaDefault)           \
  X(cupsGetDests2) X(cupsGetNamedDest) X(cupsGetOption) X(cupsServer) X(cupsSetServer)                        \
  X(cupsStartDestDocument) X(cupsWriteRequestData) X(httpClose) X(httpConnect2) X(ippGetResolution) X(ippPort)

namespace kp::print {

struct CupsFunctions {
  KP_CUPS_FUNCTIONS(KP_FUNCTION_SLOT)
};

// Null when the client library is not present: then there is no printer.
const CupsFunctions* Cups();

}  // namespace kp::print
