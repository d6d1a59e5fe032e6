// Every model test starts and ends with an empty tunes list and pool.
#pragma once

#include <gtest/gtest.h>

#include "tests/support/tune_gen.h"

struct ModelTest : testing::Test {
  void SetUp() override { reset_model(); }
  void TearDown() override { reset_model(); }
};
