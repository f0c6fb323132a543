# What the build makes for the desktop besides the game and its data: the
# icons drawn from the game's own figure, the window icon, and the manual page
# and changelog gzipped as Debian wants them.

# mkicon reads the figure through the game's reader, from the source tree's
# wizard.dat, as the game would from its working directory.
# It compiles the reader itself rather than linking the game, whose platform
# layer builds the window icon in.
add_executable(mkicon dist/mkicon.cpp game/figurefile.cpp game/state.cpp gfx/readfile.cpp gfx/reason.cpp)
target_include_directories(mkicon PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_definitions(mkicon PRIVATE ${WIZ_DATADIR_DEFINITIONS})
target_link_libraries(mkicon PRIVATE ZLIB::ZLIB)

set(WIZ_ICON_SIZES 32 64 128 256)
set(WIZ_ICON_DIR ${CMAKE_BINARY_DIR}/icons)
# 48 by 48 for the X window, as the XPM picture that the platform includes.
set(WIZ_WINDOW_ICON ${CMAKE_BINARY_DIR}/icons/wizicon.xpm)
set(WIZ_WINDOW_ICON_SIZE 48)
set(icon_requests ${WIZ_WINDOW_ICON_SIZE}:${WIZ_WINDOW_ICON})
set(icon_files ${WIZ_WINDOW_ICON})
foreach(size ${WIZ_ICON_SIZES})
  set(folder ${WIZ_ICON_DIR}/hicolor/${size}x${size}/apps)
  file(MAKE_DIRECTORY ${folder})
  list(APPEND icon_requests ${size}:${folder}/wizboard.png)
  list(APPEND icon_files ${folder}/wizboard.png)
endforeach()
add_custom_command(
  OUTPUT ${icon_files}
  COMMAND mkicon ${icon_requests}
  WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}/game
  DEPENDS mkicon ${CMAKE_SOURCE_DIR}/game/wizard.dat
  COMMENT "Drawing the icons from wizard.dat"
  VERBATIM)
add_custom_target(wizicons ALL DEPENDS ${icon_files})
add_dependencies(wizcore wizicons)
target_include_directories(wizcore PRIVATE ${CMAKE_BINARY_DIR}/icons)

# The manual page names the data folder of this prefix and the version, and
# its keys come from the game's own table of them, as --help's do.
set(WIZ_MAN_SOURCE ${CMAKE_BINARY_DIR}/man/wizboard.6)
set(WIZ_MAN_PAGE ${WIZ_MAN_SOURCE}.gz)
configure_file(dist/wizboard.6 ${WIZ_MAN_SOURCE}.in @ONLY)
add_executable(mankeys dist/mankeys.cpp)
target_include_directories(mankeys PRIVATE ${CMAKE_SOURCE_DIR})
add_custom_command(
  OUTPUT ${WIZ_MAN_SOURCE}
  COMMAND mankeys ${WIZ_MAN_SOURCE}.in ${WIZ_MAN_SOURCE}
  DEPENDS mankeys ${WIZ_MAN_SOURCE}.in
  COMMENT "Writing the keys into the manual page"
  VERBATIM)
set(WIZ_CHANGELOG ${CMAKE_BINARY_DIR}/doc/changelog.gz)
configure_file(dist/changelog ${CMAKE_BINARY_DIR}/doc/changelog COPYONLY)
# -n leaves out the name and time stamp, so every build writes the same bytes.
add_custom_command(
  OUTPUT ${WIZ_MAN_PAGE} ${WIZ_CHANGELOG}
  COMMAND gzip -9nkf ${WIZ_MAN_SOURCE} ${CMAKE_BINARY_DIR}/doc/changelog
  DEPENDS ${WIZ_MAN_SOURCE} ${CMAKE_BINARY_DIR}/doc/changelog
  COMMENT "Compressing the manual page and the changelog"
  VERBATIM)
add_custom_target(wizdocs ALL DEPENDS ${WIZ_MAN_PAGE} ${WIZ_CHANGELOG})
