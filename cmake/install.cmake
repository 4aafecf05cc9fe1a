# `cmake --install`: on Linux the game, its data, a launcher that starts it in the data folder
# (the game reads its files from the current directory), a desktop entry, the icons, the
# AppStream metainfo, a man page and the licences; on Windows one folder with the game, SDL's
# DLL, the data, the licences and a text on how to play.
include(GNUInstallDirs)

if(NOT TARGET gubbos)
  return()
endif()

set(GUBBOS_PACKAGING ${CMAKE_SOURCE_DIR}/packaging)
set(GUBBOS_PACKAGING_OUT ${CMAKE_BINARY_DIR}/packaging)
list(TRANSFORM GUBBOS_DATA_FILES PREPEND ${GUBBOS_DATA_DIR}/ OUTPUT_VARIABLE GUBBOS_DATA_PATHS)

if(WIN32)
  install(TARGETS gubbos RUNTIME DESTINATION .)
  get_target_property(GUBBOS_SDL_DLL SDL2::SDL2 IMPORTED_LOCATION_RELEASE)
  install(FILES ${GUBBOS_SDL_DLL} DESTINATION .)
  install(FILES ${GUBBOS_DATA_PATHS} DESTINATION .)
  # Texts for Notepad: Windows line ends.
  set(GUBBOS_SDL_LICENSE "" CACHE FILEPATH "The licence of the SDL library the DLL was built from")
  foreach(pair "LICENSE:${CMAKE_SOURCE_DIR}/LICENSE" "COPYRIGHT:${GUBBOS_PACKAGING}/copyright"
               "HOW-TO-PLAY:${GUBBOS_PACKAGING}/how-to-play.txt"
               "SDL2-LICENSE:${GUBBOS_SDL_LICENSE}")
    string(REPLACE ":" ";" pair "${pair}")
    list(GET pair 0 name)
    list(GET pair 1 source)
    if(source)
      configure_file(${source} ${GUBBOS_PACKAGING_OUT}/${name}.txt NEWLINE_STYLE CRLF)
      install(FILES ${GUBBOS_PACKAGING_OUT}/${name}.txt DESTINATION .)
    endif()
  endforeach()
  return()
endif()

# The game binary and its data beside the launcher's tree; the Debian package puts them where
# Debian's games go (scripts/package.sh sets these and CMAKE_INSTALL_BINDIR to games).
set(GUBBOS_INSTALL_LIBDIR ${CMAKE_INSTALL_LIBDIR}/gubbos CACHE STRING
  "Where the game binary goes, which the launcher starts")
set(GUBBOS_INSTALL_SHAREDIR ${CMAKE_INSTALL_DATADIR}/gubbos CACHE STRING
  "Where the game's data folder and its screenshot go")
set(GUBBOS_INSTALL_BINDIR ${GUBBOS_INSTALL_LIBDIR})
set(GUBBOS_INSTALL_DATADIR ${GUBBOS_INSTALL_SHAREDIR}/data)
set(GUBBOS_INSTALL_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc/gubbos)
set(GUBBOS_FULL_DATADIR ${CMAKE_INSTALL_PREFIX}/${GUBBOS_INSTALL_DATADIR})

install(TARGETS gubbos RUNTIME DESTINATION ${GUBBOS_INSTALL_BINDIR})
install(FILES ${GUBBOS_DATA_PATHS} DESTINATION ${GUBBOS_INSTALL_DATADIR})

configure_file(${GUBBOS_PACKAGING}/gubbos.in ${GUBBOS_PACKAGING_OUT}/gubbos @ONLY)
install(PROGRAMS ${GUBBOS_PACKAGING_OUT}/gubbos DESTINATION ${CMAKE_INSTALL_BINDIR})
# On the PATH the desktop's menu starts programs with, or where it may not be (/usr/games).
if(CMAKE_INSTALL_BINDIR STREQUAL "bin")
  set(GUBBOS_EXEC gubbos)
