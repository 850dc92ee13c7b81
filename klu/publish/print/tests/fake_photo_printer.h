// SPDX-License-Identifier: GPL-3.0-or-later
// The printer of the fake list that the photo printing tests print to: A4 with margins of 3 and
// 5 mm at 300 dots per inch, writing each job's PDF to `output`.
#pragma once

#include <string>

#include "platform/print/printers.h"

inline kp::print::Destination FakePhotoPrinter(const std::string& output) {
  kp::print::Destination printer;
  printer.name = "Photo";
  printer.is_default = true;
  printer.media = {{"iso_a4_210x297mm", 21000, 29700, 300, 500, 300, 500}};
  printer.default_media = "iso_a4_210x297mm";
  printer.output_path = output;
  return printer;
}
