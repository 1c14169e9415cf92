# Checks the includes of the game's sources against the allowed directions between its
# folders (docs/engine.md, "Source map"). Run as a test:
#   cmake -DGAME_DIR=<src/game> -P cmake/check_game_includes.cmake
# A game file may include the standard library, platform/ and the headers of the game folders
# its own folder may use; anything else (the engine, the desktop, a library the engine uses,
# a relative path, a folder against the direction) fails with the file and line.

# Folder -> the folders it may include besides itself. The touch adapter and the player call
# each other, and the adapter raises the weapon cycle: those are the design's own edges.
cmake_minimum_required(VERSION 3.25)

set(ALLOW_debug    "")
set(ALLOW_audio    "debug")
set(ALLOW_settings "debug;audio")
set(ALLOW_player   "debug;audio;input")
set(ALLOW_input    "debug;player;weapons")
set(ALLOW_weapons  "debug;audio;player;input")
set(ALLOW_enemies  "debug;audio;settings;player;input;weapons")
set(ALLOW_level    "debug;audio;settings;player;input;weapons;enemies")
set(ALLOW_flow     "debug;audio;settings;player;input;weapons;enemies;level")

if(NOT GAME_DIR)
  message(FATAL_ERROR "GAME_DIR is not set")
endif()
get_filename_component(GAME_DIR "${GAME_DIR}" ABSOLUTE)
file(GLOB_RECURSE files RELATIVE ${GAME_DIR} ${GAME_DIR}/*.h ${GAME_DIR}/*.cpp)
set(faults "")
foreach(rel ${files})
  string(REGEX MATCH "^[^/]+" folder "${rel}")
  if(NOT DEFINED ALLOW_${folder})
    list(APPEND faults "${rel}: folder '${folder}' has no entry in the allowed directions")
    continue()
  endif()
  set(allowed ${ALLOW_${folder}} ${folder})
  file(STRINGS ${GAME_DIR}/${rel} lines REGEX "^[ \t]*#[ \t]*include")
  foreach(line ${lines})
    if(line MATCHES "#[ \t]*include[ \t]*<([^>]*)>")
      # The standard library's headers have neither a folder nor an extension.
      if(CMAKE_MATCH_1 MATCHES "[/.]")
        list(APPEND faults "${rel}: ${line}: only the standard library may be included with <>")
      endif()
    elseif(line MATCHES "#[ \t]*include[ \t]*\"([^\"]*)\"")
      set(inc "${CMAKE_MATCH_1}")
      if(inc MATCHES "^platform/[^/.][^/]*$")
        continue()
      elseif(inc MATCHES "^game/([^/.]+)/[^/]+$")
        set(to "${CMAKE_MATCH_1}")
        if(NOT to IN_LIST allowed)
          list(APPEND faults "${rel}: ${line}: game/${folder} may not include game/${to}")
        endif()
      else()
        list(APPEND faults "${rel}: ${line}: game code includes only platform/ and game/<folder>/ headers")
      endif()
    endif()
  endforeach()
endforeach()
if(faults)
  foreach(f ${faults})
    message("${f}")
  endforeach()
  message(FATAL_ERROR "game include check failed")
endif()
list(LENGTH files n)
message(STATUS "game include check: ${n} files follow the allowed directions")
