/*
 * Builds a 3MF package as a folder of XML files beside the target, then zips it onto the target
 * path. createPackage makes the folder and leaves the model file open inside its resources
 * element. Each round of beginObject, addTriangle and endObject gathers one mesh in memory and
 * appends it there; finish lists the objects, closes the file, packs the folder and removes it.
 * endObject and finish answer false without an open model file, and a writer destroyed before
 * finish removes its folder and leaves the target untouched.
 */
#include "engine/parasolid/threemfwriter.h"

#include "engine/parasolid/tempfile.h"
#include "engine/zipentryinfo.h"

#include <minizip/zip.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <memory>

namespace zp {

namespace fs = std::filesystem;

namespace {

constexpr const char* contentTypesNamespace = "http://schemas.openxmlformats.org/package/2006/content-types";
constexpr const char* relationshipsNamespace = "http://schemas.openxmlformats.org/package/2006/relationships";
constexpr const char* modelRelationshipType = "http://schemas.microsoft.com/3dmanufacturing/2013/01/3dmodel";
constexpr const char* modelNamespace = "http://schemas.microsoft.com/3dmanufacturing/core/2015/02";
constexpr std::size_t copyBlockSize = 1048576;

const char* unitName(int unit) {
    switch (unit) {
    case 2: return "centimeter";
    case 3: return "meter";
    case 4: return "inch";
    case 5: return "foot";
    default: return "millimeter";
    }
}

// Gives the content type of the package's other files by extension, so a new kind of file in the
// folder needs its own Default here. A failed write throws, which createPackage turns into false
// after removing the folder.
void writeContentTypes(fs::path const& path) {
    XmlWriter xml(path.string());
    xml.writeDeclaration();
    xml.startElement("Types");
    xml.attribute("xmlns", contentTypesNamespace);
    xml.startElement("Default");
    xml.attribute("Extension", "rels");
    xml.attribute("ContentType", "application/vnd.openxmlformats-package.relationships+xml");
    xml.endElement();
    xml.startElement("Default");
    xml.attribute("Extension", "model");
    xml.attribute("ContentType", "application/vnd.ms-package.3dmanufacturing-3dmodel+xml");
    xml.endElement();
    xml.endAllElements();
    if (!xml.good()) throw std::runtime_error("Could not write file: " + path.string());
}

void writeRelationships(fs::path const& path) {
    XmlWriter xml(path.string());
    xml.writeDeclaration();
    xml.startElement("Relationships");
    xml.attribute("xmlns", relationshipsNamespace);
    xml.startElement("Relationship");
    // An absolute path within the package, which has to match the place where createPackage puts
    // the model file.
    xml.attribute("Target", "/3D/3dmodel.model");
    xml.attribute("Id", "rel0");
    xml.attribute("Type", modelRelationshipType);
    xml.endAllElements();
    if (!xml.good()) throw std::runtime_error("Could not write file: " + path.string());
}

bool copyIntoEntry(zipFile archive, fs::path const& source, std::vector<char>& buffer) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(source.c_str(), "rb"), std::fclose);
    if (!file) return false;
    for (;;) {
        const std::size_t n = std::fread(buffer.data(), 1, buffer.size(), file.get());
        if (n > 0 && zipWriteInFileInZip(archive, buffer.data(), unsigned(n)) != ZIP_OK) return false;
        // A short read means the end or an error, told apart by ferror below. A file of exactly
        // one buffer takes another round that reads 0 bytes.
        if (n < buffer.size()) break;
    }
    return !std::ferror(file.get());
}

}  // namespace

// Prints six decimals, then trims what carries no value: 2.5 goes from 2.500000 to 2.5, and 10
// from 10.000000 to 10.
std::string formatCoordinate(float value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.6f", double(value));
    std::string s(text);
    // The C library's decimal point follows LC_NUMERIC: the file always uses ".".
    for (char& c : s)
        if (c == ',') c = '.';
    // Zeros are cut only when there is a decimal point; the texts for infinity and NaN have none
    // and pass unchanged.
    if (s.find('.') != std::string::npos) {
        while (!s.empty() && s.back() == '0') s.pop_back();
        if (!s.empty() && s.back() == '.') s.pop_back();
    }
    // A tiny negative such as -0.0000001 prints as -0.000000 and is trimmed to -0; as 0 it shares
    // its vertex key with a true zero.
    if (s == "-0") s = "0";
    return s;
}

bool zipFolder(fs::path const& folder, fs::path const& zipPath) {
    zipFile archive = zipOpen64(zipPath.c_str(), APPEND_STATUS_CREATE);
    if (!archive) return false;
    bool ok = true;
    std::vector<char> buffer(copyBlockSize);
    std::error_code error;
    // Both this path and each file's are made canonical, so a symbolic link on the way to the
    // folder does not put ../ into the entry names.
    const fs::path root = fs::weakly_canonical(folder, error);
    for (fs::recursive_directory_iterator walk(folder, error), end; ok && !error && walk != end; walk.increment(error)) {
        std::error_code typeError;
        if (!walk->is_regular_file(typeError)) continue;
        const std::string name = fs::weakly_canonical(walk->path()).lexically_relative(root).generic_string();
        zip_fileinfo info = zipEntryInfoAt(std::time(nullptr));
        // Method 0 stores the bytes uncompressed; the final 1 asks for zip64 sizes, so an entry
        // may pass 4 GiB.
        if (zipOpenNewFileInZip4_64(archive, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, 0, 8, 0, -MAX_WBITS,
                                    DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, 0, 0, 1) != ZIP_OK) {
            ok = false;
            break;
        }
        ok = copyIntoEntry(archive, walk->path(), buffer);
        // ok stands last so that the entry is closed even after a failed copy.
        ok = zipCloseFileInZip(archive) == ZIP_OK && ok;
    }
    // An error in the walk ends the loop just as its last file does, so only the error code tells
    // a partial archive from a full one.
    ok = !error && ok;
    // Closing writes the archive's central directory, so a failure here spoils it even when each
    // entry went well.
    ok = zipClose(archive, nullptr) == ZIP_OK && ok;
    if (!ok) fs::remove(zipPath, error);
    return ok;
}

