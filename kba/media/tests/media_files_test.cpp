// SPDX-License-Identifier: GPL-3.0-or-later
// Audio and video files through FFmpeg's libraries: the loader's media objects, their
// durations and frames, and video thumbnails, checked against the ffmpeg program's own frame.
#include "kba/media/media_files.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "kba/kim.h"
#include "kba/kim_depth.h"
#include "kba/kim_flic.h"
#include "tests/support/started_library.h"
#include "kba/kim_loading.h"
#include "kba/media/media_context.h"
#include "kba/media/media_loader.h"
#include "kba/media/preview_settings.h"
#include "platform/media/tests/private_sound_server.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

// Peak signal-to-noise ratio of two 24-bit images of one size, in dB.
double Psnr(HIMAGE a, HIMAGE b) {
  // Size and row length are read from the first image only, so both images must agree in width,
  // height and depth, or the second is read at wrong places.
  const int width = KIMWidth(a), height = KIMHeight(a), stride = KIMGetScanBytes(a);
  double squares = 0;
  for (int y = 0; y < height; ++y) {
    const BYTE* rowA = KIMGetBits(a) + y * stride;
    const BYTE* rowB = KIMGetBits(b) + y * stride;
    for (int x = 0; x < width * 3; ++x) squares += (rowA[x] - rowB[x]) * (rowA[x] - rowB[x]);
  }
  const double mean = squares / (static_cast<double>(width) * height * 3);
  // Identical images have no error to divide by, so they get a fixed 99. As a scale for the limit
  // of 30 used below: a mean square error of 65.025, about 8 levels per byte, gives 10 *
  // log10(65025 / 65.025) = 30 dB.
  return mean == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mean);
}

// The sample files are made once and shared by the whole suite, so a test must leave them
// unchanged. Tests that need something else write it under a new name, such as long.wav or
// anim.flc.
class MediaFiles : public StartedLibrary {
 protected:
  static void SetUpTestSuite() {
    // Ten frames a second for three seconds make 30 frames of 320 x 240. A tenth of the clip is
    // then 0.3 s, the time used for the reference picture below.
    Make({"-f", "lavfi", "-i", "testsrc=size=320x240:rate=10:duration=3", "-c:v", "mpeg4", "-q:v", "2",
          (Dir() / "clip.avi").string()});
    Make({"-f", "lavfi", "-i", "sine=frequency=440:duration=1", (Dir() / "tone.wav").string()});
    // The frame shown at a tenth of the clip, as the ffmpeg program decodes it.
    Make({"-ss", "0.3", "-i", (Dir() / "clip.avi").string(), "-frames:v", "1", "-pix_fmt", "bgr24",
          (Dir() / "tenth.bmp").string()});
    // The name promises a video while the content is 4096 equal letters, which covers files that
    // have to be turned down after a look inside.
    kelvo::test::WriteFileBytes(Dir() / "noise.mov", std::string(4096, 'n'));
  }
  static void Make(std::vector<std::string> args) {
    // These options go in front of every call: only real errors are printed, which keeps the
    // failure message below useful, and an existing output file is overwritten without a question.
    args.insert(args.begin(), {"-v", "error", "-y"});
    const auto run = kelvo::test::RunProgram("/usr/bin/ffmpeg", args);
    // A failed assertion leaves only this function, so a caller carries on with its next step even
    // though a sample file is absent.
    ASSERT_EQ(run.exit_code, 0) << run.err;
  }
  static const fs::path& Dir() {
    // The directory is made on first use and then stays the same for the whole process, so the
    // suite's setup and all its tests see one place.
    static const fs::path dir = kelvo::test::MakeTempDir("media_files");
    return dir;
  }
  static std::wstring Path(const char* name) { return (Dir() / name).wstring(); }
};

