# The figure file fuzzer, libFuzzer under AddressSanitizer and
# UndefinedBehaviorSanitizer. libFuzzer comes with clang, so the target exists
# only in a clang build folder (tools/fuzz.sh makes one); the g++ build skips it.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  # The game code is compiled again with the sanitizers, since wizcore is not.
  get_target_property(WIZ_CORE_SOURCES wizcore SOURCES)
  set(WIZ_FUZZ_SOURCES)
  foreach(source ${WIZ_CORE_SOURCES})
    if(NOT IS_ABSOLUTE ${source})
      set(source ${CMAKE_SOURCE_DIR}/${source})
    endif()
    list(APPEND WIZ_FUZZ_SOURCES ${source})
  endforeach()

  set(WIZ_FUZZ_SANITIZERS -fsanitize=address,undefined -fno-sanitize-recover=undefined)

  # wiz_fuzzer(NAME SOURCE): a fuzz target of the game's code. It compiles the
  # game as wizcore does, with wizcore's folders and definitions as they stand
  # once the whole project is read (the data folder, the window icon), and
  # after wizcore, so that what wizcore's sources include has been made.
  function(wiz_fuzzer name source)
    add_executable(${name} ${source} ${WIZ_FUZZ_SOURCES})
    target_include_directories(${name} PRIVATE $<TARGET_PROPERTY:wizcore,INCLUDE_DIRECTORIES>)
    target_compile_definitions(${name} PRIVATE $<TARGET_PROPERTY:wizcore,COMPILE_DEFINITIONS>)
    add_dependencies(${name} wizcore)
    target_compile_options(${name} PRIVATE
      -fsanitize=fuzzer-no-link ${WIZ_FUZZ_SANITIZERS} -fno-omit-frame-pointer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer ${WIZ_FUZZ_SANITIZERS})
    target_link_libraries(${name} PRIVATE PkgConfig::ALLEGRO m)
  endfunction()

  wiz_fuzzer(fuzz_figures ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_figures.cpp)

  # A short run over the seeds; what it finds goes to the build folder, never
  # into the seed corpus, which libFuzzer would otherwise grow.
  set(WIZ_FUZZ_SMOKE ${CMAKE_BINARY_DIR}/fuzz-smoke)
  file(MAKE_DIRECTORY ${WIZ_FUZZ_SMOKE}/corpus ${WIZ_FUZZ_SMOKE}/artifacts)
  add_test(NAME fuzz_figures_smoke
    COMMAND fuzz_figures -runs=2000 -artifact_prefix=${WIZ_FUZZ_SMOKE}/artifacts/
            ${WIZ_FUZZ_SMOKE}/corpus ${CMAKE_CURRENT_SOURCE_DIR}/corpus/figures)
endif()
