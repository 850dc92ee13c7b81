// SPDX-License-Identifier: GPL-3.0-or-later
// The project's document: the element tree with its attributes in their fixed order, written
// and read through the XML document kit, and the file that holds it.
#include "kmo/engine/project_file.h"

#include <fstream>
#include <iterator>

#include "kmo/engine/memory_picture_names.h"
#include "kmo/engine/project_record.h"
#include "kmo/engine/xml_fields.h"
#include "platform/win/file_replace.h"
#include "platform/win/text.h"

namespace {

// Decimals of the file's numbers: settings and seconds of pictures with two, sound lengths and
// pan-and-zoom fractions with four.
constexpr int kShort = 2;
// Pan-and-zoom rectangles are fractions of the picture, so rounding shows: on a picture 1920
// pixels wide, rounding to two decimals can move an edge by almost 10 pixels, to four decimals by
// about 0.1.
constexpr int kLong = 4;
constexpr int kDefaultSelectionColor = 255;

void SetInt(CMarkup& document, const wchar_t* name, int value) { document.SetAttrib(name, XmlText(value)); }
// DWORD halves and COLORREF values as the signed integers of their bits.
void SetBits(CMarkup& document, const wchar_t* name, DWORD value) { SetInt(document, name, static_cast<int>(value)); }
// Any non-zero BOOL is written as 1, so the file holds just 0 or 1 for these settings.
void SetBool(CMarkup& document, const wchar_t* name, BOOL value) { SetInt(document, name, value ? 1 : 0); }
void SetDouble(CMarkup& document, const wchar_t* name, double value, int decimals) {
  document.SetAttrib(name, XmlText(value, decimals));
}
// The inverse of SetBits: the signed number is cast back to the same 32 bits, so a stored -1
// becomes 0xFFFFFFFF again. Write times are compared for exact equality later, so no bit may be
// lost on the way.
DWORD Bits(const CMarkup& document, const wchar_t* name) { return static_cast<DWORD>(XmlInt(document, name)); }

// Adds the element as a sibling of the element added before it and stays beside it, so calls can
// follow one another without an OutOfElem between them.
void AddTextParams(CMarkup& document, const wchar_t* name, const SKmoTextParams& params) {
  document.AddElem(name);
  WriteTextParams(document, params);
}

// Index 0 to 3 is left, top, right, bottom, the order in which ApplyPanAndZoomPreset stores a
// rectangle. Writer and reader share these tables, so the names cannot drift apart.
const wchar_t* const kBeginRect[4] = {L"drcCustomPanAndZoomBeginRect_Left", L"drcCustomPanAndZoomBeginRect_Top",
                                      L"drcCustomPanAndZoomBeginRect_Right", L"drcCustomPanAndZoomBeginRect_Bottom"};
const wchar_t* const kEndRect[4] = {L"drcCustomPanAndZoomEndRect_Left", L"drcCustomPanAndZoomEndRect_Top",
                                    L"drcCustomPanAndZoomEndRect_Right", L"drcCustomPanAndZoomEndRect_Bottom"};

// Each attribute name here is repeated by hand in ReadImageFile, so a name changed on one side
// must be changed on the other. The working length dLength is not written: UpdateTiming works it
// out again on load from dImageUserLength, the sounds and the sound mode.
void AddImageFile(CMarkup& document, const SKmoImageFile& image) {
  document.AddElem(L"imagefile");
  document.SetAttrib(L"cImageTitle", image.cImageTitle);
  document.SetAttrib(L"cImageSubtitle", image.cImageSubtitle);
  document.SetAttrib(L"cImageFileName", image.cImageFileName);
  SetBits(document, L"dwLastWriteTime_Low", image.dwLastWriteTime_Low);
  SetBits(document, L"dwLastWriteTime_High", image.dwLastWriteTime_High);
  SetInt(document, L"iImageWidth", image.iImageWidth);
  SetInt(document, L"iImageHeight", image.iImageHeight);
  SetInt(document, L"eImageFitMode", image.eImageFitMode);
  SetDouble(document, L"dImageUserLength", image.dImageUserLength, kShort);
  SetInt(document, L"eTransition", image.eTransition);
  SetDouble(document, L"dTransitionDuration", image.dTransitionDuration, kShort);
  SetInt(document, L"ePanAndZoomMode", image.ePanAndZoomMode);
  for (int i = 0; i < 4; ++i) SetDouble(document, kBeginRect[i], image.drcBegin[i], kLong);
  for (int i = 0; i < 4; ++i) SetDouble(document, kEndRect[i], image.drcEnd[i], kLong);
}

// The length is stored together with the file's write time because RefreshSoundInfo keeps the
// stored length as long as that time still matches, which spares measuring every sound again on
// each load.
void AddSoundFile(CMarkup& document, const SKmoSoundFile& sound) {
  document.AddElem(L"soundfile");
  document.SetAttrib(L"cSoundFileName", sound.cSoundFileName);
  SetBits(document, L"dwLastWriteTime_Low", sound.dwLastWriteTime_Low);
  SetBits(document, L"dwLastWriteTime_High", sound.dwLastWriteTime_High);
  SetDouble(document, L"dSoundLength", sound.dSoundLength, kLong);
}

// Writes one whole slideshow and returns to the level at which it began, so that the next call
// adds a sibling and not a child.
void AddSlideshow(CMarkup& document, const SKmoSlideshow& slideshow) {
  document.AddElem(L"slideshow");
  document.SetAttrib(L"cName", slideshow.cName);
  SetInt(document, L"eSoundMode", slideshow.eSoundMode);
  document.SetAttrib(L"cMenuImageFileName", slideshow.cMenuImageFileName);
  SetBits(document, L"clImageBGColor", slideshow.clImageBGColor);
  // SetAttrib works on the current element, so the slideshow's own attributes have to be set
  // before this step goes down to its children.
  document.IntoElem();
  AddTextParams(document, L"menutextparams", slideshow.menuTextParams);
  AddTextParams(document, L"titleparams", slideshow.titleParams);
  AddTextParams(document, L"subtitleparams", slideshow.subtitleParams);
  // The list element is written even when there are no pictures; the reader then enters it, finds
  // no child and leaves the list empty.
  document.AddElem(L"imagefiles");
  document.IntoElem();
  for (const SKmoImageFile& image : slideshow.images) AddImageFile(document, image);
  document.OutOfElem();
  document.AddElem(L"soundfiles");
  document.IntoElem();
  for (const SKmoSoundFile& sound : slideshow.sounds) AddSoundFile(document, sound);
  document.OutOfElem();
  // The OutOfElem before this one leaves `soundfiles`, this one leaves `slideshow`. Without it the
  // next slideshow would be nested inside this one.
  document.OutOfElem();
}

// The current `imagefile` element as a picture entry; false for a name of an image in memory.
bool ReadImageFile(const CMarkup& document, SKmoImageFile& image) {
  image.cImageTitle = document.GetAttrib(L"cImageTitle");
  image.cImageSubtitle = document.GetAttrib(L"cImageSubtitle");
  image.cImageFileName = document.GetAttrib(L"cImageFileName");
  image.dwLastWriteTime_Low = Bits(document, L"dwLastWriteTime_Low");
  image.dwLastWriteTime_High = Bits(document, L"dwLastWriteTime_High");
  image.iImageWidth = XmlInt(document, L"iImageWidth");
  image.iImageHeight = XmlInt(document, L"iImageHeight");
  image.eImageFitMode = XmlInt(document, L"eImageFitMode");
  image.dImageUserLength = XmlDouble(document, L"dImageUserLength");
  image.eTransition = XmlInt(document, L"eTransition");
  image.dTransitionDuration = XmlDouble(document, L"dTransitionDuration");
  image.ePanAndZoomMode = XmlInt(document, L"ePanAndZoomMode");
  for (int i = 0; i < 4; ++i) image.drcBegin[i] = XmlDouble(document, kBeginRect[i]);
  for (int i = 0; i < 4; ++i) image.drcEnd[i] = XmlDouble(document, kEndRect[i]);
  // Not stored in the file: as in AddImageFile, the name used for information starts out equal to
  // the picture's file name.
  image.cInfoFileName = image.cImageFileName;
  // The entry is filled in completely before the test, and it is the caller that drops it on
  // false.
  return !IsMemoryPictureName(image.cImageFileName);
}

// Appends to the list without clearing it, so LoadFromXml empties the lists first. The project is
// needed for its frame size, which must already be that of the file being read.
void ReadImageFiles(CMarkup& document, const SKmoProject& project, std::list<SKmoImageFile>& images) {
  if (!IntoChild(document, L"imagefiles")) return;
  while (IntoNextChild(document, L"imagefile")) {
    SKmoImageFile image;
    if (ReadImageFile(document, image)) {
      // Has to come before the preset, which works from the picture's width and height: a picture
      // changed on disk since the save gets its new size here.
      RefreshImageInfo(image);
      // For every mode but the custom one the rectangles just read are replaced by ones computed
      // for the current frame. They stand only for a custom motion, or when the picture or frame
      // size is not positive.
      image.ApplyPanAndZoomPreset(project.iFrameWidth, project.iFrameHeight);
      images.push_back(std::move(image));
    }
    // Outside the `if` on purpose: a dropped picture's element must be left too, or the search for
    // the next `imagefile` would go on inside it.
    document.OutOfElem();
  }
  document.OutOfElem();
}

void ReadSoundFiles(CMarkup& document, std::list<SKmoSoundFile>& sounds) {
  if (!IntoChild(document, L"soundfiles")) return;
  while (IntoNextChild(document, L"soundfile")) {
    SKmoSoundFile sound;
    sound.cSoundFileName = document.GetAttrib(L"cSoundFileName");
    sound.dwLastWriteTime_Low = Bits(document, L"dwLastWriteTime_Low");
    sound.dwLastWriteTime_High = Bits(document, L"dwLastWriteTime_High");
    sound.dSoundLength = XmlDouble(document, L"dSoundLength");
    // Measures the sound again only if its file has changed, and sets dEffectiveLength to 0. The
    // slideshow's timing has to be updated afterwards to give the sound a playing length.
    RefreshSoundInfo(sound);
    sounds.push_back(std::move(sound));
    document.OutOfElem();
  }
  document.OutOfElem();
}

// The current `slideshow` element into the slideshow; a subtitle's outline always takes the
// title's colour.
void ReadSlideshow(CMarkup& document, const SKmoProject& project, SKmoSlideshow& slideshow) {
  slideshow.cName = document.GetAttrib(L"cName");
  slideshow.eSoundMode = XmlInt(document, L"eSoundMode");
  slideshow.cMenuImageFileName = document.GetAttrib(L"cMenuImageFileName");
  slideshow.clImageBGColor = Bits(document, L"clImageBGColor");
  ReadChildTextParams(document, L"menutextparams", slideshow.menuTextParams);
  ReadChildTextParams(document, L"titleparams", slideshow.titleParams);
  ReadChildTextParams(document, L"subtitleparams", slideshow.subtitleParams);
  slideshow.subtitleParams.clOutlineColor = slideshow.titleParams.clOutlineColor;
  ReadImageFiles(document, project, slideshow.images);
  ReadSoundFiles(document, slideshow.sounds);
}

// The settings of the current `dstl` element; the template is chosen as soon as its index is
// read, so that the settings read after it win over the template's.
void ReadProjectSettings(const CMarkup& document, SKmoProject& project) {
  // Norm and aspect are read first because UpdateVideoFormat derives the frame size and rate from
  // them, and the pictures read later need that size for their pan-and-zoom rectangles.
  project.eNorm = XmlInt(document, L"eNorm");
  project.eAspect = XmlInt(document, L"eAspect");
  project.UpdateVideoFormat();
  project.bInterlaced = XmlInt(document, L"bInterlaced");
  project.iAntiflickering = XmlInt(document, L"iAntiflickering");
  project.dOverscan = XmlDouble(document, L"dOverscan");
  project.dSubtitlesBorder = XmlDouble(document, L"dSubtitlesBorder");
  project.bSubtitlesInVideo = XmlInt(document, L"bSubtitlesInVideo");
  project.bMenuShadow = XmlInt(document, L"bMenuShadow");
  SelectMenuTemplate(project, XmlInt(document, L"iCurrentMenuTemplate"));
  project.cMenuTitle = document.GetAttrib(L"cMenuTitle");
  // Must be read before bUseMenuBGFile, whose fallback looks at this name.
  project.cMenuBGFileName = document.GetAttrib(L"cMenuBGFileName");
  // A file without this attribute uses the background picture exactly when it names one: with a
  // file name the result is 1, without one 0. An attribute that is present decides by itself, even
  // if a name is there.
  project.bUseMenuBGFile = document.GetAttrib(L"bUseMenuBGFile").empty() ? !project.cMenuBGFileName.empty()
                                                                         : XmlInt(document, L"bUseMenuBGFile");
  project.clMenuBGColor = Bits(document, L"clMenuBGColor");
  // The attribute is tested for being empty because a stored 0 is a valid colour, black, and must
  // not be mistaken for a missing one.
  project.clMenuSelColor =
      document.GetAttrib(L"clMenuSelColor").empty() ? kDefaultSelectionColor : Bits(document, L"clMenuSelColor");
  project.eMenuBGFitMode = XmlInt(document, L"eMenuBGFitMode");
}

void ReadShadow(CMarkup& document, SKmoShadowParams& shadow) {
  // Without the element the shadow keeps the values it had before, and since no element was
  // entered there is none to leave.
  if (!IntoChild(document, L"menushadowparams")) return;
  shadow.clColor = Bits(document, L"clColor");
  shadow.dAlpha = XmlDouble(document, L"dAlpha");
  shadow.dAngle = XmlDouble(document, L"dAngle");
  shadow.iBlur = XmlInt(document, L"iBlur");
  shadow.iOffset = XmlInt(document, L"iOffset");
  document.OutOfElem();
}

void ReadSlideshows(CMarkup& document, SKmoProject& project) {
  if (!IntoChild(document, L"slideshows")) return;
  // The count is tested before a child is entered. The other way round, one slideshow too many
  // would be entered and not left, and the OutOfElem after the loop would leave that one instead
  // of `slideshows`. When the file has fewer slideshows than the count, the rest keep the empty
  // lists that LoadFromXml gave them.
  for (int i = 0; i < project.iSlideshowCount && IntoNextChild(document, L"slideshow"); ++i) {
    ReadSlideshow(document, project, project.slideshows[static_cast<size_t>(i)]);
    document.OutOfElem();
    // Needs the pictures and sounds complete, since the lengths of one depend on the other. With
    // false the lengths the user set stay as they were read, even where pictures are fitted to the
    // sounds.
    project.UpdateTiming(i, false);
  }
  document.OutOfElem();
}

}  // namespace

