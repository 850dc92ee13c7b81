// SPDX-License-Identifier: GPL-3.0-or-later
// The tree view class ("SysTreeView32") with its Windows styles, messages, structures and
// notifications: items under items with a text, two images, a state, an application value
// and whether they have children (given, or asked of the parent when needed); expanding and
// collapsing, the caret selection and the drop target, check boxes as state images and
// overlays, hit testing, label editing, drag notifications, sorting by a callback, hot
// tracking and the custom-draw stages.
#pragma once

#include <cstdint>

#include "platform/ui/messages.h"
#include "platform/ui/notify.h"
#include "platform/win/types.h"

inline constexpr wchar_t WC_TREEVIEWW[] = L"SysTreeView32";

// An item of a tree: a handle that stays valid until the item is deleted.
struct TreeItemHandle;
using HTREEITEM = TreeItemHandle*;

// The places an insertion names in hParent and hInsertAfter.
inline HTREEITEM const TVI_ROOT = reinterpret_cast<HTREEITEM>(static_cast<intptr_t>(-0x10000));
inline HTREEITEM const TVI_FIRST = reinterpret_cast<HTREEITEM>(static_cast<intptr_t>(-0x0FFFF));
inline HTREEITEM const TVI_LAST = reinterpret_cast<HTREEITEM>(static_cast<intptr_t>(-0x0FFFE));
inline HTREEITEM const TVI_SORT = reinterpret_cast<HTREEITEM>(static_cast<intptr_t>(-0x0FFFD));

// Styles.
constexpr DWORD TVS_HASBUTTONS = 0x0001;
constexpr DWORD TVS_HASLINES = 0x0002;
constexpr DWORD TVS_LINESATROOT = 0x0004;
constexpr DWORD TVS_EDITLABELS = 0x0008;
constexpr DWORD TVS_DISABLEDRAGDROP = 0x0010;
constexpr DWORD TVS_SHOWSELALWAYS = 0x0020;
constexpr DWORD TVS_CHECKBOXES = 0x0100;
constexpr DWORD TVS_TRACKSELECT = 0x0200;  // the item under the cursor is hot: its label underlined
constexpr DWORD TVS_FULLROWSELECT = 0x1000;

constexpr UINT TV_FIRST = 0x1100;
constexpr UINT TVM_DELETEITEM = TV_FIRST + 1;   // lParam: the item, TVI_ROOT for all
constexpr UINT TVM_EXPAND = TV_FIRST + 2;       // wParam: TVE_; lParam: the item
constexpr UINT TVM_GETITEMRECT = TV_FIRST + 4;  // wParam: TRUE for the label only; lParam: RECT* holding the item
constexpr UINT TVM_GETCOUNT = TV_FIRST + 5;
constexpr UINT TVM_GETINDENT = TV_FIRST + 6;
constexpr UINT TVM_SETINDENT = TV_FIRST + 7;
constexpr UINT TVM_GETIMAGELIST = TV_FIRST + 8;
constexpr UINT TVM_SETIMAGELIST = TV_FIRST + 9;  // wParam: TVSIL_; answers the previous list
constexpr UINT TVM_GETNEXTITEM = TV_FIRST + 10;  // wParam: TVGN_; lParam: the item it starts from
constexpr UINT TVM_SELECTITEM = TV_FIRST + 11;   // wParam: TVGN_CARET or TVGN_DROPHILITE; lParam: item or null
constexpr UINT TVM_GETEDITCONTROL = TV_FIRST + 15;  // the label edit while one is open, else null
constexpr UINT TVM_GETVISIBLECOUNT = TV_FIRST + 16;
constexpr UINT TVM_HITTEST = TV_FIRST + 17;
constexpr UINT TVM_ENSUREVISIBLE = TV_FIRST + 20;
constexpr UINT TVM_SORTCHILDRENCB = TV_FIRST + 21;  // lParam: TVSORTCB*
constexpr UINT TVM_ENDEDITLABELNOW = TV_FIRST + 22;  // wParam: TRUE to cancel the open label edit
constexpr UINT TVM_GETITEMHEIGHT = TV_FIRST + 28;
constexpr UINT TVM_SETBKCOLOR = TV_FIRST + 29;
constexpr UINT TVM_SETTEXTCOLOR = TV_FIRST + 30;
constexpr UINT TVM_GETBKCOLOR = TV_FIRST + 31;
constexpr UINT TVM_GETTEXTCOLOR = TV_FIRST + 32;
constexpr UINT TVM_GETITEMSTATE = TV_FIRST + 39;  // wParam: the item; lParam: the state bits asked for
constexpr UINT TVM_INSERTITEMW = TV_FIRST + 50;
constexpr UINT TVM_GETITEMW = TV_FIRST + 62;
constexpr UINT TVM_SETITEMW = TV_FIRST + 63;
constexpr UINT TVM_EDITLABELW = TV_FIRST + 65;  // lParam: the item; answers the label edit or null

