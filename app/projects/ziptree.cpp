/*
 * Packs a folder tree into a ZIP archive and unpacks one again, moving file contents through a
 * single buffer that the outer functions allocate and lend to their helpers. Writing walks the
 * folder, passes regular files to addFile and removes the archive if the walk, an entry or the
 * final close failed. Unpacking steps through the archive's directory and passes entries to
 * extractEntry, which checks the name before it touches the disk and the size and checksum after
 * the data has been written.
 */
#include "app/projects/ziptree.h"

#include "engine/zipentryinfo.h"

#include <minizip/unzip.h>
#include <minizip/zip.h>
#include <zlib.h>

#include <sys/stat.h>

#include <cstdio>
#include <ctime>
#include <cstring>
#include <memory>
#include <vector>

namespace fs = std::filesystem;

namespace {

// 1 MiB. The value has to fit an int, because unzReadCurrentFile returns its byte count as one.
constexpr std::size_t kBlock = 1 << 20;

// unique_ptr calls this only for a non-null handle. The result of fclose is lost here, which is
// why extractEntry closes its output by hand.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// The buffer must not be empty: with size 0 no read would count as short and the loop would not
// end.
bool addFile(zipFile archive, fs::path const& source, std::string const& name, std::vector<char>& buffer,
             std::string& error) {
    File file(std::fopen(source.c_str(), "rb"));
    if (!file) {
        error = "cannot read " + source.string();
        return false;
    }
    struct stat status;
    // A failed stat costs only the timestamp: the entry then carries the present time.
    zip_fileinfo info = zp::zipEntryInfoAt(::stat(source.c_str(), &status) == 0 ? status.st_mtime : std::time(nullptr));
    // The final 1 asks for Zip64 sizes, so a source of 4 GiB or more still fits its entry.
    if (zipOpenNewFileInZip64(archive, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                              Z_DEFAULT_COMPRESSION, 1) != ZIP_OK) {
        error = "cannot add " + name;
        return false;
    }
    bool ok = true;
    for (;;) {
        const std::size_t n = std::fread(buffer.data(), 1, buffer.size(), file.get());
        if (n > 0 && zipWriteInFileInZip(archive, buffer.data(), unsigned(n)) != ZIP_OK) ok = false;
        // A short read means the end or a read error; ferror tells them apart below. A file of
        // exactly 1 MiB fills the first read, and the second returns 0 and ends the loop.
        if (!ok || n < buffer.size()) break;
    }
    ok = !std::ferror(file.get()) && ok;
    // The close stands left of && so that it runs after a failed write too.
    ok = zipCloseFileInZip(archive) == ZIP_OK && ok;
    if (!ok) error = "cannot write " + name;
    return ok;
}

// A relative name whose every part is a plain name: nothing absolute, no "." or "..".
bool isSafeEntryName(std::string const& name) {
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string::npos) return false;
    // A folder entry ends in "/": its last part is empty and is not checked.
    const std::string body = name.back() == '/' ? name.substr(0, name.size() - 1) : name;
    // "a/b/" is checked as "a" and "b"; "a//b" fails on its empty middle part and "a/../b" on its
    // second.
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = body.find('/', start);
        const std::string part = body.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (part.empty() || part == "." || part == "..") return false;
        if (end == std::string::npos) return true;
        start = end + 1;
    }
}

