# Fails when a file of holdrix/ includes a header of a folder on a higher floor. The floors,
# from the ground up (a folder includes only its own floor and the floors below it):
#   resources  the compiled dialogs, menus and strings
#   base       the ground: file layer, working files, journal, settings, toolbars, dialogs
#   recordings the recording, its document, its patient block and admission table, the
#              station's code records, the imports and downloads
#   analysis   the beat and rhythm analysis (beats/ and rhythm/ are one floor)
#   review     the screens and their panes
#   script     the automation script screen
#   reports    the report pages, the preview and printing
#   patients   admissions, the archive, the record browser, the recorder programming
#   frame      the roof: start-up, the main window, the dispatcher
#   cmake -DROOT=<source tree> -P check_floors.cmake
# Every offending line is named as "<file>:<line>: <floor> includes <header>".
cmake_minimum_required(VERSION 3.16)
if(NOT ROOT)
  message(FATAL_ERROR "check_floors: ROOT is not set")
endif()
set(floors resources base recordings analysis review script reports patients frame)
# Includes against the order that are still to be taken apart ("<file>|<header>"). Each
# one must still be there: one that is gone is taken off this list.
set(known "")

function(floor_rank folder out)
  list(FIND floors "${folder}" rank)
  set(${out} ${rank} PARENT_SCOPE)
endfunction()

set(checked 0)
set(offences "")
set(seen "")
file(GLOB_RECURSE files RELATIVE "${ROOT}" "${ROOT}/holdrix/*.h" "${ROOT}/holdrix/*.cpp" "${ROOT}/holdrix/*.inc")
list(SORT files)
foreach(file IN LISTS files)
  string(REGEX MATCH "^holdrix/([^/]+)/" top "${file}")
  if(NOT top)
    continue()
  endif()
  floor_rank("${CMAKE_MATCH_1}" own)
  if(own EQUAL -1)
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
    if(NOT target MATCHES "^holdrix/([^/]+)/")
      continue()
    endif()
    floor_rank("${CMAKE_MATCH_1}" theirs)
    if(theirs GREATER own)
      if("${file}|${target}" IN_LIST known)
        list(APPEND seen "${file}|${target}")
      else()
        string(APPEND offences "${file}:${number}: includes ${target}\n")
      endif()
    endif()
  endforeach()
endforeach()
if(checked EQUAL 0)
  message(FATAL_ERROR "check_floors: no source files under ${ROOT}/holdrix")
endif()
foreach(entry IN LISTS known)
  if(NOT entry IN_LIST seen)
    string(APPEND offences "known include no longer there, take it off the list: ${entry}\n")
  endif()
endforeach()
if(offences)
  message(FATAL_ERROR "check_floors: includes against the floors' order:\n${offences}")
endif()
list(LENGTH known left)
message(STATUS "check_floors: ${checked} files in order (${left} known includes left to take apart)")
