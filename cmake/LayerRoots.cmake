# The include roots of the layers and the check of their includes (used by Layers.cmake).
#
# OMBREL_LAYER_ROOTS: where the roots go, one folder per layer.

set(OMBREL_LAYER_CHECK_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/CheckLayerIncludes.cmake)

# ombrel_layer_root(<folder> <folders it may include from>...): the layer's include root, made anew
# at every configure with links to exactly these folders, so that a layer that was narrowed keeps no
# link from before. Sets <folder>_LAYER_ROOT in the caller.
function(ombrel_layer_root folder)
    set(root ${OMBREL_LAYER_ROOTS}/${folder})
    # The root holds links only: removing it leaves the folders they point to alone.
    file(REMOVE_RECURSE ${root})
    file(MAKE_DIRECTORY ${root})
    foreach(allowed ${folder} ${ARGN})
        file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${allowed} ${root}/${allowed} SYMBOLIC)
    endforeach()
    set(${folder}_LAYER_ROOT ${root} PARENT_SCOPE)
endfunction()

# ombrel_layer_includes_check(<folder> <targets>...): before the targets build, every file of the
# folder is checked for includes that get around the include root (see CheckLayerIncludes.cmake);
# the check runs again whenever one of them changes, and an offending include fails the build.
function(ombrel_layer_includes_check folder)
    set(layer ${CMAKE_SOURCE_DIR}/${folder})
    file(GLOB_RECURSE files CONFIGURE_DEPENDS ${layer}/*.h ${layer}/*.hpp ${layer}/*.hh ${layer}/*.inl
         ${layer}/*.ipp ${layer}/*.inc ${layer}/*.c ${layer}/*.cc ${layer}/*.cpp ${layer}/*.cxx ${layer}/*.mm)
    set(stamp ${CMAKE_BINARY_DIR}/layer-checks/${folder}.checked)
    add_custom_command(OUTPUT ${stamp}
        COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -DFOLDER=${folder} -DSTAMP=${stamp}
                -P ${OMBREL_LAYER_CHECK_SCRIPT}
        DEPENDS ${files} ${OMBREL_LAYER_CHECK_SCRIPT}
        COMMENT "Checking the includes of ${folder}/"
        VERBATIM)
    file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/layer-checks)
    add_custom_target(ombrel_${folder}_includes DEPENDS ${stamp})
    foreach(target ${ARGN})
        add_dependencies(${target} ombrel_${folder}_includes)
    endforeach()
endfunction()
