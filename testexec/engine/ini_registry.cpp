// INI objects to and from the per-user registry store.
#include "ini_internal.h"

extern "C" {

int Ini_ReadFromRegistry(IniText object, int rootKey, const char *subkeyPath) {
    if (Ini_LegacyProfile())
        return INI_ERR_NOT_AVAILABLE;
    (void)object, (void)rootKey, (void)subkeyPath;
    return INI_ERR_NOT_AVAILABLE;
}

int Ini_WriteToRegistry(IniText object, int rootKey, const char *subkeyPath) {
    if (Ini_LegacyProfile())
        return INI_ERR_NOT_AVAILABLE;
    (void)object, (void)rootKey, (void)subkeyPath;
    return INI_ERR_NOT_AVAILABLE;
}

} // extern "C"
