// The station's user-interface library: panels, controls, menus, popups and event
// loops under the names the station's code uses, backed by Qt Widgets.
//
// Handles are small integers: panels and menu bars are numbered by the layer when
// loaded, controls, menus and menu items by the numbers of the panel resource file.
// Every function returns 0 (or a handle, or a documented value) on success and one of
// the negative UIE_ codes below on failure; UILErrorString() gives the text.
// Everything runs on the one user-interface thread.
#pragma once

#include <string>

#ifndef CVICALLBACK
#define CVICALLBACK
#endif

// ---- status codes ---------------------------------------------------------------
enum UIError {
    UIE_NO_ERROR = 0,
    UIE_NOT_INITIALIZED = -1,     // no QApplication
    UIE_BAD_PANEL = -2,           // no panel with this handle
    UIE_BAD_CONTROL = -3,         // no control with this number on the panel
    UIE_BAD_ATTRIBUTE = -4,       // attribute not known or not valid for this object
    UIE_BAD_VALUE_TYPE = -5,      // value of the wrong type for the control or attribute
    UIE_BAD_VALUE = -6,           // value out of range
    UIE_FILE_NOT_FOUND = -7,      // panel resource file missing or unreadable
    UIE_BAD_FILE_FORMAT = -8,     // panel resource file malformed
    UIE_RESOURCE_NOT_FOUND = -9,  // no panel or menu bar with this number in the file
    UIE_CALLBACK_NOT_FOUND = -10, // a named callback was never registered
    UIE_BAD_MENU_BAR = -11,       // no menu bar with this handle
    UIE_BAD_MENU_ITEM = -12,      // no menu or menu item with this id on the menu bar
    UIE_INDEX_OUT_OF_RANGE = -13, // list index outside the list
    UIE_NOT_LIST_CONTROL = -14,   // list function on a control that holds no list
    UIE_NO_EVENT_LOOP = -15,      // QuitUserInterface with no RunUserInterface running
    UIE_NOT_POPUP = -16,          // RemovePopup with no popup installed
    UIE_BAD_ARGUMENT = -17,       // null pointer or otherwise unusable argument
};

// Text of a UIE_ code (also names the file, panel and control of the last load failure
// through UILLastErrorDetail()).
const char *UILErrorString(int status);
// Details of the most recent failure (file, panel, control, callback name); empty when none.
const std::string &UILLastErrorDetail();

// ---- events -----------------------------------------------------------------------
enum UIEvent {
    EVENT_NONE = 0,
    EVENT_COMMIT = 1,
    EVENT_VAL_CHANGED = 2,
    EVENT_LEFT_CLICK = 3,
    EVENT_LEFT_DOUBLE_CLICK = 4,
    EVENT_RIGHT_CLICK = 5,
    EVENT_RIGHT_DOUBLE_CLICK = 6,
    EVENT_KEYPRESS = 7,
    EVENT_GOT_FOCUS = 8,
    EVENT_LOST_FOCUS = 9,
    EVENT_TIMER_TICK = 10,
    EVENT_CLOSE = 11,
    EVENT_PANEL_SIZE = 12,
    EVENT_PANEL_MOVE = 13,
    EVENT_END_TASK = 14,
    EVENT_DISCARD = 15,
};

// ---- popups -----------------------------------------------------------------------
// A message with an OK button. Returns 0.
int MessagePopup(const char *title, const char *message);
// A yes/no question. Returns 1 for Yes, 0 for No (or the popup closed).
int ConfirmPopup(const char *title, const char *message);

// ---- event loops ------------------------------------------------------------------
// Runs a (possibly nested) event loop until QuitUserInterface; returns its code.
int RunUserInterface();
// Ends the innermost running RunUserInterface with `code`. UIE_NO_EVENT_LOOP when none runs.
int QuitUserInterface(int code);
// Delivers every pending event (timers, socket data, operator input) once, then returns.
void ProcessSystemEvents();
// The system beep.
void Beep();
