/* Panel, control and menu numbers of the shell's panel files ("txgui.uir", "txloginu.uir"). The
 * numbers are the interface between the code and the panel files; labels and layout are the files'. */
#ifndef SHELL_TXGUI_H
#define SHELL_TXGUI_H

/* ---- panels of "txgui.uir" (index of gPanelHandle) ---- */
#define TXGUI_ABORT 1
#define TXGUI_ABOUT 2
#define TXGUI_FAIL 3
#define TXGUI_USEREDIT 4
#define TXGUI_LOOPS 5
#define TXGUI_MAIN 6
#define TXGUI_PASS 7
#define TXGUI_PRINT 8
#define TXGUI_RPTOPTS 9
#define TXGUI_USERS 10
#define TXGUI_UUTINFO 11
#define TXGUI_DESCR 12

/* ---- controls of TXGUI_MAIN ---- */
#define TXGUI_MAIN_SEQDISPLAY 2 /* template of every sequence's display list */
#define TXGUI_MAIN_RUNALL 3
#define TXGUI_MAIN_ABORT 4
#define TXGUI_MAIN_PAUSE 5
#define TXGUI_MAIN_RUNSELECTED 6
#define TXGUI_MAIN_LOOPSELECTED 7
#define TXGUI_MAIN_STOPONFAIL 8
#define TXGUI_MAIN_CLEARSTATUS 9
#define TXGUI_MAIN_MESSAGES 10
#define TXGUI_MAIN_RUNSTATUS 11
#define TXGUI_MAIN_VERDICT 12
#define TXGUI_MAIN_NUMSTEPS 13
#define TXGUI_MAIN_CURRSTEP 14
#define TXGUI_MAIN_SEQDESCR 15
#define TXGUI_MAIN_SERIAL 16
#define TXGUI_MAIN_SEQFILE 17
#define TXGUI_MAIN_LEVEL 18
#define TXGUI_MAIN_CLOCK 19
#define TXGUI_MAIN_RERUN 20
#define TXGUI_MAIN_CONTINUE 21
#define TXGUI_MAIN_PARAMS 22
#define TXGUI_MAIN_PROGRESS 23
#define TXGUI_MAIN_ELAPSED 24
#define TXGUI_MAIN_STEPDESCR 25
#define TXGUI_MAIN_SHOWDESCR 26
#define TXGUI_MAIN_TROUBLESHOOT 27
#define TXGUI_MAIN_LIGHT1 28 /* 28-31: four lights; 32-39 and 43 their captions and frames */
#define TXGUI_MAIN_LIGHT2 29
#define TXGUI_MAIN_LIGHT3 30
#define TXGUI_MAIN_LIGHT4 31
#define TXGUI_MAIN_OPERATOR 40
#define TXGUI_MAIN_BP_RESUME 44   /* breakpoint mode: resume the run (EndBreakpointMode) */
#define TXGUI_MAIN_BP_CONTINUE 45 /* breakpoint mode: go on from the highlighted step */
#define TXGUI_MAIN_TIMER2 41      /* Timer_2_Callback: the calibration hook */
#define TXGUI_MAIN_TIMER 48       /* TimerCallback: clock and run-status light */
#define TXGUI_MAIN_HELPTEXT 49

