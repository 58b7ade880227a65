# The VST 2 declarations come from the fst headers (<pluginterfaces/fst/...>, Debian's fst-dev).
# Target ombrel_fst puts them on the include path. On Linux they are in the system's include path
# already; a Windows build must not see the build machine's /usr/include, so there the one folder
# is linked into a generated include directory of its own.
set(OMBREL_FST_DIR /usr/include/pluginterfaces/fst CACHE PATH "The fst headers (aeffect.h, aeffectx.h)")
if(NOT EXISTS ${OMBREL_FST_DIR}/aeffectx.h)
    message(FATAL_ERROR "fst headers not found in ${OMBREL_FST_DIR} (install fst-dev)")
endif()

add_library(ombrel_fst INTERFACE)
if(WIN32)
    set(fst_include ${CMAKE_BINARY_DIR}/fst-include)
    file(MAKE_DIRECTORY ${fst_include}/pluginterfaces)
    file(REMOVE ${fst_include}/pluginterfaces/fst)
    file(CREATE_LINK ${OMBREL_FST_DIR} ${fst_include}/pluginterfaces/fst SYMBOLIC COPY_ON_ERROR)
    target_include_directories(ombrel_fst INTERFACE ${fst_include})
endif()
# The opcode numbers hosts speak where fst has stand-ins: <pluginterfaces/standard/VstNumbers.h>.
target_include_directories(ombrel_fst INTERFACE ${CMAKE_CURRENT_SOURCE_DIR}/vst2shim)
# The headers mark their own open questions with #warning (which GCC 12 cannot silence by pragma in
# C++): every target that includes them leaves those out, and no code of ours uses #warning.
target_compile_options(ombrel_fst INTERFACE $<$<CXX_COMPILER_ID:GNU>:-Wno-cpp> $<$<CXX_COMPILER_ID:Clang>:-Wno-\#warnings>)
