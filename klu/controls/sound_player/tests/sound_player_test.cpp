// SPDX-License-Identifier: GPL-3.0-or-later
// The sound player on the fake sound device and the headless host's virtual clock: what it
// plays (byte for byte against the decoded files sox made), when it ends and clears its holder,
// pausing, looping, lists, release mid-play, a second play after the first, voice notes inside
// JPEG files, and what it refuses.
#include "klu/controls/sound_player/sound_player.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kba/kim_audio_notes.h"
#include "kba/runtime.h"
#include "platform/media/decoder.h"
#include "platform/media/fake_device.h"
#include "platform/media/tests/sound_checks.h"
#include "platform/ui/host_null.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
namespace null_host = kp::ui::null_host;
using Bytes = std::vector<uint8_t>;

Bytes Repeat(const Bytes& bytes, int times) {
  Bytes out;
  for (int i = 0; i < times; ++i) out.insert(out.end(), bytes.begin(), bytes.end());
  return out;
}

Bytes Join(const std::vector<Bytes>& pieces) {
  Bytes out;
  for (const Bytes& piece : pieces) out.insert(out.end(), piece.begin(), piece.end());
  return out;
}

class SoundPlayerTest : public testing::Test {
 protected:
  void SetUp() override {
    KbaInit();
    UseSoundPlayerDevice(&device_);
    folder_ = kelvo::test::MakeTempDir("player");
    ASSERT_TRUE(parent_.CreateEx(0, nullptr, L"Owner", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr));
    focus_ = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE, 0, 0, 100, 20, parent_.m_hWnd, nullptr, nullptr,
                             nullptr);
    SetFocus(focus_);
  }
  void TearDown() override {
    ReleaseMediaPlayer(&holder_);
    parent_.DestroyWindow();
    UseSoundPlayerDevice(nullptr);
    KbaDone();
  }

  // A sine tone made by sox (8000 Hz mono 16-bit: 16 bytes a millisecond), and its decoded PCM.
  Bytes Tone(const std::string& name, double seconds, int frequency = 440) {
    const fs::path path = folder_ / name;
    kp::media::test::Sox({"-n", "-r", "8000", "-c", "1", "-b", "16", path.string(), "synth", std::to_string(seconds),
                          "sine", std::to_string(frequency), "vol", "0.5"});
    kp::media::DecodedSound sound;
    EXPECT_EQ(kp::media::DecodeFile(path.string(), {}, &sound), kp::media::Status::kOk);
    return sound.samples;
  }
  // An image whose sound file lies beside it.
  std::wstring ImageWithNote(const std::string& name, double seconds, Bytes* note) {
    *note = Tone(name + ".wav", seconds);
    kelvo::test::WriteFileBytes(folder_ / (name + ".bmp"), "BM");
    return (folder_ / (name + ".bmp")).wstring();
  }
  // Moves the virtual clock in 10 ms steps, the device and the player's messages with it.
  void Run(uint32_t ms) {
    for (uint32_t t = 0; t < ms; t += 10) {
      null_host::AdvanceClock(10);
      device_.Pump();
      null_host::PumpMessages();
    }
  }
  BOOL Play(const std::wstring& source, BOOL loop = FALSE, BOOL list = FALSE) {
    return PlayMediaFile(&parent_, source.c_str(), &holder_, loop, list);
  }

  null_host::Scope host_;
  kp::media::FakeDevice device_{null_host::Now};
  fs::path folder_;
  CWnd parent_;
  HWND focus_ = nullptr;
  CDlgPlayer* holder_ = nullptr;
};

// An image's voice note plays once, through an invisible child of the parent that leaves the
// focus where it was, and the player closes at its end, clearing its holder.
TEST_F(SoundPlayerTest, PlaysAVoiceNoteToItsEndAndClosesItself) {
  Bytes note;
  const std::wstring image = ImageWithNote("photo", 0.25, &note);
  ASSERT_TRUE(PlayVoiceNote(&parent_, image.c_str(), &holder_));
  ASSERT_NE(holder_, nullptr);
  const HWND window = holder_->m_hWnd;
  EXPECT_EQ(GetParent(window), parent_.m_hWnd);
  EXPECT_FALSE(IsWindowVisible(window));
  EXPECT_EQ(GetFocus(), focus_);

  Run(150);
  EXPECT_NE(holder_, nullptr);
  EXPECT_EQ(device_.TakePlayed().size(), 150u * 16);
  Run(200);
  EXPECT_EQ(holder_, nullptr);
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(Join({Bytes(note.begin(), note.begin() + 150 * 16), device_.TakePlayed()}), note);
}

