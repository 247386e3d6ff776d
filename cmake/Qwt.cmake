# Qwt 6.1 ships no CMake package on Debian.
find_path(QWT_INCLUDE_DIR qwt_plot.h PATHS /usr/include/qwt REQUIRED)
find_library(QWT_LIBRARY NAMES qwt-qt5 REQUIRED)
add_library(Qwt::Qwt UNKNOWN IMPORTED)
set_target_properties(Qwt::Qwt PROPERTIES
  IMPORTED_LOCATION ${QWT_LIBRARY}
  INTERFACE_INCLUDE_DIRECTORIES ${QWT_INCLUDE_DIR}
  INTERFACE_SYSTEM_INCLUDE_DIRECTORIES ${QWT_INCLUDE_DIR})
target_link_libraries(Qwt::Qwt INTERFACE Qt5::Widgets)
