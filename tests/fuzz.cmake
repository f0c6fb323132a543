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
  add_executable(fuzz_figures ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_figures.cpp ${WIZ_FUZZ_SOURCES})
  target_include_directories(fuzz_figures PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_options(fuzz_figures PRIVATE
    -fsanitize=fuzzer-no-link ${WIZ_FUZZ_SANITIZERS} -fno-omit-frame-pointer)
  target_link_options(fuzz_figures PRIVATE -fsanitize=fuzzer ${WIZ_FUZZ_SANITIZERS})
  target_link_libraries(fuzz_figures PRIVATE PkgConfig::ALLEGRO PkgConfig::X11 m)

  # A short run over the seeds; what it finds goes to the build folder, never
  # into the seed corpus, which libFuzzer would otherwise grow.
  set(WIZ_FUZZ_SMOKE ${CMAKE_BINARY_DIR}/fuzz-smoke)
  file(MAKE_DIRECTORY ${WIZ_FUZZ_SMOKE}/corpus ${WIZ_FUZZ_SMOKE}/artifacts)
  add_test(NAME fuzz_figures_smoke
    COMMAND fuzz_figures -runs=2000 -artifact_prefix=${WIZ_FUZZ_SMOKE}/artifacts/
            ${WIZ_FUZZ_SMOKE}/corpus ${CMAKE_CURRENT_SOURCE_DIR}/corpus/figures)
endif()
