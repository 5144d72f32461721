# Runs at install time, when CMAKE_INSTALL_PREFIX is the prefix really installed to: writes the
# launcher and the desktop entry for it and installs them (DESTDIR is honoured by file(INSTALL)).

function(pulsewake_full_path out dir)
  if(IS_ABSOLUTE "${dir}")
    set(${out} "${dir}" PARENT_SCOPE)
  else()
    set(${out} "${CMAKE_INSTALL_PREFIX}/${dir}" PARENT_SCOPE)
  endif()
endfunction()

pulsewake_full_path(bindir "${PULSEWAKE_LAUNCHER_DIR}")
pulsewake_full_path(gamedatadir "${PULSEWAKE_GAME_DATA_DIR}")
pulsewake_full_path(gamedir "${PULSEWAKE_GAME_DIR}")
pulsewake_full_path(applicationsdir "${PULSEWAKE_APPLICATIONS_DIR}")

# The launcher finds the game relative to itself.
file(RELATIVE_PATH PULSEWAKE_TO_DATA "${bindir}" "${gamedatadir}")
file(RELATIVE_PATH PULSEWAKE_TO_BINARY "${bindir}" "${gamedir}/pulsewake")
configure_file("${PULSEWAKE_PACKAGING_DIR}/pulsewake.in" "${PULSEWAKE_STAGING_DIR}/pulsewake" @ONLY)

# The desktop entry names the launcher by its full path: the prefix's bin is not always on PATH.
set(launcher "${bindir}/pulsewake")
string(REPLACE "%" "%%" exec "${launcher}")
if(exec MATCHES "[^A-Za-z0-9_./+-]")
  # Quoted as desktop entries want it, then backslashes doubled for the entry's string syntax.
  string(REGEX REPLACE "([\"`$\\\\])" "\\\\\\1" exec "${exec}")
  string(REPLACE "\\" "\\\\" exec "${exec}")
  set(exec "\"${exec}\"")
endif()
set(PULSEWAKE_EXEC "${exec}")
string(REPLACE "\\" "\\\\" PULSEWAKE_TRY_EXEC "${launcher}")
configure_file("${PULSEWAKE_PACKAGING_DIR}/pulsewake.desktop.in"
               "${PULSEWAKE_STAGING_DIR}/pulsewake.desktop" @ONLY)

file(INSTALL DESTINATION "${bindir}" TYPE PROGRAM FILES "${PULSEWAKE_STAGING_DIR}/pulsewake")
file(INSTALL DESTINATION "${applicationsdir}" TYPE FILE
     FILES "${PULSEWAKE_STAGING_DIR}/pulsewake.desktop")
