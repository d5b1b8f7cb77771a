# SPDX-License-Identifier: GPL-3.0-or-later
# Fails naming every option that "PROGRAM --help" lists and the OPTIONS section of MAN_PAGE
# does not, so that the manual page stays in step with the program.
#   cmake -DPROGRAM=<quillmark-cli> -DMAN_PAGE=<quillmark-cli.1> -P CheckManOptions.cmake
execute_process(COMMAND ${PROGRAM} --help OUTPUT_VARIABLE help RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --help ended with ${result}")
endif()
# An option starts a word: "-p," "--pattern" "[--json]"; "file-date" is no option.
string(REGEX MATCHALL "(^|[ \t\n,[(])--?[A-Za-z][-A-Za-z]*" options "${help}")
list(TRANSFORM options REPLACE "^[ \t\n,[(]" "")
list(REMOVE_DUPLICATES options)
if(NOT options)
  message(FATAL_ERROR "no option found in the output of ${PROGRAM} --help:\n${help}")
endif()

# The page's OPTIONS section as plain text: "\-" is a hyphen, font changes and "\&" go.
file(READ ${MAN_PAGE} page)
if(NOT page MATCHES "\n\\.SH OPTIONS\n(.*)")
  message(FATAL_ERROR "${MAN_PAGE} has no OPTIONS section")
endif()
string(REGEX REPLACE "\n\\.SH .*" "" section "${CMAKE_MATCH_1}")
string(REPLACE "\\-" "-" section "${section}")
string(REGEX REPLACE "\\\\f(\\(..|\\[[^]]*\\]|.)" "" section "${section}")
string(REPLACE "\\&" "" section "${section}")

set(missing)
foreach(option IN LISTS options)
  if(NOT section MATCHES "(^|[^-A-Za-z0-9])${option}([^-A-Za-z0-9]|$)")
    string(APPEND missing " ${option}")
  endif()
endforeach()
if(missing)
  message(FATAL_ERROR "${PROGRAM} --help lists options that the OPTIONS section of ${MAN_PAGE} does not:${missing}")
endif()
list(JOIN options " " options)
message("The manual page names every option of --help: ${options}")
