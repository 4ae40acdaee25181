# Helpers shared by the folders' CMakeLists.

# Place a libhidapi.so link to the system's hidraw backend in `dir`, so a
# program started from there finds the real library as "<appdir>/hidapi".
function(korvane_link_system_hidapi dir)
    find_file(KORVANE_SYSTEM_HIDAPI NAMES libhidapi-hidraw.so.0
        PATHS /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE} /usr/lib /usr/local/lib)
    if(KORVANE_SYSTEM_HIDAPI)
        file(MAKE_DIRECTORY ${dir})
        file(CREATE_LINK ${KORVANE_SYSTEM_HIDAPI} ${dir}/libhidapi.so SYMBOLIC)
    else()
        message(WARNING "libhidapi-hidraw.so.0 not found: Korvane will run without USB")
    endif()
endfunction()

# One Qt Test executable per area, run by CTest under the offscreen platform.
# Every test gets its own application folder at run time (see tests/support).
function(korvane_add_test name)
    cmake_parse_arguments(KT "" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${KT_SOURCES})
    target_link_libraries(${name} PRIVATE korvane_testsupport korvane_core Qt5::Test ${KT_LIBS})
    add_test(NAME ${name} COMMAND ${name})
    if(NOT KT_TIMEOUT)
        set(KT_TIMEOUT 600)
    endif()
    set_tests_properties(${name} PROPERTIES TIMEOUT ${KT_TIMEOUT}
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;KORVANE_TEST_RUN=1")
endfunction()

# Generate the ui_<name>.h of each Designer form of `target` in a build step of
# its own, with the form as its input. Qt's automatic uic regenerates the
# header inside one opaque step that the build tool does not know produces it:
# after a form changed, the objects that include the header were rebuilt only
# by a second build. The header folder is public, so a test that includes a
# form's header finds it too and is rebuilt with it.
function(korvane_add_forms target)
    set(outdir ${CMAKE_CURRENT_BINARY_DIR}/${target}_forms)
    file(MAKE_DIRECTORY ${outdir})
    foreach(form ${ARGN})
        get_filename_component(input ${form} ABSOLUTE)
        get_filename_component(name ${form} NAME_WE)
        set(header ${outdir}/ui_${name}.h)
        add_custom_command(OUTPUT ${header}
            COMMAND Qt5::uic -o ${header} ${input}
            MAIN_DEPENDENCY ${input}
            COMMENT "Generating ui_${name}.h"
            VERBATIM)
        target_sources(${target} PRIVATE ${header})
    endforeach()
    target_include_directories(${target} PUBLIC ${outdir})
endfunction()
