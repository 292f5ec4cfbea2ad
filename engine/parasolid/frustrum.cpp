// The frustrum: memory for the kernel and a table of numbered file streams. Files
// the program writes start with the kernel's text header; reading can skip it.
#include "engine/parasolid/frustrum.h"

#include "engine/engine.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <new>
#include <utility>

namespace zp {

namespace {

constexpr int kReading = 1;
constexpr int kWriting = 2;
constexpr int kGuiseJournal = 3;
constexpr int kGuiseSchema = 6;
constexpr int kGuiseDebugReport = 10;
constexpr int kFormatBinary = 1;
constexpr int kCloseAbort = 2;

// One open file. The kernel knows it by its number in the table together with its guise; dataStart
// is the offset of the first byte after the header, from which seeks count.
struct FrustrumStream {
    int guise = 0;
    int format = 0;
    int mode = 0;
    std::string fileName;
    std::string key;
    std::shared_ptr<std::fstream> stream;
    int64_t dataStart = 0;
};

// Both texts are empty until frustrumStart fills them, and writeHeader uses them as they are, so
// the start must come before any file is opened for writing.
struct Headers {
    std::string preamble, closing;
};

std::map<int, FrustrumStream>& streams() {
    static std::map<int, FrustrumStream> table;
    return table;
}

Headers& headers() {
    static Headers texts;
    return texts;
}

// Path of a file being written to the name its header shows (FrustrumHeaderName).
std::map<std::string, std::string>& shownNames() {
    static std::map<std::string, std::string> names;
    return names;
}

// A header item ends at ";" and a line at a line break: a name holding either would
// cut the header short, so they are replaced.
std::string headerSafe(std::string name) {
    // The cast matters where char is signed: bytes from 0x80 up would be negative, count as below
    // 0x20, and letters beyond ASCII would become underscores.
    for (char& c : name)
        if (c == ';' || static_cast<unsigned char>(c) < 0x20) c = '_';
    return name;
}

// One above the highest open number: with 1 and 3 open the next is 4. Numbers start at 1 and can
// come round again after a close.
int nextStreamNumber() { return streams().empty() ? 1 : streams().rbegin()->first + 1; }

// The guise must match the one given at opening; a right number with another guise counts as not
// found.
FrustrumStream* findStream(int number, int guise) {
    auto it = streams().find(number);
    if (it == streams().end() || it->second.guise != guise) return nullptr;
    return &it->second;
}

// Two lines of 80 characters. The loop gathers the 32 ASCII punctuation marks in code order, so
// the second line is 12 + 32 + 10 + 26. Readers of the header compare this text, so its order must
// stay.
std::string buildPreamble() {
    std::string punctuation;
    for (char c = 0x21; c <= 0x7E; ++c)
        if (!std::isalnum(static_cast<unsigned char>(c))) punctuation += c;
    return "**ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz" + std::string(26, '*') + "\n" + "**PARASOLID " +
           punctuation + "0123456789" + std::string(26, '*') + "\n";
}

// Writes the header lines; false as soon as the stream reports an error.
bool writeHeader(std::fstream& out, const FrustrumStream& s, std::string const& name, std::string_view kernelHeader) {
    auto line = [&](std::string_view text) {
        out << text << '\n';
        return bool(out);
    };
    if (!(out << headers().preamble)) return false;
    if (!line("**PART1;")) return false;
    for (const char* fixed : {"MC=unknown;", "MC_MODEL=unknown;", "MC_ID=unknown;", "OS=unknown;", "OS_RELEASE=unknown;",
                              "FRU=Zephan3D;", "APPL=Zephan3D;", "SITE=Vemra;", "USER=unknown;"})
        if (!line(fixed)) return false;
    if (!line("FORMAT=" + frustrumFormatWord(s.format) + ";") || !line("GUISE=" + frustrumGuiseWord(s.guise) + ";") ||
        !line("KEY=" + name + ";") || !line("FILE=" + name + ";") || !line("DATE=unknown;"))
        return false;
    if (!line("**PART2;")) return false;
    // The kernel's own text, one line per ";"-terminated item; a tail without ";" is dropped.
    size_t start = 0;
    // The semicolon stays with its item: "A=1;B=2;" gives the lines "A=1;" and "B=2;".
    for (size_t semi = kernelHeader.find(';'); semi != std::string_view::npos;
         start = semi + 1, semi = kernelHeader.find(';', start))
        if (!line(kernelHeader.substr(start, semi + 1 - start))) return false;
    if (!line("**PART3;")) return false;
    return bool(out << headers().closing);
}

}  // namespace

// These words go into the header's GUISE line; a number without an entry, such as 5 or 7, gives
// "unknown".
std::string frustrumGuiseWord(int guise) {
    switch (guise) {
    case 1: return "rollback";
    case 2: return "snapshot";
    case 3: return "journal";
    case 4: return "transmit";
    case 6: return "schema";
    case 8: return "transmit_partition";
    case 9: return "transmit_deltas";
    case 10: return "debug_report";
    case 11: return "psm_transmit";
    default: return "unknown";
    }
}

std::string frustrumFormatWord(int format) {
    switch (format) {
    case 1: return "binary";
    case 2: return "text";
    default: return "unknown";
    }
}

// Works before frustrumStart too, by building the text on the spot.
std::string frustrumPreamble() { return headers().preamble.empty() ? buildPreamble() : headers().preamble; }

// 15 characters and 65 asterisks make 80, the width of the preamble lines.
std::string frustrumClosingLine() { return "**END_OF_HEADER" + std::string(65, '*') + "\n"; }

std::string frustrumSchemaPath(const std::string& name) {
    return Engine::shared().schemaPath + "/" + name + ".sch_txt";
}

int frustrumOpenStreamCount() { return int(streams().size()); }

// The name holds while this object lives, so it has to exist when the kernel opens the file.
// Lookup is by the exact path text: another spelling of the same path finds nothing.
FrustrumHeaderName::FrustrumHeaderName(std::string path, std::string const& shownName) : path(std::move(path)) {
    // The parameter has been moved from by now and hides the member, hence this->path.
    shownNames()[this->path] = headerSafe(shownName);
}

FrustrumHeaderName::~FrustrumHeaderName() { shownNames().erase(path); }

std::string frustrumHeaderNaming(std::string text, std::string const& name) {
    // A starts-with test: text without the preamble at position 0 comes back unchanged.
    if (text.rfind(frustrumPreamble(), 0) != 0) return text;
    const std::string safe = headerSafe(name);
    for (std::string const tag : {"KEY=", "FILE="}) {
        // Only the first part of the header holds the names; the kernel's own part follows.
        const std::size_t ends = text.find("\n**PART2;\n");
        // Searching with the line break in front finds the tag at a line start only, not inside
        // another value. The positions are found afresh for each tag because replacing a name
        // shifts what follows.
        const std::size_t at = text.find("\n" + tag);
        const std::size_t lineEnd = at == std::string::npos ? at : text.find('\n', at + 1);
        if (ends == std::string::npos || at > ends || lineEnd == std::string::npos) return text;
        // at is the line break before the tag, so the replaced range starts one later and ends
        // before the next break; both breaks remain.
        text.replace(at + 1, lineEnd - at - 1, tag + safe + ";");
    }
    return text;
}

void frustrumStart(int* code) {
    headers().preamble = buildPreamble();
    headers().closing = frustrumClosingLine();
    *code = frustrum_code::ok;
}

// Nothing is closed here; open streams stay in the table until frustrumClose or frustrumStop.
void frustrumAbort(int* code) { *code = frustrum_code::ok; }

// Closes whatever is still open, without removing files that were being written.
void frustrumStop(int* code) {
    for (auto& [number, s] : streams())
        if (s.stream) s.stream->close();
    streams().clear();
    *code = frustrum_code::ok;
}

// A size of zero or less still gets one byte, so a null result means failure. The nothrow form
// reports that through the code instead of throwing into the kernel.
void frustrumAllocate(int64_t bytes, void** out, int* code) {
    *out = ::operator new(size_t(bytes > 0 ? bytes : 1), std::nothrow);
    *code = *out ? frustrum_code::ok : frustrum_code::otherFailure;
}

// The size is not needed; the pointer must come from frustrumAllocate, whose operator new this
// matches.
void frustrumFree(int64_t, void* pointer, int* code) {
    ::operator delete(pointer);
    *code = frustrum_code::ok;
}

void frustrumOpenForRead(int guise, int format, const char* name, int nameLength, int skipHeader, int* stream,
                         int* code) {
    FrustrumStream s;
    s.guise = guise;
    s.format = format;
    s.mode = kReading;
    // The name comes with a length and is not taken to end in a null; a negative length counts as
    // 0.
    s.fileName = s.key = std::string(name, size_t(std::max(nameLength, 0)));
    // The kernel asks for a schema by bare name, which is turned into a path in the engine's
    // schema folder.
    if (guise == kGuiseSchema) s.fileName = s.key = frustrumSchemaPath(s.key);
    auto mode = std::ios::in | (format == kFormatBinary ? std::ios::binary : std::ios::openmode{});
    s.stream = std::make_shared<std::fstream>(s.fileName, mode);
    // The early returns leave the stream number unset and the table untouched; the local record
    // closes the file as it goes.
    if (!s.stream->is_open()) {
        *code = frustrum_code::cannotOpen;
        return;
    }
    if (skipHeader == 1) {
        std::string line;
        bool first = true;
        for (;;) {
            if (!std::getline(*s.stream, line)) {
                *code = frustrum_code::otherFailure;
                return;
            }
            // The line was read but the file ended without a line break after it, so no data can
            // follow. This also catches a closing line that is the last thing in the file.
            if (s.stream->eof()) {
                *code = frustrum_code::readFailure;
                return;
            }
            // The first line is not considered as the end, whatever it holds.
            if (!first && line.rfind("**END_OF_HEADER", 0) == 0) break;
            first = false;
        }
    }
    // Just after the closing line's break. Without skipping, offset 0 is the start of the file,
    // header included.
    s.dataStart = skipHeader == 1 ? int64_t(s.stream->tellg()) : 0;
    *stream = nextStreamNumber();
    streams()[*stream] = std::move(s);
    *code = frustrum_code::ok;
}

void frustrumOpenForWrite(int guise, int format, const char* name, int nameLength, const char* header,
                          int headerLength, int* stream, int* code) {
    FrustrumStream s;
    s.guise = guise;
    s.format = format;
    s.mode = kWriting;
    s.fileName = s.key = std::string(name, size_t(std::max(nameLength, 0)));
    // A registered name changes only what the header shows; the file is still created at the path
    // given.
    const auto shown = shownNames().find(s.fileName);
    const std::string headerName = shown != shownNames().end() ? shown->second : s.fileName;
    // An existing file is emptied at this point, before it is known whether the header can be
    // written.
    auto mode = std::ios::out | std::ios::trunc | (format == kFormatBinary ? std::ios::binary : std::ios::openmode{});
    s.stream = std::make_shared<std::fstream>(s.fileName, mode);
    if (!s.stream->is_open()) {
        *code = frustrum_code::cannotOpen;
        return;
    }
    // A debug report is XML, so it gets an XML declaration in place of the text header.
    bool written = guise == kGuiseDebugReport
                       ? bool(*s.stream << "<?xml version=\"1.0\" ?>")
                       : writeHeader(*s.stream, s, headerName,
                                     std::string_view(header ? header : "", size_t(std::max(headerLength, 0))));
    if (!written) {
        // A half header is no file: remove it rather than leave it behind.
        s.stream->close();
        std::error_code ignored;
        std::filesystem::remove(s.fileName, ignored);
        *code = frustrum_code::writeFailure;
        return;
    }
    // Taken after the header, so a later seek to 0 lands on the first byte of data and leaves the
    // header alone.
    s.dataStart = int64_t(s.stream->tellp());
    *stream = nextStreamNumber();
    streams()[*stream] = std::move(s);
    *code = frustrum_code::ok;
}

void frustrumClose(int guise, int stream, int action, int* code) {
    FrustrumStream* s = findStream(stream, guise);
    if (!s) {
        *code = frustrum_code::otherFailure;
        return;
    }
    // Closing flushes the last block: a written file is whole only when that worked.
    s->stream->close();
    const bool flushed = !s->stream->fail();
    *code = s->mode == kWriting && !flushed ? frustrum_code::writeFailure : frustrum_code::ok;
    // Files opened for reading are not removed, even on abort. After a failed flush the write
    // failure remains the answer if removal works; if not, cannotRemove replaces it.
    if (s->mode == kWriting && (action == kCloseAbort || !flushed)) {
        std::error_code error;
        // remove answers false without an error when the file is already gone, and that too counts
        // as cannotRemove.
        if (!std::filesystem::remove(s->fileName, error) || error) *code = frustrum_code::cannotRemove;
    }
    // The entry goes last because s points into the table.
    streams().erase(stream);
}

void frustrumRead(int guise, int stream, int maximum, char* buffer, int* countRead, int* code) {
    FrustrumStream* s = findStream(stream, guise);
    *countRead = 0;
    if (!s || s->mode != kReading) {
        *code = frustrum_code::otherFailure;
        return;
    }
    s->stream->read(buffer, std::max(maximum, 0));
    *countRead = int(s->stream->gcount());
    // A short read is a success: with 30 bytes left, asking for 100 gives 30 and ok, and the next
    // call gives 0 and endOfFile.
    if (*countRead > 0) *code = frustrum_code::ok;
    else *code = s->stream->eof() ? frustrum_code::endOfFile : frustrum_code::readFailure;
}

void frustrumWrite(int guise, int stream, int count, const char* buffer, int* code) {
    FrustrumStream* s = findStream(stream, guise);
    if (!s || s->mode != kWriting) {
        *code = frustrum_code::otherFailure;
        return;
    }
    s->stream->write(buffer, std::max(count, 0));
    // These two are handed to the system after each write, so what was logged is kept if the
    // program dies.
    if (guise == kGuiseDebugReport || guise == kGuiseJournal) s->stream->flush();
    *code = *s->stream ? frustrum_code::ok : frustrum_code::writeFailure;
}

int frustrumSeek(int guise, int stream, uint32_t high, uint32_t low) {
    FrustrumStream* s = findStream(stream, guise);
    if (!s) return frustrum_code::seekFailure;
    // A read that reached the end leaves failure flags set, and the seek would fail on them.
    s->stream->clear();
    // high is widened before the shift, as shifting 32 bits by 32 is undefined. For high 1 and low
    // 2 the offset is 4294967298, counted from the end of the header.
    int64_t target = int64_t((uint64_t(high) << 32) | low) + s->dataStart;
    if (s->mode == kReading) s->stream->seekg(target);
    else s->stream->seekp(target);
    return *s->stream ? frustrum_code::ok : frustrum_code::seekFailure;
}

}  // namespace zp
