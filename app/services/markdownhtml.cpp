// cmark-gfm behind a small function, and the release notes' style sheet.
#include "app/services/markdownhtml.h"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>

#include <cstdlib>
#include <memory>

namespace {

struct ParserFree {
    void operator()(cmark_parser* p) const { cmark_parser_free(p); }
};
struct NodeFree {
    void operator()(cmark_node* n) const { cmark_node_free(n); }
};
struct TextFree {
    void operator()(char* t) const { std::free(t); }
};

}  // namespace

QString markdownToHtml(const QString& markdown) {
    cmark_gfm_core_extensions_ensure_registered();
    // Without CMARK_OPT_UNSAFE the renderer omits raw HTML and javascript:, vbscript:,
    // file: and data: links other than images.
    const int options = CMARK_OPT_DEFAULT;
    std::unique_ptr<cmark_parser, ParserFree> parser(cmark_parser_new(options));
    for (const char* name : {"table", "strikethrough", "tasklist", "autolink"})
        if (cmark_syntax_extension* extension = cmark_find_syntax_extension(name))
            cmark_parser_attach_syntax_extension(parser.get(), extension);
    const QByteArray utf8 = markdown.toUtf8();
    cmark_parser_feed(parser.get(), utf8.constData(), std::size_t(utf8.size()));
    std::unique_ptr<cmark_node, NodeFree> document(cmark_parser_finish(parser.get()));
    std::unique_ptr<char, TextFree> html(
        cmark_render_html(document.get(), options, cmark_parser_get_syntax_extensions(parser.get())));
    return html ? QString::fromUtf8(html.get()) : QString();
}

QString releaseNotesStyleSheet(const QColor& link, const QColor& faint) {
    // Sizes in pixels from 16-pixel text: h1 1.8 em, h2 1.7 em, h3 1.2 em, h5 0.8 em,
    // code 0.85 em; heading margins in the heading's own em. Qt takes whole pixel sizes.
    return QStringLiteral(
               "body { font-size: 16px; }"
               "code { font-family: monospace; font-size: 14px; }"
               "a { color: %1; }"
               "h1 { font-size: 29px; font-weight: bold; margin-top: 29px; margin-bottom: 14px; }"
               "h2 { font-size: 27px; font-weight: bold; margin-top: 27px; margin-bottom: 27px; }"
               "h3 { font-size: 19px; font-weight: bold; margin-top: 19px; margin-bottom: 19px; }"
               "h5 { font-size: 13px; font-weight: normal; color: %2; margin-top: 13px; margin-bottom: 13px; }"
               "p { margin-top: 0px; margin-bottom: 16px; line-height: 4px; -qt-line-height-type: line-distance; }"
               "li { margin-top: 4px; }")
        .arg(link.name(QColor::HexRgb), faint.name(QColor::HexRgb));
}
