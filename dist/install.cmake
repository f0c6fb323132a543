# The installed game in the Debian games layout, relative to the prefix: the
# binary in games/, its data in share/games/wizboard/, and the menu entry,
# icons, AppStream metadata, manual page and copyright where desktops, man and
# dpkg look for them.

# A Debian package installs into /usr, and the game is built to look for its
# data under the prefix, so /usr is the default unless a prefix was chosen.
if(CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT)
  set(CMAKE_INSTALL_PREFIX /usr CACHE PATH "Install prefix" FORCE)
elseif(EXISTS ${CMAKE_BINARY_DIR}/CMakeCache.txt AND NOT DEFINED CACHE{WIZ_GAMES_LAYOUT}
       AND CMAKE_INSTALL_PREFIX STREQUAL "/usr/local")
  # A build folder from before this layout holds CMake's own default in its
  # cache; it moves to the game's, once.
  message(STATUS "Install prefix moved from CMake's default /usr/local to /usr")
  set(CMAKE_INSTALL_PREFIX /usr CACHE PATH "Install prefix" FORCE)
endif()
set(WIZ_GAMES_LAYOUT ON CACHE INTERNAL "The install prefix defaults to /usr")
include(GNUInstallDirs)

set(WIZ_INSTALL_BINDIR games)
set(WIZ_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/games/wizboard)
# The data folder of the installed game, where it looks after its working
# directory and its own folder: found from the binary's folder, so that the
# installed tree can move. The manual page names where it was installed to.
set(WIZ_DATADIR_ABS ${CMAKE_INSTALL_FULL_DATADIR}/games/wizboard)
file(RELATIVE_PATH WIZ_DATADIR_FROM_BINDIR ${CMAKE_INSTALL_PREFIX}/${WIZ_INSTALL_BINDIR}
     ${CMAKE_INSTALL_PREFIX}/${WIZ_INSTALL_DATADIR})
set(WIZ_DATADIR_DEFINITIONS WIZ_DATADIR_FROM_BINDIR="${WIZ_DATADIR_FROM_BINDIR}")
target_compile_definitions(wizcore PRIVATE ${WIZ_DATADIR_DEFINITIONS})

# The AppStream id; the menu entry is named after it, as AppStream expects.
set(WIZ_APP_ID io.github.wizboard)

# Folders made by the install get the usual modes whatever the umask, since
# the package takes them as they are.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

include(dist/desktop.cmake)

install(TARGETS wizboard DESTINATION ${WIZ_INSTALL_BINDIR})
install(FILES ${WIZ_DATA_FILES} DESTINATION ${WIZ_INSTALL_DATADIR})
install(FILES dist/${WIZ_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES dist/${WIZ_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size ${WIZ_ICON_SIZES})
  install(FILES ${WIZ_ICON_DIR}/hicolor/${size}x${size}/apps/wizboard.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${WIZ_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES dist/copyright ${WIZ_CHANGELOG} DESTINATION ${CMAKE_INSTALL_DOCDIR})

include(dist/package.cmake)
