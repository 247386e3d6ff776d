# Precompiled headers. Most of the time spent compiling the program and its
# tests goes into the same standard, Qt and GoogleTest headers. Each group
# below is precompiled once per build tree and reused by the targets of the
# group; reuse needs the same compile options, so libraries and test
# programs, Qt Core and Qt Widgets code, GoogleTest and Qt Test programs each
# have a group of their own.
option(KRV_PCH "Build with precompiled headers" ON)

set(KRV_PCH_STD <algorithm> <array> <atomic> <chrono> <cstdint> <cstring> <functional> <map> <memory> <mutex>
                <optional> <string> <thread> <utility> <vector>)
set(KRV_PCH_CORE ${KRV_PCH_STD} <QByteArray> <QCoreApplication> <QDir> <QFile> <QFileInfo> <QHash> <QObject>
                 <QString> <QStringList> <QVector>)
set(KRV_PCH_WIDGETS ${KRV_PCH_CORE} <QAction> <QApplication> <QCheckBox> <QComboBox> <QDialog> <QGridLayout>
                    <QGroupBox> <QHBoxLayout> <QHeaderView> <QKeyEvent> <QLabel> <QLineEdit> <QMenu> <QMouseEvent>
                    <QPainter> <QPointer> <QPushButton> <QScreen> <QSpinBox> <QStyle> <QTableView> <QTimer>
                    <QToolButton> <QTreeWidget> <QVBoxLayout> <QWidget>)
# Library groups.
set(KRV_PCH_LIB_CORE ${KRV_PCH_CORE})
set(KRV_PCH_LIB_WIDGETS ${KRV_PCH_WIDGETS})
# Test program groups.
set(KRV_PCH_TEST_PLAIN ${KRV_PCH_STD} <gtest/gtest.h>)
set(KRV_PCH_TEST_CORE ${KRV_PCH_CORE} <gtest/gtest.h>)
set(KRV_PCH_TEST_QT ${KRV_PCH_WIDGETS} <QtTest> <QProgressBar> <QTextEdit>)

# Each group is precompiled by a small target of its own that has only the
# group's compile options: a target that reuses a precompiled header may add
# definitions of its own, but must keep every one the header was built with.
set(KRV_PCH_KIND_LIB_CORE STATIC Qt5::Core)
set(KRV_PCH_KIND_LIB_WIDGETS STATIC Qt5::Widgets)
set(KRV_PCH_KIND_TEST_PLAIN EXECUTABLE GTest::gtest Threads::Threads)
set(KRV_PCH_KIND_TEST_CORE EXECUTABLE Qt5::Core GTest::gtest Threads::Threads)
set(KRV_PCH_KIND_TEST_QT EXECUTABLE Qt5::Widgets Qt5::Test)

# krv_pch(<target> <group>): the target's sources are compiled with the
# group's precompiled headers (LIB_CORE, LIB_WIDGETS, TEST_PLAIN, TEST_CORE
# or TEST_QT).
function(krv_pch target group)
  if(NOT KRV_PCH)
    return()
  endif()
  set(_host krv_pch_${group})
  if(NOT TARGET ${_host})
    set(_kind ${KRV_PCH_KIND_${group}})
    list(POP_FRONT _kind _type)
    set(_src ${CMAKE_BINARY_DIR}/krv_pch/${_host}.cpp)
    if(_type STREQUAL EXECUTABLE)
      file(CONFIGURE OUTPUT ${_src} CONTENT "int main() { return 0; }\n")
      add_executable(${_host} EXCLUDE_FROM_ALL ${_src})
    else()
      file(CONFIGURE OUTPUT ${_src} CONTENT "// Builds the precompiled headers only.\n")
      add_library(${_host} STATIC EXCLUDE_FROM_ALL ${_src})
    endif()
    target_link_libraries(${_host} PRIVATE ${_kind})
    if(_type STREQUAL EXECUTABLE)
      target_compile_options(${_host} PRIVATE ${KRV_TEST_COMPILE_OPTIONS})
    endif()
    set_target_properties(${_host} PROPERTIES AUTOMOC OFF)
    target_precompile_headers(${_host} PRIVATE ${KRV_PCH_${group}})
  endif()
  target_precompile_headers(${target} REUSE_FROM ${_host})
endfunction()
