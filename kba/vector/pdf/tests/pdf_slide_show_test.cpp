// SPDX-License-Identifier: GPL-3.0-or-later
// Slide shows of the PDF writer: every page's display time and transition as pypdf reads them,
// the sound re-encoded by lame and embedded for the first page (checked with ffprobe), a sound
// that cannot be read, and an encoder that does not end in time.
#include <signal.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "kba/vector/pdf/sound_encoding.h"
#include "kba/vector/pdf/tests/pdf_test_support.h"

namespace {

const RECT kPage{0, 0, 100, 100};

// Prints the page mode, then a line for each page: a dash without a transition, otherwise eight
// fields parted by single spaces. Absent optional entries print as empty text, so their separators
// remain: /R with five absent entries ends in five spaces, which the expected text has to repeat.
constexpr char kTransitions[] = R"(
import sys, pypdf
reader = pypdf.PdfReader(sys.argv[1])
print(reader.trailer['/Root'].get('/PageMode'))
for page in reader.pages:
    t = page.get('/Trans')
    if t is None:
        print('-'); continue
    t = t.get_object()
    print(page['/Dur'], t['/D'], t['/S'], t.get('/Dm', ''), t.get('/M', ''), t.get('/Di', ''), t.get('/SS', ''), t.get('/B', ''))
)";

TEST(PdfSlideShow, EveryPageHasItsDurationAndTransition) {
  const auto path = kelvo::test::MakeTempDir("pdf") / "show.pdf";
  {
    auto writer = pdf_test::MakeWriter(path, nullptr, L"show", 1, 2);
    // The values 0 to 27 are transitions; -1 and 28 lie just outside, are accepted with EXPORT_OK
    // and leave their pages without one. Adding 5 gives each page its own time, from 4 to 33, and
    // keeps the unsigned argument from wrapping at -1.
    for (int effect = -1; effect <= 28; ++effect) {
      writer->BeginPage(kPage, kPage);
      EXPECT_EQ(writer->SetPageSlideshowParams(static_cast<unsigned>(effect + 5),
                                               static_cast<ePDFTransitionEffectType>(effect)),
                EXPORT_OK);
      writer->EndPage();
    }
    ASSERT_EQ(writer->Finish(), EXPORT_OK);
  }
  EXPECT_EQ(pdf_test::QpdfProblems(path), "");
  const auto read = kelvo::test::RunProgram("/usr/bin/python3", {"-c", kTransitions, path.string()});
  ASSERT_EQ(read.exit_code, 0) << read.err;
  // The first number is the page's own time, effect + 5, and the 2 after it is the transition
  // length given to MakeWriter. The dashes at both ends are the pages for -1 and 28.
  EXPECT_EQ(read.out,
            "/FullScreen\n-\n"
            "5 2 /R     \n6 2 /Split /H /I   \n7 2 /Split /H /O   \n8 2 /Split /V /I   \n9 2 /Split /V /O   \n"
            "10 2 /Blinds /H    \n11 2 /Blinds /V    \n12 2 /Box  /I   \n13 2 /Box  /O   \n14 2 /Wipe   0  \n"
            "15 2 /Wipe   90  \n16 2 /Wipe   180  \n17 2 /Wipe   270  \n18 2 /Dissolve     \n19 2 /Glitter   0  \n"
            "20 2 /Glitter   270  \n21 2 /Glitter   315  \n22 2 /Fly  /I 0 0.5 True\n23 2 /Fly  /I 270 0.5 True\n24 2 /Fly  /O 0 0.5 True\n"
            "25 2 /Fly  /O 270 0.5 True\n26 2 /Push   0  \n27 2 /Push   270  \n28 2 /Cover   0  \n29 2 /Cover   270  \n"
            "30 2 /Uncover   0  \n31 2 /Uncover   270  \n32 2 /Blend     \n"
            "-\n");
  // Before any page there is nothing to set.
  auto early = pdf_test::MakeWriter(path.parent_path() / "early.pdf", nullptr, L"", 1);
  EXPECT_EQ(early->SetPageSlideshowParams(5, kTransitionBlend), EXPORT_ERR_GENERAL);
}

double Seconds(const std::string& probe) {
  // Without the field the result is -1, which fails the comparison with a real length; 9 is the
  // length of "duration=".
  const size_t at = probe.find("duration=");
  return at == std::string::npos ? -1 : std::stod(probe.substr(at + 9));
}

