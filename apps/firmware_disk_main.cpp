// FirmwareDisk: puts a firmware update set onto formatted floppies.
#include "fwdisk/firmware_disk_app.h"

CFirmwareDiskApp theApp;

int main(int argc, char **argv) {
    return theApp.Run(argc, argv);
}
