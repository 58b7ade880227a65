# The include roots of the layers and the check of their includes (used by Layers.cmake).
#
# OMBREL_LAYER_ROOTS: where the roots go, one folder per layer.
#
# A layer is a folder of the source tree, at the top (model) or inside one (ui/frame); its roots,
# stamps and targets take its name without "/" (ui_frame).

set(OMBREL_LAYER_CHECK_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/CheckLayerIncludes.cmake)

# ombrel_layer_name(<folder> <variable>): the layer's name, the folder with "_" for "/".
function(ombrel_layer_name folder out)
    string(REPLACE "/" "_" name "${folder}")
    set(${out} ${name} PARENT_SCOPE)
endfunction()

# ombrel_layer_root(<folder> <folders it may include from>...): the layer's include root, made anew
# at every configure with links to exactly these folders, so that a layer that was narrowed keeps no
# link from before. A folder inside another (ui/frame) is linked inside a real folder of the root
# (ui), so the root holds it without its siblings. Sets <name>_LAYER_ROOT in the caller.
function(ombrel_layer_root folder)
    ombrel_layer_name(${folder} name)
    set(root ${OMBREL_LAYER_ROOTS}/${name})
    set(allowed_folders ${folder} ${ARGN})
    foreach(allowed ${allowed_folders})
        foreach(other ${allowed_folders})
            string(FIND "${allowed}" "${other}/" at)
            if(at EQUAL 0)
                # The link to the outer folder would take the inner one's place, or be made inside
                # the source tree through it.
                message(FATAL_ERROR "The include root of ${folder}/ cannot hold ${allowed}/ and ${other}/ both")
            endif()
        endforeach()
    endforeach()
    # The root holds links and the real folders above them only: removing it leaves the folders the
    # links point to alone.
    file(REMOVE_RECURSE ${root})
    file(MAKE_DIRECTORY ${root})
    foreach(allowed ${allowed_folders})
        get_filename_component(parent ${root}/${allowed} DIRECTORY)
        file(MAKE_DIRECTORY ${parent})
        file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${allowed} ${root}/${allowed} SYMBOLIC)
    endforeach()
    set(${name}_LAYER_ROOT ${root} PARENT_SCOPE)
endfunction()

# ombrel_layer_includes_check(<folder> <targets>... [FORBIDDEN_HEADERS <headers>...]): before the
# targets build, every file of the folder is checked for includes that get around the include root,
# and for direct includes of the headers named (see CheckLayerIncludes.cmake); the check runs again
# whenever one of the files or the list of headers changes, and an offending include fails the build.
function(ombrel_layer_includes_check folder)
    cmake_parse_arguments(ARG "" "" "FORBIDDEN_HEADERS" ${ARGN})
    ombrel_layer_name(${folder} name)
    set(layer ${CMAKE_SOURCE_DIR}/${folder})
    file(GLOB_RECURSE files CONFIGURE_DEPENDS ${layer}/*.h ${layer}/*.hpp ${layer}/*.hh ${layer}/*.inl
         ${layer}/*.ipp ${layer}/*.inc ${layer}/*.c ${layer}/*.cc ${layer}/*.cpp ${layer}/*.cxx ${layer}/*.mm)
    set(checks ${CMAKE_BINARY_DIR}/layer-checks)
    file(MAKE_DIRECTORY ${checks})
    set(stamp ${checks}/${name}.checked)
    # One header a line; rewritten only when the list changes, which is what checks the files again.
    set(forbidden ${checks}/${name}.forbidden)
    list(JOIN ARG_FORBIDDEN_HEADERS "\n" forbidden_text)
    file(CONFIGURE OUTPUT ${forbidden} CONTENT "${forbidden_text}\n" @ONLY)
    add_custom_command(OUTPUT ${stamp}
        COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -DFOLDER=${folder} -DSTAMP=${stamp}
                -DFORBIDDEN_HEADERS_FILE=${forbidden} -P ${OMBREL_LAYER_CHECK_SCRIPT}
        DEPENDS ${files} ${forbidden} ${OMBREL_LAYER_CHECK_SCRIPT}
        COMMENT "Checking the includes of ${folder}/"
        VERBATIM)
    add_custom_target(ombrel_${name}_includes DEPENDS ${stamp})
    foreach(target ${ARG_UNPARSED_ARGUMENTS})
        add_dependencies(${target} ombrel_${name}_includes)
    endforeach()
endfunction()
