# cmake -DFROM=BUILD -DTO=SITE -DFILES=a,b,... -DWORKER=sw.js -P site.cmake
# Makes SITE hold exactly FILES, copied from BUILD, and sw.js, whose cache
# list is FILES and whose version is the hash of their names and contents.
# index.html is told corvane.wasm's size, for its progress bar.
string(REPLACE "," ";" files "${FILES}")
file(REMOVE_RECURSE "${TO}")
file(MAKE_DIRECTORY "${TO}")
file(SIZE "${FROM}/corvane.wasm" CORVANE_WASM_BYTES)
set(sums "")
set(names "")
foreach(file ${files})
  if(file STREQUAL "index.html")
    configure_file("${FROM}/${file}" "${TO}/${file}" @ONLY)
  else()
    file(COPY_FILE "${FROM}/${file}" "${TO}/${file}")
  endif()
  file(SHA256 "${TO}/${file}" sum)
  string(APPEND sums "${sum}  ${file}\n")
  string(APPEND names "  \"${file}\",\n")
endforeach()
string(SHA256 version "${sums}")
string(SUBSTRING "${version}" 0 16 CORVANE_SITE_VERSION)
set(CORVANE_SITE_FILES "${names}")
configure_file("${WORKER}" "${TO}/sw.js" @ONLY)
