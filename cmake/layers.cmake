# The layer of every target: the index of its folder in ORVANE_LAYERS (the
# top-level folder list, lowest first), written to orvane_layers.txt in the
# build tree as lines "index;folder;target;type". tests/layering reads it beside
# the build's dependency graph.

function(_orvane_collect_targets dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    _orvane_collect_targets(${sub} sub_targets)
    list(APPEND targets ${sub_targets})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

function(orvane_write_layer_map file)
  set(lines "")
  set(index 0)
  foreach(folder ${ORVANE_LAYERS})
    _orvane_collect_targets(${CMAKE_SOURCE_DIR}/${folder} targets)
    foreach(target ${targets})
      get_target_property(type ${target} TYPE)
      if(NOT type STREQUAL "UTILITY")
        string(APPEND lines "${index};${folder};${target};${type}\n")
      endif()
    endforeach()
    math(EXPR index "${index} + 1")
  endforeach()
  file(WRITE ${file} "${lines}")
endfunction()
