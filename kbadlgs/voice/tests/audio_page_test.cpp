// SPDX-License-Identifier: GPL-3.0-or-later
// The voice-note page on a real sheet and real photos (ImageMagick makes them, exiftool tags
// them and reads back what the page saved): where a note is found, a note recorded through the
// panel on the fake device and saved into the JPEG file, moving a note between the file and a
// separate file, removing it, a shared separate note, and the related sound file's name.
#include "kbadlgs/voice/audio_page.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "kba/kim_audio_notes.h"
#include "kbadlgs/voice/tests/panel_fixture.h"
#include "kbadlgs/voice/voice_files.h"
#include "platform/com/unknown.h"
#include "platform/ui/afx/afxsheet.h"
#include "platform/ui/combobox.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/keys.h"
#include "platform/win/text.h"
#include "tests/support/photo_tools.h"
#include "tests/support/started_media.h"

namespace {

namespace fs = std::filesystem;
namespace null_host = kp::ui::null_host;

constexpr int kRate = 22050;

std::vector<uint8_t> Samples(const CWaveFileText& sound) {
  return std::vector<uint8_t>(sound.Data(), sound.Data() + sound.DataLength());
}

void Press(UINT vk) {
  kp::ui::InjectKey(vk, true);
  kp::ui::InjectKey(vk, false);
}

class AudioPageTest : public kbadlgs_test::PanelHostOn<StartedMedia> {
 protected:
  void SetUp() override {
    PanelHostOn::SetUp();
    // The page takes its template from the resources set now.
    page_ = std::make_unique<CAudioPP>();
    sheet_.AddPage(page_.get());
    ASSERT_TRUE(sheet_.Create());
    ASSERT_TRUE(kbadlgs_test::PumpUntil([&] { return page_->Panel().SoundWindow() != nullptr; }));
  }
  void TearDown() override {
    sheet_.DestroyWindow();
    // The photo's item holds the information image it read until its last reference goes.
    item_.Reset();
    PanelHostOn::TearDown();
    fs::remove_all(dir_);
  }
  fs::path Photo(const std::string& name, const std::vector<std::string>& tags = {}) {
    MakeTaggedPhoto(dir_ / name, tags);
    return dir_ / name;
  }
  // A WAV file of a tone `seconds` long.
  static void Note(const fs::path& path, double seconds) {
    std::unique_ptr<CWaveFileText> sound(kbadlgs_test::SoundOf(kbadlgs_test::Tone(seconds, kRate), kRate));
    ASSERT_TRUE(WriteSoundFile(*sound, path.wstring().c_str()));
  }
  void Embed(const fs::path& photo, double seconds) {
    const fs::path wav = dir_ / "embedded.wav";
    Note(wav, seconds);
    ASSERT_TRUE(KbaJpegIntegrateAudioW(photo.wstring().c_str(), wav.wstring().c_str()));
    fs::remove(wav);
  }
  // The JPEG's embedded note; empty when it has none.
  std::vector<uint8_t> Embedded(const fs::path& photo) {
    const fs::path wav = dir_ / "extracted.wav";
    if (!KbaJpegExtractAudioW(photo.wstring().c_str(), wav.wstring().c_str())) return {};
    std::unique_ptr<CWaveFileText> sound = ReadSoundFile(wav.wstring().c_str());
    fs::remove(wav);
    return sound ? Samples(*sound) : std::vector<uint8_t>{};
  }
  kp::ComPtr<IKdaItem> Item(const fs::path& path) {
    kp::ComPtr<IKdaItem> item;
    item.Attach(KdaCreateShellItem(context_, path.wstring().c_str(), 0));
    return item;
  }
  void Load(const fs::path& photo) {
    item_ = Item(photo);
    ASSERT_TRUE(item_);
    page_->LoadData(item_.Get());
  }
  // Saves, then commits the photo's values as the dialog does.
  int Save() {
    const int saved = page_->SaveData(item_.Get());
    EXPECT_TRUE(SUCCEEDED(item_->CommitChanges()));
    return saved;
  }
  HWND Control(int id) const { return ::GetDlgItem(page_->m_hWnd, id); }
  std::wstring FileName() const {
    wchar_t text[260] = {};
    ::GetWindowTextW(Control(IDC_AUDIO_PAGE_FILE_NAME), text, 260);
    return text;
  }
  // A click that is never the second of a double click.
  void ClickControl(HWND control) {
    null_host::AdvanceClock(1000);
    RECT r{};
    ::GetWindowRect(control, &r);
    null_host::Click({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  }
  void Choose(int radio) {
    ClickControl(Control(radio));
    ASSERT_EQ(::IsDlgButtonChecked(page_->m_hWnd, radio), BST_CHECKED);
  }
  const CWaveFileText* Sound() { return page_->Panel().Sound(); }

  kbadlgs_test::PumpedFakeDevice device_;
  const fs::path dir_ = kelvo::test::MakeTempDir("audio_page");
  std::unique_ptr<CAudioPP> page_;
  CPropertySheet sheet_{L"Image Properties"};
  kp::ComPtr<IKdaItem> item_;
};

// A new note recorded through the panel, chosen to live inside the photo, is embedded in the
// JPEG file: the support library's reader gives back exactly the recorded samples.
TEST_F(AudioPageTest, ANoteRecordedThroughThePanelIsSavedIntoTheJpegFile) {
  const fs::path photo = Photo("harbour.jpg");
  Load(photo);
  EXPECT_EQ(page_->CurrentSource(), CAudioPP::kNone);
  EXPECT_TRUE(::IsWindowEnabled(Control(IDC_AUDIO_PAGE_INSIDE)));
  EXPECT_FALSE(page_->IsModified());
  Choose(IDC_AUDIO_PAGE_INSIDE);
  const HWND record = ::GetDlgItem(page_->Panel().m_hWnd, IDC_AUDIO_RECORD);
  ASSERT_TRUE(::IsWindowEnabled(record));

  std::vector<uint8_t> source(kRate * 2 * 2);
  for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<uint8_t>(i * 13 + 5);
  device_->SetCaptureSource(source);
  null_host::WhenIdle([] {
    const HWND dialog = GetActiveWindow();
    SendMessageW(GetDlgItem(dialog, IDC_NEW_AUDIO_RATE), CB_SETCURSEL, 1, 0);
    CheckDlgButton(dialog, IDC_NEW_AUDIO_STEREO, BST_UNCHECKED);
    CheckDlgButton(dialog, IDC_NEW_AUDIO_MONO, BST_CHECKED);
    Press(VK_RETURN);
  });
  ClickControl(record);
  ASSERT_NE(Sound(), nullptr);
  EXPECT_TRUE(page_->IsBusy());
  // The buffer is 1000 ms: stopped once the first half of it has been recorded.
  kbadlgs_test::PumpFor(700);
  ClickControl(::GetDlgItem(page_->Panel().m_hWnd, IDC_AUDIO_STOP2));
  ASSERT_TRUE(kbadlgs_test::PumpUntil([&] { return !page_->IsBusy(); }));
  const std::vector<uint8_t> recorded = Samples(*Sound());
  ASSERT_GT(recorded.size(), static_cast<size_t>(kRate));
  EXPECT_EQ(recorded, std::vector<uint8_t>(source.begin(), source.begin() + recorded.size()));
  EXPECT_TRUE(page_->IsModified());

  EXPECT_EQ(Save(), 1);
  EXPECT_FALSE(page_->IsModified()) << "saved";
  wchar_t played[260] = {};
  BOOL temporary = FALSE;
  ASSERT_TRUE(KbaAudioGetFileW(photo.wstring().c_str(), played, &temporary));
  EXPECT_TRUE(temporary);
  const std::unique_ptr<CWaveFileText> back = ReadSoundFile(played);
  fs::remove(fs::path(kp::WideToUtf8(played)));
  ASSERT_TRUE(back);
  EXPECT_EQ(Samples(*back), recorded);
  EXPECT_EQ(back->FileFormat()->nSamplesPerSec, static_cast<DWORD>(kRate));
  EXPECT_EQ(ExifValue(photo, "FlashPix:AudioStream").substr(0, 12), "(Binary data") << "exiftool sees the voice note";
}

TEST_F(AudioPageTest, TheNoteIsFoundInTheImageFileOrBesideThePhoto) {
  // Both notes: the embedded one is shown.
  const fs::path both = Photo("both.jpg");
  Embed(both, 0.4);
  Note(dir_ / "both.wav", 0.8);
  Load(both);
  EXPECT_EQ(page_->CurrentSource(), CAudioPP::kInside);
  ASSERT_NE(Sound(), nullptr);
  EXPECT_EQ(Sound()->DataLength(), static_cast<int32_t>(kRate * 2 * 0.4));
  EXPECT_EQ(FileName(), L"both.wav");

  // A TIFF photo keeps no note inside; its note is named like it.
  const fs::path scan = Photo("scan.tif");
  Note(dir_ / "scan.wav", 0.6);
  Load(scan);
  EXPECT_EQ(page_->CurrentSource(), CAudioPP::kSeparate);
  EXPECT_FALSE(::IsWindowEnabled(Control(IDC_AUDIO_PAGE_INSIDE)));
  EXPECT_FALSE(::IsWindowEnabled(Control(IDC_AUDIO_PAGE_FILE_NAME)));
  ASSERT_NE(Sound(), nullptr);
  EXPECT_EQ(Sound()->DataLength(), static_cast<int32_t>(kRate * 2 * 0.6));

  // The photo names its note: only as a name in its own folder.
  const fs::path named = Photo("named.jpg", {"-EXIF:RelatedSoundFile=memo.wav"});
  Note(dir_ / "memo.wav", 0.2);
  Load(named);
  EXPECT_EQ(page_->CurrentSource(), CAudioPP::kSeparate);
  EXPECT_EQ(FileName(), L"memo.wav");
  fs::create_directory(dir_ / "album");
  Note(dir_ / "elsewhere.wav", 0.2);
  const fs::path outside = Photo("album/outside.jpg", {"-EXIF:RelatedSoundFile=../elsewhere.wav"});
  Load(outside);
  EXPECT_EQ(page_->CurrentSource(), CAudioPP::kNone);
  EXPECT_EQ(FileName(), L"outside.wav");
  EXPECT_EQ(Sound(), nullptr);
}

// From a separate note to one inside the photo: embedded, and the separate file goes, unless
// another photo shares it and the user keeps it. Then no note at all: the embedded one goes.
TEST_F(AudioPageTest, MovingAndRemovingANote) {
  const fs::path photo = Photo("boats.jpg");
  Photo("boats.png");  // names boats.wav as its note too
  const fs::path note = dir_ / "boats.wav";
  Note(note, 0.5);
  Load(photo);
  ASSERT_EQ(page_->CurrentSource(), CAudioPP::kSeparate);
  const std::vector<uint8_t> samples = Samples(*Sound());
  Choose(IDC_AUDIO_PAGE_INSIDE);
  EXPECT_TRUE(page_->IsModified());
  std::wstring question;
  null_host::WhenIdle([&] {
    wchar_t text[256] = {};
    GetWindowTextW(GetDlgItem(GetActiveWindow(), 0xFFFF), text, 256);
    question = text;
    Press('N');
  });
  testing::internal::CaptureStderr();
  EXPECT_EQ(Save(), 1);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(question, L"Other photos share this voice-note file. Delete it all the same?");
  EXPECT_EQ(Embedded(photo), samples);
  EXPECT_TRUE(fs::exists(note)) << "kept for the other photo";

  fs::remove(dir_ / "boats.png");
  Load(photo);
  ASSERT_EQ(page_->CurrentSource(), CAudioPP::kInside);
  Choose(IDC_AUDIO_PAGE_NONE);
  EXPECT_FALSE(::IsWindowEnabled(page_->Panel().m_hWnd));
  EXPECT_EQ(Save(), 1);
  EXPECT_TRUE(Embedded(photo).empty());
  Load(photo);
  ASSERT_EQ(page_->CurrentSource(), CAudioPP::kSeparate) << "the separate note was kept";
  Choose(IDC_AUDIO_PAGE_NONE);
  EXPECT_EQ(Save(), 1);
  EXPECT_FALSE(fs::exists(note)) << "no other photo shares it now";
}

// A separate note named unlike the photo is named in the photo; named like it, the name goes.
TEST_F(AudioPageTest, ASeparateNoteNamedUnlikeThePhotoIsNamedInIt) {
  const fs::path photo = Photo("pier.jpg");
  Embed(photo, 0.3);
  Load(photo);
  const std::vector<uint8_t> samples = Samples(*Sound());
  Choose(IDC_AUDIO_PAGE_SEPARATE);
  ASSERT_TRUE(::IsWindowEnabled(Control(IDC_AUDIO_PAGE_FILE_NAME)));
  ::SetWindowTextW(Control(IDC_AUDIO_PAGE_FILE_NAME), L"Pier at dusk.wav");
  EXPECT_EQ(Save(), 1);
  EXPECT_EQ(ExifValue(photo, "RelatedSoundFile"), "Pier at dusk.wav");
  EXPECT_TRUE(Embedded(photo).empty()) << "moved out of the photo";
  const std::unique_ptr<CWaveFileText> written = ReadSoundFile((dir_ / "Pier at dusk.wav").wstring().c_str());
  ASSERT_TRUE(written);
  EXPECT_EQ(Samples(*written), samples);

  Load(photo);
  ASSERT_EQ(page_->CurrentSource(), CAudioPP::kSeparate);
  EXPECT_EQ(FileName(), L"Pier at dusk.wav");
  ::SetWindowTextW(Control(IDC_AUDIO_PAGE_FILE_NAME), L"pier.wav");
  EXPECT_EQ(Save(), 1);
  EXPECT_EQ(ExifValue(photo, "RelatedSoundFile"), "");
  EXPECT_TRUE(fs::exists(dir_ / "pier.wav"));

  // A name that is a path is refused; nothing is written outside the folder.
  Load(photo);
  ::SetWindowTextW(Control(IDC_AUDIO_PAGE_FILE_NAME), L"../escaped.wav");
  null_host::WhenIdle([] { Press(VK_RETURN); });
  testing::internal::CaptureStderr();
  EXPECT_EQ(Save(), 0);
  testing::internal::GetCapturedStderr();
  EXPECT_FALSE(fs::exists(dir_.parent_path() / "escaped.wav"));
}

// A separate note is found again: named exactly like the photo it needs no name in the photo,
// named like it in other letter case it is named there.
TEST_F(AudioPageTest, ASeparateNoteInOtherLetterCaseIsNamedInThePhoto) {
  const struct {
    const char* note;
    const char* named;  // the photo's related sound file afterwards
  } cases[] = {{"Quay.wav", ""}, {"quay.wav", "quay.wav"}, {"QUAY.WAV", "QUAY.WAV"}};
  for (const auto& c : cases) {
    const fs::path photo = Photo("Quay.jpg");
    Embed(photo, 0.3);
    Load(photo);
    Choose(IDC_AUDIO_PAGE_SEPARATE);
    const std::wstring note(c.note, c.note + std::strlen(c.note));
    ::SetWindowTextW(Control(IDC_AUDIO_PAGE_FILE_NAME), note.c_str());
    EXPECT_EQ(Save(), 1) << c.note;
    EXPECT_EQ(ExifValue(photo, "RelatedSoundFile"), c.named) << c.note;
    Load(photo);
    EXPECT_EQ(page_->CurrentSource(), CAudioPP::kSeparate) << c.note << ": the note is found again";
    EXPECT_EQ(FileName(), note);
    fs::remove(dir_ / c.note);
  }
}

// A page given its photo before its window exists (a sheet makes pages when they are first
// shown) shows the photo's note once it is made.
TEST_F(AudioPageTest, APageLoadedBeforeItsWindowShowsTheNoteWhenMade) {
  const fs::path scan = Photo("scan.tif");
  Note(dir_ / "scan.wav", 0.4);
  CAudioPP later;
  later.LoadData(Item(scan).Get());
  EXPECT_EQ(later.CurrentSource(), CAudioPP::kSeparate);
  CPropertySheet sheet(L"Image Properties");
  sheet.AddPage(&later);
  ASSERT_TRUE(sheet.Create());
  EXPECT_EQ(::IsDlgButtonChecked(later.m_hWnd, IDC_AUDIO_PAGE_SEPARATE), BST_CHECKED);
  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(later.m_hWnd, IDC_AUDIO_PAGE_INSIDE)));
  wchar_t name[64] = {};
  ::GetWindowTextW(::GetDlgItem(later.m_hWnd, IDC_AUDIO_PAGE_FILE_NAME), name, 64);
  EXPECT_STREQ(name, L"scan.wav");
  ASSERT_TRUE(kbadlgs_test::PumpUntil([&] { return later.Panel().SoundWindow() != nullptr; }));
  EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(later.Panel().m_hWnd, IDC_AUDIO_PLAY)));
  EXPECT_FALSE(later.IsModified());
  sheet.DestroyWindow();
}