// A unit outside 2 to 5 is kept as 1, which unitName writes as millimeter.
ThreeMFWriter::ThreeMFWriter(std::string targetPath, int unit_)
    : target(std::move(targetPath)), unit(unit_ >= 2 && unit_ <= 5 ? unit_ : 1) {}

ThreeMFWriter::~ThreeMFWriter() {
    // The model file is let go before its folder is deleted.
    model.reset();
    removeFolder();
}

void ThreeMFWriter::removeFolder() {
    if (folder.empty()) return;
    // The reason of the write that failed before outlives the clean-up.
    const int why = errno;
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    folder.clear();
    errno = why;
}

bool ThreeMFWriter::createPackage() {
    // Beside the target, not in the shared temporary folder: what a kill leaves lies with
    // the target's own leftovers, which the program's next start clears.
    const auto beside = exportFolderOf(target);
    if (!beside) return false;
    std::string pattern = (*beside / ".morvel-3mf-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return false;  // private to the user, made exclusively
    // Set only once the folder exists, because removeFolder deletes whatever path is held here.
    folder = pattern;
    try {
        if (!fs::create_directory(folder / "_rels") || !fs::create_directory(folder / "3D")) {
            removeFolder();
            return false;
        }
        writeContentTypes(folder / "[Content_Types].xml");
        writeRelationships(folder / "_rels" / ".rels");
        model = std::make_unique<XmlWriter>((folder / "3D" / "3dmodel.model").string());
    } catch (std::exception const&) {
        model.reset();
        removeFolder();
        return false;
    }
    model->writeDeclaration();
    model->startElement("model");
    model->attribute("xmlns", modelNamespace);
    model->attribute("unit", unitName(unit));
    model->attribute("xml:lang", "en-US");
    model->startElement("resources");
    return model->good();
}

// Ids run from 1 and finish lists each number up to the counter, so a beginObject without its
// endObject would leave a build item naming an absent object. An empty name becomes the number.
bool ThreeMFWriter::beginObject(std::string const& name) {
    ++objectCounter;
    objectName = name.empty() ? std::to_string(objectCounter) : name;
    return true;
}

// Finds a point by its printed text and adds it when that is new. Points that print alike share a
// vertex: 1.0000001 and 1 both give "1", so triangles meeting there stay joined.
uint32_t ThreeMFWriter::vertexIndex(float3 p) {
    std::string key = formatCoordinate(p.x);
    key += ' ';
    key += formatCoordinate(p.y);
    key += ' ';
    key += formatCoordinate(p.z);
    auto [it, inserted] = vertexMap.try_emplace(std::move(key), uint32_t(vertices.size()));
    if (inserted) vertices.push_back(p);
    return it->second;
}

bool ThreeMFWriter::addTriangle(float3 p0, float3 p1, float3 p2) {
    triangles.push_back({vertexIndex(p0), vertexIndex(p1), vertexIndex(p2)});
    return true;
}

// The mesh lists its vertices before the triangles that index them, which is why both are held in
// memory until here.
bool ThreeMFWriter::endObject() {
    if (!model) return false;
    model->startElement("object");
    model->attribute("id", std::to_string(objectCounter));
    model->attribute("name", "Body_" + objectName);
    model->attribute("type", "model");
    model->startElement("mesh");
    model->startElement("vertices");
    for (float3 v : vertices) {
        model->startElement("vertex");
        model->attribute("x", formatCoordinate(v.x));
        model->attribute("y", formatCoordinate(v.y));
        model->attribute("z", formatCoordinate(v.z));
        model->endElement();
    }
    model->endElement();
    model->startElement("triangles");
    for (auto const& t : triangles) {
        model->startElement("triangle");
        model->attribute("v1", std::to_string(t[0]));
        model->attribute("v2", std::to_string(t[1]));
        model->attribute("v3", std::to_string(t[2]));
        model->endElement();
    }
    model->endElement();
    model->endElement();
    model->endElement();
    // Indices start from 0 in each mesh, so nothing of this object may remain for the next.
    vertexMap.clear();
    vertices.clear();
    triangles.clear();
    return model->good();
}

bool ThreeMFWriter::finish() {
    if (!model) return false;
    model->endElement();  // resources
    model->startElement("build");
    for (uint32_t n = 1; n <= objectCounter; ++n) {
        model->startElement("item");
        model->attribute("objectid", std::to_string(n));
        model->endElement();
    }
    model->close();
    // Asked after close, to include the final writes, and before the writer is dropped. The zip
    // step reads the model from disk, so the file has to be complete by then.
    const bool written = model->good();
    model.reset();
    // The target lies beside the folder and not in it, so the walk does not meet the archive being
    // written.
    const bool packed = written && zipFolder(folder, target);
    removeFolder();
    return packed;
}

}  // namespace zp
