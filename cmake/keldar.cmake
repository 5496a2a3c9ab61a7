# The libraries. Each folder is an OBJECT library named after it, from every .cpp file in the folder
# (main.cpp and the files of its parts excepted), with the folders it uses (USES, each listed under "Uses"
# in its README). A part (keldar_part) is a few files of a folder that a folder below calls: the calls the
# system itself makes upward (listed under "Upward" in the caller's README). The folder below uses the
# part, not the whole folder above; where the part calls down again, the cycle is the part's own USES.
# keldar_libs gathers every object into one static library for the executables, whose members the linker
# takes as they are needed. Test binaries and the link checks link_<folder> link the objects of a folder
# and of what it uses, and nothing else: a call upward that no USES lists fails to link.

function(keldar_register name)
  set_property(GLOBAL APPEND PROPERTY KELDAR_OBJECT_LIBRARIES ${name})
  set_property(GLOBAL PROPERTY KELDAR_USES_${name} ${ARGN})
endfunction()

# keldar_part(NAME FOLDER FILES file... [USES library...]): the files (without .cpp) of FOLDER as NAME.
function(keldar_part name dir)
  cmake_parse_arguments(P "" "" "FILES;USES" ${ARGN})
  set(srcs)
  foreach(f ${P_FILES})
    list(APPEND srcs ${CMAKE_SOURCE_DIR}/${dir}/${f}.cpp)
  endforeach()
  add_library(${name} OBJECT ${srcs})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  set_property(GLOBAL APPEND PROPERTY KELDAR_PART_SOURCES ${srcs})
  keldar_register(${name} ${P_USES})
endfunction()

# keldar_folder_library(FOLDER [USES library...]): the folder's library (its parts among USES where it
# calls them).
function(keldar_folder_library dir)
  cmake_parse_arguments(F "" "" "USES" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
  list(FILTER srcs EXCLUDE REGEX "/main\\.cpp$")
  get_property(claimed GLOBAL PROPERTY KELDAR_PART_SOURCES)
  if(claimed)
    list(REMOVE_ITEM srcs ${claimed})
  endif()
  if(NOT srcs)
    set(srcs ${CMAKE_SOURCE_DIR}/cmake/placeholder.cpp)   # folder whose routines have not come yet
  endif()
  add_library(${dir} OBJECT ${srcs})
  target_include_directories(${dir} PUBLIC ${CMAKE_SOURCE_DIR})
  keldar_register(${dir} ${F_USES})
endfunction()

# keldar_link_objects(TARGET library...): links TARGET with the objects of the libraries and of every
# library they use, directly or through others.
function(keldar_link_objects target)
  set(todo ${ARGN})
  set(done)
  while(todo)
    list(POP_FRONT todo lib)
    if(lib IN_LIST done)
      continue()
    endif()
    list(APPEND done ${lib})
    get_property(uses GLOBAL PROPERTY KELDAR_USES_${lib})
    list(APPEND todo ${uses})
  endwhile()
  target_link_libraries(${target} PRIVATE ${done} ${LAPACK_LIBRARIES} ${BLAS_LIBRARIES} m)
endfunction()
