#pragma once

// A file a test writes for the code under test to read.

#include <cstdio>
#include <fstream>
#include <string>

#include "support/addresses.h"

namespace support {

/// A temporary file holding `text`, removed at the end of the test.
class TextFile
{
public:
    explicit TextFile(const std::string &text) : path_(tempPath("file", ".txt"))
    {
        std::ofstream(path_, std::ios::binary) << text;
    }
    ~TextFile() { std::remove(path_.c_str()); }
    TextFile(const TextFile &) = delete;
    TextFile &operator=(const TextFile &) = delete;

    const char *path() const { return path_.c_str(); }

private:
    std::string path_;
};

} // namespace support
