# The Windows build's extras: the icon and version resources, and the portable
# zip and the installer (`make windows`). Included from the top-level
# CMakeLists.txt when cross-building.
set(CORVANE_WIN_DIR ${CMAKE_CURRENT_LIST_DIR})
set(CORVANE_WIN_OUT ${CMAKE_BINARY_DIR}/windows)
file(MAKE_DIRECTORY ${CORVANE_WIN_OUT})

# The game is a window program: no console of its own opens with it.
set_target_properties(corvane PROPERTIES WIN32_EXECUTABLE ON)
target_link_libraries(corvane PRIVATE shell32 ole32)

# A multi-size .ico from the desktop icons our generator draws.
set(CORVANE_ICO ${CORVANE_WIN_OUT}/corvane.ico)
set(CORVANE_ICON_PNGS)
foreach(size 16 32 48 64 128 256)
  list(APPEND CORVANE_ICON_PNGS ${CMAKE_SOURCE_DIR}/assets/icons/corvane-${size}.png)
endforeach()
add_custom_command(OUTPUT ${CORVANE_ICO}
  COMMAND convert ${CORVANE_ICON_PNGS} ${CORVANE_ICO}
  DEPENDS ${CORVANE_ICON_PNGS} VERBATIM)
add_custom_target(corvane_ico DEPENDS ${CORVANE_ICO})

foreach(program corvane corvane-sim)
  set(CORVANE_RC_NAME ${program})
  if(program STREQUAL corvane)
    set(CORVANE_RC_DESCRIPTION "Corvane")
    set(CORVANE_RC_ICON "1 ICON \"${CORVANE_ICO}\"")
  else()
    set(CORVANE_RC_DESCRIPTION "Corvane without a window, driven by a script")
    set(CORVANE_RC_ICON "")
  endif()
  configure_file(${CORVANE_WIN_DIR}/corvane.rc.in ${CORVANE_WIN_OUT}/${program}.rc @ONLY)
  target_sources(${program} PRIVATE ${CORVANE_WIN_OUT}/${program}.rc)
  set_source_files_properties(${CORVANE_WIN_OUT}/${program}.rc PROPERTIES OBJECT_DEPENDS ${CORVANE_ICO})
  add_dependencies(${program} corvane_ico)
endforeach()

# What the zip and the installer carry, by name, so the uninstaller can remove
# exactly these. The libraries come from tools/windows/deps.sh's prefix.
find_file(CORVANE_WINPTHREAD_DLL libwinpthread-1.dll PATHS /usr/x86_64-w64-mingw32/lib NO_DEFAULT_PATH REQUIRED)
set(CORVANE_DLLS SDL2.dll SDL2_mixer.dll SDL2_ttf.dll libmpg123-0.dll)
set(CORVANE_DLL_FILES)
foreach(dll ${CORVANE_DLLS})
  find_file(CORVANE_DLL_${dll} ${dll} PATH_SUFFIXES bin REQUIRED)
  list(APPEND CORVANE_DLL_FILES ${CORVANE_DLL_${dll}})
endforeach()
list(APPEND CORVANE_DLL_FILES ${CORVANE_WINPTHREAD_DLL})
set(CORVANE_LICENSES
  "corvane.txt|${CMAKE_SOURCE_DIR}/dist/copyright"
  "SDL2.txt|${CORVANE_DEPS_PREFIX}/licenses/libsdl2/copyright"
  "SDL2_mixer.txt|${CORVANE_DEPS_PREFIX}/licenses/libsdl2-mixer/copyright"
  "SDL2_ttf.txt|${CORVANE_DEPS_PREFIX}/licenses/libsdl2-ttf/copyright"
  "FreeType.txt|${CORVANE_DEPS_PREFIX}/licenses/freetype/copyright"
  "HarfBuzz.txt|${CORVANE_DEPS_PREFIX}/licenses/harfbuzz/copyright"
  "mpg123.txt|${CORVANE_DEPS_PREFIX}/licenses/mpg123/copyright"
  "LGPL-2.1.txt|/usr/share/common-licenses/LGPL-2.1"
  "DejaVu-fonts.txt|/usr/share/doc/fonts-dejavu-core/copyright"
  "MinGW-w64-runtime.txt|/usr/share/doc/mingw-w64-common/copyright"
  "GCC-runtime.txt|/usr/share/doc/gcc-mingw-w64-base/copyright")

set(CORVANE_PACKAGE_NAME corvane-${PROJECT_VERSION})
set(CORVANE_STAGE ${CORVANE_WIN_OUT}/stage/${CORVANE_PACKAGE_NAME})
set(CORVANE_ZIP ${CMAKE_BINARY_DIR}/corvane-${PROJECT_VERSION}-windows-x64.zip)
set(CORVANE_SETUP_FILE ${CMAKE_BINARY_DIR}/corvane-${PROJECT_VERSION}-setup.exe)
configure_file(${CORVANE_WIN_DIR}/README.txt.in ${CORVANE_WIN_OUT}/README.txt.lf @ONLY)

