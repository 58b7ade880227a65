# Run as a script: cmake -DSOURCE_DIR=<root> -DFOLDER=<layer folder> -DSTAMP=<file>
#                        [-DFORBIDDEN_HEADERS_FILE=<file>] -P CheckLayerIncludes.cmake
#
# A layer compiles against an include root that holds its own folder and the layers below it, so
# "ui/..." does not build from link/. A path that climbs with .. gets around that: the compiler looks
# it up beside the including file and then under the include root, and either way it can reach a
# folder the layer may not use. So, in every file of the layer's folder:
#   - a quoted include with .. must stay inside the layer's folder and name a file that is there
#     (found beside the including file, the compiler never tries the include root with it);
#   - an include in angle brackets never holds .. (it is looked up under the include root only);
#   - no include names an absolute path;
#   - no include names a header of FORBIDDEN_HEADERS_FILE (one a line, as "link/Header.h"): the layer
#     may use what such a header declares only through the interfaces that other headers give it.
# Anything else fails the build with a list of the offending lines; STAMP is written when all is well.

foreach(required SOURCE_DIR FOLDER STAMP)
    if(NOT DEFINED ${required})
        message(FATAL_ERROR "CheckLayerIncludes: ${required} is not set")
    endif()
endforeach()

set(forbidden)
if(FORBIDDEN_HEADERS_FILE)
    file(STRINGS ${FORBIDDEN_HEADERS_FILE} forbidden)
    list(FILTER forbidden EXCLUDE REGEX "^[ \t]*$")
endif()

set(layer ${SOURCE_DIR}/${FOLDER})
file(GLOB_RECURSE files ${layer}/*.h ${layer}/*.hpp ${layer}/*.hh ${layer}/*.inl ${layer}/*.ipp
                        ${layer}/*.inc ${layer}/*.c ${layer}/*.cc ${layer}/*.cpp ${layer}/*.cxx ${layer}/*.mm)
list(SORT files)

set(offences)
foreach(file ${files})
    file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include")
    get_filename_component(dir ${file} DIRECTORY)
    file(RELATIVE_PATH shown ${SOURCE_DIR} ${file})
    file(RELATIVE_PATH below ${layer} ${dir})
    foreach(line ${lines})
        if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*([<\"])([^\">]*)[\">]")
            continue()
        endif()
        set(bracket ${CMAKE_MATCH_1})
        string(REPLACE "\\" "/" path "${CMAKE_MATCH_2}")
        # The path as the include root resolves it: "./" steps and doubled slashes say nothing.
        string(REGEX REPLACE "/+" "/" named "${path}")
        string(REGEX REPLACE "(^|/)(\\./)+" "\\1" named "${named}")
        list(FIND forbidden "${named}" at)
        set(why)
        if(NOT at EQUAL -1)
            set(why "includes ${named}, which this layer reaches only through its interfaces")
        elseif(path MATCHES "^(/|[A-Za-z]:)")
            set(why "an absolute path")
        elseif(path MATCHES "(^|/)\\.\\.(/|$)")
            if(bracket STREQUAL "<")
                set(why "climbs with .. from the include root")
            else()
                # How deep below the layer's folder each step of the path is: it may never go above it.
                set(depth 0)
                if(NOT below STREQUAL "")
                    string(REPLACE "/" ";" steps "${below}")
                    list(LENGTH steps depth)
                endif()
                string(REPLACE "/" ";" parts "${path}")
                foreach(part ${parts})
                    if(part STREQUAL "..")
                        math(EXPR depth "${depth} - 1")
                        if(depth LESS 0)
                            set(why "climbs out of ${FOLDER}/")
                            break()
                        endif()
                    elseif(NOT part STREQUAL "." AND NOT part STREQUAL "")
                        math(EXPR depth "${depth} + 1")
                    endif()
                endforeach()
                if(NOT why AND NOT EXISTS ${dir}/${path})
                    set(why "names no file inside ${FOLDER}/, so the compiler would look under the include root")
                endif()
            endif()
        endif()
        if(why)
            string(STRIP "${line}" line)
            list(APPEND offences "  ${shown}: ${line}  (${why})")
        endif()
    endforeach()
endforeach()

if(offences)
    list(JOIN offences "\n" listing)
    message(FATAL_ERROR "Includes that get around the layers in ${FOLDER}/ (name a file from the layer's "
                        "include root, such as \"model/...\", or beside the including file; what a forbidden "
                        "header declares, through the interfaces the layer is given):\n${listing}")
endif()
file(TOUCH ${STAMP})
