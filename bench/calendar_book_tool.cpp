// SPDX-License-Identifier: GPL-3.0-or-later
// The suite's side of the calendar benchmark as one whole process, like ImageMagick's montage
// and img2pdf beside it: "calendar_book_tool <year> <out.pdf> <photo>..." makes a month calendar
// as the print publisher's wizard makes it: the calendar type chosen, the installed month
// calendar template selected and January of the year set as the first month through the
// wizard's own operations, the template's layout loaded into the publication, which the
// automatic placement fills a month a photo; the calendar is exported through the page engine's
// PDF writer.
#include <cstdlib>
#include <string>

#include "bench/publisher_engine.h"
#include "bench/tool_main.h"
#include "klu/publish/publisher/calendar_previews.h"
#include "klu/publish/publisher/publish_wizard.h"

namespace {

// The layout document of the wizard's chosen calendar template, loaded; null when it cannot be.
COrvSmartPtr<IUnknown> LoadChosenLayout(CPublishWizard& wizard) {
  CPublishTemplate* chosen = NamedCalendarTemplate(wizard);
  const std::wstring document = chosen != nullptr ? CalendarTemplateDocument(*chosen) : std::wstring();
  COrvSmartPtr<IUnknown> loaded;
  if (document.empty() ||
      wizard.GetDocument().GetGlobal()->LoadDocument(nullptr, document.c_str(), &loaded, 0, 0, 0, 0, 0) != S_OK) {
    return {};
  }
  return loaded;
}

bool MakeCalendar(int year, const char* pdf, char** photos, int count, tagKdaContext* context) {
  CPublishWizard wizard(nullptr, 0, kPublishKey, 19, context, nullptr, nullptr, kCalendarPublication);
  wizard.SetPublicationType(kCalendarPublication);
  const auto& templates = wizard.GetCalendarTemplates().GetTemplates();
  if (templates.empty()) return false;
  wizard.SelectCalendarTemplate(templates.front()->GetPath());
  wizard.SetCalendarDate(year, 1, 1, 0, 0);
  const COrvSmartPtr<IUnknown> layout = LoadChosenLayout(wizard);
  CPublishDocument& model = wizard.GetDocument();
  return layout && model.LoadTemplate(layout.get(), -1, -1, -1, -1, -1, -1) == 1 && model.BuildPublication(0) == 1 &&
         PlaceAutomatically(model, WidePaths(photos, count)) && ExportPublication(model, kp::Utf8ToWide(pdf));
}

}  // namespace

int main(int argc, char** argv) {
  return RunTool("calendar_book_tool", argc >= 4, "<year> <out.pdf> <photo>...", "the calendar was not made", [&] {
    const PublisherEngine engine;
    return engine.Ready() && MakeCalendar(std::atoi(argv[1]), argv[2], argv + 3, argc - 3, engine.Context());
  });
}