// Image lists.
constexpr int TVSIL_NORMAL = 0;
constexpr int TVSIL_STATE = 2;

// TVM_GETNEXTITEM and TVM_SELECTITEM.
constexpr UINT TVGN_ROOT = 0x0000;
constexpr UINT TVGN_NEXT = 0x0001;
constexpr UINT TVGN_PREVIOUS = 0x0002;
constexpr UINT TVGN_PARENT = 0x0003;
constexpr UINT TVGN_CHILD = 0x0004;
constexpr UINT TVGN_FIRSTVISIBLE = 0x0005;
constexpr UINT TVGN_NEXTVISIBLE = 0x0006;
constexpr UINT TVGN_PREVIOUSVISIBLE = 0x0007;
constexpr UINT TVGN_DROPHILITE = 0x0008;
constexpr UINT TVGN_CARET = 0x0009;

// TVM_EXPAND.
constexpr UINT TVE_COLLAPSE = 0x0001;
constexpr UINT TVE_EXPAND = 0x0002;
constexpr UINT TVE_TOGGLE = 0x0003;

// Fields of TVITEMW::mask.
constexpr UINT TVIF_TEXT = 0x0001;
constexpr UINT TVIF_IMAGE = 0x0002;
constexpr UINT TVIF_PARAM = 0x0004;
constexpr UINT TVIF_STATE = 0x0008;
constexpr UINT TVIF_HANDLE = 0x0010;
constexpr UINT TVIF_SELECTEDIMAGE = 0x0020;
constexpr UINT TVIF_CHILDREN = 0x0040;
constexpr UINT TVIF_DI_SETITEM = 0x1000;  // TVN_GETDISPINFO: the tree keeps the answer and asks no more

// TVITEMW::cChildren: the tree asks the parent with TVN_GETDISPINFO whenever it must know
// whether the item has children (to draw its button, to expand it, for TVM_GETITEM).
constexpr int I_CHILDRENCALLBACK = -1;

// Item states; the overlay index in bits 8 to 11; the state image index (1 unchecked, 2
// checked with TVS_CHECKBOXES) in bits 12 to 15.
constexpr UINT TVIS_SELECTED = 0x0002;
constexpr UINT TVIS_DROPHILITED = 0x0008;
constexpr UINT TVIS_BOLD = 0x0010;
constexpr UINT TVIS_EXPANDED = 0x0020;
constexpr UINT TVIS_OVERLAYMASK = 0x0F00;  // the overlay image index (INDEXTOOVERLAYMASK) over the item's image
constexpr UINT TVIS_STATEIMAGEMASK = 0xF000;

// TVHITTESTINFO::flags.
constexpr UINT TVHT_NOWHERE = 0x0001;
constexpr UINT TVHT_ONITEMICON = 0x0002;
constexpr UINT TVHT_ONITEMLABEL = 0x0004;
constexpr UINT TVHT_ONITEMINDENT = 0x0008;
constexpr UINT TVHT_ONITEMBUTTON = 0x0010;
constexpr UINT TVHT_ONITEMRIGHT = 0x0020;
constexpr UINT TVHT_ONITEMSTATEICON = 0x0040;
constexpr UINT TVHT_ONITEM = TVHT_ONITEMICON | TVHT_ONITEMLABEL | TVHT_ONITEMSTATEICON;

// NMTREEVIEWW::action.
constexpr UINT TVC_UNKNOWN = 0x0000;
constexpr UINT TVC_BYMOUSE = 0x0001;
constexpr UINT TVC_BYKEYBOARD = 0x0002;

