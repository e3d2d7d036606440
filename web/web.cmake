# The page around the browser's build: our own index.html (emcc's would be
# minified by a tool that fails at -O2 here), its script, the app manifest and
# icons, copied beside corvane.js and corvane.wasm (the icons recompressed by
# zopflipng: the same pixels in fewer bytes).
find_program(CORVANE_ZOPFLIPNG zopflipng REQUIRED)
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
  set(copy ${CMAKE_COMMAND} -E copy ${from} ${CMAKE_BINARY_DIR}/${to})
  if(to MATCHES "[.]png$")
    set(copy ${CORVANE_ZOPFLIPNG} -y ${from} ${CMAKE_BINARY_DIR}/${to})
  endif()
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/${to} COMMAND ${copy} DEPENDS ${from} VERBATIM)
  list(APPEND copied ${CMAKE_BINARY_DIR}/${to})
endforeach()
add_custom_target(corvane_page ALL DEPENDS ${copied})

# What the page fetches after its first frame, in data/: every picture but the
# start picture packed, the faces cut to the characters the labels can show
# but the bold one, and the track. The program carries those two (carried/).
find_program(CORVANE_HB_SUBSET hb-subset REQUIRED)
set(CORVANE_WEB_DATA ${CMAKE_BINARY_DIR}/data)
list(TRANSFORM CORVANE_PICTURE_LINES REPLACE "^.*\"([^\"]+)\"\\).*$" "\\1" OUTPUT_VARIABLE web_pictures)
set(CORVANE_WEB_LATER_FILES)
foreach(picture ${web_pictures})
  # The start picture goes into the program (resources_wasm.S), not the site.
  set(folder data)
  if(picture STREQUAL "start.bmp")
    set(folder carried)
  else()
    list(APPEND CORVANE_WEB_LATER_FILES data/${picture}.pack)
  endif()
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/${folder}/${picture}.pack
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/${folder}
    COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/tools/web/pack_picture.py ${CORVANE_ASSET_DIR}/${picture}
            ${CMAKE_BINARY_DIR}/${folder}/${picture}.pack
    DEPENDS ${CORVANE_ASSET_DIR}/${picture} ${CMAKE_SOURCE_DIR}/tools/web/pack_picture.py VERBATIM)
endforeach()
foreach(face ${CORVANE_FONTS})
  # The bold face goes into the program: the first frame's marks (Muted with
  # ?mute, Replay with ?replay) are drawn with it.
  set(folder data)
  if(face STREQUAL "DejaVuSans-Bold.ttf")
    set(folder carried)
  else()
    list(APPEND CORVANE_WEB_LATER_FILES data/${face})
  endif()
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/${folder}/${face}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/${folder}
    COMMAND ${CORVANE_HB_SUBSET} --notdef-outline --unicodes=${CORVANE_WEB_FACE_CHARACTERS}
            --output-file=${CMAKE_BINARY_DIR}/${folder}/${face} ${CORVANE_FONT_DIR}/${face}
    DEPENDS ${CORVANE_FONT_DIR}/${face} VERBATIM)
endforeach()
add_custom_command(OUTPUT ${CORVANE_WEB_DATA}/Intro.mp3
  COMMAND ${CMAKE_COMMAND} -E copy ${CORVANE_ASSET_DIR}/Intro.mp3 ${CORVANE_WEB_DATA}/Intro.mp3
  DEPENDS ${CORVANE_ASSET_DIR}/Intro.mp3 VERBATIM)
# The track first: the largest by far, it starts on the first connection.
list(PREPEND CORVANE_WEB_LATER_FILES data/Intro.mp3)
list(TRANSFORM CORVANE_WEB_LATER_FILES PREPEND "${CMAKE_BINARY_DIR}/" OUTPUT_VARIABLE later)
add_custom_target(corvane_page_data ALL DEPENDS ${later} ${CMAKE_BINARY_DIR}/carried/start.bmp.pack
  ${CMAKE_BINARY_DIR}/carried/DejaVuSans-Bold.ttf)
add_dependencies(corvane_resources corvane_page_data)
add_dependencies(corvane_pictures corvane_page_data)
# Their list, for web/files.js, goes into corvane.js.
list(JOIN CORVANE_WEB_LATER_FILES "\", \"" quoted)
file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/later_files.js CONTENT "Module.laterFiles = [\"${quoted}\"];\n")
target_link_options(corvane PRIVATE "SHELL:--pre-js ${CMAKE_BINARY_DIR}/later_files.js"
  "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/web/files.js")
set_property(TARGET corvane APPEND PROPERTY LINK_DEPENDS ${CMAKE_BINARY_DIR}/later_files.js ${CMAKE_SOURCE_DIR}/web/files.js)

# Every file of the page (relative to this build folder): what site/ holds and
# what the service worker caches on the first visit.
set(CORVANE_WEB_SITE_FILES index.html app.js manifest.webmanifest favicon.png icon-192.png icon-512.png
  corvane.js corvane.wasm ${CORVANE_WEB_LATER_FILES})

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
add_dependencies(corvane_site corvane corvane_page corvane_page_data)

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

# Beside it, the least page that presents on the browser's animation frames
# (bench/web/frames.cpp), the floor of the page's CPU while playing.
corvane_add_executable(corvane-frames bench/web/frames.cpp bench/web/floor_picture.S)
target_link_libraries(corvane-frames PRIVATE PkgConfig::SDL2)
target_link_options(corvane-frames PRIVATE -sINITIAL_MEMORY=64MB -sALLOW_MEMORY_GROWTH=1 -sENVIRONMENT=web)
set_target_properties(corvane-frames PROPERTIES SUFFIX ".js" OUTPUT_NAME frames RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/bench/frames.html
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/bench/web/frames.html ${CMAKE_BINARY_DIR}/bench/frames.html
  DEPENDS ${CMAKE_SOURCE_DIR}/bench/web/frames.html VERBATIM)
add_custom_target(corvane_frames_page ALL DEPENDS ${CMAKE_BINARY_DIR}/bench/frames.html)
