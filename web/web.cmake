# The page around the browser's build: our own index.html (emcc's would be
# minified by a tool that fails at -O2 here) and the icon as favicon, copied
# beside corvane.js and corvane.wasm, so the build folder is the whole site.
set(CORVANE_WEB_FILES
  "${CMAKE_SOURCE_DIR}/web/index.html=index.html"
  "${CMAKE_SOURCE_DIR}/assets/icons/corvane-32.png=favicon.png")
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
