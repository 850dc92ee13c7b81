// SPDX-License-Identifier: GPL-3.0-or-later
// Slide shows of the PDF writer: each page's display time and transition, and the sound that
// plays from the first page, embedded behind a screen annotation.
#include <cwctype>
#include <fstream>
#include <vector>

#include "kba/vector/pdf/export_pdf.h"
#include "kba/vector/pdf/sound_encoding.h"
#include "platform/win/text.h"

namespace {

// Display time and effect are stored on the newest page by SetPageSlideshowParams and turned into
// dictionary keys by WriteTransition, when WritePageObject writes that page. The effect's number
// selects a row of the table of styles. WriteSound writes the sound as three consecutive objects:
// a screen annotation, its rendition and the embedded file. The annotation must name its page,
// whose number is not known yet, so a fixup is left that WritePageObject fills.
struct Transition {
  const char* style;
  const char* dimension;
  const char* motion;
  const char* direction;
};

// The effect's number is the index, so the order of rows is fixed: 0 is R, 9 is Wipe at 0 degrees,
// 27 is Blend. A null field means that the style has no such key.
constexpr Transition kTransitions[] = {
    {"R", nullptr, nullptr, nullptr},         {"Split", "H", "I", nullptr},        {"Split", "H", "O", nullptr},
    {"Split", "V", "I", nullptr},             {"Split", "V", "O", nullptr},        {"Blinds", "H", nullptr, nullptr},
    {"Blinds", "V", nullptr, nullptr},        {"Box", nullptr, "I", nullptr},      {"Box", nullptr, "O", nullptr},
    {"Wipe", nullptr, nullptr, "0"},          {"Wipe", nullptr, nullptr, "90"},    {"Wipe", nullptr, nullptr, "180"},
    {"Wipe", nullptr, nullptr, "270"},        {"Dissolve", nullptr, nullptr, nullptr},
    {"Glitter", nullptr, nullptr, "0"},       {"Glitter", nullptr, nullptr, "270"}, {"Glitter", nullptr, nullptr, "315"},
    {"Fly", nullptr, "I", "0"},               {"Fly", nullptr, "I", "270"},        {"Fly", nullptr, "O", "0"},
    {"Fly", nullptr, "O", "270"},             {"Push", nullptr, nullptr, "0"},     {"Push", nullptr, nullptr, "270"},
    {"Cover", nullptr, nullptr, "0"},         {"Cover", nullptr, nullptr, "270"},  {"Uncover", nullptr, nullptr, "0"},
    {"Uncover", nullptr, nullptr, "270"},     {"Blend", nullptr, nullptr, nullptr},
};
// Catches a row added or dropped, but not two rows exchanged.
static_assert(std::size(kTransitions) == 28);

// Only the text is lowered, so the ending must be given in lower case. SONG.MP3 then matches .mp3.
bool EndsWith(const std::wstring& text, std::wstring_view ending) {
  if (ending.size() > text.size()) return false;
  for (size_t i = 0; i < ending.size(); ++i) {
    if (std::towlower(text[text.size() - ending.size() + i]) != ending[i]) return false;
  }
  return true;
}

// The content type of a sound by its name's ending; null for no sound.
const char* SoundType(const std::wstring& name) {
  if (name.empty()) return nullptr;
  if (EndsWith(name, L".mp3")) return "x-mp3";
  if (EndsWith(name, L".mid") || EndsWith(name, L".midi")) return "midi";
  if (EndsWith(name, L".wav")) return "wav";
  for (const wchar_t* ending : {L".aif", L".aiff", L".aifc", L".afc"}) {
    if (EndsWith(name, ending)) return "aiff";
  }
  if (EndsWith(name, L".au")) return "basic";
  // An unknown ending counts as no sound: WriteSound leaves it out and does not set sound_error_.
  return nullptr;
}

}  // namespace

// Applies to the page begun last, so it has to follow BeginPage. It prints nothing, and a later
// call for the same page replaces the values.
EXPORT_ERROR CExportPDF::SetPageSlideshowParams(unsigned duration, ePDFTransitionEffectType effect) {
  if (current_page_ < 0 || pages_.empty()) return error_ = EXPORT_ERR_GENERAL;
  pages_.back().duration = duration;
  pages_.back().effect = effect;
  return error_ = EXPORT_OK;
}

void CExportPDF::WriteTransition(const PdfPage& page) {
  // An effect outside the table leaves out the display time along with the transition.
  if (page.effect < 0 || page.effect >= static_cast<int>(std::size(kTransitions))) return;
  const Transition& transition = kTransitions[page.effect];
  // These lines continue the page dictionary that WritePageObject has opened. For effect 1 the
  // style is Split, followed by /Dm /H and /M /I, with no /Di.
  std::string text = "\t/Dur " + PdfInt(page.duration) + "\n\t/Trans\n\t<<\n\t\t/Type /Trans\n\t\t/D " +
                     PdfInt(transition_duration_) + "\n\t\t/S /" + transition.style + "\n";
  if (transition.dimension) text += std::string("\t\t/Dm /") + transition.dimension + "\n";
  if (transition.motion) text += std::string("\t\t/M /") + transition.motion + "\n";
  if (transition.direction) text += std::string("\t\t/Di ") + transition.direction + "\n";
  if (std::string_view(transition.style) == "Fly") text += "\t\t/SS 0.5\n\t\t/B true\n";
  Print(text + "\t>>\n");
}

