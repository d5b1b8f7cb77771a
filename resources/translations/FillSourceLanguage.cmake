# SPDX-License-Identifier: GPL-3.0-or-later
cmake_minimum_required(VERSION 3.25)

# Finishes every unfinished entry of the .ts file TS_FILE with its source text: the window's
# source texts are Chinese, so the Chinese translation is the texts themselves. Entries with
# plural forms get the source in their one form (Chinese has no plural).
file(READ ${TS_FILE} text)
set(result "")
while(TRUE)
  string(FIND "${text}" "<message" start)
  if(start EQUAL -1)
    string(APPEND result "${text}")
    break()
  endif()
  string(SUBSTRING "${text}" 0 ${start} before)
  string(APPEND result "${before}")
  string(SUBSTRING "${text}" ${start} -1 text)
  string(FIND "${text}" "</message>" end)
  math(EXPR end "${end} + 10")
  string(SUBSTRING "${text}" 0 ${end} message)
  string(SUBSTRING "${text}" ${end} -1 text)
  if(message MATCHES "type=\"unfinished\"")
    string(REGEX MATCH "<source>([^<]*)</source>" found "${message}")
    set(source "${CMAKE_MATCH_1}")
    if(message MATCHES "numerus=\"yes\"")
      string(REGEX REPLACE "<translation type=\"unfinished\">.*</translation>"
             "<translation>\n            <numerusform>${source}</numerusform>\n        </translation>" message "${message}")
    else()
      string(REGEX REPLACE "<translation type=\"unfinished\">[^<]*</translation>" "<translation>${source}</translation>"
             message "${message}")
    endif()
  endif()
  string(APPEND result "${message}")
endwhile()
file(WRITE ${TS_FILE} "${result}")
