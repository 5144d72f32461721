# Included after project() in libmpg123's CMake port (CMAKE_PROJECT_INCLUDE): it calls
# check_type_size without including the module, which only some toolchains load first.
include(CheckTypeSize)
