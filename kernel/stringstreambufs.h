// Stream buffers over strings that the shape writers and readers use in place of
// std::stringstream, which copies the bytes on the way in and again on the way out.
#pragma once

#include <ios>
#include <streambuf>
#include <string>
#include <string_view>

namespace mk {

// Appends everything written to the string it was given.
class AppendingStreamBuf : public std::streambuf {
public:
    explicit AppendingStreamBuf(std::string& out) : out_(out) {}

protected:
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        out_.append(s, size_t(n));
        return n;
    }
    int_type overflow(int_type c) override {
        if (!traits_type::eq_int_type(c, traits_type::eof())) out_.push_back(traits_type::to_char_type(c));
        return traits_type::not_eof(c);
    }
    // Only the position is ever asked for (tellp).
    pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode which) override {
        if (off != 0 || dir != std::ios_base::cur || !(which & std::ios_base::out)) return pos_type(off_type(-1));
        return pos_type(off_type(out_.size()));
    }

private:
    std::string& out_;
};

// Reads the bytes of a view, which must outlive the buffer.
class ViewStreamBuf : public std::streambuf {
public:
    explicit ViewStreamBuf(std::string_view bytes) {
        char* begin = const_cast<char*>(bytes.data());  // the get area is never written
        setg(begin, begin, begin + bytes.size());
    }

protected:
    pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode which) override {
        if (!(which & std::ios_base::in)) return pos_type(off_type(-1));
        const off_type size = egptr() - eback();
        const off_type at = dir == std::ios_base::beg ? off : dir == std::ios_base::cur ? gptr() - eback() + off : size + off;
        if (at < 0 || at > size) return pos_type(off_type(-1));
        setg(eback(), eback() + at, egptr());
        return pos_type(at);
    }
    pos_type seekpos(pos_type pos, std::ios_base::openmode which) override {
        return seekoff(off_type(pos), std::ios_base::beg, which);
    }
};

}  // namespace mk
