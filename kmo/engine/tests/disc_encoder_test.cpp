// SPDX-License-Identifier: GPL-3.0-or-later
// The disc encoder on real tools: a PAL project of two slideshows with sound and subtitles and
// an NTSC 16:9 one become DVD-Video folders that lsdvd and ffprobe read back (titles, lengths,
// streams, frame rates and sizes), with the frames decoded back close to those fed to
// mpeg2enc; a failing tool ends the run as a failure with its call as the reason, and a cancel
// as a stop; the stream header and mpeg2enc's arguments of each norm.
#include "kmo/engine/disc_encoder.h"

#include <gtest/gtest.h>

#include <kba/registry.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <regex>

#include "klu/utils/language_loader.h"
#include "kmo/engine/disc_scripts.h"
#include "kmo/engine/tests/sound_program.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/win/text.h"
#include "tests/support/started_library.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

// Builds small projects from generated pictures and sound, runs the encoder on them and inspects
// the disc folder with outside programs. Output runs a shell command and returns what it printed;
// its exit status is dropped, so a failed command shows up as missing text in the checks.
// MakeProject fills in the slideshows and build paths, Encode drives one run from Start to
// Release, and the tests then read the result through Output and Number. FrameLog keeps the frames
// on their way to mpeg2enc, to be compared with the decoded video.
std::string Output(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  char chunk[4096];
  size_t got = 0;
  while ((got = fread(chunk, 1, sizeof chunk, pipe)) > 0) out.append(chunk, got);
  pclose(pipe);
  return out;
}

// Gives the first value after "key=", or -1 if there is none, which no check accepts. Frame rates
// come as fractions: "25/1" gives 25 and "30000/1001" gives 29.97. The key goes into the pattern
// unescaped, so it must be a plain word.
double Number(const std::string& text, const std::string& key) {
  std::smatch match;
  if (!std::regex_search(text, match, std::regex(key + "=([0-9./]+)"))) return -1;
  const std::string value = match[1];
  const size_t slash = value.find('/');
  if (slash == std::string::npos) return std::stod(value);
  return std::stod(value.substr(0, slash)) / std::stod(value.substr(slash + 1));
}

struct FrameLog {
  std::mutex lock;
  std::vector<std::string> frames;  // the first title's, as fed to mpeg2enc
  // Copies the bytes, so the log does not depend on how long the encoder keeps its buffer. The
  // lock is the one the test takes before it reads the frames.
  static void Hook(const char* bytes, size_t size, void* user) {
    auto* log = static_cast<FrameLog*>(user);
    std::lock_guard<std::mutex> hold(log->lock);
    log->frames.emplace_back(bytes, size);
  }
};

class DiscEncoder : public StartedLibrary {
 protected:
  void SetUp() override {
    StartedLibrary::SetUp();
    ASSERT_EQ(S_OK, LoadLanguageResourceDll("KLURes", &module_));
    AfxSetResourceHandle(module_);
    // Settings go to a key of this test's own; TearDown points the root back before the base class
    // shuts down.
    KbaSetRegRoot(root_.c_str());
    kmo_test::InstallRealSoundProgram(work_ / "tools");
    // The tone lasts 10 s, longer than the 2.5 s slideshow it is attached to, so the encoder has
    // to cut it.
    Output("ffmpeg -v error -y -f lavfi -i sine=frequency=440:duration=10 -ac 2 -c:a libmp3lame " +
           (work_ / "sound.mp3").string());
  }
  void TearDown() override {
    KbaSetRegRoot(nullptr);
    AfxSetResourceHandle(nullptr);
    FreeLanguageResourceDll(module_);
    StartedLibrary::TearDown();
  }

