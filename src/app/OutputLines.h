#pragma once

#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

/// Passes everything written to a stream on unchanged and keeps the lines
/// written since the last Mark(), so that an error can be recorded with the
/// very lines the run printed for it. Installed on the stream for its
/// lifetime; the stream's own buffer is put back on destruction.
class OutputLines : public std::streambuf {
public:
    /// Starts keeping what `stream` writes.
    explicit OutputLines(std::ostream& stream);
    ~OutputLines() override;
    OutputLines(const OutputLines&) = delete;
    OutputLines& operator=(const OutputLines&) = delete;

    /// Forgets the lines kept so far.
    void Mark();
    /// The lines written since the last Mark(), without their line ends; a
    /// line not yet ended counts as the last one.
    std::vector<std::string> SinceMark() const;

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* text, std::streamsize count) override;
    int sync() override;

private:
    void Keep(const char* text, std::streamsize count);

    std::ostream& stream_;
    std::streambuf* passed_;
    std::vector<std::string> lines_;
    std::string open_line_;
};
