#pragma once

// Two small services of the session: relaying the directives the game client
// leaves in its out-file, and fetching a ticket from the ticket library for
// logins of the ticket kind.

#include <cstdint>
#include <string>
#include <vector>

namespace vt2 {

class HubSession;

// Sends every directive line of the out-file as "Gem", then "<done>"; "<none>"
// when there is no out-file. A training run leaves "GamesOut.cfg" with
// "PRIMARY_END_GAME=" lines; otherwise "gamesout.cfg" with "SHUTDOWN=" and
// "USERMSG=" lines.
void ReportOutFile(HubSession& session);

// Asks the ticket library (libzticketc.so, loaded from the system's library
// path for each call and freed again) for a ticket for the service. False with
// ZoneErrorText() set when there is none.
bool GetZoneTicket(const std::string& service, std::vector<uint8_t>& ticket);
const std::string& ZoneErrorText();

} // namespace vt2
