# MuPDF, the PDF engine, as built by scripts/setup.d/mupdf.sh: static libraries and headers in a
# per-machine cache that every clone shares. The folder is named after scripts/setup.d/mupdf.version
# (upstream version and a hash of the whole file), read here and by the setup script alike, so a
# build never links a MuPDF made from another recipe. VELDRA_MUPDF_DIR (CMake or environment)
# points elsewhere. Provides MuPDF::mupdf.
set(mupdf_version_file ${PROJECT_SOURCE_DIR}/scripts/setup.d/mupdf.version)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${mupdf_version_file})
file(STRINGS ${mupdf_version_file} mupdf_upstream REGEX "^upstream=")
string(REPLACE "upstream=" "" mupdf_upstream "${mupdf_upstream}")
file(STRINGS ${mupdf_version_file} mupdf_link_libs REGEX "^link_libs=")
string(REGEX REPLACE "^link_libs=\"(.*)\"$" "\\1" mupdf_link_libs "${mupdf_link_libs}")
separate_arguments(mupdf_link_libs UNIX_COMMAND "${mupdf_link_libs}")
# The FZ_ settings MuPDF was compiled with also shape its headers (FZ_ENABLE_ICC changes the
# layout of fz_context), so every file that includes them sees the same.
file(STRINGS ${mupdf_version_file} mupdf_xcflags REGEX "^xcflags=")
string(REGEX MATCHALL "-DFZ_[A-Za-z0-9_]+(=[^ \"]*)?" mupdf_defines "${mupdf_xcflags}")
list(TRANSFORM mupdf_defines REPLACE "^-D" "")
file(SHA256 ${mupdf_version_file} mupdf_hash)
string(SUBSTRING ${mupdf_hash} 0 16 mupdf_hash)
set(VELDRA_MUPDF_KEY ${mupdf_upstream}-${mupdf_hash})

# Empty means the default for the current mupdf.version, worked out at every configure so a new
# recipe is never served an old folder remembered in the cache.
set(VELDRA_MUPDF_DIR "" CACHE PATH "MuPDF build folder (empty: the per-machine cache)")
if(VELDRA_MUPDF_DIR)
  set(mupdf_dir ${VELDRA_MUPDF_DIR})
elseif(DEFINED ENV{VELDRA_MUPDF_DIR} AND NOT "$ENV{VELDRA_MUPDF_DIR}" STREQUAL "")
  set(mupdf_dir $ENV{VELDRA_MUPDF_DIR})
else()
  set(mupdf_dir $ENV{HOME}/.cache/veldra/mupdf-${VELDRA_MUPDF_KEY})
endif()
if(NOT EXISTS ${mupdf_dir}/stamp)
  message(FATAL_ERROR "MuPDF ${VELDRA_MUPDF_KEY} is not built in ${mupdf_dir}; run scripts/setup")
endif()

add_library(MuPDF::third STATIC IMPORTED)
set_target_properties(MuPDF::third PROPERTIES
  IMPORTED_LOCATION ${mupdf_dir}/lib/libmupdf-third.a
  INTERFACE_LINK_LIBRARIES "${mupdf_link_libs}")
add_library(MuPDF::mupdf STATIC IMPORTED)
set_target_properties(MuPDF::mupdf PROPERTIES
  IMPORTED_LOCATION ${mupdf_dir}/lib/libmupdf.a
  INTERFACE_INCLUDE_DIRECTORIES ${mupdf_dir}/include
  INTERFACE_SYSTEM_INCLUDE_DIRECTORIES ${mupdf_dir}/include
  INTERFACE_COMPILE_DEFINITIONS "${mupdf_defines}"
  INTERFACE_LINK_LIBRARIES MuPDF::third)
