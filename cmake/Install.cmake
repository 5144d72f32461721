# cmake --install: the game and its data under <prefix>/share/pulsewake, a launcher in <prefix>/bin
# that starts it from there, a desktop entry and an icon.
include(GNUInstallDirs)

set(PULSEWAKE_DATA_ROOT "${CMAKE_INSTALL_DATADIR}/pulsewake")
set(PULSEWAKE_BINARY "${CMAKE_INSTALL_LIBEXECDIR}/pulsewake/pulsewake")
file(RELATIVE_PATH PULSEWAKE_BIN_TO_PREFIX "/prefix/${CMAKE_INSTALL_BINDIR}" "/prefix")
configure_file(${PROJECT_SOURCE_DIR}/packaging/pulsewake.in ${PROJECT_BINARY_DIR}/launcher/pulsewake @ONLY)

install(TARGETS pulsewake RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/pulsewake)
install(PROGRAMS ${PROJECT_BINARY_DIR}/launcher/pulsewake DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/data DESTINATION ${PULSEWAKE_DATA_ROOT})
install(FILES ${PROJECT_SOURCE_DIR}/packaging/pulsewake.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/data/logo.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/pixmaps RENAME pulsewake.png OPTIONAL)
