# The editor's embedded artwork.
file(GLOB OMBREL_RESOURCE_FILES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/resources/*.png
                                                  ${CMAKE_CURRENT_SOURCE_DIR}/resources/*.txt
                                                  ${CMAKE_CURRENT_SOURCE_DIR}/resources/*.bin)
if(OMBREL_RESOURCE_FILES)
    juce_add_binary_data(OmbrelResources NAMESPACE OmbrelData SOURCES ${OMBREL_RESOURCE_FILES})
    target_link_libraries(ombrel_ui_frame PRIVATE OmbrelResources)
endif()
