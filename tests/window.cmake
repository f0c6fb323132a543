# Scenarios that run the built game in a real window on a private Xvfb and
# type real keys at it; each starts its own display, so they run in parallel.
find_program(WIZ_PYTHON3 python3)
find_program(WIZ_XVFB Xvfb)
find_program(WIZ_XDOTOOL xdotool)
find_program(WIZ_XWD xwd)
find_program(WIZ_XDPYINFO xdpyinfo)

if(WIZ_PYTHON3 AND WIZ_XVFB AND WIZ_XDOTOOL AND WIZ_XWD AND WIZ_XDPYINFO)
  set(WIZ_HARNESS ${CMAKE_CURRENT_SOURCE_DIR}/harness)

  # wiz_window_test(NAME SCRIPT [UNITTEST_NAME]): one CTest test per scenario,
  # or per test case of a scenario script when a unittest name is given.
  function(wiz_window_test name script)
    add_test(NAME window.${name}
      COMMAND ${WIZ_PYTHON3} -B ${WIZ_HARNESS}/${script} ${CMAKE_BINARY_DIR} ${ARGN})
    set_tests_properties(window.${name} PROPERTIES TIMEOUT 120 LABELS window)
  endfunction()

  wiz_window_test(startup.no_display startup_test.py StartupFailures.test_no_display)
  wiz_window_test(startup.unusable_font startup_test.py StartupFailures.test_unusable_font)
  wiz_window_test(startup.wizard_dat_missing startup_test.py StartupFailures.test_wizard_dat_missing)
  wiz_window_test(quit.escape_first_frame quit_test.py Quit.test_escape_in_the_first_frame)
  wiz_window_test(quit.close_button_in_play quit_test.py Quit.test_close_button_in_play)
  wiz_window_test(quit.close_button_status_screen quit_test.py Quit.test_close_button_on_the_status_screen)
  wiz_window_test(first_frames first_frame_test.py)
  wiz_window_test(installed install_test.py)
else()
  message(STATUS "Window tests left out: python3, Xvfb, xdotool, xwd or xdpyinfo not found")
endif()
