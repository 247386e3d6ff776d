// Fills the program's text table with the built-in English texts once, before
// the tests of the program that includes this header run.
#pragma once

#include <gtest/gtest.h>

#include "Funkce_Jazyku.h"

namespace {

class Default_Texts_Environment : public ::testing::Environment {
 public:
  void SetUp() override {
    Clear_Text_Table();
    Define_Default_Texts();
  }
};

[[maybe_unused]] const auto* const default_texts_env =
    ::testing::AddGlobalTestEnvironment(new Default_Texts_Environment);

}  // namespace
