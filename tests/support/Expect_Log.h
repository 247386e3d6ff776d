// Compares the log a Recording_Sink took down with the expected pieces: text,
// colour and style of each, in order.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "Recording_Sink.h"

inline void Expect_Log(const Recording_Sink& sink, const std::vector<Recorded_Text>& expected) {
  ASSERT_EQ(sink.texts.size(), expected.size()) << sink.Log().toStdString();
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(testing::Message() << i << " " << expected[i].text.toStdString());
    EXPECT_EQ(sink.texts[i].text, expected[i].text);
    EXPECT_EQ(sink.texts[i].colour, expected[i].colour);
    EXPECT_EQ(sink.texts[i].style, expected[i].style);
  }
}
