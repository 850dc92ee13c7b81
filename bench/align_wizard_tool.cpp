// SPDX-License-Identifier: GPL-3.0-or-later
// The suite's side of the alignment and noise reduction benchmarks as one whole process each,
// like their peers beside them:
//   "align_wizard_tool align <prefix> <photo>..." aligns every photo to the first as the
//   alignment wizard does (automatic matching on the working copies, the move at full size) and
//   writes each as <prefix>NNNN.tif;
//   "align_wizard_tool combine <out.tif> <photo>..." combines photos that are already aligned
//   as the noise reduction wizard's final run does (moving objects kept out, no sharpening) and
//   writes the result;
//   "align_wizard_tool remove <out.tif> <photo>..." builds from photos that are already aligned
//   the picture without what moved between them, as the remove-movement wizard's final pass
//   does (the shots' maps on their working copies, the shots at full size), and writes it.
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
#include "klu/wizards/align/remove_movement.h"
#include "platform/win/text.h"

namespace {

bool Load(CWizardImageSet* set, int count, char** paths) {
  for (int i = 0; i < count; ++i) {
    const int index = set->AddImage(kp::Utf8ToWide(paths[i]).c_str(), 0);
    if (!set->LoadImage(index, 0)) return false;
  }
  return true;
}

bool Align(CWizardImageSet* set, const char* prefix) {
  CAlignPreviewControl aligner;
  aligner.m_pImageSet = set;
  if (!aligner.AutoAlignAll(false, false, false)) return false;
  for (int i = 0; i < set->GetCount(); ++i) {
    const KimImageRef moved(set->RenderFinalImage(i, false));
    char name[32];
    std::snprintf(name, sizeof(name), "%04d.tif", i);
    const std::string file = std::string(prefix) + name;
    if (!moved || !KIMSaveImageA(moved.Get(), file.c_str(), kKimFormatTIFF, 0, 0, nullptr)) return false;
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

bool Remove(CWizardImageSet* set, const char* out) {
  set->alignmentEnabled = false;
  return ComputeRemoveMovement(set, {}, {}, true, nullptr) &&
         KIMSaveImageA(set->GetResultImage(), out, kKimFormatTIFF, 0, 0, nullptr);
}

// The tool's jobs by name.
struct Job {
  const char* name;
  bool (*run)(CWizardImageSet* set, const char* target);
  const char* failure;
};
constexpr Job kJobs[] = {
    {"align", Align, "aligned"}, {"combine", Combine, "combined"}, {"remove", Remove, "freed of what moved"}};

}  // namespace

int main(int argc, char** argv) {
  const Job* job = nullptr;
  for (const Job& j : kJobs)
    if (argc >= 5 && std::strcmp(argv[1], j.name) == 0) job = &j;
  if (!job) {
    std::fprintf(
        stderr,
        "usage: align_wizard_tool align <prefix> | combine <out.tif> | remove <out.tif>, then two photos or more\n");
    return 2;
  }
  KbaInit();
  bool done = false;
  {
    CWizardImageSet set;
    if (Load(&set, argc - 3, argv + 3)) done = job->run(&set, argv[2]);
  }
  KbaDone();
  if (!done) std::fprintf(stderr, "align_wizard_tool: the photos were not %s\n", job->failure);
  return done ? 0 : 1;
}
