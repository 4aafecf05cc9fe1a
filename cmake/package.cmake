# CPack: what `cmake --install` lays out, as a Debian package (gubbos_VERSION_amd64.deb) or on
# Windows as gubbos-windows.zip, one folder to unpack and start gubbos.exe in.
if(NOT TARGET gubbos)
  return()
endif()

set(CPACK_PACKAGE_NAME gubbos)
set(CPACK_PACKAGE_VENDOR "The Gubbos team")
set(CPACK_PACKAGE_CONTACT "The Gubbos team <gubbos@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "stop the gubbos before they reach the computer")
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
  GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME gubbos-windows)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION games)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  # The libraries the game links (SDL2 and the C and C++ run-times), as dpkg-shlibdeps finds
  # them.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # CPack puts the summary above it.
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Gubbos walk out of a hatch and march across the landscape towards a
computer. If enough of them reach it, they destroy it and you lose. Stop
them with a machine gun, bombs, mines and a hand gun across ten levels,
from \"The Forest Massacre\" to \"La Finale Grande\", where the gubbos fire
back.

A 320 x 200 action game of the VGA days at 70 frames a second, with a
credits scroller and tracker music on its title screen.")
endif()

# The description's quotes go through as they stand.
set(CPACK_VERBATIM_VARIABLES ON)
include(CPack)
