// SPDX-License-Identifier: GPL-3.0-or-later
// Playing in the preview control on the headless host: GIFs made by ImageMagick step their
// frames on the virtual clock by the delays `identify` reads from the file and loop as often
// as the file says, and a FLIC file written here loops at its speed; play, pause, stop and
// toggle move between the states, a finished record is noticed at the next press, and the
// state carries over to the next record. A video made by ffmpeg plays through its player:
// duration as ffprobe measures it, seek, its window fitted in the control, stop showing the
// first frame, its end noticed at the next press. The media bar's buttons and slider drive the
// control and follow it.
#include "klu/viewer/media_bar.h"
#include "klu/viewer/preview_ctrl.h"
#include "klu/viewer/preview_wnd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "kba/kim.h"
#include "kba/kim_loading.h"
#include "kba/media_files.h"
#include "kba/media_loader.h"
#include "kba/runtime.h"
#include "klu/browser/frame/tests/photo_folder.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/tests/language_module.h"
#include "platform/gdi/blit.h"
#include "platform/shell/file_info.h"
#include "platform/gdi/dc.h"
#include "platform/ui/host_null.h"
#include "platform/ui/message_log.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
namespace null_host = kp::ui::null_host;

constexpr int kClientWidth = 200, kClientHeight = 100;
constexpr COLORREF kFrameColours[] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)};

std::array<LONG, 4> Edges(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

// A child's rectangle in its parent's client coordinates.
std::array<LONG, 4> PlaceOf(HWND child) {
  RECT r{};
  GetWindowRect(child, &r);
  MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&r), 2);
  return Edges(r);
}

// A FLC file of three 40x30 frames of palette indexes 1, 2 and 3 (red, green and blue), the
// palette in the first frame, `speed` milliseconds a frame.
void WriteFlic(const fs::path& path, uint32_t speed) {
  std::vector<uint8_t> bytes;
  const auto put = [&](uint32_t value, int size) {
    for (int i = 0; i < size; ++i) bytes.push_back(i < 4 ? static_cast<uint8_t>(value >> (8 * i)) : 0);
  };
  constexpr int kWidth = 40, kHeight = 30;
  put(0, 4);  // file size, patched below
  put(0xAF12, 2);
  put(3, 2);
  put(kWidth, 2);
  put(kHeight, 2);
  put(8, 2);
  put(3, 2);
  put(speed, 4);
  bytes.resize(80);
  put(128, 4);  // the first frame
  bytes.resize(128);
  for (int frame = 0; frame < 3; ++frame) {
    const uint32_t palette = frame == 0 ? 6 + 2 + 2 + 768 : 0;
    put(16 + palette + 6 + kWidth * kHeight, 4);
    put(0xF1FA, 2);
    put(frame == 0 ? 2 : 1, 2);
    put(0, 8);
    if (palette) {
      put(palette, 4);
      put(4, 2);  // 256 colours
      put(1, 2);
      put(0, 1);
      put(0, 1);  // all 256 entries
      for (int entry = 0; entry < 256; ++entry) {
        put(entry == 1 ? 255 : 0, 1);
        put(entry == 2 ? 255 : 0, 1);
        put(entry == 3 ? 255 : 0, 1);
      }
    }
    put(6 + kWidth * kHeight, 4);
    put(16, 2);  // the pixels as they are
    bytes.insert(bytes.end(), kWidth * kHeight, static_cast<uint8_t>(frame + 1));
  }
  const auto size = static_cast<uint32_t>(bytes.size());
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(size >> (8 * i));
  FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_TRUE(file);
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}

// What the owner hears of the control: play states in order and the position reports; it
// passes both on to a media bar when it has one, as the preview windows do.
class Listener : public CKluPreviewCtrl::Customize {
 public:
  void OnPositionChanged() override {
    positionTimes.push_back(null_host::Now());
    float position = 0, duration = 0;
    if (bar && ctrl->GetDuration(&duration) && ctrl->GetPosition(&position)) bar->SetPosition(position, duration);
  }
  void OnPlayStateChanged() override {
    states.push_back(ctrl->GetPlayState());
    if (bar) bar->SetPlayState(ctrl->GetPlayState());
  }
  CKluPreviewCtrl* ctrl = nullptr;
  CKluMediaBar* bar = nullptr;
  std::vector<int> states;
  std::vector<uint64_t> positionTimes;
};

