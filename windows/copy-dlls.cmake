# Install-time: copies into the install folder every DLL that LOADERS (the
# programs and plug-ins) load, directly or through another DLL, and that one
# of DLL_FOLDERS holds. A DLL in none of them is one of Windows itself.
#
# Windows matches DLL names without regard to case, and import tables do not
# spell them as the files are named (KERNEL32.dll, kernel32.dll): names are
# compared in lower case. CMake's file(GET_RUNTIME_DEPENDENCIES) lowercases
# them too, but then looks for the lowercased name on a case-sensitive disk.
cmake_policy(PUSH)
cmake_policy(SET CMP0057 NEW) # if(IN_LIST), off in an install script

foreach(folder IN LISTS DLL_FOLDERS)
  file(GLOB dlls ${folder}/*.dll)
  foreach(dll IN LISTS dlls)
    get_filename_component(name ${dll} NAME)
    string(TOLOWER ${name} key)
    if(NOT DEFINED path_${key})
      set(path_${key} ${dll})
    endif()
  endforeach()
endforeach()

set(pending ${LOADERS})
set(copied "")
while(pending)
  list(POP_FRONT pending file)
  execute_process(COMMAND ${WINDOWS_OBJDUMP} -p ${file} OUTPUT_VARIABLE table COMMAND_ERROR_IS_FATAL ANY)
  string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${table}")
  foreach(import IN LISTS imports)
    string(REGEX REPLACE "^DLL Name: " "" name "${import}")
    string(TOLOWER "${name}" key)
    if(DEFINED path_${key} AND NOT key IN_LIST copied)
      list(APPEND copied ${key})
      list(APPEND pending ${path_${key}})
      file(INSTALL ${path_${key}} DESTINATION ${CMAKE_INSTALL_PREFIX})
    endif()
  endforeach()
endwhile()
if(NOT copied)
  message(FATAL_ERROR "no DLL of ${DLL_FOLDERS} found in the import tables of ${LOADERS}")
endif()
cmake_policy(POP)
