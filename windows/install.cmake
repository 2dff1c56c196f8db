# The Windows install: a folder that runs from wherever it is copied. The
# programs sit at its top with every DLL they load (Qt, ICU, mingw's C++
# runtime of the POSIX thread model), Qt's plug-ins in the sub-folders Qt
# looks for beside the program, Qt's Russian texts, and the sample word file.
# qt.conf points Qt at this folder alone, never at the prefix it was built in.
#
# Included from the top CMakeLists.txt when building for Windows.

set(PROGRAM_INSTALL_DIR .)
set(WINDOWS_PLUGIN_DIR ${WINDOWS_PREFIX}/plugins)
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libstdc++-6.dll
                OUTPUT_VARIABLE windows_runtime_dll OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
get_filename_component(WINDOWS_RUNTIME_DIR ${windows_runtime_dll} DIRECTORY)
find_program(WINDOWS_OBJDUMP NAMES x86_64-w64-mingw32-objdump REQUIRED)

install(FILES ${WINDOWS_PLUGIN_DIR}/platforms/qwindows.dll DESTINATION platforms)
# The native look of buttons and frames; without it Qt draws its own Fusion.
install(FILES ${WINDOWS_PLUGIN_DIR}/styles/qwindowsvistastyle.dll DESTINATION styles)
install(FILES ${WINDOWS_PREFIX}/translations/qtbase_ru.qm DESTINATION translations)
install(FILES ${PROJECT_SOURCE_DIR}/windows/qt.conf DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/examples/slova.txt DESTINATION examples)

# The DLLs the programs and the plug-ins load, found by reading their import
# tables with mingw's objdump (windows/copy-dlls.cmake).
install(CODE "
  set(WINDOWS_OBJDUMP [[${WINDOWS_OBJDUMP}]])
  set(DLL_FOLDERS [[${WINDOWS_PREFIX}/bin]] [[${WINDOWS_RUNTIME_DIR}]] [[/usr/x86_64-w64-mingw32/lib]])
  set(LOADERS [[$<TARGET_FILE:racetally>]] [[$<TARGET_FILE:vowelsort>]]
    [[${WINDOWS_PLUGIN_DIR}/platforms/qwindows.dll]] [[${WINDOWS_PLUGIN_DIR}/styles/qwindowsvistastyle.dll]])
")
install(SCRIPT ${PROJECT_SOURCE_DIR}/windows/copy-dlls.cmake)

# The installer (windows/installer.nsi, with Debian's makensis) and the
# portable zip of the install folder, into windows-package/ of the build;
# made again when a program or the installer's sources change.
function(add_windows_package)
  find_program(MAKENSIS makensis)
  if(NOT MAKENSIS)
    message(STATUS "makensis not found (nsis): no Windows installer")
    return()
  endif()
  set(folder ${PROJECT_BINARY_DIR}/windows-package)
  set(name racetally-vowelsort-${PROJECT_VERSION})
  add_custom_command(
    OUTPUT ${folder}/${name}-setup.exe ${folder}/${name}-windows.zip
    COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${PROJECT_BINARY_DIR} -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
            -DVERSION=${PROJECT_VERSION} -DMAKENSIS=${MAKENSIS} -DOUTPUT_DIR=${folder}
            -P ${PROJECT_SOURCE_DIR}/windows/installer.cmake
    DEPENDS racetally vowelsort ${PROJECT_SOURCE_DIR}/windows/installer.nsi
            ${PROJECT_SOURCE_DIR}/windows/installer.cmake ${PROJECT_SOURCE_DIR}/windows/copy-dlls.cmake
            ${PROJECT_SOURCE_DIR}/windows/install.cmake
            ${PROJECT_SOURCE_DIR}/windows/qt.conf ${PROJECT_SOURCE_DIR}/examples/slova.txt
            ${PROJECT_SOURCE_DIR}/data/${APP_ID_PREFIX}.racetally.desktop
            ${PROJECT_SOURCE_DIR}/data/${APP_ID_PREFIX}.vowelsort.desktop
    COMMENT "Windows installer and portable zip" VERBATIM)
  add_custom_target(windows_package ALL DEPENDS ${folder}/${name}-setup.exe ${folder}/${name}-windows.zip)
  set(WINDOWS_SETUP ${folder}/${name}-setup.exe PARENT_SCOPE)
  set(WINDOWS_INSTALL_FOLDER ${folder}/${name} PARENT_SCOPE)
endfunction()

# mingw's C++ runtime and the libraries built for the cache carry their
# debugging sections (libstdc++-6.dll alone 23 MB of 24); Windows never
# reads them, so the installed programs and DLLs go without. strip writes
# the time into a PE header; SOURCE_DATE_EPOCH (the caller's, or the zip's
# fixed date) keeps the same bytes for the same build.
# Called at the end of the top CMakeLists.txt: install rules run in the order
# they are declared, and this one must come after every program's.
function(strip_windows_install)
  install(CODE "
    if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
      set(ENV{SOURCE_DATE_EPOCH} 1797897600) # 2026-12-22, as windows/installer.cmake dates the zip
    endif()
    file(GLOB_RECURSE binaries \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/*.dll\" \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/*.exe\")
    foreach(binary IN LISTS binaries)
      execute_process(COMMAND [[${CMAKE_STRIP}]] --strip-debug --preserve-dates \${binary} COMMAND_ERROR_IS_FATAL ANY)
    endforeach()
  ")
endfunction()
