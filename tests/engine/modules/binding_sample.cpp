// A test module built as a shared library, bound by name in the engine's binding tests.
#include "testexec.h"

#include <cstring>

extern "C" {

void SampleTest(TXTestData *data, TXTestError *) {
    data->measurement = 42.5;
    const char text[] = "from the shared library";
    data->outputBuffer = static_cast<char *>(data->mallocFn(sizeof text));
    std::memcpy(data->outputBuffer, text, sizeof text);
}

int SampleSetup(char *, TXTestData *, TXTestError *) {
    return 1;
}

} // extern "C"
