# Build step: makes the Windows installer and the portable zip from what
# `cmake --install` puts into a folder.
#
#   cmake -DBUILD_DIR=… -DSOURCE_DIR=… -DVERSION=… -DMAKENSIS=… -DOUTPUT_DIR=… -P installer.cmake
#
# The install goes to OUTPUT_DIR/racetally-vowelsort-VERSION, which is zipped
# whole (one folder in the archive, the programs run from it). The lists of
# files and folders the installer writes and the uninstaller removes are
# made from that folder, with the Start-menu names from the desktop entries.
cmake_minimum_required(VERSION 3.25)
foreach(variable BUILD_DIR SOURCE_DIR VERSION MAKENSIS OUTPUT_DIR)
  if(NOT ${variable})
    message(FATAL_ERROR "${variable} is not set")
  endif()
endforeach()

set(name racetally-vowelsort-${VERSION})
set(stage ${OUTPUT_DIR}/${name})
file(REMOVE_RECURSE ${stage})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${stage}
                OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)

file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${stage} ${stage}/*)
list(SORT files)
if(NOT "racetally.exe" IN_LIST files OR NOT "vowelsort.exe" IN_LIST files)
  message(FATAL_ERROR "the install into ${stage} holds no programs: ${files}")
endif()

function(windows_path out path)
  string(REPLACE "/" "\\" path "${path}")
  set(${out} "${path}" PARENT_SCOPE)
endfunction()

set(install_lines "")
set(remove_lines "")
set(folders "")
set(size 0)
set(last_folder "-")
foreach(file IN LISTS files)
  get_filename_component(folder ${file} DIRECTORY)
  if(NOT "${folder}" STREQUAL "${last_folder}")
    windows_path(target "$INSTDIR/${folder}")
    string(REGEX REPLACE "\\\\$" "" target "${target}")
    string(APPEND install_lines "  SetOutPath \"${target}\"\n")
    set(last_folder "${folder}")
    # Each folder and the folders above it, to remove once empty.
    while(folder AND NOT folder IN_LIST folders)
      list(APPEND folders ${folder})
      get_filename_component(folder ${folder} DIRECTORY)
    endwhile()
  endif()
  string(APPEND install_lines "  File \"${stage}/${file}\"\n")
  windows_path(target "$INSTDIR/${file}")
  string(APPEND remove_lines "  Delete \"${target}\"\n")
  file(SIZE ${stage}/${file} bytes)
  math(EXPR size "${size} + ${bytes}")
endforeach()
# The deepest folders first: a folder goes once its sub-folders have.
list(SORT folders ORDER DESCENDING)
foreach(folder IN LISTS folders)
  windows_path(target "$INSTDIR/${folder}")
  string(APPEND remove_lines "  RMDir \"${target}\"\n")
endforeach()
math(EXPR size "(${size} + 1023) / 1024")

foreach(program racetally vowelsort)
  file(STRINGS ${SOURCE_DIR}/data/io.github.racetally_vowelsort.${program}.desktop entry REGEX "^Name=" ENCODING UTF-8)
  string(REGEX REPLACE "^Name=" "" entry "${entry}")
  string(TOUPPER ${program} upper)
  set(${upper}_NAME "${entry}")
endforeach()

file(WRITE ${OUTPUT_DIR}/package.nsh
  "; Written by windows/installer.cmake from the install folder ${name}.\n"
  "!define VERSION \"${VERSION}\"\n"
  "!define RACETALLY_NAME \"${RACETALLY_NAME}\"\n"
  "!define VOWELSORT_NAME \"${VOWELSORT_NAME}\"\n"
  "!define INSTALLED_KB ${size}\n"
  "!macro InstallFiles\n${install_lines}!macroend\n"
  "!macro RemoveFiles\n${remove_lines}!macroend\n")

set(setup ${OUTPUT_DIR}/${name}-setup.exe)
execute_process(COMMAND ${MAKENSIS} -V2 -INPUTCHARSET UTF8 -DSETUP=${setup} -DPACKAGE=${OUTPUT_DIR}/package.nsh
                        ${SOURCE_DIR}/windows/installer.nsi
                COMMAND_ERROR_IS_FATAL ANY)

# The same bytes for the same install: names sorted, one time stamp.
set(zip ${OUTPUT_DIR}/${name}-windows.zip)
file(REMOVE ${zip})
list(TRANSFORM files PREPEND ${name}/)
# cmake -E tar writes each file's access and change times into the zip's
# extra fields; Info-ZIP's zip -X writes only the (fixed) modification time.
find_program(ZIP zip REQUIRED)
set(ENV{TZ} UTC)
execute_process(COMMAND touch -d "2026-12-22 00:00:00" -- ${files} WORKING_DIRECTORY ${OUTPUT_DIR}
                COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${ZIP} -q -X -D -9 ${zip} -- ${files} WORKING_DIRECTORY ${OUTPUT_DIR}
                COMMAND_ERROR_IS_FATAL ANY)
message(STATUS "${setup}\n-- ${zip}")
