# Precompiled headers. Most of the time spent compiling the program and its
# tests goes into the same standard, Qt and GoogleTest headers. Each group
# below is precompiled once per build tree, by the first target that asks for
# it, and the other targets of the group reuse it; reuse needs the same
# compile options, so libraries and test programs, Qt Core and Qt Widgets
# code, GoogleTest and Qt Test programs each have a group of their own.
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

# krv_pch(<target> <group>): the target's sources are compiled with the
# group's precompiled headers (LIB_CORE, LIB_WIDGETS, TEST_PLAIN, TEST_CORE
# or TEST_QT).
function(krv_pch target group)
  if(NOT KRV_PCH)
    return()
  endif()
  get_property(_host GLOBAL PROPERTY KRV_PCH_HOST_${group})
  if(_host)
    target_precompile_headers(${target} REUSE_FROM ${_host})
  else()
    target_precompile_headers(${target} PRIVATE ${KRV_PCH_${group}})
    set_property(GLOBAL PROPERTY KRV_PCH_HOST_${group} ${target})
  endif()
endfunction()
