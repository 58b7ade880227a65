# What a run that must run every test (OMBREL_CI set, as scripts/test does) makes of a test whose
# display, pointer input, emulated keyboard or Ardour is missing: a failure, never a pass by
# skipping. And the suites that need the keyboard are listed only inside host.emulated, where they
# have it.
#   -DCASE=listing|keyboard|display|pointer|ardour -DHOST_TESTS=<host test program> -DCTEST=<ctest>
#   -DTESTS_DIR=<the tests' build folder> -DSUITES=<the keyboard suites' gtest filter> -DWITH_DISPLAY=<script>
#   -DARDOUR_SESSION_TEST=<the Ardour check's script> -DPLUGIN=<the plug-in build>

# Runs the host test program on the filter (behind the commands in prefix, if any) with the
# environment changes given; it must end in a failure that names what is missing, nothing skipped.
set(prefix)
function(expect_failure filter missing)
    execute_process(COMMAND ${prefix} ${CMAKE_COMMAND} -E env --unset=OMBREL_EMULATED_KEYBOARD OMBREL_CI=1 ${ARGN}
                            ${HOST_TESTS} --gtest_filter=${filter}
                    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out TIMEOUT 240)
    message("${out}")
    if(result EQUAL 0)
        message(FATAL_ERROR "${filter} passed without its ${missing}")
    endif()
    if(NOT out MATCHES "missing in a run that must run every test" OR NOT out MATCHES "${missing}")
        message(FATAL_ERROR "${filter} did not fail for want of its ${missing} (status ${result})")
    endif()
    if(out MATCHES "\\[  SKIPPED \\]")
        message(FATAL_ERROR "${filter} skipped a test")
    endif()
endfunction()

if(CASE STREQUAL "listing")
    execute_process(COMMAND ${CTEST} -N WORKING_DIRECTORY ${TESTS_DIR}
                    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out TIMEOUT 120)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "ctest -N failed (${result}):\n${out}")
    endif()
    if(NOT out MATCHES "Test +#[0-9]+: host\\.emulated\n")
        message(FATAL_ERROR "host.emulated is not listed:\n${out}")
    endif()
    string(REPLACE ":" ";" suites "${SUITES}")
    foreach(suite ${suites})
        string(REGEX REPLACE "\\.?\\*$" "" name "${suite}")
        if(out MATCHES "Test +#[0-9]+: (host\\.${name}[A-Za-z0-9_]*\\.[^\n]*)")
            message(FATAL_ERROR "${CMAKE_MATCH_1} is listed on its own, where it only skips")
        endif()
    endforeach()
elseif(CASE STREQUAL "keyboard")
    # Their SetUp looks for the keyboard first, display or not.
    expect_failure("HostedEvents.*:HostedMixer.*" "emulated keyboard")
elseif(CASE STREQUAL "display")
    expect_failure("HostEditorWindow.OpensIdlesClosesAndOpensAgain" "display" --unset=DISPLAY)
elseif(CASE STREQUAL "ardour")
    # The Ardour check with an interpreter that is not there: a failure that names it where every
    # test must run, a skip (status 77, which CTest reports as skipped) elsewhere.
    execute_process(COMMAND ${CMAKE_COMMAND} -E env OMBREL_CI=1 OMBREL_ARDOUR_LUA=ombrel-no-such-ardour-lua
                            ${ARDOUR_SESSION_TEST} ${PLUGIN}
                    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out TIMEOUT 60)
    message("${out}")
    if(result EQUAL 0 OR result EQUAL 77)
        message(FATAL_ERROR "the Ardour check did not fail without Ardour (status ${result})")
    endif()
    if(NOT out MATCHES "missing in a run that must run every test" OR NOT out MATCHES "ombrel-no-such-ardour-lua")
        message(FATAL_ERROR "the Ardour check did not fail for want of Ardour (status ${result})")
    endif()
    execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=OMBREL_CI OMBREL_ARDOUR_LUA=ombrel-no-such-ardour-lua
                            ${ARDOUR_SESSION_TEST} ${PLUGIN}
                    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out TIMEOUT 60)
    if(NOT result EQUAL 77)
        message(FATAL_ERROR "outside a run that must run every test the Ardour check did not skip (status ${result}):\n${out}")
    endif()
elseif(CASE STREQUAL "pointer")
    # A display of its own without the extension that moves the pointer.
    set(prefix ${CMAKE_COMMAND} -E env "OMBREL_XVFB_ARGS=-extension XTEST" ${WITH_DISPLAY})
    expect_failure("HostEditorWindow.ASizeChosenWithTheCornerIsTheNextEditorsSize" "XTest")
else()
    message(FATAL_ERROR "unknown case ${CASE}")
endif()
