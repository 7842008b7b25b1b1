// hx-fuzz-result-seeds YFILE QFILE OUTDIR: writes the seeds of the result-file fuzz targets
// from an analysis result file and its QRS-mix file (scripts/fuzz makes both with the
// project's own analysis of a short synthetic recording): OUTDIR/<target>/<name> in the
// input form each target reads, the result file in the sparse form (zero runs of 6 bytes
// or more become counts), the QRS-mix file cut to its first 100 items. The document target
// also gets a small record of the older single-file form, made here by hand (nothing in
// the project writes that form): two stored strips, mark blocks and one ST section.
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

void PutAt(std::string* file, std::size_t at, std::size_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) (*file)[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Page references hold the page (4,096 bytes) in the low half and the offset in the high.
std::size_t PageReference(std::size_t page, std::size_t offset) { return page | (offset << 16); }

std::string SingleFileRecord() {
    std::string d(3 * 4096 + 12288, '\0');
    d[0] = 19;                                            // header version with marks
    d[5] = 30, d[6] = 20, d[7] = 10;                      // start 10:20:30
    PutAt(&d, 10, PageReference(1, 40), 4);               // the strips end at 4,136
    PutAt(&d, 18, PageReference(2, 16), 4);               // section block 0 at 8,208
    PutAt(&d, 118, PageReference(2, 0), 4);               // section entry 0 at 8,192
    d[492] = 1;
    PutAt(&d, 493, PageReference(1, 100), 4);             // mark blocks at 4,196
    for (std::size_t strip = 0; strip < 2; ++strip) {     // two strips of 20 bytes
        const std::size_t at = 4096 + 20 * strip;
        PutAt(&d, at, 250 + 1000 * strip, 2);
        d[at + 3] = 2;
        PutAt(&d, at + 4, 20, 2);
        for (std::size_t i = 8; i < 20; ++i) d[at + i] = static_cast<char>(100 + i);
    }
    for (std::size_t block = 0; block < 3; ++block) {     // two mark blocks, then the end mark
        const std::size_t at = 4196 + 204 * block;
        PutAt(&d, at, block == 2 ? 65535 : 7 + block, 2);
        for (std::size_t i = 4; i < 204 && block < 2; i += 2) PutAt(&d, at + i, 100 + i, 2);
    }
    PutAt(&d, 8192, 1, 2);                                // the section entry
    PutAt(&d, 8208 + 3, 3, 2);                            // its ST section on page 3
    for (std::size_t i = 0; i < 64; ++i) d[3 * 4096 + i] = static_cast<char>(i + 1);
    return d;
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
              Write(out + "/fuzz_record_doc", "analysed", std::string(1, '\1') + sparse) &&
              Write(out + "/fuzz_record_doc", "single_file_form", std::string(1, '\3') + Sparse(SingleFileRecord()));
    std::string summary(1, '\3');
    Put(&summary, q.size(), 2);
    summary += q + sparse;
    ok = ok && Write(out + "/fuzz_analysis_summary", "analysed", summary);
    std::printf("seeds: result file %zu bytes as %zu, QRS-mix %zu bytes\n", y.size(), sparse.size(), q.size());
    return ok ? 0 : 1;
}