// The preview window as far as the media bar needs it: it owns the control.
class Owner : public CKluPreviewRenderingBase {
 public:
  void RecalcLayout(BOOL) override {}
  void Reload() override {}
};

class PreviewMediaTest : public testing::Test {
 protected:
  void SetUp() override {
    KbaInit();
    ASSERT_TRUE(kp::ui::RegisterStandardControlClasses());
    theThemeManager.Initialize(1, 0, 100, 0);
    parent_ = CreateWindowExW(0, log_.ClassName().c_str(), nullptr, WS_POPUP | WS_VISIBLE, 100, 100, 400, 300,
                              nullptr, nullptr, nullptr, nullptr);
    owner_.CWnd::Attach(parent_);
    ASSERT_TRUE(Ctrl().Create(&owner_, RECT{0, 0, kClientWidth, kClientHeight}, 100));
    listener_.ctrl = &Ctrl();
    Ctrl().SetCustomize(&listener_);
    folder_ = kelvo::test::MakeTempDir("preview_media");
    records_.reserve(8);  // the control keeps pointers to them
  }
  void TearDown() override {
    Ctrl().DestroyWindow();
    for (KdaLoadedImage& r : records_) KdaFreeLoadedImage(&r);
    owner_.Detach();
    DestroyWindow(parent_);
    theThemeManager.Release();
    KbaDone();
    fs::remove_all(folder_);
  }
  CKluPreviewCtrl& Ctrl() { return owner_.GetPreviewCtrl(); }

  // A program's standard output; the test fails when it does not run cleanly.
  static std::string Run(const std::vector<std::string>& command) {
    const auto result = kelvo::test::RunProgram("/usr/bin/env", command);
    EXPECT_EQ(0, result.exit_code) << command[0] << ": " << result.err;
    return result.out;
  }
  // A 40x30 GIF of red, green and blue frames with the delays (hundredths) and loop count.
  fs::path MakeGif(const std::string& name, const int (&delays)[3], int loops) {
    const fs::path gif = folder_ / name;
    std::vector<std::string> make{"convert", "-size", "40x30"};
    for (int i = 0; i < 3; ++i) {
      static const char* const colours[] = {"xc:red", "xc:lime", "xc:blue"};
      make.insert(make.end(), {"-delay", std::to_string(delays[i]), colours[i]});
    }
    make.insert(make.end(), {"-loop", std::to_string(loops), gif.string()});
    Run(make);
    return gif;
  }
  KdaLoadedImage* Load(const fs::path& file) {
    records_.push_back(KdaLoadedImage{});
    EXPECT_TRUE(KdaGetFileImageW(nullptr, file.wstring().c_str(), &records_.back())) << file;
    return &records_.back();
  }
  COLORREF Pixel(int x, int y) {
    const HDC dc = GetDC(Ctrl().m_hWnd);
    const COLORREF colour = GetPixel(dc, x, y);
    ReleaseDC(Ctrl().m_hWnd, dc);
    return colour;
  }
  float Position() {
    float position = -1;
    EXPECT_TRUE(Ctrl().GetPosition(&position));
    return position;
  }

  null_host::Scope host_;
  null_host::MessageLog log_{L"PreviewMediaOwner"};
  HWND parent_ = nullptr;
  Owner owner_;
  Listener listener_;
  std::vector<KdaLoadedImage> records_;
  fs::path folder_;
};

