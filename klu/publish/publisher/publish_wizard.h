// SPDX-License-Identifier: GPL-3.0-or-later
// The print publisher: a modal wizard that lays the user's photos out on printed pages, as a
// layout from a template, a grid of photos with texts, a calendar or a paper saver. It owns its
// pages and the publication, keeps the settings of every type, binds the preset row to the
// settings of the chosen type, and rebuilds the publication whenever a page changes them.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "klu/publish/publisher/publish_document.h"
#include "klu/publish/publisher/publish_page.h"
#include "klu/publish/publisher/publish_template.h"
#include "klu/publish/publisher/publisher_settings.h"
#include "klu/wizards/ext_wizard/ext_wizard.h"

struct IUnknown;
struct tagKdaContext;
class CPublishImageSelect;
class CPublishType;

// The publication types.
enum PublicationType { kTemplateLayout = 0, kImageWithText = 1, kCalendarPublication = 2, kPaperSaver = 3 };

// The wizard's pages that depend on the publication type, in the order they are offered.
enum PublishSlot {
  kFormatSlot,
  kImageTextSlot,
  kCalendar1Slot,
  kCalendar2Slot,
  kPaperSaverSlot,
  kTemplateSelectSlot,
  kAutoPlaceSlot,
  kImagePlaceSlot,
  kFinishSlot,
  kPublishSlotCount
};

// What a caller asked of a run, kept for the callers' checks.
struct PublishWizardRequest {
  HWND parent = nullptr;
  std::wstring registryKey;
  int pageSet = 0;
  tagKdaContext* context = nullptr;
  IUnknown* folder = nullptr;  // a folder of the folder model, or null
  std::wstring outputPath;
  int last = 0;  // the given publication type, -1 for the user's choice
};

// The request of a wizard's caller; null texts are empty.
PublishWizardRequest MakePublishWizardRequest(CWnd* parent, const wchar_t* registryKey, int pageSet,
                                              tagKdaContext* context, IUnknown* folder, const wchar_t* outputPath,
                                              int last);

class CPublishWizard : public CExtWizard {
 public:
  // The options 19 are the header, the resizable frame and the preset row; `type` is the given
  // publication type (-1: the user chooses on the type page). The folder is the caller's.
  CPublishWizard(CWnd* parent, UINT startPage, const wchar_t* registryKey, int options, tagKdaContext* context,
                 IUnknown* folder, const wchar_t* outputPath, int type);
  ~CPublishWizard() override;

  // Keeps what the run was given; answers what AnswerWith set, else shows the wizard.
  INT_PTR DoModal() override;
  BOOL OnInitDialog() override;
  static const PublishWizardRequest& LastRequest();
  // The answer of the runs from now on, called with the wizard as it would open; null shows them.
  static void AnswerWith(std::function<INT_PTR(CPublishWizard&)> answer);

  // ---- Operations of the pages ----
  // Replaces the type's pages by those of `type` and binds the presets of its settings.
  void SetPublicationType(int type);
  // The type the caller gave, unless the user is to choose.
  void ApplyGivenType();
  // The settings of the current type under the active key followed by "\LastUsed".
  void SaveLastUsed();
  void RebuildLayout();
  void RebuildImageText();
  void RebuildCalendar();
  void RebuildPaperSaver();