bool extractEntry(unzFile archive, fs::path const& destination, std::vector<char>& buffer, std::string& error) {
    unz_file_info64 info;
    char name[1024] = {};
    if (unzGetCurrentFileInfo64(archive, &info, name, sizeof name - 1, nullptr, 0, nullptr, 0) != UNZ_OK) {
        error = "cannot read an entry's header";
        return false;
    }
    // A name of 1023 bytes or more might be cut short, and a length that differs from strlen means
    // a zero byte inside. In both cases the text checked would not be the name stored.
    if (info.size_filename >= sizeof name - 1 || std::strlen(name) != info.size_filename || !isSafeEntryName(name)) {
        error = std::string("refusing the entry ") + name;
        return false;
    }
    const std::string entry(name);
    const fs::path target = destination / fs::path(entry).relative_path();
    std::error_code fsError;
    if (entry.back() == '/') {
        fs::create_directories(target, fsError);
        if (fsError) error = "cannot create " + target.string() + ": " + fsError.message();
        return !fsError;
    }
    // Archives need not hold folder entries, and writeZipTree writes none, so parents are made
    // here.
    fs::create_directories(target.parent_path(), fsError);
    if (fsError) {
        error = "cannot create " + target.parent_path().string() + ": " + fsError.message();
        return false;
    }
    if (unzOpenCurrentFile(archive) != UNZ_OK) {
        error = "cannot open the entry " + entry;
        return false;
    }
    // A file that cannot be opened only clears ok, so the entry opened above is still closed
    // below.
    File file(std::fopen(target.c_str(), "wb"));
    bool ok = bool(file);
    uint64_t total = 0;
    uLong crc = crc32(0L, Z_NULL, 0);
    while (ok) {
        const int n = unzReadCurrentFile(archive, buffer.data(), unsigned(buffer.size()));
        if (n == 0) break;
        // A negative n is an error and must be caught before the cast to unsigned. The total is
        // tested before writing: if the header declares 10 bytes, a block of 11 is never written.
        ok = n > 0 && (total += uint64_t(n)) <= info.uncompressed_size &&
             std::fwrite(buffer.data(), 1, std::size_t(n), file.get()) == std::size_t(n);
        if (ok) crc = crc32(crc, reinterpret_cast<Bytef const*>(buffer.data()), uInt(n));
    }
    ok = ok && total == info.uncompressed_size && crc == info.crc;
    // Buffered data may fail to reach the disk only at this close, so its result counts. release()
    // keeps FileCloser from closing the handle twice.
    ok = file && std::fclose(file.release()) == 0 && ok;
    ok = unzCloseCurrentFile(archive) == UNZ_OK && ok;
    if (!ok) error = "the entry " + entry + " is damaged or could not be written";
    return ok;
}

}  // namespace

bool writeZipTree(fs::path const& root, std::string const& folderName, fs::path const& archivePath,
                  std::string& error) {
    zipFile archive = zipOpen64(archivePath.c_str(), APPEND_STATUS_CREATE);
    if (!archive) {
        error = "cannot create " + archivePath.string();
        return false;
    }
    std::vector<char> buffer(kBlock);
    bool ok = true;
    std::error_code walkError;
    // The error-code forms report through walkError instead of throwing. A failed step can also
    // end the walk, so the code is looked at again after the loop.
    for (fs::recursive_directory_iterator walk(root / folderName, walkError), end; ok && !walkError && walk != end;
         walk.increment(walkError)) {
        std::error_code typeError;
        // Folders get no entry of their own, so an empty one leaves no trace in the archive.
        if (!walk->is_regular_file(typeError)) continue;
        // With root "/r" and folder "s", the file "/r/s/a/b" is named "s/a/b".
        const std::string name = fs::path(folderName) / walk->path().lexically_relative(root / folderName);
        ok = addFile(archive, walk->path(), name, buffer, error);
    }
    if (walkError) {
        error = "cannot list " + (root / folderName).string() + ": " + walkError.message();
        ok = false;
    }
    // Closing writes the archive's central directory and frees the handle, so it runs even after a
    // failure.
    ok = zipClose(archive, nullptr) == ZIP_OK && ok;
    if (!ok) {
        std::error_code ignored;
        fs::remove(archivePath, ignored);
    }
    return ok;
}

bool extractZipTree(fs::path const& archivePath, fs::path const& destination, std::string& error) {
    unzFile archive = unzOpen64(archivePath.c_str());
    if (!archive) {
        error = archivePath.string() + " is not a readable ZIP archive";
        return false;
    }
    std::vector<char> buffer(kBlock);
    unz_global_info64 global;
    bool ok = unzGetGlobalInfo64(archive, &global) == UNZ_OK;
    if (!ok) error = "cannot read the archive's directory";
    for (ZPOS64_T i = 0; ok && i < global.number_entry; ++i) {
        // The minizip handle keeps the position, so entries are visited in directory order. An
        // archive without entries skips the loop and counts as success.
        if ((i == 0 ? unzGoToFirstFile(archive) : unzGoToNextFile(archive)) != UNZ_OK) {
            error = "cannot find the next entry";
            ok = false;
            break;
        }
        ok = extractEntry(archive, destination, buffer, error);
    }
    unzClose(archive);
    return ok;
}
