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
  # The same tones through a private PulseAudio server, recorded with parec;
  # skipped where pulseaudio, pulseaudio-utils or libasound2-plugins is missing.
  add_test(NAME tone_pitch_pulse
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/tone/pulse.py
            $<TARGET_FILE:tonecapture> ${CMAKE_BINARY_DIR} ${WIZ_XVFB})
  set_tests_properties(tone_pitch_pulse PROPERTIES TIMEOUT 180 SKIP_RETURN_CODE 77)
else()
  message(STATUS "tone_pitch and tone_pitch_pulse left out: they need python3 and Xvfb")
endif()
