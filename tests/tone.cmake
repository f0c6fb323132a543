# The tone's pitch, measured in a capture of the real audio output: tonecapture
# plays a table of tones under Xvfb, measure.py captures and measures them.
add_executable(tonecapture ${CMAKE_CURRENT_LIST_DIR}/tone/tonecapture.cpp)
target_link_libraries(tonecapture PRIVATE wizcore)
add_dependencies(tonecapture wizdata)

find_package(Python3 COMPONENTS Interpreter)
find_program(WIZ_XVFB Xvfb)
if(Python3_Interpreter_FOUND AND WIZ_XVFB)
  add_test(NAME tone_pitch
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/tone/measure.py
            $<TARGET_FILE:tonecapture> ${CMAKE_BINARY_DIR} ${WIZ_XVFB})
  set_tests_properties(tone_pitch PROPERTIES TIMEOUT 180)
else()
  message(STATUS "tone_pitch left out: it needs python3 and Xvfb")
endif()
