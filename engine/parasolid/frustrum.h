// The functions through which the kernel reaches the outside world: session
// start, stop and abort, memory, and numbered file streams with the kernel's
// text header. Process-wide; called only from inside kernel calls.
#pragma once

#include <cstdint>
#include <string>

namespace zp {

namespace frustrum_code {
constexpr int ok = 0;
constexpr int endOfFile = 4;
constexpr int cannotOpen = 10;
constexpr int writeFailure = 12;
constexpr int readFailure = 13;
constexpr int cannotRemove = 14;
constexpr int seekFailure = 18;
constexpr int otherFailure = 99;
}  // namespace frustrum_code

void frustrumStart(int* code);
void frustrumAbort(int* code);
void frustrumStop(int* code);
void frustrumAllocate(int64_t bytes, void** out, int* code);
void frustrumFree(int64_t bytes, void* pointer, int* code);
void frustrumOpenForRead(int guise, int format, const char* name, int nameLength, int skipHeader, int* stream,
                         int* code);
void frustrumOpenForWrite(int guise, int format, const char* name, int nameLength, const char* header,
                          int headerLength, int* stream, int* code);
void frustrumClose(int guise, int stream, int action, int* code);
void frustrumRead(int guise, int stream, int maximum, char* buffer, int* countRead, int* code);
void frustrumWrite(int guise, int stream, int count, const char* buffer, int* code);
int frustrumSeek(int guise, int stream, uint32_t high, uint32_t low);

// The words that name guises and formats in file headers.
std::string frustrumGuiseWord(int guise);
std::string frustrumFormatWord(int format);
// The two 80-character preamble lines and the closing line, each with its newline.
std::string frustrumPreamble();
std::string frustrumClosingLine();
// Where a schema file of that name is read from.
std::string frustrumSchemaPath(const std::string& name);
// Number of streams open, for diagnostics and tests.
int frustrumOpenStreamCount();

// While it lives, a file written at `path` names `shownName` in its header instead of
// the path: a file written under a private name and then moved to where the user saved
// it names only itself, not a folder of this computer.
class FrustrumHeaderName {
public:
    FrustrumHeaderName(std::string path, std::string const& shownName);
    ~FrustrumHeaderName();
    FrustrumHeaderName(FrustrumHeaderName const&) = delete;
    FrustrumHeaderName& operator=(FrustrumHeaderName const&) = delete;

private:
    std::string path;
};

// The start of a file the frustrum wrote, its header's KEY and FILE lines naming `name`
// (a copy saved under another name names itself); unchanged without such a header.
std::string frustrumHeaderNaming(std::string text, std::string const& name);

}  // namespace zp
