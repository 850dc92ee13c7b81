// SPDX-License-Identifier: GPL-3.0-or-later
// The slideshow maker's work beside its peers on the same work, as whole processes:
// - frames drawn into YUV: a PAL slideshow of five 3000 x 2000 photos (two small ones in the
//   smallest-work mode) with pan-and-zoom and
//   transitions, against an ffmpeg graph of zoompan and xfade over the same photos writing the
//   same number of 720 x 576 frames ("frames/s");
// - the whole disc build of that slideshow with its sound (frames, mpeg2enc, the sound
//   program, layer II, mplex, spumux, dvdauthor) against ffmpeg's -target pal-dvd on the frames
//   our renderer fed to mpeg2enc and the same sound, and against mpeg2enc alone on those frames
//   with our arguments ("rtf": slideshow seconds per second of work);
// - the sound track of two 20 s files mixed by sonorel against ffmpeg decoding and joining the
//   same files into the same PCM ("rtf").
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_main.h"
#include "bench/bench_smoke.h"
#include "bench/bench_spawn.h"
#include "kmo/engine/disc_encoder.h"
#include "platform/win/text.h"

namespace {

namespace fs = std::filesystem;

const int kPictures = BenchWork(5, 2);
const double kSeconds = BenchWork(4.0, 1.0);  // each picture's own time; 1 s transitions join them
const std::string kPictureSize = BenchWork<std::string>("3000x2000", "640x480");
constexpr double kFrameRate = 25.0;
// The title's seconds: the pictures' own times and the transitions between them.
const double kTitleSeconds = kPictures * kSeconds + (kPictures - 1);

struct Work {
  std::vector<std::string> pictures;
  std::string sound, first, second, list, frames;
  double length = 0;  // the disc's seconds (title and menu), from the frames fed to mpeg2enc
};

std::string Tool() { return ProgramBeside("kmo_slideshow_tool"); }
std::string Folder(const char* name) {
  const fs::path folder = BenchFolder() / name;
  fs::create_directories(folder);
  return folder.string();
}

std::vector<std::string> With(std::vector<std::string> head, const std::vector<std::string>& tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

// Frames in a YUV4MPEG2 file of PAL frames (4:2:0).
double FramesIn(const std::string& file) {
  const uintmax_t size = fs::file_size(file);
  std::ifstream in(file, std::ios::binary);
  std::string header;
  std::getline(in, header);
  return double(size - header.size() - 1) / (720 * 576 * 3 / 2 + 6);
}

const Work& Prepared() {
  static const Work work = [] {
    Work made;
    const fs::path folder = BenchFolder();
    const char* fills[] = {"gradient:navy-orange", "plasma:fractal", "gradient:white-darkgreen",
                                    "radial-gradient:yellow-purple", "gradient:red-blue"};
    for (int k = 0; k < kPictures; ++k) {
      const std::string picture = (folder / ("p" + std::to_string(k) + ".jpg")).string();
      RunReference({"convert", "-seed", "7", "-size", kPictureSize, fills[k], "-swirl", "60", picture});
      made.pictures.push_back(picture);
    }
    made.first = (folder / "first.mp3").string();
    made.second = (folder / "second.ogg").string();
    made.sound = made.first;
    RunReference({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=40",
                  "-ac", "2", "-c:a", "libmp3lame", made.first});
    RunReference({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "sine=frequency=660:sample_rate=44100:duration=20",
                  "-ac", "2", "-c:a", "libvorbis", made.second});
    made.list = (folder / "mix.cfg").string();
    const std::wstring text = L"\xFEFF" L"0.00 0.00 0.00 20.00 \"" + kp::Utf8ToWide(made.first) +
                              L"\"\r\n0.00 3.00 0.00 20.00 \"" + kp::Utf8ToWide(made.second) + L"\"\r\n";
    std::ofstream(made.list, std::ios::binary) << kp::WideToUtf16LEBytes(text, false);
    const std::string y4m_work = Folder("y4m");
    RunReference(With({Tool(), "y4m", y4m_work, std::to_string(kSeconds), made.sound}, made.pictures));
    made.frames = y4m_work + "/frames.y4m";
    made.length = FramesIn(made.frames) / kFrameRate;
    return made;
  }();
  return work;
}

void SetRate(benchmark::State& state, const char* name, double amount) {
  state.counters[name] = benchmark::Counter(amount * double(state.iterations()), benchmark::Counter::kIsRate);
}

// Range 1: the process held to one core, as the frame-rate aim is stated.
std::vector<std::string> OnCores(const benchmark::State& state, std::vector<std::string> command) {
  return state.range(0) ? With({"taskset", "-c", "0"}, command) : command;
}

void OursFramesProcess(benchmark::State& state) {
  const Work& work = Prepared();
  TimeProgramRuns(state, OnCores(state, With({Tool(), "frames", Folder("frames"), std::to_string(kSeconds)}, work.pictures)),
                  "kmo_slideshow_tool frames failed");
  SetRate(state, "frames/s", kTitleSeconds * kFrameRate);
}

// Each photo a clip of the length that makes the joined clips last as long as our slideshow.
std::vector<std::string> ZoompanXfadeCommand(const Work& work) {
  // The frames' count matches ours: clips overlap by the 1 s of each transition.
  const double clip = (kTitleSeconds + (kPictures - 1)) / kPictures;
  const int clip_frames = int(clip * kFrameRate);
  std::vector<std::string> command{"ffmpeg", "-v", "error", "-y"};
  std::string graph;
  const char* transitions[] = {"fade", "wipeleft", "wipedown", "circleopen"};
  for (int k = 0; k < kPictures; ++k) {
    command.insert(command.end(), {"-loop", "1", "-framerate", "25", "-t", std::to_string(clip), "-i", work.pictures[k]});
    graph += "[" + std::to_string(k) + "]scale=1536:1024,zoompan=z='1+0.6*on/" + std::to_string(clip_frames) +
             "':x='iw/2-iw/zoom/2':y='ih/2-ih/zoom/2':d=1:s=720x576:fps=25,setsar=1[v" + std::to_string(k) + "];";
  }
  std::string last = "v0";
  for (int k = 1; k < kPictures; ++k) {
    const std::string out = "x" + std::to_string(k);
    graph += "[" + last + "][v" + std::to_string(k) + "]xfade=transition=" + transitions[(k - 1) % 4] +
             ":duration=1:offset=" + std::to_string(k * (clip - 1)) + "[" + out + "]" + (k + 1 < kPictures ? ";" : "");
    last = out;
  }
  command.insert(command.end(), {"-filter_complex", graph, "-map", "[" + last + "]", "-pix_fmt", "yuv420p", "-f",
                                 "yuv4mpegpipe", "/dev/null"});
  return command;
}

void FfmpegZoompanXfadeProcess(benchmark::State& state) {
  const Work& work = Prepared();
  TimeProgramRuns(state, OnCores(state, ZoompanXfadeCommand(work)), "ffmpeg zoompan and xfade failed");
  SetRate(state, "frames/s", kTitleSeconds * kFrameRate);
}

void OursDiscProcess(benchmark::State& state) {
  const Work& work = Prepared();
  TimeProgramRuns(state, With({Tool(), "disc", Folder("disc"), std::to_string(kSeconds), work.sound}, work.pictures),
                  "kmo_slideshow_tool disc failed");
  SetRate(state, "rtf", work.length);
}

void FfmpegPalDvdProcess(benchmark::State& state) {
  const Work& work = Prepared();
  TimeProgramRuns(state,
                  {"ffmpeg", "-v", "error", "-y", "-f", "yuv4mpegpipe", "-i", work.frames, "-i", work.sound, "-t",
                   std::to_string(work.length), "-target", "pal-dvd", "-c:a", "mp2", "-b:a", "320k",
                   Folder("ffmpeg") + "/out.mpg"},
                  "ffmpeg -target pal-dvd failed");
  SetRate(state, "rtf", work.length);
}

void Mpeg2encAloneProcess(benchmark::State& state) {
  const Work& work = Prepared();
  SKmoProject project;
  project.eNorm = 3;
  project.eAspect = 2;
  std::string call = "exec mpeg2enc";
  for (const std::string& argument : BuildVideoEncoderArguments(project, kp::Utf8ToWide(Folder("mpeg2enc") + "/out.m2v")))
    call += " '" + argument + "'";
  TimeProgramRuns(state, {"sh", "-c", call + " < '" + work.frames + "'"}, "mpeg2enc failed");
  SetRate(state, "rtf", work.length);
}

void OursMixProcess(benchmark::State& state) {
  const Work& work = Prepared();
  TimeProgramRuns(state, {"sh", "-c", "exec '" + ProgramBeside("../bin/sonorel") + "' -p '" + work.list + "' > /dev/null"},
                  "sonorel failed");
  SetRate(state, "rtf", 40.0);
}

void FfmpegDecodeProcess(benchmark::State& state) {
  const Work& work = Prepared();
  TimeProgramRuns(state,
                  {"sh", "-c",
                   "exec ffmpeg -v error -i '" + work.first + "' -i '" + work.second +
                       "' -filter_complex '[0]atrim=end=20[a];[a][1]concat=n=2:v=0:a=1' -ar 48000 -ac 2 -f s16le - "
                       "> /dev/null"},
                  "ffmpeg decoding failed");
  SetRate(state, "rtf", 40.0);
}

BENCHMARK(OursFramesProcess)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(BenchIterations(3));
BENCHMARK(FfmpegZoompanXfadeProcess)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(BenchIterations(3));
BENCHMARK(OursDiscProcess)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(BenchIterations(3));
BENCHMARK(FfmpegPalDvdProcess)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(BenchIterations(3));
BENCHMARK(Mpeg2encAloneProcess)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(BenchIterations(3));
BENCHMARK(OursMixProcess)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(BenchIterations(3));
BENCHMARK(FfmpegDecodeProcess)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(BenchIterations(3));

}  // namespace

int main(int argc, char** argv) {
  // The disc build finds the sound program beside the suite's programs.
  const std::string bin = ProgramBeside("../bin");
  setenv("PATH", (bin + ":" + std::getenv("PATH")).c_str(), 1);
  return RunLibraryBenchmarks(argc, argv);
}