TEST_F(MediaFiles, VideoFrameAtATenthMatchesTheReferenceDecoder) {
  HIMAGE reference = KIMLoadImageW(nullptr, Path("tenth.bmp").c_str(), nullptr, 0, 0);
  ASSERT_NE(reference, 0u);
  // A size of 0 x 0 asks for the frame unscaled.
  const HIMAGE whole = KdaLoadVideoFrameW(Path("clip.avi").c_str(), 0, 0);
  ASSERT_NE(whole, 0u);
  ASSERT_EQ(KIMWidth(whole), 320);
  ASSERT_EQ(KIMHeight(whole), 240);
  // The two frames went through separate decoding and colour conversion, so they are compared for
  // closeness and not byte by byte.
  EXPECT_GT(Psnr(whole, reference), 30.0);
  // The picture is fitted into the box with its proportions kept: 320 x 240 halved is 160 x 120,
  // not the full 160 x 160.
  const HIMAGE thumbnail = KdaLoadVideoFrameW(Path("clip.avi").c_str(), 160, 160);
  EXPECT_EQ(KIMWidth(thumbnail), 160);
  EXPECT_EQ(KIMHeight(thumbnail), 120);
  for (const HIMAGE image : {reference, whole, thumbnail}) KIMDeleteImage(image);
  EXPECT_EQ(KdaLoadVideoFrameW(Path("tone.wav").c_str(), 160, 120), 0u);
  EXPECT_EQ(KdaLoadVideoFrameW(Path("noise.mov").c_str(), 160, 120), 0u);
}

TEST_F(MediaFiles, LoaderHandsOutMediaObjectsByClass) {
  struct Case {
    const char* name;
    uint32_t kind;
    int64_t duration;
  };
  for (const Case& c : {Case{"clip.avi", KDA_LOADED_VIDEO, 3000}, Case{"tone.wav", KDA_LOADED_AUDIO, 1000},
                        Case{"noise.mov", KDA_LOADED_NONE, 0}}) {
    KdaLoadedImage record{};
    EXPECT_EQ(KdaGetFileImageW(nullptr, Path(c.name).c_str(), &record), c.kind ? 1 : 0) << c.name;
    ASSERT_EQ(record.kind, c.kind) << c.name;
    // Nothing was recognised, so the record holds no object to question or to free.
    if (!c.kind) continue;
    auto* media = static_cast<IKdaMediaFile*>(record.object);
    uint32_t kind = 0;
    int64_t duration = 0;
    EXPECT_EQ(media->GetKind(&kind), S_OK);
    EXPECT_EQ(kind, c.kind);
    EXPECT_EQ(media->GetDuration(&duration), S_OK);
    // Durations are in milliseconds. The tolerance of 100 equals one frame of the clip at ten
    // frames a second.
    EXPECT_NEAR(static_cast<double>(duration), static_cast<double>(c.duration), 100.0) << c.name;
    HIMAGE frame = 0;
    EXPECT_EQ(media->GetFrame(2000, 0, 0, &frame), c.kind == KDA_LOADED_VIDEO ? S_OK : E_FAIL) << c.name;
    KIMDeleteImage(frame);
    // Freeing the record gives up the object that media points to, so media must not be used after
    // this line.
    KdaFreeLoadedImage(&record);
    EXPECT_EQ(record.object, nullptr);
  }
}

bool WaitUntil(const std::function<bool()>& done) {
  // The wait lasts about 5 s at most, 500 tries of 10 ms. The condition is evaluated once more for
  // the return value, so it has to stay true after it first holds and must bear being run twice.
  for (int tries = 0; tries < 500 && !done(); ++tries) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return done();
}

