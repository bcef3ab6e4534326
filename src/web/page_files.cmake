# cmake -DPAGE_DIR=... -DTEMPLATE=... -P page_files.cmake
# Writes the page's service worker once the page is built: the list of every file the
# page uses and a cache name made from their contents, so that each build gets a cache
# of its own. The measuring harness and its pages are not part of the game's page, and
# stay out of the page a release ships.
file(GLOB_RECURSE files RELATIVE ${PAGE_DIR} LIST_DIRECTORIES false ${PAGE_DIR}/*)
list(SORT files)
list(FILTER files EXCLUDE REGEX "^(service_worker\\.js|measure\\.html|frames\\.html|vexmarch-measure-wave\\..*)$")
set(hashes "")
foreach(name IN LISTS files)
  file(SHA256 ${PAGE_DIR}/${name} hash)
  string(APPEND hashes "${hash} ${name}\n")
endforeach()
string(SHA256 build_hash "${hashes}")
string(SUBSTRING ${build_hash} 0 16 build_hash)
set(CACHE_NAME "vexmarch-${build_hash}")
# The page itself is asked for by its folder's address too.
list(PREPEND files "./")
list(JOIN files "',\n  '" PAGE_FILES)
set(PAGE_FILES "'${PAGE_FILES}'")
configure_file(${TEMPLATE} ${PAGE_DIR}/service_worker.js @ONLY)
