# `cmake --install`: the game, its data, a launcher that starts it in the data folder (the
# game reads its files from the current directory), a desktop entry and an icon.
include(GNUInstallDirs)

if(TARGET gubbos)
  set(GUBBOS_INSTALL_BINDIR ${CMAKE_INSTALL_LIBDIR}/gubbos)
  set(GUBBOS_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/gubbos/data)

  install(TARGETS gubbos RUNTIME DESTINATION ${GUBBOS_INSTALL_BINDIR})
  # The forge's output; a tree configured without it still installs the rest.
  install(DIRECTORY ${GUBBOS_DATA_DIR}/ DESTINATION ${GUBBOS_INSTALL_DATADIR} OPTIONAL)

  configure_file(${CMAKE_SOURCE_DIR}/packaging/gubbos.in
    ${CMAKE_BINARY_DIR}/packaging/gubbos @ONLY)
  install(PROGRAMS ${CMAKE_BINARY_DIR}/packaging/gubbos DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/gubbos.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/gubbos.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
endif()