  // Setters; those that change a stored preset's settings clear the preset selection.
  void SetTextLayoutSettings(const ImageTextSettings& settings);
  void SetTextLayoutFormat(int width, int height, int left, int top, int right, int bottom);
  void SetCalendarFormat(const PageFormat& format);
  void SetCalendarDate(int year, int month, int week, int firstDayOfWeek, uint32_t flags);
  // Keeps bits 0-3, 22 and 23 of the layout flags and the text flags outside 0x0F3F, ORs in
  // the page's bits and takes its colours, widths, styles and names.
  void SetCalendarAppearance(const PublishCalendarSettings& appearance, const std::array<std::wstring, 7>& dayNames,
                             const std::array<std::wstring, 7>& dayShortNames,
                             const std::array<std::wstring, 12>& monthNames);
  void SetPaperSaverFormat(const PageFormat& format);
  void SetPaperSaverPlaceholders(const std::vector<PaperSaverPlaceholder>& placeholders, int width, int height,
                                 int count, int spacing);
  void SetUnits(int units);
  // Turns the calendar page a quarter: 0 clockwise (the new top is the old left), 1 back.
  void RotateCalendarFormat(int turn);
  void SelectCalendarTemplate(const std::wstring& path);
  void UpdateCalendarPreview();
  void SetAutoPlaceTemplate(CPublishTemplate* chosen);
  CPublishTemplate* GetAutoPlaceTemplate() const { return m_autoPlaceTemplate; }
  std::wstring GetFirstImagePath() const;
  // Today's year and month, and today's week with weeks starting on that day (0 Monday).
  static CalendarDate GetTodayCalendarDate(int firstDayOfWeek);
  void EnableNextForTextLayout();
  void EnableNextForPaperSaver();

  // ---- Read access ----
  int GetType() const { return type; }
  int GetGivenType() const { return m_request.last; }
  int GetUnits() const;
  CPublishDocument& GetDocument() { return m_document; }
  const CPublishTemplates& GetCalendarTemplates() const { return m_calendarTemplates; }
  const std::wstring& GetSettingsKey() const { return m_settingsKey; }
  const std::wstring& GetTemplateKey() const { return m_templateKey; }
  const std::wstring& GetOutputPath() const { return m_request.outputPath; }
  CPublishPage* GetSlotPage(PublishSlot slot) const { return m_slots[slot].get(); }
  CPublishImageSelect& GetImageSelectPage() { return *m_imageSelect; }
  CPublishType* GetTypePage() { return m_typePage.get(); }
  // The photos chosen on the image selection page, in list order.
  std::vector<std::wstring>& GetImagePaths() { return m_imagePaths; }
  // The pattern of the templates' catalogue: the installed templates unless set.
  const std::wstring& GetTemplatePattern() const { return m_templatePattern; }
  void SetTemplatePattern(const std::wstring& pattern) { m_templatePattern = pattern; }

  // ---- Settings (the preset store's slots dispatch by the current type) ----
  void LoadSettings(CString key, BOOL useDefaults, BOOL isLastUsed) override;
  void SaveSettings(CString key, BOOL isLastUsed) override;
  void OnPresetApplied() override;

  ImageTextSettings m_imageText;
  // The calendar group, with the page format every calendar template shares.
  CalendarSettings m_calendar;
  PaperSaverSettings m_paperSaver;
  int calendarMonth = 1;
  int calendarWeek = 1;
  int calendarYear = 0;
  std::wstring templateName;
  int PlaceMethod = 1;
  // Set by the automatic placement page once it has placed the photos; the image placement
  // page takes it once.
  int m_bImagesPlaced = 0;
  // The image-with-text layout fits its page; the paper saver's sheets fit theirs.
  int m_bTextLayoutValid = 1;
  int m_bPaperSaverValid = 1;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void AddSlotPage(PublishSlot slot);
  void RemoveTypePages();
  void BindPresets();
  std::wstring ActiveKey() const;
  void ScanCalendarTemplates();
  void RefreshPages(std::initializer_list<PublishSlot> slots, bool preview);
  void ClearPresetSelection();
  void SaveWindowSettings();

  PublishWizardRequest m_request;
  int type = kTemplateLayout;
  std::wstring m_settingsKey;
  std::wstring m_templateKey;
  std::wstring m_templatePattern;
  std::vector<std::wstring> m_imagePaths;
  CPublishTemplate* m_autoPlaceTemplate = nullptr;
  CPublishDocument m_document;
  CPublishTemplates m_calendarTemplates;
  std::unique_ptr<CPublishImageSelect> m_imageSelect;
  std::unique_ptr<CPublishType> m_typePage;
  std::array<std::unique_ptr<CPublishPage>, kPublishSlotCount> m_slots;
};
