#pragma once

#include <string>
#include <string_view>

// VISA-style instrument sessions: SCPI text over TCP, one line per message.
//
// A session is opened by resource text (see instr/resource.h) and named by a positive
// integer that is never reused, so a stale number can never reach another instrument.
// All calls block for at most the session's time-out and process no events.
//
// A query that times out leaves its answer on the way. So that such a late answer can
// never be taken for the answer of a later query, the session drops its connection then
// and connects again before its next message (the bench's analogue of a device clear).

// Default time-out of new sessions, in milliseconds: station setting "instr.timeout_ms".
inline constexpr long kInstrDefaultTimeoutMs = 5000;

int InstrOpen(std::string_view resource, int *session);
int InstrClose(int session);
bool InstrIsOpen(int session);

// Sends one message; the line feed is appended. A text holding a line break is refused.
int InstrWrite(int session, std::string_view text);

// Sends a query and reads its one-line answer (line end stripped). Answers still pending
// from earlier messages are discarded first. timeoutMs < 0 uses the session's time-out.
int InstrQuery(int session, std::string_view query, std::string *answer, long timeoutMs = -1);

int InstrSetTimeout(int session, long timeoutMs);

// GPIB interface clear on a board: every open session on that board drops what it has not
// read yet and reconnects before its next message. kInstrErrParameter for a negative board.
int SendIFC(int board);