// A photo that cannot be changed only offers to play its note.
TEST_F(AudioPageTest, AReadOnlyPhotoOnlyPlaysItsNote) {
  const fs::path photo = Photo("locked.jpg");
  Embed(photo, 0.5);
  fs::permissions(photo, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  Load(photo);
  ASSERT_EQ(page_->CurrentSource(), CAudioPP::kInside);
  for (int id : {IDC_AUDIO_PAGE_NONE, IDC_AUDIO_PAGE_INSIDE, IDC_AUDIO_PAGE_SEPARATE, IDC_AUDIO_PAGE_BROWSE})
    EXPECT_FALSE(::IsWindowEnabled(Control(id))) << id;
  const HWND panel = page_->Panel().m_hWnd;
  EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(panel, IDC_AUDIO_PLAY)));
  for (int id : {IDC_AUDIO_RECORD, IDC_AUDIO_RECORD_OVER, IDC_AUDIO_DELETE, IDC_AUDIO_FORMAT, IDC_AUDIO_EDIT})
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(panel, id))) << id;
  page_->Panel().EnableButtons(TRUE, TRUE, TRUE, TRUE);
  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(panel, IDC_AUDIO_RECORD))) << "the panel is read-only";
  fs::permissions(photo, fs::perms::owner_write, fs::perm_options::add);
}

