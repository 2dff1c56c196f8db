# cmake -DVERSION=1.2.3 -DCHANGELOG=debian/changelog -P changelog-version.cmake
# Fails unless the newest entry of the changelog is VERSION.
file(STRINGS ${CHANGELOG} first LIMIT_COUNT 1)
if(NOT first MATCHES "^[a-z0-9.+-]+ \\(([^)]+)\\)")
  message(FATAL_ERROR "${CHANGELOG} does not start with a Debian changelog entry: ${first}")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL VERSION)
  message(FATAL_ERROR "${CHANGELOG} is at ${CMAKE_MATCH_1}, the project (project(VERSION)) at ${VERSION}")
endif()
message(STATUS "debian/changelog and project(VERSION): ${VERSION}")
