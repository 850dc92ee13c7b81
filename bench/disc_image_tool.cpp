// SPDX-License-Identifier: GPL-3.0-or-later
// The burner's image mode as a program of its own: reads the project file the main application
// writes and writes its volume into the image file, as the burner does with no drive chosen.
// Usage: disc_image_tool <project> <image>; exit 0 when the image was written.
#include <ctime>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "helpers/kdisc/burn_engine.h"
#include "helpers/kdisc/burn_sequence.h"
#include "helpers/kdisc/volume_config.h"
#include "klu/utils/markup.h"
#include "platform/win/text.h"

namespace {

int Quiet(int /*code*/, const void* /*data*/, void* /*user*/) { return 0; }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: disc_image_tool <project> <image>\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  CMarkup document;
  document.SetDoc(ProjectTextFromBytes(bytes));
  auto* settings = new CKREVolumeConfig;
  auto* engine = new CKRE(Quiet, nullptr);
  SKREError error;
  const bool loaded = settings->LoadProject(document);
  if (loaded) {
    settings->imagePath = kp::Utf8ToWide(argv[2]);
    RunBurn(engine, *settings, nullptr, std::time(nullptr), error);
  }
  const bool written = loaded && !error.Failed();
  if (!written) std::fprintf(stderr, "disc_image_tool: %s\n", loaded ? error.sdkErrorText : "the project cannot be burnt");
  engine->Release();
  settings->Release();
  return written ? 0 : 1;
}
