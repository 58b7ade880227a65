# The built-in program, multi and effect-chain records: made at build time by our generator from
# the readable description and compiled into the shared code.
add_executable(ombrel_factorygen ${CMAKE_CURRENT_SOURCE_DIR}/tools/factorygen/FactoryGen.cpp)

set(OMBREL_FACTORY_DESCRIPTION ${CMAKE_CURRENT_SOURCE_DIR}/tools/factorygen/factory_banks.txt)
set(OMBREL_FACTORY_SOURCE ${CMAKE_CURRENT_BINARY_DIR}/generated/FactoryRecordsData.cpp)
add_custom_command(
    OUTPUT ${OMBREL_FACTORY_SOURCE}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/generated
    COMMAND ombrel_factorygen ${OMBREL_FACTORY_DESCRIPTION} ${OMBREL_FACTORY_SOURCE}
    DEPENDS ombrel_factorygen ${OMBREL_FACTORY_DESCRIPTION}
    COMMENT "Generating the built-in factory records"
    VERBATIM)
target_sources(ombrel_model PRIVATE ${OMBREL_FACTORY_SOURCE})