// A WAV file of another folder is imported as the photo's note: its sound is taken, the note
// keeps the page's name and is written beside the photo, the chosen file stays as it was.
TEST_F(AudioPageTest, ANoteImportedFromAnotherFolderIsSavedBesideThePhoto) {
  const fs::path photo = Photo("quay.jpg");
  fs::create_directory(dir_ / "recordings");
  const fs::path take = dir_ / "recordings" / "take 3.wav";
  Note(take, 0.6);
  const std::string take_bytes = kelvo::test::ReadFileBytes(take);
  Load(photo);
  ASSERT_EQ(FileName(), L"quay.wav");

  std::wstring proposed, question;
  null_host::WhenIdle([&] {
    const HWND dialog = GetActiveWindow();
    wchar_t text[512] = {};
    GetWindowTextW(GetDlgItem(dialog, kFileNameId), text, 512);
    proposed = text;
    SetWindowTextW(GetDlgItem(dialog, kFileNameId), take.wstring().c_str());
    SetFocus(GetDlgItem(dialog, kFileNameId));
    SendDlgItemMessageW(dialog, IDOK, BM_CLICK, 0, 0);
  });
  null_host::WhenIdle([&] {
    wchar_t text[256] = {};
    GetWindowTextW(GetDlgItem(GetActiveWindow(), 0xFFFF), text, 256);
    question = text;
    Press('Y');
  });
  testing::internal::CaptureStderr();
  ClickControl(Control(IDC_AUDIO_PAGE_BROWSE));
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(proposed, L"quay.wav");
  EXPECT_EQ(question, L"The chosen file lies in another folder. Its sound will be saved beside the photo under the name "
                      L"shown. Go on?");
  ASSERT_NE(Sound(), nullptr);
  EXPECT_EQ(Sound()->DataLength(), static_cast<int32_t>(kRate * 2 * 0.6));
  EXPECT_EQ(FileName(), L"quay.wav");
  EXPECT_EQ(page_->CurrentSource(), CAudioPP::kNone) << "the choice stays the user's";
  Choose(IDC_AUDIO_PAGE_SEPARATE);
  EXPECT_EQ(Save(), 1);
  const std::unique_ptr<CWaveFileText> saved = ReadSoundFile((dir_ / "quay.wav").wstring().c_str());
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->DataLength(), static_cast<int32_t>(kRate * 2 * 0.6));
  EXPECT_EQ(kelvo::test::ReadFileBytes(take), take_bytes);
  EXPECT_EQ(ExifValue(photo, "RelatedSoundFile"), "") << "named like the photo";
}

}  // namespace
