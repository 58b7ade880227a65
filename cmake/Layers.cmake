# Our code, one static library per layer, linked one way:
#   model <- store <- link <- ui <- plugin,   and the emulated keyboard (emulator) beside ui,
# where ui is itself layered by folder:
#   ui/frame <- ui/pages <- ui/selectors, ui/library;   ui/frame <- ui/setup.
# Each layer compiles against an include root of its own that holds links to its folder and to the
# layers below it only, so that an include going up the layers does not build; an include that climbs
# out of the layer's folder with .., or that names a header the layer may reach only through its
# interfaces, fails the build as well (cmake/CheckLayerIncludes.cmake).

# JUCE as the shared code target compiled it: its headers (as system headers, so their warnings do
# not hide ours), its definitions and its objects.
add_library(ombrel_juce INTERFACE)
target_include_directories(ombrel_juce SYSTEM INTERFACE $<TARGET_PROPERTY:TZ5Ombrel,INCLUDE_DIRECTORIES>)
target_compile_definitions(ombrel_juce INTERFACE $<TARGET_PROPERTY:TZ5Ombrel,COMPILE_DEFINITIONS>)
target_link_libraries(ombrel_juce INTERFACE $<LINK_ONLY:TZ5Ombrel> juce::juce_recommended_config_flags)

set(OMBREL_LAYER_ROOTS ${CMAKE_BINARY_DIR}/layer-roots)
include(${CMAKE_CURRENT_LIST_DIR}/LayerRoots.cmake)

