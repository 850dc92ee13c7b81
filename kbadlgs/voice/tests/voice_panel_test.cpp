// SPDX-License-Identifier: GPL-3.0-or-later
// The voice-note panel on the fake sound device, clicked through the headless host: the
// sound thread's answers in their order, the buttons in each state, the marker and the
// position text, what the device played and recorded, the format dialog, closing while a note
// plays, and the outside editor (a script that gets the file as one argument and changes it).
#include "kbadlgs/voice/voice_panel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "kbadlgs/voice/tests/panel_fixture.h"
#include "kbadlgs/voice/voice_files.h"
#include "platform/media/fake_device.h"
#include "platform/ui/button.h"
#include "platform/ui/combobox.h"
#include "platform/ui/keys.h"
#include "platform/win/sync.h"
#include "platform/win/text.h"

namespace {

namespace fs = std::filesystem;
namespace null_host = kp::ui::null_host;
using kbadlgs_test::SoundAnswer;

constexpr int kRate = 22050;
// The lists are compared as whole vectors with EnabledButtons(), so their order matters as well as
// their members. IDC_AUDIO_EDIT is missing here because it needs an outside editor.
const std::vector<int> kIdleButtons = {IDC_AUDIO_PLAY,        IDC_AUDIO_STOP,   IDC_AUDIO_STOP2, IDC_AUDIO_RECORD,
                                       IDC_AUDIO_RECORD_OVER, IDC_AUDIO_DELETE, IDC_AUDIO_FORMAT};
const std::vector<int> kBusyButtons = {IDC_AUDIO_STOP, IDC_AUDIO_STOP2};
const std::vector<int> kRecordButtons = {IDC_AUDIO_RECORD, IDC_AUDIO_RECORD_OVER};

// Text beyond 255 characters is cut off, which is ample for the titles and messages read here.
std::wstring TextOf(HWND window) {
  wchar_t text[256] = {};
  GetWindowTextW(window, text, 256);
  return text;
}

// Injects the key going down and then up, so that no key stays held for the next step.
void Press(UINT vk) {
  kp::ui::InjectKey(vk, true);
  kp::ui::InjectKey(vk, false);
}

class VoicePanelTest : public kbadlgs_test::PanelHost {
 protected:
  void TearDown() override {
    kbadlgs_test::PanelHost::TearDown();
    fs::remove_all(dir_);
  }
  // False while the panel has no sound at all, so waiting on it after a recording also waits for a
  // note to be there.
  bool Idle() { return panel_.Sound() && !panel_.Sound()->IsBusy(); }

