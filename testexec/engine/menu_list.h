/* Menu lists: short numbered runs of menu items that the engine keeps in a menu of a menu bar,
 * just before a given item (the shell's recent-file list in its File menu), the helpers that carry
 * such a list, and any INI object, to and from the registry, and the path shortener used for
 * labels. */
#ifndef TESTEXEC_MENU_LIST_H
#define TESTEXEC_MENU_LIST_H

#include "inifile.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Longest label of a menu-list item (characters, without the terminating zero). */
#define TX_MENU_LIST_LABEL_LEN 32

typedef enum TXMenuListEvent {
    TX_MLEVENT_SELECT = 1, /* the operator chose the item */
    TX_MLEVENT_DELETE = 16 /* the item is about to be removed: release its user data */
} TXMenuListEvent;

/* The owner's callback: (list id, 1-based item position, event, item's user data) -> int. */
typedef int (*TXMenuListCallback)(int listId, int itemPosition, int event, void *userData);

typedef enum TXMenuListAttr {
    TX_MLATTR_MAX_ITEMS = 1,         /* int; a smaller maximum drops items from the end */
    TX_MLATTR_SEPARATOR_BEFORE = 2,  /* int flag: separator before the first item */
    TX_MLATTR_SEPARATOR_AFTER = 3,   /* int flag: separator between the last item and the before item */
    TX_MLATTR_CHECK_MODE = 4,        /* int flag: the items are a one-of-many checked set */
    TX_MLATTR_NEW_ITEMS_CHECKED = 5, /* int flag: checked state of an item's first menu item */
    TX_MLATTR_ALLOW_DUPLICATES = 6,  /* int flag (default 1): equal labels may coexist */
    TX_MLATTR_MENU_BAR = 7,          /* int, read only */
    TX_MLATTR_MENU_ID = 8,           /* int */
    TX_MLATTR_BEFORE_ITEM = 9,       /* int */
    TX_MLATTR_CALLBACK = 10,         /* TXMenuListCallback */
    TX_MLATTR_NUMBERED = 11,         /* int flag: labels get mnemonic numbers */
    TX_MLATTR_ITEM_MENU_ID = 12,     /* int, of one item, read only */
    TX_MLATTR_ITEM_LABEL = 13,       /* text, of one item: get copies up to 33 bytes */
    TX_MLATTR_ITEM_LABEL_LEN = 14,   /* int, of one item, read only */
    TX_MLATTR_ITEM_DATA = 15,        /* void *, of one item */
    TX_MLATTR_ITEM_CHECKED = 16      /* int flag, of one item (its menu item's check mark) */
} TXMenuListAttr;

/* New list of at most maxItems (0 or more) items in menu menuId of menuBar, standing before menu
   item beforeItemId (0 or less: at the end of the menu). Returns the list id (1, 2, ..., never
   reused), the id of an existing list with the same menu bar, menu and before item, 0 when no list
   was made (out of memory, negative maxItems), or -1 when the engine's list of lists cannot be made. */
int TX_CreateMenuList(int menuBar, int menuId, int beforeItemId, int maxItems, TXMenuListCallback callback);
/* Removes every item (delete event for each, last first), the list's separators, and the list.
   1 done, 0 for an id that names no list. */
int TX_DeleteMenuList(int listId);
/* Number of items; 0 for an id that names no list. */
int TX_GetNumMenuListItems(int listId);
/* Adds an item at position (1-based, 0 the end, -1 the front) with the label cut to 32 characters.
   Without duplicates an item of the same label (exact comparison) is removed first. 1 when added and
   the menu rebuilt; 0 when nothing was added (empty label, no such list, position beyond the end,
   out of memory) or the menu could not be rebuilt (the item then stays in the list). */
int TX_AddItemToMenuList(int listId, int position, const char *label, void *userData);
/* Removes one item (delete event, menu item discarded) without rebuilding the menu, so that the other
   items keep their labels until the next change. Returns 0. */
int TX_DeleteMenuListItem(int listId, int itemPosition);
/* Attribute of the list or (attributes 12 to 16) of the item at itemPosition into *value: int *,
   TXMenuListCallback *, a char buffer of at least 33 bytes, or void **. 0, or -1 for a list id,
   attribute or item position that names nothing. */
int TX_GetMenuListAttribute(int listId, int itemPosition, int attr, void *value);
/* Sets an attribute; the value follows as int, TXMenuListCallback, const char * or void *. 0, or -1
   (also for the read-only attributes 7, 12 and 14 and for a negative maximum or a null label). */
int TX_SetMenuListAttribute(int listId, int itemPosition, int attr, ...);
/* The same with a pointer to the value: int *, TXMenuListCallback *, const char ** or void **. */
int TX_SetMenuListAttributeFromParmInfo(int listId, int itemPosition, int attr, void *valuePtr);

/* Short form of a path for a label, at most maxLen characters ("C:\...\file.seq"), into dest (room
   for maxLen + 1 bytes) or, when dest is null, into a buffer of the engine that the next call
   overwrites. Null when maxLen is 10 or less or path is null. */
char *TX_MakeShortFileName(char *dest, const char *path, int maxLen);

/* Stores the first items of a list as raw entries prefix1, prefix2, ... of a section, newest first,
   each value once (the item's user data as text when useData is set and the item has data, else
   its label); entries numbered beyond them are removed. 1 done, 0 failed. */
int TX_PutFileListInIniFile(int listId, IniText object, const char *section, const char *prefix, int useData);
/* Adds the non-empty entries prefix1, prefix2, ... of a section to the front of a list so that entry
   1 ends on top; with useData the label is the value's short form (32 characters) and the user data
   a copy of the value made with TX_Malloc. 1 done (also for a missing section), 0 failed. */
int TX_GetFileListFromIniFile(int listId, IniText object, const char *section, const char *prefix,
                              int useData);

/* The object to and from the current user's registry key keyPath: one subkey per section, one string
   value per item (the stored raw value). Writing replaces the subkeys of the object's sections and
   keeps other subkeys and the key's own values; reading puts every value of every subkey into the
   object as a raw string. 1 done; 0 failed, for an empty key path or (reading) a missing key. What
   was done before a failure stays. */
int TX_WriteRegistryInfo(IniText object, const char *keyPath);
int TX_ReadRegistryInfo(IniText object, const char *keyPath);

#ifdef __cplusplus
}
#endif

#endif
