#pragma once
// Writes a data set of realistic size for the table-loading benchmark: every table of
// res/ grown by copying its sample rows under fresh keys. Written into the build tree.
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "data/CSVParse.h"

namespace benchgen {

inline std::string readAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Rows wanted per table; the others get ten times their sample.
inline const std::map<std::string, size_t>& targetRows() {
    static const std::map<std::string, size_t> rows = {
        {"language.csv", 5000}, {"item.csv", 3000}, {"monster.csv", 3000}, {"pet.csv", 600},
        {"skill.csv", 1500}, {"skill_function.csv", 3000}, {"chapter.csv", 1000}, {"task.csv", 1000},
    };
    return rows;
}

// The column whose value keys the table (level_star.csv: the pet, star stays).
inline std::string keyColumn(const std::string& file) {
    if (file == "model.csv") return "id";
    if (file == "synthesis.csv") return "SourceItemID";
    if (file == "vip.csv" || file == "vipprivilege.csv") return "VIP";
    if (file == "level_star.csv") return "PetID";
    return "ID";
}

// Writes the grown copy of every CSV of sourceDir into outDir; returns the files written.
inline std::vector<std::filesystem::path> generate(const std::filesystem::path& sourceDir,
                                                   const std::filesystem::path& outDir) {
    std::filesystem::create_directories(outDir);
    std::vector<std::filesystem::path> written;
    for (const auto& e : std::filesystem::directory_iterator(sourceDir)) {
        if (e.path().extension() != ".csv") continue;
        const std::string name = e.path().filename().string();
        const std::string text = readAll(e.path());
        std::vector<std::string> lines;
        std::stringstream in(text);
        for (std::string l; std::getline(in, l);) {
            if (!l.empty() && l.back() == '\r') l.pop_back();
            if (!l.empty()) lines.push_back(l);
        }
        if (lines.size() < 2) {
            std::filesystem::copy_file(e.path(), outDir / name, std::filesystem::copy_options::overwrite_existing);
            written.push_back(outDir / name);
            continue;
        }
        std::vector<std::string> header;
        CSVParse::CSVParseLine(header, lines[0], ',');
        int keyIndex = -1;
        for (size_t i = 0; i < header.size(); ++i)
            if (header[i] == keyColumn(name)) keyIndex = static_cast<int>(i);
        const size_t sample = lines.size() - 1;
        auto t = targetRows().find(name);
        const size_t want = t != targetRows().end() ? t->second : sample * 10;

        std::ofstream out(outDir / name, std::ios::binary);
        out << lines[0] << "\r\n";
        for (size_t n = 0; n < want; ++n) {
            const size_t copy = n / sample;
            const std::string& line = lines[1 + n % sample];
            if (copy == 0 || keyIndex < 0) {
                out << line << "\r\n";
                continue;
            }
            // Same row under a key of its own: quoted fields stay as they are.
            std::vector<std::string> fields;
            CSVParse::CSVParseLine(fields, line, ',');
            if (static_cast<size_t>(keyIndex) < fields.size()) {
                long long key = std::atoll(fields[keyIndex].c_str());
                fields[keyIndex] = std::to_string(key + static_cast<long long>(copy) * 100000);
            }
            for (size_t i = 0; i < fields.size(); ++i) {
                if (i) out << ',';
                const std::string& f = fields[i];
                if (f.find_first_of(",\"") != std::string::npos) {
                    out << '"';
                    for (char c : f) out << (c == '"' ? std::string("\"\"") : std::string(1, c));
                    out << '"';
                } else {
                    out << f;
                }
            }
            out << "\r\n";
        }
        written.push_back(outDir / name);
    }
    return written;
}

}  // namespace benchgen
