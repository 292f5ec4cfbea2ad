morvel_qt_test(app_view3d_store_tests OFFSCREEN
  SOURCES
    vertexbufferstore_test.cpp
    workplaneandgizmo_test.cpp
    marks_test.cpp
    storeappends_test.cpp
    spritetextures_test.cpp
  LIBS morvel_view3d_store)
morvel_qt_test(app_view3d_input_tests OFFSCREEN
  SOURCES viewinputhandler_test.cpp cameraupdate_test.cpp
  LIBS morvel_view3d_render Qt6::Test)
target_compile_definitions(app_view3d_store_tests PRIVATE MORVEL_VIEW3D_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/data")

# Frames of the OpenGL renderer: they need a display (Xvfb), so they carry the label gl.
add_executable(app_view3d_render_tests renderview_test.cpp renderframes_test.cpp view3dfactory_test.cpp)
target_link_libraries(app_view3d_render_tests PRIVATE morvel_qt_test_support morvel_view3d_render Qt6::Test)
morvel_warnings(app_view3d_render_tests)
gtest_discover_tests(app_view3d_render_tests DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120 LABELS gl)
target_compile_definitions(app_view3d_render_tests PRIVATE
  MORVEL_RESOURCE_DIR="${MORVEL_RESOURCE_DIR}"
  MORVEL_FRAME_DIR="${CMAKE_CURRENT_BINARY_DIR}/frames"
  MORVEL_VIEW3D_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/data")
add_dependencies(app_view3d_render_tests morvel_font_resources)
if(TARGET morvel_gizmo_resources)
  add_dependencies(app_view3d_render_tests morvel_gizmo_resources)
endif()
