# The soak: wizsoak is the game with a probe that checks its invariants after
# every shown frame (tests/soak/probe.cpp); soak.py drives it in a real window
# with random keys. tools/soak.sh runs it at length on the sanitizer build.
set(WIZ_SOAK_DIR ${CMAKE_CURRENT_LIST_DIR}/soak)

add_executable(wizsoak ${CMAKE_SOURCE_DIR}/entry/main.cpp ${WIZ_SOAK_DIR}/probe.cpp
                       ${WIZ_SOAK_DIR}/invariants.cpp)
target_link_libraries(wizsoak PRIVATE wizcore)
add_dependencies(wizsoak wizdata)

# The probe's own checks, in their own program: linked into wiztests, the probe
# would take over the page hook that those tests feed their keys from.
add_executable(wizprobetests ${WIZ_SOAK_DIR}/probe_test.cpp ${WIZ_SOAK_DIR}/invariants.cpp)
target_link_libraries(wizprobetests PRIVATE wizcore GTest::gtest GTest::gtest_main)
gtest_discover_tests(wizprobetests DISCOVERY_TIMEOUT 30 PROPERTIES LABELS unit)

find_package(Python3 COMPONENTS Interpreter)
find_program(WIZ_XVFB Xvfb)
find_program(WIZ_XDOTOOL xdotool)
if(Python3_Interpreter_FOUND AND WIZ_XVFB AND WIZ_XDOTOOL)
  add_test(NAME soak_short
    COMMAND ${Python3_EXECUTABLE} ${WIZ_SOAK_DIR}/soak.py
            --build ${CMAKE_BINARY_DIR} --binary $<TARGET_FILE:wizsoak> --seconds 20)
  # 20 s of keys, plus the window's start under a sanitizer and the last Escape.
  set_tests_properties(soak_short PROPERTIES TIMEOUT 120 LABELS window)
else()
  message(STATUS "soak_short left out: it needs python3, Xvfb and xdotool")
endif()
