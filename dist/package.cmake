# The Debian package: `cpack -G DEB` in the build folder, or the `package`
# target, makes wizboard_<version>_<arch>.deb from the install rules.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME wizboard)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The wizboard developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "turn-based duels of stick-figure wizards on a board you can turn")
# The game looks for its data under the prefix it was built for, so the
# package installs into that one.
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
# strip keeps the compiler's .comment and .note sections; Debian's own
# packaging drops them, and so does the package's install.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
      \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${WIZ_INSTALL_BINDIR}/wizboard\"
      COMMAND_ERROR_IS_FATAL ANY)
  endif()")

# A symbol table made read-only at start-up, as Debian links its games.
target_link_options(wizboard PRIVATE LINKER:-z,relro,-z,now)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
if(NOT CPACK_DEBIAN_PACKAGE_MAINTAINER)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "wizboard developers <wizboard@users.noreply.github.com>")
endif()
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://wizboard.github.io/)
# The long description under the summary line; CPack indents it as the
# control file wants.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "A small turn-based strategy game for one keyboard. Eight stick-figure
wizards stand on a 15 by 15 board, drawn in a pseudo-3D view that can be
turned, zoomed, panned and flattened. In its turn a wizard walks up to ten
squares; stepping onto another wizard starts a fight, decided by attack and
defence ratings and two rolls of chance. The last wizard standing wins.")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

include(CPack)
