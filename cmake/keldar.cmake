# One object library per folder, named after it, from every .cpp file in the folder (main.cpp excepted);
# keldar_libs gathers them into one static library.
function(keldar_folder_library dir)
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
  list(FILTER srcs EXCLUDE REGEX "/main\\.cpp$")
  if(NOT srcs)
    set(srcs ${CMAKE_SOURCE_DIR}/cmake/placeholder.cpp)   # folder whose routines have not come yet
  endif()
  add_library(${dir} OBJECT ${srcs})
  target_include_directories(${dir} PUBLIC ${CMAKE_SOURCE_DIR})
endfunction()
