# Checks that every #include points down the layers (or stays within its own
# folder); run by ctest as the test "layering", or by hand:
#   cmake -DROOT=<source dir> -P scripts/check-layers.cmake
# Fails naming each offending include.
#
# Layers, lowest first; folders on one line are peers that must not include
# each other:
#   resources (data tables)
#   platform/base < platform/gdi < platform/graphics < platform/windowing < platform/controls
#   clearctrl, shinespdbtn
#   app
#   tools, tests, bench, fuzz   (bench and fuzz may use tests/support)
# An include is looked up beside the including file, then from the source
# root, then from tests/ (the test support's include folder); one that names
# no file of the tree (a system header) is not checked.

if(NOT ROOT)
  get_filename_component(ROOT "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
endif()

# Group and rank of a path relative to ROOT; group "" for files outside the layers.
function(layer_of rel out_group out_rank)
  set(table
    "resources/:resources:0"
    "platform/base/:base:1" "platform/gdi/:gdi:2" "platform/graphics/:graphics:3"
    "platform/windowing/:windowing:4" "platform/controls/:controls:5"
    "clearctrl/:clearctrl:6" "shinespdbtn/:shinespdbtn:6"
    "app/:app:7"
    "tools/:tools:8" "tests/support/:tests/support:8" "tests/:tests:8" "bench/:bench:8" "fuzz/:fuzz:8")
  foreach(entry ${table})
    string(REPLACE ":" ";" parts "${entry}")
    list(GET parts 0 prefix)
    list(GET parts 1 group)
    list(GET parts 2 rank)
    string(LENGTH "${prefix}" n)
    string(SUBSTRING "${rel}" 0 ${n} head)
    if(head STREQUAL prefix)
      set(${out_group} "${group}" PARENT_SCOPE)
      set(${out_rank} "${rank}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${out_group} "" PARENT_SCOPE)
  set(${out_rank} 0 PARENT_SCOPE)
endfunction()

# Whether a file of group from may include a file of group to.
function(may_include from from_rank to to_rank out)
  set(ok FALSE)
  if(from STREQUAL to OR to_rank LESS from_rank)
    set(ok TRUE)
  elseif(to STREQUAL "tests/support" AND from MATCHES "^(tests|bench|fuzz)$")
    set(ok TRUE)
  endif()
  set(${out} ${ok} PARENT_SCOPE)
endfunction()

set(sources)
foreach(dir resources platform clearctrl shinespdbtn app tools tests bench fuzz)
  if(IS_DIRECTORY "${ROOT}/${dir}")
    file(GLOB_RECURSE found RELATIVE "${ROOT}" "${ROOT}/${dir}/*.h" "${ROOT}/${dir}/*.hpp" "${ROOT}/${dir}/*.cpp"
         "${ROOT}/${dir}/*.cc" "${ROOT}/${dir}/*.inc")
    list(APPEND sources ${found})
  endif()
endforeach()

set(failures 0)
foreach(rel ${sources})
  layer_of("${rel}" from from_rank)
  if(from STREQUAL "")
    continue()
  endif()
  get_filename_component(here "${ROOT}/${rel}" DIRECTORY)
  file(STRINGS "${ROOT}/${rel}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line ${lines})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" name "${line}")
    set(target "")
    foreach(base "${here}" "${ROOT}" "${ROOT}/tests")
      if(EXISTS "${base}/${name}" AND NOT IS_DIRECTORY "${base}/${name}")
        file(RELATIVE_PATH target "${ROOT}" "${base}/${name}")
        break()
      endif()
    endforeach()
    if(target STREQUAL "")
      continue()
    endif()
    layer_of("${target}" to to_rank)
    if(to STREQUAL "")
      continue()
    endif()
    may_include("${from}" ${from_rank} "${to}" ${to_rank} ok)
    if(NOT ok)
      message("layering: ${rel} includes \"${name}\" (${target}): ${from} may not include ${to}; includes point down the layers only")
      math(EXPR failures "${failures} + 1")
    endif()
  endforeach()
endforeach()

if(failures GREATER 0)
  message(FATAL_ERROR "layering: ${failures} include(s) point up or sideways")
endif()
list(LENGTH sources checked)
message(STATUS "layering: ${checked} files, every include points down")
