# Games played with real keys in a real window under a frozen clock
# (harness/play_test.py): a whole game to the victory screen, the rolled
# ratings on the status screen, the action camera's caption and the death's
# tones in a capture of the audio output. Each starts its own Xvfb.
find_program(WIZ_PYTHON3 python3)
find_program(WIZ_XVFB Xvfb)
find_program(WIZ_XDOTOOL xdotool)
find_program(WIZ_XWD xwd)
find_program(WIZ_XDPYINFO xdpyinfo)

if(WIZ_PYTHON3 AND WIZ_XVFB AND WIZ_XDOTOOL AND WIZ_XWD AND WIZ_XDPYINFO)
  # wiz_play_test(NAME UNITTEST_NAME)
  function(wiz_play_test name case)
    add_test(NAME window.play.${name}
      COMMAND ${WIZ_PYTHON3} -B ${CMAKE_CURRENT_LIST_DIR}/harness/play_test.py
              ${CMAKE_BINARY_DIR} ${case})
    # The frozen clock is a preload library built with the project's compiler.
    set_tests_properties(window.play.${name} PROPERTIES
      TIMEOUT 600 LABELS window ENVIRONMENT "WIZ_CC=${CMAKE_CXX_COMPILER}")
  endfunction()

  wiz_play_test(whole_game WholeGame.test_seven_kills_then_the_victory_screen)
  wiz_play_test(status_ratings StatusScreen.test_ratings_of_the_frozen_seed)
  wiz_play_test(action_cam_caption ActionCam.test_caption_blinks_while_on_and_goes_with_f1)
  wiz_play_test(death_tones DeathTones.test_death_tone_climbs)
else()
  message(STATUS "Play scenarios left out: python3, Xvfb, xdotool, xwd or xdpyinfo not found")
endif()
