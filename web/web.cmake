# The page around the browser's build: our own index.html (emcc's would be
# minified by a tool that fails at -O2 here), its script, the app manifest and
# icons, copied beside corvane.js and corvane.wasm.
set(CORVANE_WEB_FILES
  "${CMAKE_SOURCE_DIR}/web/index.html=index.html"
  "${CMAKE_SOURCE_DIR}/web/app.js=app.js"
  "${CMAKE_SOURCE_DIR}/web/manifest.webmanifest=manifest.webmanifest"
  "${CMAKE_SOURCE_DIR}/assets/icons/corvane-32.png=favicon.png"
  "${CMAKE_SOURCE_DIR}/assets/icons/corvane-192.png=icon-192.png"
  "${CMAKE_SOURCE_DIR}/assets/icons/corvane-512.png=icon-512.png")
set(copied)
foreach(pair ${CORVANE_WEB_FILES})
  string(REPLACE "=" ";" pair "${pair}")
  list(GET pair 0 from)
  list(GET pair 1 to)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/${to}
    COMMAND ${CMAKE_COMMAND} -E copy ${from} ${CMAKE_BINARY_DIR}/${to}
    DEPENDS ${from} VERBATIM)
  list(APPEND copied ${CMAKE_BINARY_DIR}/${to})
endforeach()
add_custom_target(corvane_page ALL DEPENDS ${copied})

# Every file of the page (relative to this build folder): what site/ holds and
# what the service worker caches on the first visit.
set(CORVANE_WEB_SITE_FILES index.html app.js manifest.webmanifest favicon.png icon-192.png icon-512.png
  corvane.js corvane.wasm)

# site/: only the page's files, and the service worker, whose version is the
# hash of them all, so a changed file is a new version and never a mix.
set(site_inputs)
foreach(file ${CORVANE_WEB_SITE_FILES})
  list(APPEND site_inputs ${CMAKE_BINARY_DIR}/${file})
endforeach()
string(REPLACE ";" "," site_list "${CORVANE_WEB_SITE_FILES}")
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/site/sw.js
  COMMAND ${CMAKE_COMMAND} -DFROM=${CMAKE_BINARY_DIR} -DTO=${CMAKE_BINARY_DIR}/site -DFILES=${site_list}
          -DWORKER=${CMAKE_SOURCE_DIR}/web/sw.js -P ${CMAKE_SOURCE_DIR}/web/site.cmake
  DEPENDS ${site_inputs} ${CMAKE_SOURCE_DIR}/web/sw.js ${CMAKE_SOURCE_DIR}/web/site.cmake VERBATIM)
add_custom_target(corvane_site ALL DEPENDS ${CMAKE_BINARY_DIR}/site/sw.js)
add_dependencies(corvane_site corvane corvane_page)

# The benchmark's floor page (bench/web): one picture, built the same way.
corvane_add_executable(corvane-floor bench/web/floor.cpp bench/web/floor_picture.S)
set_source_files_properties(bench/web/floor_picture.S PROPERTIES
  COMPILE_OPTIONS "-Wa,-I${CORVANE_ASSET_DIR}" OBJECT_DEPENDS "${CORVANE_ASSET_DIR}/backdrop.bmp")
target_link_libraries(corvane-floor PRIVATE PkgConfig::SDL2)
target_link_options(corvane-floor PRIVATE -sASYNCIFY -sINITIAL_MEMORY=64MB -sALLOW_MEMORY_GROWTH=1 -sENVIRONMENT=web)
set_target_properties(corvane-floor PROPERTIES SUFFIX ".js" OUTPUT_NAME floor RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/bench/floor.html
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/bench/web/floor.html ${CMAKE_BINARY_DIR}/bench/floor.html
  DEPENDS ${CMAKE_SOURCE_DIR}/bench/web/floor.html VERBATIM)
add_custom_target(corvane_floor_page ALL DEPENDS ${CMAKE_BINARY_DIR}/bench/floor.html)
