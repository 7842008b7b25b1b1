// Test support: the per-minute listings of hx-ydump (--minutes, --st LEAD) as rows.
//   YdumpRows   the rows by their first number (the minute), '#' lines left out
#pragma once

#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace testsupport {

inline std::map<int, std::vector<int>> YdumpRows(const std::string& text) {
    std::map<int, std::vector<int>> rows;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        int minute = 0, value = 0;
        if (!(fields >> minute)) continue;
        std::vector<int>& row = rows[minute];
        while (fields >> value) row.push_back(value);
    }
    return rows;
}

}  // namespace testsupport