  // Slideshows of two pictures of 1 s joined by a transition of 0.5 s, a sound on the first.
  std::unique_ptr<SKmoProject> MakeProject(int norm, int aspect, int slideshows) {
    // Norm 3 is PAL and 4 is NTSC; aspect 2 is 4:3 and 3 is 16:9.
    auto project = std::make_unique<SKmoProject>();
    project->eNorm = norm;
    project->eAspect = aspect;
    project->bInterlaced = 1;
    project->UpdateVideoFormat();
    project->iSlideshowCount = slideshows;
    for (int s = 0; s < slideshows; ++s) {
      SKmoSlideshow& show = project->slideshows[static_cast<size_t>(s)];
      show.cName = L"Show " + std::to_wstring(s + 1);
      // The highlights must not overlap: the first covers rows 100 to 200, the second 220 to 320.
      show.rcMenuHighlight = {100, 100 + 120 * s, 300, 200 + 120 * s};
      for (int k = 0; k < 2; ++k) {
        const fs::path picture = work_ / ("p" + std::to_string(s) + std::to_string(k) + ".png");
        Output("convert -size 640x480 gradient:" + std::string(k ? "navy-orange" : "white-darkgreen") + " " +
            picture.string());
        SKmoImageFile& image = show.images.emplace_back();
        image.cImageFileName = image.cInfoFileName = picture.wstring();
        image.iImageWidth = 640;
        image.iImageHeight = 480;
        image.dImageUserLength = 1.0;
        // The first picture has no transition, so its duration adds nothing. A show lasts 1 + 0.5
        // + 1 = 2.5 s, the title length the PAL test expects.
        image.eTransition = k == 0 ? 0 : 5;
        image.dTransitionDuration = 0.5;
        image.cImageTitle = L"Picture " + std::to_wstring(k + 1);
      }
      if (s == 0) {
        SKmoSoundFile& sound = show.sounds.emplace_back();
        sound.cSoundFileName = (work_ / "sound.mp3").wstring();
        sound.dSoundLength = 10;
      }
      project->UpdateTiming(s, false);
      project->UpdateTimeline(s);
    }
    project->slideshows[kKmoMenuSlot].cName = L"Menu";
    SetBuildPaths(*project, (work_ / "build").wstring());
    fs::create_directories(work_ / "build");
    return project;
  }

  // Runs the encoder to its end; its final state.
  int Encode(SKmoProject& project, FrameLog* frames = nullptr, bool cancel = false) {
    // The project and the frame log are passed as plain pointers and must outlive the run, which
    // is why this method returns only after the encoder has finished. The hook is set before Start
    // so that the first frame is logged too.
    auto* encoder = new CKmoAVSEncoder_External_MPEG2ENC;
    encoder->SetProject(&project);
    if (frames) {
      encoder->m_pfnFrameHook = &FrameLog::Hook;
      encoder->m_pFrameHookUser = frames;
    }
    EXPECT_EQ(encoder->Start(FALSE), S_OK);
    if (cancel) {
      encoder->WaitStarted(INFINITE);
      // Waits until some progress shows, so that the stop arrives in the middle of the work.
      // WaitFinished(10) is both the pause between looks and the way out if the run ends before
      // progress is seen.
      while (encoder->GetProgress() <= 0 && !encoder->WaitFinished(10)) {
      }
      encoder->StopAndWait(FALSE);
    }
    EXPECT_TRUE(encoder->WaitFinished(INFINITE));
    // State and failure are read before Release, after which the encoder must not be touched.
    const int state = encoder->GetState();
    failed_ = encoder->Failed();
    encoder->StopAndWait(TRUE);
    encoder->Release();
    return state;
  }

  // Must stay declared above root_, whose initialiser uses this path: members are initialised in
  // the order of declaration. The folder's name makes the registry key differ from run to run.
  const fs::path work_ = kelvo::test::MakeTempDir("disc");
  const std::string root_ = "Software\\KmoDiscEncoderTest\\" + work_.filename().string();
  HINSTANCE module_ = nullptr;
  BOOL failed_ = 0;
};

