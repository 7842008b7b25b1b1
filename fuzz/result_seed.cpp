// hx-fuzz-result-seeds YFILE QFILE OUTDIR: writes the seeds of the result-file fuzz targets
// from an analysis result file and its QRS-mix file (scripts/fuzz makes both with the
// project's own analysis of a short synthetic recording): OUTDIR/<target>/<name> in the
// input form each target reads, the result file in the sparse form (zero runs of 6 bytes
// or more become counts), the QRS-mix file cut to its first 100 items.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

void Put(std::string* out, std::size_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out->push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Zero runs and literal pieces, the form ExpandSparseFile reads.
std::string Sparse(const std::string& file) {
    std::string out;
    std::size_t at = 0;
    while (at < file.size()) {
        std::size_t zeros = 0;
        while (at + zeros < file.size() && file[at + zeros] == 0 && zeros < 0xFFFFFF) ++zeros;
        std::size_t end = at + zeros;
        // The literal piece runs up to the next run of 6 zeros.
        std::size_t literal = end;
        while (literal < file.size() && literal - end < 0xFFFF) {
            std::size_t run = 0;
            while (literal + run < file.size() && file[literal + run] == 0 && run < 6) ++run;
            if (run == 6) break;
            literal += run ? run : 1;
        }
        if (literal - end > 0xFFFF) literal = end + 0xFFFF;
        Put(&out, zeros, 3);
        Put(&out, literal - end, 2);
        out.append(file, end, literal - end);
        at = literal;
    }
    return out;
}

bool Write(const std::string& folder, const std::string& name, const std::string& bytes) {
    std::filesystem::create_directories(folder);
    std::ofstream f(folder + "/" + name, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(f);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: hx-fuzz-result-seeds YFILE QFILE OUTDIR\n");
        return 2;
    }
    const std::string y = ReadAll(argv[1]);
    std::string q = ReadAll(argv[2]);
    const std::string out = argv[3];
    if (y.size() < 338 || y[0] != '3') {
        std::fprintf(stderr, "hx-fuzz-result-seeds: %s is no analysis result file\n", argv[1]);
        return 1;
    }
    if (q.size() > 100 * 112) q.resize(100 * 112);
    const std::string sparse = Sparse(y);
    bool ok = Write(out + "/fuzz_result_file", "analysed", std::string(1, '\1') + sparse) &&
              Write(out + "/fuzz_result_file", "header_only", std::string(1, '\0') + y.substr(0, 338)) &&
              Write(out + "/fuzz_record_doc", "analysed", std::string(1, '\1') + sparse);
    std::string summary(1, '\3');
    Put(&summary, q.size(), 2);
    summary += q + sparse;
    ok = ok && Write(out + "/fuzz_analysis_summary", "analysed", summary);
    std::printf("seeds: result file %zu bytes as %zu, QRS-mix %zu bytes\n", y.size(), sparse.size(), q.size());
    return ok ? 0 : 1;
}