// Notifications.
constexpr UINT TVN_FIRST = 0u - 400u;
constexpr UINT TVN_KEYDOWN = TVN_FIRST - 12;
constexpr UINT TVN_SELCHANGINGW = TVN_FIRST - 50;  // non-zero refuses the change
constexpr UINT TVN_SELCHANGEDW = TVN_FIRST - 51;
// NMTVDISPINFOW: item.mask names what the tree asks (TVIF_CHILDREN), with the item's handle,
// state and application value; the parent answers in item and may add TVIF_DI_SETITEM to mask.
constexpr UINT TVN_GETDISPINFOW = TVN_FIRST - 52;
constexpr UINT TVN_ITEMEXPANDINGW = TVN_FIRST - 54;  // non-zero refuses the change
constexpr UINT TVN_ITEMEXPANDEDW = TVN_FIRST - 55;
constexpr UINT TVN_BEGINDRAGW = TVN_FIRST - 56;   // itemNew: the item; ptDrag: where the press went down
constexpr UINT TVN_BEGINRDRAGW = TVN_FIRST - 57;  // the same with the right button
constexpr UINT TVN_DELETEITEMW = TVN_FIRST - 58;
constexpr UINT TVN_BEGINLABELEDITW = TVN_FIRST - 59;  // NMTVDISPINFOW; non-zero refuses the edit
constexpr UINT TVN_ENDLABELEDITW = TVN_FIRST - 60;    // NMTVDISPINFOW; TRUE takes the new text as the label

struct TVITEMW {
  UINT mask;
  HTREEITEM hItem;
  UINT state;
  UINT stateMask;
  LPWSTR pszText;
  int cchTextMax;
  int iImage;
  int iSelectedImage;
  int cChildren;
  LPARAM lParam;
};
using TVITEM = TVITEMW;

struct TVINSERTSTRUCTW {
  HTREEITEM hParent;
  HTREEITEM hInsertAfter;
  TVITEMW item;
};
using TVINSERTSTRUCT = TVINSERTSTRUCTW;

struct TVHITTESTINFO {
  POINT pt;
  UINT flags;
  HTREEITEM hItem;
};

// TVN_SELCHANGING/ED, TVN_ITEMEXPANDING/ED (action: TVE_), TVN_DELETEITEM (itemOld) and
// TVN_BEGINDRAG/BEGINRDRAG (itemNew, ptDrag).
struct NMTREEVIEWW {
  NMHDR hdr;
  UINT action;
  TVITEMW itemOld;
  TVITEMW itemNew;
  POINT ptDrag;
};
using NMTREEVIEW = NMTREEVIEWW;
using LPNMTREEVIEW = NMTREEVIEWW*;

// TVN_GETDISPINFO: the item asked about. TVN_BEGINLABELEDIT and TVN_ENDLABELEDIT: the item
// with its text; at the end the edited text, or a null pszText when the edit was cancelled.
struct NMTVDISPINFOW {
  NMHDR hdr;
  TVITEMW item;
};
using NMTVDISPINFO = NMTVDISPINFOW;
using LPNMTVDISPINFOW = NMTVDISPINFOW*;

// TVM_SORTCHILDRENCB: the children of hParent (TVI_ROOT for the top level) are put in the
// order lpfnCompare gives for their application values (negative: the first comes first),
// items that compare equal keeping their order.
using PFNTVCOMPARE = int (*)(LPARAM lParam1, LPARAM lParam2, LPARAM lParamSort);
struct TVSORTCB {
  HTREEITEM hParent;
  PFNTVCOMPARE lpfnCompare;
  LPARAM lParam;
};
using LPTVSORTCB = TVSORTCB*;

#pragma pack(push, 1)
struct NMTVKEYDOWN {
  NMHDR hdr;
  WORD wVKey;
  UINT flags;
};
#pragma pack(pop)

// NM_CUSTOMDRAW of a tree view: at the item stages the colours the item's label is drawn in
// (the highlight colours for a shown selection or drop target, which the owner may change)
// and the item's depth below the top level; the hot item of TVS_TRACKSELECT has CDIS_HOT.
struct NMTVCUSTOMDRAW {
  NMCUSTOMDRAW nmcd;
  COLORREF clrText;
  COLORREF clrTextBk;
  int iLevel;
};
using LPNMTVCUSTOMDRAW = NMTVCUSTOMDRAW*;
