# The GPU side of the 3D view: vertex records, the GL-free vertex-buffer store
# with its marks, and (with OpenGL) the renderer and its view input.
find_package(Qt6 REQUIRED COMPONENTS Core Gui)
find_package(tinyobjloader REQUIRED)

add_library(morvel_view3d_store STATIC
  gizmoobjreader.cpp
  markindex.cpp
  spritetextures.cpp
  storeappends.cpp
  themecolors.cpp
  vertexbufferstore.cpp
  workplaneandgizmo.cpp
)
target_include_directories(morvel_view3d_store PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(morvel_view3d_store PUBLIC morvel_engine morvel_bridge Qt6::Core Qt6::Gui
                      PRIVATE tinyobjloader::tinyobjloader)
morvel_warnings(morvel_view3d_store)