  kbadlgs_test::PumpedFakeDevice device_;
  const fs::path dir_ = kelvo::test::MakeTempDir("voice_panel");
};

// The note is 2.5 s * 44100 = 110250 bytes, played in halves of 22050 bytes. Two halves are handed
// over at the start, so the first report names 44100 bytes, which is 40 percent; each later one
// adds 22050 bytes, or 20 percent. The end comes as WM_SOUND_PLAYED, without a report of 100
// percent.
TEST_F(VoicePanelTest, PlaysANoteToItsEndWithProgressAndTheMarker) {
  const std::vector<uint8_t> tone = kbadlgs_test::Tone(2.5, kRate);
  panel_.SetSound(kbadlgs_test::SoundOf(tone, kRate));
  MakePanel();
  EXPECT_EQ(EnabledButtons(), kIdleButtons) << "no outside editor: no edit";
  EXPECT_EQ(Position(), L"2.50 s");

  Click(IDC_AUDIO_PLAY);
  EXPECT_EQ(EnabledButtons(), kBusyButtons);
  EXPECT_TRUE(panel_.Sound()->IsBusy());
  // Each 100 ms tick moves the marker by 100 / 25 percent until a progress message sets it.
  null_host::AdvanceClock(100);
  // One percent of 2.5 s is 25 ms, so a tick of 100 ms is worth 4 percent.
  EXPECT_DOUBLE_EQ(panel_.WaveView().Marker(), 4);
  ASSERT_TRUE(kbadlgs_test::PumpUntil([&] { return !panel_.answers.empty(); }));
  EXPECT_DOUBLE_EQ(panel_.WaveView().Marker(), 40);
  EXPECT_EQ(Position(), L"1.00 s") << "the duration of the bytes handed over";
  null_host::AdvanceClock(100);
  // The ticks go on from the reported place, 40 + 4, and not from the 4 that the marker had
  // reached by itself.
  EXPECT_DOUBLE_EQ(panel_.WaveView().Marker(), 44);

  ASSERT_TRUE(kbadlgs_test::PumpUntil([&] { return Idle(); }));
  const std::vector<SoundAnswer> expected = {{WM_SOUND_PROGRESS, 44100, 40},
                                             {WM_SOUND_PROGRESS, 66150, 60},
                                             {WM_SOUND_PROGRESS, 88200, 80},
                                             {WM_SOUND_PLAYED, 0, 0}};
  EXPECT_EQ(panel_.answers, expected);
  // The device must have got each byte once and in order, with no padding after the last half.
  EXPECT_EQ(device_->TakePlayed(), tone);
  EXPECT_EQ(EnabledButtons(), kIdleButtons);
  // At the end the marker returns to the start and the position text shows the whole duration
  // again, as before playing.
  EXPECT_EQ(panel_.WaveView().Marker(), 0);
  EXPECT_EQ(Position(), L"2.50 s");
  EXPECT_FALSE(panel_.Sound()->IsModified());
}

// The note lasts 3 s, or 132300 bytes in six halves. Stopping after the first progress message
// therefore falls well inside it, and the device must hold less than the whole tone.
TEST_F(VoicePanelTest, StopEndsPlaybackAndCloseWhilePlayingEndsTheThread) {
  const std::vector<uint8_t> tone = kbadlgs_test::Tone(3, kRate);
  panel_.SetSound(kbadlgs_test::SoundOf(tone, kRate));
  MakePanel();
  Click(IDC_AUDIO_PLAY);
  ASSERT_TRUE(kbadlgs_test::PumpUntil([&] { return !panel_.answers.empty(); }));
  Click(IDC_AUDIO_STOP);
  ASSERT_TRUE(kbadlgs_test::PumpUntil([&] { return Idle(); }));
  // A stopped playback ends with the same message as one that runs out, so the panel needs only
  // one way back to idle.
  EXPECT_EQ(panel_.answers.back(), (SoundAnswer{WM_SOUND_PLAYED, 0, 0}));
  EXPECT_LT(device_->TakePlayed().size(), tone.size());
  EXPECT_EQ(EnabledButtons(), kIdleButtons);

  Click(IDC_AUDIO_PLAY);
  ASSERT_TRUE(panel_.Sound()->IsBusy());
  // The handle is kept now because SoundWindow() gives null once the panel is closed, and the
  // window's end could not be checked any more.
  const HWND sound_window = panel_.SoundWindow();
  const auto closing = std::chrono::steady_clock::now();
  panel_.Close();
  // The limit is below the note's 3 s, so a Close that waited for the sound to play out would fail
  // here.
  EXPECT_LT(std::chrono::steady_clock::now() - closing, std::chrono::seconds(2)) << "stopped, not played out";
  EXPECT_EQ(panel_.SoundWindow(), nullptr);
  EXPECT_FALSE(::IsWindow(sound_window));
  EXPECT_FALSE(::IsWindowVisible(panel_.m_hWnd));
  // The message is looked for among all the answers, since others from the second playback may
  // stand before or after it.
  EXPECT_NE(std::find(panel_.answers.begin(), panel_.answers.end(), SoundAnswer{WM_SOUND_CLOSED, 0, 0}),
            panel_.answers.end());
  EXPECT_FALSE(panel_.Sound()->IsBusy());
}

// Closed before its sound thread's window has been reported (nothing pumped since it was
// made): the thread's window, a child of the panel, tells the panel as it comes and goes, and the
// panel answers that while it waits for the thread to end; the report that comes after is
// passed over.
TEST_F(VoicePanelTest, ClosingBeforeTheSoundThreadReportsEndsTheThread) {
  ASSERT_TRUE(panel_.Create(IDD_AUDIO_PANEL, &owner_));
  panel_.Close();
  EXPECT_EQ(panel_.SoundWindow(), nullptr);
  EXPECT_FALSE(::IsWindowVisible(panel_.m_hWnd));
  // Pumping after Close delivers what the thread had posted to the panel before it ended; taking
  // that report would leave the panel holding the handle of a window that is gone.
  null_host::PumpMessages();
  EXPECT_EQ(panel_.SoundWindow(), nullptr) << "the ended thread's late report is not taken";
}

// A new note in the format chosen: 8 bits chosen still records 16-bit samples, into a file of
// the private runtime folder that the panel reads and deletes.
TEST_F(VoicePanelTest, RecordsANewNoteIntoAFileUntilStopped) {
  // Three seconds at 8000 Hz and 16 bits, 48000 bytes, far more than is recorded. The bytes run
  // through all 256 values before they repeat, so lost or shifted data shows, unless the shift is
  // a multiple of 256.
  std::vector<uint8_t> source(8000 * 2 * 3);
  for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<uint8_t>(i * 7);
  device_->SetCaptureSource(source);
  MakePanel();
  EXPECT_TRUE(EnabledButtons().empty()) << "the owner enables recording";
  panel_.EnableButtons(FALSE, TRUE, FALSE, FALSE);
  EXPECT_EQ(EnabledButtons(), kRecordButtons);

  std::wstring title;
  // Runs while Click(IDC_AUDIO_RECORD) is inside the dialog. The title is read before Enter, as
  // the window is gone afterwards. Index 3 is 8000 Hz, and the 8 bits chosen here are what the
  // 16-bit checks below are set against.
  null_host::WhenIdle([&] {
    const HWND dialog = GetActiveWindow();
    title = TextOf(dialog);
    SendMessageW(GetDlgItem(dialog, IDC_NEW_AUDIO_RATE), CB_SETCURSEL, 3, 0);
    CheckRadioButton(dialog, IDC_NEW_AUDIO_16_BITS, IDC_NEW_AUDIO_8_BITS, IDC_NEW_AUDIO_8_BITS);
    CheckDlgButton(dialog, IDC_NEW_AUDIO_STEREO, BST_UNCHECKED);
    CheckDlgButton(dialog, IDC_NEW_AUDIO_MONO, BST_CHECKED);
    Press(VK_RETURN);
  });
  Click(IDC_AUDIO_RECORD);
  EXPECT_EQ(title, L"New Voice Note");
  ASSERT_NE(panel_.Sound(), nullptr);
  EXPECT_EQ(EnabledButtons(), kBusyButtons);
  // The buffer is 1000 ms: stopped after the first half, a third into the second.
  ASSERT_TRUE(kbadlgs_test::PumpUntil([&] { return !panel_.answers.empty(); }));
  // Half the buffer is 500 ms or 8000 bytes; 170 ms more adds about 2720, for some 10720 bytes in
  // all. That lies between the limits of 8000 and 16000 below, with room for a slow machine.
  Sleep(170);
  Click(IDC_AUDIO_STOP2);
  ASSERT_TRUE(kbadlgs_test::PumpUntil([&] { return Idle(); }));

  ASSERT_EQ(panel_.answers.size(), 2u);
  // When recording into a file, the second number counts the finished halves from 0; it is not a
  // percentage, as the final length is unknown.
  EXPECT_EQ(panel_.answers[0], (SoundAnswer{WM_SOUND_PROGRESS, 8000, 0}));
  EXPECT_EQ(panel_.answers[1].message, WM_SOUND_RECORDED);
  EXPECT_EQ(panel_.answers[1].wParam, 1u) << "a file name";
  const CWaveFileText& sound = *panel_.Sound();
  const int32_t length = sound.DataLength();
  // The last answer carries the length in bytes, and the panel must have read exactly that much
  // from the file.
  EXPECT_EQ(length, panel_.answers[1].lParam);
  EXPECT_GT(length, 8000);
  EXPECT_LT(length, 16000);
  // The note must start with the first byte of the source, so nothing is lost between the start of
  // the device and the first half.
  EXPECT_EQ(std::vector<uint8_t>(sound.Data(), sound.Data() + length),
            std::vector<uint8_t>(source.begin(), source.begin() + length));
  EXPECT_EQ(sound.WorkingFormat().wBitsPerSample, 16);
  EXPECT_EQ(sound.WorkingFormat().nSamplesPerSec, 8000u);
  EXPECT_EQ(sound.WorkingFormat().nChannels, 1);
  EXPECT_TRUE(sound.IsModified());
  // The recording's temporary file has a name starting with "kim"; once the panel is idle it must
  // have read and deleted it.
  const fs::path runtime = *kp::PrivateRuntimeFolder();
  for (const auto& entry : fs::directory_iterator(runtime))
    EXPECT_NE(entry.path().filename().string().substr(0, 3), "kim") << entry.path() << " was left behind";
  EXPECT_EQ(EnabledButtons(), kIdleButtons);
  wchar_t duration[32];
  // 8000 samples of two bytes make 16000 bytes a second; the text must show the recorded length,
  // not that of the buffer.
  std::swprintf(duration, 32, L"%.2f s", length / 16000.0);
  EXPECT_EQ(Position(), duration);

  // Saved uncompressed, the note keeps 16-bit samples.
  const fs::path saved = dir_ / "note.wav";
  ASSERT_TRUE(WriteSoundFile(*panel_.Sound(), saved.wstring().c_str()));
  const std::unique_ptr<CWaveFileText> read = ReadSoundFile(saved.wstring().c_str());
  ASSERT_TRUE(read);
  EXPECT_EQ(read->FileFormat()->wBitsPerSample, 16);
  EXPECT_EQ(read->DataLength(), length);
}

// Recording over a note fills its samples in place, as long as it was.
TEST_F(VoicePanelTest, RecordsOverANoteKeepingItsLength) {
  // The source holds one second, twice the note's 0.5 s, so it is the note's length and not the
  // end of the source that stops the recording.
  std::vector<uint8_t> source(kRate * 2);
  for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<uint8_t>(i * 3 + 1);
  device_->SetCaptureSource(source);
  const std::vector<uint8_t> tone = kbadlgs_test::Tone(0.5, kRate);
  panel_.SetSound(kbadlgs_test::SoundOf(tone, kRate));
  MakePanel();
  Click(IDC_AUDIO_RECORD_OVER);
  EXPECT_EQ(EnabledButtons(), kBusyButtons);
  // Nobody clicks stop: the recording ends by itself when the 22050 bytes of the note are full.
  ASSERT_TRUE(kbadlgs_test::PumpUntil([&] { return Idle(); }));
  // The note is just one half buffer long, so no progress comes before the end. The zero where a
  // new recording has a 1 means that no file name came: the samples are already in the note.
  EXPECT_EQ(panel_.answers, (std::vector<SoundAnswer>{{WM_SOUND_RECORDED, 0, 0}}));
  const CWaveFileText& sound = *panel_.Sound();
  EXPECT_EQ(std::vector<uint8_t>(sound.Data(), sound.Data() + sound.DataLength()),
            std::vector<uint8_t>(source.begin(), source.begin() + tone.size()));
  EXPECT_TRUE(sound.IsModified());
  EXPECT_EQ(EnabledButtons(), kIdleButtons);
}

TEST_F(VoicePanelTest, DeleteAndFormatChangeTheNote) {
  panel_.SetSound(kbadlgs_test::SoundOf(kbadlgs_test::Tone(1, kRate), kRate));
  MakePanel();
  // -1 is no index in the list, so a callback that never ran cannot pass for one that found the
  // right rate.
  int rate_index = -1;
  bool sixteen = false, mono = false;
  std::wstring title;
  null_host::WhenIdle([&] {
    const HWND dialog = GetActiveWindow();
    title = TextOf(dialog);
    // The dialog must open on the note's present format, so its state is read before anything is
    // changed and before Enter closes it.
    rate_index = static_cast<int>(SendMessageW(GetDlgItem(dialog, IDC_NEW_AUDIO_RATE), CB_GETCURSEL, 0, 0));
    sixteen = IsDlgButtonChecked(dialog, IDC_NEW_AUDIO_16_BITS) == BST_CHECKED;
    mono = IsDlgButtonChecked(dialog, IDC_NEW_AUDIO_MONO) == BST_CHECKED;
    // Index 2 is 11025 Hz. Stereo and mono are left alone, so the note stays mono.
    SendMessageW(GetDlgItem(dialog, IDC_NEW_AUDIO_RATE), CB_SETCURSEL, 2, 0);
    CheckRadioButton(dialog, IDC_NEW_AUDIO_16_BITS, IDC_NEW_AUDIO_8_BITS, IDC_NEW_AUDIO_8_BITS);
    CheckDlgButton(dialog, IDC_NEW_AUDIO_COMPRESSED, BST_CHECKED);
    Press(VK_RETURN);
  });
  Click(IDC_AUDIO_FORMAT);
  EXPECT_EQ(title, L"Change the Sound Format");
  EXPECT_EQ(rate_index, 1) << "22050 Hz";
  EXPECT_TRUE(sixteen);
  EXPECT_TRUE(mono);
  // This is a reference into the panel's sound, good only until the delete click below destroys
  // that sound.
  const WAVEFORMATEX& format = panel_.Sound()->WorkingFormat();
  EXPECT_EQ(format.nSamplesPerSec, 11025u);
  EXPECT_EQ(format.wBitsPerSample, 8);
  // One second was 44100 bytes; half the rate and half the sample size leave 11025 * 1.
  // Compression is only noted for the file, so the length in memory is still that of plain
  // samples.
  EXPECT_EQ(panel_.Sound()->DataLength(), 11025);
  EXPECT_TRUE(panel_.Sound()->IsModified());
  EXPECT_TRUE(panel_.Sound()->IsCompressed());

  Click(IDC_AUDIO_DELETE);
  EXPECT_EQ(panel_.Sound(), nullptr);
  // Unlike a panel that starts empty, one whose note was deleted offers recording without a call
  // of EnableButtons by its owner.
  EXPECT_EQ(EnabledButtons(), kRecordButtons);
  EXPECT_EQ(Position(), L"");
}

// Each case asks for every group of buttons with four TRUEs, so whatever stays disabled is held
// back by the panel itself. An empty editor command takes away only the edit button; the read-only
// flag takes away all that could change the note, even with an editor set, and leaves playing and
// stopping.
TEST_F(VoicePanelTest, TheEditingButtonsFollowTheEditorAndTheReadOnlyFlag) {
  panel_.SetSound(kbadlgs_test::SoundOf(kbadlgs_test::Tone(0.5, kRate), kRate));
  MakePanel();
  const struct Case {
    const wchar_t* editor;
    BOOL read_only;
    std::vector<int> enabled;
  } cases[] = {
      {L"", FALSE, kIdleButtons},
      {L"sound-editor", FALSE, {IDC_AUDIO_PLAY, IDC_AUDIO_STOP, IDC_AUDIO_STOP2, IDC_AUDIO_RECORD,
                                IDC_AUDIO_RECORD_OVER, IDC_AUDIO_DELETE, IDC_AUDIO_EDIT, IDC_AUDIO_FORMAT}},
      {L"sound-editor", TRUE, {IDC_AUDIO_PLAY, IDC_AUDIO_STOP, IDC_AUDIO_STOP2}},
  };
  for (const Case& c : cases) {
    panel_.m_editor = c.editor;
    panel_.SetReadOnly(c.read_only);
    panel_.EnableButtons(TRUE, TRUE, TRUE, TRUE);
    EXPECT_EQ(EnabledButtons(), c.enabled) << kp::WideToUtf8(c.editor) << " " << c.read_only;
  }
}

// The editor's command holds a program path with blanks and an argument of its own; the note's
// file comes as one more argument, whole. The script keeps what it was given and puts another
// sound in the file's place.
TEST_F(VoicePanelTest, TheOutsideEditorGetsTheFileAsOneArgumentAndItsChangesAreTaken) {
  const std::vector<uint8_t> tone = kbadlgs_test::Tone(0.5, kRate);
  panel_.SetSound(kbadlgs_test::SoundOf(tone, kRate));
  const fs::path edited_sound = dir_ / "edited.wav";
  // The edited sound differs from the note in both length and rate, so taking over just the
  // samples or just the format would be noticed.
  const std::vector<uint8_t> longer = kbadlgs_test::Tone(0.75, 11025);
  {
    std::unique_ptr<CWaveFileText> sound(kbadlgs_test::SoundOf(longer, 11025));
    ASSERT_TRUE(WriteSoundFile(*sound, edited_sound.wstring().c_str()));
  }
  const fs::path tools = dir_ / "sound tools";
  fs::create_directories(tools);
  const fs::path script = tools / "edit note.sh";
  const fs::path log = dir_ / "arguments.txt", given = dir_ / "given.wav";
  // The script logs the number of its arguments and then each on its own line, copies the file it
  // was given, and only then overwrites it. "$2" is the file because "$1" is the editor's own
  // --keep-format; a path split at a blank would raise the count above 2.
  std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" << log.string() << "'\ncp \"$2\" '"
                        << given.string() << "'\ncp '" << edited_sound.string() << "' \"$2\"\n";
  // Without the execute permission the script could not be started as a program.
  fs::permissions(script, fs::perms::owner_all);
  // The quotes keep the blanks in "sound tools/edit note.sh" from splitting the program's path;
  // what follows them is passed on as an argument.
  panel_.m_editor = kp::Utf8ToWide("\"" + script.string() + "\" --keep-format");
  MakePanel();
  ASSERT_TRUE(Enabled(IDC_AUDIO_EDIT));

  std::wstring question;
  // Answers the question that comes after the script has ended; 0xFFFF is the control holding the
  // message box's text. 'Y' is its yes, which makes the panel read the file back.
  null_host::WhenIdle([&] {
    question = TextOf(GetDlgItem(GetActiveWindow(), 0xFFFF));
    Press('Y');
  });
  Click(IDC_AUDIO_EDIT);
  EXPECT_EQ(question, L"The outside sound editor has ended. Take the sound as it was saved there?");
  // The log can be read at once, because Click returns only after the script has ended and the
  // question has been answered.
  std::ifstream in(log);
  std::string count, flag, file;
  std::getline(in, count);
  std::getline(in, flag);
  std::getline(in, file);
  EXPECT_EQ(count, "2");
  EXPECT_EQ(flag, "--keep-format");
  EXPECT_EQ(fs::path(file).parent_path(), fs::path(*kp::PrivateRuntimeFolder()));
  EXPECT_EQ(fs::path(file).extension(), ".wav");
  EXPECT_FALSE(fs::exists(file)) << "the panel's file is deleted";
  // The copy was made before the file was overwritten, so it shows what the panel handed out: the
  // note's samples unchanged.
  const std::unique_ptr<CWaveFileText> handed = ReadSoundFile(given.wstring().c_str());
  ASSERT_TRUE(handed);
  EXPECT_EQ(std::vector<uint8_t>(handed->Data(), handed->Data() + handed->DataLength()), tone);

  const CWaveFileText& sound = *panel_.Sound();
  EXPECT_EQ(std::vector<uint8_t>(sound.Data(), sound.Data() + sound.DataLength()), longer);
  EXPECT_EQ(sound.WorkingFormat().nSamplesPerSec, 11025u);
  EXPECT_TRUE(sound.IsModified());
  // The panel must take input again once the editor is done.
  EXPECT_TRUE(::IsWindowEnabled(panel_.m_hWnd));

  // An editor that cannot start is told, and the note stays.
  panel_.m_editor = kp::Utf8ToWide((dir_ / "no such editor").string());
  std::wstring told;
  // This time Enter closes a plain message; no question about taking the sound may come, as no
  // editor ran.
  null_host::WhenIdle([&] {
    told = TextOf(GetDlgItem(GetActiveWindow(), 0xFFFF));
    Press(VK_RETURN);
  });
  // What the failed start writes to stderr is caught and dropped to keep it out of the test's
  // output.
  testing::internal::CaptureStderr();
  Click(IDC_AUDIO_EDIT);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(told, L"The outside sound editor cannot be started.");
  // The note is still the sound taken from the first editor, not the original tone.
  EXPECT_EQ(panel_.Sound()->DataLength(), static_cast<int32_t>(longer.size()));
}

}  // namespace
