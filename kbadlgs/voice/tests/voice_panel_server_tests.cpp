// SPDX-License-Identifier: GPL-3.0-or-later
// The voice-note panel against a private PulseAudio server: a new note recorded through the
// panel's buttons while the server's own player plays a sox tone, saved as a WAV file that
// ffprobe reads back, holding the tone.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>

#include "kbadlgs/voice/tests/panel_fixture.h"
#include "kbadlgs/voice/voice_files.h"
#include "platform/media/tests/monitor_recording.h"
#include "platform/media/tests/private_sound_server.h"
#include "platform/ui/combobox.h"
#include "platform/ui/keys.h"

namespace {

namespace fs = std::filesystem;
using kp::media::test::PrivateSoundServer;

class VoicePanelOnAServer : public kbadlgs_test::PanelHost {
 protected:
  // The panel host is torn down first, so the folder goes only after the base class has finished
  // with the panel.
  void TearDown() override {
    kbadlgs_test::PanelHost::TearDown();
    fs::remove_all(dir_);
  }
  const fs::path dir_ = kelvo::test::MakeTempDir("voice_panel_server");
};

// Returns the bare values of the entries asked for, one per line, because nw=1 drops the section
// wrappers and nk=1 the keys. Trailing newlines are cut, so one value can go straight to
// std::stod, while several stay separated by newlines.
std::string Probe(const fs::path& file, const std::string& entry) {
  const auto probe = kelvo::test::RunProgram(
      "/usr/bin/ffprobe", {"-v", "error", "-show_entries", entry, "-of", "default=nw=1:nk=1", file.string()});
  EXPECT_EQ(probe.exit_code, 0) << probe.err;
  std::string out = probe.out;
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

TEST_F(VoicePanelOnAServer, RecordsWhatThePlayerPlaysIntoANoteThatFfprobeReads) {
  if (!fs::exists(PrivateSoundServer::kProgram)) GTEST_SKIP() << PrivateSoundServer::kProgram << " is not installed";
  PrivateSoundServer server;
  ASSERT_NE(server.Connect(), nullptr);
  const fs::path tone = dir_ / "tone.wav";
  const auto made = kelvo::test::RunProgram(
      "/usr/bin/sox", {"-n", "-r", "22050", "-c", "1", "-b", "16", tone.string(), "synth", "1.0", "sine", "440", "vol",
                       "0.5"});
  ASSERT_EQ(made.exit_code, 0) << made.err;
  MakePanel();
  panel_.EnableButtons(FALSE, TRUE, FALSE, FALSE);

  // The callback is set before the click because the format dialog runs inside Click, which
  // returns only once the injected Enter has closed it. Index 1 of the rate list is 22050 Hz, the
  // rate ffprobe must report below.
  kp::ui::null_host::WhenIdle([] {
    const HWND dialog = GetActiveWindow();
    SendMessageW(GetDlgItem(dialog, IDC_NEW_AUDIO_RATE), CB_SETCURSEL, 1, 0);
    CheckDlgButton(dialog, IDC_NEW_AUDIO_STEREO, BST_UNCHECKED);
    CheckDlgButton(dialog, IDC_NEW_AUDIO_MONO, BST_CHECKED);
    kp::ui::InjectKey(VK_RETURN, true);
    kp::ui::InjectKey(VK_RETURN, false);
  });
  Click(IDC_AUDIO_RECORD);
  ASSERT_NE(panel_.Sound(), nullptr);
  // The player starts once the recording runs and ends well before it is stopped.
  std::thread player([&] {
    // The wait puts the tone about 0.4 s into the recording, so its start is not lost.
    Sleep(400);
    const auto run = kelvo::test::RunProgram("/usr/bin/paplay", {tone.string()}, {{"PULSE_SERVER", server.address()}});
    EXPECT_EQ(run.exit_code, 0) << run.err;
  });
  // An answer comes for each half second recorded, so five of them mean about 2.5 s: room for the
  // delay, the start of paplay and the 1 s tone. The 2.4 s limit below rests on this count.
  ASSERT_TRUE(kbadlgs_test::PumpUntil([&] { return panel_.answers.size() >= 5; }));
  // The player thread uses `tone` and `server` by reference and must end before they go; joining
  // before the stop also keeps the whole tone inside the recording.
  player.join();
  Click(IDC_AUDIO_STOP2);
  ASSERT_TRUE(kbadlgs_test::PumpUntil([&] { return !panel_.Sound()->IsBusy(); }));
  ASSERT_EQ(panel_.answers.back().message, WM_SOUND_RECORDED);
  ASSERT_EQ(panel_.answers.back().wParam, 1u) << "a file name";

  const fs::path note = dir_ / "note.wav";
  ASSERT_TRUE(WriteSoundFile(*panel_.Sound(), note.wstring().c_str()));
  EXPECT_EQ(Probe(note, "stream=codec_name,sample_rate,channels"), "pcm_s16le\n22050\n1");
  const double seconds = std::stod(Probe(note, "format=duration"));
  // One second of 16-bit mono at 22050 Hz is 22050 * 2 = 44100 bytes.
  EXPECT_NEAR(seconds, panel_.Sound()->DataLength() / 44100.0, 0.01);
  EXPECT_GT(seconds, 2.4);
  const CWaveFileText& sound = *panel_.Sound();
  // The recording is longer than the tone, with silence around it; the 1.0 is the length of the
  // tone, not of the note.
  kp::media::test::ExpectTone(std::vector<uint8_t>(sound.Data(), sound.Data() + sound.DataLength()), {1, 22050, 16},
                              1.0);
}

}  // namespace
