// A small streaming XML writer: one tag per line, two spaces of indent per level,
// childless elements self-closed, attribute values escaped.
#pragma once

#include <fstream>
#include <string>
#include <vector>

namespace zp {

class XmlWriter {
public:
    // Throws std::runtime_error "Could not open file: {path}" when the file cannot be opened.
    explicit XmlWriter(std::string const& path);
    ~XmlWriter();
    XmlWriter(XmlWriter const&) = delete;
    XmlWriter& operator=(XmlWriter const&) = delete;

    void writeDeclaration();
    void startElement(std::string const& name);
    // Only while the start tag is still open; ignored otherwise.
    void attribute(std::string const& name, std::string const& value);
    void endElement();
    void endAllElements();
    void close();
    bool good() const { return out.good(); }

    static std::string escape(std::string const& text);

private:
    void closePendingStartTag();
    void indent();

    std::ofstream out;
    std::vector<std::string> open;
    bool startTagPending = false;
    int depth = 0;
};

}  // namespace zp
