// Reading and writing whole files in tests.
#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QString>

// A file that cannot be opened reads as the marker text, so a comparison fails and shows it
// instead of stopping the test.
inline QByteArray Read_All(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return QByteArray("<unreadable>");
  return f.readAll();
}

inline void Write_All(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  // A failed assertion returns only from this helper; the calling test keeps going.
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  ASSERT_EQ(f.write(bytes), bytes.size());
}
