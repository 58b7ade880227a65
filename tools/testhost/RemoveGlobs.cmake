# cmake -DGLOBS="<glob>;<glob>" -P RemoveGlobs.cmake: removes every file and folder the globs match.
foreach(g IN LISTS GLOBS)
    file(GLOB found LIST_DIRECTORIES true "${g}")
    if(found)
        file(REMOVE_RECURSE ${found})
    endif()
endforeach()
