# The data files the game reads from its working directory, made in the build folder.
configure_file(${CMAKE_SOURCE_DIR}/game/wizard.dat ${CMAKE_BINARY_DIR}/wizard.dat COPYONLY)
add_custom_target(wizdata ALL)
set(WIZ_DATA_FILES ${CMAKE_BINARY_DIR}/wizard.dat)
