// SPDX-License-Identifier: GPL-3.0-or-later
// The suite's side of the alignment and noise reduction benchmarks as one whole process each,
// like their peers beside them:
//   "align_wizard_tool align <prefix> <photo>..." aligns every photo to the first as the
//   alignment wizard does (automatic matching on the working copies, the move at full size) and
//   writes each as <prefix>NNNN.tif;
//   "align_wizard_tool combine <out.tif> <photo>..." combines photos that are already aligned
//   as the noise reduction wizard's final run does (moving objects kept out, no sharpening) and
//   writes the result.
#include <cstdio>
#include <cstring>
#include <string>

#include "kba/kim.h"
#include "kba/kim_format_ids.h"
#include "kba/kim_image_ref.h"
#include "kba/kim_saving.h"
#include "kba/runtime.h"
#include "klu/wizards/align/align_preview_control.h"
#include "klu/wizards/align/exposure_merge.h"
#include "platform/win/text.h"

namespace {

bool Load(CWizardImageSet* set, int count, char** paths) {
  for (int i = 0; i < count; ++i) {
    const int index = set->AddImage(kp::Utf8ToWide(paths[i]).c_str(), 0);
    if (!set->LoadImage(index, 0)) return false;
  }
  return true;
}

bool Align(CWizardImageSet* set, const std::string& prefix) {
  CAlignPreviewControl aligner;
  aligner.m_pImageSet = set;
  if (!aligner.AutoAlignAll(false, false, false)) return false;
  for (int i = 0; i < set->GetCount(); ++i) {
    const KimImageRef moved(set->RenderFinalImage(i, false));
    char name[32];
    std::snprintf(name, sizeof(name), "%04d.tif", i);
    if (!moved || !KIMSaveImageA(moved.Get(), (prefix + name).c_str(), kKimFormatTIFF, 0, 0, nullptr)) return false;
  }
  return true;
}

bool Combine(CWizardImageSet* set, const char* out) {
  set->alignmentEnabled = false;
  MultiexposureSettings settings;
  settings.sharpen = 0;
  const KimImageRef combined(CombineExposures(*set, settings, true, nullptr));
  return combined && KIMSaveImageA(combined.Get(), out, kKimFormatTIFF, 0, 0, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5 || (std::strcmp(argv[1], "align") != 0 && std::strcmp(argv[1], "combine") != 0)) {
    std::fprintf(stderr, "usage: align_wizard_tool align <prefix> | combine <out.tif>, then two photos or more\n");
    return 2;
  }
  KbaInit();
  bool done = false;
  {
    CWizardImageSet set;
    if (Load(&set, argc - 3, argv + 3)) done = argv[1][0] == 'a' ? Align(&set, argv[2]) : Combine(&set, argv[2]);
  }
  KbaDone();
  if (!done) std::fprintf(stderr, "align_wizard_tool: the photos were not %s\n", argv[1][0] == 'a' ? "aligned" : "combined");
  return done ? 0 : 1;
}