// Audio and video records play through their player, here without a sound server: the video
// opens stopped at its start, a seek while paused shows the frame the ffmpeg program decodes
// there, running moves on and stop rewinds; the sound plays on the system clock to its end,
// where the position stays at the duration in the running state, and has no video.
TEST_F(MediaFiles, RecordsPlayThroughTheirPlayer) {
  // This has to come before the player is made, because the player tries its sound connection only
  // then. The path names no server, so the playback here goes on without one.
  setenv("PULSE_SERVER", (Dir() / "no-server").c_str(), 1);
  IKdaMediaFile* video = KdaOpenMediaFileW(Path("clip.avi").c_str(), KDA_LOADED_VIDEO);
  ASSERT_NE(video, nullptr);
  IKdaMediaPlayer* player = nullptr;
  ASSERT_EQ(video->QueryInterface(IID_IKdaMediaPlayer, reinterpret_cast<void**>(&player)), S_OK);
  int32_t state = -1;
  double seconds = -1;
  int width = 0, height = 0;
  EXPECT_EQ(player->GetState(1000, &state), S_OK);
  EXPECT_EQ(state, 0);
  EXPECT_EQ(player->GetDuration(&seconds), S_OK);
  EXPECT_NEAR(seconds, 3.0, 0.1);
  EXPECT_EQ(player->GetVideoSize(&width, &height), S_OK);
  // Both sizes are folded into one number, 320240, so a single comparison covers them.
  EXPECT_EQ(width * 1000 + height, 320 * 1000 + 240);

  HIMAGE reference = KIMLoadImageW(nullptr, Path("tenth.bmp").c_str(), nullptr, 0, 0);
  ASSERT_NE(reference, 0u);
  player->Pause();
  EXPECT_EQ(player->PutCurrentPosition(0.3), S_OK);
  EXPECT_EQ(player->GetCurrentPosition(&seconds), S_OK);
  // The position answers with the new time at once, while the picture may follow later; that is
  // why the frame below is polled for and the position is not.
  EXPECT_DOUBLE_EQ(seconds, 0.3);
  double psnr = 0;
  EXPECT_TRUE(WaitUntil([&] {
    HIMAGE frame = 0;
    if (player->GetCurrentImage(&frame) != S_OK) return false;
    EXPECT_EQ(KIMGetBitmapInfoHeader(frame)->biBitCount, 32);
    // The player delivers 32-bit frames, but Psnr steps through three bytes a pixel and the
    // reference is 24-bit, so the frame is converted first.
    const HIMAGE converted = KIMColorConvert(frame, 24, 0, 0, 0, nullptr, nullptr);
    psnr = Psnr(converted, reference);
    KIMDeleteImage(converted);
    KIMDeleteImage(frame);
    return psnr > 30;
  })) << psnr;
  KIMDeleteImage(reference);

  EXPECT_EQ(player->Run(), S_OK);
  // Starting from the 0.3 reached by the seek, a position of 0.6 proves that time moves on. The
  // test is for at least 0.6 because polling can step over the exact value.
  EXPECT_TRUE(WaitUntil([&] { return player->GetCurrentPosition(&seconds) == S_OK && seconds >= 0.6; }));
  EXPECT_EQ(player->Stop(), S_OK);
  player->GetCurrentPosition(&seconds);
  player->GetState(1000, &state);
  EXPECT_EQ(seconds, 0.0);
  EXPECT_EQ(state, 0);
  // NaN compares false with everything, so a simple range test could let it through; the player
  // has to refuse it explicitly.
  EXPECT_EQ(player->PutCurrentPosition(NAN), E_INVALIDARG);
  player->Release();
  video->Release();

  IKdaMediaFile* sound = KdaOpenMediaFileW(Path("tone.wav").c_str(), KDA_LOADED_AUDIO);
  ASSERT_NE(sound, nullptr);
  ASSERT_EQ(sound->QueryInterface(IID_IKdaMediaPlayer, reinterpret_cast<void**>(&player)), S_OK);
  HIMAGE none = 0;
  // A record without video answers E_NOINTERFACE here, unlike GetFrame on the file object, which
  // gives E_FAIL for sound.
  EXPECT_EQ(player->GetCurrentImage(&none), E_NOINTERFACE);
  EXPECT_EQ(player->GetVideoSize(&width, &height), E_NOINTERFACE);
  double duration = 0;
  player->GetDuration(&duration);
  player->Run();
  // Exact equality can be waited for because the position stops at the duration instead of running
  // past it. The one-second tone ends well within the wait.
  EXPECT_TRUE(WaitUntil([&] { return player->GetCurrentPosition(&seconds) == S_OK && seconds == duration; }));
  player->GetState(1000, &state);
  EXPECT_EQ(state, 2);
  player->Release();
  sound->Release();
}