# Staging: every file once, in the layout both packages share. README.txt gets
# Windows line ends, so Notepad of any age shows it right.
set(stage_commands
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${CORVANE_WIN_OUT}/stage
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CORVANE_STAGE}/licenses
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:corvane> $<TARGET_FILE:corvane-sim> ${CORVANE_DLL_FILES} ${CORVANE_STAGE}
  COMMAND sed "s/$/\\r/" ${CORVANE_WIN_OUT}/README.txt.lf > ${CORVANE_STAGE}/README.txt)
set(nsis_files "")
set(nsis_unfiles "")
foreach(f corvane.exe corvane-sim.exe ${CORVANE_DLLS} libwinpthread-1.dll README.txt)
  string(APPEND nsis_files "File \"${CORVANE_STAGE}/${f}\"\n")
  string(APPEND nsis_unfiles "Delete \"$INSTDIR\\${f}\"\n")
endforeach()
string(APPEND nsis_files "SetOutPath \"$INSTDIR\\licenses\"\n")
foreach(entry ${CORVANE_LICENSES})
  string(REPLACE "|" ";" pair "${entry}")
  list(GET pair 0 name)
  list(GET pair 1 source)
  list(APPEND stage_commands COMMAND sed "s/$/\\r/" ${source} > ${CORVANE_STAGE}/licenses/${name})
  string(APPEND nsis_files "File \"${CORVANE_STAGE}/licenses/${name}\"\n")
  string(APPEND nsis_unfiles "Delete \"$INSTDIR\\licenses\\${name}\"\n")
endforeach()
string(APPEND nsis_files "SetOutPath \"$INSTDIR\"\n")
set(CORVANE_NSIS_FILES ${CORVANE_WIN_OUT}/files.nsh)
set(CORVANE_NSIS_UNFILES ${CORVANE_WIN_OUT}/unfiles.nsh)
file(WRITE ${CORVANE_NSIS_FILES} "${nsis_files}")
file(WRITE ${CORVANE_NSIS_UNFILES} "${nsis_unfiles}")
set(CORVANE_INSTALLED_KB 20000)

# The time the zip and the installer store for every file: SOURCE_DATE_EPOCH
# (`make windows` sets it to the last commit's time), else the last commit's
# time, else the changelog's date. Kept in a file that changes only with it, so
# a new commit repacks and an unchanged one does not.
set(CORVANE_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
if(CORVANE_SOURCE_DATE_EPOCH STREQUAL "" AND EXISTS ${CMAKE_SOURCE_DIR}/.git)
  execute_process(COMMAND git log -1 --format=%ct WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
    OUTPUT_VARIABLE CORVANE_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
endif()
if(CORVANE_SOURCE_DATE_EPOCH STREQUAL "")
  execute_process(COMMAND dpkg-parsechangelog -l ${CMAKE_SOURCE_DIR}/dist/changelog -STimestamp
    OUTPUT_VARIABLE CORVANE_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
endif()
if(NOT CORVANE_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
  message(FATAL_ERROR "No source date for the packages' file times: set SOURCE_DATE_EPOCH (seconds since 1970)")
endif()
set(CORVANE_EPOCH_FILE ${CORVANE_WIN_OUT}/source-date-epoch)
file(CONFIGURE OUTPUT ${CORVANE_EPOCH_FILE} CONTENT "${CORVANE_SOURCE_DATE_EPOCH}\n")
configure_file(${CORVANE_WIN_DIR}/corvane.nsi.in ${CORVANE_WIN_OUT}/corvane.nsi @ONLY)

add_custom_command(OUTPUT ${CORVANE_ZIP} ${CORVANE_SETUP_FILE}
  ${stage_commands}
  # Also sets the staged files' modes and times, which the installer stores.
  COMMAND ${CORVANE_WIN_DIR}/zip.sh ${CORVANE_WIN_OUT}/stage ${CORVANE_PACKAGE_NAME} ${CORVANE_ZIP}
          ${CORVANE_SOURCE_DATE_EPOCH}
  COMMAND makensis -V2 -NOCD ${CORVANE_WIN_OUT}/corvane.nsi
  DEPENDS corvane corvane-sim ${CORVANE_ICO} ${CORVANE_WIN_DIR}/corvane.nsi.in ${CORVANE_WIN_DIR}/README.txt.in
          ${CORVANE_WIN_DIR}/zip.sh ${CORVANE_EPOCH_FILE}
  VERBATIM)

# The sums anyone can compare with a build of their own (`make windows` prints them).
set(CORVANE_SUMS ${CMAKE_BINARY_DIR}/SHA256SUMS)
add_custom_command(OUTPUT ${CORVANE_SUMS}
  COMMAND sha256sum $<TARGET_FILE_NAME:corvane> $<TARGET_FILE_NAME:corvane-sim>
          corvane-${PROJECT_VERSION}-windows-x64.zip corvane-${PROJECT_VERSION}-setup.exe > ${CORVANE_SUMS}
  DEPENDS corvane corvane-sim ${CORVANE_ZIP} ${CORVANE_SETUP_FILE}
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR} VERBATIM)
add_custom_target(windows-packages ALL DEPENDS ${CORVANE_ZIP} ${CORVANE_SETUP_FILE} ${CORVANE_SUMS})