// Returns the rendition's object number and keeps the annotation's in sound_annotation_; 0 means
// that no sound was written. Until the file is open and measured nothing is printed, so leaving
// early does not leave half an object behind.
int CExportPDF::WriteSound() {
  const char* type = SoundType(sound_file_);
  if (!type) return 0;
  std::filesystem::path sound = kp::WideToUtf8(sound_file_);
  std::optional<std::filesystem::path> converted;
  // When no conversion comes about, the file is embedded as it is and keeps its own type.
  if (std::string_view(type) == "x-mp3" || std::string_view(type) == "wav") {
    converted = ConvertSoundToMp3(sound, InstalledSoundEncoders());
    if (converted) {
      sound = *converted;
      type = "x-mp3";
    }
  }
  std::ifstream input(sound, std::ios::binary);
  std::error_code error;
  // The size is needed before the data, because it is printed directly into the dictionary and not
  // through a fixup.
  const uintmax_t size = input ? std::filesystem::file_size(sound, error) : 0;
  if (!input || error) {
    // The document is still finished, without its sound.
    sound_error_ = EXPORT_ERR_SOUND;
    // The converted file is temporary, so both this exit and the normal end remove it.
    if (converted) std::filesystem::remove(*converted, error);
    return 0;
  }
  // The objects refer to each other ahead by number: with the annotation at 12, the rendition is
  // 13 and the file 14. Another BeginObject in between would break these references.
  const int annotation = BeginObject();
  Print("<<\t/Type/Annot\n\t/Subtype/Screen\n\t/T(EmbeddedSound)\n\t/P ");
  annotation_page_fixup_ = AddLengthFixup();
  Print("          0 R\n\t/Rect[0 1 0 1]\n\t/F 6\n\t/AA\n\t<<\n\t\t/PV\n\t\t<<\n\t\t\t/S/Rendition\n\t\t\t/OP 4\n\t\t\t/R " +
        PdfInt(annotation + 1) + " 0 R\n\t\t\t/AN " + PdfInt(annotation) + " 0 R\n\t\t>>\n\t>>\n>>\nendobj\n\n");
  const int rendition = BeginObject();
  Print("<<\n\t/S/MR\n\t/N(EmbeddedSound)\n\t/C\n\t<<\n\t\t/S/MCD\n\t\t/D\n\t\t<<\n\t\t\t/Type/Filespec\n\t\t\t/F(EmbeddedSound)\n"
        "\t\t\t/EF\n\t\t\t<<\n\t\t\t\t/F " +
        PdfInt(rendition + 1) + " 0 R\n\t\t\t>>\n\t\t>>\n\t\t/N(EmbeddedSound)\n\t\t/CT(audio/" + type +
        ")\n\t\t/P\n\t\t<<\n\t\t\t/TF(TEMPACCESS)\n\t\t>>\n\t>>\n\t/P\n\t<<\n\t\t/BE\n\t\t<<\n\t\t\t/RC 0.0\n\t\t>>\n\t>>\n"
        "\t/SP\n\t<<\n\t\t/BE\n\t\t<<\n\t\t\t/B[1.0 1.0 1.0]\n\t\t\t/W 2\n\t\t>>\n\t>>\n>>\nendobj\n\n");
  BeginObject();
  // In a PDF name #2F stands for the slash, so the subtype reads audio/ and the type. No filter is
  // applied, hence the stored and the decoded length are equal.
  Print(std::string("<<\n\t/Subtype/audio#2F") + type + "\n\t/Length " + PdfInt(static_cast<int64_t>(size)) +
        "\n\t/DL " + PdfInt(static_cast<int64_t>(size)) + "\n>>\nstream\n");
  std::vector<char> buffer(1048576);
  uintmax_t copied = 0;
  while (input && copied < size) {
    input.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    const auto got = static_cast<size_t>(input.gcount());
    if (got == 0) break;
    // Data beyond the announced size is cut off if the file has grown meanwhile. A file of 1500000
    // bytes is copied as 1048576 and then 451424.
    const size_t kept = static_cast<size_t>(std::min<uintmax_t>(got, size - copied));
    WriteRaw(buffer.data(), kept);
    copied += kept;
  }
  // A sound that shrank while it was copied would leave the stream shorter than it says.
  if (copied != size) Fail(EXPORT_ERR_SOUND);
  Print("\nendstream\nendobj\n\n");
  // Closed first, since some systems refuse to remove a file that is open.
  input.close();
  if (converted) std::filesystem::remove(*converted, error);
  sound_annotation_ = annotation;
  return rendition;
}
