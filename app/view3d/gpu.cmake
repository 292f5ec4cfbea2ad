# The GPU side of the 3D view: vertex records, the GL-free vertex-buffer store
# with its marks, and (with OpenGL) the renderer and its view input.
find_package(Qt6 REQUIRED COMPONENTS Core Gui)

add_library(morvel_view3d_store STATIC
  markindex.cpp
  spritetextures.cpp
  storeappends.cpp
  themecolors.cpp
  vertexbufferstore.cpp
  workplaneandgizmo.cpp
)
target_include_directories(morvel_view3d_store PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(morvel_view3d_store PUBLIC morvel_engine morvel_bridge Qt6::Core Qt6::Gui)
morvel_warnings(morvel_view3d_store)

# The OpenGL renderer.
find_package(Qt6 REQUIRED COMPONENTS Widgets OpenGL OpenGLWidgets)
add_library(morvel_view3d_render STATIC
  cameraupdate.cpp
  frameuniforms.cpp
  glshaderprograms.cpp
  glvertexbuffers.cpp
  renderview.cpp
  screenshotreadback.cpp
  viewinputhandler.cpp
  view3dfactory.cpp
)
qt_add_resources(morvel_view3d_render view3d_shaders
  PREFIX /view3d/shaders
  BASE shaders
  FILES
    shaders/gpurecords.glsl
    shaders/triangle.vert shaders/triangle.frag
    shaders/transparenttriangle.vert shaders/transparenttriangle.frag
    shaders/overlapped.vert shaders/overlapped.frag
    shaders/polylinemesh.vert shaders/polylinemesh.frag
    shaders/axismesh.vert shaders/axismesh.frag
    shaders/gizmo.vert shaders/gizmo.frag
    shaders/workplane.vert shaders/workplane.frag
    shaders/symbol.vert shaders/symbol.frag
    shaders/text.vert shaders/text.frag
    shaders/contour.vert shaders/contour.frag)
target_link_libraries(morvel_view3d_render PUBLIC morvel_view3d morvel_view3d_store morvel_control Qt6::Widgets Qt6::OpenGL
                      Qt6::OpenGLWidgets)
morvel_warnings(morvel_view3d_render)