// A sound whose server goes while it plays tells its owner why it ended: the state is paused
// where the sound stopped and GetState answers KDA_E_MEDIA_SOUND_LOST; a stop clears it.
TEST_F(MediaFiles, APlayerWhoseSoundServerGoesSaysSo) {
  if (!fs::exists(kp::media::test::PrivateSoundServer::kProgram)) GTEST_SKIP() << "no sound server program";
  // Five seconds of sound leave plenty still to play when the server is killed shortly after 0.3
  // s.
  Make({"-f", "lavfi", "-i", "sine=frequency=440:duration=5", (Dir() / "long.wav").string()});
  kp::media::test::PrivateSoundServer server;
  // The player connects once, when it is made: the server must answer by then.
  ASSERT_NE(server.Connect(), nullptr);
  IKdaMediaFile* sound = KdaOpenMediaFileW(Path("long.wav").c_str(), KDA_LOADED_AUDIO);
  ASSERT_NE(sound, nullptr);
  IKdaMediaPlayer* player = nullptr;
  ASSERT_EQ(sound->QueryInterface(IID_IKdaMediaPlayer, reinterpret_cast<void**>(&player)), S_OK);
  int32_t state = -1;
  double seconds = 0;
  ASSERT_EQ(player->Run(), S_OK);
  ASSERT_TRUE(WaitUntil([&] { return player->GetCurrentPosition(&seconds) == S_OK && seconds >= 0.3; }));
  EXPECT_EQ(player->GetState(1000, &state), S_OK);
  server.Kill();
  HRESULT answer = S_OK;
  // WaitUntil asks again after its first success, so the lost-sound answer must persist over
  // repeated GetState calls and not be reported just once.
  EXPECT_TRUE(WaitUntil([&] { return (answer = player->GetState(1000, &state)) != S_OK; }));
  EXPECT_EQ(answer, KDA_E_MEDIA_SOUND_LOST);
  EXPECT_EQ(state, 1);
  player->GetCurrentPosition(&seconds);
  // The position has to stay well short of the 5 s end, which shows that the player did not carry
  // on by the system clock after losing the server.
  EXPECT_LT(seconds, 4.0);
  EXPECT_EQ(player->Stop(), S_OK);
  EXPECT_EQ(player->GetState(1000, &state), S_OK);
  EXPECT_EQ(state, 0);
  player->Release();
  sound->Release();
}

TEST_F(MediaFiles, VideoThumbnailsOnlyWhenTheContextAsks) {
  // The fixture starts only the library, so this test starts the media layer itself and closes its
  // context before the matching KdaDone.
  ASSERT_EQ(KdaInit(), 1);
  tagKdaContext* context = KdaContextCreate_V6W(0, 0);
  KdaLoadedImage record{};
  EXPECT_EQ(KdaLoadMediaFileW(context, Path("clip.avi").c_str(), KDA_LOAD_THUMBNAIL, &record, nullptr, nullptr, nullptr), 0);
  ASSERT_EQ(KdaVideoPreviewEnable(context, TRUE), S_OK);
  ASSERT_EQ(KdaLoadMediaFileW(context, Path("clip.avi").c_str(), KDA_LOAD_THUMBNAIL, &record, nullptr, nullptr, nullptr), 1);
  ASSERT_EQ(record.kind, KDA_LOADED_IMAGE);
  // No size is passed to the load; the result fits the 160 x 120 that a new context starts with.
  EXPECT_EQ(KIMWidth(reinterpret_cast<HIMAGE>(record.object)), 160);
  EXPECT_EQ(KIMHeight(reinterpret_cast<HIMAGE>(record.object)), 120);
  KdaFreeLoadedImage(&record);
  KdaContextClose(context);
  KdaDone();
}

