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
C | S | This is a practice lobby on your own computer, with demo content.
C | S | To play on a real server, open mphost.dat in your game folder
C | S | (~/.local/share/corvane/vt2) and write the line /HOST=address
C | S | (and /PORT=port when it is not 21130). The menu then starts the hub there." world "${world}")
file(WRITE "${OUT}" "${world}")
