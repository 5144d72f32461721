# cmake --install: the game and its data under <prefix>/share/pulsewake and <prefix>/libexec, a
# launcher in <prefix>/bin that starts it from its data, a desktop entry and an icon.
include(GNUInstallDirs)

install(TARGETS pulsewake RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/pulsewake)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/data DESTINATION ${CMAKE_INSTALL_DATADIR}/pulsewake)
# Desktops look in the hicolor theme first; pixmaps is the fallback older ones use.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/pulsewake.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${PROJECT_SOURCE_DIR}/data/logo.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/pixmaps RENAME pulsewake.png)

# The launcher and the desktop entry name places under the prefix, and `cmake --install --prefix`
# can change the prefix after configuring: they are written when installing, not now.
install(CODE "
  set(PULSEWAKE_BINDIR \"${CMAKE_INSTALL_BINDIR}\")
  set(PULSEWAKE_DATADIR \"${CMAKE_INSTALL_DATADIR}\")
  set(PULSEWAKE_LIBEXECDIR \"${CMAKE_INSTALL_LIBEXECDIR}\")
  set(PULSEWAKE_PACKAGING_DIR \"${PROJECT_SOURCE_DIR}/packaging\")
  set(PULSEWAKE_STAGING_DIR \"${PROJECT_BINARY_DIR}/packaging\")
")
install(SCRIPT ${PROJECT_SOURCE_DIR}/packaging/install-launcher.cmake)