// Builds the document in memory and touches no file. The project is not changed either, so the
// modified mark is left to SaveKmoProjectFile.
BOOL SKmoProject::SaveToXml(std::wstring& text) const {
  CMarkup document;
  document.AddElem(L"dstl");
  SetInt(document, L"eNorm", eNorm);
  SetInt(document, L"eAspect", eAspect);
  SetBool(document, L"bInterlaced", bInterlaced);
  SetInt(document, L"iAntiflickering", iAntiflickering);
  SetDouble(document, L"dOverscan", dOverscan, kShort);
  SetDouble(document, L"dSubtitlesBorder", dSubtitlesBorder, kShort);
  SetBool(document, L"bSubtitlesInVideo", bSubtitlesInVideo);
  SetBool(document, L"bMenuShadow", bMenuShadow);
  document.SetAttrib(L"cMenuTitle", cMenuTitle);
  SetBool(document, L"bUseMenuBGFile", bUseMenuBGFile);
  document.SetAttrib(L"cMenuBGFileName", cMenuBGFileName);
  SetInt(document, L"eMenuBGFitMode", eMenuBGFitMode);
  SetBits(document, L"clMenuBGColor", clMenuBGColor);
  SetBits(document, L"clMenuSelColor", clMenuSelColor);
  SetInt(document, L"iCurrentMenuTemplate", iCurrentMenuTemplate);
  // From here on the elements are children of `dstl`; all of its attributes have to be set above
  // this line.
  document.IntoElem();
  AddTextParams(document, L"menutitleparams", menuTitleParams);
  document.AddElem(L"menushadowparams");
  SetBits(document, L"clColor", shadow.clColor);
  SetDouble(document, L"dAlpha", shadow.dAlpha, kShort);
  SetDouble(document, L"dAngle", shadow.dAngle, kShort);
  SetInt(document, L"iBlur", shadow.iBlur);
  SetInt(document, L"iOffset", shadow.iOffset);
  document.AddElem(L"slideshows");
  document.IntoElem();
  for (int i = 0; i < iSlideshowCount && i < kKmoSlideshowSlots; ++i)
    AddSlideshow(document, slideshows[static_cast<size_t>(i)]);
  // GetDoc gives the whole document wherever the current position is, so `slideshows` and `dstl`
  // need not be left first.
  text = document.GetDoc();
  return TRUE;
}

