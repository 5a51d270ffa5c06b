// Small helpers shared by the INI store's tests.
#pragma once

#include "inifile.h"

#include <memory>
#include <string>

namespace initest {

struct IniDeleter {
    void operator()(IniTextStruct *object) const { Ini_Dispose(object); }
};
using IniPtr = std::unique_ptr<IniTextStruct, IniDeleter>;

inline IniPtr MakeIni(int sorted = 0) {
    return IniPtr(Ini_New(sorted));
}

// Every section and item in order: "[name]tag=value;" with quoted values in double quotes.
std::string Dump(IniText object);

// The text the generic writer produces, each line ended by CR LF.
std::string WriteToString(IniText object);

// Reads text from memory through the line reader (blocks of the reader's size).
int ReadFromString(IniText object, const std::string &text);

// Turns the older build's behaviour on for the lifetime of the object.
class LegacyProfile {
  public:
    LegacyProfile() { Ini_SetLegacyProfile(1); }
    ~LegacyProfile() { Ini_SetLegacyProfile(0); }
};

// A byte source for the line reader that hands out at most `chunk` bytes per read.
struct MemorySource {
    std::string data;
    size_t position = 0;
    size_t chunk = 1 << 20;
    int failAfter = -1; // reads that succeed before one fails with -5002; -1 never
};
int ReadMemory(void *source, int maxBytes, int *bytesRead, char *buffer);

} // namespace initest
