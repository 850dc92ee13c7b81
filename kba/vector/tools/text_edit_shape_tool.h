// SPDX-License-Identifier: GPL-3.0-or-later
// The in-place text editor: the user types into a text object inside the view. The text is laid
// out in a private layout engine whose editor owns the caret, the selection and the edited
// runs; the tool keeps two pictures of the view's size, the view as it was with the text's area
// blanked and that picture with the engine's text and the frame lines on it, and each keystroke
// renders only the engine into the second and copies it to the window: the document is not
// drawn while the user types. When editing ends the edited text becomes the object's text
// style, in one undo step.
#pragma once

#include <cstdint>

#include "kba/text_engine.h"
#include "kba/vector/tools/text_base_shape_tool.h"

struct IOrvDrawContext;

class CTextEditShapeTool : public CTextBaseShapeTool {
 public:
  CTextEditShapeTool();

  IOrvTextEditor* Editor() const { return editor_; }

 protected:
  uint32_t Modifiers() const;
  ~CTextEditShapeTool() override;

  HRESULT RebuildLines(bool redraw) override;
  void FreeLines() override;
  // Takes the edited text, a new text style holding one use for the caller: the object gets it
  // as its text style in one undo step and the view is redrawn.
  virtual void TakeEditedText(uint32_t style);
  // True when the tool edits the text of an object, whose bounds the text may cover.
  virtual bool EditsObject() const { return true; }

  void OnViewActivate(IOrvView* view) override;
  void OnViewDeactivate(IOrvView* view) override;
  void OnEvent14() override { Commit(); }
  void DrawMarksInView(IOrvView* view, IOrvMapper* mapper, HDC dc) override;
  HRESULT OnLButtonDown(IOrvView* view, POINT at) override;
  HRESULT OnMouseMove(IOrvView* view, POINT at) override;
  HRESULT OnLButtonUp(IOrvView* view, POINT at) override;
  HRESULT OnLButtonDblClk(IOrvView* view, POINT at) override;
  HRESULT OnKeyDown(uint32_t key) override;
  HRESULT OnChar(uint32_t code) override;
  HRESULT OnDeadChar(uint32_t) override { return S_OK; }
  HRESULT OnUICommand(void* context, IOrvView* view, IOrvUIManager* manager, uint32_t group,
                      uint32_t command) override;
  void OnRangeEvent(IOrvTool* sender, uint32_t code, void* record) override;

 private:
  // One picture of the view's size: a memory device context with its own bitmap.
  struct Picture {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ kept = nullptr;
  };

  // Makes the two pictures from the view's window as it stands and starts the engine's output.
  HRESULT RebuildPictures();
  void FreePictures();
  // With `changed`, the text is laid out anew on the blank picture; always, the composite goes
  // to the window and the clipboard items follow the selection.
  void Render(bool changed);
  // Render after an edit: a changed text is written back when editing ends.
  void Edited(bool changed);
  void CopyToWindow();
  // A keyboard action; 1 when the key means nothing here.
  HRESULT KeyAction(uint32_t key, bool shift, bool ctrl);
  // The caret to a view point (the anchor stays with `extend`): true when it is on the text.
  bool PlaceCaret(IOrvView* view, POINT at, bool pressed);
  // The tool-panel formatting items; 1 for another item.
  HRESULT FormatCommand(uint32_t command);
  // The view-panel editing items; 1 for another item.
  HRESULT EditCommand(uint32_t command);
  void ShowEditItems(bool shown);
  void UpdatePasteItem();
  // The edited text handed on as a new text style, once per change.
  void Commit();

  RECT area_{};  // what the text may cover, document units
  IOrvMapper* mapper_ = nullptr;  // counted, the pictures' mapper
  IOrvDrawContext* draw_context_ = nullptr;
  IOrvTextEngine* engine_ = nullptr;
  IOrvTextEditor* editor_ = nullptr;
  Picture background_;
  Picture composite_;
  SIZE size_{};
  bool suspended_ = false;
  bool extending_ = false;
  bool pressed_ = false;
  bool rebuilding_ = false;
  bool edited_ = false;
};