BOOL SKmoProject::LoadFromXml(const std::wstring& text) {
  CMarkup document;
  // Fails before anything in the project is touched, so on FALSE the project is as it was.
  if (!document.SetDoc(text) || !document.FindElem(L"dstl")) return FALSE;
  // The readers append to these lists; loading into a project that already has pictures would
  // otherwise mix the two.
  for (int i = 0; i < iSlideshowCount; ++i) {
    slideshows[static_cast<size_t>(i)].images.clear();
    slideshows[static_cast<size_t>(i)].sounds.clear();
  }
  // The settings come first: they fix the frame size used for each picture, and the menu template
  // whose values the title and shadow read below may replace.
  ReadProjectSettings(document, *this);
  ReadChildTextParams(document, L"menutitleparams", menuTitleParams);
  ReadShadow(document, shadow);
  ReadSlideshows(document, *this);
  UpdateVideoFormat();
  return TRUE;
}

// The same test that LoadFromXml begins with. Keep the two in step, because OpenKmoProjectFile
// relies on a text that passes here being loadable.
bool IsKmoProjectText(const std::wstring& text) {
  CMarkup document;
  return document.SetDoc(text) && document.FindElem(L"dstl");
}

KmoProjectRead OpenKmoProjectFile(SKmoProject& project, const std::wstring& path) {
  std::ifstream file(kp::WideToUtf8(path), std::ios::binary);
  if (!file) return KmoProjectRead::kUnreadable;
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (file.bad()) return KmoProjectRead::kUnreadable;
  const std::wstring text = kp::Utf16LEBytesToWide(bytes.data(), bytes.size());
  // Checked before the reset below, as from there on the open project is gone. An empty file also
  // ends here, having no `dstl` element.
  if (!IsKmoProjectText(text)) return KmoProjectRead::kNotAProject;
  // Elements that the file lacks leave the project's values alone, so without this reset they
  // would keep those of the project open before.
  project.ResetToDefaults();
  // The result is not looked at: the same text has just passed the same test.
  project.LoadFromXml(text);
  project.bModified = 0;
  project.cProjectFileName = path;
  project.UpdateVideoFormat();
  return KmoProjectRead::kOpened;
}

int SaveKmoProjectFile(SKmoProject& project, const std::wstring& path) {
  std::wstring text;
  project.SaveToXml(text);
  const int error = kp::ReplaceFileContent(kp::WideToUtf8(path), kp::WideToUtf16LEBytes(text, false));
  // Returns before the mark and the path are touched, so after a failed save the project still
  // counts as modified and still belongs to its earlier file.
  if (error != 0) return error;
  project.bModified = 0;
  project.cProjectFileName = path;
  return 0;
}
