// Stream buffers over strings that the shape writers and readers use in place of
// std::stringstream, which copies the bytes on the way in and again on the way out.
#pragma once

#include <algorithm>
#include <cstring>
#include <ios>
#include <streambuf>
#include <string>
#include <string_view>

namespace mk {

// Writes into the string it was given, through a put area over the string's own
// storage; the string has its final length once the buffer is gone.
class AppendingStreamBuf : public std::streambuf {
public:
    explicit AppendingStreamBuf(std::string& out) : out_(out), start_(out.size()) { grow(4096); }
    ~AppendingStreamBuf() override { out_.resize(size_t(pptr() - out_.data())); }
    AppendingStreamBuf(const AppendingStreamBuf&) = delete;
    AppendingStreamBuf& operator=(const AppendingStreamBuf&) = delete;

protected:
    int_type overflow(int_type c) override {
        grow(1);
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        if (epptr() - pptr() < n) grow(size_t(n));
        std::memcpy(pptr(), s, size_t(n));
        pbump(int(n));
        return n;
    }
    // Only the position is ever asked for (tellp).
    pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode which) override {
        if (off != 0 || dir != std::ios_base::cur || !(which & std::ios_base::out)) return pos_type(off_type(-1));
        return pos_type(off_type(pptr() - out_.data()) - off_type(start_));
    }

private:
    // Room for at least `more` further bytes, doubling so that writing stays linear.
    void grow(size_t more) {
        const size_t used = pptr() ? size_t(pptr() - out_.data()) : out_.size();
        out_.resize(std::max(used + more, 2 * out_.size()));
        setp(out_.data() + used, out_.data() + out_.size());
    }
    std::string& out_;
    size_t start_;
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