// Pausing holds the sound where it stands; resuming goes on from there.
TEST_F(SoundPlayerTest, PauseHoldsAndResumeGoesOn) {
  Bytes note;
  ASSERT_TRUE(Play(ImageWithNote("photo", 0.5, &note)));
  Run(200);
  EXPECT_TRUE(PauseMediaPlayer(&holder_, TRUE));
  Run(500);
  EXPECT_NE(holder_, nullptr);
  EXPECT_EQ(device_.TakePlayed().size(), 200u * 16);
  EXPECT_TRUE(PauseMediaPlayer(&holder_, FALSE));
  Run(400);
  EXPECT_EQ(holder_, nullptr);
  EXPECT_EQ(device_.TakePlayed(), Bytes(note.begin() + 200 * 16, note.end()));
}

// A looped file starts again from its beginning at its end, until released; a release mid-play
// stops the sound at once and clears the holder.
TEST_F(SoundPlayerTest, LoopRestartsUntilReleasedAndReleaseStopsAtOnce) {
  Bytes note;
  ASSERT_TRUE(Play(ImageWithNote("photo", 0.2, &note), TRUE));
  Run(700);
  const Bytes played = device_.TakePlayed();
  ASSERT_GE(played.size(), 3 * note.size());
  EXPECT_EQ(Bytes(played.begin(), played.begin() + 3 * note.size()), Repeat(note, 3));
  ASSERT_NE(holder_, nullptr);

  const HWND window = holder_->m_hWnd;
  EXPECT_TRUE(ReleaseMediaPlayer(&holder_));
  EXPECT_EQ(holder_, nullptr);
  EXPECT_FALSE(IsWindow(window));
  Run(300);
  EXPECT_TRUE(device_.TakePlayed().empty());
  EXPECT_TRUE(ReleaseMediaPlayer(&holder_));
  EXPECT_TRUE(PauseMediaPlayer(&holder_, FALSE));
}

// A player whose parent goes away ends with it: the sound stops and the holder is cleared.
TEST_F(SoundPlayerTest, PlayerEndsWithItsParent) {
  Bytes note;
  ASSERT_TRUE(Play(ImageWithNote("photo", 0.5, &note)));
  Run(100);
  parent_.DestroyWindow();
  EXPECT_EQ(holder_, nullptr);
  device_.TakePlayed();
  Run(300);
  EXPECT_TRUE(device_.TakePlayed().empty());
}

// A second play after releasing the first plays only the second sound, to its end.
TEST_F(SoundPlayerTest, SecondPlayReplacesTheFirst) {
  Bytes first, second;
  ASSERT_TRUE(Play(ImageWithNote("first", 0.5, &first)));
  Run(100);
  ReleaseMediaPlayer(&holder_);
  device_.TakePlayed();
  ASSERT_TRUE(Play(ImageWithNote("second", 0.2, &second)));
  EXPECT_NE(holder_, nullptr);
  Run(400);
  EXPECT_EQ(holder_, nullptr);
  EXPECT_EQ(device_.TakePlayed(), second);
}

// A list plays its files in order; looped it starts again at the first, else the player
// closes after the last. A missing entry stops the list silently and the player stays.
TEST_F(SoundPlayerTest, ListsPlayInOrderLoopedOrOnce) {
  const Bytes a = Tone("a.wav", 0.1, 300), b = Tone("b.wav", 0.15, 500), c = Tone("c.wav", 0.12, 700);
  const std::wstring list = (folder_ / "a.wav").wstring() + L'\0' + (folder_ / "b.wav").wstring() + L'\0' +
                            (folder_ / "c.wav").wstring() + L'\0' + L'\0';
  struct Case {
    BOOL loop;
    uint32_t run;
    bool open;
    Bytes played;
  };
  for (const Case& test : {Case{FALSE, 600, false, Join({a, b, c})}, Case{TRUE, 800, true, Join({a, b, c, a, b})}}) {
    SCOPED_TRACE(test.loop);
    ASSERT_TRUE(Play(list, test.loop, TRUE));
    Run(test.run);
    EXPECT_EQ(holder_ != nullptr, test.open);
    const Bytes played = device_.TakePlayed();
    ASSERT_GE(played.size(), test.played.size());
    EXPECT_EQ(Bytes(played.begin(), played.begin() + test.played.size()), test.played);
    ReleaseMediaPlayer(&holder_);
  }

  const std::wstring broken = (folder_ / "a.wav").wstring() + L'\0' + (folder_ / "gone.wav").wstring() + L'\0' +
                              (folder_ / "c.wav").wstring() + L'\0' + L'\0';
  ASSERT_TRUE(Play(broken, TRUE, TRUE));
  Run(500);
  EXPECT_NE(holder_, nullptr);
  EXPECT_EQ(device_.TakePlayed(), a);
  // Resuming a list stopped at a missing entry plays the last sound again from its beginning,
  // then goes on after the missing entry.
  PauseMediaPlayer(&holder_, FALSE);
  Run(300);
  const Bytes resumed = device_.TakePlayed(), expected = Join({a, c});
  ASSERT_GE(resumed.size(), expected.size());
  EXPECT_EQ(Bytes(resumed.begin(), resumed.begin() + expected.size()), expected);
}

