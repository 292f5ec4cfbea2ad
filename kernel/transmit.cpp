// Transmit and receive of bodies with their attributes, to files through the
// frustrum and to chains of memory blocks, in the layer's own format.
#include "kernel/bodytopology.h"
#include "kernel/call.h"
#include "kernel/edit.h"
#include "kernel/planecurves.h"
#include "kernel/stringstreambufs.h"
#include "kernel/xmtformat.h"

#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <BinTools.hxx>
#include <Standard_Version.hxx>

#include <cstring>
#include <deque>
#include <istream>
#include <locale>
#include <map>
#include <optional>
#include <ostream>

using namespace mk;

namespace {

// The chunk size for file writes, file reads and memory chains alike. A stream of 150000 bytes
// goes out as 65536, 65536 and 18928.
constexpr int64_t kBlockBytes = 64 * 1024;

// The caller passes the name of its own argument, so that an unknown format is reported against
// it.
bool textFormat(int format, const char* argument) {
    if (format == pkx::token::transmit_text) return true;
    if (format == pkx::token::transmit_binary) return false;
    fail(pkx::err::bad_option, argument, 0);
}

// Given to the frustrum when a file is opened for writing; it is not part of the encoded bytes.
// OCC_VERSION_COMPLETE is a string literal that the compiler joins to its neighbours.
std::string kernelHeader(bool text) {
    return std::string("KERNEL=morvel;FORMAT=") + (text ? "text" : "binary") + ";UNIT=mm;OCCT=" OCC_VERSION_COMPLETE ";";
}

// Meant for sub-shapes only: a body would fall through to vertex, so gather calls it just for
// owners other than the body itself.
xmt::OwnerKind ownerKindOf(Kind kind) {
    switch (kind) {
    case Kind::face: return xmt::OwnerKind::face;
    case Kind::edge: return xmt::OwnerKind::edge;
    case Kind::loop: return xmt::OwnerKind::loop;
    default: return xmt::OwnerKind::vertex;
    }
}

// The reverse of ownerKindOf. A body owner must be sorted out beforehand, as build does, since the
// default would turn it into a vertex.
Kind kindOf(xmt::OwnerKind kind) {
    switch (kind) {
    case xmt::OwnerKind::face: return Kind::face;
    case xmt::OwnerKind::edge: return Kind::edge;
    case xmt::OwnerKind::loop: return Kind::loop;
    default: return Kind::vertex;
    }
}

// Encodes the bodies into one byte string. Each becomes a part with its shape and attributes,
// while attribute definitions are pooled across the parts. Owners are written as kind and index,
// because tags belong to this session and would mean nothing to a reader.
std::string gather(int n, const int* parts, bool text) {
    if (n < 0 || (n > 0 && !parts)) fail(pkx::err::bad_argument, "parts", 2);
    Session& s = Session::get();
    xmt::Content content;
    content.text = text;
    // Maps a definition's tag to its place in content.defs. Attributes with definitions 40, 57 and
    // 40 get the indices 0, 1 and 0, and two definitions are written.
    std::map<int, int> defIndex;
    // The parts view these; a vector would move short strings' bytes as it grows.
    std::deque<std::string> shapes;
    for (int i = 0; i < n; ++i) {
        Resolved body = requireBody(parts[i], "parts", 2);
        const Record& record = *body.top;
        xmt::Part part;
        part.bodyType = record.bodyType;
        part.facet = record.facet;
        std::string& shape = shapes.emplace_back();
        {
            // Facet bodies never get their plane curves made: they are written as they are.
            std::optional<PlaneCurvesSetAside> aside;
            // The optional outlives this condition, so the curves stay set aside until the shape
            // has been written and the block ends.
            if (!record.facet) aside.emplace(*record.topo);
            AppendingStreamBuf buffer(shape);  // gives the string its length when it goes
            std::ostream os(&buffer);
            // Under a global locale with a decimal comma or digit grouping, the numbers in a text
            // stream could not be read back elsewhere.
            os.imbue(std::locale::classic());
            // The two false flags leave triangles and normals out of the stream.
            if (text)
                BRepTools::Write(record.topo->shape, os, Standard_False, Standard_False, TopTools_FormatVersion_CURRENT);
            else
                BinTools::Write(record.topo->shape, os, Standard_False, Standard_False, BinTools_FormatVersion_CURRENT);
        }
        // Must come after the block has closed: the buffer gives the string its final length only
        // when it is destroyed, and a view taken earlier would have the wrong one.
        part.shape = shape;
        for (const auto& [owner, list] : record.attribs) {
            xmt::Attribute base;
            // Attributes of the body itself keep the default owner; those of faces, edges, loops
            // and vertices get a kind and an index counted from 1.
            if (owner != record.tag) {
                const SubRef& sub = record.topo->byTag.at(owner);
                base.ownerKind = ownerKindOf(sub.kind);
                base.ownerIndex = sub.index;
            }
            for (const Attrib& a : list) {
                // The emplace changes nothing when the definition is already known. Otherwise the
                // current count becomes its index, which holds only because the definition is
                // pushed right after.
                auto [it, added] = defIndex.emplace(a.attdef, int(content.defs.size()));
                if (added) {
                    const AttDef& def = *s.attdef(a.attdef);
                    content.defs.push_back({def.name, def.attdefClass, def.owners, def.owners2, def.fields});
                }
                xmt::Attribute made = base;
                made.def = it->second;
                made.fields = a.fields;
                part.attributes.push_back(std::move(made));
            }
        }
        content.parts.push_back(std::move(part));
    }
    // The parts still view the strings in shapes, so the encoding has to happen before this
    // function returns.
    return xmt::encode(content);
}

TopoDS_Shape readShape(const xmt::Part& part, bool text) {
    TopoDS_Shape shape;
    ViewStreamBuf buffer(part.shape);
    std::istream is(&buffer);
    // Matches the locale that gather writes with.
    is.imbue(std::locale::classic());
    // OCCT signals bad data either by an exception or by leaving the shape null; both end in the
    // same error.
    try {
        if (text) BRepTools::Read(shape, is, BRep_Builder());
        else BinTools::Read(shape, is);
    } catch (const Standard_Failure&) {
        fail(pkx::err::not_transmit);
    }
    if (shape.IsNull()) fail(pkx::err::not_transmit);
    return shape;
}

// Makes the bodies of a decoded stream; nothing is created unless all of it is sound.
std::vector<int> build(std::string_view bytes) {
    // The order is what keeps a bad stream from leaving traces: definitions, shapes and attribute
    // owners are checked first, and only then are definitions made and bodies committed.
    auto content = xmt::decode(bytes);
    if (!content) fail(pkx::err::not_transmit);
    Session& s = Session::get();
    for (const xmt::Def& def : content->defs) {
        auto known = s.attdefByName(def.name);
        // A definition the session already has is used in place of the received one, so its fields
        // must match or the attribute values would not fit it.
        if (known && s.attdef(*known)->fields != def.fields) fail(pkx::err::not_transmit);
    }
    std::vector<std::shared_ptr<Record>> bodies;
    for (const xmt::Part& part : content->parts) {
        bodies.push_back(makeBody(readShape(part, content->text), part.facet));
        // The curves on planes came with the shape of version 2; looking for them
        // again edge by edge would cost a tenth of the receive. The other versions
        // leave them out and they are made here, as the shape is drawn next and its
        // mesher asks for them many times over.
        const BodyTopology& topo = *bodies.back()->topo;
        if (content->version == 2) topo.planeCurvesStored = true;
        else if (!part.facet) storeReceivedPlaneCurves(topo);
    }
    for (size_t i = 0; i < bodies.size(); ++i) {
        const BodyTopology& topo = *bodies[i]->topo;
        for (const xmt::Attribute& a : content->parts[i].attributes) {
            if (a.ownerKind == xmt::OwnerKind::body) continue;
            // Indices count from 1, so a body of six faces accepts 1 to 6. Without this check the
            // lookup of the owner's tag further down could run past its list.
            if (a.ownerIndex < 1 || a.ownerIndex > topo.mapOf(kindOf(a.ownerKind)).Extent()) fail(pkx::err::not_transmit);
        }
    }
    // Sound: definitions the session does not know yet are made now.
    std::vector<int> defTags;
    // defTags runs parallel to content->defs, so an attribute's def index picks the session's tag
    // for its definition.
    for (const xmt::Def& def : content->defs) {
        auto known = s.attdefByName(def.name);
        defTags.push_back(known ? *known : s.defineAttdef({0, def.name, def.attdefClass, def.owners, def.owners2, def.fields}));
    }
    // One edit takes all the bodies and is committed once after the loop, so they enter the
    // session together.
    Edit edit;
    std::vector<int> tags;
    for (size_t i = 0; i < bodies.size(); ++i) {
        Record& body = *bodies[i];
        for (const xmt::Attribute& a : content->parts[i].attributes) {
            int owner = a.ownerKind == xmt::OwnerKind::body ? body.tag
                                                            : body.topo->tagsOf(kindOf(a.ownerKind))[a.ownerIndex - 1];
            // The attribute gets a fresh tag under its owner's tag in this session; the stream
            // carries none.
            body.attribs[owner].push_back(Attrib{s.newTag(Kind::attrib, body.tag, owner), defTags[a.def], a.fields});
        }
        edit.put(bodies[i]);
        tags.push_back(body.tag);
    }
    edit.commit();
    return tags;
}

// Open, writes and close each report through code, and a nonzero value ends the call.
void writeFile(const char* key, bool text, const std::string& bytes) {
    Session& s = Session::get();
    const pkx::Frustrum& f = s.frustrum;
    // All three callbacks are checked before the first is used, so a stream is not opened that
    // could not be written or closed.
    if (!f.open_write || !f.write || !f.close) fail(pkx::err::no_frustrum);
    int format = text ? pkx::fru::format_text : pkx::fru::format_binary;
    std::string header = kernelHeader(text);
    int stream = 0, code = 0;
    f.open_write(pkx::fru::guise_transmit, format, key, int(std::strlen(key)), header.c_str(), int(header.size()),
                 &stream, &code);
    if (code != 0) fail(pkx::err::file_failure, "key", 3);
    for (size_t at = 0; at < bytes.size(); at += size_t(kBlockBytes)) {
        int chunk = int(std::min<size_t>(size_t(kBlockBytes), bytes.size() - at));
        f.write(pkx::fru::guise_transmit, stream, chunk, bytes.data() + at, &code);
        if (code != 0) {
            int ignored = 0;
            f.close(pkx::fru::guise_transmit, stream, pkx::fru::close_abort, &ignored);  // removes the half file
            fail(pkx::err::file_failure, "key", 3);
        }
    }
    // This code counts too: a frustrum that buffers its output may find a full disk only on
    // closing.
    f.close(pkx::fru::guise_transmit, stream, pkx::fru::close_normal, &code);
    if (code != 0) fail(pkx::err::file_failure, "key", 3);
}

std::string readFile(const char* key, bool text) {
    const pkx::Frustrum& f = Session::get().frustrum;
    if (!f.open_read || !f.read || !f.close) fail(pkx::err::no_frustrum);
    int format = text ? pkx::fru::format_text : pkx::fru::format_binary;
    int stream = 0, code = 0;
    f.open_read(pkx::fru::guise_transmit, format, key, int(std::strlen(key)), 1, &stream, &code);
    if (code != 0) fail(pkx::err::file_failure, "key", 1);
    std::string bytes;
    std::vector<char> buffer(static_cast<size_t>(kBlockBytes));
    for (;;) {
        int got = 0;
        f.read(pkx::fru::guise_transmit, stream, int(buffer.size()), buffer.data(), &got, &code);
        // The end is announced by its own code, and nothing is taken from the buffer on that call.
        if (code == pkx::fru::end_of_file) break;
        // The count comes from the application's callback. One outside 0 to the buffer's size
        // would make the append below read beyond the buffer. A count of zero just leads to
        // another read.
        if (code != 0 || got < 0 || got > int(buffer.size())) {
            int ignored = 0;
            f.close(pkx::fru::guise_transmit, stream, pkx::fru::close_normal, &ignored);
            fail(pkx::err::file_failure, "key", 1);
        }
        bytes.append(buffer.data(), size_t(got));
    }
    f.close(pkx::fru::guise_transmit, stream, pkx::fru::close_normal, &code);
    return bytes;
}

}  // namespace

