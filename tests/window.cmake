# Scenarios that run the built game in a real window on a private Xvfb and
# type real keys at it; each starts its own display, so they run in parallel.
find_program(WIZ_PYTHON3 python3)
find_program(WIZ_XVFB Xvfb)
find_program(WIZ_XDOTOOL xdotool)
find_program(WIZ_XWD xwd)

# The frozen clock of the played games (harness/rolls.py): a preload library
# that replaces time() alone, in the build folder under a name the harness
# knows. No sanitizer: it is preloaded into processes that have none, and a
# sanitizer build's game has its runtime already.
add_library(wizfrozentime SHARED ${CMAKE_CURRENT_SOURCE_DIR}/harness/frozentime.cpp)
set_target_properties(wizfrozentime PROPERTIES
  OUTPUT_NAME wizfrozentime LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
target_compile_options(wizfrozentime PRIVATE -fno-sanitize=all)
target_link_options(wizfrozentime PRIVATE -fno-sanitize=all)

# What the scenarios ask of the X server through Xlib (which comes with
# Allegro's development package): a window's icon, read for them to compare
# with the game's own, and the close request a window manager would send.
# No sanitizer, as for the frozen clock: Xlib's own allocations are no
# concern of the tests.
find_package(X11 REQUIRED)
add_executable(wizxhelper ${CMAKE_CURRENT_SOURCE_DIR}/harness/xhelper.cpp)
target_link_libraries(wizxhelper PRIVATE X11::X11)
set_target_properties(wizxhelper PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
target_compile_options(wizxhelper PRIVATE -fno-sanitize=all)
target_link_options(wizxhelper PRIVATE -fno-sanitize=all)

# The network scenarios' other machines: one that speaks the protocol, or
# breaks it, as told (harness/netpeer.cpp), and a game whose dice part from
# the others' at the first fight (harness/skewdice.cpp).
add_executable(wiznetpeer ${CMAKE_CURRENT_SOURCE_DIR}/harness/netpeer.cpp)
target_link_libraries(wiznetpeer PRIVATE wizcore)
set_target_properties(wiznetpeer PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
# The game's rules of chance for the scenarios' replays (harness/rules.cpp).
add_executable(wizrules ${CMAKE_CURRENT_SOURCE_DIR}/harness/rules.cpp)
target_link_libraries(wizrules PRIVATE wizcore)
set_target_properties(wizrules PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
add_executable(wizskewed ${CMAKE_SOURCE_DIR}/entry/main.cpp ${CMAKE_CURRENT_SOURCE_DIR}/harness/skewdice.cpp)
target_link_libraries(wizskewed PRIVATE wizcore)
# Named as the game, whose name its window's title is, in a folder of its own.
set_target_properties(wizskewed PROPERTIES OUTPUT_NAME wizboard RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/skewed)

if(WIZ_PYTHON3 AND WIZ_XVFB AND WIZ_XDOTOOL AND WIZ_XWD)
  set(WIZ_HARNESS ${CMAKE_CURRENT_SOURCE_DIR}/harness)

  # wiz_window_test(NAME SCRIPT [UNITTEST_NAME]): one CTest test per scenario,
  # or per test case of a scenario script when a unittest name is given.
  # Each scenario runs as the tests' own account has it, and again as a
  # fresh account has it (window.fresh.*): a new HOME, no XDG_RUNTIME_DIR,
  # and ALSA's pulse plugin looking for a server as a new login's would. The
  # sound scenarios are the exception: each sets up the server it tests.
  function(wiz_window_test name script)
    add_test(NAME window.${name}
      COMMAND ${WIZ_PYTHON3} -B ${WIZ_HARNESS}/${script} ${CMAKE_BINARY_DIR} ${ARGN})
    set_tests_properties(window.${name} PROPERTIES TIMEOUT 120 LABELS window)
    if(NOT name MATCHES "^sound\\.")
      add_test(NAME window.fresh.${name}
        COMMAND ${WIZ_PYTHON3} -B ${WIZ_HARNESS}/${script} ${CMAKE_BINARY_DIR} ${ARGN})
      set_tests_properties(window.fresh.${name} PROPERTIES TIMEOUT 120 LABELS window ENVIRONMENT WIZ_ACCOUNT=fresh)
    endif()
  endfunction()

  wiz_window_test(startup.no_display startup_test.py StartupFailures.test_no_display)
  wiz_window_test(startup.unusable_font startup_test.py StartupFailures.test_unusable_font)
  wiz_window_test(startup.wizard_dat_missing startup_test.py StartupFailures.test_wizard_dat_missing)
  wiz_window_test(startup.fifo_data_file startup_test.py StartupFailures.test_fifo_as_a_data_file)
  wiz_window_test(startup.huge_bitmap startup_test.py StartupFailures.test_huge_bitmap_after_the_font)
  wiz_window_test(startup.bad_display startup_test.py StartupFailures.test_bad_display_is_named)
  wiz_window_test(startup.pseudocolor startup_test.py Screens.test_pseudocolor_screen)
  wiz_window_test(data.found_from_anywhere startup_test.py DataFolders.test_found_from_anywhere)
  wiz_window_test(data.deep_binary startup_test.py DataFolders.test_binary_deeper_than_the_longest_path)
  wiz_window_test(data.renamed_font race_test.py)
  wiz_window_test(data.refusal_names_the_folder startup_test.py
                  DataFolders.test_refusal_names_the_folder_it_was_found_in)
  wiz_window_test(quit.escape_first_frame quit_test.py Quit.test_escape_in_the_first_frame)
  wiz_window_test(quit.close_button_in_play quit_test.py Quit.test_close_button_in_play)
  wiz_window_test(quit.close_button_status_screen quit_test.py Quit.test_close_button_on_the_status_screen)
  wiz_window_test(display_lost.in_play stops_test.py DisplayLost.test_in_play)
  wiz_window_test(display_lost.status_screen stops_test.py DisplayLost.test_on_the_status_screen)
  wiz_window_test(display_lost.action_cam_switch stops_test.py DisplayLost.test_during_the_action_camera_switch)
  wiz_window_test(signal.each_in_play stops_test.py StopSignals.test_each_signal_in_play)
  wiz_window_test(signal.first_of_two stops_test.py StopSignals.test_first_of_two_signals_decides)
  wiz_window_test(signal.emergency_exit_keys stops_test.py StopSignals.test_emergency_exit_keys_do_nothing)
  wiz_window_test(signal.sigint_ignored stops_test.py StopSignals.test_sigint_ignored_at_start_stays_ignored)
  wiz_window_test(signal.sigterm_start_up stops_test.py StopSignals.test_sigterm_during_start_up)
  wiz_window_test(signal.sigterm_status_screen stops_test.py StopSignals.test_sigterm_on_the_status_screen)
  wiz_window_test(signal.headless_games_so_far stops_test.py HeadlessStops.test_sigterm_prints_the_games_so_far)
  # A stalled sound server holds nothing.
  foreach(case stalled_server:StalledServer.test_the_game_plays_on_without_the_sound
                stalled_server_late_answer:StalledServer.test_a_late_answer_is_let_go
                stalled_server_stop_signal:StalledServer.test_a_stop_signal_during_the_sound_start
                stalled_server_display_lost:StalledServer.test_a_display_lost_during_the_sound_start)
    string(REPLACE ":" ";" parts ${case})
    list(GET parts 0 name)
    list(GET parts 1 unit)
    wiz_window_test(sound.${name} sound_test.py ${unit})
    set_tests_properties(window.sound.${name} PROPERTIES SKIP_RETURN_CODE 77)
  endforeach()
  wiz_window_test(first_frames first_frame_test.py)

  # The command line: refused options (without a display), fewer wizards,
  # computer wizards and the bigger window.
  wiz_window_test(options.refused options_test.py Refused)
  wiz_window_test(options.three_wizards options_test.py Windows.test_three_wizards_on_their_squares)
  wiz_window_test(options.scale_two options_test.py Windows.test_scale_two_is_the_same_picture_in_blocks)
  wiz_window_test(options.computers_to_victory options_test.py Windows.test_two_computers_play_to_the_victory_screen)
  wiz_window_test(options.person_and_computers options_test.py Windows.test_a_person_and_two_computers)

  # --hints: the help screen, the keypad and Home, and without --hints each
  # of them ignored; a kill's lines; the icon for today's panels; the window
  # that fits the screen.
  wiz_window_test(hints.help_screen hints_test.py Hints.test_help_screen_until_any_key)
  wiz_window_test(hints.keypad_and_home hints_test.py
                  Hints.test_keypad_walks_the_cursor_as_the_letters_with_num_lock_on_or_off)
  wiz_window_test(hints.ignored_without hints_test.py Hints.test_without_hints_h_home_and_the_keypad_do_nothing)
  wiz_window_test(hints.kill_lines hints_test.py Hints.test_a_kill_says_both_scores_and_who_fell)
  wiz_window_test(icon.net_wm_icon hints_test.py Hints.test_icon_for_todays_panels_is_the_old_one)
  wiz_window_test(options.scale_fits_the_screen hints_test.py Fits)
  wiz_window_test(keys.compass_by_place keys_test.py
                  Places.test_each_compass_key_at_its_place_walks_as_on_a_us_keyboard)
  wiz_window_test(keys.help_by_layout keys_test.py Places.test_help_names_the_keys_as_the_layout_prints_them)

  # The README's commands typed from the repository's root, and its keys
  # against the game's table.
  wiz_window_test(readme.key_tables readme_test.py Readme.test_key_tables_are_the_games)
  wiz_window_test(readme.help readme_test.py Readme.test_help_as_written)
  wiz_window_test(readme.replay_example readme_test.py Readme.test_replay_example_as_written)

  # Games played with real keys under a frozen clock (harness/play_test.py):
  # a whole game to the victory screen, and a key in its last death that must
  # leave that screen standing; the rolled ratings on the status screen; the
  # action camera's caption, and its switch off at the zoom floor; the death's
  # tones in a capture, and what the terminal gets about sound with and
  # without a device.
  function(wiz_play_test name case)
    add_test(NAME window.play.${name}
      COMMAND ${WIZ_PYTHON3} -B ${WIZ_HARNESS}/play_test.py ${CMAKE_BINARY_DIR} ${case})
    set_tests_properties(window.play.${name} PROPERTIES TIMEOUT 600 LABELS window)
    add_test(NAME window.fresh.play.${name}
      COMMAND ${WIZ_PYTHON3} -B ${WIZ_HARNESS}/play_test.py ${CMAKE_BINARY_DIR} ${case})
    set_tests_properties(window.fresh.play.${name} PROPERTIES TIMEOUT 600 LABELS window ENVIRONMENT WIZ_ACCOUNT=fresh)
  endfunction()

  wiz_play_test(whole_game WholeGame.test_seven_kills_then_the_victory_screen)
  wiz_play_test(key_in_the_last_death
                VictoryWait.test_key_in_the_last_death_leaves_the_victory_screen_standing)
  wiz_play_test(status_ratings StatusScreen.test_ratings_of_the_frozen_seed)
  wiz_play_test(action_cam_caption ActionCam.test_caption_blinks_while_on_and_goes_with_f1)
  wiz_play_test(camera_off_at_the_zoom_floor
                ZoomFloor.test_camera_off_at_the_zoom_floor_leaves_the_floors_view)
  wiz_play_test(death_tones DeathTones.test_death_tone_climbs)
  wiz_play_test(sound_lines_without_a_card SoundLines.test_without_a_sound_card_one_line_of_the_games_own)
  wiz_play_test(sound_lines_with_a_device SoundLines.test_with_a_sound_device_nothing)
  wiz_play_test(sound_lines_failing_device SoundLines.test_a_failing_device_one_line_and_the_game_plays_on)

  # The records' and the network's scenarios run twice: as the tests' own
  # account, kept from every sound server, and as a fresh account runs them
  # (window.fresh.*): a new HOME, no XDG_RUNTIME_DIR, and ALSA's pulse plugin
  # at work in the sound's start beside the game.
  function(wiz_fresh_test name)
    add_test(NAME window.fresh.${name} COMMAND ${ARGN})
    set_tests_properties(window.fresh.${name} PROPERTIES TIMEOUT 600 LABELS window ENVIRONMENT WIZ_ACCOUNT=fresh)
  endfunction()

  # Kept games (harness/records_test.py): a recorded game of persons stopped,
  # checked, resumed to the same pictures, finished and replayed; kill -9
  # during a walk; a replay that parts from its record; seeded games recorded
  # alike again and again, as a fresh account with and without a sound server.
  function(wiz_record_test name case)
    add_test(NAME window.records.${name}
      COMMAND ${WIZ_PYTHON3} -B ${WIZ_HARNESS}/records_test.py ${CMAKE_BINARY_DIR} ${case})
    set_tests_properties(window.records.${name} PROPERTIES TIMEOUT 600 LABELS window)
    wiz_fresh_test(records.${name} ${WIZ_PYTHON3} -B ${WIZ_HARNESS}/records_test.py ${CMAKE_BINARY_DIR} ${case})
  endfunction()
  wiz_record_test(stop_resume_replay KeptGames.test_stopped_checked_resumed_finished_and_replayed)
  wiz_record_test(kill_during_a_walk KeptGames.test_kill_during_a_walk_leaves_every_finished_turn)
  wiz_record_test(replay_parts KeptGames.test_a_replay_that_parts_from_its_record_ends_saying_where)
  wiz_record_test(kept_and_continued KeptGames.test_a_game_without_record_is_kept_and_continued)
  wiz_record_test(replay_keys KeptGames.test_replay_keys_reach_the_turn_that_turn_starts_at)
  wiz_record_test(kept_folder_for_its_owner KeptGames.test_the_kept_folder_is_made_for_its_owner_alone)
  wiz_record_test(fresh_account_records_alike KeptGames.test_seeded_games_record_alike_as_a_fresh_account_has_them)

  # Play across machines (harness/net_test.py): games on 127.0.0.1, each
  # machine in a window of its own, one through a proxy that delays, drops,
  # duplicates and reorders, and machines that break the protocol.
  function(wiz_net_test name case)
    add_test(NAME window.net.${name}
      COMMAND ${WIZ_PYTHON3} -B ${WIZ_HARNESS}/net_test.py ${CMAKE_BINARY_DIR} ${case})
    set_tests_properties(window.net.${name} PROPERTIES TIMEOUT 300 LABELS window)
    wiz_fresh_test(net.${name} ${WIZ_PYTHON3} -B ${WIZ_HARNESS}/net_test.py ${CMAKE_BINARY_DIR} ${case})
    add_test(NAME window.slow.net.${name}
      COMMAND ${WIZ_PYTHON3} -B ${WIZ_HARNESS}/net_test.py ${CMAKE_BINARY_DIR} ${case})
    set_tests_properties(window.slow.net.${name} PROPERTIES TIMEOUT 600 LABELS window ENVIRONMENT WIZ_LINK=slow)
  endfunction()

  wiz_net_test(a_key_moves_the_wizard_on_both TwoMachines.test_a_key_on_one_moves_the_wizard_on_both)
  wiz_net_test(who_plays_here TwoMachines.test_each_machine_says_who_it_plays_and_a_host_says_where_it_is)
  wiz_net_test(every_address_shown TwoMachines.test_a_host_on_every_address_shows_each_of_them)
  wiz_net_test(quick_keys_over_a_slow_link TwoMachines.test_quick_keys_over_a_slow_link_are_each_played)
  wiz_net_test(a_turn_times_out TwoMachines.test_a_turn_not_ended_in_time_passes_on_every_machine)
  wiz_net_test(own_moves_at_once TwoMachines.test_a_joiners_own_walk_shows_before_the_host_could_answer)
  wiz_net_test(own_walk_taken_back TwoMachines.test_a_walk_shown_while_the_turn_runs_out_is_taken_back)
  wiz_net_test(moves_relayed_under_a_screen TwoMachines.test_the_host_relays_moves_while_its_player_reads_the_status_screen)
  wiz_net_test(a_killed_joiner_is_played_to_the_end TwoMachines.test_a_joiner_killed_in_its_walk_is_played_to_the_end)
  wiz_net_test(a_lost_host_ends_the_joiner TwoMachines.test_a_late_joiner_is_refused_and_a_lost_host_ends_the_joiner)
  wiz_net_test(no_host_answers TwoMachines.test_a_host_that_never_answers_is_given_up_after_the_time_out)
  wiz_net_test(a_difference_is_reported_at_its_turn TwoMachines.test_a_state_changed_on_one_machine_is_reported_at_its_turn)
  wiz_net_test(fresh_accounts_with_a_sound_server TwoMachines.test_fresh_accounts_with_a_sound_server_play_alike_to_the_end)
  wiz_net_test(three_machines_to_the_victory_screen ThreeMachines)
  wiz_net_test(a_lost_host_resumes Resumed)
  wiz_net_test(a_killed_joiner_comes_back BackAfterADrop.test_a_joiner_killed_in_its_walk_comes_back_and_plays_its_wizard_again)
  wiz_net_test(a_joiner_comes_back_through_a_slow_link BackAfterADrop.test_a_joiner_comes_back_through_a_slow_link)
  wiz_net_test(a_move_before_the_hand_back Hostile.test_a_move_for_a_wizard_not_yet_handed_back_is_out_of_turn)
  wiz_net_test(a_kept_seat_refuses_strangers BackAfterADrop.test_a_seat_kept_for_its_player_refuses_a_stranger_unless_the_host_lets_strangers_in)
  wiz_net_test(a_bad_network BadNetwork)
  wiz_net_test(bad_machines_are_dropped Hostile.test_each_bad_machine_is_dropped_and_the_game_goes_on)
  wiz_net_test(bad_moves_in_play_are_dropped Hostile.test_a_move_out_of_turn_or_not_legal_is_dropped_in_play)
  wiz_net_test(another_version_of_host Hostile.test_a_host_of_another_version_is_refused_with_both_named)
  wiz_net_test(a_claimed_difference_drops_the_claimer
    Hostile.test_a_joiner_that_claims_or_shows_a_difference_is_the_one_dropped)
  wiz_net_test(silent_machines_make_room Hostile.test_silent_machines_cannot_keep_a_joiner_out)
  wiz_net_test(an_address_at_its_bound Hostile.test_an_address_at_its_bound_is_turned_away_with_a_line)
  wiz_net_test(a_message_over_enets_bound Hostile.test_a_message_over_the_bound_enet_gathers_cuts_the_machine_off)
  wiz_net_test(a_duplicated_proposal Hostile.test_a_duplicated_proposal_counts_for_its_own_move_only)
  wiz_net_test(a_host_out_of_order
    Hostile.test_a_host_that_sends_the_game_before_its_settings_broke_the_protocol)
  wiz_net_test(a_late_joiner_through_a_lossy_link
    LateJoiners.test_a_late_joiner_through_a_lossy_link_hears_only_that_the_game_is_full)
  wiz_net_test(a_long_resumed_game_joined
    LateJoiners.test_a_resumed_game_longer_than_the_log_is_joined_and_caught_up)
  wiz_net_test(a_watcher_come_mid_game
    Watching.test_a_watcher_come_mid_game_shows_the_hosts_picture_at_every_hand_over)
  wiz_net_test(a_stopped_watcher Watching.test_a_watcher_stopped_for_30_s_slows_no_player)
  wiz_net_test(the_ninth_watcher Watching.test_the_ninth_watcher_is_refused_and_a_freed_place_is_taken)
  wiz_net_test(a_watcher_left_behind
    Watching.test_a_watcher_whose_link_carries_nothing_back_is_dropped_by_its_backlog)
  wiz_net_test(a_watcher_that_moves
    Watching.test_a_watcher_that_sends_moves_or_differs_is_dropped_and_changes_nothing)
  # Five whole games through a harsh link: slow, so the tests' own account only.
  add_test(NAME window.net.a_harsh_link
    COMMAND ${WIZ_PYTHON3} -B ${WIZ_HARNESS}/net_test.py ${CMAKE_BINARY_DIR} HarshNetwork)
  set_tests_properties(window.net.a_harsh_link PROPERTIES TIMEOUT 900 LABELS window)

  # Hosting from home (harness/router_test.py): the host asks a stand-in
  # router on a loopback address of its own (harness/fakerouter.py), never
  # the machine's: the port opened through NAT-PMP and UPnP, renewed and
  # closed at each end; refused, never answered, answered late or with
  # junk, while the game plays on; and --no-router, which asks nothing.
  wiz_window_test(router.closed_at_escape router_test.py Granted.test_escape_closes_it)
  wiz_window_test(router.closed_at_a_stop_signal router_test.py Granted.test_a_stop_signal_closes_it)
  wiz_window_test(router.closed_at_a_lost_display router_test.py Granted.test_a_lost_display_closes_it)
  wiz_window_test(router.private_outside_address router_test.py Granted.test_a_private_outside_address_is_said)
  wiz_window_test(router.refused router_test.py NotOpened.test_refused)
  wiz_window_test(router.never_answers router_test.py
                  NotOpened.test_a_router_that_never_answers_is_waited_for_no_longer_than_the_time_out)
  wiz_window_test(router.slow router_test.py NotOpened.test_a_slow_router_is_let_go)
  wiz_window_test(router.junk router_test.py NotOpened.test_junk)
  wiz_window_test(router.not_asked router_test.py NoRouter)

  # The call for a player whose turn comes on a window without the focus
  # (harness/call_test.py), under openbox.
  wiz_window_test(net.a_call_when_it_is_your_turn call_test.py
                  Call.test_the_window_calls_its_player_until_focused_or_the_turn_is_over)
  wiz_window_test(net.no_call_on_one_machine call_test.py Call.test_a_game_on_one_machine_never_calls)
else()
  message(STATUS "Window tests left out: python3, Xvfb, xdotool or xwd not found")
endif()
