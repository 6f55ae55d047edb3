// Text files read and written line by line.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/files/trust.h"

namespace dos {

// A text file read line by line: CR LF and LF both end a line.
class TextReader {
  public:
    // Both read only what platform/files/trust.h allows; a refused file is an absent one.
    static TextReader Open(std::string_view path);
    static std::optional<TextReader> TryOpen(std::string_view path,
                                             ReadTrust trust = ReadTrust::Data);
    // A reader of standard input.
    static TextReader StandardInput();

    TextReader(TextReader&&) noexcept;
    TextReader& operator=(TextReader&&) noexcept;
    ~TextReader();

    // Reads the next line, cut at `maxLength` characters (the rest of that line is skipped);
    // false at the end of the file.
    bool ReadLine(std::string& line, std::size_t maxLength = 255);
    bool Eof();
    void Close();

  private:
    struct State;
    explicit TextReader(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

// A text file written with CR LF line ends.
class TextWriter {
  public:
    // Creates the file new: what stood under the name or a case variant of it is removed first
    // (a link is removed, never followed); a replaced file's mode is kept.
    static TextWriter Create(std::string_view path);
    // Opens an existing file for appending; nullopt when there is none to append to. A symbolic
    // link, a FIFO or device, or a file with another name too is error 5, never written; the open
    // never blocks.
    static std::optional<TextWriter> TryAppend(std::string_view path);
    // A writer on standard output (the DOS empty file name).
    static TextWriter StandardOutput();

    TextWriter(TextWriter&&) noexcept;
    TextWriter& operator=(TextWriter&&) noexcept;
    ~TextWriter();

    void Write(std::string_view text);
    void WriteLine(std::string_view text = {});
    // Writes what is buffered and flushes the file to disk.
    void Sync();
    // Flushes and closes; a failed flush is error 101.
    void Close();
    const std::string& Path() const;

  private:
    struct State;
    explicit TextWriter(std::unique_ptr<State> state);
    int Descriptor() const;
    std::unique_ptr<State> state_;
    friend class TextReplacement;
};

} // namespace dos