int PK_PART_transmit(int n, const int* parts, const char* key, const pkx::TransmitOptions* options) {
    return fenced("PK_PART_transmit", [&] {
        if (!key || !*key) fail(pkx::err::bad_argument, "key", 3);
        // Without options the format is binary.
        bool text = textFormat(options ? options->format : pkx::token::transmit_binary, "options");
        // gather runs before writeFile is entered, so a bad part is refused before any file is
        // opened.
        writeFile(key, text, gather(n, parts, text));
    });
}

int PK_PART_transmit_b(int n, const int* parts, const pkx::TransmitOptions* options, pkx::MemoryBlock** blocks) {
    return fenced("PK_PART_transmit_b", [&] {
        if (!blocks) fail(pkx::err::bad_argument, "blocks", 4);
        bool text = textFormat(options ? options->format : pkx::token::transmit_binary, "options");
        std::string bytes = gather(n, parts, text);
        Session& s = Session::get();
        pkx::MemoryBlock* first = nullptr;
        // Points to where the next block's address belongs: first to the head, then to the next
        // field of the latest block. The first block therefore needs no case of its own.
        pkx::MemoryBlock** link = &first;
        try {
            for (size_t at = 0; at < bytes.size(); at += size_t(kBlockBytes)) {
                int64_t chunk = int64_t(std::min<size_t>(size_t(kBlockBytes), bytes.size() - at));
                // One allocation holds the block's header with its bytes right behind it, so the
                // two are released together.
                void* memory = s.allocate(int64_t(sizeof(pkx::MemoryBlock)) + chunk);
                auto* block = new (memory) pkx::MemoryBlock;
                char* data = static_cast<char*>(memory) + sizeof(pkx::MemoryBlock);
                std::memcpy(data, bytes.data() + at, size_t(chunk));
                block->bytes = data;
                block->n_bytes = chunk;
                *link = block;
                link = &block->next;
            }
        } catch (...) {
            // A block is linked only once it is filled, so after a failed allocation the chain
            // holds just finished blocks, and they are released here.
            PK_MEMORY_block_f(&first);
            throw;
        }
        *blocks = first;
    });
}

