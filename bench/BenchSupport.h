#pragma once
// What the benchmarks share: the memory of the process as /proc tells it,
// comparing a written file with the one it came from, and the table the
// table benchmarks open.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

// A field of /proc/self/status in kB ("VmRSS", "VmHWM").
inline long StatusKb(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const size_t length = std::strlen(field);
    while (std::getline(status, line)) {
        if (line.compare(0, length, field) == 0 && line[length] == ':')
            return std::atol(line.c_str() + length + 1);
    }
    return -1;
}

// Starts the peak (VmHWM) over from the memory the process holds now.
inline void ResetPeak() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
}

// Whether two files hold the same bytes.
inline bool SameFiles(const std::string& a, const std::string& b) {
    std::ifstream fa(a, std::ios::binary), fb(b, std::ios::binary);
    std::vector<char> ba(1 << 16), bb(1 << 16);
    for (;;) {
        fa.read(ba.data(), static_cast<std::streamsize>(ba.size()));
        fb.read(bb.data(), static_cast<std::streamsize>(bb.size()));
        if (fa.gcount() != fb.gcount() || std::memcmp(ba.data(), bb.data(), static_cast<size_t>(fa.gcount())) != 0)
            return false;
        if (fa.gcount() == 0)
            return true;
    }
}

// A table of `rows` rows as the writer writes it (code page 1251, CR LF):
// an id, a station name, four reals in "%f" form, a count and a short
// note, some quoted (about 78 bytes a row). Returns the file's size.
inline long long WriteBenchTable(const std::string& path, int rows) {
    static const char* const kNotes[] = {"ok", "drift", "\"gap, refilled\"", "spike", "", "calibrated"};
    std::ofstream out(path, std::ios::binary);
    std::string header =
        "Id[INT LEN=60 RIGHT SORT],Station[STRING LEN=120 SINGLERESIZE EDITOR SORT FILTER],X[REAL LEN=90 RIGHT],"
        "Y[REAL LEN=90 RIGHT],Z[REAL LEN=90 RIGHT],Value[REAL LEN=100 RIGHT EDITOR],Count[INT LEN=60 RIGHT],"
        "Note[STRING LEN=150 EDITOR FILTER]\r\n";
    out << header;
    long long bytes = static_cast<long long>(header.size());
    char line[256];
    unsigned seed = 56;
    for (int i = 0; i < rows; ++i) {
        seed = seed * 1103515245u + 12345u;
        const int n = std::snprintf(line, sizeof line, "%d,station-%06d,%.6f,%.6f,%.6f,%.6f,%d,%s\r\n", i, i % 250000,
                                    static_cast<double>(static_cast<float>((seed >> 8) % 100000 / 100.0)),
                                    static_cast<double>(static_cast<float>((seed >> 4) % 5000 / 10.0)),
                                    static_cast<double>(static_cast<float>(i % 1000 * 0.25)),
                                    static_cast<double>(static_cast<float>(((seed >> 12) % 200000) / 1000.0 - 100)),
                                    static_cast<int>((seed >> 16) % 1000), kNotes[(seed >> 20) % 6]);
        out.write(line, n);
        bytes += n;
    }
    return bytes;
}