# ombrel_layer(<library> <folder> FOLDERS <folders it may include from> SOURCES <globs> LINKS <libs>
#              [FORBIDDEN_HEADERS <headers its files may not include directly>])
function(ombrel_layer library folder)
    cmake_parse_arguments(ARG "" "" "FOLDERS;SOURCES;LINKS;FORBIDDEN_HEADERS" ${ARGN})
    ombrel_layer_root(${folder} ${ARG_FOLDERS})
    ombrel_layer_name(${folder} name)
    set(root ${${name}_LAYER_ROOT})
    set(sources)
    foreach(pattern ${ARG_SOURCES})
        file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${pattern})
        list(APPEND sources ${found})
    endforeach()
    add_library(${library} STATIC ${sources})
    # Nothing of ours is called from outside the plug-in: hidden symbols spare every host that loads
    # it the dynamic linker's work on them.
    set_target_properties(${library} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
    # Each layer is compiled as one unit. Every file that includes the framework's graphics headers
    # gets its own copy of the framework's named colours, built when the plug-in is loaded: one set
    # per layer instead of one per file makes loading the plug-in cheaper (and the build quicker).
    set_target_properties(${library} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 0)
    target_include_directories(${library} PRIVATE ${root})
    # JUCE privately: its definitions must not reach the format wrappers, which set their own.
    target_link_libraries(${library} PUBLIC ${ARG_LINKS} PRIVATE ombrel_juce juce::juce_recommended_warning_flags)
    ombrel_layer_includes_check(${folder} ${library} FORBIDDEN_HEADERS ${ARG_FORBIDDEN_HEADERS})
endfunction()

ombrel_layer(ombrel_model model
    SOURCES model/*.cpp)
# The built-in factory records belong to the object model.
include(${CMAKE_SOURCE_DIR}/cmake/FactoryBanks.cmake)

ombrel_layer(ombrel_store store FOLDERS model
    SOURCES store/*.cpp
    LINKS ombrel_model)

ombrel_layer(ombrel_link link FOLDERS model store
    SOURCES link/*.cpp
    LINKS ombrel_store)

# The editor: the frame (main component, shared widgets, the pages' interfaces), then the pages, which
# the selectors and the library build on, and the set-up windows, which need the frame only.
# The editor reaches the controller and its parts only through the roles (link/roles): its files may
# include no other header of link/ but these, which hold no part of the controller: the events it is
# posted, the listener it implements, the clock a receive is timed by, and the receive engine that the
# receive window runs on its ReceiveTarget role. A header added to link/ is forbidden until listed.
set(OMBREL_UI_LINK_HEADERS link/MidiEventCode.h link/stateListener.h link/MillisecondClock.h link/BulkReceiveEngine.h)
file(GLOB_RECURSE OMBREL_UI_FORBIDDEN_HEADERS RELATIVE ${CMAKE_SOURCE_DIR} CONFIGURE_DEPENDS
     ${CMAKE_SOURCE_DIR}/link/*.h ${CMAKE_SOURCE_DIR}/link/*.hpp)
list(FILTER OMBREL_UI_FORBIDDEN_HEADERS EXCLUDE REGEX "^link/roles/")
list(REMOVE_ITEM OMBREL_UI_FORBIDDEN_HEADERS ${OMBREL_UI_LINK_HEADERS})
list(SORT OMBREL_UI_FORBIDDEN_HEADERS)
ombrel_layer(ombrel_ui_frame ui/frame FOLDERS model store link
    SOURCES ui/frame/*.cpp
    LINKS ombrel_link
    FORBIDDEN_HEADERS ${OMBREL_UI_FORBIDDEN_HEADERS})
# The window system's own declarations name things that other files of the layer name too.
set_source_files_properties(${CMAKE_SOURCE_DIR}/ui/frame/WindowEventPump.cpp ${CMAKE_SOURCE_DIR}/ui/frame/OffScreenWatch.cpp
                            PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
ombrel_layer(ombrel_ui_pages ui/pages FOLDERS model store link ui/frame
    SOURCES ui/pages/*.cpp
    LINKS ombrel_ui_frame
    FORBIDDEN_HEADERS ${OMBREL_UI_FORBIDDEN_HEADERS})
ombrel_layer(ombrel_ui_selectors ui/selectors FOLDERS model store link ui/frame ui/pages
    SOURCES ui/selectors/*.cpp
    LINKS ombrel_ui_pages
    FORBIDDEN_HEADERS ${OMBREL_UI_FORBIDDEN_HEADERS})
ombrel_layer(ombrel_ui_library ui/library FOLDERS model store link ui/frame ui/pages
    SOURCES ui/library/*.cpp
    LINKS ombrel_ui_pages
    FORBIDDEN_HEADERS ${OMBREL_UI_FORBIDDEN_HEADERS})
ombrel_layer(ombrel_ui_setup ui/setup FOLDERS model store link ui/frame
    SOURCES ui/setup/*.cpp
    LINKS ombrel_ui_frame
    FORBIDDEN_HEADERS ${OMBREL_UI_FORBIDDEN_HEADERS})
# The whole editor, for the plug-in and the tests.
add_library(ombrel_ui INTERFACE)
target_link_libraries(ombrel_ui INTERFACE ombrel_ui_selectors ombrel_ui_library ombrel_ui_setup)
# A folder of ui/ that is no layer above would not be built at all.
file(GLOB ui_folders LIST_DIRECTORIES true RELATIVE ${CMAKE_SOURCE_DIR}/ui CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/ui/*)
list(REMOVE_ITEM ui_folders frame pages selectors library setup)
if(ui_folders)
    message(FATAL_ERROR "ui/ holds ${ui_folders}, which no layer of cmake/Layers.cmake builds")
endif()
# The editor's artwork.
include(${CMAKE_SOURCE_DIR}/cmake/Resources.cmake)

ombrel_layer(ombrel_plugin plugin FOLDERS model store link ui
    SOURCES plugin/*.cpp
    LINKS ombrel_ui)
# The processor's side of the VST 2 entry reads the host's events in their VST 2 form.
target_link_libraries(ombrel_plugin PUBLIC ombrel_fst)

# The emulated keyboard and its virtual ports: a stand-in for the hardware, apart from the product.
# Its registration is an object of its own, linked into the programs that offer it.
ombrel_layer(ombrel_emulator emulator FOLDERS model store link
    SOURCES emulator/*.cpp
    LINKS ombrel_link)
get_target_property(emulator_sources ombrel_emulator SOURCES)
list(REMOVE_ITEM emulator_sources ${CMAKE_SOURCE_DIR}/emulator/EmulatorRegistration.cpp)
set_property(TARGET ombrel_emulator PROPERTY SOURCES ${emulator_sources})
add_library(ombrel_emulator_registration OBJECT ${CMAKE_SOURCE_DIR}/emulator/EmulatorRegistration.cpp)
target_include_directories(ombrel_emulator_registration PRIVATE ${OMBREL_LAYER_ROOTS}/emulator)
target_link_libraries(ombrel_emulator_registration PUBLIC ombrel_emulator PRIVATE ombrel_juce)
add_dependencies(ombrel_emulator_registration ombrel_emulator_includes)

# The plug-in's formats: the product layers and the emulated keyboard (offered only when the
# environment asks for it).
foreach(format TZ5Ombrel_VST TZ5Ombrel_Standalone)
    target_link_libraries(${format} PRIVATE ombrel_plugin ombrel_emulator_registration)
endforeach()

# The emulated keyboard as the formats have it, registration included, with its include root: for
# the test programs and benchmarks that use it.
add_library(ombrel_emulator_registered INTERFACE)
target_link_libraries(ombrel_emulator_registered INTERFACE ombrel_emulator)
target_sources(ombrel_emulator_registered INTERFACE $<TARGET_OBJECTS:ombrel_emulator_registration>)
target_include_directories(ombrel_emulator_registered INTERFACE ${OMBREL_LAYER_ROOTS}/emulator)

# The tools that draw the artwork and write the fixtures link OmbrelCore: every layer, the emulated
# keyboard, and the source root to include from. Tests and benchmarks link only the layers they use.
add_library(OmbrelCore INTERFACE)
target_link_libraries(OmbrelCore INTERFACE ombrel_plugin ombrel_emulator ombrel_juce)
target_sources(OmbrelCore INTERFACE $<TARGET_OBJECTS:ombrel_emulator_registration>)
target_include_directories(OmbrelCore INTERFACE ${CMAKE_SOURCE_DIR})
