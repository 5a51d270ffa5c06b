/*
 * Records a handle as owned only after all the requested opening steps have succeeded, and drops
 * it before closing the session.
 */
#include "instr/driver_sessions.h"

#include "instr/scpi.h"
#include "instr/session.h"
#include "instr/status.h"

int DriverSessions::Open(std::string_view resource, bool idQuery,
                         std::initializer_list<std::string_view> models, bool reset, int *vi) {
    if (!vi)
        return kInstrErrParameter;
    *vi = 0;
    int session = 0;
    int status = InstrOpen(resource, &session);
    if (status != kInstrOk)
        return status;
    status = ScpiSend(session, "*CLS");
    if (status == kInstrOk && idQuery)
        status = ScpiCheckIdentity(session, models);
    // The reset follows the identity check, so an instrument of the wrong model is refused before
    // its settings are lost.
    if (status == kInstrOk && reset)
        status = ScpiCommand(session, "*RST");
    if (status != kInstrOk) {
        InstrClose(session);
        return status;
    }
    ids_.insert(session);
    *vi = session;
    return kInstrOk;
}

int DriverSessions::Close(int vi) {
    if (!Owns(vi))
        return kInstrErrSession;
    ids_.erase(vi);
    return InstrClose(vi);
}
