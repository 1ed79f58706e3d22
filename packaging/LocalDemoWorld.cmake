# Writes the practice lobby's world: the demo world of vt2hubd whose welcome
# says how to leave it for a real server.
#   cmake -DIN=demo.world -DOUT=local-demo.world -P LocalDemoWorld.cmake
file(READ "${IN}" world)
set(marker "CF | alert | This lobby is served by vt2hubd. Everything you see here is demo content.")
string(FIND "${world}" "${marker}" at)
if(at EQUAL -1)
    message(FATAL_ERROR "${IN} no longer has the line\n  ${marker}\nthat the practice lobby replaces")
endif()
string(REPLACE "${marker}" "\
CF | alert | This is a practice lobby on your own computer: everything here is demo content.
CF | alert | To play on a real server, open mphost.dat in your game folder
CF | alert | (~/.local/share/corvane/vt2) and write the server's address as a line /HOST=address
CF | alert | (and /PORT=port when it is not 21130). The next start from the menu goes there." world "${world}")
file(WRITE "${OUT}" "${world}")