// Delays of 0, 2 and 7 hundredths play as 100, 100 and 70 ms; the frame changes at the first
// 25 ms step past its delay, and an endless GIF goes round again. Each frame is on screen.
TEST_F(PreviewMediaTest, AGifStepsItsFramesByTheDelaysItStores) {
  const fs::path gif = MakeGif("delays.gif", {0, 2, 7}, 0);
  ASSERT_EQ("0 2 7 ", Run({"identify", "-format", "%T ", gif.string()}));
  KdaLoadedImage* record = Load(gif);
  ASSERT_EQ(KDA_LOADED_FRAMES, record->kind);
  ASSERT_TRUE(Ctrl().SetImage(record, -1, FALSE));
  EXPECT_EQ(2, Ctrl().GetPlayState()) << "a new control resumes playing";
  null_host::AdvanceClock(0);
  const COLORREF centre = Pixel(kClientWidth / 2, kClientHeight / 2);
  EXPECT_EQ(kFrameColours[0], centre);
  const unsigned shownMs[] = {100, 100, 70};
  listener_.positionTimes.clear();
  for (int step = 1; step <= 4; ++step) {
    SCOPED_TRACE(step);
    const int shown = (step - 1) % 3, next = step % 3;
    const size_t before = listener_.positionTimes.size();
    null_host::AdvanceClock(shownMs[shown] / 25 * 25 + 25 + (step == 1 ? 25 : 0));
    ASSERT_EQ(before + 1, listener_.positionTimes.size()) << "one change";
    EXPECT_EQ(next, static_cast<int>(Position()));
    EXPECT_EQ(kFrameColours[next], Pixel(kClientWidth / 2, kClientHeight / 2));
    if (step > 1) {
      EXPECT_EQ(shownMs[shown] / 25 * 25 + 25, listener_.positionTimes[before] - listener_.positionTimes[before - 1]);
    }
  }
  // The 40x30 animation is shown at its size in the middle, the rest is the background.
  EXPECT_EQ(theThemeManager.GetColorScheme(TRUE)->clrWindow, Pixel(5, 5));
}

// A FLIC animation loops endlessly at its speed, decoding on from the frame shown or, for a
// frame before it, from the start; each frame in the palette of the file.
TEST_F(PreviewMediaTest, AFlicAnimationLoopsAtItsSpeedAndSeeksBack) {
  const fs::path flic = folder_ / "three.flc";
  WriteFlic(flic, 50);
  KdaLoadedImage* record = Load(flic);
  ASSERT_EQ(KDA_LOADED_ANIMATION, record->kind);
  ASSERT_TRUE(Ctrl().SetImage(record, -1, FALSE));
  null_host::AdvanceClock(0);
  const POINT centre{kClientWidth / 2, kClientHeight / 2};
  EXPECT_EQ(kFrameColours[0], Pixel(centre.x, centre.y));
  null_host::AdvanceClock(100);  // the first step starts the measurement; 75 ms shows the next
  for (int frame : {1, 2, 0, 1}) {
    SCOPED_TRACE(frame);
    EXPECT_EQ(frame, static_cast<int>(Position()));
    EXPECT_EQ(kFrameColours[frame], Pixel(centre.x, centre.y));
    null_host::AdvanceClock(75);
  }
  Ctrl().Pause();
  for (float seek : {0.0f, 2.0f, 1.0f}) {
    SCOPED_TRACE(seek);
    Ctrl().Seek(seek);
    EXPECT_EQ(kFrameColours[static_cast<int>(seek)], Pixel(centre.x, centre.y));
  }
}