TEST(PdfSlideShow, TheSoundIsEncodedAndPlaysFromTheFirstPage) {
  const auto folder = kelvo::test::MakeTempDir("pdf");
  const auto wav = folder / "music.WAV";
  const auto made = pdf_test::Tool("ffmpeg", {"-v", "error", "-f", "lavfi", "-i", "sine=frequency=440:duration=2.5",
                                              "-ac", "2", "-ar", "44100", wav.string()});
  ASSERT_EQ(made.exit_code, 0) << made.err;
  const auto path = folder / "sound.pdf";
  {
    // Declared before the writer, so the text behind the pointer outlives it.
    const std::wstring sound = kp::Utf8ToWide(wav.string());
    auto writer = pdf_test::MakeWriter(path, nullptr, L"", 1, 1, sound.c_str());
    writer->BeginPage(kPage, kPage);
    writer->SetPageSlideshowParams(5, kTransitionReplace);
    writer->EndPage();
    ASSERT_EQ(writer->Finish(), EXPORT_OK);
  }
  EXPECT_EQ(pdf_test::QpdfProblems(path), "");
  const std::string bytes = pdf_test::Bytes(path);
  // objects: 1 information, 2 content, 3 CID system info is absent without fonts, so 3 the
  // annotation, 4 the rendition, 5 the sound, 6 the catalogue, 7 the page tree, 8 the page
  EXPECT_NE(bytes.find("\t/P 8         0 R\n"), std::string::npos);
  EXPECT_NE(bytes.find("\t/Annots [ 3 0 R ]\n"), std::string::npos);
  EXPECT_NE(bytes.find("/CT(audio/x-mp3)"), std::string::npos);
  EXPECT_NE(bytes.find("/Names<</Renditions<</Names [(EmbeddedSound) 4 0 R]>> >>"), std::string::npos);
  const auto mp3 = folder / "taken.mp3";
  // Object 5 is the sound by the numbering listed above; if the writer's object order changes,
  // this number has to change with it.
  kelvo::test::WriteFileBytes(mp3, pdf_test::Tool("qpdf", {"--show-object=5", "--filtered-stream-data", path.string()}).out);
  const auto probe = pdf_test::Tool("ffprobe", {"-v", "error", "-show_entries", "format=format_name,duration", mp3.string()});
  EXPECT_NE(probe.out.find("format_name=mp3"), std::string::npos) << probe.out << probe.err;
  // MP3 holds whole frames of 1152 samples, about 26 ms at 44100 Hz, and encoders pad the ends, so
  // the length is not exactly 2.5 seconds.
  EXPECT_NEAR(Seconds(probe.out), 2.5, 0.1) << probe.out;
}

TEST(PdfSlideShow, ASoundThatCannotBeReadIsLeftOutOfAFinishedFile) {
  const auto folder = kelvo::test::MakeTempDir("pdf");
  const auto path = folder / "silent.pdf";
  const std::wstring sound = kp::Utf8ToWide((folder / "gone.mp3").string());
  auto writer = pdf_test::MakeWriter(path, nullptr, L"", 1, 1, sound.c_str());
  writer->BeginPage(kPage, kPage);
  writer->EndPage();
  // The missing sound is reported, yet the file must be complete. The writer is still alive when
  // qpdf reads it, so Finish itself has to bring everything to disk.
  EXPECT_EQ(writer->Finish(), EXPORT_ERR_SOUND);
  EXPECT_EQ(pdf_test::QpdfProblems(path), "");
  EXPECT_EQ(pdf_test::Bytes(path).find("/Annots"), std::string::npos);
}

// A process that is gone or a zombie waiting for its parent.
bool Ended(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  // No stat file means the process has ended and its parent has collected it.
  if (!std::getline(stat, line)) return true;
  // The name in parentheses may itself contain spaces or parentheses, so the last one is sought;
  // the state letter stands two places on. In "812 (sh) Z" the parenthesis is at 7 and the Z at 9.
  const size_t close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
}

TEST(PdfSlideShow, AnEncoderThatDoesNotEndInTimeIsEndedWithItsChildren) {
  const auto folder = kelvo::test::MakeTempDir("encoders");
  const auto temporary = folder / "tmp";
  std::filesystem::create_directory(temporary);
  const auto script = folder / "lame";
  kelvo::test::WriteFileBytes(script, "#!/bin/sh\nsleep 60 &\necho $! > " + (folder / "child").string() +
                                          "\necho $$ > " + (folder / "encoder").string() + "\nwait\n");
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  SoundEncoders encoders;
  encoders.folders = {folder};
  encoders.deadline = std::chrono::milliseconds(1500);
  const char* old_tmp = std::getenv("TMPDIR");
  // Copied because setenv may invalidate the pointer that getenv returned.
  const std::string kept = old_tmp ? old_tmp : "";
  // Sends temporary files to an empty folder of the test's own, where a leftover would be seen.
  // The old value is put back before the first expectation.
  setenv("TMPDIR", temporary.c_str(), 1);
  const auto converted = ConvertSoundToMp3(folder / "x.wav", encoders);
  if (old_tmp) setenv("TMPDIR", kept.c_str(), 1); else unsetenv("TMPDIR");
  EXPECT_FALSE(converted);
  // The temporary MP3 is gone, and so are the encoder and what it started.
  EXPECT_TRUE(std::filesystem::is_empty(temporary));
  const pid_t encoder = std::stoi(pdf_test::Bytes(folder / "encoder"));
  const pid_t child = std::stoi(pdf_test::Bytes(folder / "child"));
  EXPECT_TRUE(Ended(encoder));
  // The encoder must have ended when the conversion returns, but its child may take a moment
  // longer. Up to 100 waits of 20 ms allow two seconds, far less than its sleep of 60, so an ended
  // child was stopped and did not run out.
  for (int i = 0; i < 100 && !Ended(child); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_TRUE(Ended(child));
}

TEST(PdfSlideShow, EncoderParametersAreSplitIntoWordsWithoutAShell) {
  struct Case {
    const char* text;
    std::vector<std::string> words;
  };
  // Blanks and tabs part words and runs of them yield no empty ones; the semicolon and $HOME stay
  // plain characters, as no shell interprets them.
  const Case cases[] = {
      {"--preset medium", {"--preset", "medium"}},
      {"  -aq\t4  ", {"-aq", "4"}},
      {"-b 128;rm -rf $HOME", {"-b", "128;rm", "-rf", "$HOME"}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitParameters(c.text), c.words) << c.text;
}

}  // namespace
