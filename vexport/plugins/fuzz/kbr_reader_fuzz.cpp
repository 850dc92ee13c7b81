// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the KBR1X reader as a whole drawing file, and a drawing it reads is
// sent into a core that keeps what arrives. Nothing is read outside the bytes, and a cut or
// deeply nested file ends the read instead of the process.
#include <cstddef>
#include <cstdint>

#include "vexport/plugins/kbr_plugin.h"
#include "vexport/plugins/tests/recording_core.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vexport::KbrImportContext context;
  if (vexport::KbrReadBytes(data, size, &context)) {
    vexport::test::RecordingCore core;
    vexport::KbrSendSheet(context, &core, nullptr);
  }
  return 0;
}
