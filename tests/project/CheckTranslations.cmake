# SPDX-License-Identifier: GPL-3.0-or-later
# Fails naming every entry of the window's .ts files that is unfinished or empty: a text the
# window would show untranslated.
#   cmake -DTS_FOLDER=<folder of the .ts files> -P CheckTranslations.cmake
file(GLOB ts_files ${TS_FOLDER}/*.ts)
if(NOT ts_files)
  message(FATAL_ERROR "No .ts file in ${TS_FOLDER}")
endif()
set(faults)
foreach(ts IN LISTS ts_files)
  file(READ ${ts} text)
  # A ";" (as in "&lt;") would split the entries' list.
  string(REPLACE ";" "" text "${text}")
  get_filename_component(name ${ts} NAME)
  # Between the source and the translation only comments may stand.
  set(between "</source>[^<]*(<[a-z]*comment>[^<]*</[a-z]*comment>[^<]*)*")
  string(REGEX MATCHALL "<source>[^<]*${between}<translation( type=\"unfinished\">|></translation>)" bad "${text}")
  foreach(entry IN LISTS bad)
    string(REGEX REPLACE "^<source>([^<]*)</source>.*" "\\1" source "${entry}")
    string(APPEND faults "\n  ${name}: ${source}")
  endforeach()
  # Any unfinished mark the pattern above missed still fails.
  if(NOT bad AND text MATCHES "type=\"unfinished\"")
    string(APPEND faults "\n  ${name}: an unfinished entry")
  endif()
  string(REGEX MATCHALL "<message" messages "${text}")
  list(LENGTH messages count)
  message("${name}: ${count} entries")
endforeach()
if(faults)
  message(FATAL_ERROR "These entries are not translated:${faults}")
endif()
