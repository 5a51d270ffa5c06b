#pragma once
// Resource and control ids of the firmware floppy builder.

inline constexpr int IDD_ABOUTBOX = 100;
inline constexpr int IDS_ABOUTBOX = 101;
inline constexpr int IDD_FIRMWAREDISK_DIALOG = 102;
inline constexpr int IDR_MAINFRAME = 128;
inline constexpr int IDC_README = 1000;
inline constexpr int IDC_START = 1001;
inline constexpr int IDC_VERSION = 1002;
inline constexpr int IDC_NUM_FLOPPIES = 1004;
inline constexpr int IDC_STATUS = 1005;
inline constexpr int IDM_ABOUTBOX = 0x0010;
