# FirmwareDisk: the firmware floppy builder (no station code).
add_executable(FirmwareDisk ${CMAKE_CURRENT_LIST_DIR}/firmware_disk_main.cpp)
target_link_libraries(FirmwareDisk PRIVATE calstation_fwdisk)
