#include "calibration_station_init2.h"
#include "kora_calibration_internal.h"

#include "instr/hpe4418.h"

#include <cstdio>

double ReadMeter(int times) {
    double reading = -999.0;
    for (int i = 0; i < times; ++i) {
        double value = 0.0;
        if (hpe4418_measure_Q(PMeter2_handle, 0, 0, 2, &value) == 0)
            reading = value;
    }
    return reading;
}

void SetOutputText(TXTestData *data, const char *text, size_t size) {
    if (!data || !data->mallocFn)
        return;
    if (data->outputBuffer && data->freeFn)
        data->freeFn(data->outputBuffer);
    data->outputBuffer = static_cast<char *>(data->mallocFn(size));
    if (data->outputBuffer)
        std::snprintf(data->outputBuffer, size, "%s", text);
}
