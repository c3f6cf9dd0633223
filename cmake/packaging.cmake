# Release packages, made with cpack in a configured build directory:
#   Linux build:   cpack -G DEB   -> kestrix_<version>_<arch>.deb
#   Windows build: cpack -G ZIP   -> kestrix-<version>-win64.zip
# Both hold what `cmake --install` lays out: bin/, the man page in
# share/man/man1/ and share/doc/kestrix/ (on Linux README.md, the copyright
# file and changelog.gz; on Windows README.txt for Windows use, LICENSE and
# the page as plain text).
# scripts/check-packages.sh checks both, the .deb with lintian.
set(CPACK_PACKAGE_NAME kestrix)
set(CPACK_PACKAGE_VENDOR "Kestrix developers")
set(CPACK_PACKAGE_CONTACT "Kestrix developers <kestrix@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "symbol converter for embedded load modules")
# Lines of at most 80 columns, as Debian's description field wants them.
set(CPACK_PACKAGE_DESCRIPTION
    "Kestrix reads one absolute load module of an embedded program (SYSROF
records, 32-bit big-endian ELF with DWARF 2, or IEEE-695) and writes its
symbols and source lines as a symbol file (.SYM) and a line file (.LIN)
for a debugger.")
set(CPACK_RESOURCE_FILE_README ${CMAKE_SOURCE_DIR}/README.md)
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME win64)
  set(CPACK_PACKAGE_FILE_NAME "${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-${CPACK_SYSTEM_NAME}")
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION devel)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Kestrix developers <kestrix@example.org>")
  # The run-time libraries the program links against, found by dpkg-shlibdeps
  # (package dpkg-dev) when it is there.
  find_program(KESTRIX_DPKG_SHLIBDEPS dpkg-shlibdeps)
  if(KESTRIX_DPKG_SHLIBDEPS)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  else()
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6, libgcc-s1")
  endif()
endif()

include(CPack)
