#pragma once
// A line chart drawn into a PNG: one line per series over the same x labels, y from 0 to 1.
#include <array>
#include <string>
#include <vector>

namespace tools::difficulty {

struct Series {
  std::string Name;
  std::array<unsigned char, 3> Color;
  std::vector<double> Values;  // one per x label, in [0, 1]
};

// False when the file could not be written.
bool WriteLineChart(const std::string& path, const std::string& title, const std::vector<std::string>& xLabels,
                    const std::vector<Series>& series, int width = 760, int height = 440);

}  // namespace tools::difficulty