// The play states as the media bar and the preview panel press them, on a GIF that plays once:
// each step's action, the state and frame after it, and the states the owner heard.
TEST_F(PreviewMediaTest, PlayPauseStopAndToggleMoveBetweenTheStatesAndNoticeTheEnd) {
  const fs::path gif = MakeGif("once.gif", {10, 10, 10}, 1);
  KdaLoadedImage* record = Load(gif);
  struct Step {
    const char* what;
    std::function<void()> action;
    int state, frame;
    std::vector<int> heard;
  };
  CKluPreviewCtrl& c = Ctrl();
  const Step steps[] = {
      {"shown with the resume state of a new control", [&] { c.SetImage(record, -1, FALSE); }, 2, 0, {2}},
      {"a frame on", [&] { null_host::AdvanceClock(150); }, 2, 1, {}},
      {"pause", [&] { c.Pause(); }, 1, 1, {1}},
      {"the paused animation holds its frame", [&] { null_host::AdvanceClock(500); }, 1, 1, {}},
      {"pause again changes nothing", [&] { c.Pause(); }, 1, 1, {}},
      {"toggle plays", [&] { c.TogglePlay(); }, 2, 1, {2}},
      {"stop rewinds", [&] { c.Stop(); }, 0, 0, {0}},
      {"stop again changes nothing", [&] { c.Stop(); }, 0, 0, {}},
      {"toggle plays from the start", [&] { c.TogglePlay(); }, 2, 0, {2}},
      {"played once it stays on its last frame, still playing", [&] { null_host::AdvanceClock(2000); }, 2, 2, {}},
      {"play notices the end and plays again from frame 0", [&] { c.Play(); }, 2, 0, {0, 2}},
      {"and once more to the end", [&] { null_host::AdvanceClock(2000); }, 2, 2, {}},
      {"pause notices the end and pauses at frame 0", [&] { c.Pause(); }, 1, 0, {0, 1}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    listener_.states.clear();
    step.action();
    EXPECT_EQ(step.state, c.GetPlayState());
    EXPECT_EQ(step.frame, static_cast<int>(Position()));
    EXPECT_EQ(step.heard, listener_.states);
  }
}

// Clear keeps the state of a shown animation for the next record: a playing one plays the next
// at once, a paused one does not; still images keep what was kept.
TEST_F(PreviewMediaTest, TheNextRecordPlaysAtOnceOnlyWhenThePreviousWasPlaying) {
  KdaLoadedImage* first = Load(MakeGif("a.gif", {10, 10, 10}, 0));
  KdaLoadedImage* second = Load(MakeGif("b.gif", {10, 10, 10}, 0));
  records_.push_back(KdaLoadedImage{KDA_LOADED_IMAGE, reinterpret_cast<void*>(KIMCreateImage(8, 8, 24)), 0});
  KdaLoadedImage* still = &records_.back();
  struct Case {
    const char* what;
    std::function<void()> before;
    int kept;
  };
  const Case cases[] = {
      {"playing", [] {}, 2},
      {"paused", [&] { Ctrl().Pause(); }, 1},
      {"stopped", [&] { Ctrl().Stop(); }, 0},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    Ctrl().Clear(TRUE, TRUE);
    Ctrl().SetResumePlayState(2);
    ASSERT_TRUE(Ctrl().SetImage(first, -1, FALSE));
    test.before();
    EXPECT_EQ(test.kept, Ctrl().GetPlayStateToKeep());
    ASSERT_TRUE(Ctrl().SetImage(still, -1, FALSE));
    EXPECT_EQ(test.kept, Ctrl().GetPlayStateToKeep()) << "a still image hands on what was kept";
    ASSERT_TRUE(Ctrl().SetImage(second, -1, FALSE));
    EXPECT_EQ(test.kept == 2 ? 2 : 0, Ctrl().GetPlayState());
  }
}

// Durations and positions in frames, seeks to the nearest frame within the animation; records
// of other kinds and a null out answer FALSE with 0.
TEST_F(PreviewMediaTest, AnAnimationSeeksToTheNearestFrame) {
  KdaLoadedImage* record = Load(MakeGif("seek.gif", {10, 10, 10}, 0));
  float out = -1;
  EXPECT_FALSE(Ctrl().GetDuration(&out));
  EXPECT_EQ(0, out) << "without a record";
  Ctrl().SetResumePlayState(0);
  ASSERT_TRUE(Ctrl().SetImage(record, -1, FALSE));
  EXPECT_FALSE(Ctrl().GetDuration(nullptr));
  ASSERT_TRUE(Ctrl().GetDuration(&out));
  EXPECT_EQ(2, out);
  const struct {
    float seek;
    int frame;
  } seeks[] = {{2.6f, 2}, {0.4f, 0}, {1.5f, 2}, {7, 2}, {-3, 0}, {0.5f, 1}, {NAN, 1}};
  for (const auto& s : seeks) {
    SCOPED_TRACE(s.seek);
    Ctrl().Seek(s.seek);
    EXPECT_EQ(s.frame, static_cast<int>(Position()));
    EXPECT_EQ(kFrameColours[s.frame], Pixel(kClientWidth / 2, kClientHeight / 2));
  }
  records_.push_back(KdaLoadedImage{KDA_LOADED_IMAGE, reinterpret_cast<void*>(KIMCreateImage(8, 8, 24)), 0});
  ASSERT_TRUE(Ctrl().SetImage(&records_.back(), -1, FALSE));
  out = -1;
  EXPECT_FALSE(Ctrl().GetPosition(&out));
  EXPECT_EQ(0, out);
}

// A 160x120 clip made by ffmpeg: duration against ffprobe, seek, the video window fitted in
// the control, play and the end noticed at the next press, stop on the first frame, paused.
TEST_F(PreviewMediaTest, AVideoPlaysThroughItsPlayerInItsFittedWindow) {
  const fs::path clip = folder_ / "clip.mp4";
  Run({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=160x120:rate=25:duration=1", "-pix_fmt",
       "yuv420p", clip.string()});
  const double probed = std::stod(
      Run({"ffprobe", "-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", clip.string()}));
  KdaLoadedImage* record = Load(clip);
  ASSERT_EQ(KDA_LOADED_VIDEO, record->kind);
  Ctrl().SetResumePlayState(0);
  ASSERT_TRUE(Ctrl().SetImage(record, -1, FALSE));
  float duration = 0;
  ASSERT_TRUE(Ctrl().GetDuration(&duration));
  EXPECT_NEAR(probed, duration, 0.002);
  EXPECT_EQ(0, Position());

  // The 4:3 video fitted in the 2:1 control: 133x100 in the middle; the margins are the control's.
  const HWND video = FindWindowExW(Ctrl().m_hWnd, nullptr, L"KdaVideoWindow", nullptr);
  ASSERT_TRUE(video);
  EXPECT_TRUE(IsWindowVisible(video));
  EXPECT_EQ(Edges(RECT{33, 0, 166, 100}), PlaceOf(video));
  null_host::AdvanceClock(0);
  EXPECT_EQ(theThemeManager.GetColorScheme(TRUE)->clrWindow, Pixel(5, 50));

  Ctrl().Seek(0.6f);
  EXPECT_NEAR(0.6, Position(), 0.001);
  listener_.states.clear();
  Ctrl().Play();
  EXPECT_EQ(2, Ctrl().GetPlayState());
  // Played to its end the video still reports playing, and the poll keeps telling the owner.
  ASSERT_TRUE(browser_test::WaitUntil([&] { return Position() >= duration; })) << "the video did not reach its end";
  EXPECT_NEAR(duration, Position(), 0.001);
  const size_t polls = listener_.positionTimes.size();
  null_host::AdvanceClock(1000);
  EXPECT_EQ(polls + 3, listener_.positionTimes.size()) << "every 333 ms";
  EXPECT_EQ(2, Ctrl().GetPlayState());
  Ctrl().TogglePlay();
  EXPECT_EQ((std::vector<int>{2, 0, 2}), listener_.states) << "the end noticed, then played again";
  EXPECT_LT(Position(), 0.5);
  Ctrl().Stop();
  EXPECT_EQ(0, Ctrl().GetPlayState());
  EXPECT_NEAR(0, Position(), 0.05);
  kp::ComPtr<IKdaMediaPlayer> player;
  ASSERT_EQ(S_OK, static_cast<IKdaMediaFile*>(record->object)->QueryInterface(IID_IKdaMediaPlayer, player.PutVoid()));
  int32_t state = -1;
  player->GetState(0, &state);
  EXPECT_EQ(1, state) << "stopped on the first frame, paused";
  EXPECT_TRUE(IsWindowVisible(video));

  // Leaving the video hides its window and takes it out of the control.
  Ctrl().Clear(TRUE, TRUE);
  EXPECT_FALSE(IsWindowVisible(video));
  player->GetState(0, &state);
  EXPECT_EQ(0, state);
}

// A sound made by sox shows its file's icon from the system image list in the middle of the
// background, opens no video window, plays, and stop rewinds it.
TEST_F(PreviewMediaTest, ASoundShowsItsIconAndPlaysWithoutAWindow) {
  const fs::path sound = folder_ / "tone.wav";
  Run({"sox", "-n", "-r", "8000", "-c", "1", sound.string(), "synth", "1", "sine", "440"});
  SHFILEINFOW info{};
  ASSERT_TRUE(SHGetFileInfoW(sound.wstring().c_str(), 0, &info, sizeof info, SHGFI_SYSICONINDEX));
  KdaLoadedImage* record = Load(sound);
  ASSERT_EQ(KDA_LOADED_AUDIO, record->kind);
  Ctrl().SetResumePlayState(0);
  ASSERT_TRUE(Ctrl().SetImage(record, info.iIcon, FALSE));
  null_host::AdvanceClock(0);
  const COLORREF background = theThemeManager.GetColorScheme(TRUE)->clrWindow;
  // What is not the background lies in the 32x32 square in the middle, centred.
  RECT drawn{kClientWidth, kClientHeight, -1, -1};
  for (int y = 0; y < kClientHeight; ++y) {
    for (int x = 0; x < kClientWidth; ++x) {
      if (Pixel(x, y) == background) continue;
      drawn = RECT{std::min<LONG>(drawn.left, x), std::min<LONG>(drawn.top, y), std::max<LONG>(drawn.right, x + 1),
                   std::max<LONG>(drawn.bottom, y + 1)};
    }
  }
  ASSERT_LT(drawn.left, drawn.right) << "no icon";
  EXPECT_GE(drawn.left, kClientWidth / 2 - 16);
  EXPECT_LE(drawn.right, kClientWidth / 2 + 16);
  EXPECT_GE(drawn.top, kClientHeight / 2 - 16);
  EXPECT_LE(drawn.bottom, kClientHeight / 2 + 16);
  EXPECT_LE(std::abs((drawn.left + drawn.right) - kClientWidth), 4) << drawn.left << ".." << drawn.right;
  EXPECT_EQ(nullptr, FindWindowExW(Ctrl().m_hWnd, nullptr, L"KdaVideoWindow", nullptr));
  float duration = 0;
  ASSERT_TRUE(Ctrl().GetDuration(&duration));
  EXPECT_NEAR(1, duration, 0.01);
  Ctrl().Play();
  EXPECT_EQ(2, Ctrl().GetPlayState());
  EXPECT_TRUE(browser_test::WaitUntil([&] { return Position() > 0; })) << "the sound does not advance";
  Ctrl().Stop();
  EXPECT_EQ(0, Ctrl().GetPlayState());
  EXPECT_NEAR(0, Position(), 0.05);
}

// The bar's play and stop buttons and its slider, pressed and dragged on the headless host,
// drive the control; what the control reports moves the bar, except while the slider is held.
TEST_F(PreviewMediaTest, TheMediaBarDrivesTheControlAndFollowsIt) {
  const KluLanguageModule language;
  CKluMediaBar bar;
  bar.owner = &owner_;
  ASSERT_TRUE(bar.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, RECT{0, 200, 400, 200 + CKluMediaBar::GetHeight()},
                         &owner_, 101));
  listener_.bar = &bar;
  CString text;
  bar.playButton.GetWindowText(text);
  EXPECT_EQ(CString(L"Pause"), text) << "before the first state arrives";
  // The slider's placement in the 400x28 bar: right of the buttons, to the bar's right edge.
  EXPECT_EQ(Edges(RECT{53, 2, 400, 25}), PlaceOf(bar.slider.m_hWnd));

  KdaLoadedImage* record = Load(MakeGif("bar.gif", {10, 10, 10}, 0));
  Ctrl().SetResumePlayState(0);
  ASSERT_TRUE(Ctrl().SetImage(record, -1, FALSE));
  const auto centre = [](HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  };
  null_host::Click(centre(bar.playButton.m_hWnd));
  EXPECT_EQ(2, Ctrl().GetPlayState());
  EXPECT_EQ(2, bar.GetPlayState());
  bar.playButton.GetWindowText(text);
  EXPECT_EQ(CString(L"Pause"), text);
  null_host::AdvanceClock(150);
  EXPECT_EQ(1, Position());
  EXPECT_EQ(2, bar.slider.GetMaximum());
  EXPECT_EQ(1, bar.slider.GetValue());
  null_host::Click(centre(bar.playButton.m_hWnd));
  EXPECT_EQ(1, Ctrl().GetPlayState());
  bar.playButton.GetWindowText(text);
  EXPECT_EQ(CString(L"Play"), text);

  // A press at the track's right end seeks to the last frame at once; while the thumb is held
  // the control's reports do not move it.
  RECT track{};
  GetWindowRect(bar.slider.m_hWnd, &track);
  const POINT end{track.right - 2, (track.top + track.bottom) / 2};
  null_host::MouseDown(end);
  EXPECT_EQ(2, Position());
  EXPECT_EQ(2, bar.slider.GetValue());
  Ctrl().Seek(0);
  EXPECT_EQ(0, Position());
  EXPECT_EQ(2, bar.slider.GetValue()) << "held by the user";
  null_host::MouseUp(end);
  Ctrl().Seek(1);
  EXPECT_EQ(1, bar.slider.GetValue());

  null_host::Click(centre(bar.stopButton.m_hWnd));
  EXPECT_EQ(0, Ctrl().GetPlayState());
  EXPECT_EQ(0, Position());
  EXPECT_EQ(0, bar.slider.GetValue());

  bar.SetPosition(0, 0);
  EXPECT_EQ(0, bar.slider.GetMaximum());
  EXPECT_EQ(0, bar.slider.GetValue()) << "a duration of 0 leaves the slider at 0";
  listener_.bar = nullptr;
  bar.DestroyWindow();
}

}  // namespace
