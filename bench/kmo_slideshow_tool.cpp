// SPDX-License-Identifier: GPL-3.0-or-later
// The slideshow maker's work as a whole process, for the slideshow benchmarks. A PAL project
// of the pictures named on the command line, each shown for `seconds` with a pan-and-zoom
// from its whole to its middle and joined to the next by a 1 s transition:
//   kmo_slideshow_tool frames <work> <seconds> <picture>...         the frames drawn into YUV
//                                                                   and thrown away
//   kmo_slideshow_tool disc <work> <seconds> <sound> <picture>...   the whole DVD-Video build
//   kmo_slideshow_tool y4m <work> <seconds> <sound> <picture>...    the same, with the frames
//                                                                   fed to mpeg2enc kept in
//                                                                   <work>/frames.y4m
// Exits 0 when the work ended finished.
#include <kba/kim.h>
#include <kba/kim_loading.h>
#include <kba/registry.h>
#include <kba/runtime.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "kmo/engine/disc_encoder.h"

namespace {

namespace fs = std::filesystem;

constexpr int kPal = 3;
constexpr double kTransition = 1.0;
const int kTransitions[] = {5, 1, 9, 13};  // a fade and three wipes in turn

std::unique_ptr<SKmoProject> MakeProject(const fs::path& work, double seconds, const std::string& sound,
                                         const std::vector<std::string>& pictures) {
  auto project = std::make_unique<SKmoProject>();
  project->eNorm = kPal;
  project->eAspect = 2;
  project->bInterlaced = 1;
  project->UpdateVideoFormat();
  project->iSlideshowCount = 1;
  SKmoSlideshow& show = project->slideshows[0];
  show.cName = L"Benchmark";
  show.rcMenuHighlight = {100, 100, 300, 200};
  for (size_t k = 0; k < pictures.size(); ++k) {
    int width = 0, height = 0;
    if (const HIMAGE probe = KIMLoadImageW(nullptr, fs::path(pictures[k]).wstring().c_str(), nullptr, 0, 0)) {
      width = KIMWidth(probe);
      height = KIMHeight(probe);
      KIMDeleteImage(probe);
    }
    SKmoImageFile& image = show.images.emplace_back();
    image.cImageFileName = image.cInfoFileName = fs::path(pictures[k]).wstring();
    image.iImageWidth = width;
    image.iImageHeight = height;
    image.dImageUserLength = seconds;
    image.eTransition = k == 0 ? 0 : kTransitions[k % 4];
    image.dTransitionDuration = kTransition;
    const double end[4] = {0.2, 0.2, 0.8, 0.8};
    std::copy(end, end + 4, image.drcEnd);
  }
  if (!sound.empty()) {
    SKmoSoundFile& track = show.sounds.emplace_back();
    track.cSoundFileName = fs::path(sound).wstring();
    track.dSoundLength = 3600;
  }
  project->UpdateTiming(0, false);
  project->UpdateTimeline(0);
  project->slideshows[kKmoMenuSlot].cName = L"Menu";
  SetBuildPaths(*project, (work / "build").wstring());
  fs::create_directories(work / "build");
  return project;
}

// The video graph's frames into a pipe that a thread empties.
bool DrawFrames(const SKmoProject& project) {
  SStreamPipe pipe;
  if (pipe.Create() != S_OK) return false;
  CKmoVideoGraph graph;
  graph.BuildEncoder(project, 0, pipe.hWrite);
  pipe.CloseWrite();
  std::thread reader([&pipe] { pipe.Drain(); });
  const bool started = graph.Start(FALSE) == S_OK;
  const HRESULT result = started ? graph.WaitResult() : E_FAIL;
  graph.Teardown();
  reader.join();
  pipe.Close();
  return result == S_OK;
}

struct FrameFile {
  std::ofstream out;
  static void Hook(const char* bytes, size_t size, void* user) {
    std::ofstream& out = static_cast<FrameFile*>(user)->out;
    out << "FRAME\n";
    out.write(bytes, static_cast<std::streamsize>(size));
  }
};

bool BuildDisc(SKmoProject& project, FrameFile* frames) {
  auto* encoder = new CKmoAVSEncoder_External_MPEG2ENC;
  encoder->SetProject(&project);
  if (frames) {
    encoder->m_pfnFrameHook = &FrameFile::Hook;
    encoder->m_pFrameHookUser = frames;
  }
  bool done = encoder->Start(FALSE) == S_OK && encoder->WaitFinished(INFINITE);
  done = done && encoder->GetState() == ST_FINISHED && !encoder->Failed();
  encoder->StopAndWait(TRUE);
  encoder->Release();
  return done;
}

int Run(int argc, char** argv) {
  if (argc < 5) return 2;
  const std::string mode = argv[1];
  const fs::path work = argv[2];
  const double seconds = std::stod(argv[3]);
  const bool frames = mode == "frames";
  if (!frames && mode != "disc" && mode != "y4m") return 2;
  const std::string sound = frames ? std::string() : argv[4];
  const std::vector<std::string> pictures(argv + (frames ? 4 : 5), argv + argc);
  if (pictures.empty()) return 2;
  auto project = MakeProject(work, seconds, sound, pictures);
  if (frames) return DrawFrames(*project) ? 0 : 1;
  if (mode == "disc") return BuildDisc(*project, nullptr) ? 0 : 1;
  FrameFile file;
  file.out.open(work / "frames.y4m", std::ios::binary);
  file.out << BuildStreamHeader(*project);
  return BuildDisc(*project, &file) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  KbaInit();
  const std::string root = "Software\\KmoSlideshowBench\\" + std::to_string(getpid());
  KbaSetRegRoot(root.c_str());
  const int result = Run(argc, argv);
  KbaSetRegRoot(nullptr);
  KbaDone();
  if (result == 2) std::fprintf(stderr, "usage: kmo_slideshow_tool frames|disc|y4m <work> <seconds> [<sound>] <picture>...\n");
  return result;
}
