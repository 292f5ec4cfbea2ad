morvel_qt_test(app_view3d_store_tests
  SOURCES
    vertexbufferstore_test.cpp
    workplaneandgizmo_test.cpp
    marks_test.cpp
    spritetextures_test.cpp
  LIBS morvel_view3d_store)
target_compile_definitions(app_view3d_store_tests PRIVATE MORVEL_VIEW3D_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/data")
