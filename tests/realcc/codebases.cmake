# Modules of real C code bases: the upstream tarballs of Debian's source
# packages of lua 5.4 and sqlite3, which scripts/install-deps.sh --codebases
# fetches at set-up time into KESTRIX_CODEBASE_SOURCES, built by codebase.sh
# with the ARM cross compiler against newlib's headers (libnewlib-dev).
# Nothing is fetched here: without the tarballs (or the compiler, the
# headers, tclsh and make for sqlite3's amalgamation) the code bases are
# left out with a message.
#
#   lua      built with the other modules; realcc.tools.codebase-lua always,
#            realcc.check.codebase-lua with KESTRIX_REALCC_CODEBASES=ON
#   sqlite3  built only for the benchmark (bench/run.sh), by the target
#            realcc_codebases, which builds both
# The modules lie in codebases/<name>/module.elf, apart from the modules of
# this folder's own sources (whose */module.elf the fuzzer takes as seeds).

set(KESTRIX_CODEBASE_SOURCES "/var/cache/kestrix/sources" CACHE PATH
    "Folder of the Debian source packages of lua5.4 and sqlite3 (scripts/install-deps.sh --codebases)")
option(KESTRIX_REALCC_CODEBASES "Check kestrix -g against the lua code-base module too" OFF)

find_path(REALCC_NEWLIB_HEADERS stdio.h PATHS /usr/include/newlib NO_DEFAULT_PATH)
find_program(REALCC_TCLSH NAMES tclsh tclsh8.6)
find_program(REALCC_MAKE NAMES make)
find_program(REALCC_HOST_GCC NAMES gcc)

# realcc_codebase_tarball(<variable> <glob>): the newest tarball that fits.
function(realcc_codebase_tarball variable pattern)
  file(GLOB found "${KESTRIX_CODEBASE_SOURCES}/${pattern}")
  list(SORT found)
  list(POP_BACK found last)
  set(${variable} "${last}" PARENT_SCOPE)
endfunction()
realcc_codebase_tarball(realcc_lua_tarball "lua5.4_*.orig.tar.*")
realcc_codebase_tarball(realcc_sqlite3_tarball "sqlite3_*.orig.tar.*")

if(NOT REALCC_ARM_GCC OR NOT REALCC_ARM_LD OR NOT REALCC_ARM_NM OR NOT REALCC_NEWLIB_HEADERS)
  message(STATUS "realcc: no code-base modules (arm-none-eabi-gcc, its binutils or newlib's headers missing; "
                 "scripts/install-deps.sh --cross --codebases installs them)")
  return()
endif()
if(NOT realcc_lua_tarball)
  message(STATUS "realcc: no code-base modules (no Debian source packages in ${KESTRIX_CODEBASE_SOURCES}; "
                 "scripts/install-deps.sh --codebases fetches them)")
  return()
endif()

set(codebase_script ${CMAKE_CURRENT_SOURCE_DIR}/codebase.sh)
set(codebase_targets)
# realcc_codebase(<name> <tarball>): the custom command that builds the
# module; sets codebase_module to its file.
macro(realcc_codebase name tarball)
  set(codebase_dir ${CMAKE_CURRENT_BINARY_DIR}/codebases/${name})
  set(codebase_module ${codebase_dir}/module.elf)
  add_custom_command(
    OUTPUT ${codebase_module}
    COMMAND bash ${codebase_script} ${name} ${tarball} ${codebase_dir} ${CMAKE_CURRENT_SOURCE_DIR}/module.ld
            ${REALCC_ARM_GCC} ${REALCC_ARM_LD} ${REALCC_NEWLIB_HEADERS}
    DEPENDS ${codebase_script} ${tarball} ${CMAKE_CURRENT_SOURCE_DIR}/module.ld
    COMMENT "realcc code base ${name}"
    VERBATIM)
  list(APPEND codebase_targets ${codebase_module})
endmacro()

realcc_codebase(lua ${realcc_lua_tarball})
add_custom_target(realcc_codebase_lua ALL DEPENDS ${codebase_module})
set(codebase_manifest ${CMAKE_CURRENT_BINARY_DIR}/codebases.tsv)
file(WRITE ${codebase_manifest} "codebase-lua\tgcc-arm\tO2\t-gdwarf-4\t${REALCC_ARM_NM}\t${codebase_module}\n")
add_test(NAME realcc.tools.codebase-lua
         COMMAND realcc_check --tools-only ${check_tools} --manifest ${codebase_manifest} --module codebase-lua)
if(KESTRIX_REALCC_CODEBASES)
  add_test(NAME realcc.check.codebase-lua
           COMMAND realcc_check --kestrix $<TARGET_FILE:kestrix> ${check_tools} --manifest ${codebase_manifest}
                   --module codebase-lua)
endif()
message(STATUS "realcc: code base lua from ${realcc_lua_tarball}")

if(realcc_sqlite3_tarball AND REALCC_TCLSH AND REALCC_MAKE AND REALCC_HOST_GCC)
  realcc_codebase(sqlite3 ${realcc_sqlite3_tarball})
  message(STATUS "realcc: code base sqlite3 from ${realcc_sqlite3_tarball} (target realcc_codebases)")
else()
  message(STATUS "realcc: no sqlite3 code base (its source package, tclsh, make or gcc missing)")
endif()
add_custom_target(realcc_codebases DEPENDS ${codebase_targets})
