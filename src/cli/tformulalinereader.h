#pragma once

#include <QString>
#include <vector>

namespace Quorvel::Cli {

// Reads text lines (UTF-8, ended by LF or CR LF, a leading byte order mark
// skipped) from a file descriptor in large blocks, handing out one line at a
// time: only the block and the current line are kept, however long the input.
class TFormulaLineReader
{
public:
    explicit TFormulaLineReader(int fd);

    // False at the end of the input.
    bool Next(QString &line);

private:
    bool fill();

    int fd_;
    std::vector<char> block_;
    size_t position_ = 0;
    size_t end_ = 0;
    bool ended_ = false;
    bool started_ = false;
    std::vector<char> pending_; // a line that runs over the end of a block
};

} // namespace Quorvel::Cli
