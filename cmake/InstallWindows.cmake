# cmake --install for Windows: the folder a player unpacks, with the exe beside its data/ (the game
# reads data/ from its working folder, which is the exe's when started from Explorer), a README
# and the licence of everything inside.
# The game alone: the test tools built beside it (pulsewake-replay, -soak, -agree, -cmdline-check)
# stay in the build folder.
install(TARGETS pulsewake RUNTIME DESTINATION .)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/data DESTINATION .)
configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/README.txt.in
               ${PROJECT_BINARY_DIR}/packaging/README.txt @ONLY NEWLINE_STYLE CRLF)
install(FILES ${PROJECT_BINARY_DIR}/packaging/README.txt DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION licenses RENAME Pulsewake-MIT.txt)
install(FILES ${PROJECT_SOURCE_DIR}/data/LICENSE-font.txt DESTINATION licenses RENAME M+FONTS-OFL.txt)
# The SDL family's own licences (SDL2, SDL2_image, SDL2_mixer, SDL2_ttf, FreeType, libmpg123, stb),
# copied into the prefix by the script that built it.
install(DIRECTORY ${PULSEWAKE_DEPS_PREFIX}/share/licenses/ DESTINATION licenses)
