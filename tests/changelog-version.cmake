# cmake -DVERSION=1.2.3 -DCHANGELOG=debian/changelog -P changelog-version.cmake
# Fails unless the newest entry of the changelog packages upstream version
# VERSION: its version is [EPOCH:]VERSION-REVISION, as a non-native package's.
file(STRINGS ${CHANGELOG} first LIMIT_COUNT 1)
if(NOT first MATCHES "^[a-z0-9.+-]+ \\(([^)]+)\\)")
  message(FATAL_ERROR "${CHANGELOG} does not start with a Debian changelog entry: ${first}")
endif()
set(full ${CMAKE_MATCH_1})
# The upstream version runs from after the epoch to the last hyphen.
if(NOT full MATCHES "^([0-9]+:)?(.+)-([^-]+)$")
  message(FATAL_ERROR "${CHANGELOG} is at ${full}, which has no Debian revision (UPSTREAM-REVISION)")
endif()
if(NOT CMAKE_MATCH_2 STREQUAL VERSION)
  message(FATAL_ERROR "${CHANGELOG} is at ${full}, upstream ${CMAKE_MATCH_2}; the project (project(VERSION)) at ${VERSION}")
endif()
message(STATUS "debian/changelog (${full}) and project(VERSION): ${VERSION}")
