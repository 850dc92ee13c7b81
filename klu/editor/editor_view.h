// SPDX-License-Identifier: GPL-3.0-or-later
// The raster editor's view: the window that shows the image document zoomed and scrolled,
// owns the 27 tools and hands them the mouse, the keyboard and the pen, animates the selection
// outline and scrolls while a tool drags near its edge. Its settings (the tool to start with,
// the red-eye mode, whether filter dialogs open modal, the histogram) are read when it is made
// and written when it goes.
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <memory>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "klu/controls/ext_histogram_wnd.h"
#include "klu/controls/lists/simple_file_drop_target.h"
#include "klu/controls/overlay_notify_wnd.h"
#include "klu/editor/colinearity_tool.h"
#include "klu/gps/globe_import_dialog.h"
#include "klu/editor/morphing_mesh_tool.h"
#include "klu/editor/perspective_tool.h"
#include "klu/editor/rotate_tool.h"
#include "klu/editor/crop_tool.h"
#include "klu/editor/droste_tool.h"
#include "klu/editor/editor_tools.h"
#include "klu/editor/editor_filter_dialogs.h"
#include "klu/editor/clone_brushes.h"
#include "klu/editor/effect_brush.h"
#include "klu/editor/editor_zoom.h"
#include "klu/editor/paint_brushes.h"
#include "klu/editor/fill_tool.h"
#include "klu/editor/gradual_filter_tool.h"
#include "klu/editor/pending_states.h"
#include "klu/editor/red_eye_tool.h"
#include "klu/editor/image_document.h"
#include "klu/editor/image_layer_tool.h"
#include "klu/editor/selection_outline.h"
#include "klu/editor/selection_tools.h"
#include "klu/editor/text_layer_tool.h"
#include "klu/editor/view_renderer.h"
#include "klu/shell/files/file_change_monitor.h"
#include "klu/shell/files/folder_enumerator.h"
#include "platform/ui/afx/afxwnd.h"

class CKluEditor;
struct IDataObject;
class CKluEditorReBar;
class CWintabContext;

// The view's timers.
enum : UINT_PTR { kOutlineTimer = 1, kFileCheckTimer = 2, kToolTimer = 3 };
// The ways of switching tools.
enum : int { kSelectNormal = 0, kSelectTemporary = 1, kSelectReturn = 2 };
// The answer of the file opening when the user cancelled the load.
constexpr HRESULT kLoadCancelled = 0x20000400;
// The activation notice the frame sends the view: wParam 0 suspends, other values resume.
constexpr UINT WM_KLU_EDITOR_ACTIVATE = 0x8072;
// The colour settings changed: the display's colour management is applied anew.
constexpr UINT WM_KLU_COLORSETTINGSCHANGED = 0x808A;
// The notices the tab set sends every window of a module whose tab comes to the front or goes
// behind another.
constexpr UINT kModuleShown = 0x809E, kModuleHidden = 0x809F;

