/*
 * Streams XML straight to a file, remembering only the names of elements still open. A start tag
 * is left unfinished so that attributes can follow; the next child or the element's end then
 * decides how it closes. Closing or destroying the writer ends whatever is still open.
 */
#include "engine/parasolid/xmlwriter.h"

#include <locale>
#include <stdexcept>

namespace zp {

XmlWriter::XmlWriter(std::string const& path) : out(path, std::ios::out | std::ios::trunc | std::ios::binary) {
    if (!out.is_open()) throw std::runtime_error("Could not open file: " + path);
    out.imbue(std::locale::classic());
}

XmlWriter::~XmlWriter() { close(); }

void XmlWriter::close() {
    // The destructor calls this again after an explicit close, so a closed file must be left
    // alone.
    if (!out.is_open()) return;
    endAllElements();
    out.close();
}

void XmlWriter::writeDeclaration() { out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"; }

void XmlWriter::indent() {
    for (int i = 0; i < depth; ++i) out << "  ";
}

void XmlWriter::closePendingStartTag() {
    if (!startTagPending) return;
    out << ">\n";
    startTagPending = false;
}

void XmlWriter::startElement(std::string const& name) {
    // The parent's tag must finish before the child's line begins; the indent then uses the depth
    // before it grows, so a root starts at column 0.
    closePendingStartTag();
    indent();
    out << '<' << name;
    open.push_back(name);
    startTagPending = true;
    ++depth;
}

void XmlWriter::attribute(std::string const& name, std::string const& value) {
    if (!startTagPending) return;
    out << ' ' << name << "=\"" << escape(value) << '"';
}

void XmlWriter::endElement() {
    if (open.empty()) return;
    // Lowered first so that the end tag lines up with its start tag.
    --depth;
    if (startTagPending) {
        out << "/>\n";
        startTagPending = false;
    } else {
        indent();
        out << "</" << open.back() << ">\n";
    }
    open.pop_back();
}

void XmlWriter::endAllElements() {
    while (!open.empty()) endElement();
}

std::string XmlWriter::escape(std::string const& text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '"': escaped += "&quot;"; break;
        case '&': escaped += "&amp;"; break;
        case '\'': escaped += "&apos;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        default: escaped += c;
        }
    }
    return escaped;
}

}  // namespace zp