TEST_F(DiscEncoder, APalProjectBecomesAFolderThatLsdvdAndFfprobeRead) {
  auto project = MakeProject(3, 2, 2);
  FrameLog frames;
  ASSERT_EQ(Encode(*project, &frames), ST_FINISHED);
  EXPECT_FALSE(failed_);
  const fs::path dvd = work_ / "build" / "DVD";
  const std::string lsdvd = Output("lsdvd -x -Ox " + dvd.string() + " 2>/dev/null");
  std::vector<double> lengths;
  const std::regex length("<track>\\s*<ix>[0-9]+</ix>\\s*<length>([0-9.]+)</length>");
  for (std::sregex_iterator it(lsdvd.begin(), lsdvd.end(), length), end; it != end; ++it)
    lengths.push_back(std::stod((*it)[1]));
  ASSERT_EQ(lengths.size(), 2u) << lsdvd;
  for (double length : lengths) EXPECT_NEAR(length, 2.5, 0.1);
  EXPECT_NE(lsdvd.find("<format>PAL</format>"), std::string::npos) << lsdvd;
  const std::regex chapter("<chapter>\\s*<ix>([0-9]+)</ix>");
  EXPECT_EQ(std::distance(std::sregex_iterator(lsdvd.begin(), lsdvd.end(), chapter), std::sregex_iterator()), 4)
      << "each title's chapters at 0 s and at its second picture";
  // The first title's chapters start at 0 and where each later picture has come in: at the start
  // of the group of pictures (0.6 s in PAL) the mark falls into.
  const std::string first_track = lsdvd.substr(lsdvd.find("<track>"), lsdvd.find("</track>") - lsdvd.find("<track>"));
  // The lengths are summed into starting times. Chapters of 1.2 s and 1.3 s would give 0, 1.2 and
  // 2.5; the last sum is the title's end, not a chapter, and is removed.
  std::vector<double> starts{0};
  const std::regex chapter_length("<chapter>\\s*<ix>[0-9]+</ix>\\s*<length>([0-9.]+)</length>");
  for (std::sregex_iterator it(first_track.begin(), first_track.end(), chapter_length), end; it != end; ++it)
    starts.push_back(starts.back() + std::stod((*it)[1]));
  starts.pop_back();
  std::vector<double> marks;
  // The first mark is 0 whatever the first picture's own transition says; later ones are the
  // moment the picture is fully in.
  for (const SKmoImageFile& image : project->slideshows[0].images) marks.push_back(marks.empty() ? 0 : image.dTransitionEnd);
  ASSERT_EQ(starts.size(), marks.size()) << lsdvd;
  for (size_t k = 0; k < marks.size(); ++k) {
    // A chapter may start up to one group of pictures early but not late: a mark at 1.5 s falls
    // into the group from 1.2 s to 1.8 s, so a start at 1.2 s passes.
    EXPECT_LE(starts[k], marks[k] + 0.01) << "chapter " << k + 1 << " at " << starts[k] << " s, mark " << marks[k];
    EXPECT_GT(starts[k], marks[k] - 0.6) << "chapter " << k + 1 << " at " << starts[k] << " s, mark " << marks[k];
  }

  const std::string vob = (dvd / "VIDEO_TS" / "VTS_01_1.VOB").string();
  const std::string video = Output("ffprobe -v error -select_streams v:0 -show_entries stream=codec_name,width,height,"
                                "r_frame_rate,field_order -of default=nw=1 " + vob);
  EXPECT_NE(video.find("codec_name=mpeg2video"), std::string::npos) << video;
  EXPECT_EQ(Number(video, "width"), 720);
  EXPECT_EQ(Number(video, "height"), 576);
  EXPECT_EQ(Number(video, "r_frame_rate"), 25);
  EXPECT_NE(video.find("field_order=tt"), std::string::npos) << video;
  const std::string audio = Output("ffprobe -v error -select_streams a:0 -show_entries stream=codec_name,sample_rate,"
                                "channels,bit_rate -of default=nw=1 " + vob);
  EXPECT_NE(audio.find("codec_name=mp2"), std::string::npos) << audio;
  EXPECT_EQ(Number(audio, "sample_rate"), 48000);
  EXPECT_EQ(Number(audio, "channels"), 2);
  EXPECT_EQ(Number(audio, "bit_rate"), 320000);
  // The sound program's track came through: the first title sounds its tone (fading out over
  // the title, as the sound is cut), not silence.
  const std::string pcm = Output("ffmpeg -v error -i " + vob + " -map 0:a:0 -ac 1 -f s16le -");
  double power = 0;
  for (size_t i = 0; i + 1 < pcm.size(); i += 2) {
    // The low byte must be taken unsigned, or its sign would overwrite the high byte; the high
    // byte carries the sample's sign. Bytes D4 FE give -512 | 212 = -300.
    const int16_t sample = static_cast<int16_t>(static_cast<unsigned char>(pcm[i]) | pcm[i + 1] << 8);
    power += double(sample) * sample;
  }
  // Root mean square of the samples. The divisor is at least 1, so empty output gives 0 and fails
  // the check instead of dividing by zero.
  EXPECT_GT(std::sqrt(power / std::max<size_t>(pcm.size() / 2, 1)), 300.0);
  const std::string subtitles =
      Output("ffprobe -v error -probesize 50M -analyzeduration 50M -show_entries stream=codec_name -of csv=p=0 " + vob);
  EXPECT_NE(subtitles.find("dvd_subtitle"), std::string::npos) << subtitles;

  // The frames decoded back against those the renderer fed to mpeg2enc.
  const std::string decoded = Output("ffmpeg -v error -i " + vob + " -map 0:v:0 -f rawvideo -pix_fmt yuv420p -");
  // Full-size luma plus two chroma planes of a quarter each: 720 x 576 x 1.5 = 622080 bytes.
  const size_t frame = 720 * 576 * 3 / 2;
  std::lock_guard<std::mutex> hold(frames.lock);
  // 2.5 s at 25 frames per second is 62.5, so each title has 62 whole frames and the two together
  // 124.
  ASSERT_GE(frames.frames.size(), 124u);
  // Limited to what was decoded, so a short video is reported by the next check and the loop does
  // not read past its end.
  const size_t count = std::min(decoded.size() / frame, static_cast<size_t>(124));
  EXPECT_EQ(decoded.size() / frame, 124u) << "two titles of 2.5 s at 25 frames per second";
  double worst = 1e9, sum = 0;
  for (size_t f = 0; f < count; ++f) {
    const std::string& fed = frames.frames[f];
    double error = 0;
    // Only the luma plane is compared, the first 720 x 576 bytes of each frame.
    for (size_t i = 0; i < 720 * 576; ++i) {
      const double d = static_cast<unsigned char>(fed[i]) - static_cast<unsigned char>(decoded[f * frame + i]);
      error += d * d;
    }
    // A mean squared error of 6.5 gives 10 x log10(65025 / 6.5), about 40 dB. The floor of 1e-9
    // keeps the quotient finite when a frame comes back identical.
    const double psnr = 10 * std::log10(255.0 * 255.0 / std::max(error / (720 * 576), 1e-9));
    worst = std::min(worst, psnr);
    sum += psnr;
  }
  std::printf("luma PSNR: mean %.1f dB, worst %.1f dB over %zu frames\n", sum / count, worst, count);
  EXPECT_GT(sum / count, 35.0);
  EXPECT_GT(worst, 30.0);
  for (const char* left : {"00-video.m2v", "00-audio.m2a", "00-mplexed.mpg", "00-spumuxed.mpg", "dvd.xml"})
    EXPECT_FALSE(fs::exists(work_ / "build" / left)) << left << " is removed once used";
}

