// SPDX-License-Identifier: GPL-3.0-or-later
#include "kmo/engine/menu_templates.h"

#include "kmo/engine/project_record.h"
#include "kmo/engine/xml_fields.h"
#include "platform/win/mul_div.h"

namespace {

// Label and title settings of a layout that gives none.
constexpr int kMissingTitleSize = 32;
constexpr int kMissingLabelSize = 24;
// The disc's subpicture is this wide whatever the frame's aspect.
constexpr int kSubpictureWidth = 720;

// The rectangle of the current element's child of the name; false when it has none.
bool ReadChildRect(CMarkup& document, const wchar_t* name, RECT& rect) {
  if (!IntoChild(document, name)) return false;
  rect = RECT{XmlInt(document, L"left"), XmlInt(document, L"top"), XmlInt(document, L"right"),
              XmlInt(document, L"bottom")};
  document.OutOfElem();
  return true;
}

// A layout's text settings, or the template's defaults of the size without them.
void ReadLayoutTextParams(CMarkup& document, const wchar_t* name, int missing_size, SKmoTextParams& params) {
  if (!ReadChildTextParams(document, name, params)) params = KmoTahoma(missing_size, kKmoAlignCentre | kKmoAlignMiddle);
}

// The entries of the current layout element's `slideshows`; false when it is missing, or an
// entry or one of its rectangles is, or fewer entries than the template's count stand there.
bool ReadEntries(CMarkup& document, int entries, SKmoMenuLayout& layout) {
  if (!IntoChild(document, L"slideshows")) return false;
  int found = 0;
  bool valid = true;
  for (; valid && found < entries && IntoNextChild(document, L"slideshow"); ++found) {
    valid = ReadChildRect(document, L"rcmenuimage", layout.rcMenuImage[found]) &&
            ReadChildRect(document, L"rcmenutext", layout.rcMenuText[found]) &&
            ReadChildRect(document, L"rcmenuhighlight", layout.rcMenuHighlight[found]);
    ReadLayoutTextParams(document, L"menutextparams", kMissingLabelSize, layout.menuTextParams[found]);
    document.OutOfElem();
  }
  document.OutOfElem();
  return valid && found == entries;
}

// The current template's layout element of the name; false when the template is invalid by it.
// A canvas without a positive size is refused too: every rectangle is divided by it.
bool ReadLayout(CMarkup& document, const wchar_t* name, int entries, SKmoMenuLayout& layout) {
  if (!IntoChild(document, name)) return false;
  layout.dwWidth = XmlInt(document, L"dwWidth");
  layout.dwHeight = XmlInt(document, L"dwHeight");
  bool valid = layout.dwWidth > 0 && layout.dwHeight > 0 && ReadChildRect(document, L"rcmenutitle", layout.rcMenuTitle);
  if (valid) {
    ReadLayoutTextParams(document, L"menutitleparams", kMissingTitleSize, layout.menuTitleParams);
    valid = ReadEntries(document, entries, layout);
  }
  document.OutOfElem();
  return valid;
}

// The current `menutemplate` element as a template; false when it is invalid.
bool ReadTemplate(CMarkup& document, SKmoMenuTemplate& menu) {
  menu.cName = document.GetAttrib(L"cName");
  menu.iActiveSlideshows = XmlInt(document, L"iActiveSlideshows");
  return !menu.cName.empty() && menu.iActiveSlideshows > 0 && menu.iActiveSlideshows <= kKmoMenuEntries &&
         ReadLayout(document, L"rc0403", menu.iActiveSlideshows, menu.rc0403) &&
         ReadLayout(document, L"rc1609", menu.iActiveSlideshows, menu.rc1609);
}

RECT Scaled(const RECT& rect, int x_to, int y_to, const SKmoMenuLayout& layout) {
  return RECT{MulDiv(rect.left, x_to, layout.dwWidth), MulDiv(rect.top, y_to, layout.dwHeight),
              MulDiv(rect.right, x_to, layout.dwWidth), MulDiv(rect.bottom, y_to, layout.dwHeight)};
}

}  // namespace

