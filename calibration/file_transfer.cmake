# The calibration-file transfer: the FTP client, outside programs and the shell's serial number.
target_link_libraries(calstation_calibration PUBLIC calstation_ftp calstation_util calstation_shell)
