// "--add-user": adds a user to the station's user file from the terminal, so that a fresh station
// gets its first user without the user editor (which needs someone logged in).
#pragma once

#include <istream>
#include <ostream>

namespace login {

// Asks for a login name, a level (1 to 3) and a password given twice, and adds the record after
// the listed users of the user file, as the user editor does. The password is read without echo
// when `in` is the terminal. Returns 0 when the user was added, 1 otherwise (the reason on `out`).
int AddUserCommand(std::istream &in, std::ostream &out);

} // namespace login