TEST_F(DiscEncoder, AnNtscWideProjectHasItsFrameAndRate) {
  auto project = MakeProject(4, 3, 1);
  ASSERT_EQ(Encode(*project), ST_FINISHED);
  const std::string vob = (work_ / "build" / "DVD" / "VIDEO_TS" / "VTS_01_1.VOB").string();
  const std::string video = Output("ffprobe -v error -select_streams v:0 -show_entries stream=width,height,"
                                "r_frame_rate,display_aspect_ratio,field_order -of default=nw=1 " + vob);
  EXPECT_EQ(Number(video, "width"), 720) << video;
  EXPECT_EQ(Number(video, "height"), 480);
  EXPECT_NEAR(Number(video, "r_frame_rate"), 29.97, 0.01);
  EXPECT_NE(video.find("display_aspect_ratio=16:9"), std::string::npos) << video;
  // NTSC material has the bottom field first, where the PAL project above has the top one (tt).
  // The wrong order would make motion jerk back and forth on a television.
  EXPECT_NE(video.find("field_order=bb"), std::string::npos) << video;
}

TEST_F(DiscEncoder, AFailingToolEndsTheRunAsAFailure) {
  fs::create_directories(work_ / "broken");
  std::ofstream(work_ / "broken" / "mplex") << "#!/bin/sh\nexit 1\n";
  fs::permissions(work_ / "broken" / "mplex", fs::perms::owner_all);
  // The folder goes in front of the existing path, so only mplex is replaced and the other tools
  // are still found. The script needs its execute permission to be picked up.
  setenv("PATH", ((work_ / "broken").string() + ":" + std::getenv("PATH")).c_str(), 1);
  auto project = MakeProject(3, 2, 1);
  // A failure ends in the same state as a cancel; only Failed() tells the two apart.
  EXPECT_EQ(Encode(*project), ST_STOPPED);
  EXPECT_TRUE(failed_);
  EXPECT_FALSE(fs::exists(work_ / "build" / "DVD")) << "no disc is authored after a failure";
}

