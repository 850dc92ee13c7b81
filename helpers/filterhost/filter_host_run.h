// SPDX-License-Identifier: GPL-3.0-or-later
// One run of the filter host: the source image and the selection mask read from their exchange
// files, the plug-in file's first filter run over the filter rectangle (the support library's
// filter run, which serves the filter's pixel requests under the mask), the result written to
// the destination file, the progress posted to the editor's progress window. The outcome is
// the exit code (klu/editor/filter_host.h): done, no result, bad arguments, no memory or a
// failed filter.
#pragma once

#include "helpers/filterhost/host_arguments.h"

int RunHost(const HostArguments& arguments);
