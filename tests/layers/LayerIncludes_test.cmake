# Run as a script: cmake -DCASE=<includes|roots|sublayers> -DREPO=<checkout> -DWORK=<scratch folder>
#                        -DGENERATOR=<generator> [-DMAKE_PROGRAM=<program>] -P LayerIncludes_test.cmake
#
# A scratch project of three layers (model <- link, and ui above them) built with the checkout's own
# layer functions:
#   includes:  the build refuses an include of link/ that gets around link's include root, and builds
#              again once it is gone;
#   roots:     a layer narrowed between two configures keeps no link to the folder it lost.
# and one whose ui is layered by folder (ui/frame <- ui/pages), compiled:
#   sublayers: ui/frame cannot include from ui/pages, neither through its root nor by climbing, while
#              ui/pages includes ui/frame; a header on a layer's forbidden list does not build when
#              included directly, and does through another header.

cmake_minimum_required(VERSION 3.22)

foreach(required CASE REPO WORK GENERATOR)
    if(NOT DEFINED ${required})
        message(FATAL_ERROR "${required} is not set")
    endif()
endforeach()

set(src ${WORK}/${CASE})
set(bin ${WORK}/${CASE}-build)
file(REMOVE_RECURSE ${src} ${bin})
if(CASE STREQUAL "sublayers")
    # Compiled, so that what the include roots leave out fails as the compiler finds it missing.
    # FORBIDDEN: the forbidden headers of the ui layers, comma-separated.
    file(WRITE ${src}/CMakeLists.txt "cmake_minimum_required(VERSION 3.22)
project(sublayers CXX)
set(OMBREL_LAYER_ROOTS \${CMAKE_BINARY_DIR}/layer-roots)
include(${REPO}/cmake/LayerRoots.cmake)
string(REPLACE \",\" \";\" forbidden \"\${FORBIDDEN}\")
ombrel_layer_root(model)
ombrel_layer_root(link model)
ombrel_layer_root(ui/frame model link)
ombrel_layer_root(ui/pages model link ui/frame)
foreach(layer model link ui/frame ui/pages)
    ombrel_layer_name(\${layer} name)
    add_library(\${name}_lib STATIC \${layer}/Case.cpp)
    target_include_directories(\${name}_lib PRIVATE \${\${name}_LAYER_ROOT})
    if(layer MATCHES \"^ui/\")
        ombrel_layer_includes_check(\${layer} \${name}_lib FORBIDDEN_HEADERS \${forbidden})
    else()
        ombrel_layer_includes_check(\${layer} \${name}_lib)
    endif()
endforeach()
")
    file(WRITE ${src}/model/Thing.h "#pragma once\n")
    # The controller and an interface to it.
    file(WRITE ${src}/link/Controller.h "#pragma once\n#include \"model/Thing.h\"\n")
    file(WRITE ${src}/link/Interfaces.h "#pragma once\n#include \"link/Controller.h\"\n")
    file(WRITE ${src}/ui/frame/Frame.h "#pragma once\n#include \"link/Interfaces.h\"\n")
    file(WRITE ${src}/ui/pages/Page.h "#pragma once\n#include \"ui/frame/Frame.h\"\n")
    foreach(layer model link ui/frame ui/pages)
        file(WRITE ${src}/${layer}/Case.cpp "int f() { return 0; }\n")
    endforeach()
else()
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
endif()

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
elseif(CASE STREQUAL "sublayers")
    # Each build compiles (a while on a loaded machine): the lines that build are built together.
    set(allowed
        "ui/frame/Case.cpp|#include \"ui/frame/Frame.h\""
        "ui/pages/Case.cpp|#include \"ui/pages/Page.h\"\n#include \"ui/frame/Frame.h\"\n#include \"link/Controller.h\""
        "link/Case.cpp|#include \"link/Controller.h\"")
    # What a file holds instead, and what the refusal says: ui/frame cannot reach ui/pages, by its
    # include root (the compiler does not find the header) nor by climbing.
    set(refused
        "ui/frame/Case.cpp|#include \"ui/pages/Page.h\"|ui/frame/Case.cpp:[0-9:]+ fatal error: '?ui/pages/Page.h"
        "ui/frame/Case.cpp|#include \"../pages/Page.h\"|ui/frame/Case.cpp: [^\n]*\\(climbs out of ui/frame/"
        "ui/pages/Case.cpp|#include \"../frame/Frame.h\"|ui/pages/Case.cpp: [^\n]*\\(climbs out of ui/pages/")
    # With link/Controller.h forbidden to the ui layers: the same header, named otherwise.
    set(forbidden
        "ui/pages/Case.cpp|#include <link/Controller.h>|ui/pages/Case.cpp: [^\n]*\\(includes link/Controller.h, which this layer reaches only through its interfaces"
        "ui/frame/Case.cpp|#include \"./link//Controller.h\"|ui/frame/Case.cpp: [^\n]*\\(includes link/Controller.h, which")

    # Writes the files as the table's entries say (file|lines|...); a file that holds them already is
    # left alone, so the next build does not compile it again.
    function(write_cases)
        foreach(entry ${ARGN})
            string(REPLACE "|" ";" fields "${entry}")
            list(GET fields 0 file)
            list(GET fields 1 lines)
            set(text "${lines}\nint f() { return 0; }\n")
            set(old)
            if(EXISTS ${src}/${file})
                file(READ ${src}/${file} old)
            endif()
            if(NOT old STREQUAL text)
                file(WRITE ${src}/${file} "${text}")
            endif()
        endforeach()
    endfunction()
    function(build)
        execute_process(COMMAND ${CMAKE_COMMAND} --build ${bin} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
        set(rc ${rc} PARENT_SCOPE)
        set(out "${out}" PARENT_SCOPE)
    endfunction()
    # Each entry alone in place of the allowed lines must fail the build, saying where and why.
    function(expect_refused)
        foreach(entry ${ARGN})
            write_cases("${entry}")
            build()
            string(REPLACE "|" ";" fields "${entry}")
            list(GET fields 1 line)
            list(GET fields 2 says)
            if(rc EQUAL 0)
                set(failures ${failures} "built: ${line}")
            elseif(NOT out MATCHES "${says}")
                set(failures ${failures} "refused without saying where and why (${says}): ${line}\n${out}")
            endif()
            write_cases(${allowed})
        endforeach()
        set(failures ${failures} PARENT_SCOPE)
    endfunction()

    configure(-DFORBIDDEN=)
    write_cases(${allowed})
    build()
    if(NOT rc EQUAL 0)
        list(APPEND failures "refused what each layer may include:\n${out}")
    endif()
    # The ui folder is real in the sub-layers' roots and holds exactly the links of the folders allowed.
    foreach(kept ui_frame/ui/frame ui_frame/link ui_frame/model ui_pages/ui/frame ui_pages/ui/pages)
        if(NOT IS_SYMLINK ${bin}/layer-roots/${kept})
            list(APPEND failures "layer-roots/${kept} is not a link")
        endif()
    endforeach()
    if(IS_SYMLINK ${bin}/layer-roots/ui_frame/ui OR EXISTS ${bin}/layer-roots/ui_frame/ui/pages)
        list(APPEND failures "the root of ui/frame reaches ui/ beyond ui/frame/")
    endif()
    expect_refused(${refused})

    # The header goes on the list while ui/pages/Case.cpp still includes it: the next build refuses
    # that file. Reached through the frame's header instead, it builds, and link/ keeps it.
    configure(-DFORBIDDEN=link/Other.h,link/Controller.h)
    build()
    if(rc EQUAL 0 OR NOT out MATCHES "ui/pages/Case.cpp: [^\n]*\\(includes link/Controller.h, which")
        list(APPEND failures "built with link/Controller.h included after it was forbidden:\n${out}")
    endif()
    list(TRANSFORM allowed REPLACE "\n#include \"link/Controller.h\"$" "")
    expect_refused(${forbidden})
    build()
    if(NOT rc EQUAL 0)
        list(APPEND failures "refused link/Controller.h reached through the frame's header, or from link/:\n${out}")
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
