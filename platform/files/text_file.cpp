// Text files: lines read up to a length with CR LF, LF or a lone CR as their end, and lines
// written with CR LF, both through a buffer; standard input and output as the DOS empty name.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/files/internal.h"

namespace dos {
namespace {

// The position of the first CR or LF, or `size`. Searched in short pieces, so that a file whose
// lines end in only one of the two is not searched to the buffer's end for the other each line.
std::size_t LineEndIn(const unsigned char* data, std::size_t size) {
    constexpr std::size_t kPiece = 256;
    for (std::size_t at = 0; at < size; at += kPiece) {
        const std::size_t piece = std::min(kPiece, size - at);
        const void* cr = std::memchr(data + at, '\r', piece);
        const std::size_t end =
            cr ? static_cast<std::size_t>(static_cast<const unsigned char*>(cr) - data)
               : at + piece;
        const void* lf = std::memchr(data + at, '\n', end - at);
        if (lf) return static_cast<std::size_t>(static_cast<const unsigned char*>(lf) - data);
        if (cr) return end;
    }
    return size;
}

} // namespace

using detail::kBufferSize;
using detail::ReadSome;
using detail::WriteAll;

// --- TextReader ------------------------------------------------------------------------------

struct TextReader::State {
    detail::Descriptor fd;
    std::string path;
    std::vector<unsigned char> buffer = std::vector<unsigned char>(kBufferSize);
    std::size_t pos = 0;
    std::size_t end = 0;
    bool atEnd = false;

    bool Fill(const void* caller) {
        if (pos < end) return true;
        if (atEnd) return false;
        pos = 0;
        end = ReadSome(fd.Get(), buffer.data(), buffer.size(), path, caller);
        if (end == 0) atEnd = true;
        return end > 0;
    }
};

TextReader::TextReader(std::unique_ptr<State> state) : state_(std::move(state)) {}
TextReader::TextReader(TextReader&&) noexcept = default;
// The state owns the descriptor: one replaced by a move is closed, never leaked.
TextReader& TextReader::operator=(TextReader&&) noexcept = default;
TextReader::~TextReader() = default;

__attribute__((noinline)) TextReader TextReader::Open(std::string_view path) {
    std::string real = ResolveName(path);
    auto s = std::make_unique<State>();
    int err = 0;
    s->fd = detail::Descriptor(detail::OpenToRead(real, ReadTrust::Data, err));
    if (!s->fd.IsOpen()) FailErrno(err, real, QUILL_CALLER);
    s->path = real;
    return TextReader(std::move(s));
}

std::optional<TextReader> TextReader::TryOpen(std::string_view path, ReadTrust trust) {
    std::string real = ResolveName(path);
    int err = 0;
    detail::Descriptor fd(detail::OpenToRead(real, trust, err));
    if (!fd.IsOpen()) return std::nullopt;
    auto s = std::make_unique<State>();
    s->fd = std::move(fd);
    s->path = real;
    return TextReader(std::move(s));
}

TextReader TextReader::StandardInput() {
    auto s = std::make_unique<State>();
    s->fd = detail::Descriptor(0, false);
    s->path = "standard input";
    return TextReader(std::move(s));
}

__attribute__((noinline)) bool TextReader::ReadLine(std::string& line, std::size_t maxLength) {
    const void* caller = QUILL_CALLER;
    if (!state_ || !state_->fd.IsOpen()) Fail(kFileNotOpen, "", "file not open", caller);
    State& s = *state_;
    if (!s.Fill(caller)) {
        line.clear();
        return false;
    }
    // Most lines lie whole in the buffer, their end with them: taken in one piece.
    const unsigned char* start = s.buffer.data() + s.pos;
    const std::size_t inBuffer = s.end - s.pos;
    const std::size_t whole = LineEndIn(start, inBuffer);
    if (whole < inBuffer && (start[whole] == '\n' || whole + 1 < inBuffer)) {
        line.assign(reinterpret_cast<const char*>(start), std::min(whole, maxLength));
        s.pos += whole + 1;
        if (start[whole] == '\r' && start[whole + 1] == '\n') ++s.pos;
        return true;
    }
    line.clear();
    for (;;) {
        if (!s.Fill(caller)) return true;
        // The rest of the line that the buffer holds, taken at once: an import reads millions
        // of characters through here.
        const unsigned char* begin = s.buffer.data() + s.pos;
        const std::size_t available = s.end - s.pos;
        const std::size_t length = LineEndIn(begin, available);
        if (line.size() < maxLength) {
            line.append(reinterpret_cast<const char*>(begin),
                        std::min(length, maxLength - line.size()));
        }
        s.pos += length;
        if (length == available) continue;
        const unsigned char c = s.buffer[s.pos++];
        // CR LF ends the line as one; a lone CR too.
        if (c == '\r' && s.Fill(caller) && s.buffer[s.pos] == '\n') ++s.pos;
        return true;
    }
}

__attribute__((noinline)) bool TextReader::Eof() {
    const void* caller = QUILL_CALLER;
    if (!state_ || !state_->fd.IsOpen()) Fail(kFileNotOpen, "", "file not open", caller);
    return !state_->Fill(caller);
}

void TextReader::Close() {
    if (state_) state_->fd.Close();
}

// --- TextWriter ------------------------------------------------------------------------------

struct TextWriter::State {
    detail::Descriptor fd;
    std::string path;
    std::string pending;

