# The install layout (GNUInstallDirs), shared by the install rules of
# packaging/ and the programs that find their data from their own location.
#
#   <prefix>/games/vt2h, launcher           the player's programs
#   <prefix>/bin/vt2hubd, slbtool            the host's and the tools
#   <prefix>/libexec/vt2/vt2mp               the stand-in game client the hub starts
#   <prefix>/share/vt2/                      archives, fonts and text data
#   <sysconf>/corvane/registry               the machine's settings store
#   <sysconf>/vt2hubd/                       the server's configuration
include(GNUInstallDirs)

set(VT2_INSTALL_GAMESDIR "games" CACHE STRING "Directory of the player's programs, relative to the prefix")
set(VT2_INSTALL_DATADIR "${CMAKE_INSTALL_DATADIR}/vt2")
set(VT2_INSTALL_LIBEXECDIR "${CMAKE_INSTALL_LIBEXECDIR}/vt2")

# How the installed programs find the shipped data: relative to their own
# directory, so that the layout works wherever it is unpacked.
file(RELATIVE_PATH VT2_SHARED_DATA_FROM_PROGRAM "/prefix/${VT2_INSTALL_GAMESDIR}" "/prefix/${VT2_INSTALL_DATADIR}")

# The machine's settings store is read from a fixed place (the prefix is
# chosen when configuring: /usr gives /etc/corvane/registry).
set(VT2_MACHINE_REGISTRY "${CMAKE_INSTALL_FULL_SYSCONFDIR}/corvane/registry")
