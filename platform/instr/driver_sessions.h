#pragma once

#include <initializer_list>
#include <set>
#include <string_view>

// The sessions one driver has opened, so that each driver refuses handles that are not its
// own (0, closed ones, another driver's) with kInstrErrSession.
class DriverSessions {
  public:
    // Opens the session, clears its status, checks the identity when asked, resets when asked.
    // On any failure the session is closed again and *vi is 0.
    int Open(std::string_view resource, bool idQuery, std::initializer_list<std::string_view> models,
             bool reset, int *vi);
    int Close(int vi);
    bool Owns(int vi) const { return ids_.count(vi) != 0; }

  private:
    std::set<int> ids_;
};
