# Keeps tests from dropping out of the suite unseen.
#
#   pulsewake_gtest_group(TARGET LABEL label PREFIX prefix [FILTER f] [ENVIRONMENT var=value])
#     Registers a GoogleTest binary's tests as <prefix>.<Suite>.<Test>, all labelled `label`. When
#     the binary is built but lists no test, the run gets a failing <prefix>.TARGET_registered_nothing;
#     when it is not built, a failing <prefix>.TARGET_not_built under the same label, so
#     `ctest -L label` never passes by running nothing.
#
#   pulsewake_script_group(FOLDER LABEL label PREFIX prefix [TIMEOUT s] [ENVIRONMENT ...] [SERIAL name...])
#     Registers every *.sh and *.py directly in tests/FOLDER as <prefix>.<name> (a leading
#     "<prefix>_" of the file name dropped), skipping on exit 77. A folder with none stops the configure.
#
#   pulsewake_check_test_sources(DIR [BUILT_ELSEWHERE file builder ...])
#     Call last. Every .c and .cpp under DIR must be compiled by a target of this configure, or be
#     listed with the file that builds it (which must name it). Anything else stops the configure
#     and is named.

include(GoogleTest)

function(pulsewake_gtest_group target)
  cmake_parse_arguments(arg "" "LABEL;PREFIX;FILTER;ENVIRONMENT" "" ${ARGN})
  # A misspelt keyword would otherwise be taken as the value before it, silently.
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "pulsewake_gtest_group(${target}): unknown arguments: ${arg_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT arg_LABEL OR NOT arg_PREFIX)
    message(FATAL_ERROR "pulsewake_gtest_group(${target}): LABEL and PREFIX are required")
  endif()
  string(MAKE_C_IDENTIFIER "${target}_${arg_PREFIX}" list_var)
  set(extra)
  set(filtered "")
  if(arg_FILTER)
    list(APPEND extra TEST_FILTER "${arg_FILTER}")
    set(filtered " through the filter ${arg_FILTER}")
  endif()
  if(arg_ENVIRONMENT)
    # One variable only: the discovery script splits a list into separate properties.
    list(APPEND extra PROPERTIES ENVIRONMENT "${arg_ENVIRONMENT}")
  endif()
  gtest_discover_tests(${target} WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} TEST_PREFIX "${arg_PREFIX}."
    TEST_LIST ${list_var} DISCOVERY_TIMEOUT 30 ${extra})

  # Read by CTest after the discovered list (TEST_INCLUDE_FILES keeps its order). An empty list
  # leaves the variable undefined, so the binary itself tells built from not built.
  set(guard ${CMAKE_CURRENT_BINARY_DIR}/${list_var}_guard.cmake)
  file(GENERATE OUTPUT ${guard} CONTENT "\
if(NOT EXISTS [=[$<TARGET_FILE:${target}>]=])
  add_test([=[${arg_PREFIX}.${target}_not_built]=] /bin/sh -c [=[echo '${target} is not built: cmake --build ${PROJECT_BINARY_DIR} --target ${target}'; exit 1]=])
  set_tests_properties([=[${arg_PREFIX}.${target}_not_built]=] PROPERTIES LABELS [=[${arg_LABEL}]=])
elseif(NOT ${list_var})
  add_test([=[${arg_PREFIX}.${target}_registered_nothing]=] /bin/sh -c [=[echo '${target} lists no test${filtered}'; exit 1]=])
  set_tests_properties([=[${arg_PREFIX}.${target}_registered_nothing]=] PROPERTIES LABELS [=[${arg_LABEL}]=])
else()
  set_tests_properties(\${${list_var}} PROPERTIES LABELS [=[${arg_LABEL}]=])
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${guard})
endfunction()

