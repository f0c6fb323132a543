# The Debian package built, checked by lintian, installed with dpkg, run and
# removed again (tools/deb_test.sh). It installs into the system, so it runs
# only as root and otherwise reports itself skipped.
add_test(NAME package.deb
  COMMAND bash ${CMAKE_SOURCE_DIR}/tools/deb_test.sh ${CMAKE_BINARY_DIR})
set_tests_properties(package.deb PROPERTIES
  LABELS package TIMEOUT 600 SKIP_RETURN_CODE 77)
