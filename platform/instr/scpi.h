#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

// SCPI helpers the drivers share: checked commands, numeric answers, identity checks.

// Parses an SCPI number answer ("+1.80100000E+09", "-12.5", " 3 "): the whole text must be
// one finite decimal number, blanks around it allowed, whose magnitude is below 9.9E37 (SCPI's
// overrange and not-a-number values are no reading). kInstrOk with the number in *value;
// kInstrErrOverrange for +/-9.9E37 and beyond, kInstrErrInvalid for 9.91E37 (SCPI's NaN),
// kInstrErrResponse for any other text ("nan", "inf", garbage); *value unchanged then.
int ScpiNumberStatus(std::string_view text, double *value);
// ScpiNumberStatus(text, value) == kInstrOk.
bool ParseScpiNumber(std::string_view text, double *value);

// Parses an answer of "SYST:ERR?" ('+0,"No error"', '-113,"Undefined header"') into its code.
bool ParseScpiError(std::string_view text, int *code);

// Sends a command, then asks the instrument's error queue whether it was accepted.
// kInstrErrInstrument (queue cleared with *CLS) when it reports an error; the queue's answer
// is then kept for the session's error texts (ScpiLastError).
int ScpiCommand(int session, std::string_view command, long timeoutMs = -1);

// The command and the error-queue answer of the session's last refused command
// ('":FREQ:CW 1.0E9 HZ": -222,"Data out of range"'), "" when none was refused.
std::string ScpiLastError(int session);

// The text of a driver status into a 256-character buffer: the fixed text of the status, and
// for kInstrErrInstrument the refused command and the instrument's own answer.
void ScpiStatusText(int session, int status, char message[256]);

// Sends a command without asking the error queue.
int ScpiSend(int session, std::string_view command);

// Sends a query whose answer is one number (see ScpiNumberStatus).
int ScpiQueryNumber(int session, std::string_view query, double *value, long timeoutMs = -1);

// Line framing of answers: takes the first whole line (up to a line feed, which is dropped
// with any carriage returns before it) off the front of pending. False, pending unchanged,
// while no line feed has arrived.
bool TakeScpiLine(std::string *pending, std::string *line);

// Checks an "*IDN?" answer: the model field (the second) must begin with one of the models.
// kInstrOk, kInstrErrResponse when there is no model field, kInstrErrIdentity for another model.
int CheckScpiIdentity(std::string_view idn, std::initializer_list<std::string_view> models);

// Asks "*IDN?" and checks that the model field (the second) begins with one of the models.
// kInstrErrResponse when the answer has no model field, kInstrErrIdentity for another model.
int ScpiCheckIdentity(int session, std::initializer_list<std::string_view> models);
