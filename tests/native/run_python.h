#pragma once
// A Python script run on one input file, as an independent reader of what
// the program writes (its csv module reads as spreadsheets do).
#include <cstdio>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "temp_tree.h"

namespace {

// Python's `unescape(field)`: the bytes a tsv field of the program stands
// for, undoing its \\ \t \n \r and \xHH escapes.
inline const char* const PYTHON_TSV_UNESCAPE = R"PY(
def unescape(field):
    out, i = bytearray(), 0
    raw = field.encode('utf-8')
    while i < len(raw):
        c = raw[i:i + 1]
        if c != b'\\':
            out += c; i += 1; continue
        e = raw[i + 1:i + 2]
        if e == b'x':
            out.append(int(raw[i + 2:i + 4], 16)); i += 4; continue
        out += {b'\\': b'\\', b't': b'\t', b'n': b'\n', b'r': b'\r'}[e]; i += 2
    return bytes(out)
)PY";

// What `script` prints when run with the path of a file holding `input`.
inline std::string Python(const std::string& script, const std::string& input) {
    temp::Tree tree;
    const std::string scriptPath = tree.Path("read.py"), inputPath = tree.Path("input");
    std::ofstream(scriptPath) << script;
    std::ofstream(inputPath, std::ios::binary) << input;
    FILE* pipe = popen(("python3 '" + scriptPath + "' '" + inputPath + "' 2>&1").c_str(), "r");
    std::string printed;
    char buffer[4096];
    for (size_t got; pipe != nullptr && (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;) printed.append(buffer, got);
    EXPECT_EQ(pipe != nullptr ? pclose(pipe) : -1, 0) << printed;
    return printed;
}

} // namespace
