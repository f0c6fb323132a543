# The Debian package, checked without installing it (harness/install_test.py):
# built by cpack into a scratch folder, checked by lintian, read and unpacked
# by dpkg-deb, its dependencies resolved by apt-get --simulate, and its game
# started from the unpacked tree. It leaves the system's packages alone, so it
# runs as any user; without dpkg-deb it reports itself skipped.
if(WIZ_PYTHON3 AND WIZ_XVFB AND WIZ_XDOTOOL AND WIZ_XWD)
  add_test(NAME package.deb
    COMMAND ${WIZ_PYTHON3} -B ${CMAKE_CURRENT_SOURCE_DIR}/harness/install_test.py ${CMAKE_BINARY_DIR})
  set_tests_properties(package.deb PROPERTIES LABELS package TIMEOUT 300 SKIP_RETURN_CODE 77)
endif()