TEST_F(DiscEncoder, ACancelStopsTheRunWithoutAFailure) {
  auto project = MakeProject(3, 2, 2);
  EXPECT_EQ(Encode(*project, nullptr, true), ST_STOPPED);
  EXPECT_FALSE(failed_);
  EXPECT_FALSE(fs::exists(work_ / "build" / "DVD"));
}

TEST(DiscEncoderCalls, StreamHeaderAndVideoEncoderArgumentsFollowTheNorm) {
  struct Case {
    int norm, aspect;
    BOOL interlaced;
    const char* header;
    const char* options;
  };
  // In the header It, Ib and Ip stand for top field first, bottom field first and progressive. The
  // field order follows the norm, but only when the project is interlaced.
  const Case cases[] = {
      {3, 2, 1, "YUV4MPEG2 W720 H576 It\n", "-a 2 -F 3 -n p"},
      {4, 2, 1, "YUV4MPEG2 W720 H480 Ib\n", "-a 2 -F 4 -n n"},
      {3, 3, 0, "YUV4MPEG2 W720 H576 Ip\n", "-a 3 -F 3 -n p"},
      {4, 3, 0, "YUV4MPEG2 W720 H480 Ip\n", "-a 3 -F 4 -n n"},
  };
  for (const Case& c : cases) {
    SKmoProject project;
    project.eNorm = c.norm;
    project.eAspect = c.aspect;
    project.bInterlaced = c.interlaced;
    project.UpdateVideoFormat();
    EXPECT_EQ(BuildStreamHeader(project), c.header);
    std::string line;
    // The path holds a space and a quote and must come through unchanged as one argument, without
    // shell quoting. Joining adds a space after each argument, hence the one at the end of the
    // expected line.
    for (const std::string& argument : BuildVideoEncoderArguments(project, L"/w/a b\".m2v")) line += argument + " ";
    EXPECT_EQ(line, std::string("-M 0 -f 3 -b 7500 -B 1500 -R 2 ") + c.options + " -o /w/a b\".m2v ");
  }
}

}  // namespace
