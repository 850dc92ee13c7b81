// SPDX-License-Identifier: GPL-3.0-or-later
// The setting page of a filter element that is mostly a table: one row per parameter names its
// key, type, control, range, starting value, display format and the handler its notification
// goes to; enabling rules say which controls depend on which values. The page creates the
// controls from the rows, exchanges them with its fields, writes the rows in order into its
// element and reads them back with the defaults flag. A stored value outside a row's range is
// clamped on loading, so a damaged or hand-edited chain never reaches a control or the element
// out of range. Pages with behaviour of their own derive from it and override the hooks.
#pragma once

#include <array>
#include <memory>
#include <span>
#include <vector>

#include "klu/filters/filter_page.h"

class CExtSliderCtrl;
class CExtSpinEdit;
class CExtColorButton;
class CCornerControl;
class CQuarterControl;
class CExtAngleCtrl;

// Binary blocks are the page's own to exchange.
enum class PageValue : uint8_t { Int, Colour, Float, String, Binary };

enum class PageControl : uint8_t {
  Hidden,         // written from the field, never shown
  Slider,         // CExtSliderCtrl over a placeholder
  Spin,           // CExtSpinEdit over a placeholder
  Check,          // check box, 0 or 1
  InvertedCheck,  // check box showing the opposite of the value
  Radio,          // radio group from its first button, the index of the checked one
  Combo,          // combo box by item index
  ComboData,      // combo box by item data
  Colour,         // CExtColorButton
  Corner,         // CCornerControl position
  Cells,          // CQuarterControl whose cells switch on and off on their own, as a bit set
  Angle,          // CExtAngleCtrl dial
  Text,           // edit control with a text
};

enum class PageHandler : uint8_t {
  None,          // the notification does nothing
  ValueChanged,  // commit
  ModeChanged,   // UpdateControls, then commit
  ValueEdited,   // pull the controls, UpdateControls, then commit
  ValuePulled,   // pull the controls, then commit
  Own,           // the page's OnOwnCommand
};

// An item of a combo box the page fills itself: its text and item data.
struct PageItem {
  UINT textId;
  int data;
  // Null, or whether the item is offered now.
  bool (*offered)() = nullptr;
};

struct PageParam {
  const wchar_t* key;
  PageValue type = PageValue::Int;
  PageControl control = PageControl::Hidden;
  int id = 0;
  // The control's range and step; the range clamps loaded values unless it is 0 to 0.
  float minimum = 0, maximum = 0, step = 1;
  // The field's starting value and the slider's position at creation.
  float initial = 0;
  const wchar_t* format = nullptr;
  // Slider creation flags, corner or cell mask, or dial flags.
  int flags = 0;
  PageHandler handler = PageHandler::ValueChanged;
  // Further controls that notify for this row (the other buttons of a radio group).
  std::array<int, 4> buttons{};
  // The element stores the shown value times this.
  float scale = 1;
  // Read from the element on loading (else the field keeps its value, as for constants).
  bool read = true;
  // Read with the dialog's defaults flag (else always the stored value).
  bool readsDefaults = true;
  // The page widens the range for a larger stored value: only the minimum clamps.
  bool widens = false;
  // A combo box the page fills in this order.
  std::span<const PageItem> items{};
};

class CSimpleFilterPage;

// A control enabled only while the test holds for the page's fields.
struct PageRule {
  int id;
  bool (*enabled)(const CSimpleFilterPage& page);
};

struct SimplePageTable {
  UINT templateId;
  std::span<const PageParam> params;
  std::span<const PageRule> rules{};
  // UpdateControls pulls the controls before it applies the rules.
  bool updatePulls = true;
  // LoadFromElement ends with UpdateControls.
  bool loadUpdates = true;
};

class CSimpleFilterPage : public CFilterPage2 {
 public:
  explicit CSimpleFilterPage(const SimplePageTable& table);
  ~CSimpleFilterPage() override;

  void SaveToElement(CFilterQueue* queue, int position) override;
  void LoadFromElement(CFilterQueue* queue, int position, int defaults, int fit) override;
  void UpdateControls() override;
  void OnPickedColor(COLORREF colour) override;
  BOOL OnInitDialog() override;

  const SimplePageTable& PageTable() const { return table_; }
  // The field of a key (the first row with it); ints, colours and floats alike.
  int Int(const wchar_t* key) const;
  float Float(const wchar_t* key) const;
  COLORREF Colour(const wchar_t* key) const;
  const CString& Text(const wchar_t* key) const;
  void SetInt(const wchar_t* key, int value);
  void SetFloat(const wchar_t* key, float value);
  // The controls of a row (null when the row has none of that kind or no window yet).
  CExtSliderCtrl* Slider(const wchar_t* key) const;
  CExtSpinEdit* Spin(const wchar_t* key) const;
  CExtColorButton* ColourButton(const wchar_t* key) const;
  // The shared handlers, for pages that bind one by hand.
  void RunHandler(PageHandler handler);

 protected:
  struct Field {
    int i = 0;
    float f = 0;
    COLORREF c = 0;
    CString s;
  };
  struct Controls {
    std::unique_ptr<CExtSliderCtrl> slider;
    std::unique_ptr<CExtSpinEdit> spin;
    std::unique_ptr<CExtColorButton> colour;
    std::unique_ptr<CCornerControl> corner;
    std::unique_ptr<CQuarterControl> cells;
    std::unique_ptr<CExtAngleCtrl> angle;
  };

  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  // One row's exchange with its control.
  void ExchangeRow(CDataExchange* pDX, size_t row);
  // After the rows were read and clamped, before the controls are pushed.
  virtual void AdaptAfterLoad(CFilterQueue*, int, int, int) {}
  // The int a row writes; the field's value unless the element stores another form.
  virtual int StoredInt(size_t row) const;
  // A notification of a row whose handler is Own, or of a control no row names.
  virtual void OnOwnCommand(UINT, int) {}
  // Colour messages 0x807D to 0x807F; the standard handlers by default.
  virtual LRESULT OnColourMessage(UINT message, WPARAM wParam);
  int RowOf(const wchar_t* key) const;
  int RowOfControl(UINT id) const;
  Field& FieldOf(const wchar_t* key);

  std::vector<Field> fields_;
  std::vector<Controls> controls_;

 private:
  void CreateRowControl(size_t row);
  void FillItems(size_t row);
  void ClampRow(size_t row);
  void ReadRow(CFilterQueue* queue, int position, int defaults, size_t row);
  void WriteRow(CFilterQueue* queue, int position, size_t row);

  const SimplePageTable& table_;
};