// The low byte comes first: 0xF1FA is stored as FA F1. U32 builds on this by writing the low word
// first.
std::string U16(uint32_t v) { return {static_cast<char>(v), static_cast<char>(v >> 8)}; }
std::string U32(uint32_t v) { return U16(v & 0xFFFF) + U16(v >> 16); }
// The length field counts its own 6-byte head, so the 800 pixel bytes make a chunk of 806.
std::string Chunk(uint16_t type, const std::string& data) { return U32(static_cast<uint32_t>(6 + data.size())) + U16(type) + data; }

// A one-frame FLC animation of 40 x 20: its left half colour 1 (red), its right half colour 2
// (blue), stored uncompressed.
std::string RedBlueFlic() {
  // The zero bytes are appended as single characters because a string literal would end at the
  // first of them. The four bytes before the colours are why the entries below are offset by 4.
  std::string palette = U16(1) + '\0' + '\0' + std::string(768, '\0');
  palette[4 + 3] = static_cast<char>(255);
  // Entry 2 starts at byte 6 and blue is its third byte, hence 8. For red it is the first byte of
  // entry 1, at 3.
  palette[4 + 8] = static_cast<char>(255);
  std::string pixels;
  for (int y = 0; y < 20; ++y) pixels += std::string(20, '\1') + std::string(20, '\2');
  const std::string chunks = Chunk(4, palette) + Chunk(16, pixels);
  // The frame length includes its 16-byte head: 16 + 778 + 806 = 1600.
  const std::string frame = U32(static_cast<uint32_t>(16 + chunks.size())) + U16(0xF1FA) + U16(2) + std::string(8, '\0') + chunks;
  std::string header = U32(0) + U16(0xAF12) + U16(1) + U16(40) + U16(20) + U16(8) + U16(0) + U32(50);
  header.resize(128, '\0');
  // The first frame follows directly after the 128-byte header, so that is the offset stored here.
  header.replace(80, 4, U32(128));
  std::string file = header + frame;
  // The total is known only now, 128 + 1600 = 1728. It replaces four bytes with four, so nothing
  // behind it moves.
  file.replace(0, 4, U32(static_cast<uint32_t>(file.size())));
  return file;
}

TEST_F(MediaFiles, AnimationsLoadAsDecodersAndPreviewTheirFirstFrame) {
  kelvo::test::WriteFileBytes(Dir() / "anim.flc", RedBlueFlic());
  KdaLoadedImage record{};
  ASSERT_EQ(KdaGetFileImageW(nullptr, Path("anim.flc").c_str(), &record), 1);
  ASSERT_EQ(record.kind, KDA_LOADED_ANIMATION);
  EXPECT_EQ(static_cast<FLICFile*>(record.object)->width, 40);
  KdaFreeLoadedImage(&record);
  EXPECT_EQ(record.object, nullptr);

  int error = 1;
  const HIMAGE preview = KdaLoadFilePreviewW(nullptr, 160, 120, Path("anim.flc").c_str(), nullptr, &error);
  ASSERT_NE(preview, 0u);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(KIMbpp(preview), 24);
  // An animation smaller than the box is not enlarged: it stays 40 wide although 160 was allowed.
  EXPECT_EQ(KIMWidth(preview), 40);
  // All rows of the picture are alike, so it makes no difference which one is stored first. Pixels
  // are in blue, green, red order, which puts red at byte 2 and the last pixel's blue at 39 * 3 =
  // 117.
  const BYTE* row = KIMGetBits(preview);
  EXPECT_EQ(row[2], 255);    // red on the left
  EXPECT_EQ(row[39 * 3], 255);  // blue on the right
  EXPECT_EQ(row[39 * 3 + 2], 0);
  KIMDeleteImage(preview);
  // The extension alone is not enough: content that is no animation makes both the loader and the
  // preview fail.
  kelvo::test::WriteFileBytes(Dir() / "broken.flc", "not an animation");
  EXPECT_EQ(KdaGetFileImageW(nullptr, Path("broken.flc").c_str(), &record), 0);
  EXPECT_EQ(KdaLoadFilePreviewW(nullptr, 160, 120, Path("broken.flc").c_str(), nullptr, &error), 0u);
  EXPECT_EQ(error, -1);
}

}  // namespace
