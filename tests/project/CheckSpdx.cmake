# SPDX-License-Identifier: GPL-3.0-or-later
# Fails naming every tracked source file (C++, CMake, shell, .in) that does not begin with the
# licence line: on its first line, or on its second after a "#!" line.
#   cmake -DSOURCE_DIR=<checkout> -P CheckSpdx.cmake
find_program(GIT_EXECUTABLE git)
if(NOT GIT_EXECUTABLE)
  message("SKIPPED: git is not installed")
  return()
endif()
# In a pathspec "*" also matches "/", so "*.cpp" finds the files in every folder.
execute_process(COMMAND ${GIT_EXECUTABLE} ls-files -- "*.cpp" "*.h" "*.in" "*CMakeLists.txt" "*.cmake" "*.sh"
  WORKING_DIRECTORY ${SOURCE_DIR} OUTPUT_VARIABLE files RESULT_VARIABLE result ERROR_QUIET)
if(NOT result EQUAL 0)
  message("SKIPPED: ${SOURCE_DIR} is not a git checkout")
  return()
endif()

string(REPLACE "\n" ";" files "${files}")
set(lacking)
set(checked 0)
foreach(file IN LISTS files)
  if(NOT file OR NOT EXISTS ${SOURCE_DIR}/${file})
    continue()
  endif()
  math(EXPR checked "${checked} + 1")
  file(READ ${SOURCE_DIR}/${file} head LIMIT 512)
  if(NOT head MATCHES "^(#![^\n]*\n)?[^\n]*SPDX-License-Identifier: GPL-3\\.0-or-later\n")
    string(APPEND lacking "\n  ${file}")
  endif()
endforeach()
if(lacking)
  message(FATAL_ERROR "These files do not begin with the line "
    "\"SPDX-License-Identifier: GPL-3.0-or-later\" (in their comment syntax, after a #! line):${lacking}")
endif()
message("${checked} files carry the licence line")