class CKluEditorView : public CWnd,
                       public IKluDocumentOwner,
                       public CFileChangeMonitor,
                       public CSimpleFileDropTarget,
                       public CFolderEnumerator,
                       public CFilterDialogView {
 public:
  CKluEditorView(CKluEditorReBar* optionBar, CWnd* toolBarHost, CWnd* statusBar, CWnd* progress);
  ~CKluEditorView() override;

  // A child window of the parent with scroll bars.
  BOOL CreateView(CWnd* parent, const RECT& rect, UINT id);
  void SetFrame(CKluEditor* frame) { frame_ = frame; }
  CKluEditor* Frame() const { return frame_; }

  // What loading a selection asks: the combine mode (0 to 3), the invert flag, the size mode
  // (0 kept, 1 stretched to the document, 2 shrunk to it when larger) and the placement on the
  // three-by-three grid read row by row.
  struct SelectionLoadChoice {
    int mode = 0;
    bool invert = false;
    int adjust = 0;
    int placement = 4;
  };
  // Answers in place of the dialogs: the picture file (false: cancelled), the selection-load
  // choices (false: cancelled) and the properties dialog's result.
  void SetSelectionLoadAnswers(std::function<bool(std::wstring&)> file, std::function<bool(SelectionLoadChoice&)> load) {
    selectionFileAnswer_ = std::move(file);
    selectionLoadAnswer_ = std::move(load);
  }
  void SetImagePropertiesAnswer(std::function<int(IKdaItem*)> answer) { propertiesAnswer_ = std::move(answer); }
  // Answers in place of the selection save's dialog (the proposed path in, the chosen one out;
  // false: cancelled) and of the question whether a file may be replaced.
  void SetSelectionSaveAnswers(std::function<bool(std::wstring&)> path, std::function<bool(const std::wstring&)> replace) {
    selectionSaveAnswer_ = std::move(path);
    replaceAnswer_ = std::move(replace);
  }

  // ---- Tools ----
  CKluEditorTool* GetToolById(int id) const;
  int SelectTool(int id, int mode);
  bool ToolAllowedForDocument(int id);
  int GetCurrentToolId() const { return toolId_; }
  CKluEditorTool* CurrentTool() const { return tool_; }
  int RememberedToolId() const { return rememberedId_; }
  const std::vector<CKluEditorTool*>& Tools() const { return toolList_; }
  int StartTool() const { return startTool_; }
  void HoldCapture() { ++captureHold_; }
  void ReleaseCaptureHold();
  void StartToolTimer();
  void StopToolTimer();
  void NotifyToolsDocumentChanged(int kinds, int sizeChanged) override;
  void ResetTools();
  void ShutdownTools();
  // Colour picking for a dialog or a tool.
  void SetColorPicking(bool on, bool averaging);
  bool IsPickingColor() const { return picking_; }
  bool IsPickAveraging() const { return pickAveraging_; }
  void SendPickedColor(COLORREF colour, int x, int y);
  // The last picked colour and its document point, kept for the dialog that asked.
  COLORREF LastPickedColor() const { return lastPicked_; }
  POINT LastPickedPoint() const { return lastPickedPoint_; }

  // ---- What the tools use ----
  const SKluViewMapping& ViewMapping() const { return mapping_; }
  const RECT* DisplayedRect() const { return &displayedRect_; }
  IrViewRenderer& Renderer() { return renderer_; }
  CKluImageDocument& Document() { return *document_; }
  const CKluImageDocument& Document() const { return *document_; }
  CKluEditorReBar* OptionBar() const { return optionBar_; }
  // Raised while the view itself writes option-bar values, so that their notices are ignored.
  class OptionEcho {
   public:
    explicit OptionEcho(CKluEditorView& view) : view_(view) { ++view_.optionEcho_; }
    ~OptionEcho() { --view_.optionEcho_; }
    OptionEcho(const OptionEcho&) = delete;
    OptionEcho& operator=(const OptionEcho&) = delete;

   private:
    CKluEditorView& view_;
  };
  bool IsOptionEcho() const { return optionEcho_ > 0; }

  // ---- Zoom and scrolling ----
  int GetFitZoom(SIZE image, float* zoom, const RECT* client) const;
  int GetDocumentFitZoom(float* zoom, const RECT* client) const;
  RECT GetImageRect(SIZE image, const RECT* client);
  RECT GetImageRectInclusive(SIZE image, const RECT* client);
  void UpdateScrollBars(SIZE image, int internal);
  void ResetScrollBars();
  float GetInitialZoom();
  void FillZoomCombo();
  void SetZoom(SIZE image, float factor, const POINT* anchor);
  void ZoomIn(const POINT* anchor);
  void ZoomOut(const POINT* anchor);
  void ZoomToRect(const RECT& rect);
  void ZoomFit();
  void ZoomFitSmaller();
  void ShowZoom(SIZE image, float factor, int mode);
  void ScrollBy(int dx, int dy);
  void AutoScrollTick();
  // The zoom factor, or the fit factor while a fit mode is chosen.
  float EffectiveZoom() const;
  float ZoomFactor() const { return zoom_; }
  float SelectedZoom() const { return selectedZoom_; }
  int ZoomMode() const { return zoomMode_; }
  POINT ScrollOffsets() const { return POINT{offsetX_, offsetY_}; }
  bool HasHorizontalBar() const { return hBarShown_; }
  bool HasVerticalBar() const { return vBarShown_; }
  bool IsZoomLocked() const { return zoomLock_; }
  // The view the last document closed with while the zoom was locked: the factor (-1: none),
  // the mode and the scroll positions as parts of their range (-1: no scroll bar).
  float SavedZoom() const { return savedZoom_; }
  float SavedScrollX() const { return savedScrollX_; }
  float SavedScrollY() const { return savedScrollY_; }
  SIZE DocumentSize() const;

  // ---- The selection outline and its animation ----
  void HideSelectionOutline(int flag);
  void ShowSelectionOutline(int flag);
  void SuspendOutlineAnimation();
  void ResumeOutlineAnimation();
  int OutlineHideCount() const { return outlineHide_; }
  bool IsOutlineAnimationRunning() const { return animationSuspend_ == 0; }
  const IrOutlineMask& OutlineMask() const { return outlineMask_; }
  void RebuildSelectionOutline();
  // The outline toggle of the mask display: whether the user wants the selection's outline at
  // all; on when the view is made. Setting it neither shows nor hides the overlay.
  void SetOutlineToggle(bool on) { outlineToggle_ = on; }
  // With a document whose selection is not empty and the outline toggle on, draws the
  // selection's outline on the context over the client area, without animation (for a tool's
  // overlay that follows a dragged selection); true when drawn.
  bool DrawSelectionOutlineOn(IrDrawContext* context);

  // ---- Documents ----
  // Loads the file with all its pages, after closing the document shown (which may ask), and
  // shows page 1. S_OK when opened; S_FALSE when there was nothing to do (an empty path, or the
  // document shown may not close); kLoadCancelled when the user pressed Escape during the load;
  // E_FAIL (after telling the user) when the file is no picture or cannot be read.
  HRESULT OpenFile(const wchar_t* path);
  // Shows an image as the document, named by the path; a null or empty path leaves the
  // document without a file (a pasted picture), marked as changed. The view takes the caller's
  // reference in every case. S_OK when opened, S_FALSE when the document shown may not close.
  HRESULT OpenImage(HIMAGE image, const wchar_t* path);
  // Clipboard or drop data: the first picture it offers, opened as OpenImage does; S_FALSE
  // (after telling the user) when it offers none.
  HRESULT OpenDataObject(IDataObject* data);
  const std::wstring& FilePath() const { return filePath_; }
  // The steps of closing the document: remembers the tool, deselects it and resets the tools;
  // with the zoom locked, remembers the view for the next document.
  void CloseDocumentSteps();
  // Whether the document has a non-empty selection.
  bool HasSelection();
  // Removes the selection as an undo step.
  void Deselect();
  // Whether the document point lies in the selection; false without a document.
  bool SelectionHitTest(POINT point);
  // A new 8-bit image of the document's size with the grey palette, all pixels 0; null without
  // a document.
  HIMAGE MakeBlankMask();
  // The region of the rectangle (inclusive, clamped to the document in place) as a new 24-bit
  // image, with its corner in `left` and `top` and `copied` set; null when nothing of the
  // rectangle lies in the document or the copy fails.
  HIMAGE CopyRegionAsRgb(RECT& rect, int* left, int* top, int* copied);
  // The feather (pixels) a selection tool's mask gets before it joins the selection.
  void SetMaskFeather(int feather) { maskFeather_ = std::max(feather, 0); }
  bool IsModalFilterDialogs() const { return modalFilterDialogs_; }

  // ---- The floating histogram ----
  bool IsHistogramVisible() const { return histogramVisible_; }
  // Shows the histogram window over the view (made when missing, at its stored place) or
  // destroys it; the choice is kept with the view's settings.
  void ShowHistogram(bool show);
  // Asks for the histogram to be computed again; while a tool holds it back the request waits
  // until the last hold ends.
  void RequestHistogramRefresh(int bits);
  void BeginHistogramSuspension();
  void EndHistogramSuspension();
  CExtHistogramWnd& HistogramWindow() { return histogram_; }
  void OnHistogramCommand(UINT id);
  void UpdateHistogramCommand(CCmdUI* ui);

  // ---- Display checks ----
  // Soft proofing for the printer and the marks of clipped highlights and shadows, which exclude
  // each other; proofing only while the display is colour-managed.
  bool IsColorProofOn() const { return colorProof_; }
  bool IsBlowoutDisplayOn() const { return blowoutDisplay_; }
  // Stores the switch and hands the zoomed image the detector's options from
  // "Preferences\Blowouts"; nothing when it does not change.
  void SetBlowoutDisplay(bool on);
  // The zoomed image's colour management: on when the bitmap core manages the display's colours
  // or the preference "Preferences\ICM" "ICM" is set, from the document's source image with its
  // profile, for the view's monitor, with soft proofing when it is switched on.
  void ApplyDisplayColorManagement();
  void OnDisplayCheckCommand(UINT id);
  void UpdateDisplayCheckCommand(CCmdUI* ui);
  // The modal advanced histogram of the composite image, under the selection when the current
  // tool shows it.
  void OnAdvancedHistogram(UINT id);

  // ---- Tool presets ----
  // The current tool's presets dialog, below the pointer (the presets button was just pressed).
  void OnToolPresets(UINT id);
  void OnPlugInSettings(UINT id);

  // ---- Filter plug-ins ----
  // The command of a plug-in menu item: the page image (at 24 bits, or 48 when the filter takes
  // them; other depths after the user agreed to 24 bits) under the selection's mask, or all of
  // it, runs through the filter host; its result becomes one undo step named after the filter.
  // A document closed or changed while the host ran takes no result.
  void RunPlugInFilter(UINT id);

  // ---- Notices over the image ----
  COverlayNotifyWnd& Notices() { return notices_; }

  // ---- Dropped files ----
  // Whether the editor opens the file: a picture of a kind it edits.
  static bool IsOpenableFile(const wchar_t* path);
  // Whether the folder walk stops at the folder's item: a picture of a kind the editor edits.
  static bool IsOpenableFolderItem(IUnknown* folder, KDAITEM item);
  // Opens the path in place of the document shown; true when it was opened.
  bool OpenDroppedFile(const wchar_t* path);
  DWORD CanAcceptFiles(const wchar_t* files, POINT point) override;
  BOOL OnDropFiles(const wchar_t* files, DWORD effect, POINT point) override;
  void OnDragEnter() override { dropChecked_ = false; }
  void OnDragLeave() override { dropChecked_ = false; }

  // ---- Status bar and caption ----
  // Pane 2 (size, depth, page) and, with a position, pane 3 (the pixel under it).
  void ShowImageInfo(SIZE size, const POINT* position);
  void SetStatusText(int pane, const wchar_t* text);
  // The information line: the browser's status-bar template expanded for the document's file
  // and metadata; 0 (and `out` unchanged) without a document with a file path or when the
  // expansion cannot be made.
  int FormatInfoText(CString& out);
  // The rating stored with the document (information item 91), 0 without a document or when it
  // holds no whole number.
  int GetRating();
  const std::wstring& DocumentTitle() const { return documentTitle_; }

  // ---- The pen ----
  // The pressure a tool gets with the left button down (-1 without a tablet value) or up (1).
  float PenPressure(bool leftDown) const;

  // ---- Filter dialogs ----
  // A filter command's page in the filter dialog, modal or live as the view's setting says;
  // nothing while a tool is busy, without a document or while the live dialog is open.
  void RunFilter(int pageId);
  void RunFilterModal(int pageId);
  void RunFilterModeless(int pageId);
  // The small filter dialog on a stored chain's key (or "#@" and a filter's UID) under the name.
  void RunFilterPreset(const wchar_t* key, const wchar_t* name);
  void OnFilterCommand(UINT id);
  void OnFilterPresetCommand(UINT id);
  void UpdateFilterCommand(CCmdUI* ui);
  // The live dialog ended: 0 applied, 1 cancelled, 2 switched to the modal dialog.
  void OnFilterDialogClosed(int how);
  bool IsFilterDialogOpen() const;
  CFilterDialog2* LiveFilterDialog() const;
  // The live dialog's edit, which its results and the layer bar's fields go to; null without one.
  CKluImageDocument::EditTransaction* LiveFilterEdit() const;
  // The live dialog hidden and shown with the editor's module.
  void ShowLiveFilter(bool shown);
  // A colour and its document point picked in the view, for the live dialog's page.
  void SendPickToLiveFilter(COLORREF colour, int x, int y);
  // The live dialog told the histogram's and the blown-out areas' displays.
  void TellLiveFilterDisplays();
  // CFilterDialogView
  void UpdateFilterPreview() override;
  void SetFilterPreview(BOOL on) override;
  BOOL IsHistogramShown() const override { return histogramVisible_ ? TRUE : FALSE; }
  void ShowHistogram(BOOL on) override { ShowHistogram(on != FALSE); }
  BOOL IsBlowoutShown() const override { return blowoutDisplay_ ? TRUE : FALSE; }
  void ShowBlowout(BOOL on) override { SetBlowoutDisplay(on != FALSE); }

  BOOL PreTranslateMessage(MSG* message) override;

  // ---- Commands ----
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
  // Whether the command is enabled: its rule's answer, else whether it has a handler.
  int QueryCommandState(UINT id);
  // The check its rule sets (0, 1), or -1 when it sets none.
  int QueryCommandCheck(UINT id);
  // The tool a command selects, 0 for another command.
  static int ToolOfCommand(UINT id);
  void OnToolCommand(UINT id);
  void UpdateToolCommand(CCmdUI* ui);
  void OnToggleZoomCrop(UINT id);
  void UpdateWithDocument(CCmdUI* ui);
  void OnZoomCommand(UINT id);
  void UpdateZoomFit(CCmdUI* ui);
  void UpdateZoomLock(CCmdUI* ui);
  void OnZoomCombo(UINT id);
  void OnZoomListClosed(UINT id);
  void OnUndoCommand(UINT id);
  void UpdateUndo(CCmdUI* ui);
  void OnToolColumns(UINT id);
  void UpdateToolColumns(CCmdUI* ui);
  void OnFileCommand(UINT id);
  void UpdateFileCommand(CCmdUI* ui);
  // Prints the photo on one page through the photo print dialog.
  void OnPrintCommand(UINT id);
  void OnPrintSetupCommand(UINT id);
  void UpdatePrintCommand(CCmdUI* ui);
  void UpdateRating(CCmdUI* ui);
  // Flips and quarter turns of the whole image, and its colour depth, each one undo step.
  void OnTransformCommand(UINT id);
  void OnColourDepthCommand(UINT id);
  void UpdateColourDepth(CCmdUI* ui);
  // The variations dialog on the picture; its corrections, when any, are one undo step.
  void OnVariationsCommand(UINT id);
  // The floating layer's drop shadow in its dialog, shown live; OK makes it one undo step. Only
  // while a paste tool places the layer.
  void OnLayerEffectsCommand(UINT id);
  void UpdateLayerEffectsCommand(CCmdUI* ui);
  // The floating layer's apply, cancel, placement reset and transform modes, for the current
  // image, text or symbol tool; null when another tool is current.
  CKluEditorTool_PasteLayer* CurrentFloatingTool() const;
  void OnFloatingLayerCommand(UINT id);
  void UpdateFloatingLayerCommand(CCmdUI* ui);
  // A picture file opened as a floating layer with the image layer tool.
  void OnOpenAsLayerCommand(UINT id);
  void UpdateOpenAsLayerCommand(CCmdUI* ui);
  // Copy: the document's picture as a bitmap on the clipboard; true when the data object took it
  // (after telling the user when it did not).
  bool FillClipboardDib(IDataObject* data);
  void OnCopyCommand(UINT id);
  // Paste: the clipboard's bitmap as a floating layer over the document, or else its picture
  // opened as a new document.
  void OnPasteCommand(UINT id);
  void UpdatePasteCommand(CCmdUI* ui);
  // Assigning a colour profile to the picture and converting it into one, each one undo step.
  void OnProfileCommand(UINT id);
  void UpdateProfileCommand(CCmdUI* ui);
  void OnRatingCommand(UINT id);
  void OnLabelCommand(UINT id);
  void UpdateLabel(CCmdUI* ui);
  void OnRemoveGpsCommand(UINT id);
  // Enabled for a picture with a GPS position.
  void UpdateWithGpsPosition(CCmdUI* ui);
  // The GPS import dialog on the picture; the position it writes is one undo step.
  void OnSetGpsCommand(UINT id);
  // A picture file loaded as a mask and combined with the selection, as one undo step.
  void OnSelectionLoadCommand(UINT id);
  // The image-properties dialog over the document; the changes it wrote are one undo step.
  void OnImagePropertiesCommand(UINT id);
  void OnSelectionCommand(UINT id);
  void UpdateSelectionCommand(CCmdUI* ui);
  void OnSelectionModeCommand(UINT id);
  void UpdateSelectionModeCommand(CCmdUI* ui);
  void OnSelectionOption(UINT id);
  void OnCropCommand(UINT id);
  void UpdateTransparencySet(CCmdUI* ui);
  // Flattens the image onto the colour asked for, or gives it the transparency asked for.
  void OnTransparencyCommand(UINT id);
  // Refines, fills or strokes the selection with the settings its dialog asks for, as one step.
  void OnSelectionPaintCommand(UINT id);
  void UpdateSelectionPaintCommand(CCmdUI* ui);
  // The selected pixels made fully transparent as an undo step (the Delete key).
  void ClearSelectedPixels();
  void UpdateCropCommand(CCmdUI* ui);
  void OnCropBehaviourCommand(UINT id);
  void UpdateCropBehaviour(CCmdUI* ui);
  // Selects the whole image as an undo step; inverts a selection as one.
  void SelectAll();
  void InvertSelection();
  // A brush tool's option-bar controls, all of them stored in their tools.
  void ApplyBrushOptions();
  // Stores the control's value; true for a check box or a combo box, after which the view takes
  // the keyboard focus back.
  bool StoreBrushOption(UINT id);
  // The colour button's messages: picking starts or ends, or a colour was chosen.
  void OnOptionColourMessage(UINT message, UINT control);
  void OnSelectionBrushMode(UINT id);
  void UpdateSelectionBrushMode(CCmdUI* ui);
  void OnRERMode(UINT id);
  void UpdateRERMode(CCmdUI* ui);
  // The current brush's tablet dialog; enabled with a tablet and a brush tool current.
  void OnBrushesTablet(UINT id);
  void UpdateBrushesTablet(CCmdUI* ui);
  // The apply command of the tool bars: the colinearity, perspective or rotate tool's correction.
  void OnApplyToolCommand(UINT id);
  void UpdateApplyToolCommand(CCmdUI* ui);
  // The morphing mesh tool's bar commands.
  void OnMeshCommand(UINT id);
  void UpdateMeshCommand(CCmdUI* ui);
  // The red-eye tool's option-bar controls: a value passed to the tool, a control enabled by
  // the tool's mode and state, and its colour button's messages.
  void ApplyRERControl(UINT id);
  void UpdateRERControl(CCmdUI* ui);
  void OnRERColourMessage(UINT message);
  // The fill and gradual filter tools' option-bar values, the presets' and the filter's
  // commands (apply and cancel of the layer too) with their states.
  void OnFillOption(UINT id);
  void OnGradualFilterOption(UINT id);
  void OnGradualFilterCommand(UINT id);
  void UpdateGradualFilterCommand(CCmdUI* ui);
  // The fill and gradual filter colour buttons' chosen colour and eyedropper messages.
  void OnFillGradualColourMessage(UINT message, UINT control);
  void ApplyFillGradualOptions();
  // The application's options changed: the crop presets are read again when they did.
  void OnOptionsChanged();
  // An option-bar control's value stored in the tool that owns it; -1: every control's, as
  // once the bars exist. A control's notification reaches it through OnOptionControl.
  void ApplyOptionSetting(int id);
  void OnOptionControl(UINT id);
  // The layer bar's opacity and blend-mode fields set the floating layer's, each run of
  // changes of one field one undo step.
  void OnLayerOptionField(UINT id);
  // Whether the solid brush's command is held off by another use of the temporary layer.
  bool SolidBrushHeldOff();
  // The selection's display mode (0 none, 1 over the picture, 2 inverted over it, 3 the mask
  // alone) given to the document; chosen in the mask bar's combo; back to none, combo
  // included, when a page is shown afresh.
  int MaskMode() const { return maskMode_; }
  void ApplyMaskMode();
  void OnMaskModeChoice(UINT id);
  void ResetMaskMode();
  // The mask display's commands put their mode into the combo too; the outline command turns
  // the selection's outline off and on.
  void OnMaskModeCommand(UINT id);
  void UpdateMaskModeCommand(CCmdUI* ui);
  bool IsOutlineToggleOn() const { return outlineToggle_; }

  // ---- Pending states ----
  // What is pending now, which decides the commands allowed (none without a document).
  EKluPendingState PendingState() const;
  // A command the pending state does not allow: its item disabled, the command itself ignored.
  bool SwallowedByPendingState(UINT id, int code, void* extra);
  // The map dialog and a print job that draws through the view leave only viewing commands.
  void SetGpsDialogOpen(bool open) { gpsDialogOpen_ = open; }
  void SetPrintBusy(bool busy) { printBusy_ = busy; }
  // The layer's apply and cancel: the live filter dialog's, else the first tool with a pending
  // layer in the order text, symbol, picture, gradual filter.
  void OnLayerCommand(UINT id);
  void UpdateLayerCommand(CCmdUI* ui);
  // The progress bar of the frame at the percent, when it shows.
  void SetProgress(double percent);
  // The progress of a long operation for the view given as `user`: 0 goes on, -1 stops (Escape
  // or a quit request; the abort flag is set).
  static int AbortableProgress(int done, int total, void* user);
  bool IsAborted() const { return aborted_; }
  void ClearAbort() { aborted_ = false; }

  // ---- Focus points ----
  void OnFocusPointsCommand(UINT id);
  void UpdateFocusPointsCommand(CCmdUI* ui);
  bool IsFocusPointsShown() const { return focusPointsShown_; }
  // The camera's focus points over the image rectangle (client coordinates, inclusive); nothing
  // without a document or without autofocus records.
  void DrawFocusPoints(IrDrawContext* context, const RECT& image);
  // Whether the image carries autofocus records, and a GPS position.
  bool HasFocusPointData();
  bool HasGpsData();

  // ---- Scanner ----
  // The scanner helper started and asked for its sources; a helper that cannot start or offers
  // no source is told to close after the message.
  void OnAcquireCommand(UINT id);

  // ---- Close ----
  // The module tab that holds the editor closes, with the editor's own questions first.
  void OnCloseCommand(UINT id);
  void OnModuleSwitchCommand(UINT id);

  // ---- The picture's position on maps ----
  // The map dialog on the picture's position; the position handed to the desktop's KML viewer.
  void OnShowGpsCommand(UINT id);
  void OnGpsListCommand(UINT id);
  // The globe viewer's window on the picture: what it writes is one undo step once it closes.
  void OnGlobeGpsCommand(UINT id);
  bool IsGlobeWindowOpen() const { return globeOpen_; }
  CGEImportGPSDlg* GlobeWindow() const { return globeWindow_.get(); }

  // ---- Rename ----
  // The rename dialog for the open file; on a change the file is renamed and the view follows.
  void OnRenameCommand(UINT id);
  // Answers in place of the rename dialog: the new full path, or false when cancelled.
  void SetRenameAnswer(std::function<bool(IKdaItem*, std::wstring&)> answer) { renameAnswer_ = std::move(answer); }

  // ---- Files ----
  // In place, or under another name when the file cannot be written; true when written.
  bool Save();
  // Through the save dialog; true when written.
  bool SaveAs();
  // A web copy under the name chosen in the save dialog; true when written.
  bool SaveForWeb();
  // Deletes the open file (to the trash, or for good) and closes the document.
  void DeleteFile(bool forGood);
  // Moves the open file to the folder chosen in the move dialog and goes on as after a delete.
  void MoveFileTo();
  // Copies the open file into the folder chosen in the copy dialog (made when missing).
  void CopyFileTo();
  // Asks what becomes of unsaved changes (save, discard or cancel); true when the document may
  // close. False while an edit is still open.
  bool CanCloseDocument();
  // CanCloseDocument, then the closing steps; true when closed or when there was no document.
  bool CloseDocument();
  // Through the open dialog, a new blank image (or the clipboard's picture), and the file
  // loaded again after asking whether changes may be lost.
  void OnOpenCommand(UINT id);
  void UpdateOpenCommand(CCmdUI* ui);
  void NewImage();
  // The file loaded again; at full resolution, a camera RAW file is developed instead of its
  // embedded preview taken.
  void Reload(bool fullResolution = false);
  // The walk through the open file's folder: it starts at the file, and the next and previous
  // commands open the neighbouring pictures.
  void WalkFolderOf(const wchar_t* path, IUnknown* browserFolder = nullptr);
  void OnFolderStep(UINT id);
  void UpdateFolderStep(CCmdUI* ui);
  // ---- CFolderEnumerator ----
  HWND GetOwnerWindow() override { return m_hWnd; }
  BOOL AcceptItem(IUnknown* folder, KDAITEM item) override { return IsOpenableFolderItem(folder, item) ? TRUE : FALSE; }
  // Skips files the editor does not load and files gone meanwhile; a refused close or a
  // cancelled load stops the step.
  BOOL OpenFile(const wchar_t* path, BOOL* stop) override;
  // The previous or next page of a picture of many pages, and deleting the page shown.
  void OnPageCommand(UINT id);
  void UpdatePageCommand(CCmdUI* ui);
  // Closing must ask first: the window is disabled (a modal dialog runs), the live filter
  // dialog, the map dialog or a print job through the view runs, the document has unsaved
  // changes while "EditorCloseUseDirtyHack" is on, or the current tool is a paste-layer tool
  // with a floating layer or the Droste tool with a shape open in its window.
  bool NeedsCloseQuestion() const;
  // The outside-change check of the 1000 ms timer, and holding it off while the view writes.
  void CheckFileChanged();
  void HoldFileCheck(bool held);
  // The selection as a grey picture: through the save dialog under the document's name with
  // "_selection" added (true when a file was written), and written to a path.
  bool SaveSelection();
  bool WriteSelectionFile(const wchar_t* path);
  void OnSelectionSaveCommand(UINT id);
  void UpdateSelectionSaveCommand(CCmdUI* ui);
  void OnFileChanged() override;
  void OnFileRemoved() override;

  // ---- IKluDocumentOwner ----
  SKluDocumentOptions DocumentOptions() override;
  std::wstring DocumentFilePath() override { return filePath_; }
  void ShowImageInfo() override;
  void UpdateTitle() override;
  void UpdateCapabilities() override;
  // What the document allows: kCanReloadFullResolution, kHasFocusPoints, kHasGpsPosition,
  // kCanHandToRawConverter.
  unsigned Capabilities() const { return capabilities_; }
  static constexpr unsigned kCanReloadFullResolution = 1, kHasFocusPoints = 2, kHasGpsPosition = 4,
                            kCanHandToRawConverter = 8;
  // Whether the source picture's format is a camera RAW format (a RAW file in TIFF form).
  bool IsSourceRawInTiff() const;
  // Whether a file of the format holds a camera's RAW picture: a RAW format, or a TIFF whose
  // picture came from RAW data.
  bool IsRawFormat(UINT format) const;
  // Whether the open file of that format is a RAW picture shown from its embedded preview
  // (loaded while the preview option is on, and not of the file's full size and depth).
  bool IsShownFromRawPreview(UINT format);
  // Whether the document is of exactly this size with at least 48 bits per pixel.
  bool IsFullSizeHighDepth(int width, int height);
  void ZoomToFit() override { ZoomFit(); }
  bool IsToolAvailable(int toolId) override;
  int CurrentToolId() override { return toolId_; }
  void SelectTool(int toolId) override { SelectTool(toolId, kSelectNormal); }
  void WriteToolGeometry(SKluToolState& record) override;
  void RestoreToolGeometry(const SKluToolState& record) override;
  // After an undo step the layer bar shows the temporary layer's blend mode and opacity.
  void SyncLayerOptions() override;
  void RefreshFilterDialogMask() override;
  int MaskFeather() override { return maskFeather_; }
  void OnEngineCallback(ETIECallbackReason reason, void* data) override;
  HWND DocumentWindow() override { return m_hWnd; }
  void ShowMessage(unsigned textId) override;
  // The path given to the view; the outside-change check watches the file under it.
  void SetFilePath(const wchar_t* path) override;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  class IroSelection;
  class IroFocusPoint;

  // Window events.
  LRESULT OnCreate(WPARAM wParam, LPARAM lParam);
  void OnDestroy();
  void OnPaint();
  void OnTimer(UINT_PTR id);
  void OnSize();
  void OnKeyDown(UINT key, UINT repeat, UINT flags);
  void OnKeyUp(UINT key, UINT repeat, UINT flags);
  bool OnSetCursor(UINT hitTest);
  void OnMouseMove(UINT flags, POINT point);
  void OnMouseLeave();
  // A popup menu about to open: the filter presets' submenu, the plug-in filter menu, then the
  // items' states.
  void OnInitMenuPopup(HMENU menu, BOOL systemMenu);
  void OnMouseWheel(int delta, UINT keys);
  void OnScroll(int bar, int code);
  void OnLButtonDown(UINT flags, POINT point, int doubleClick);
  void OnLButtonUp(UINT flags, POINT point);
  void OnRButtonDown(UINT flags, POINT point, int doubleClick);
  void OnRButtonUp(UINT flags, POINT point);
  void OnMButtonDown(UINT flags, POINT point, int doubleClick);
  void OnMButtonUp(UINT flags, POINT point);
  void OnActivateNotice(WPARAM wParam);
  void OnModuleShown(bool shown);
  void DeliverPendingReleases();
  void CarryOutDeferredRestore();
  void EndTemporaryPan();
  void ShowContextMenu(POINT client);
  bool CommandUnderMouse(POINT client, UINT flags);
  void PostScroll(UINT message, int code);

  // Zoom helpers.
  RECT ClientRect() const;
  // The selection's outline over the image shown, on the context.
  HRESULT DrawOutline(IrDrawContext* context, bool animate);
  void UpdateGeometry();
  void RepeatDragMove();
  int ZoomedExtent(int extent) const;

  // The save dialog for the document's path (or the untitled name) under the key, with the
  // filter's rows (null: the writable formats); true on OK with the path chosen in buffer.
  bool AskSavePath(const wchar_t* key, const wchar_t* filter, wchar_t (&buffer)[MAX_PATH]);
  // Runs the save; once written the view watches the file and shows its name.
  bool RunSave(const std::function<int()>& save);
  void MoveOnFromFile();
  // What follows every load: the view, the tools and the undo history start afresh.
  void AfterLoad(bool newDocument, const wchar_t* path);
  void AssignDefaultProfile();
  // The once-only notices about the file just opened: a RAW file shown from its embedded
  // preview, a picture read at reduced resolution or without its layers.
  void ShowLoadNotices();
  // Whether the file carries a signature that does not verify.
  bool HasBadSignature() const;
  HRESULT ShowLoaded(HIMAGE picture, bool newDocument, const wchar_t* path);
  void ResetForPage();
  // Loads the file again, the changes counted as saved so that no question comes.
  void ReloadFromFile();
  // Brings the module tab that holds the view to the front, before a question about its picture.
  void BringTabToFront();
  // The warning that the selection will be left behind: false when the user stops; OK
  // deselects first.
  bool LeaveSelection(UINT bodyId);
  void SaveViewState();
  void ScrollSpans(SIZE zoomed, double* spanX, double* spanY) const;
  // The bars' ranges, pages and positions for the zoom and the picture (none at fit).
  void SetScrollBars(SIZE image, int internal);
  void AttachRendererSurface();
  void PlaceHistogram();
  void BuildTools();
  std::array<CKluEditorTool_SelectionBase*, 6> SelectionTools();
  // The questions of the selection loading and the properties dialog, each answered by its
  // dialog unless an answer was set.
  bool AskSelectionFile(std::wstring& path);
  bool AskSelectionSavePath(UINT flags, std::wstring& path);
  bool AskReplace(const std::wstring& path);
  bool AskSelectionLoad(SelectionLoadChoice& choice);
  int AskImageProperties(IKdaItem* item);
  // A metadata change through a media item over the document as one undo step; given up when
  // the item cannot be made or the write fails.
  HRESULT WriteMetadata(unsigned titleId, const std::function<HRESULT(IKdaItem*)>& write);
  void LoadSettings();
  void SaveSettings();

  std::function<bool(std::wstring&)> selectionFileAnswer_;
  std::function<bool(SelectionLoadChoice&)> selectionLoadAnswer_;
  std::function<int(IKdaItem*)> propertiesAnswer_;
  std::function<bool(std::wstring&)> selectionSaveAnswer_;
  std::function<bool(const std::wstring&)> replaceAnswer_;
  std::function<bool(IKdaItem*, std::wstring&)> renameAnswer_;
  // The globe viewer's window, its edit, the item it writes through and the tool of before.
  void OnGlobeWindowClosed(WPARAM success);
  void DropGlobeWindow();
  // The window closed with the view, its changes dropped.
  void CloseGlobeWindow();
  std::unique_ptr<CGEImportGPSDlg> globeWindow_;
  CKluImageDocument::EditTransaction* globeEdit_ = nullptr;
  kp::ComPtr<IKdaItem> globeItem_;
  bool globeOpen_ = false;
  int globeTool_ = 0;
  CKluEditorReBar* optionBar_;
  CWnd* toolBarHost_;
  CWnd* statusBar_;
  CWnd* progress_;
  CKluEditor* frame_ = nullptr;

  // The tools, made once with the view, in the order of construction.
  CKluEditorTool_Zoom zoomTool_;
  CKluEditorTool_Pan panTool_;
  CKluEditorTool_Crop cropTool_;
  CKluEditorTool_Rotate rotateTool_;
  CKluEditorTool_Colinearity colinearityTool_;
  CKluEditorTool_Perspective perspectiveTool_;
  CKluEditorTool_RER rerTool_;
  CKluEditorTool_Clone cloneTool_;
  CKluEditorTool_Healing healingTool_;
  CKluEditorTool_Smooth smoothTool_;
  CKluEditorTool_SelectionLasso lassoTool_;
  CKluEditorTool_SelectionWand wandTool_;
  CKluEditorTool_SelectionRect rectTool_;
  CKluEditorTool_SelectionEllipse ellipseTool_;
  CKluEditorTool_SelectionLassoPolygonal polygonalTool_;
  CKluEditorTool_SelectionLassoPolygonal magneticTool_;
  CKluEditorTool_SolidBrush solidBrushTool_;
  CKluEditorTool_SelectionBrush selectionBrushTool_;
  CKluEditorTool_Fill fillTool_;
  CKluEditorTool_Eraser eraserTool_;
  CKluEditorTool_PasteLayerImage pasteImageTool_;
  CKluEditorTool_PasteLayerText_Text pasteTextTool_;
  CKluEditorTool_PasteLayerText_Symbol pasteSymbolTool_;
  CKluEditorTool_GradualFilter gradualFilterTool_;
  CKluEditorTool_EffectBrush effectBrushTool_;
  CKluEditorTool_MorphingMesh meshTool_;
  CKluEditorTool_Droste drosteTool_;
  std::array<CKluEditorTool*, 28> toolsById_{};
  std::vector<CKluEditorTool*> toolList_;

  int toolId_ = 0;
  CKluEditorTool* tool_ = nullptr;
  int startTool_ = 1;
  int rememberedId_ = 0;
  CKluEditorTool* remembered_ = nullptr;
  int temporaryPan_ = 0;
  bool spaceSwitch_ = false;
  bool deferredRestore_ = false;

  std::wstring filePath_;
  std::wstring documentTitle_;
  std::unique_ptr<CKluImageDocument> document_;
  IrViewRenderer renderer_;
  IrOutlineMask outlineMask_{};
  IroSelection* selectionOverlay_ = nullptr;
  IroFocusPoint* focusOverlay_ = nullptr;

  // Zoom state.
  int zoomMode_ = kZoomFit;
  float zoom_ = 0.0f;
  float selectedZoom_ = 0.0f;
  int offsetX_ = -1, offsetY_ = -1;
  bool hBarShown_ = false, vBarShown_ = false;
  bool updatingBars_ = false;
  bool zoomLock_ = false;
  float savedZoom_ = -1.0f;
  int savedMode_ = kZoomManual;
  float savedScrollX_ = -1.0f, savedScrollY_ = -1.0f;
  bool userChangedView_ = false;
  bool userScrolled_ = false;
  bool pendingX_ = false, pendingY_ = false;
  int pendingScrollX_ = 0, pendingScrollY_ = 0;
  SKluViewMapping mapping_;
  RECT displayedRect_{};

  // Mouse and pen.
  bool leftDown_ = false, rightDown_ = false, middleDown_ = false;
  bool zoomChosen_ = false;  // a zoom was chosen in the combo's list, which has yet to close
  UINT lastFlags_ = 0;
  int captureHold_ = 0;
  bool tracking_ = false;
  float pressure_ = 1.0f;
  bool pressureArrived_ = false;
  std::unique_ptr<CWintabContext> tablet_;
  bool picking_ = false, pickAveraging_ = false;
  COLORREF lastPicked_ = CLR_INVALID;
  POINT lastPickedPoint_{};
  HCURSOR pickCursor_ = nullptr;

  // Outline and timers.
  int outlineHide_ = 0;
  bool outlineToggle_ = true;
  bool outlineHiddenByToggle_ = false;
  bool gpsDialogOpen_ = false, printBusy_ = false;
  bool aborted_ = false;
  bool focusPointsShown_ = false;
  int animationSuspend_ = 1;
  bool animationTick_ = false;
  bool toolTimer_ = false;

  int optionEcho_ = 0;
  // The undo history's change counter after the last step of each layer field, so that the
  // next change of that field merges into it (-1: none).
  int opacityMerge_ = -1, blendModeMerge_ = -1;
  bool modalFilterDialogs_ = false;
  bool histogramVisible_ = false;
  bool colorProof_ = false;
  bool blowoutDisplay_ = false;
  CExtHistogramWnd histogram_;
  std::atomic<int> histogramHold_{0};
  int histogramPending_ = 0;
  COverlayNotifyWnd notices_;
  // The picture a drag over the view would open, found once a drag as it first comes over.
  bool dropChecked_ = false;
  std::wstring dropPicture_;
  unsigned capabilities_ = 0;
  int maskFeather_ = 0;
  // The combine mode the option bar chose, 1 (normal) to 4 (intersect).
  int selectionMode_ = 1;
  // As the mask bar's combo shows it when it is made.
  int maskMode_ = 1;

  // Filter dialogs.
  // Whether a tool or the live dialog keeps a filter from running now.
  bool IsFilterBusy() const;
  // The page image with the document's extended data and, when the tool lets filters use the
  // selection, its mask; a mask that cannot be made fails only when it is required.
  HRESULT MakeFilterInput(KimImageRef& image, KimImageRef& mask, bool maskRequired);
  // The option bar's opacity at 100 and blend mode normal, as a filter's result starts.
  void ResetLayerOptions();
  // One undo step of the result under the title; the document unchanged when it fails.
  void ApplyFilterResult(HIMAGE result, const wchar_t* title);
  // The filter-result layer's apply and cancel, handed to the live dialog.
  void OnFilterLayerCommand(UINT id);
  CKluEditorTool* ToolWithPendingLayer();
  void ApplyOutlineToggle();
  // Ends the live dialog: its edit put back, the tool it replaced chosen again.
  void CloseLiveFilter(int how);
  std::unique_ptr<SKluLiveFilter> liveFilter_;
  // The next dialog opens with the settings of a switch between modal and live.
  bool filterRestart_ = false;
};