function(pulsewake_script_group folder)
  cmake_parse_arguments(arg "" "LABEL;PREFIX;TIMEOUT" "ENVIRONMENT;SERIAL" ${ARGN})
  # A misspelt keyword, or a run-alone name that matches no script, would leave a test sharing the
  # machine that must have it to itself, and nothing would say so.
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "pulsewake_script_group(${folder}): unknown arguments: ${arg_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT arg_TIMEOUT)
    set(arg_TIMEOUT 600)
  endif()
  file(GLOB scripts CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.sh ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.py)
  if(NOT scripts)
    message(FATAL_ERROR "tests/${folder}/ holds no test script (*.sh, *.py): the ${arg_LABEL} tests would silently be gone")
  endif()
  set(names)
  foreach(script ${scripts})
    get_filename_component(name ${script} NAME_WE)
    string(REGEX REPLACE "^${arg_PREFIX}_" "" name ${name})
    list(APPEND names ${name})
  endforeach()
  foreach(name ${arg_SERIAL})
    if(NOT name IN_LIST names)
      message(FATAL_ERROR "pulsewake_script_group(${folder}): SERIAL names ${name}, but tests/${folder}/ has no such test script")
    endif()
  endforeach()
  foreach(script ${scripts})
    get_filename_component(name ${script} NAME_WE)
    string(REGEX REPLACE "^${arg_PREFIX}_" "" name ${name})
    if(script MATCHES "\\.py$")
      set(runner /usr/bin/python3)
    else()
      set(runner bash)
    endif()
    add_test(NAME ${arg_PREFIX}.${name} COMMAND ${runner} ${script} WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
    set_tests_properties(${arg_PREFIX}.${name} PROPERTIES LABELS ${arg_LABEL} SKIP_RETURN_CODE 77
      TIMEOUT ${arg_TIMEOUT})
    if(arg_ENVIRONMENT)
      set_tests_properties(${arg_PREFIX}.${name} PROPERTIES ENVIRONMENT "${arg_ENVIRONMENT}")
    endif()
    if(name IN_LIST arg_SERIAL)
      set_tests_properties(${arg_PREFIX}.${name} PROPERTIES RUN_SERIAL TRUE)
    endif()
  endforeach()
endfunction()

function(_pulsewake_targets_in dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    _pulsewake_targets_in(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

function(pulsewake_check_test_sources dir)
  cmake_parse_arguments(arg "" "" "BUILT_ELSEWHERE" ${ARGN})
  _pulsewake_targets_in(${PROJECT_SOURCE_DIR} targets)
  set(compiled)
  foreach(target ${targets})
    get_target_property(sources ${target} SOURCES)
    get_target_property(source_dir ${target} SOURCE_DIR)
    foreach(source ${sources})
      if(source AND NOT source MATCHES "\\$<")
        get_filename_component(source ${source} ABSOLUTE BASE_DIR ${source_dir})
        list(APPEND compiled ${source})
      endif()
    endforeach()
  endforeach()

  set(elsewhere)
  set(pairs ${arg_BUILT_ELSEWHERE})
  while(pairs)
    list(POP_FRONT pairs file builder)
    if(NOT builder)
      message(FATAL_ERROR "BUILT_ELSEWHERE ${file}: name the file that builds it")
    endif()
    file(READ ${PROJECT_SOURCE_DIR}/${builder} text)
    string(FIND "${text}" "${file}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "${file} is said to be built by ${builder}, which does not name it")
    endif()
    list(APPEND elsewhere ${PROJECT_SOURCE_DIR}/${file})
  endwhile()

  file(GLOB_RECURSE found CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
  set(orphans)
  foreach(source ${found})
    if(NOT source IN_LIST compiled AND NOT source IN_LIST elsewhere)
      file(RELATIVE_PATH name ${PROJECT_SOURCE_DIR} ${source})
      list(APPEND orphans ${name})
    endif()
  endforeach()
  if(orphans)
    list(JOIN orphans "\n  " names)
    message(FATAL_ERROR "No test target compiles:\n  ${names}\n"
      "Add each to a test executable in tests/CMakeLists.txt (or to BUILT_ELSEWHERE with the file "
      "that builds it); as it is, its tests would never run.")
  endif()
endfunction()