/* ---- controls of the other panels ---- */
#define TXGUI_ABORT_OK 2
#define TXGUI_PASS_OK 2
#define TXGUI_FAIL_OK 2
#define TXGUI_ABOUT_OK 2
#define TXGUI_ABOUT_OPERATOR 3
#define TXGUI_ABOUT_LEVEL 4
#define TXGUI_USEREDIT_NAME 2
#define TXGUI_USEREDIT_PASSWORD 3
#define TXGUI_USEREDIT_LEVEL 4
#define TXGUI_USEREDIT_OK 5
#define TXGUI_USEREDIT_CANCEL 6
#define TXGUI_LOOPS_COUNT 2
#define TXGUI_LOOPS_STOPONFAIL 3
#define TXGUI_LOOPS_OK 4
#define TXGUI_LOOPS_CANCEL 5
#define TXGUI_PRINT_CLOSE 2
#define TXGUI_PRINT_FILES 3
#define TXGUI_PRINT_ADD 4
#define TXGUI_PRINT_CHECKALL 5
#define TXGUI_PRINT_UNCHECKALL 6
#define TXGUI_PRINT_PRINT 7
#define TXGUI_RPTOPTS_CANCEL 2
#define TXGUI_RPTOPTS_VIEWER 3
#define TXGUI_RPTOPTS_PROGRAM 4
#define TXGUI_RPTOPTS_BROWSE 5
#define TXGUI_RPTOPTS_OK 6
#define TXGUI_USERS_LIST 2
#define TXGUI_USERS_ADD 3
#define TXGUI_USERS_DELETE 4
#define TXGUI_USERS_PASSWORD 5
#define TXGUI_USERS_CLOSE 6
#define TXGUI_USERS_LEVEL 7
#define TXGUI_USERS_EDIT 8
#define TXGUI_UUTINFO_SERIAL 2
#define TXGUI_UUTINFO_OK 3
#define TXGUI_UUTINFO_CANCEL 4
#define TXGUI_UUTINFO_RECENT 5
#define TXGUI_DESCR_CLOSE 2
#define TXGUI_DESCR_TEXT 3

/* ---- "txloginu.uir" ---- */
#define TXLOGIN_PANEL 1
#define TXLOGIN_PANEL_NAME 2
#define TXLOGIN_PANEL_PASSWORD 3
#define TXLOGIN_PANEL_OK 4
#define TXLOGIN_PANEL_CANCEL 5

/* ---- menu bar of TXGUI_MAIN (menus and items share one numbering) ---- */
#define MENU_FILE 2
#define MENU_FILE_LOGIN 3
#define MENU_FILE_LOGOUT 4
#define MENU_FILE_USERS 6
#define MENU_FILE_NEW 8
#define MENU_FILE_OPEN 9
#define MENU_FILE_CLOSE 10
#define MENU_FILE_SAVE 12
#define MENU_FILE_SAVECOPY 13
#define MENU_FILE_PRINT 15
#define MENU_FILE_RECENT_BEFORE 17 /* the recent-file list stands before this item */
#define MENU_FILE_EXIT 18
#define MENU_SEQUENCE 19 /* items 20-22, then one item per loaded sequence */
#define MENU_SEQUENCE_EDIT 20
#define MENU_SEQUENCE_DESCRIPTION 21
#define MENU_SEQUENCE_DOCUMENT 22
#define MENU_RUN 24
#define MENU_RUN_ALL 25
#define MENU_RUN_SELECTED 26
#define MENU_RUN_LOOP 27
#define MENU_RUN_SEQ_SETUP 29
#define MENU_RUN_SEQ_CLEANUP 30
#define MENU_RUN_LOAD_SETUP 31
#define MENU_RUN_UNLOAD_CLEANUP 32
#define MENU_RUNMODE 33 /* also the display's right-click menu */
#define MENU_RUNMODE_NORMAL 34
#define MENU_RUNMODE_PASS 35
#define MENU_RUNMODE_FAIL 36
#define MENU_RUNMODE_SKIP 37
#define MENU_REMOVED 38 /* removed at start-up */
#define MENU_REPORT 41
#define MENU_REPORT_VIEWER_OPTS 42
#define MENU_STATION_DB 43
#define MENU_STATION_DB_ENABLE 44
#define MENU_REPORT_VIEW 47
#define MENU_STATION_DB_DISABLE 48
#define MENU_REPORT_DELETE 49
#define MENU_REPORT_SCREEN_ALL 53 /* 53-56: screen options 0-3 */
#define MENU_REPORT_FILE_ALL 59   /* 59-62: file options 0-3 */
#define MENU_63 63
#define MENU_CALIBRATION 64 /* holds the calibration submenu */
#define MENU_65 65
#define MENU_HELP 66
#define MENU_HELP_ABOUT 67
#define MENU_63_DATABASE 68

#endif
