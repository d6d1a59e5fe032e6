// Test helper: ABC documents through the driver and Ghostscript, the file
// checked and its rendering kept inside the page's margins.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

struct MusicFiles : ::testing::Test {
  std::filesystem::path dir =
      std::filesystem::path(::testing::TempDir()) / ("music_render_" + std::to_string(::getpid()));
  void SetUp() override;
  void TearDown() override;
  int run(const std::string& cmd);
  // Engraves the ABC file abc into dir/out.ps and checks the file and its
  // rendering; returns the count of pages.
  int check_document(const std::string& abc);
};

// Engraves abc (written to dir/name) through the driver and Ghostscript;
// returns the PostScript.
std::string engrave_text(MusicFiles& f, const std::string& abc, const char* name);

// Pieces of text starting at each occurrence of mark.
std::vector<std::string> split_at(const std::string& text, const std::string& mark);