else()
  set(GUBBOS_EXEC ${CMAKE_INSTALL_FULL_BINDIR}/gubbos)
endif()
configure_file(${GUBBOS_PACKAGING}/gubbos.desktop ${GUBBOS_PACKAGING_OUT}/gubbos.desktop @ONLY)
install(FILES ${GUBBOS_PACKAGING_OUT}/gubbos.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

# The forge's icons.
foreach(size ${GUBBOS_ICON_SIZES})
  install(FILES ${GUBBOS_DATA_DIR}/icons/gubbos-${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME gubbos.png)
endforeach()
install(FILES ${GUBBOS_DATA_DIR}/icons/gubbos.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# The title screen as the headless machine shows it, for software centres: AppStream wants it
# on the web (GUBBOS_SCREENSHOT_URL, where the installed copy is to be published); until then
# the metainfo names the installed copy.
set(GUBBOS_SCREENSHOT_WIDTH 1280)
set(GUBBOS_SCREENSHOT_HEIGHT 960)
set(GUBBOS_SCREENSHOT ${GUBBOS_PACKAGING_OUT}/title.png)
set(GUBBOS_INSTALL_SCREENSHOT ${GUBBOS_INSTALL_SHAREDIR}/screenshots/title.png)
set(GUBBOS_SCREENSHOT_URL "" CACHE STRING "Where the title screenshot is published")
add_custom_command(OUTPUT ${GUBBOS_SCREENSHOT}
  COMMAND gubbos-headless --data ${GUBBOS_DATA_DIR} --seed 1 --frames 800
    --shot 760:${GUBBOS_SCREENSHOT}
    --shot-size ${GUBBOS_SCREENSHOT_WIDTH}x${GUBBOS_SCREENSHOT_HEIGHT} > /dev/null
  DEPENDS gubbos-headless data
  COMMENT "Taking the title screenshot on the headless machine")
add_custom_target(screenshot ALL DEPENDS ${GUBBOS_SCREENSHOT})
install(FILES ${GUBBOS_SCREENSHOT} DESTINATION ${GUBBOS_INSTALL_SHAREDIR}/screenshots)
if(NOT GUBBOS_SCREENSHOT_URL)
  set(GUBBOS_SCREENSHOT_URL "file://${CMAKE_INSTALL_PREFIX}/${GUBBOS_INSTALL_SCREENSHOT}")
endif()

set(GUBBOS_RELEASE_DATE 2026-12-20)
configure_file(${GUBBOS_PACKAGING}/gubbos.metainfo.xml.in
  ${GUBBOS_PACKAGING_OUT}/gubbos.metainfo.xml @ONLY)
install(FILES ${GUBBOS_PACKAGING_OUT}/gubbos.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The man page and the changelog compressed as Debian wants them: best, no name or time.
find_program(GUBBOS_GZIP gzip REQUIRED)
foreach(pair "gubbos.6:man/man6" "changelog:doc/gubbos")
  string(REPLACE ":" ";" pair "${pair}")
  list(GET pair 0 name)
  list(GET pair 1 where)
  configure_file(${GUBBOS_PACKAGING}/${name} ${GUBBOS_PACKAGING_OUT}/${name} @ONLY)
  add_custom_command(OUTPUT ${GUBBOS_PACKAGING_OUT}/${name}.gz
    COMMAND ${GUBBOS_GZIP} -9nf -k ${GUBBOS_PACKAGING_OUT}/${name}
    DEPENDS ${GUBBOS_PACKAGING_OUT}/${name})
  list(APPEND GUBBOS_COMPRESSED ${GUBBOS_PACKAGING_OUT}/${name}.gz)
  install(FILES ${GUBBOS_PACKAGING_OUT}/${name}.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/${where})
endforeach()
add_custom_target(compressed_docs ALL DEPENDS ${GUBBOS_COMPRESSED})
install(FILES ${GUBBOS_PACKAGING}/copyright DESTINATION ${GUBBOS_INSTALL_DOCDIR})
