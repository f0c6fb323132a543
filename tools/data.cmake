# The data files the game reads from its working directory, made in the build folder.
configure_file(${CMAKE_SOURCE_DIR}/game/wizard.dat ${CMAKE_BINARY_DIR}/wizard.dat COPYONLY)

# font.dat is Terminus Bold 14x28 (SIL Open Font License) from Debian's console
# fonts: mkfont draws its glyphs into a sheet, and Allegro's dat imports that as
# a mono FONT, the file's only object.
set(WIZ_FONT_PSF /usr/share/consolefonts/Lat15-TerminusBold28x14.psf.gz)
if(NOT EXISTS ${WIZ_FONT_PSF})
  message(FATAL_ERROR "font.dat is made from ${WIZ_FONT_PSF}, which is missing: "
                      "install the console-setup-linux package")
endif()
find_program(WIZ_DAT_TOOL dat)
if(NOT WIZ_DAT_TOOL)
  message(FATAL_ERROR "font.dat is made with Allegro's dat tool, which was not found: "
                      "install the liballegro4-dev package")
endif()
find_package(ZLIB REQUIRED)

add_executable(mkfont tools/mkfont.cpp)
target_link_libraries(mkfont PRIVATE ZLIB::ZLIB)

set(WIZ_FONT_WORK ${CMAKE_BINARY_DIR}/fontsheet)
file(MAKE_DIRECTORY ${WIZ_FONT_WORK})
# dat is run in a clean slate, since -a would otherwise merge into an old font.dat;
# -s1 strips the source path and date it would record, so that every build
# writes the same bytes.
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/font.dat
  COMMAND mkfont ${WIZ_FONT_PSF} glyphs.bmp font.txt
  COMMAND ${CMAKE_COMMAND} -E rm -f ${CMAKE_BINARY_DIR}/font.dat
  COMMAND ${WIZ_DAT_TOOL} -c0 -s1 -a -t FONT ${CMAKE_BINARY_DIR}/font.dat font.txt
  WORKING_DIRECTORY ${WIZ_FONT_WORK}
  DEPENDS mkfont ${WIZ_FONT_PSF}
  BYPRODUCTS ${WIZ_FONT_WORK}/glyphs.bmp ${WIZ_FONT_WORK}/font.txt
  COMMENT "Making font.dat from Terminus Bold 14x28"
  VERBATIM)

add_custom_target(wizdata ALL DEPENDS ${CMAKE_BINARY_DIR}/font.dat)
set(WIZ_DATA_FILES ${CMAKE_BINARY_DIR}/wizard.dat ${CMAKE_BINARY_DIR}/font.dat)