    // Ended without Close (an error on the way, or replaced by a move): the lines written so
    // far still reach the file, as far as it takes them; nothing is thrown.
    ~State() {
        if (fd.IsOpen() && !pending.empty()) {
            (void)!::write(fd.Get(), pending.data(), pending.size());
        }
    }

    void Flush(const void* caller) {
        if (pending.empty()) return;
        WriteAll(fd.Get(), reinterpret_cast<const unsigned char*>(pending.data()), pending.size(),
                 path, caller);
        pending.clear();
    }
};

TextWriter::TextWriter(std::unique_ptr<State> state) : state_(std::move(state)) {}
TextWriter::TextWriter(TextWriter&&) noexcept = default;
TextWriter& TextWriter::operator=(TextWriter&&) noexcept = default;
TextWriter::~TextWriter() = default;

__attribute__((noinline)) TextWriter TextWriter::Create(std::string_view path) {
    auto s = std::make_unique<State>();
    s->fd = detail::Descriptor(detail::CreateNew(path, O_WRONLY, s->path, QUILL_CALLER));
    return TextWriter(std::move(s));
}

__attribute__((noinline)) std::optional<TextWriter> TextWriter::TryAppend(std::string_view path) {
    std::string real = ResolveName(path);
    // Non-blocking: a FIFO in a log's place would hold the end of the call in open for good.
    int fd = ::open(real.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    constexpr std::string_view kNotOwnFile = "not a regular file with one name";
    // A link in a log's place is someone else's file: an error, never a write through it.
    if (fd < 0 && errno == ELOOP) FailErrno(errno, real, QUILL_CALLER, true);
    // A FIFO that no one reads is refused by the kernel (ENXIO), as one with a reader is below.
    if (fd < 0 && errno == ENXIO) Fail(kAccessDenied, real, kNotOwnFile, QUILL_CALLER);
    if (fd < 0) return std::nullopt;
    // Only a file of its own is appended to: not a pipe or device, nor another name of a file
    // that lies elsewhere.
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1) {
        ::close(fd);
        Fail(kAccessDenied, real, kNotOwnFile, QUILL_CALLER);
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    auto s = std::make_unique<State>();
    s->fd = detail::Descriptor(fd);
    s->path = real;
    return TextWriter(std::move(s));
}

TextWriter TextWriter::StandardOutput() {
    auto s = std::make_unique<State>();
    s->fd = detail::Descriptor(1, false);
    s->path = "standard output";
    return TextWriter(std::move(s));
}

__attribute__((noinline)) void TextWriter::Write(std::string_view text) {
    const void* caller = QUILL_CALLER;
    if (!state_ || !state_->fd.IsOpen()) Fail(kFileNotOpen, "", "file not open", caller);
    if (state_->pending.empty() && text.size() >= kBufferSize) {
        // A piece as large as the buffer goes out as it is, not through a copy.
        WriteAll(state_->fd.Get(), reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                 state_->path, caller);
        return;
    }
    state_->pending += text;
    if (state_->pending.size() >= kBufferSize) state_->Flush(caller);
}

__attribute__((noinline)) void TextWriter::WriteLine(std::string_view text) {
    const void* caller = QUILL_CALLER;
    if (!state_ || !state_->fd.IsOpen()) Fail(kFileNotOpen, "", "file not open", caller);
    state_->pending += text;
    state_->pending += "\r\n";
    if (state_->pending.size() >= kBufferSize) state_->Flush(caller);
}

__attribute__((noinline)) void TextWriter::Sync() {
    const void* caller = QUILL_CALLER;
    if (!state_ || !state_->fd.IsOpen()) Fail(kFileNotOpen, "", "file not open", caller);
    state_->Flush(caller);
    if (::fsync(state_->fd.Get()) != 0) FailErrno(errno, state_->path, caller, true);
}

int TextWriter::Descriptor() const {
    return state_ ? state_->fd.Get() : -1;
}

const std::string& TextWriter::Path() const {
    return state_->path;
}

__attribute__((noinline)) void TextWriter::Close() {
    const void* caller = QUILL_CALLER;
    if (!state_ || !state_->fd.IsOpen()) return;
    State& s = *state_;
    try {
        s.Flush(caller);
    } catch (...) {
        s.pending.clear();
        s.fd.Close();
        throw;
    }
    if (s.fd.Close() != 0) FailErrno(errno, s.path, caller, true);
}

} // namespace dos