SKmoMenuTemplate DefaultMenuTemplate() {
  SKmoMenuTemplate menu;
  menu.cName = L"Default";
  menu.iActiveSlideshows = 1;
  const auto lay_out = [](SKmoMenuLayout& layout, int width, bool title_params) {
    layout.dwWidth = width;
    layout.dwHeight = 576;
    const int right = width - 40;
    layout.rcMenuTitle = RECT{40, 40, right, 140};
    if (title_params) layout.menuTitleParams = KmoTahoma(32, kKmoAlignCentre);
    layout.rcMenuImage[0] = layout.rcMenuHighlight[0] = RECT{40, 160, right, 416};
    layout.rcMenuText[0] = RECT{40, 436, right, 536};
    layout.menuTextParams[0] = KmoTahoma(24, kKmoAlignCentre);
  };
  lay_out(menu.rc0403, 768, true);
  lay_out(menu.rc1609, 1024, false);
  return menu;
}

void ClearMenuTemplates(SKmoProject& project) { project.menuTemplates.clear(); }

void LoadMenuTemplates(SKmoProject& project, const std::wstring& text) {
  ClearMenuTemplates(project);
  CMarkup document;
  if (document.SetDoc(text) && document.FindElem(L"menutemplates")) {
    while (IntoNextChild(document, L"menutemplate")) {
      SKmoMenuTemplate menu;
      const bool valid = ReadTemplate(document, menu);
      document.OutOfElem();
      if (valid) project.menuTemplates.push_back(std::move(menu));
    }
  }
  if (project.menuTemplates.empty()) project.menuTemplates.push_back(DefaultMenuTemplate());
}

const SKmoMenuLayout* CurrentMenuLayout(const SKmoProject& project) {
  const int index = project.iCurrentMenuTemplate;
  if (index < 0 || index >= static_cast<int>(project.menuTemplates.size())) return nullptr;
  const SKmoMenuTemplate& menu = project.menuTemplates[static_cast<size_t>(index)];
  return project.eAspect == 2 ? &menu.rc0403 : &menu.rc1609;
}

void SelectMenuTemplate(SKmoProject& project, int index) {
  if (index < 0 || index >= static_cast<int>(project.menuTemplates.size())) return;
  project.iCurrentMenuTemplate = index;
  const int count = project.menuTemplates[static_cast<size_t>(index)].iActiveSlideshows;
  project.iSlideshowCount = count;
  if (project.iCurrentSlideshow >= count) project.iCurrentSlideshow = count - 1;
  const SKmoMenuLayout& layout = *CurrentMenuLayout(project);
  project.menuTitleParams = layout.menuTitleParams;
  for (int i = 0; i < count; ++i) project.slideshows[static_cast<size_t>(i)].menuTextParams = layout.menuTextParams[i];
  UpdateMenuRects(project);
}

void UpdateMenuRects(SKmoProject& project) {
  const SKmoMenuLayout* layout = CurrentMenuLayout(project);
  if (layout == nullptr) return;
  const int x = static_cast<int>(project.iFrameWidth * project.dOverscan);
  const int y = static_cast<int>(project.iFrameHeight * project.dOverscan);
  const int x720 = static_cast<int>(kSubpictureWidth * project.dOverscan);
  project.rcMenuTitle = Scaled(layout->rcMenuTitle, x, y, *layout);
  for (int i = 0; i < project.iSlideshowCount && i < kKmoMenuEntries; ++i) {
    SKmoSlideshow& slideshow = project.slideshows[static_cast<size_t>(i)];
    slideshow.rcMenuImage = Scaled(layout->rcMenuImage[i], x, y, *layout);
    slideshow.rcMenuText = Scaled(layout->rcMenuText[i], x, y, *layout);
    slideshow.rcMenuHighlight = Scaled(layout->rcMenuHighlight[i], x720, y, *layout);
  }
}
