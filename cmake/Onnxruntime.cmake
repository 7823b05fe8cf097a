# ONNX Runtime for the optional AI detector, as fetched by scripts/setup.d/onnxruntime.sh.
# Veldra never links the library: it loads it with dlopen at run time (so it runs, without AI,
# where the library is missing) and only needs the headers at build time. The library is
# copied next to every binary of the build tree (the program, the tests and the benchmarks
# look for it beside themselves) and installed next to the program.
set(VELDRA_ORT_DIR ${PROJECT_SOURCE_DIR}/.deps/onnxruntime CACHE PATH "ONNX Runtime headers and library")
if(NOT EXISTS ${VELDRA_ORT_DIR}/include/onnxruntime_cxx_api.h)
  message(FATAL_ERROR "ONNX Runtime headers missing in ${VELDRA_ORT_DIR}; run scripts/setup")
endif()

add_library(onnxruntime_headers INTERFACE)
target_include_directories(onnxruntime_headers SYSTEM INTERFACE ${VELDRA_ORT_DIR}/include)
target_compile_definitions(onnxruntime_headers INTERFACE ORT_API_MANUAL_INIT)

set(VELDRA_ORT_LIBRARY ${VELDRA_ORT_DIR}/lib/libonnxruntime.so.1)
set(ort_copies)
foreach(dir ${PROJECT_BINARY_DIR} ${PROJECT_BINARY_DIR}/tests ${PROJECT_BINARY_DIR}/bench)
  add_custom_command(
    OUTPUT ${dir}/libonnxruntime.so.1
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${VELDRA_ORT_LIBRARY} ${dir}/libonnxruntime.so.1
    DEPENDS ${VELDRA_ORT_LIBRARY}
    COMMENT "Copying ONNX Runtime to ${dir}")
  list(APPEND ort_copies ${dir}/libonnxruntime.so.1)
endforeach()
add_custom_target(onnxruntime_library ALL DEPENDS ${ort_copies})

install(FILES ${VELDRA_ORT_LIBRARY} DESTINATION ${CMAKE_INSTALL_BINDIR})
