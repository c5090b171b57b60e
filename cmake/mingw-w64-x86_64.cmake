# Cross build for 64-bit Windows with Debian's mingw-w64 compilers (posix thread model, which
# std::thread and std::mutex need), run under Wine. Used by scripts/windows.sh for the
# libraries and for the product.
#
# ONDREL_WINDOWS_PREFIX: the folder of the static Windows libraries (ogg, vorbis, FLAC, png,
# jpeg, GoogleTest) that scripts/windows-libraries.sh builds.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ONDREL_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ONDREL_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ONDREL_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${ONDREL_MINGW_TRIPLET}-windres)

# try_compile projects read this file again and need the prefix too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ONDREL_WINDOWS_PREFIX)

set(CMAKE_FIND_ROOT_PATH /usr/${ONDREL_MINGW_TRIPLET})
set(ENV{PKG_CONFIG_LIBDIR} "/usr/${ONDREL_MINGW_TRIPLET}/lib/pkgconfig")
if(ONDREL_WINDOWS_PREFIX)
    list(PREPEND CMAKE_FIND_ROOT_PATH "${ONDREL_WINDOWS_PREFIX}")
    set(ENV{PKG_CONFIG_LIBDIR} "${ONDREL_WINDOWS_PREFIX}/lib/pkgconfig:$ENV{PKG_CONFIG_LIBDIR}")
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# JUCE's CMake package is the build machine's (Debian's juce-modules-source); its juceaide is a
# Linux program and runs here as it is.
file(GLOB ONDREL_HOST_JUCE_CONFIG /usr/lib/*-linux-gnu/cmake/JUCE-*/JUCEConfig.cmake)
if(ONDREL_HOST_JUCE_CONFIG)
    list(GET ONDREL_HOST_JUCE_CONFIG 0 ONDREL_HOST_JUCE_CONFIG)
    get_filename_component(JUCE_DIR "${ONDREL_HOST_JUCE_CONFIG}" DIRECTORY)
endif()

# Static links: the plug-in and the programs import only Windows' own DLLs, not the compiler's.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")

# CTest runs the Windows programs through Wine, by way of our launcher (scripts/wine-run-test.sh).
get_filename_component(ONDREL_SOURCE_ROOT "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR "${ONDREL_SOURCE_ROOT}/scripts/wine-run-test.sh")
