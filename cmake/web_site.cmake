# Finishes the browser page in SITE: writes its service worker from TEMPLATE with the list of
# the page's files and a build stamp made from their contents, so that a changed build brings
# a changed worker, which replaces the cached files.
#   cmake -DSITE=dir -DTEMPLATE=web/sw.js -P web_site.cmake
file(GLOB files RELATIVE ${SITE} ${SITE}/*)
list(REMOVE_ITEM files sw.js)
list(SORT files)
set(stamp "")
set(list "")
foreach(name ${files})
  file(SHA256 ${SITE}/${name} hash)
  string(APPEND stamp "${name} ${hash}\n")
  string(APPEND list "  '${name}',\n")
endforeach()
string(SHA256 stamp "${stamp}")
string(SUBSTRING ${stamp} 0 16 GUBBOS_BUILD)
set(GUBBOS_FILES "${list}")
configure_file(${TEMPLATE} ${SITE}/sw.js @ONLY)