int PK_PART_receive(const char* key, const pkx::ReceiveOptions* options, int* n, int** parts) {
    return fenced("PK_PART_receive", [&] {
        if (!key || !*key) fail(pkx::err::bad_argument, "key", 1);
        // Checked before anything is read, as bodies made without a place to return their tags
        // would be lost to the caller.
        if (!n || !parts) fail(pkx::err::bad_argument, "parts", 4);
        // The format only tells the frustrum how to open the file; build learns from the decoded
        // content whether shapes are text or binary.
        bool text = textFormat(options ? options->format : pkx::token::transmit_binary, "options");
        std::vector<int> tags = build(readFile(key, text));
        *parts = Session::get().copyOut(tags);
        *n = int(tags.size());
    });
}

int PK_PART_receive_b(const pkx::MemoryBlock* blocks, const pkx::ReceiveOptions*, int* n, int** parts) {
    return fenced("PK_PART_receive_b", [&] {
        if (!n || !parts) fail(pkx::err::bad_argument, "parts", 4);
        size_t total = 0;
        // The first pass checks every block and adds up the sizes, so the join can reserve its
        // memory once. A block of zero bytes may have a null pointer.
        for (const pkx::MemoryBlock* b = blocks; b; b = b->next) {
            if (b->n_bytes < 0 || (b->n_bytes > 0 && !b->bytes)) fail(pkx::err::bad_argument, "blocks", 1);
            total += size_t(b->n_bytes);
        }
        // A single block is read where it is; a chain is joined once.
        std::string joined;
        // May view joined, which is why that string is declared outside the branch: it has to last
        // until build has returned.
        std::string_view bytes;
        if (blocks && !blocks->next) {
            bytes = std::string_view(blocks->bytes, size_t(blocks->n_bytes));
        } else {
            joined.reserve(total);
            for (const pkx::MemoryBlock* b = blocks; b; b = b->next) joined.append(b->bytes, size_t(b->n_bytes));
            bytes = joined;
        }
        std::vector<int> tags = build(bytes);
        *parts = Session::get().copyOut(tags);
        *n = int(tags.size());
    });
}
