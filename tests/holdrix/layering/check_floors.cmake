# Fails when a file of holdrix/ includes a header of a folder on a higher floor. The floors,
# from the ground up (a folder includes only its own floor and the floors below it):
#   resources        the compiled dialogs, menus and strings
#   base             the ground: file layer, working files, journal, settings, toolbars, dialogs
#   recordings       the recording, its document, its patient block and admission table, the
#                    station's code records, the record lists, the imports and downloads
#   analysis/beats   the beat analysis and the analysis result file's layout
#   analysis/rhythm  the rhythm stages over the beats
#   analysis/run     the runs that drive both: the analysis, the reanalysis, their parameters
#   review           the screens and their panes
#   script           the automation script screen
#   reports          the report pages, the preview and printing
#   patients         admissions, the archive, the record browser, the recorder programming
#   frame            the roof: start-up, the main window, the dispatcher
# The folders of analysis/ are floors of their own. A file in a folder that is no floor fails
# too, so that a new folder is given its place in the order.
#   cmake -DROOT=<source tree> -P check_floors.cmake
# Every offending line is named as "<file>:<line>: includes <header>".
cmake_minimum_required(VERSION 3.16)
if(NOT ROOT)
  message(FATAL_ERROR "check_floors: ROOT is not set")
endif()
set(floors resources base recordings analysis/beats analysis/rhythm analysis/run review script reports patients
  frame)
# The floor of a path under holdrix/ ("" for a file of holdrix/ itself) and its place in the
# order (-1 when the folder is no floor).
function(floor_of path floor rank)
  if(path MATCHES "^holdrix/analysis/([^/]+)/")
    set(folder "analysis/${CMAKE_MATCH_1}")
  elseif(path MATCHES "^holdrix/([^/]+)/")
    set(folder "${CMAKE_MATCH_1}")
  else()
    set(folder "")
  endif()
  list(FIND floors "${folder}" place)
  set(${floor} "${folder}" PARENT_SCOPE)
  set(${rank} ${place} PARENT_SCOPE)
endfunction()

set(checked 0)
set(offences "")
file(GLOB_RECURSE files RELATIVE "${ROOT}" "${ROOT}/holdrix/*.h" "${ROOT}/holdrix/*.cpp" "${ROOT}/holdrix/*.inc")
list(SORT files)
foreach(file IN LISTS files)
  floor_of("${file}" folder own)
  if(folder STREQUAL "")
    continue()
  endif()
  if(own EQUAL -1)
    string(APPEND offences "${file}: ${folder} is no floor of the order\n")
    continue()
  endif()
  math(EXPR checked "${checked} + 1")
  get_filename_component(dir "${ROOT}/${file}" DIRECTORY)
  file(STRINGS "${ROOT}/${file}" lines)
  set(number 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]+)[>\"]")
      continue()
    endif()
    set(header "${CMAKE_MATCH_1}")
    if(header MATCHES "^holdrix/")
      set(target "${header}")
    elseif(header MATCHES "^\\.\\./")
      get_filename_component(absolute "${dir}/${header}" ABSOLUTE)
      file(RELATIVE_PATH target "${ROOT}" "${absolute}")
    else()
      continue()
    endif()
    floor_of("${target}" unused theirs)
    if(theirs GREATER own)
      string(APPEND offences "${file}:${number}: includes ${target}\n")
    endif()
  endforeach()
endforeach()
if(checked EQUAL 0)
  message(FATAL_ERROR "check_floors: no source files under ${ROOT}/holdrix")
endif()
if(offences)
  message(FATAL_ERROR "check_floors: includes against the floors' order:\n${offences}")
endif()
message(STATUS "check_floors: ${checked} files in order")
