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

  # The command line: refused options (without a display), fewer wizards,
  # computer wizards and the bigger window.
  wiz_window_test(options.refused options_test.py Refused)
  wiz_window_test(options.three_wizards options_test.py Windows.test_three_wizards_on_their_squares)
  wiz_window_test(options.scale_two options_test.py Windows.test_scale_two_is_the_same_picture_in_blocks)
  wiz_window_test(options.computers_to_victory options_test.py Windows.test_two_computers_play_to_the_victory_screen)
  wiz_window_test(options.person_and_computers options_test.py Windows.test_a_person_and_two_computers)

  # Games played with real keys under a frozen clock (harness/play_test.py):
  # a whole game to the victory screen, the rolled ratings on the status
  # screen, the action camera's caption and the death's tones in a capture.
  function(wiz_play_test name case)
    add_test(NAME window.play.${name}
      COMMAND ${WIZ_PYTHON3} -B ${WIZ_HARNESS}/play_test.py ${CMAKE_BINARY_DIR} ${case})
    # The frozen clock is a preload library built with the project's compiler.
    set_tests_properties(window.play.${name} PROPERTIES
      TIMEOUT 600 LABELS window ENVIRONMENT "WIZ_CC=${CMAKE_CXX_COMPILER}")
  endfunction()

  wiz_play_test(whole_game WholeGame.test_seven_kills_then_the_victory_screen)
  wiz_play_test(status_ratings StatusScreen.test_ratings_of_the_frozen_seed)
  wiz_play_test(action_cam_caption ActionCam.test_caption_blinks_while_on_and_goes_with_f1)
  wiz_play_test(death_tones DeathTones.test_death_tone_climbs)
else()
  message(STATUS "Window tests left out: python3, Xvfb, xdotool, xwd or xdpyinfo not found")
endif()
