# Run as a script: cmake -DCASE=<includes|roots> -DREPO=<checkout> -DWORK=<scratch folder>
#                        -DGENERATOR=<generator> [-DMAKE_PROGRAM=<program>] -P LayerIncludes_test.cmake
#
# A scratch project of three layers (model <- link, and ui above them) built with the checkout's own
# layer functions:
#   includes: the build refuses an include of link/ that gets around link's include root, and builds
#             again once it is gone;
#   roots:    a layer narrowed between two configures keeps no link to the folder it lost.

cmake_minimum_required(VERSION 3.22)

foreach(required CASE REPO WORK GENERATOR)
    if(NOT DEFINED ${required})
        message(FATAL_ERROR "${required} is not set")
    endif()
endforeach()

set(src ${WORK}/${CASE})
set(bin ${WORK}/${CASE}-build)
file(REMOVE_RECURSE ${src} ${bin})
file(WRITE ${src}/CMakeLists.txt "cmake_minimum_required(VERSION 3.22)
project(layers NONE)
set(OMBREL_LAYER_ROOTS \${CMAKE_BINARY_DIR}/layer-roots)
include(${REPO}/cmake/LayerRoots.cmake)
ombrel_layer_root(model)
string(REPLACE \",\" \";\" link_folders \"\${LINK_FOLDERS}\")
ombrel_layer_root(link \${link_folders})
ombrel_layer_root(ui model link)
foreach(layer model link ui)
    add_custom_target(\${layer}_lib ALL)
    ombrel_layer_includes_check(\${layer} \${layer}_lib)
endforeach()
")
file(WRITE ${src}/model/Thing.h "#pragma once\n")
file(WRITE ${src}/link/Beside.h "#pragma once\n#include \"model/Thing.h\"\n")
file(WRITE ${src}/link/sub/Near.h "#pragma once\n")
file(WRITE ${src}/ui/Page.h "#pragma once\n#include \"link/Beside.h\"\n")

set(generator_args -G ${GENERATOR})
if(MAKE_PROGRAM)
    list(APPEND generator_args -DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM})
endif()

function(configure)
    execute_process(COMMAND ${CMAKE_COMMAND} -S ${src} -B ${bin} ${generator_args} ${ARGN}
                    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "configure failed:\n${out}")
    endif()
endfunction()

set(failures)

if(CASE STREQUAL "includes")
    configure(-DLINK_FOLDERS=model)
    # What link/sub/Case.cpp holds, whether the build takes it, and what the refusal says.
    set(cases
        "#include \"../Beside.h\"|builds|"
        "#include \"model/Thing.h\"|builds|"
        "#include \"Near.h\"|builds|"
        "#include \"../../ui/Page.h\"|fails|climbs out of link/"
        "#include \"../../link/Beside.h\"|fails|climbs out of link/"
        "#include \"../ui/Page.h\"|fails|names no file inside link/"
        "  #  include <../ui/Page.h>|fails|climbs with .. from the include root"
        "#include \"${src}/ui/Page.h\"|fails|an absolute path"
        "#include \"../sub/./Near.h\"|builds|")
    foreach(case ${cases})
        string(REPLACE "|" ";" fields "${case}")
        list(GET fields 0 line)
        list(GET fields 1 expected)
        list(GET fields 2 message)
        file(WRITE ${src}/link/sub/Case.cpp "#include \"model/Thing.h\"\n${line}\nint f() { return 0; }\n")
        execute_process(COMMAND ${CMAKE_COMMAND} --build ${bin} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
        if(expected STREQUAL "builds" AND NOT rc EQUAL 0)
            list(APPEND failures "refused: ${line}\n${out}")
        elseif(expected STREQUAL "fails")
            if(rc EQUAL 0)
                list(APPEND failures "built: ${line}")
            elseif(NOT out MATCHES "link/sub/Case.cpp: [^\n]*\\(${message}")
                list(APPEND failures "refused without naming the file and why (${message}): ${line}\n${out}")
            endif()
        endif()
    endforeach()

    # Headers are checked too.
    file(WRITE ${src}/link/sub/Case.cpp "int f() { return 0; }\n")
    file(WRITE ${src}/link/Climbs.h "#pragma once\n#include \"../ui/Page.h\"\n")
    execute_process(COMMAND ${CMAKE_COMMAND} --build ${bin} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(rc EQUAL 0 OR NOT out MATCHES "link/Climbs.h: ")
        list(APPEND failures "a header that climbs into ui/ built:\n${out}")
    endif()

elseif(CASE STREQUAL "roots")
    configure(-DLINK_FOLDERS=model,ui)
    if(NOT IS_SYMLINK ${bin}/layer-roots/link/ui OR NOT IS_SYMLINK ${bin}/layer-roots/link/model)
        list(APPEND failures "the first configure did not link model/ and ui/ into link's root")
    endif()
    configure(-DLINK_FOLDERS=model)
    if(EXISTS ${bin}/layer-roots/link/ui OR IS_SYMLINK ${bin}/layer-roots/link/ui)
        list(APPEND failures "link's root kept ui/ after the layer was narrowed")
    endif()
    foreach(kept link/link link/model ui/ui ui/link ui/model model/model)
        if(NOT IS_SYMLINK ${bin}/layer-roots/${kept})
            list(APPEND failures "layer-roots/${kept} is missing after the second configure")
        endif()
    endforeach()
    if(NOT EXISTS ${src}/ui/Page.h)
        list(APPEND failures "remaking the roots removed what a link pointed to")
    endif()
else()
    message(FATAL_ERROR "unknown CASE ${CASE}")
endif()

if(failures)
    list(JOIN failures "\n\n" text)
    message(FATAL_ERROR "${text}")
endif()
file(REMOVE_RECURSE ${src} ${bin})
message(STATUS "${CASE}: all as expected")