// A video in a music list plays its sound (the player shows no picture).
TEST_F(SoundPlayerTest, VideoPlaysItsSound) {
  const fs::path video = folder_ / "clip.mkv";
  const auto made = kelvo::test::RunProgram(
      "/usr/bin/ffmpeg", {"-v", "error", "-f", "lavfi", "-i", "color=c=blue:s=32x32:d=0.3", "-f", "lavfi", "-i",
                          "sine=frequency=440:sample_rate=8000:duration=0.3", "-c:v", "ffv1", "-c:a", "pcm_s16le",
                          video.string()});
  ASSERT_EQ(made.exit_code, 0) << made.err;
  kp::media::DecodedSound sound;
  ASSERT_EQ(kp::media::DecodeFile(video.string(), {}, &sound), kp::media::Status::kOk);
  ASSERT_TRUE(Play(video.wstring() + L'\0' + L'\0', FALSE, TRUE));
  Run(600);
  EXPECT_EQ(holder_, nullptr);
  EXPECT_EQ(device_.TakePlayed(), sound.samples);
}

// A voice note inside a JPEG file plays from a temporary file, deleted with the player.
TEST_F(SoundPlayerTest, EmbeddedVoiceNotePlaysFromATemporaryFileDeletedAfter) {
  const fs::path photo = folder_ / "photo.jpg";
  ASSERT_EQ(kelvo::test::RunProgram("/usr/local/bin/convert", {"-size", "16x16", "xc:red", photo.string()}).exit_code,
            0);
  const Bytes note = Tone("note.wav", 0.2);
  ASSERT_TRUE(KbaJpegIntegrateAudioW(photo.wstring().c_str(), (folder_ / "note.wav").wstring().c_str()));
  fs::remove(folder_ / "note.wav");

  for (const bool release : {false, true}) {
    SCOPED_TRACE(release);
    ASSERT_TRUE(Play(photo.wstring()));
    const fs::path temporary = holder_->CurrentFile();
    EXPECT_NE(temporary.parent_path(), folder_);
    EXPECT_TRUE(fs::exists(temporary));
    Run(release ? 100 : 400);
    if (release) ReleaseMediaPlayer(&holder_);
    EXPECT_EQ(holder_, nullptr);
    EXPECT_FALSE(fs::exists(temporary));
    EXPECT_EQ(device_.TakePlayed(), release ? Bytes(note.begin(), note.begin() + 100 * 16) : note);
  }
}

// Nothing to play: FALSE, the holder unchanged, the device untouched, no temporary file left.
TEST_F(SoundPlayerTest, RefusesWhatCannotBePlayed) {
  kelvo::test::WriteFileBytes(folder_ / "silent.bmp", "BM");
  kelvo::test::WriteFileBytes(folder_ / "damaged.bmp", "BM");
  kelvo::test::WriteFileBytes(folder_ / "damaged.wav", "RIFF....WAVEnot a sound");
  const std::wstring empty_list(2, L'\0');
  for (const std::wstring& source : {(folder_ / "silent.bmp").wstring(), (folder_ / "damaged.bmp").wstring(),
                                     std::wstring(), empty_list, (folder_ / "gone.wav").wstring() + L'\0' + L'\0'}) {
    SCOPED_TRACE(kp::WideToUtf8(source));
    const BOOL list = source == empty_list || source.find(L"gone") != std::wstring::npos;
    EXPECT_FALSE(Play(source, FALSE, list));
    EXPECT_EQ(holder_, nullptr);
  }
  EXPECT_FALSE(PlayMediaFile(&parent_, nullptr, &holder_, FALSE, FALSE));

  // The device refusing the stream, with a voice note inside a JPEG file: its temporary file goes.
  const fs::path photo = folder_ / "photo.jpg";
  ASSERT_EQ(kelvo::test::RunProgram("/usr/local/bin/convert", {"-size", "16x16", "xc:red", photo.string()}).exit_code,
            0);
  Tone("note.wav", 0.1);
  ASSERT_TRUE(KbaJpegIntegrateAudioW(photo.wstring().c_str(), (folder_ / "note.wav").wstring().c_str()));
  const auto temporaries = [] {
    size_t count = 0;
    for (const auto& entry : fs::directory_iterator(fs::temp_directory_path())) count += entry.is_regular_file();
    return count;
  };
  const size_t before = temporaries();
  device_.RefuseNextOpen();
  EXPECT_FALSE(Play(photo.wstring()));
  EXPECT_EQ(holder_, nullptr);
  EXPECT_EQ(temporaries(), before);
  Run(200);
  EXPECT_TRUE(device_.TakePlayed().empty());
}

}  // namespace
