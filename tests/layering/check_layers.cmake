# Checks the layering of the build: no target links one of a folder listed
# after its own in ORVANE_LAYERS (the top-level CMakeLists.txt), which keeps
# the libraries acyclic with the frame above every subsystem.
#
#   cmake -DSOURCE_DIR=<tree> -DWORK_DIR=<scratch> -DGENERATOR=<gen> -P check_layers.cmake
#
# Configures the tree afresh in WORK_DIR with --graphviz, then reads the
# dependency graph (deps.dot) and the layer of every target
# (orvane_layers.txt, written by that configure). Prints each of the
# project's libraries with what it links; fails on a link that goes up.
foreach(var SOURCE_DIR WORK_DIR GENERATOR)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "check_layers: ${var} is not set")
  endif()
endforeach()

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
# One graph of the direct links between targets; no external libraries.
file(WRITE ${WORK_DIR}/CMakeGraphVizOptions.cmake
  "set(GRAPHVIZ_EXTERNAL_LIBS FALSE)\n"
  "set(GRAPHVIZ_GENERATE_PER_TARGET FALSE)\n"
  "set(GRAPHVIZ_GENERATE_DEPENDERS FALSE)\n")
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${WORK_DIR} -G ${GENERATOR}
          --graphviz=${WORK_DIR}/deps.dot
  RESULT_VARIABLE configured
  OUTPUT_QUIET
  ERROR_VARIABLE configure_errors)
if(NOT configured EQUAL 0 OR NOT EXISTS ${WORK_DIR}/deps.dot)
  message(FATAL_ERROR "check_layers: configuring ${SOURCE_DIR} failed:\n${configure_errors}")
endif()

# target -> layer index and folder.
file(STRINGS ${WORK_DIR}/orvane_layers.txt layer_lines)
set(known_targets "")
foreach(line ${layer_lines})
  string(REPLACE ";" "|" line "${line}")
  string(REGEX MATCH "^([0-9]+)\\|([^|]+)\\|([^|]+)\\|(.+)$" matched "${line}")
  set(target ${CMAKE_MATCH_3})
  set(layer_${target} ${CMAKE_MATCH_1})
  set(folder_${target} ${CMAKE_MATCH_2})
  set(type_${target} ${CMAKE_MATCH_4})
  list(APPEND known_targets ${target})
  if(NOT DEFINED top_layer OR CMAKE_MATCH_1 GREATER top_layer)
    set(top_layer ${CMAKE_MATCH_1})
  endif()
endforeach()
list(LENGTH known_targets target_count)
if(target_count EQUAL 0)
  message(FATAL_ERROR "check_layers: no targets in ${WORK_DIR}/orvane_layers.txt")
endif()

# Graph nodes (node id -> target) and edges (depender -> dependency).
file(STRINGS ${WORK_DIR}/deps.dot dot_lines)
set(edges "")
foreach(line ${dot_lines})
  if(line MATCHES "^ *\"(node[0-9]+)\" \\[ label = \"([^\"]+)\"")
    set(name_${CMAKE_MATCH_1} "${CMAKE_MATCH_2}")
  elseif(line MATCHES "^ *\"(node[0-9]+)\" -> \"(node[0-9]+)\"")
    list(APPEND edges "${CMAKE_MATCH_1}>${CMAKE_MATCH_2}")
  endif()
endforeach()
list(LENGTH edges edge_count)
if(edge_count EQUAL 0)
  message(FATAL_ERROR "check_layers: no links in ${WORK_DIR}/deps.dot")
endif()

set(violations "")
foreach(edge ${edges})
  string(REPLACE ">" ";" ends ${edge})
  list(GET ends 0 from_node)
  list(GET ends 1 to_node)
  set(from ${name_${from_node}})
  set(to ${name_${to_node}})
  if(NOT DEFINED layer_${from} OR NOT DEFINED layer_${to})
    continue()  # a library from outside the project
  endif()
  list(APPEND links_${from} ${to})
  if(layer_${to} GREATER layer_${from})
    string(APPEND violations
      "  ${from} (${folder_${from}}) links ${to} (${folder_${to}})\n")
  endif()
endforeach()

# What each library of the project links, lowest layer first.
list(SORT known_targets)
set(report "")
foreach(layer RANGE 0 ${top_layer})
  foreach(target ${known_targets})
    if(layer_${target} EQUAL layer AND type_${target} MATCHES "_LIBRARY$")
      list(SORT links_${target})
      list(JOIN links_${target} " " linked)
      string(APPEND report "  ${folder_${target}}: ${target} -> ${linked}\n")
    endif()
  endforeach()
endforeach()
message(STATUS "Libraries and what they link:\n${report}")

if(violations)
  message(FATAL_ERROR "Links that go up the layers (ORVANE_LAYERS in CMakeLists.txt):\n"
                      "${violations}")
endif()
