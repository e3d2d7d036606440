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
